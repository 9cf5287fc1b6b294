#include "platform/displayawake/displayawake.h"

#include "fakescreensaver.h"
#include "support/ownxserver.h"
#include "support/testmain.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

using plovis::test::FakeScreenSaver;
using plovis::test::FakeScreenSaverService;

namespace {

// The outcome as the worker reports it, read by the test thread.
struct OutcomeRecord
{
    mutable QMutex mutex;
    std::optional<bool> held;
    QString error;

    bool arrived() const
    {
        QMutexLocker lock(&mutex);
        return held.has_value();
    }
    bool wasHeld() const
    {
        QMutexLocker lock(&mutex);
        return held.value_or(false);
    }
    QString errorText() const
    {
        QMutexLocker lock(&mutex);
        return error;
    }
};

plovis::platform::DisplayAwakeInhibitor::Outcome recordInto(const std::shared_ptr<OutcomeRecord>& record)
{
    return [record](bool held, const QString& error) {
        QMutexLocker lock(&record->mutex);
        record->held = held;
        record->error = error;
    };
}

// A session bus that accepts connections into its backlog and never answers: a hung daemon.
class SilentBus
{
public:
    explicit SilentBus(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = path.toLocal8Bit();
        std::memcpy(address.sun_path, native.constData(), std::min<std::size_t>(native.size(), sizeof(address.sun_path) - 1));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_fd, 8) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SilentBus() { close(); }
    bool isListening() const { return m_fd >= 0; }
    // Unaccepted connections are reset, so a waiting client fails at once.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Puts an environment variable back when the test ends.
class EnvironmentOverride
{
public:
    EnvironmentOverride(const char* name, const std::optional<QByteArray>& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentOverride()
    {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_previous;
};

// A client of the test's X server that sets its screen saver to start after one second without
// input, and reads whether it runs.
class ScreenSaverProbe
{
public:
    explicit ScreenSaverProbe(const QString& display)
        : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_set_screen_saver(connection_, 1, 0, XCB_BLANKING_NOT_PREFERRED, XCB_EXPOSURES_ALLOWED);
        xcb_flush(connection_);
    }
    ~ScreenSaverProbe() { xcb_disconnect(connection_); }
    ScreenSaverProbe(const ScreenSaverProbe&) = delete;
    ScreenSaverProbe& operator=(const ScreenSaverProbe&) = delete;

    bool isConnected() const { return !xcb_connection_has_error(connection_); }

    // XCB_SCREENSAVER_STATE_ON while it runs, OFF while it waits (or is suspended); -1 unknown.
    int state() const
    {
        xcb_screensaver_query_info_reply_t* info =
            xcb_screensaver_query_info_reply(connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
        const int result = info ? info->state : -1;
        std::free(info);
        return result;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

} // namespace

// Runs under dbus-run-session: a private session bus with no real screen saver on it.
class TestDisplayAwake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void inhibitKeepsTheCookieAndReleaseHandsItBack_data();
    void inhibitKeepsTheCookieAndReleaseHandsItBack();
    void destructionReleases();
    void refusalIsAnError();
    void missingServiceIsAnError();
    void hungBusNeverBlocksTheCaller();
    void noAddressStartsNoBus();
    void sessionBusAddressNeverAutoLaunches_data();
    void sessionBusAddressNeverAutoLaunches();
    void xServerScreenSaverIsSuspendedWhileHeld_data();
    void xServerScreenSaverIsSuspendedWhileHeld();
};

void TestDisplayAwake::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run this test under dbus-run-session");
    // The bus cases see no X server; the one case that needs it starts its own.
    qunsetenv("DISPLAY");
}

void TestDisplayAwake::inhibitKeepsTheCookieAndReleaseHandsItBack_data()
{
    QTest::addColumn<QString>("objectPath");
    QTest::newRow("freedesktop path") << QStringLiteral("/org/freedesktop/ScreenSaver");
    QTest::newRow("short path only") << QStringLiteral("/ScreenSaver");
}

void TestDisplayAwake::inhibitKeepsTheCookieAndReleaseHandsItBack()
{
    QFETCH(QString, objectPath);
    FakeScreenSaverService service(objectPath);
    QVERIFY(service.isRegistered());
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    auto outcome = std::make_shared<OutcomeRecord>();
    inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
    QVERIFY2(outcome->wasHeld(), qPrintable(outcome->errorText()));
    QVERIFY(inhibitor->isHeld());
    QCOMPARE(service.screenSaver().count(QStringLiteral("Inhibit")), 1);
    QCOMPARE(service.screenSaver().calls().constLast().arguments,
             (QStringList{QStringLiteral("Orvane"), QStringLiteral("testing")}));
    inhibitor->release();
    QTRY_COMPARE_WITH_TIMEOUT(service.screenSaver().calls().size(), 2, 20000);
    QVERIFY(!inhibitor->isHeld());
    const QList<FakeScreenSaver::Call> calls = service.screenSaver().calls();
    QCOMPARE(calls.at(1).method, QStringLiteral("UnInhibit"));
    QCOMPARE(calls.at(1).arguments, QStringList{QString::number(FakeScreenSaver::kCookie)});
    inhibitor->release(); // nothing more to hand back
    inhibitor.reset();
    QTest::qWait(100);
    QCOMPARE(service.screenSaver().calls().size(), 2);
}

void TestDisplayAwake::destructionReleases()
{
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    {
        auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
        auto outcome = std::make_shared<OutcomeRecord>();
        inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
        QVERIFY(outcome->wasHeld());
    }
    QTRY_COMPARE_WITH_TIMEOUT(service.screenSaver().count(QStringLiteral("UnInhibit")), 1, 20000);
}

void TestDisplayAwake::refusalIsAnError()
{
    FakeScreenSaverService service;
    QVERIFY(service.isRegistered());
    service.screenSaver().setRefusing(true);
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    auto outcome = std::make_shared<OutcomeRecord>();
    inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
    QVERIFY(!outcome->wasHeld());
    QVERIFY(!inhibitor->isHeld());
    QVERIFY2(outcome->errorText().contains(QStringLiteral("AccessDenied")), qPrintable(outcome->errorText()));
    inhibitor.reset();
    QTest::qWait(100);
    QCOMPARE(service.screenSaver().count(QStringLiteral("UnInhibit")), 0);
}

void TestDisplayAwake::missingServiceIsAnError()
{
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    auto outcome = std::make_shared<OutcomeRecord>();
    inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
    QVERIFY(!outcome->wasHeld());
    QVERIFY(!outcome->errorText().isEmpty());
}

// A bus that takes the connection and never answers held every call for seconds.
void TestDisplayAwake::hungBusNeverBlocksTheCaller()
{
    QTemporaryDir dir(QStringLiteral("/tmp/orvane-bus-XXXXXX")); // socket paths are short
    const QString socketPath = dir.filePath(QStringLiteral("bus"));
    SilentBus bus(socketPath);
    QVERIFY(bus.isListening());
    EnvironmentOverride address("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).toLocal8Bit());
    auto outcome = std::make_shared<OutcomeRecord>();
    QElapsedTimer timer;
    timer.start();
    {
        auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
        inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
        inhibitor->release();
    }
    // Every call of a blocking form waits at least for its own time-out (3 s) on this bus.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!outcome->arrived());
    bus.close();
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 60000);
    QVERIFY(!outcome->wasHeld());
}

void TestDisplayAwake::noAddressStartsNoBus()
{
    QTemporaryDir runtime;
    EnvironmentOverride address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EnvironmentOverride runtimeDir("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    auto outcome = std::make_shared<OutcomeRecord>();
    inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
    QVERIFY(!outcome->wasHeld());
    QVERIFY2(outcome->errorText().startsWith(QStringLiteral("no session bus")), qPrintable(outcome->errorText()));
}

void TestDisplayAwake::sessionBusAddressNeverAutoLaunches_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("userBusSocket");
    QTest::addColumn<QString>("expected");
    QTest::newRow("address given") << QByteArray("unix:path=/run/x/bus") << false << "unix:path=/run/x/bus";
    QTest::newRow("auto-launch asked") << QByteArray("autolaunch:") << true << "";
    QTest::newRow("auto-launch among others") << QByteArray("unix:path=/nope;autolaunch:") << false << "";
    QTest::newRow("no address, user bus") << QByteArray() << true << "USERBUS";
    QTest::newRow("no address, no user bus") << QByteArray() << false << "";
}

void TestDisplayAwake::sessionBusAddressNeverAutoLaunches()
{
    QFETCH(QByteArray, variable);
    QFETCH(bool, userBusSocket);
    QFETCH(QString, expected);
    QTemporaryDir runtime(QStringLiteral("/tmp/orvane-run-XXXXXX"));
    std::optional<SilentBus> socket;
    if (userBusSocket) {
        socket.emplace(runtime.filePath(QStringLiteral("bus")));
        QVERIFY(socket->isListening());
    } else {
        QFile plain(runtime.filePath(QStringLiteral("bus"))); // not a socket: no bus
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    if (expected == QLatin1String("USERBUS"))
        expected = QStringLiteral("unix:path=") + runtime.filePath(QStringLiteral("bus"));
    QCOMPARE(plovis::platform::sessionBusAddress(variable, runtime.path().toLocal8Bit()), expected);
}

void TestDisplayAwake::xServerScreenSaverIsSuspendedWhileHeld_data()
{
    QTest::addColumn<bool>("withService");
    QTest::addColumn<bool>("destroyed");
    // A bare window manager: nothing on the session bus answers.
    QTest::newRow("no desktop service, released") << false << false;
    QTest::newRow("no desktop service, destroyed") << false << true;
    // A desktop service holds its own saver off; the X server's timers run all the same.
    QTest::newRow("desktop service too") << true << false;
}

void TestDisplayAwake::xServerScreenSaverIsSuspendedWhileHeld()
{
    QFETCH(bool, withService);
    QFETCH(bool, destroyed);
    OwnXServer server;
    if (server.name().isEmpty())
        QSKIP("no Xvfb of the test's own");
    ScreenSaverProbe probe(server.name());
    QVERIFY(probe.isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(probe.state(), int(XCB_SCREENSAVER_STATE_ON), 10000);

    EnvironmentOverride display("DISPLAY", server.name().toLocal8Bit());
    std::optional<FakeScreenSaverService> service;
    std::optional<EnvironmentOverride> noBus;
    if (withService)
        service.emplace();
    else
        noBus.emplace("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/orvane-test-bus"));

    auto inhibitor = plovis::platform::createDisplayAwakeInhibitor();
    auto outcome = std::make_shared<OutcomeRecord>();
    inhibitor->inhibit(QStringLiteral("Orvane"), QStringLiteral("testing"), recordInto(outcome));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->arrived(), 20000);
    QVERIFY2(outcome->wasHeld(), qPrintable(outcome->errorText()));
    // The running saver stops, and its one-second timer does not start it again.
    QTRY_COMPARE_WITH_TIMEOUT(probe.state(), int(XCB_SCREENSAVER_STATE_OFF), 10000);
    QTest::qWait(2500);
    QCOMPARE(probe.state(), int(XCB_SCREENSAVER_STATE_OFF));

    if (destroyed)
        inhibitor.reset();
    else
        inhibitor->release();
    QTRY_COMPARE_WITH_TIMEOUT(probe.state(), int(XCB_SCREENSAVER_STATE_ON), 10000);
}

PLOVIS_TEST_GUILESS_MAIN(TestDisplayAwake)
#include "tst_displayawake.moc"
