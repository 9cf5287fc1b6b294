// DefaultAudioDeviceWatcher: the role filter and duplicate rule as tables, the thread and its
// delivery against the simulated notification source, and one run against a private
// PulseAudio daemon.

#include "audio/devices/defaultaudiodevicewatcher.h"

#include "platform/audiodevices/simulateddefaultdevices.h"

#include "support/logcapture.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <thread>

using plovis::platform::AudioDataFlow;
using plovis::platform::AudioDeviceRole;
using plovis::platform::SimulatedDefaultDevices;

// The data tables keep their cells in QVariant, so both enums need a metatype before addColumn and
// QFETCH can use them. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AudioDataFlow)
Q_DECLARE_METATYPE(AudioDeviceRole)

namespace {

// Upper bound for waits that normally end much sooner: the polling macros return as soon as their
// condition holds, so the size costs time only when a test fails.
constexpr int kWaitMs = 20000;

} // namespace

// Each test drives a watcher from the GUI thread while the watcher's own thread talks to the
// notification source. The watchers are locals of the tests, so they are gone before init()
// replaces the source they were built on.
class TestDefaultAudioDeviceWatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<SimulatedDefaultDevices> server;

    // Returns without waiting for the new thread, so a test must wait for the subscription before
    // it calls notify(). A spy attached after this call misses nothing, because signals arrive
    // through the GUI thread's event queue, which has not run yet.
    std::unique_ptr<DefaultAudioDeviceWatcher> startedWatcher()
    {
        auto watcher = std::make_unique<DefaultAudioDeviceWatcher>(nullptr, server->factory());
        watcher->start();
        return watcher;
    }

    // Lets queued deliveries arrive.
    static void settle()
    {
        // Five rounds of at least 10 ms give a surplus signal about 50 ms to show up. This bounds
        // the checks that something did not happen, which no condition could be polled for.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

private slots:
    // Qt Test calls this before every test function and every table row, so counters and switches
    // start fresh. With "sink-a" as the starting default, a later "sink-b" counts as a change and
    // "sink-a" does not.
    void init()
    {
        server = std::make_unique<SimulatedDefaultDevices>();
        server->setDefaultRenderDevice(QStringLiteral("sink-a"));
    }

    void roleFilter_data()
    {
        QTest::addColumn<AudioDataFlow>("flow");
        QTest::addColumn<AudioDeviceRole>("role");
        QTest::addColumn<bool>("followed");
        // Console and Multimedia are both followed on the render side, which is why one change can
        // be reported twice and the duplicate rule is needed.
        QTest::newRow("render console") << AudioDataFlow::Render << AudioDeviceRole::Console << true;
        QTest::newRow("render multimedia") << AudioDataFlow::Render << AudioDeviceRole::Multimedia << true;
        QTest::newRow("render communications") << AudioDataFlow::Render << AudioDeviceRole::Communications << false;
        QTest::newRow("capture console") << AudioDataFlow::Capture << AudioDeviceRole::Console << false;
        QTest::newRow("capture multimedia") << AudioDataFlow::Capture << AudioDeviceRole::Multimedia << false;
    }

    void roleFilter()
    {
        // The names and types here must match the columns added in roleFilter_data(), or the fetch
        // fails at run time.
        QFETCH(AudioDataFlow, flow);
        QFETCH(AudioDeviceRole, role);
        QFETCH(bool, followed);
        QCOMPARE(isFollowedDefaultDeviceChange(flow, role), followed);
    }

    void duplicateRule_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("same id") << "sink-a" << "sink-a" << false;
        QTest::newRow("other id") << "sink-a" << "sink-b" << true;
        // Ids are compared exactly: "sink-a" and "SINK-A" count as two devices.
        QTest::newRow("letter case differs") << "sink-a" << "SINK-A" << true;
        // An empty id is a value like the others: going from "sink-a" to "" is news, while ""
        // after "" is not.
        QTest::newRow("no default any more") << "sink-a" << "" << true;
        QTest::newRow("still no default") << "" << "" << false;
        QTest::newRow("first default") << "" << "sink-a" << true;
    }

    void duplicateRule()
    {
        QFETCH(QString, last);
        QFETCH(QString, id);
        QFETCH(bool, delivered);
        QCOMPARE(isNewDefaultDevice(last, id), delivered);
    }

    void oneChangeReportedForTwoRolesGivesOneSignal()
    {
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(watcher->isWatching(), kWaitMs);
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b"));
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Multimedia, QStringLiteral("sink-b"));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
        // The wait above ends at the first signal. A second one, caused by the Multimedia report,
        // could still be queued, so the count is checked again after a pause.
        settle();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("sink-b"));
    }

    void ignoredNotifications()
    {
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        // Three reports, each dropped for a different reason: the role, the flow, and an id equal
        // to the last known one. Had one slipped through, the first signal would carry its id
        // instead of "sink-c".
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Communications, QStringLiteral("sink-b"));
        server->notify(AudioDataFlow::Capture, AudioDeviceRole::Console, QStringLiteral("mic"));
        // The default seen at start-up.
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-a"));
        // A marker that does arrive, so that the ones before had their chance.
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-c"));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
        settle();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("sink-c"));
    }

    void noDefaultDeviceIsAnEmptyId()
    {
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QString());
        // The first report goes from "sink-a" to empty and is delivered; this one goes from empty
        // to empty and is dropped.
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Multimedia, QString());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
        settle();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
    }

    void anUnknownStartingDefaultDeliversTheFirstChange()
    {
        // Must precede the start, since the thread takes its first "last id" from the source. With
        // the default from init(), the "sink-a" report below would be a duplicate and no signal
        // would come.
        server->setDefaultRenderDevice(QString());
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-a"));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
    }

    void stopBeforeTheThreadRegistered()
    {
        server->holdSubscriptions(true);
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        // Once the attempt is counted, the thread is held inside its subscribe call, which is the
        // moment stop() has to cope with.
        QVERIFY(server->waitForSubscribeAttempts(1, kWaitMs));
        // stop() waits for the watcher's thread, which is itself held, so the release must come
        // from a third thread. The 100 ms let stop() begin first. Nothing that can return early
        // may stand between here and join(), as destroying a joinable std::thread ends the
        // process.
        std::thread release([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            server->holdSubscriptions(false);
        });
        watcher->stop(); // the thread still registers, finds the stop and unregisters
        release.join();
        QCOMPARE(server->subscribedCount(), 0);
        QCOMPARE(server->unsubscribeCount(), 1);
        QVERIFY(!watcher->isWatching());
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b"));
        settle();
        QCOMPARE(spy.count(), 0);
    }

    void destroyingTheWatcherDropsAQueuedDelivery()
    {
        // Declared outside the block because the lambda holds a reference to it and the count is
        // read after the watcher is gone.
        int delivered = 0;
        {
            auto watcher = startedWatcher();
            connect(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged, this,
                    [&delivered] { ++delivered; });
            QVERIFY(server->waitForSubscribed(1, kWaitMs));
            // Delivered into the GUI thread's queue; not yet run.
            server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b"));
        }
        // Events run only now, after the block destroyed the watcher. Processing them inside the
        // block would deliver the signal and defeat the test.
        settle();
        QCOMPARE(delivered, 0);
        QCOMPARE(server->subscribedCount(), 0);
    }

    void stopIsSafeWithoutStartAndTwice()
    {
        DefaultAudioDeviceWatcher idle(nullptr, server->factory());
        idle.stop();
        idle.stop();
        // Stopping a watcher that never started must not open a connection to the source either.
        QCOMPARE(server->openCount(), 0);

        auto watcher = startedWatcher();
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        watcher->stop();
        watcher->stop();
        QCOMPARE(server->subscribedCount(), 0);
    }

    void startAgainAfterStop()
    {
        auto watcher = startedWatcher();
        QSignalSpy spy(watcher.get(), &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        watcher->start(); // already running: no second thread
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        watcher->stop();
        // Read after stop(), when the thread has ended: a second thread from the repeated start()
        // would have raised the count to 2.
        QCOMPARE(server->openCount(), 1);
        watcher->start();
        // stop() brought the subscription count back to 0, so reaching 1 again proves a new
        // registration. The open count is cumulative and therefore goes to 2.
        QVERIFY(server->waitForSubscribed(1, kWaitMs));
        QCOMPARE(server->openCount(), 2);
        server->notify(AudioDataFlow::Render, AudioDeviceRole::Console, QStringLiteral("sink-b"));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
    }

    void aServerThatCannotBeReachedEndsTheThreadSilently()
    {
        server->setOpenSucceeds(false);
        // Capturing begins before the thread exists, so no early message is missed.
        plovis::test::LogCapture log;
        auto watcher = startedWatcher();
        QTRY_COMPARE_WITH_TIMEOUT(server->openCount(), 1, kWaitMs);
        // Stopping first means the thread has finished before the counters and the log are judged.
        watcher->stop();
        QCOMPARE(server->subscribeAttempts(), 0);
        QVERIFY(!log.contains(QStringLiteral("AUDIO_DEVICE")));
    }

    void refusedNotificationsAreReportedAndTheThreadIdles()
    {
        server->setSubscribeSucceeds(false);
        plovis::test::LogCapture log;
        auto watcher = startedWatcher();
        QVERIFY(server->waitForSubscribeAttempts(1, kWaitMs));
        // The message may follow the counted attempt by a moment, so the log is polled rather than
        // read once.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("AUDIO_DEVICE default device notifications unavailable")),
                                 kWaitMs);
        QVERIFY(!watcher->isWatching());
        watcher->stop();
        // A refused subscription leaves nothing to undo, so stop() must not unsubscribe.
        QCOMPARE(server->unsubscribeCount(), 0);
    }

    void followsThePrivateSoundServer()
    {
        plovis::test::PrivatePulseServer pulse;
        QString error;
        QVERIFY2(pulse.start(&error), qPrintable(error));
        // Has to happen before the watcher starts, because the PulseAudio client takes its server
        // address from the environment when it connects.
        pulse.exportToEnvironment();
        DefaultAudioDeviceWatcher watcher;
        QSignalSpy spy(&watcher, &DefaultAudioDeviceWatcher::defaultRenderDeviceChanged);
        watcher.start();
        // There is no simulated source to ask here, so the watcher's own flag is the sign that
        // changes will be noticed.
        QTRY_VERIFY_WITH_TIMEOUT(watcher.isWatching(), kWaitMs);

        const QString sinkA = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        const QString sinkB = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkB);
        QVERIFY(!pulse.pactl({QStringLiteral("set-default-sink"), sinkB}).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, kWaitMs);
        QCOMPARE(spy.at(0).at(0).toString(), sinkB);

        // Neither the same sink again nor another default source is a render change; the next
        // real change shows that nothing came in between.
        QVERIFY(!pulse.pactl({QStringLiteral("set-default-sink"), sinkB}).isNull());
        // PulseAudio gives every sink a monitor source named after it with ".monitor" added, so
        // this changes the default source without touching the default sink.
        QVERIFY(!pulse.pactl({QStringLiteral("set-default-source"), sinkB + QStringLiteral(".monitor")}).isNull());
        QVERIFY(!pulse.pactl({QStringLiteral("set-default-sink"), sinkA}).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, kWaitMs);
        // If the repeated sink or the source change had produced a signal, entry 1 would hold
        // sinkB instead of sinkA.
        QCOMPARE(spy.at(1).at(0).toString(), sinkA);
        settle();
        QCOMPARE(spy.count(), 2);
        watcher.stop();
        QVERIFY(!watcher.isWatching());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestDefaultAudioDeviceWatcher)
#include "tst_defaultaudiodevicewatcher.moc"
