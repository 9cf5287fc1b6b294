// The Qt platform chosen before the application object: a Wayland platform gives way to xcb
// through XWayland where an X server is there, every other choice stays.

#include "platform/windows/windowingplatform.h"

#include "support/testmain.h"

#include <QTest>

#include <vector>

namespace {

// Sets the variables a row names ("" unsets) and puts the earlier values back.
class ScopedEnvironment
{
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

} // namespace

class TestWindowingPlatform : public QObject
{
    Q_OBJECT
private slots:
    void waylandGivesWayToX11_data()
    {
        QTest::addColumn<QByteArray>("requested");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platformAfter");
        QTest::addColumn<QByteArray>("givenWay");

        // Qt's own default in a Wayland session is its Wayland platform.
        QTest::newRow("Wayland session, nothing asked") << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland")
                                                        << QByteArray(":0") << QByteArray("xcb;wayland")
                                                        << QByteArray("wayland");
        QTest::newRow("Wayland display alone") << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray(":1")
                                               << QByteArray("xcb;wayland") << QByteArray("wayland");
        QTest::newRow("session type alone") << QByteArray() << QByteArray() << QByteArray("wayland") << QByteArray(":1")
                                            << QByteArray("xcb;wayland") << QByteArray("wayland");
        // A desktop that asks every Qt program for Wayland.
        QTest::newRow("wayland asked") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland")
                                       << QByteArray(":0") << QByteArray("xcb;wayland") << QByteArray("wayland");
        QTest::newRow("wayland-egl asked") << QByteArray("wayland-egl") << QByteArray("wayland-0") << QByteArray()
                                           << QByteArray(":0") << QByteArray("xcb;wayland-egl")
                                           << QByteArray("wayland-egl");
        QTest::newRow("list led by wayland") << QByteArray("wayland;xcb") << QByteArray("wayland-0") << QByteArray()
                                             << QByteArray(":0") << QByteArray("xcb;wayland;xcb")
                                             << QByteArray("wayland;xcb");
        // Nothing to run on but Wayland: Qt's choice stays.
        QTest::newRow("no X11 display") << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray()
                                        << QByteArray() << QByteArray();
        QTest::newRow("wayland asked, no X11 display") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray()
                                                       << QByteArray() << QByteArray("wayland") << QByteArray();
        // Every other platform is the caller's choice.
        QTest::newRow("offscreen") << QByteArray("offscreen") << QByteArray("wayland-0") << QByteArray("wayland")
                                   << QByteArray(":0") << QByteArray("offscreen") << QByteArray();
        QTest::newRow("xcb") << QByteArray("xcb") << QByteArray("wayland-0") << QByteArray() << QByteArray(":0")
                             << QByteArray("xcb") << QByteArray();
        QTest::newRow("list led by xcb") << QByteArray("xcb;wayland") << QByteArray("wayland-0") << QByteArray()
                                         << QByteArray(":0") << QByteArray("xcb;wayland") << QByteArray();
        QTest::newRow("X11 session") << QByteArray() << QByteArray() << QByteArray("x11") << QByteArray(":0")
                                     << QByteArray() << QByteArray();
    }

    void waylandGivesWayToX11()
    {
        QFETCH(QByteArray, requested);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platformAfter);
        QFETCH(QByteArray, givenWay);

        ScopedEnvironment environment;
        environment.set("QT_QPA_PLATFORM", requested);
        environment.set("WAYLAND_DISPLAY", waylandDisplay);
        environment.set("XDG_SESSION_TYPE", sessionType);
        environment.set("DISPLAY", display);

        QCOMPARE(plovis::platform::chooseWindowingPlatform(), givenWay);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platformAfter);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestWindowingPlatform)

#include "tst_windowingplatform.moc"
