// The switcher controller with the real worker, the VR-50HD MK II driver against the loopback
// peer, a stand-in playout and real controller operations.

#include "switcher/switchercontroller.h"
#include "switcher/rolandvr50hdlanswitcher.h"
#include "switcher/switcherworker.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "support/testmain.h"
#include "vr50fakepeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <memory>

using namespace plovis;

namespace {

// Milliseconds on the steady clock. pendingRedundancyInput starts its injected clock from this
// value, so it can be compared with a stamp the controller took from its own clock.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Upper bound for one wait. qWaitFor returns as soon as its condition holds, so the full time is
// spent just when a test is about to fail.
constexpr int kWaitMs = 15000;

// Details of the logged events of one kind, oldest first. A check recording must have been
// started: before that the report has no events and the list is empty, which would make a wait on
// it run out.
QStringList eventsOf(SwitcherController& controller, const QString& kind)
{
    QStringList out;
    const QJsonArray events = controller.checkRecorder().toJson().value("events").toArray();
    for (const QJsonValue& e : events) {
        if (e.toObject().value("kind").toString() == kind)
            out << e.toObject().value("detail").toString();
    }
    return out;
}

} // namespace

// Signals without state: nothing filters repeats, so a test can emit the same value twice and see
// how the controller treats it.
class FakePlayout : public QObject {
    Q_OBJECT
signals:
    void onAirChanged(bool onAir);
    void ftbChanged(bool active);
};

// Runs the whole chain: a playout signal or redundancy call enters the controller, the driver on
// the worker's thread turns it into a command, and the loopback peer records it. Changes on the
// peer travel back the same way. Since this crosses threads, results are awaited with qWaitFor,
// and the absence of a command is checked after a fixed pause.
class TestSwitcherController : public QObject {
    Q_OBJECT

private:
    // source counts inputs from 1, while the wire counts from 0, so source 3 shows up as "PGM:2;".
    // sendInput lets ON AIR select the input; receiveInput lets a selection on the device trigger
    // a TAKE.
    SwitcherControlSettings vr50Settings(quint16 port, int source, bool sendInput, bool receiveInput, bool fade = false)
    {
        SwitcherControlSettings s;
        s.enabled = true;
        s.model = SwitcherModel::Vr50HdMk2;
        s.vr50Host = "127.0.0.1";
        s.vr50Port = port;
        s.vr50SourceNumber = source;
        s.vr50TakeProgramWhenOnAir = sendInput;
        s.vr50TakeOnAirWhenProgramSelected = receiveInput;
        s.vr50FtbFollowsProgram = fade;
        return s;
    }
    int pgmCount(const Vr50FakePeer& peer, const QByteArray& command) { return int(peer.commands().count(command)); }

private slots:
    // Runs before every test function and data row. Stored defaults keep a new controller from
    // starting with settings left by an earlier test.
    void init() { QVERIFY(SwitcherController::saveSettings(SwitcherControlSettings())); }

    void disabledByDefault()
    {
        SwitcherController controller(nullptr);
        QCOMPARE(controller.statusDetail(), QStringLiteral("Disabled"));
        // While control is disabled, requests are refused instead of queued, and a worker that was
        // never started counts as stopped, so nobody waits for it.
        QVERIFY(!controller.requestRedundancyInput(2));
        QVERIFY(controller.isWorkerStopped());
        QVERIFY(!controller.startCheckRecording());
    }

    // The system gives no thread for the worker: the status says so, shutdown has nothing to
    // wait for, and switching control off and on again tries a thread again.
    void noWorkerThread()
    {
        Vr50FakePeer peer;
        SwitcherController controller(nullptr);
        // Set up before the fault is switched on: a failing check returns from the function at
        // once, and the process-wide fault would otherwise spoil the tests that follow.
        const auto faultOff = qScopeGuard([] { setSwitcherWorkerStartFaultForTesting(false); });
        setSwitcherWorkerStartFaultForTesting(true);
        controller.applySettings(vr50Settings(peer.port(), 1, false, false));
        QCOMPARE(controller.statusDetail(),
                 QStringLiteral("The switcher worker could not start: the system has no thread to spare."));
        QVERIFY(!controller.isReady());
        QVERIFY(controller.isWorkerStopped());
        setSwitcherWorkerStartFaultForTesting(false);
        // Default settings have control disabled, so this is the "off" step before control is
        // switched on again.
        controller.applySettings(SwitcherControlSettings());
        controller.applySettings(vr50Settings(peer.port(), 1, false, false));
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));
        QVERIFY(!controller.isWorkerStopped());
    }

    // ON AIR follow, FTB follow, and a switcher-triggered TAKE without an echo.
    void followsBothWays()
    {
        Vr50FakePeer peer;
        peer.program = 0;
        FakePlayout playout;
        ControllerOperations operations;
        int takes = 0;
        QByteArray takeSource;
        // Stands in for the real TAKE. It emits ON AIR and FTB off before returning, so both
        // signals reach the controller while it is still inside the operation it triggered. The
        // source is read here because it describes the operation being run.
        operations.bind(ControllerOperations::Action::TakeSelectedOnAir, &operations, [&] {
            ++takes;
            takeSource = currentOperationSource;
            emit playout.onAirChanged(true);
            emit playout.ftbChanged(false);
        });
        SwitcherController controller(&playout);
        controller.setControllerOperations(&operations);
        controller.applySettings(vr50Settings(peer.port(), 3, true, true, true));
        // Must come after applySettings(), as a disabled controller refuses to record. The INPUT
        // and ON_AIR checks below read this log.
        QVERIFY(controller.startCheckRecording());
        QCOMPARE(controller.statusDetail(), QStringLiteral("Connecting"));
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));
        // The port stays visible in the status, but the host is masked.
        QCOMPARE(controller.statusDetail(), QStringLiteral("VR-50HD MK II LAN [address omitted]:%1").arg(peer.port()));

        // Two ON AIR signals give two selections, even though the second repeats the first; going
        // off air selects nothing. FTB is emitted last, so once "FDE:1;" has arrived the earlier
        // commands are in and the count of 2 is final.
        emit playout.onAirChanged(true);
        emit playout.onAirChanged(true);
        emit playout.onAirChanged(false);
        emit playout.ftbChanged(true);
        QVERIFY(QTest::qWaitFor([&] { return peer.commands().contains("FDE:1;"); }, kWaitMs));
        QCOMPARE(pgmCount(peer, "PGM:2;"), 2);

        // The operator picks input 2 on the switcher: recorded only.
        peer.setProgram(1);
        QVERIFY(QTest::qWaitFor([&] { return eventsOf(controller, "INPUT").contains("Device input changed to 2"); }, kWaitMs));
        // Covers two cases: input 2 is not the configured source, and input 3, selected above by
        // the controller itself, was not taken for an operator's choice.
        QCOMPARE(takes, 0);
        // Input 3: one TAKE under "Switcher", and the resulting ON AIR does not select it again.
        peer.setProgram(2);
        QVERIFY(QTest::qWaitFor([&] { return takes == 1; }, kWaitMs));
        QCOMPARE(takeSource, QByteArray("Switcher"));
        QCOMPARE(eventsOf(controller, "ON_AIR"), QStringList{"ON AIR operation accepted."});
        // Gives a wrong echo time to reach the peer; without the pause the next checks could pass
        // too early.
        QTest::qWait(600);
        QCOMPARE(pgmCount(peer, "PGM:2;"), 2);
        QCOMPARE(takes, 1);
        // The FTB off emitted inside the TAKE is held back too, not just the ON AIR.
        QVERIFY(!peer.commands().contains("FDE:0;"));
        const QByteArray report = QJsonDocument(controller.checkRecorder().toJson()).toJson();
        QVERIFY(!report.contains("127.0.0.1"));
        QVERIFY(report.contains("FTB ON requested."));
    }

    void redundancyRoles()
    {
        // The driver waits 5000 ms for the input it requested on a clock of the test's (read on the
        // switcher worker's thread).
        auto driverClockMs = std::make_shared<std::atomic<qint64>>(1'000'000);
        // Must be in place before applySettings(), which leads to the driver being built. A driver
        // built earlier would run on the real clock and ignore the jump below.
        setSwitcherDriverFactoryForTesting([driverClockMs](const SwitcherControlSettings& settings, bool follow) {
            auto* driver = new RolandVr50HdLanSwitcher(settings.vr50Host, settings.vr50Port, follow);
            driver->setClockForTesting([driverClockMs] { return driverClockMs->load(); });
            return static_cast<SwitcherDevice*>(driver);
        });
        // Declared before the controller, so it runs after the controller is destroyed, and also
        // when a check fails early.
        const auto restoreFactory = qScopeGuard([] { setSwitcherDriverFactoryForTesting({}); });
        Vr50FakePeer peer;
        FakePlayout playout;
        SwitcherController controller(&playout);
        controller.applySettings(vr50Settings(peer.port(), 1, true, true));
        QVERIFY(controller.startCheckRecording());  // the INPUT events below; it connects anew
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));

        QSignalSpy remote(&controller, &SwitcherController::remoteTakeRequested);
        const int connectionsBefore = peer.connections;
        controller.setRedundancyRole(SwitcherRedundancyRole::Secondary, 1, 2);
        QCOMPARE(peer.connections, connectionsBefore); // None -> Secondary does not rebuild
        // With the inputs 1 and 2 given above, following the peer makes ON AIR select input 1,
        // sent as "PGM:0;". Once following is off, the same signal selects input 2, sent as
        // "PGM:1;".
        controller.setFollowingPeer(true);
        // Counted before the signal, because the connection may already have logged
        // acknowledgements. The wait below needs one more than this.
        const qsizetype acks = eventsOf(controller, "RX").count("ACK");
        emit playout.onAirChanged(true);
        QVERIFY(QTest::qWaitFor([&] { return peer.commands().contains("PGM:0;"); }, kWaitMs));
        // Switcher goes 1 -> 2 -> 1 on its own: while following, input 1 is forwarded. Input 2 is
        // seen once the 5000 ms from the acknowledged selection have passed.
        QVERIFY(QTest::qWaitFor([&] { return eventsOf(controller, "RX").count("ACK") > acks; }, kWaitMs));
        *driverClockMs += 5001;
        peer.setProgram(1);
        QVERIFY(QTest::qWaitFor([&] { return eventsOf(controller, "INPUT").contains("Device input changed to 2"); }, kWaitMs));
        // Input 2 is logged but not forwarded; the return to input 1 is what asks for a remote
        // take.
        QCOMPARE(remote.size(), 0);
        peer.setProgram(0);
        QVERIFY(QTest::qWaitFor([&] { return remote.size() == 1; }, kWaitMs));

        controller.setFollowingPeer(false);
        emit playout.onAirChanged(true);
        QVERIFY(QTest::qWaitFor([&] { return peer.commands().contains("PGM:1;"); }, kWaitMs));

        // The primary role gives the switcher up: the status says who has it, and input requests
        // are refused. Going back to None starts a new connection.
        controller.setRedundancyRole(SwitcherRedundancyRole::Primary, 0, 0);
        QCOMPARE(controller.statusDetail(), QStringLiteral("Released: the secondary PC controls the switcher"));
        QVERIFY(!controller.requestRedundancyInput(2));
        controller.setRedundancyRole(SwitcherRedundancyRole::None, 0, 0);
        QCOMPARE(controller.statusDetail(), QStringLiteral("Connecting"));

        // Following the peer outside role Secondary: no follow at all.
        controller.setFollowingPeer(true);
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));
        // Counts selections and fades together. Handshake and polling traffic is left out, since
        // it may go on during the pause.
        auto controls = [&] {
            int n = 0;
            for (const QByteArray& c : peer.commands())
                n += c.startsWith("PGM") || c.startsWith("FDE");
            return n;
        };
        // Earlier steps already sent selections, so the check compares with this count and not
        // with zero.
        const int before = controls();
        emit playout.onAirChanged(true);
        emit playout.ftbChanged(true);
        QTest::qWait(300);
        QCOMPARE(controls(), before);
    }

    void pendingRedundancyInput_data()
    {
        QTest::addColumn<bool>("stampedByRealClock");
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<bool>("applied");
        // A request made before the connection is ready is kept for a limited time: 3 s is still
        // in time, 12 s is too late. The exact limit lies between and is not pinned here.
        QTest::newRow("ready after 3 s") << false << qint64(3000) << true;
        QTest::newRow("ready after 12 s") << false << qint64(12000) << false;
        // The request stamped by the controller's own clock, the connection measured on the
        // steady clock: a stamp from the time of day would make every wait look short.
        QTest::newRow("real stamp, ready after 3 s") << true << qint64(3000) << true;
        QTest::newRow("real stamp, ready after 12 s") << true << qint64(12000) << false;
    }
    void pendingRedundancyInput()
    {
        QFETCH(bool, stampedByRealClock);
        QFETCH(qint64, delayMs);
        QFETCH(bool, applied);
        Vr50FakePeer peer;
        peer.answerVersion = false; // held until the injected clock has moved on
        SwitcherController controller(nullptr);
        // In the real-clock rows this is read just before the request is stamped, so the measured
        // wait comes out a hair under delayMs, far from either side of the limit.
        qint64 clock = stampedByRealClock ? steadyMs() : 1'000'000;
        if (!stampedByRealClock)
            controller.setClockForTesting([&] { return clock; });
        controller.applySettings(vr50Settings(peer.port(), 1, false, false));
        QVERIFY(controller.startCheckRecording());
        // Inputs count from 1, so 0 is refused. The exact list comparison below also shows that
        // the refusal logged no ACTION entry.
        QVERIFY(!controller.requestRedundancyInput(0));
        QVERIFY(controller.requestRedundancyInput(2));
        QCOMPARE(eventsOf(controller, "ACTION"), QStringList{"Redundancy -> input 2 when connected."});
        // Proves that the driver is connected and waiting for the version, so the clock can move
        // before readiness.
        QVERIFY(QTest::qWaitFor([&] { return peer.commands().contains("VER;"); }, kWaitMs));
        clock += delayMs;
        if (stampedByRealClock)
            controller.setClockForTesting([&] { return clock; });
        // The hex escape ends at V, which is not a hex digit. This answer completes the handshake,
        // and the pending request is then judged against the advanced clock.
        peer.send("\x02VER:VR-50HDMK2,1.02;");
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));
        if (applied) {
            QVERIFY(QTest::qWaitFor([&] { return peer.commands().contains("PGM:1;"); }, kWaitMs));
            QVERIFY(eventsOf(controller, "ACTION").contains("Redundancy -> input 2 requested."));
        } else {
            // A late request must send nothing, so allow time for a wrong command before looking.
            QTest::qWait(500);
            QVERIFY(!peer.commands().contains("PGM:1;"));
            QVERIFY(eventsOf(controller, "ACTION").contains("Redundancy input 2 dropped (connected too late)."));
        }
    }

    void settingsChanges()
    {
        Vr50FakePeer peer;
        SwitcherController controller(nullptr);
        const SwitcherControlSettings s = vr50Settings(peer.port(), 1, true, false);
        controller.applySettings(s);
        QVERIFY(QTest::qWaitFor([&] { return controller.isReady(); }, kWaitMs));
        // Neither identical settings nor a changed fade option may drop a working connection. The
        // peer's connection count of 1 after the pause shows that both were taken without a
        // reconnect.
        controller.applySettings(s);
        SwitcherControlSettings fadeOnly = s;
        fadeOnly.vr50FtbFollowsProgram = true;
        controller.applySettings(fadeOnly);
        QTest::qWait(300);
        QVERIFY(controller.isReady());
        QCOMPARE(peer.connections, 1);
        SwitcherControlSettings otherSource = fadeOnly;
        otherSource.vr50SourceNumber = 2;
        // Unlike the fade option, a different source number does rebuild the connection, and the
        // status changes at once.
        controller.applySettings(otherSource);
        QCOMPARE(controller.statusDetail(), QStringLiteral("Connecting"));
        QVERIFY(QTest::qWaitFor([&] { return peer.connections == 2 && controller.isReady(); }, kWaitMs));

        // Shutdown does not block, so the end of the worker is awaited. It is also final: enabled
        // settings, reconnect() and a check recording afterwards must not open a third connection.
        controller.shutdown();
        QVERIFY(QTest::qWaitFor([&] { return controller.isWorkerStopped(); }, kWaitMs));
        controller.applySettings(s);
        controller.reconnect();
        QVERIFY(!controller.startCheckRecording());
        QTest::qWait(200);
        QCOMPARE(peer.connections, 2);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSwitcherController)
#include "tst_switchercontroller.moc"
