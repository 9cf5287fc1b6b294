#pragma once

// A stand-in for the desktop's org.freedesktop.ScreenSaver service on the test's session bus.
// It runs on its own thread with its own bus connection, so that the code under test can make
// blocking calls to it from the test thread.

#include <QDBusContext>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace plovis::test {

class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    struct Call
    {
        QString method;
        QStringList arguments;
    };

    static constexpr uint kCookie = 4242;

    void setRefusing(bool refusing);
    QList<Call> calls() const;
    int count(const QString& method) const;

public slots:
    uint Inhibit(const QString& applicationName, const QString& reason);
    void UnInhibit(uint cookie);

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    bool m_refusing = false;
};

// Registers a FakeScreenSaver under the well-known name at one object path while it lives.
class FakeScreenSaverService
{
public:
    explicit FakeScreenSaverService(const QString& objectPath = QStringLiteral("/org/freedesktop/ScreenSaver"));
    ~FakeScreenSaverService();

    bool isRegistered() const { return m_registered; }
    FakeScreenSaver& screenSaver() { return *m_screenSaver; }

private:
    QString m_connectionName;
    QThread m_thread;
    FakeScreenSaver* m_screenSaver = nullptr;
    bool m_registered = false;
};

} // namespace plovis::test
