#include "fakescreensaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutexLocker>

#include <atomic>

namespace plovis::test {

void FakeScreenSaver::setRefusing(bool refusing)
{
    QMutexLocker lock(&m_mutex);
    m_refusing = refusing;
}

QList<FakeScreenSaver::Call> FakeScreenSaver::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int FakeScreenSaver::count(const QString& method) const
{
    int n = 0;
    for (const Call& call : calls())
        n += call.method == method ? 1 : 0;
    return n;
}

uint FakeScreenSaver::Inhibit(const QString& applicationName, const QString& reason)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({QStringLiteral("Inhibit"), {applicationName, reason}});
    if (m_refusing) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("inhibition not allowed"));
        return 0;
    }
    return kCookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append({QStringLiteral("UnInhibit"), {QString::number(cookie)}});
}

FakeScreenSaverService::FakeScreenSaverService(const QString& objectPath)
{
    static std::atomic<int> counter{0};
    m_connectionName = QStringLiteral("fake-screensaver-%1").arg(++counter);
    m_screenSaver = new FakeScreenSaver;
    m_thread.start();
    m_screenSaver->moveToThread(&m_thread);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    m_registered = bus.isConnected() && bus.registerObject(objectPath, m_screenSaver, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

FakeScreenSaverService::~FakeScreenSaverService()
{
    {
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    delete m_screenSaver;
}

} // namespace plovis::test
