// Default-device notifications of the sound server through libpulse, on a private PulseAudio
// daemon; and the simulated source the watcher tests use.

#include "platform/audiodevices/defaultdevicenotifications.h"
#include "platform/audiodevices/simulateddefaultdevices.h"

#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

#include <thread>

using namespace plovis::platform;
using plovis::test::PrivatePulseServer;

namespace {

constexpr int kWaitMs = 20000;

// Changes as "<r|c> <id>", collected from the server's thread.
class ChangeLog
{
public:
    DefaultDeviceNotifications::Callback callback()
    {
        return [this](const DefaultDeviceChange& change) {
            QMutexLocker lock(&mutex);
            // The sound server has no roles: everything comes as the console role.
            entries << (change.flow == AudioDataFlow::Render ? QStringLiteral("r ") : QStringLiteral("c "))
                    + change.deviceId + (change.role == AudioDeviceRole::Console ? QString() : QStringLiteral(" ?role"));
        };
    }

    QStringList taken() const
    {
        QMutexLocker lock(&mutex);
        return entries;
    }

private:
    mutable QMutex mutex;
    QStringList entries;
};

} // namespace

class TestDefaultDeviceNotifications : public QObject
{
    Q_OBJECT

    PrivatePulseServer server;
    const QString sinkA = QString::fromLatin1(PrivatePulseServer::kSinkA);
    const QString sinkB = QString::fromLatin1(PrivatePulseServer::kSinkB);

    bool pactl(const QStringList& arguments) { return !server.pactl(arguments).isNull(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();
    }

    void reportsChangesOfTheDefaultSinkAndSource()
    {
        auto notifications = createDefaultDeviceNotifications();
        QVERIFY(notifications);
        QVERIFY(notifications->open(5000));
        QCOMPARE(notifications->currentDefaultRenderDevice(), sinkA);
        ChangeLog log;
        QVERIFY(notifications->subscribe(log.callback()));

        // With no source of its own the server's default source follows the sink's monitor, so
        // the render change may come with a capture change.
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkB}));
        QTRY_COMPARE_WITH_TIMEOUT(log.taken().filter(QStringLiteral("r ")), QStringList({QStringLiteral("r ") + sinkB}),
                                  kWaitMs);
        // The same default again is no change; a new default source is a capture change.
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkB}));
        QVERIFY(pactl({QStringLiteral("set-default-source"), sinkA + QStringLiteral(".monitor")}));
        QTRY_VERIFY_WITH_TIMEOUT(log.taken().contains(QStringLiteral("c ") + sinkA + QStringLiteral(".monitor")), kWaitMs);
        QCOMPARE(log.taken().filter(QStringLiteral("r ")).size(), 1);
        QCOMPARE(log.taken().filter(QStringLiteral("?role")).size(), 0);
        const int before = log.taken().size();

        notifications->unsubscribe();
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkA}));
        QTest::qWait(300);
        QCOMPARE(log.taken().size(), before);
        notifications.reset();
    }

    void theDefaultSinkRemovedMovesTheDefault()
    {
        const QByteArray module = server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                QStringLiteral("sink_name=orvane_null_c")});
        QVERIFY(!module.isNull());
        QVERIFY(pactl({QStringLiteral("set-default-sink"), QStringLiteral("orvane_null_c")}));
        auto notifications = createDefaultDeviceNotifications();
        QVERIFY(notifications->open(5000));
        QCOMPARE(notifications->currentDefaultRenderDevice(), QStringLiteral("orvane_null_c"));
        ChangeLog log;
        QVERIFY(notifications->subscribe(log.callback()));
        QVERIFY(pactl({QStringLiteral("unload-module"), QString::fromLatin1(module.trimmed())}));
        QTRY_VERIFY_WITH_TIMEOUT(!log.taken().filter(QStringLiteral("r ")).isEmpty(), kWaitMs);
        const QString moved = log.taken().filter(QStringLiteral("r ")).first();
        QVERIFY2(moved == QStringLiteral("r ") + sinkA || moved == QStringLiteral("r ") + sinkB, qPrintable(moved));
        notifications.reset();
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkA}));
    }

    void noServerIsRefusedInBoundedTime()
    {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-test/native");
        QElapsedTimer clock;
        clock.start();
        auto notifications = createDefaultDeviceNotifications();
        QVERIFY(!notifications->open(2000));
        QCOMPARE(notifications->currentDefaultRenderDevice(), QString());
        QVERIFY(!notifications->subscribe([](const DefaultDeviceChange&) {}));
        notifications->unsubscribe();
        notifications.reset();
        QVERIFY(clock.elapsed() < 10000);
        qputenv("PULSE_SERVER", saved);
    }

    void destroyedWhileSubscribed()
    {
        auto notifications = createDefaultDeviceNotifications();
        QVERIFY(notifications->open(5000));
        ChangeLog log;
        QVERIFY(notifications->subscribe(log.callback()));
        notifications.reset();
        // Changes of an earlier test that the server had not yet sent may arrive before the
        // reset; none may arrive after it.
        const QStringList atDestruction = log.taken();
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkB}));
        QVERIFY(pactl({QStringLiteral("set-default-sink"), sinkA}));
        QTest::qWait(300);
        QCOMPARE(log.taken(), atDestruction);
    }

    void theSimulationDeliversToSubscribersOnly()
    {
        SimulatedDefaultDevices simulated;
        simulated.setDefaultRenderDevice(QStringLiteral("x"));
        auto first = simulated.factory()();
        auto second = simulated.factory()();
        QVERIFY(first->open(0));
        QVERIFY(second->open(0));
        QCOMPARE(first->currentDefaultRenderDevice(), QStringLiteral("x"));
        ChangeLog log;
        QVERIFY(first->subscribe(log.callback()));
        QVERIFY(!first->subscribe(log.callback()));
        QCOMPARE(simulated.subscribedCount(), 1);
        std::thread server([&] { simulated.notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("y")); });
        server.join();
        QCOMPARE(log.taken(), QStringList({"r y"}));
        QCOMPARE(second->currentDefaultRenderDevice(), QStringLiteral("y"));
        first->unsubscribe();
        simulated.notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("z"));
        QCOMPARE(log.taken().size(), 1);
        QCOMPARE(simulated.unsubscribeCount(), 1);

        simulated.setOpenSucceeds(false);
        auto refused = simulated.factory()();
        QVERIFY(!refused->open(0));
        QVERIFY(!refused->subscribe(log.callback()));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestDefaultDeviceNotifications)
#include "tst_defaultdevicenotifications.moc"
