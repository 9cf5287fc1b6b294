// The follower's judgement of the leader's output: stalled, frozen and jumping, the warm-up
// after a new timeline, the hold before a report and before it clears, the jump tolerances,
// and positions timed by the leader's send clock. Both clocks are injected.

#include "sync/leadermonitor.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace plovis::sync;
using plovis::test::LogCapture;

namespace {

constexpr qint64 kStart = 100000;            // local clock at the first heartbeat
constexpr qint64 kLeaderClockAhead = -40000;  // the leader's clock runs from another origin
const QString kJumpLog = QStringLiteral("SYNC leader position jumped without a timeline change:");
const QString kHealthyLog = QStringLiteral("SYNC leader output healthy again");

SyncPlayState playing(qint64 pos)
{
    SyncPlayState state;
    state.item = 42;
    state.epoch = 7;
    state.timed = true;
    state.play = true;
    state.rate = 1.0;
    state.pos = pos;
    return state;
}

// A leader whose heartbeats the test hands to the monitor, with both clocks under its control.
struct Run
{
    explicit Run(const LeaderMonitorTuning& tuning = {}) : monitor(tuning) {}

    LeaderMonitor monitor;
    SyncPlayState leader = playing(10000);
    qint64 now = kStart;
    qint64 leaderMs = kStart + kLeaderClockAhead;

    int heartbeat() { return monitor.check(leader, leaderMs, now); }

    // One heartbeat localStepMs later on the local clock and leaderStepMs later on the leader's,
    // the position moved by advanceMs.
    int beat(qint64 leaderStepMs, qint64 localStepMs, qint64 advanceMs)
    {
        leaderMs += leaderStepMs;
        now += localStepMs;
        leader.pos += advanceMs;
        return heartbeat();
    }
    // A heartbeat stepMs later on both clocks, the position advancing at the rate.
    int beat(qint64 stepMs = 100) { return beat(stepMs, stepMs, std::llround(double(stepMs) * leader.rate)); }

    // Heartbeats every 100 ms (the last one shorter) until the local clock reads t; each must
    // give expected.
    void playUntil(qint64 t, int expected = LeaderMonitor::kNone)
    {
        while (now < t) {
            const int result = beat(std::min<qint64>(100, t - now));
            QCOMPARE(result, expected);
        }
    }
};

// Stall reported: seen when the warm-up ends (kStart + 1500), reported 1000 ms later.
void reportStall(Run& run)
{
    run.leader.stall = true;
    QCOMPARE(run.heartbeat(), LeaderMonitor::kNone);
    run.playUntil(kStart + 2400);
    QCOMPARE(run.monitor.problemSince(), kStart + 1500);
    QCOMPARE(run.beat(), LeaderMonitor::kStalled);
    QCOMPARE(run.monitor.problem(), LeaderMonitor::kStalled);
}

// When a run first shows a problem seen, reported and cleared, each -1 when it never did.
struct Timeline
{
    qint64 seenAt = -1;
    qint64 reportedAt = -1;
    qint64 clearedAt = -1;
    QString detail;  // as first reported
};

void observe(Run& run, int result, Timeline& timeline)
{
    if (timeline.seenAt < 0 && run.monitor.problemSince() != 0)
        timeline.seenAt = run.monitor.problemSince();
    if (timeline.reportedAt < 0 && result != LeaderMonitor::kNone) {
        timeline.reportedAt = run.now;
        timeline.detail = run.monitor.detail();
    }
    if (timeline.reportedAt >= 0 && timeline.clearedAt < 0 && result == LeaderMonitor::kNone)
        timeline.clearedAt = run.now;
}

} // namespace

class TestLeaderMonitor : public QObject
{
    Q_OBJECT

private slots:
    void tuningDefaults()
    {
        const LeaderMonitorTuning tuning;
        QCOMPARE(tuning.windowMs, 1000);
        QCOMPARE(tuning.holdMs, 1000);
        QCOMPARE(tuning.warmupMs, 1500);
        QCOMPARE(tuning.jumpWindowMs, 15000);
        QCOMPARE(tuning.backToleranceMs, 200);
        QCOMPARE(tuning.forwardToleranceMs, 500);
        QCOMPARE(tuning.minProgressRatio, 0.5);
        QCOMPARE(LeaderMonitor().tuning(), tuning);
    }

    void problemNames_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("name");
        QTest::newRow("healthy") << 0 << QString();
        QTest::newRow("stalled") << 1 << "stalled";
        QTest::newRow("frozen") << 2 << "frozen";
        QTest::newRow("jumping") << 3 << "jumping";
        QTest::newRow("above the kinds") << 4 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void problemNames()
    {
        QFETCH(int, problem);
        QFETCH(QString, name);
        QCOMPARE(leaderProblemName(problem), name);
    }

    // Heartbeats that advance with the rate are never judged, however they arrive: the
    // positions are timed by the leader's clock, not by the arrival.
    void healthyLeaderNeverJudged_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<qint64>>("localSteps");  // repeated; the leader steps 100 ms
        QTest::newRow("rate 1.0") << 1.0 << QList<qint64>{100};
        QTest::newRow("rate 2.0") << 2.0 << QList<qint64>{100};
        QTest::newRow("rate 0.5") << 0.5 << QList<qint64>{100};
        QTest::newRow("arrival jitter") << 1.0 << QList<qint64>{40, 180, 20, 160};
        QTest::newRow("one late, then a burst") << 1.0 << QList<qint64>{500, 0, 0, 0, 0};
    }
    void healthyLeaderNeverJudged()
    {
        QFETCH(double, rate);
        QFETCH(QList<qint64>, localSteps);
        LogCapture log;
        Run run;
        run.leader.rate = rate;
        QCOMPARE(run.heartbeat(), LeaderMonitor::kNone);
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(run.beat(100, localSteps[i % localSteps.size()], qint64(100 * rate)), LeaderMonitor::kNone);
            QCOMPARE(run.monitor.problemSince(), 0);
        }
        QVERIFY(!log.contains(kJumpLog));
    }

    // Frozen: less than half the advance the rate implies over a full window of leader time.
    // The warm-up keeps one sample, so the window fills from the last warm-up heartbeat
    // (kStart + 1400) and the problem is first seen at kStart + 2400.
    void frozen_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("advancePerBeat");
        QTest::addColumn<qint64>("startPos");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QString>("detail");
        QTest::newRow("stuck at 5000") << 1.0 << qint64(0) << qint64(5000) << true
                                       << "position 5000 -> 5000 ms in 1000 ms at rate 1.00 item=42 epoch=7";
        QTest::newRow("half speed") << 1.0 << qint64(50) << qint64(1000) << false << QString();
        QTest::newRow("slightly below half speed")
            << 1.0 << qint64(49) << qint64(1000) << true << "position 2176 -> 2666 ms in 1000 ms at rate 1.00 item=42 epoch=7";
        QTest::newRow("rate 2.0 at half its speed") << 2.0 << qint64(100) << qint64(1000) << false << QString();
        QTest::newRow("rate 2.0 slightly below") << 2.0 << qint64(99) << qint64(1000) << true
                                                 << "position 3376 -> 4366 ms in 1000 ms at rate 2.00 item=42 epoch=7";
        QTest::newRow("rate 1.333 stuck") << 1.333 << qint64(0) << qint64(700) << true
                                          << "position 700 -> 700 ms in 1000 ms at rate 1.33 item=42 epoch=7";
    }
    void frozen()
    {
        QFETCH(double, rate);
        QFETCH(qint64, advancePerBeat);
        QFETCH(qint64, startPos);
        QFETCH(bool, frozen);
        QFETCH(QString, detail);
        LogCapture log;
        Run run;
        run.leader.rate = rate;
        run.leader.pos = startPos;
        Timeline timeline;
        observe(run, run.heartbeat(), timeline);
        while (run.now < kStart + 6000)
            observe(run, run.beat(100, 100, advancePerBeat), timeline);
        QCOMPARE(timeline.seenAt, frozen ? kStart + 2400 : -1);
        QCOMPARE(timeline.reportedAt, frozen ? kStart + 3400 : -1);
        QCOMPARE(timeline.clearedAt, -1);
        QCOMPARE(timeline.detail, detail);
        QCOMPARE(run.monitor.problem(), frozen ? LeaderMonitor::kFrozen : LeaderMonitor::kNone);
        QVERIFY(!log.contains(kJumpLog));
    }

    // A problem is reported once it has been seen for holdMs, and a report clears once the
    // output has been healthy for holdMs, with one log line.
    void holdWindow_data()
    {
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<bool>("reported");
        QTest::newRow("onset 999") << false << qint64(999) << false;
        QTest::newRow("onset 1000") << false << qint64(1000) << true;
        QTest::newRow("onset 1001") << false << qint64(1001) << true;
        QTest::newRow("healthy 999") << true << qint64(999) << true;
        QTest::newRow("healthy 1000") << true << qint64(1000) << false;
        QTest::newRow("healthy 1001") << true << qint64(1001) << false;
    }
    void holdWindow()
    {
        QFETCH(bool, clearing);
        QFETCH(qint64, afterMs);
        QFETCH(bool, reported);
        LogCapture log;
        Run run;
        run.leader.stall = true;
        run.heartbeat();
        run.playUntil(kStart + 1500);
        const qint64 seenAt = run.now;
        QCOMPARE(run.monitor.problemSince(), seenAt);
        if (clearing) {
            run.playUntil(seenAt + 900);
            QCOMPARE(run.beat(), LeaderMonitor::kStalled);
            run.leader.stall = false;
            QCOMPARE(run.beat(), LeaderMonitor::kStalled);
            QCOMPARE(run.monitor.problemSince(), 0);
        }
        // The stall is reported even though the position advances.
        const int result = run.beat(afterMs);
        QCOMPARE(result, reported ? LeaderMonitor::kStalled : LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problem(), result);
        // The text holds the position of the heartbeat that made the report.
        const qint64 reportedPos = clearing ? 12500 : 11500 + afterMs;
        QCOMPARE(run.monitor.detail(),
                 reported ? QStringLiteral("the leader reports no new Program frame (position %1 ms) item=42 epoch=7").arg(reportedPos)
                          : QString());
        QCOMPARE(log.matching(kHealthyLog).size(), clearing && !reported ? 1 : 0);
    }

    void interruptionRestartsHold()
    {
        Run run;
        run.leader.stall = true;
        run.heartbeat();
        run.playUntil(kStart + 2400);
        // Gone for one heartbeat before the hold ends: the next onset holds afresh.
        run.leader.stall = false;
        QCOMPARE(run.beat(), LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problemSince(), 0);
        run.leader.stall = true;
        run.playUntil(kStart + 3400);
        QCOMPARE(run.monitor.problemSince(), kStart + 2600);
        QCOMPARE(run.beat(), LeaderMonitor::kNone);
        QCOMPARE(run.beat(), LeaderMonitor::kStalled);

        // Seen again before the healthy hold ends: the report stays and the healthy hold restarts.
        LogCapture log;
        run.leader.stall = false;
        run.playUntil(kStart + 4500, LeaderMonitor::kStalled);
        run.leader.stall = true;
        QCOMPARE(run.beat(), LeaderMonitor::kStalled);
        run.leader.stall = false;
        run.playUntil(kStart + 5600, LeaderMonitor::kStalled);
        QCOMPARE(run.beat(), LeaderMonitor::kNone);
        QCOMPARE(log.matching(kHealthyLog).size(), 1);
    }

    // A reported problem keeps its kind and text while problems of any kind go on being seen.
    void reportedKindStaysWhileProblemsGoOn()
    {
        Run run;
        reportStall(run);
        const QString detail = run.monitor.detail();
        run.leader.stall = false;
        // The position stops: healthy while the window still shows enough progress, then frozen.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(run.beat(100, 100, 0), LeaderMonitor::kStalled);
        QCOMPARE(run.monitor.detail(), detail);
        QVERIFY(run.monitor.problemSince() != 0);
    }

    // A heartbeat's position against the one before, projected at the tracked rate over the
    // leader's time between them: more than 200 ms behind or 500 ms ahead is a jump. A single
    // jump is only logged; a second one makes "jumping" seen.
    void jumpTolerances_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("deviation");
        QTest::addColumn<bool>("jump");
        QTest::newRow("behind 200") << 1.0 << qint64(-200) << false;
        QTest::newRow("behind 201") << 1.0 << qint64(-201) << true;
        QTest::newRow("ahead 500") << 1.0 << qint64(500) << false;
        QTest::newRow("ahead 501") << 1.0 << qint64(501) << true;
        QTest::newRow("rate 2.0 behind 200") << 2.0 << qint64(-200) << false;
        QTest::newRow("rate 2.0 behind 201") << 2.0 << qint64(-201) << true;
        QTest::newRow("rate 2.0 ahead 500") << 2.0 << qint64(500) << false;
        QTest::newRow("rate 2.0 ahead 501") << 2.0 << qint64(501) << true;
    }
    void jumpTolerances()
    {
        QFETCH(double, rate);
        QFETCH(qint64, deviation);
        QFETCH(bool, jump);
        LogCapture log;
        Run run;
        run.leader.rate = rate;
        run.heartbeat();
        run.playUntil(kStart + 2000);
        const qint64 before = run.leader.pos;
        const qint64 expected = qint64(100 * rate);
        QCOMPARE(run.beat(100, 100, expected + deviation), LeaderMonitor::kNone);
        const QStringList lines = [&] {
            QStringList texts;
            for (const auto& message : log.matching(kJumpLog))
                texts << message.text;
            return texts;
        }();
        QCOMPARE(lines, jump ? QStringList{kJumpLog + QStringLiteral(" %1 -> %2 ms in 100 ms").arg(before).arg(run.leader.pos)}
                             : QStringList());
        QCOMPARE(run.monitor.problemSince(), 0);

        run.playUntil(kStart + 4000);
        QCOMPARE(run.beat(100, 100, expected + deviation), LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problemSince(), jump ? run.now : 0);
        QCOMPARE(log.matching(kJumpLog).size(), jump ? 2 : 0);
    }

    // One +800 ms jump, then a second: "jumping" is seen while both lie within 15000 ms,
    // reported 1000 ms later, and cleared 1000 ms after the older jump leaves the window.
    void jumping_data()
    {
        QTest::addColumn<qint64>("secondAfterMs");
        QTest::addColumn<qint64>("seenAt");      // after the first jump, -1 never
        QTest::addColumn<qint64>("reportedAt");
        QTest::addColumn<qint64>("clearedAt");
        QTest::newRow("3000 ms apart") << qint64(3000) << qint64(3000) << qint64(4000) << qint64(16100);
        // Still inside the window when it comes, out of it on the next heartbeat.
        QTest::newRow("15000 ms apart") << qint64(15000) << qint64(15000) << qint64(-1) << qint64(-1);
        QTest::newRow("15001 ms apart") << qint64(15001) << qint64(-1) << qint64(-1) << qint64(-1);
    }
    void jumping()
    {
        QFETCH(qint64, secondAfterMs);
        QFETCH(qint64, seenAt);
        QFETCH(qint64, reportedAt);
        QFETCH(qint64, clearedAt);
        LogCapture log;
        Run run;
        run.heartbeat();
        run.playUntil(kStart + 3000);
        QCOMPARE(run.beat(100, 100, 900), LeaderMonitor::kNone);
        const qint64 firstJump = run.now;
        QCOMPARE(log.matching(kJumpLog).size(), 1);
        QCOMPARE(log.matching(kJumpLog).first().text, kJumpLog + " 13000 -> 13900 ms in 100 ms");

        run.playUntil(firstJump + secondAfterMs - 100);
        QCOMPARE(run.monitor.problemSince(), 0);
        const qint64 before = run.leader.pos;
        Timeline timeline;
        observe(run, run.beat(100, 100, 900), timeline);
        QCOMPARE(log.matching(kJumpLog).size(), 2);
        while (run.now < firstJump + 20000)
            observe(run, run.beat(), timeline);
        const auto relative = [&](qint64 t) { return t < 0 ? t : t - firstJump; };
        QCOMPARE(relative(timeline.seenAt), seenAt);
        QCOMPARE(relative(timeline.reportedAt), reportedAt);
        QCOMPARE(relative(timeline.clearedAt), clearedAt);
        if (reportedAt >= 0) {
            QCOMPARE(timeline.detail, QStringLiteral("2 jumps without a timeline change in 15 s (last %1 -> %2 ms) item=42 epoch=7")
                                          .arg(before)
                                          .arg(before + 900));
            QCOMPARE(log.matching(kHealthyLog).size(), 1);
        }
        QCOMPARE(run.monitor.problemSince(), 0);
    }

    // A jump starts the sample window again: a leader that jumps once and then plays on is not
    // frozen by the jump, and one that jumps and then stands still is frozen a window later.
    void jumpRestartsTheWindow_data()
    {
        QTest::addColumn<qint64>("jumpMs");
        QTest::addColumn<qint64>("advanceAfter");
        QTest::addColumn<qint64>("seenAfterJump");  // -1 never
        QTest::newRow("back 3000, plays on") << qint64(-3000) << qint64(100) << qint64(-1);
        QTest::newRow("ahead 800, stands still") << qint64(800) << qint64(0) << qint64(1000);
    }
    void jumpRestartsTheWindow()
    {
        QFETCH(qint64, jumpMs);
        QFETCH(qint64, advanceAfter);
        QFETCH(qint64, seenAfterJump);
        LogCapture log;
        Run run;
        run.heartbeat();
        run.playUntil(kStart + 3000);
        run.beat(100, 100, 100 + jumpMs);
        const qint64 jumpAt = run.now;
        QCOMPARE(log.matching(kJumpLog).size(), 1);
        Timeline timeline;
        while (run.now < jumpAt + 3000)
            observe(run, run.beat(100, 100, advanceAfter), timeline);
        QCOMPARE(timeline.seenAt < 0 ? timeline.seenAt : timeline.seenAt - jumpAt, seenAfterJump);
        QCOMPARE(log.matching(kJumpLog).size(), 1);
    }

    // A rate that is not a finite number is no playing clip: nothing is judged and nothing
    // logged, however long the leader sends it.
    void nonFiniteRateIsNeverJudged_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void nonFiniteRateIsNeverJudged()
    {
        QFETCH(double, rate);
        LogCapture log;
        Run run;
        run.leader.rate = rate;
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(run.beat(100, 100, i % 2 ? 0 : 900), LeaderMonitor::kNone);
            QCOMPARE(run.monitor.problemSince(), 0);
        }
        QVERIFY(log.messages().isEmpty());
    }

    // After a new timeline starts nothing is judged and no jump is counted for 1500 ms.
    void warmup_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<qint64>("atMs");
        const QStringList starts{"first heartbeat", "new item", "new epoch", "rate change 0.01", "after a pause", "after reset"};
        for (const QString& start : starts) {
            for (const QString probe : {"jump", "stall"}) {
                for (const qint64 atMs : {qint64(1499), qint64(1500)})
                    QTest::addRow("%s, %s at %lld", qPrintable(start), qPrintable(probe), atMs) << start << probe << atMs;
            }
        }
    }
    void warmup()
    {
        QFETCH(QString, start);
        QFETCH(QString, probe);
        QFETCH(qint64, atMs);
        Run run;
        if (start != "first heartbeat") {
            run.heartbeat();
            run.playUntil(kStart + 3000);
            if (start == "new item") {
                run.leader.item = 43;
                run.leader.pos = 0;
            } else if (start == "new epoch") {
                run.leader.epoch = 8;
            } else if (start == "rate change 0.01") {
                run.leader.rate = 1.01;
            } else if (start == "after a pause") {
                run.leader.play = false;
                QCOMPARE(run.beat(), LeaderMonitor::kNone);
                run.leader.play = true;
            } else if (start == "after reset") {
                run.monitor.reset();
            }
            run.now += 100;
            run.leaderMs += 100;
        }
        LogCapture log;
        QCOMPARE(run.heartbeat(), LeaderMonitor::kNone);
        const qint64 timelineStart = run.now;
        run.playUntil(timelineStart + atMs - 100);
        const bool judged = atMs >= 1500;
        if (probe == "jump") {
            run.beat(100, 100, 900);
            QCOMPARE(log.matching(kJumpLog).size(), judged ? 1 : 0);
        } else {
            run.leader.stall = true;
            run.beat();
            QCOMPARE(run.monitor.problemSince(), judged ? run.now : 0);
        }
    }

    // Any state that cannot be judged forgets the timeline and clears a report at once, without
    // the "healthy again" line; the next playing state starts a fresh warm-up.
    void ineligibleStateClearsAtOnce_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"no epoch", "timed absent", "not timed", "OFF AIR", "paused", "rate 0", "rate negative",
                                   "rate NaN", "rate infinite", "fade to black", "no position"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void ineligibleStateClearsAtOnce()
    {
        QFETCH(QString, change);
        Run run;
        reportStall(run);
        const SyncPlayState eligible = run.leader;
        LogCapture log;
        if (change == "no epoch")
            run.leader.epoch.reset();
        else if (change == "timed absent")
            run.leader.timed.reset();
        else if (change == "not timed")
            run.leader.timed = false;
        else if (change == "OFF AIR")
            run.leader.item = 0;
        else if (change == "paused")
            run.leader.play = false;
        else if (change == "rate 0")
            run.leader.rate = 0.0;
        else if (change == "rate negative")
            run.leader.rate = -1.0;
        else if (change == "rate NaN")
            run.leader.rate = std::numeric_limits<double>::quiet_NaN();
        else if (change == "rate infinite")
            run.leader.rate = std::numeric_limits<double>::infinity();
        else if (change == "fade to black")
            run.leader.ftb = true;
        else if (change == "no position")
            run.leader.pos = -1;
        QCOMPARE(run.monitor.check(run.leader, run.leaderMs + 100, run.now + 100), LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problem(), LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problemSince(), 0);
        QCOMPARE(run.monitor.detail(), QString());
        QVERIFY(!log.contains(kHealthyLog));

        run.leader = eligible;
        run.leader.pos += 200;
        run.now += 200;
        run.leaderMs += 200;
        const qint64 restart = run.now;
        QCOMPARE(run.heartbeat(), LeaderMonitor::kNone);
        run.playUntil(restart + 1400);
        QCOMPARE(run.monitor.problemSince(), 0);
        run.beat();
        QCOMPARE(run.monitor.problemSince(), restart + 1500);
    }

    void resetClearsAReport()
    {
        LogCapture log;
        Run run;
        reportStall(run);
        run.monitor.reset();
        QCOMPARE(run.monitor.problem(), LeaderMonitor::kNone);
        QCOMPARE(run.monitor.problemSince(), 0);
        QCOMPARE(run.monitor.detail(), QString());
        QVERIFY(!log.contains(kHealthyLog));
    }

    // The tracked rate tolerates a millionth; a larger change is a new timeline, which clears a
    // report at once and warms up again.
    void rateChange_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("newTimeline");
        QTest::newRow("+0.0000005") << 0.0000005 << false;
        QTest::newRow("-0.0000005") << -0.0000005 << false;
        QTest::newRow("+0.000002") << 0.000002 << true;
        QTest::newRow("+0.01") << 0.01 << true;
        QTest::newRow("-0.01") << -0.01 << true;
    }
    void rateChange()
    {
        QFETCH(double, change);
        QFETCH(bool, newTimeline);
        LogCapture log;
        Run run;
        reportStall(run);
        run.leader.rate += change;
        QCOMPARE(run.beat(), newTimeline ? LeaderMonitor::kNone : LeaderMonitor::kStalled);
        QCOMPARE(run.monitor.problemSince(), newTimeline ? 0 : kStart + 1500);
        QCOMPARE(run.monitor.detail().isEmpty(), newTimeline);
        run.playUntil(run.now + 1000, newTimeline ? LeaderMonitor::kNone : LeaderMonitor::kStalled);
        QVERIFY(!log.contains(kHealthyLog));
    }

    // A heartbeat not newer than the newest sample, by the leader's clock, adds nothing: it is
    // neither a jump nor a base for the next one.
    void staleHeartbeatAddsNothing_data()
    {
        QTest::addColumn<qint64>("leaderOffsetMs");  // against the newest heartbeat
        QTest::newRow("duplicate") << qint64(0);
        QTest::newRow("out of order") << qint64(-300);
    }
    void staleHeartbeatAddsNothing()
    {
        QFETCH(qint64, leaderOffsetMs);
        LogCapture log;
        Run run;
        run.heartbeat();
        run.playUntil(kStart + 3000);
        SyncPlayState stale = run.leader;
        stale.pos += 5000;
        QCOMPARE(run.monitor.check(stale, run.leaderMs + leaderOffsetMs, run.now + 50), LeaderMonitor::kNone);
        run.playUntil(kStart + 5000);
        QVERIFY(!log.contains(kJumpLog));
        QCOMPARE(run.monitor.problemSince(), 0);
    }

    // The leader's send times come from the peer: differences at the ends of the range saturate
    // instead of wrapping, so a clock that leaps is a jump, never a negative time.
    void extremeLeaderClock()
    {
        LogCapture log;
        Run run;
        run.leaderMs = std::numeric_limits<qint64>::min();
        run.heartbeat();
        run.playUntil(kStart + 2000);
        QCOMPARE(run.monitor.check(run.leader, std::numeric_limits<qint64>::max(), run.now + 100), LeaderMonitor::kNone);
        const auto lines = log.matching(kJumpLog);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().text.endsWith(QStringLiteral(" in %1 ms").arg(std::numeric_limits<qint64>::max())),
                 qPrintable(lines.first().text));
        // Nothing newer can follow; the monitor keeps answering.
        QCOMPARE(run.monitor.check(run.leader, std::numeric_limits<qint64>::max(), run.now + 200), LeaderMonitor::kNone);
    }

    void customTuningIsHonoured()
    {
        LeaderMonitorTuning tuning;
        tuning.warmupMs = 200;
        tuning.holdMs = 300;
        tuning.forwardToleranceMs = 50;
        LogCapture log;
        Run run(tuning);
        run.heartbeat();
        run.playUntil(kStart + 200);
        QCOMPARE(run.beat(100, 100, 151), LeaderMonitor::kNone);
        QCOMPARE(log.matching(kJumpLog).size(), 1);
        run.leader.stall = true;
        QCOMPARE(run.beat(), LeaderMonitor::kNone);
        const qint64 seenAt = run.now;
        run.playUntil(seenAt + 200);
        QCOMPARE(run.beat(), LeaderMonitor::kStalled);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLeaderMonitor)
#include "tst_leadermonitor.moc"
