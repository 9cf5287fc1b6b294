// The macro runner's steps, waits, deadlines, answers, clock guard and interventions, its start
// checks, and its log, against the real model and operations on the fake engine.
#include "macrorunnerrig.h"

#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using Action = ControllerOperations::Action;
using State = MacroRunner::State;
using Type = MacroStepType;

// Qt needs this registration before an Action can sit in a QTest data column and come back through
// QFETCH. The macro specialises a Qt template, so it has to stand at global scope, which is why
// the two enums of the unnamed namespace are registered only after that namespace closes.
Q_DECLARE_METATYPE(Action)

namespace {

// The expected state and log texts mix Japanese and English, so they are decoded explicitly as
// UTF-8. A Latin-1 conversion would garble them and each comparison with such a text would fail.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Must agree with the time at which the rig's wall clock starts. The log test expects the stamp
// 2026-06-01T09:50:00.000+00:00, and the start check rows place their "past" and "future" times
// relative to this value.
const QDateTime kBase(QDate(2026, 6, 1), QTime(9, 50), QTimeZone::utc());

// The request IDs the runner sent with its cue, take and transport actions, in order.
struct RequestLog
{
    // The lambda captures this, so a log has to stay where it was built for as long as it is
    // connected. Create it before the operations it should see, because earlier ones are not
    // recorded.
    explicit RequestLog(ControllerOperations& operations)
    {
        QObject::connect(&operations, &ControllerOperations::operationAboutToExecute, &context,
                         [this](Action action, const QVariantList& arguments, const QString& source) {
            // Actions and sources grow together and share their indexes. The ids list grows only
            // for the three request actions, so its indexes do not line up with the other two.
            actions << action;
            sources << source;
            if (action == Action::MacroCue || action == Action::MacroTake || action == Action::MacroTransport)
                ids << arguments.value(0).value<quint64>();
        });
    }
    QList<Action> actions;
    QStringList sources;
    QList<quint64> ids;
    QObject context;  // disconnects when the log goes, before the rig stops its runner
};

// Ways in which a clip the macro refers to is touched while the macro runs: its change signal
// without a change, a moved In point, or a new display name.
enum class Change { Refire, InPoint, Rename };
// Changes to the playlist from outside the macro, from a single clip being removed, going offline
// or being replaced up to the whole document being swapped.
enum class Outside { Remove, Offline, Online, Replace, Reset };

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Outside)

class TestMacroRunner : public QObject
{
    Q_OBJECT

private slots:
    // Waits and deadlines.
    void delays_data();
    // Qt Test calls the slot with the _data suffix first and then runs this one once per row, so
    // each row starts with a fresh rig.
    void delays();
    void waitUntilLateness_data();
    void waitUntilLateness();
    void timedTakeWindow_data();
    void timedTakeWindow();
    void requestTimesOut();
    void timedTakeDispatchedOnItsDueTime_data();
    void timedTakeDispatchedOnItsDueTime();
    // Answers.
    void transportAnsweredInsideExecuteAdvances();
    void staleAnswersChangeNothing_data();
    void staleAnswersChangeNothing();
    void manualWaitCompletesOnResume();
    // Clock guard and interventions.
    void clockGuard_data();
    void clockGuard();
    void slowDispatchCountsInTheGap_data();
    void slowDispatchCountsInTheGap();
    void otherSourcesPause_data();
    void otherSourcesPause();
    void referencedClipChanges_data();
    void referencedClipChanges();
    void outsideChanges_data();
    void outsideChanges();
    // Start, stop and the log.
    void startRefusedWhileActive();
    void stopWhileIdle();
    void logKeepsTheLast500Lines();
    // Start checks and target checks.
    void preflight_data();
    void preflight();
    void targetCheckOfStepsWithoutClip_data();
    void targetCheckOfStepsWithoutClip();
    // Bad input.
    void applyItemSettingsNow();
    void nonFiniteRuntimeValueNeverReachesThePlayout();
};

void TestMacroRunner::delays_data()
{
    // The two rows cover the shortest wait and an interrupted one. In the second, 5000 ms less the
    // 1000 ms run before the pause must leave 4000 ms after it.
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("runBeforePauseMs");  // -1: no pause
    QTest::addColumn<qint64>("leftAfterResumeMs");
    QTest::newRow("zero completes on the next poll") << qint64(0) << qint64(-1) << qint64(0);
    QTest::newRow("paused with 4000 ms left keeps them") << qint64(5000) << qint64(1000) << qint64(4000);
}

// The first tick only dispatches the delay. From there the test counts 25 ms polls until the index
// moves on and compares the sum with the remaining time rounded up to whole polls.
void TestMacroRunner::delays()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, runBeforePauseMs);
    QFETCH(qint64, leftAfterResumeMs);
    MacroRunnerRig rig;
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(durationMs), rig.step(Type::Note)})));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);
    QCOMPARE(rig.runner->currentStepIndex(), 0);
    if (runBeforePauseMs >= 0) {
        rig.tick(runBeforePauseMs);
        rig.runner->pause();
        // The remaining time has to be readable while paused, since that is the amount the delay
        // gets back on resume.
        QCOMPARE(rig.runner->remainingWaitMs(), leftAfterResumeMs);
        rig.clock.advance(10000);  // a long pause costs the delay nothing
        // Resuming goes straight back to Waiting without a poll. The 10000 ms just passed exceed
        // the whole 5000 ms delay, so a deadline kept as a fixed point in time would already have
        // expired here.
        rig.runner->resume();
        QCOMPARE(rig.runner->state(), State::Waiting);
    }
    QCOMPARE(rig.runner->remainingWaitMs(), leftAfterResumeMs);
    // It ends on the poll at its deadline, not one earlier.
    qint64 waited = 0;
    // The extra 100 ms bound the loop: a delay that ends too late, or not at all, fails the
    // comparisons below instead of hanging the test.
    while (rig.runner->currentStepIndex() == 0 && waited <= leftAfterResumeMs + 100) {
        if (leftAfterResumeMs > 0 && waited + 25 <= leftAfterResumeMs - 25)
            QCOMPARE(rig.runner->currentStepIndex(), 0);
        rig.tick();
        waited += 25;
    }
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    // Rounds up to a whole poll, with one poll as the minimum. For 4000 ms, 4024 / 25 * 25 gives
    // 4000, which is 160 polls; for 0 ms, 24 / 25 * 25 gives 0 and the minimum makes it 25.
    QCOMPARE(waited, std::max<qint64>(25, (leftAfterResumeMs + 24) / 25 * 25));
}

void TestMacroRunner::waitUntilLateness_data()
{
    // Lateness is how far past the due time the wait is first examined. Exactly 1000 ms still
    // counts as on time, and one millisecond more ends the macro in Error.
    QTest::addColumn<qint64>("firstLookLateMs");
    QTest::addColumn<bool>("completes");
    QTest::newRow("arrives while polling") << qint64(0) << true;
    QTest::newRow("first examined 1000 ms late") << qint64(1000) << true;
    QTest::newRow("first examined 1001 ms late") << qint64(1001) << false;
}

void TestMacroRunner::waitUntilLateness()
{
    QFETCH(qint64, firstLookLateMs);
    QFETCH(bool, completes);
    MacroRunnerRig rig;
    const QDateTime at = rig.clock.wall.addMSecs(5000);
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.waitUntil(at), rig.step(Type::Note)})));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);
    // Stops half a second short, so that the last gap stays small. In the latest row it is 500 +
    // 1001 = 1501 ms, under the 2000 ms that the clock guard tolerates; otherwise a pause would
    // hide the missed time.
    rig.tickTo(at.addMSecs(-500));
    QCOMPARE(rig.runner->remainingWaitMs(), 500);
    QCOMPARE(rig.runner->currentStepIndex(), 0);
    // One gap below the clock guard's limit lands the first look at the lateness asked for.
    rig.tick(500 + firstLookLateMs);
    if (completes) {
        QCOMPARE(rig.runner->currentStepIndex(), 1);
        // Running, not Completed: the poll that ends the wait has not finished the Note as well.
        QCOMPARE(rig.runner->state(), State::Running);
    } else {
        QCOMPARE(rig.runner->state(), State::Error);
        QCOMPARE(rig.runner->stateText(),
                 u("エラー / Error — 指定時刻に間に合いませんでした / Scheduled time missed"));
    }
}

void TestMacroRunner::timedTakeWindow_data()
{
    // Only a take that requires readiness is held to the scheduled time. The rows show that 200 ms
    // after it passes and 1500 ms does not; the exact limit between them is not pinned down here.
    // 1500 ms also stays below the clock guard's 2000 ms gap, so the refusal comes from the take's
    // own window.
    QTest::addColumn<bool>("requireReady");
    QTest::addColumn<qint64>("takeDispatchAfterMs");
    QTest::addColumn<bool>("proceeds");
    QTest::newRow("ready take at T+200") << true << qint64(200) << true;
    QTest::newRow("ready take at T+1500") << true << qint64(1500) << false;
    QTest::newRow("take without ready has no window") << false << qint64(1500) << true;
}

// Cues the clip well before T, lets the waitUntil end exactly at T, and then makes the next poll,
// the one that dispatches the take, arrive late by the amount in the row.
void TestMacroRunner::timedTakeWindow()
{
    QFETCH(bool, requireReady);
    QFETCH(qint64, takeDispatchAfterMs);
    QFETCH(bool, proceeds);
    MacroRunnerRig rig;
    const quint64 clip = rig.ids[0];
    const QDateTime at = rig.clock.wall.addMSecs(3000);
    MacroStep take = rig.step(Type::Take, clip);
    take.requireReady = requireReady;
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.step(Type::Cue, clip), rig.waitUntil(at), take})));
    // The cue has to be finished before T. If it were still pending, the waitUntil would be
    // examined late and the lateness measured below would no longer belong to the take.
    QVERIFY(rig.tickUntilPast(0));
    rig.tickTo(at);  // the waitUntil ends exactly at T
    QCOMPARE(rig.runner->currentStepIndex(), 2);
    // Ending the wait does not itself send the take here: the index is already on the take step,
    // yet nothing is on air until a later poll dispatches it.
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    rig.tick(takeDispatchAfterMs);
    if (!proceeds) {
        QCOMPARE(rig.runner->state(), State::Error);
        QCOMPARE(rig.runner->stateText(), u("エラー / Error — 時刻送出の期限外です / Outside scheduled TAKE time"));
        // The refusal has to come before the playout is touched, so a take outside its window
        // leaves the output empty.
        QCOMPARE(rig.model.onAirItemId(), quint64(0));
        return;
    }
    QVERIFY(rig.tickUntilPast(2));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Completed);
    QCOMPARE(rig.model.onAirItemId(), clip);
}

// Pins the time limit of a request at 30 seconds from its dispatch, and shows that the limit works
// from the clocks alone, without any sign of life from the engine.
void TestMacroRunner::requestTimesOut()
{
    MacroRunnerRig rig;
    rig.scriptEndlessCue();
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.step(Type::Cue, rig.ids[0])})));
    // The engine stands still: the preparation never answers.
    rig.tick(25, false);
    QCOMPARE(rig.runner->state(), State::Waiting);
    // Walks towards the limit in steps of 1000 ms, because a single long jump would trip the clock
    // guard and pause the macro instead. After dispatch, 29 * 1000 + 975 = 29975 ms still waits,
    // and the last 25 ms reach 30000 and fail.
    for (int i = 0; i < 29; ++i)
        rig.tick(1000, false);
    rig.tick(975, false);
    QCOMPARE(rig.runner->state(), State::Waiting);
    rig.tick(25, false);
    QCOMPARE(rig.runner->state(), State::Error);
    QCOMPARE(rig.runner->stateText(), u("エラー / Error — 準備・操作のタイムアウト / Operation timed out"));
}

void TestMacroRunner::timedTakeDispatchedOnItsDueTime_data()
{
    QTest::addColumn<bool>("delay");      // the wait is a delay step, else a waitUntil
    QTest::addColumn<qint64>("leftMs");   // of the wait when the clocks stop being polled
    QTest::addColumn<bool>("wallJumps");  // only the wall clock reaches the due time
    QTest::newRow("take after a waitUntil") << false << qint64(300) << false;
    QTest::newRow("take after a delay") << true << qint64(300) << false;
    // Only the wall clock moves here, so the two clocks drift 1200 ms apart. That is beyond the
    // 1000 ms the guard accepts, whereas a jump of 300 ms would have been let through.
    QTest::newRow("wall clock jumps to the waitUntil") << false << qint64(1200) << true;
}

// With the polls stopped, the shot on the due time alone ends the wait and sends the take at
// once, on the injected clocks' due time; the clock guard still applies to that shot.
void TestMacroRunner::timedTakeDispatchedOnItsDueTime()
{
    QFETCH(bool, delay);
    QFETCH(qint64, leftMs);
    QFETCH(bool, wallJumps);
    MacroRunnerRig rig;
    const quint64 clip = rig.ids[0];
    // The waitUntil gets 4000 ms from the start, which leaves room for the cue to finish first.
    // The delay variant counts its 3000 ms only from its own dispatch.
    const QDateTime at = rig.clock.wall.addMSecs(4000);
    const MacroStep wait = delay ? rig.delay(3000) : rig.waitUntil(at);
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.step(Type::Cue, clip), wait, rig.step(Type::Take, clip)})));
    QVERIFY(rig.tickUntilPast(0));
    rig.tick();  // dispatches the wait
    QCOMPARE(rig.runner->state(), State::Waiting);
    // Polls normally until the wait is within one poll interval of leftMs; the single tick after
    // the loop then covers the exact rest, so the wait is left with precisely leftMs.
    while (rig.runner->currentStepIndex() == 1 && rig.runner->remainingWaitMs() > leftMs + MacroRunner::kPollIntervalMs)
        rig.tick();
    rig.tick(rig.runner->remainingWaitMs() - leftMs);
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    QCOMPARE(rig.runner->remainingWaitMs(), leftMs);
    // The timer is reached through its object name, so renaming it in the runner makes this lookup
    // fail.
    const QTimer* due = rig.runner->findChild<QTimer*>(QStringLiteral("macroDueTimer"));
    QVERIFY(due);
    QVERIFY(due->isActive());
    // After a poll the due timer has to be set to exactly what is left of the wait, not to the
    // full wait it was started with.
    QCOMPARE(due->interval(), int(leftMs));

    // With the poll timer stopped and no further rig ticks, the due timer is the only thing left
    // that can drive the runner.
    rig.pollTimer()->stop();
    const QDateTime dueAt = rig.clock.wall.addMSecs(leftMs);
    // The injected clocks are moved before the event loop runs, because the due timer fires in
    // real time while the runner reads its time from these clocks. If they lagged behind, the shot
    // would find the wait still unfinished.
    if (wallJumps)
        rig.clock.wall = dueAt;
    else
        rig.clock.advance(leftMs);
    QDateTime takenAt;
    // Declared after takenAt so that it is destroyed first, which cuts the connection before the
    // variable captured by reference goes away.
    QObject context;
    connect(&rig.operations, &ControllerOperations::operationAboutToExecute, &context,
            [&](Action action, const QVariantList&, const QString&) {
                if (action == Action::MacroTake)
                    takenAt = rig.clock.wall;
            });
    // Runs the event loop so that the real timer can fire, after roughly 300 or 1200 ms. Either
    // outcome ends the wait, and the checks below decide which one was right; 10 seconds is only
    // the cap for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(takenAt.isValid() || rig.runner->state() == State::Paused, 10000);
    if (wallJumps) {
        QCOMPARE(rig.runner->stateText(),
                 u("一時停止 / Paused — 時計変更または長い中断を検出 / Clock change or long suspension detected"));
        QVERIFY(!takenAt.isValid());
        return;
    }
    // Compares with the injected wall time, which stood still during the real wait, so the match
    // is exact and does not depend on how punctually the real timer fired.
    QCOMPARE(takenAt, dueAt);
    // The take may still be pending or may already have been answered, so only the lower bound of
    // the index is fixed.
    QVERIFY(rig.runner->currentStepIndex() >= 2);
}

// Covers an answer that arrives while the runner is still inside its own execute call. The runner
// must already have the request noted as pending by then, or it would miss the answer and wait for
// one that has already come.
void TestMacroRunner::transportAnsweredInsideExecuteAdvances()
{
    MacroRunnerRig rig;
    // Something has to be on air first, so that the pause operation has a playing clip to act on.
    QVERIFY(rig.takeOnAir(rig.ids[0]));
    MacroStep pause = rig.step(Type::Transport);
    pause.operation = QStringLiteral("pause");
    QSignalSpy states(rig.runner.get(), &MacroRunner::stateChanged);
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({pause, rig.step(Type::Note)})));
    rig.tick();
    // One poll: dispatched, answered inside execute, completed, and not failed afterwards.
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    QCOMPARE(rig.runner->state(), State::Running);
    const QStringList log = rig.runner->logLines();
    QVERIFY(log.last().endsWith(u("ステップ完了 / Step completed")));
    // The request line has to precede the completion line even though the answer came before
    // execute returned, so the runner logs the request before it sends it.
    QVERIFY(log.at(log.size() - 2).endsWith(u("再生要求 / Playout request")));
    rig.tick();
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Completed);
}

void TestMacroRunner::staleAnswersChangeNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("old request ID") << QStringLiteral("old");
    QTest::newRow("while paused") << QStringLiteral("paused");
    QTest::newRow("nothing pending") << QStringLiteral("idle");
}

// Delivers an answer that the runner no longer expects, or does not expect yet, and requires that
// state, step index and log all stay as they were.
void TestMacroRunner::staleAnswersChangeNothing()
{
    QFETCH(QString, situation);
    MacroRunnerRig rig;
    RequestLog requests(rig.operations);
    const bool idle = situation == QLatin1String("idle");
    // Two endless cues are scripted because the "old" case dispatches the step twice, once before
    // the pause and once after the resume. A cue that finished by itself would move the macro on
    // and spoil the comparison.
    rig.scriptEndlessCue();
    rig.scriptEndlessCue();
    QVERIFY(rig.runner->start(MacroRunnerRig::macro(
        {idle ? rig.delay(60000) : rig.step(Type::Cue, rig.ids[0]), rig.step(Type::Note)})));
    rig.tick(25, false);
    // For the idle case this number belongs to no request at all, since the macro is sitting in a
    // delay. The other two cases replace it with an ID that was really sent.
    quint64 answerId = 1;
    if (situation == QLatin1String("old")) {
        rig.runner->pause();
        rig.runner->resume();
        rig.tick(25, false);  // dispatched again under a new ID
        QCOMPARE(requests.ids.size(), 2);
        // IDs have to grow with each dispatch, even of the same step. If the number were reused,
        // the late answer to the first cue would be taken for the answer to the second.
        QVERIFY(requests.ids[1] > requests.ids[0]);
        answerId = requests.ids[0];
    } else if (situation == QLatin1String("paused")) {
        answerId = requests.ids.value(0);
        rig.runner->pause();
    }
    const State before = rig.runner->state();
    const qsizetype lines = rig.runner->logLines().size();
    // Success and failure are both tried: an accepted success would move the index to 1, and an
    // accepted failure would turn the state into Error.
    rig.runner->finishRequest(answerId, true, {});
    rig.runner->finishRequest(answerId, false, QStringLiteral("late"));
    QCOMPARE(rig.runner->state(), before);
    QCOMPARE(rig.runner->currentStepIndex(), 0);
    QCOMPARE(rig.runner->logLines().size(), lines);
}

// A manual wait shows as Paused as soon as it is dispatched, with its own reason text. Resuming is
// what completes it, so the index moves inside resume() without another poll.
void TestMacroRunner::manualWaitCompletesOnResume()
{
    MacroRunnerRig rig;
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.step(Type::ManualWait), rig.step(Type::Note)})));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Paused);
    QCOMPARE(rig.runner->stateText(), u("一時停止 / Paused — 再開ボタンで次へ / Press Resume to continue"));
    rig.runner->resume();
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    const QStringList log = rig.runner->logLines();
    // The step is completed before the resume is logged, so the two lines appear in this order and
    // the Resumed line comes last.
    QVERIFY(log.at(log.size() - 2).endsWith(u("ステップ完了 / Step completed")));
    QVERIFY(log.last().endsWith(u("再開 / Resumed")));
}

void TestMacroRunner::clockGuard_data()
{
    // Each row moves the two clocks separately between two polls. The guard accepts a monotonic
    // gap from 0 to 2000 ms and a difference between the two clocks of up to 1000 ms either way;
    // the rows sit on both sides of each limit.
    QTest::addColumn<QDateTime>("startWall");
    QTest::addColumn<qint64>("monotonicStepMs");
    QTest::addColumn<qint64>("wallStepMs");
    QTest::addColumn<int>("newOffsetSeconds");  // -1: keep the zone
    QTest::addColumn<bool>("pauses");
    const QTimeZone berlin("Europe/Berlin");
    // 2026-03-29 01:59:59.500 in Berlin: one second later it is 03:00:00.500 summer time.
    const QDateTime beforeSummerTime(QDate(2026, 3, 29), QTime(1, 59, 59, 500), berlin);
    QTest::newRow("normal poll") << kBase << qint64(25) << qint64(25) << -1 << false;
    QTest::newRow("2500 ms gap") << kBase << qint64(2500) << qint64(2500) << -1 << true;
    QTest::newRow("1999 ms gap") << kBase << qint64(1999) << qint64(1999) << -1 << false;
    QTest::newRow("2000 ms gap") << kBase << qint64(2000) << qint64(2000) << -1 << false;
    QTest::newRow("2001 ms gap") << kBase << qint64(2001) << qint64(2001) << -1 << true;
    QTest::newRow("monotonic clock stepped back") << kBase << qint64(-1) << qint64(-1) << -1 << true;
    QTest::newRow("no time between polls") << kBase << qint64(0) << qint64(0) << -1 << false;
    // The skew is the difference between the two steps, not the wall step itself: 1024 - 25 = 999.
    // The rows with the wall behind mirror this, for example 1025 - 25 = 1000.
    QTest::newRow("999 ms wall skew") << kBase << qint64(25) << qint64(1024) << -1 << false;
    QTest::newRow("1000 ms wall skew") << kBase << qint64(25) << qint64(1025) << -1 << false;
    QTest::newRow("1001 ms wall skew") << kBase << qint64(25) << qint64(1026) << -1 << true;
    QTest::newRow("wall 1000 ms behind") << kBase << qint64(1025) << qint64(25) << -1 << false;
    QTest::newRow("wall 1001 ms behind") << kBase << qint64(1026) << qint64(25) << -1 << true;
    QTest::newRow("1500 ms wall skew") << kBase << qint64(25) << qint64(1525) << -1 << true;
    QTest::newRow("wall clock stepped back") << kBase << qint64(25) << qint64(-1500) << -1 << true;
    // Wall and monotonic clock both advance by a normal 25 ms here, so the new offset from UTC is
    // the only thing that can cause the pause.
    QTest::newRow("time zone change") << kBase << qint64(25) << qint64(25) << 9 * 3600 << true;
    QTest::newRow("2500 ms gap and a wall clock jump") << kBase << qint64(2500) << qint64(4000) << -1 << true;
    // Depends on the system's time zone data, so the row is left out where the zone is unknown.
    // The offset from UTC changes in it too, but the zone stays the same and real time runs on
    // normally, so the macro must keep going.
    if (berlin.isValid())
        QTest::newRow("daylight saving change") << beforeSummerTime << qint64(1000) << qint64(1000) << -1 << false;
}

void TestMacroRunner::clockGuard()
{
    QFETCH(QDateTime, startWall);
    QFETCH(qint64, monotonicStepMs);
    QFETCH(qint64, wallStepMs);
    QFETCH(int, newOffsetSeconds);
    QFETCH(bool, pauses);
    MacroRunnerRig rig;
    // Has to happen before start(). Changed afterwards, the new wall time would itself look like a
    // clock jump to the guard.
    rig.clock.wall = startWall;
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(60000)})));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);
    // The clocks are set by hand because each row needs its own step for each of them. The tick
    // above has given the guard the reading that these steps are measured against.
    rig.clock.monotonicMs += monotonicStepMs;
    rig.clock.wall = rig.clock.wall.addMSecs(wallStepMs);
    // Changes only the zone in which the time is expressed; the instant stays the same, so no skew
    // arises from it.
    if (newOffsetSeconds >= 0)
        rig.clock.wall = rig.clock.wall.toTimeZone(QTimeZone(newOffsetSeconds));
    rig.runner->poll();
    if (!pauses) {
        QCOMPARE(rig.runner->state(), State::Waiting);
        return;
    }
    QCOMPARE(rig.runner->state(), State::Paused);
    QCOMPARE(rig.runner->stateText(),
             u("一時停止 / Paused — 時計変更または長い中断を検出 / Clock change or long suspension detected"));
    // A paused macro must not go on polling, or a later poll could carry on with the schedule
    // while the operator has not resumed.
    QVERIFY(!rig.pollTimer()->isActive());
}

// The time a step's own dispatch holds the poll up counts in the gap like any other: the runner
// could not keep its time, whatever the cause. The dispatching poll and the next one are 25 ms
// apart beside what the dispatch takes.
void TestMacroRunner::slowDispatchCountsInTheGap_data()
{
    QTest::addColumn<qint64>("monotonicMs");
    QTest::addColumn<qint64>("wallMs");
    QTest::addColumn<bool>("pauses");
    QTest::newRow("2500 ms inside the dispatch") << qint64(2500) << qint64(2500) << true;
    QTest::newRow("1975 ms inside the dispatch: a 2000 ms gap") << qint64(1975) << qint64(1975) << false;
    QTest::newRow("1976 ms inside the dispatch: a 2001 ms gap") << qint64(1976) << qint64(1976) << true;
    // The monotonic gap is only 25 + 25 = 50 ms, but the wall clock moves 2550 ms, so the skew of
    // 2500 ms causes the pause.
    QTest::newRow("wall clock jumps inside the dispatch") << qint64(25) << qint64(2525) << true;
}

void TestMacroRunner::slowDispatchCountsInTheGap()
{
    QFETCH(qint64, monotonicMs);
    QFETCH(qint64, wallMs);
    QFETCH(bool, pauses);
    MacroRunnerRig rig;
    const quint64 clip = rig.ids[0];
    bool held = false;  // the filter may be asked more than once per request
    // The request filter is used as a hook that runs in the middle of the dispatch: moving the
    // clocks in it makes the operation appear to take that long. Returning true lets the cue
    // through as usual.
    rig.operations.setRequestFilter([&](Action action, const char*) {
        if (action == Action::MacroCue && !held) {
            held = true;
            rig.clock.monotonicMs += monotonicMs;
            rig.clock.wall = rig.clock.wall.addMSecs(wallMs);
        }
        return true;
    });
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.step(Type::Cue, clip), rig.delay(60000)})));
    rig.tick();  // dispatches the CUE
    // Removed before the next poll, so the gap measured there holds just the one held dispatch
    // plus the normal 25 ms.
    rig.operations.setRequestFilter({});
    // The gap shows up only on this poll, measured from the reading of the dispatching one: 1975 +
    // 25 = 2000 ms passes, 1976 + 25 = 2001 ms pauses.
    rig.tick();
    if (pauses) {
        QCOMPARE(rig.runner->state(), State::Paused);
        QCOMPARE(rig.runner->stateText(),
                 u("一時停止 / Paused — 時計変更または長い中断を検出 / Clock change or long suspension detected"));
        return;
    }
    QVERIFY(rig.tickUntilPast(0));
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    QVERIFY(rig.runner->state() != State::Paused);
}

void TestMacroRunner::otherSourcesPause_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("pauses");
    // Both the action and its source matter: OffAir pauses the macro unless the macro itself is
    // the source, while DskPlay leaves it running even when it comes from the keyboard.
    QTest::newRow("keyboard OffAir") << Action::OffAir << QStringLiteral("Shortcut") << true;
    QTest::newRow("OffAir from the macro") << Action::OffAir << QStringLiteral("Macro") << false;
    QTest::newRow("keyboard DskPlay") << Action::DskPlay << QStringLiteral("Shortcut") << false;
}

void TestMacroRunner::otherSourcesPause()
{
    QFETCH(Action, action);
    QFETCH(QString, source);
    QFETCH(bool, pauses);
    MacroRunnerRig rig;
    QVERIFY(rig.takeOnAir(rig.ids[0]));
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(60000)})));
    rig.tick();
    // Samples the runner's state from inside the OffAir operation. The pause has to take effect
    // before the operation changes what is on air, not after it, so that the macro cannot act in
    // between.
    QList<State> stateWhileOffAirRuns;
    QObject::connect(rig.controller(), &ProgramPlayoutController::onAirChanged, rig.runner.get(),
                     [&] { stateWhileOffAirRuns << rig.runner->state(); });
    // Kept in a named variable because the scope receives a bare pointer. The bytes have to
    // outlive the scope, which a temporary would not do.
    const QByteArray sourceText = source.toLatin1();
    {
        OperationSourceScope scope(sourceText.constData());
        rig.operations.execute(action, {});
    }
    QCOMPARE(rig.runner->state(), pauses ? State::Paused : State::Waiting);
    if (action == Action::OffAir) {
        // Without this check the first() below would be called on an empty list if the operation
        // had not changed the on-air state.
        QVERIFY(!stateWhileOffAirRuns.isEmpty());
        QCOMPARE(stateWhileOffAirRuns.first(), pauses ? State::Paused : State::Waiting);
    }
    if (pauses)
        QCOMPARE(rig.runner->stateText(), u("一時停止 / Paused — 手動操作を優先して一時停止 / Paused for manual operation"));
}

void TestMacroRunner::referencedClipChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("pauses");
    QTest::newRow("the macro's own settings become the reference") << Change::Refire << false;
    QTest::newRow("another component moves the In point") << Change::InPoint << true;
    QTest::newRow("renaming") << Change::Rename << false;
}

// The macro changes the clip itself in its first step, and the runner must take that result as the
// new reference. Only a later difference in the settings counts as interference; a mere signal or
// a new name does not.
void TestMacroRunner::referencedClipChanges()
{
    QFETCH(Change, change);
    QFETCH(bool, pauses);
    MacroRunnerRig rig;
    const quint64 clip = rig.ids[1];
    MacroStep settings = rig.step(Type::ItemSettings, clip);
    settings.settingsPatch = QJsonObject{{QStringLiteral("inPointMs"), 1000}};
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({settings, rig.delay(60000)})));
    rig.tick();
    QCOMPARE(rig.runner->currentStepIndex(), 1);
    QCOMPARE(rig.model.item(clip)->settings.inPointMs, 1000);
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);
    switch (change) {
    case Change::Refire:
        // Sends the signal with nothing changed. If the runner still compared with the settings
        // from before the macro's own step, the In point of 1000 would look like a foreign edit
        // and pause it.
        emit rig.model.itemChanged(clip);
        break;
    case Change::InPoint: {
        // Starts from the clip's current settings so that the In point is the only value that
        // differs.
        PlaylistItemSettings moved = rig.model.item(clip)->settings;
        moved.inPointMs = 2000;
        QVERIFY(rig.model.setItemSettings(clip, moved));
        break;
    }
    case Change::Rename:
        QVERIFY(rig.model.setItemDisplayName(clip, QStringLiteral("Renamed")));
        break;
    }
    QCOMPARE(rig.runner->state(), pauses ? State::Paused : State::Waiting);
    if (pauses)
        QCOMPARE(rig.runner->stateText(),
                 u("一時停止 / Paused — 参照クリップが変更されました。再開前に確認してください / Referenced clip changed"));
}

void TestMacroRunner::outsideChanges_data()
{
    // Losing or changing a single clip pauses the macro, which can then be resumed. Replacing the
    // document ends it in Error instead, because the steps refer to a playlist that is no longer
    // loaded.
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<State>("expected");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removal") << Outside::Remove << State::Paused
                             << u("参照クリップが変更されました。再開前に確認してください / Referenced clip changed");
    QTest::newRow("offline") << Outside::Offline << State::Paused << u("Referenced media is offline / 参照素材がオフラインです");
    QTest::newRow("back online") << Outside::Online << State::Waiting << QString();
    QTest::newRow("replacement") << Outside::Replace << State::Paused
                                 << u("Referenced media was replaced / 参照素材が置換されました");
    QTest::newRow("reset") << Outside::Reset << State::Error
                           << u("Playlist document changed / プレイリスト文書が変更されました");
}

void TestMacroRunner::outsideChanges()
{
    QFETCH(Outside, outside);
    QFETCH(State, expected);
    QFETCH(QString, reason);
    MacroRunnerRig rig;
    const quint64 clip = rig.ids[1];
    // Referenced by a later step only: nothing has touched the playout yet.
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(60000), rig.step(Type::Cue, clip)})));
    rig.tick();
    QCOMPARE(rig.runner->state(), State::Waiting);
    switch (outside) {
    case Outside::Remove:
        QVERIFY(rig.model.removeItem(clip));
        break;
    case Outside::Offline:
        rig.model.markItemMediaOffline(clip);
        break;
    case Outside::Online:
        // Only the signal is sent, with false for "not offline". Media becoming available is no
        // reason to interrupt the macro.
        emit rig.model.itemMediaAvailabilityChanged(clip, false);
        break;
    case Outside::Replace: {
        PlaylistItemRequest request;
        // The replacement uses the same file path, so the pause comes from the replacement as such
        // and not from different media.
        request.filePath = rig.model.item(clip)->filePath;
        request.mediaType = PlaylistMediaType::Video;
        QVERIFY(!rig.model.replaceItem(clip, {request}).isEmpty());
        break;
    }
    case Outside::Reset: {
        PlaylistModel other;
        QString error;
        QVERIFY2(rig.model.importPlaylistDocument(other.toDocument(), &error), qPrintable(error));
        break;
    }
    }
    QCOMPARE(rig.runner->state(), expected);
    // Checks only the part after the dash, because the text in front of it differs between Paused
    // and Error.
    if (!reason.isEmpty())
        QVERIFY2(rig.runner->stateText().endsWith(QStringLiteral(" — ") + reason), qPrintable(rig.runner->stateText()));
    // Stopped or not, a runner that is not active ignores the same change.
    rig.runner->stop();
    // Created after stop(), so the state change of the stop itself is not counted.
    QSignalSpy states(rig.runner.get(), &MacroRunner::stateChanged);
    PlaylistModel other;
    rig.model.importPlaylistDocument(other.toDocument());
    QCOMPARE(states.size(), 0);
}

void TestMacroRunner::startRefusedWhileActive()
{
    MacroRunnerRig rig;
    const MacroDefinition first = MacroRunnerRig::macro({rig.delay(60000), rig.step(Type::ManualWait)});
    QVERIFY(rig.runner->start(first));
    // The first pass tries to start while the delay is waiting, the second while the macro is
    // paused. Both count as active, and the refused start must leave the state and the loaded
    // macro untouched.
    for (int paused = 0; paused < 2; ++paused) {
        rig.tick();
        if (paused)
            rig.runner->pause();
        const State before = rig.runner->state();
        QVERIFY(!rig.runner->start(MacroRunnerRig::macro({rig.step(Type::Note)}, QStringLiteral("Other"))));
        QCOMPARE(rig.runner->state(), before);
        QCOMPARE(rig.runner->macro().id, first.id);
    }
    // All steps disabled: Error with the issue, and nothing logged.
    rig.runner->stop();
    MacroStep disabled = rig.step(Type::Note);
    disabled.enabled = false;
    // Once the runner is stopped, a refused start does change the state, to Error with the first
    // issue as its reason. It still must not clear the log of the previous run.
    QVERIFY(!rig.runner->start(MacroRunnerRig::macro({disabled})));
    QCOMPARE(rig.runner->state(), State::Error);
    QCOMPARE(rig.runner->stateText(), u("エラー / Error — 有効なステップがありません / No enabled steps"));
    // The first macro's log is kept: started, dispatch, paused, stopped.
    QCOMPARE(rig.runner->logLines().size(), 4);
}

// Stopping without a macro still sends the cancel action, so requests left over in the playout are
// dropped in any case. Progress is reported once, but no log line is written, since nothing was
// stopped.
void TestMacroRunner::stopWhileIdle()
{
    MacroRunnerRig rig;
    RequestLog requests(rig.operations);
    QSignalSpy progress(rig.runner.get(), &MacroRunner::progressChanged);
    QSignalSpy logged(rig.runner.get(), &MacroRunner::logAdded);
    rig.runner->stop();
    QCOMPARE(logged.size(), 0);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(requests.actions, QList<Action>{Action::CancelMacroRequests});
    QCOMPARE(requests.sources, QStringList{QStringLiteral("Macro")});
}

void TestMacroRunner::logKeepsTheLast500Lines()
{
    MacroRunnerRig rig;
    QSignalSpy logged(rig.runner.get(), &MacroRunner::logAdded);
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(60000)}, QStringLiteral("<b>Show</b>"))));
    // Starting logs one line and each pause and resume pair two more, so 250 pairs give 1 + 500 =
    // 501, one more than is kept. No tick runs in between, so the clock stands still and the last
    // line's stamp can be compared exactly.
    while (logged.size() < 501) {
        rig.runner->pause();
        rig.runner->resume();
    }
    QCOMPARE(logged.size(), 501);
    const QStringList lines = rig.runner->logLines();
    QCOMPARE(lines.size(), 500);
    // The line at index 0, the start, is the one dropped; the kept list begins with the second
    // line that was announced.
    QCOMPARE(lines.first(), logged.at(1).at(0).toString());
    // The angle brackets in the macro name must come through unchanged: the log holds plain text
    // and does no escaping.
    QCOMPARE(lines.last(), logged.at(500).at(0).toString());
    // "%1 [%2] #%3 item=%4 request=%5 %6"
    QCOMPARE(lines.last(), QStringLiteral("2026-06-01T09:50:00.000+00:00 [<b>Show</b>] #1 item=0 request=0 ") + u("再開 / Resumed"));
}

void TestMacroRunner::preflight_data()
{
    // Step targets by index into the rig's clips (0, 1 video; 2 unknown media; 9 missing).
    QTest::addColumn<QList<MacroStep>>("steps");
    QTest::addColumn<QString>("macroId");  // empty: a fresh valid ID
    QTest::addColumn<QStringList>("issues");
    const auto make = [](Type type, quint64 clip, const QJsonObject& patch = {}, const QDateTime& at = {},
                         bool requireReady = false, bool enabled = true) {
        MacroStep s;
        s.type = type;
        // The shift by one keeps clip index 0 apart from an ID of 0. Index 2 becomes 3 and is
        // later mapped to the third clip, while index 9 becomes 10, which the test replaces with
        // an ID that does not exist.
        s.itemId = clip + 1;  // replaced by the real ID; 0 stays "the document ID too"
        // Stands for the real document ID, which is unknown until the rig exists. The test swaps
        // it in, and a step with any other value keeps that value.
        s.documentId = QStringLiteral("@");
        s.settingsPatch = patch;
        s.scheduledAt = at;
        s.requireReady = requireReady;
        s.enabled = enabled;
        return s;
    };
    const QJsonObject outTo20000{{QStringLiteral("outPointMs"), 20000}};
    const QJsonObject inTo15000{{QStringLiteral("inPointMs"), 15000}};
    const QDateTime ten = kBase.addSecs(600);
    // The check has to carry each settings step forward into the next. The clip starts with OUT at
    // 10000; the first step moves it to 20000, so IN at 15000 is valid. The next row omits that
    // first step, and 15000 then lies behind OUT.
    QTest::newRow("settings planned over two steps")
        << QList<MacroStep>{make(Type::ItemSettings, 0, outTo20000), make(Type::ItemSettings, 0, inTo15000)} << QString()
        << QStringList();
    QTest::newRow("the second settings step alone")
        << QList<MacroStep>{make(Type::ItemSettings, 0, inTo15000)} << QString()
        << QStringList{QStringLiteral("#1: OUT must be after IN.")};
    // OUT at 40000 exceeds the 30000 ms that the test registers as the clip's known duration.
    QTest::newRow("settings beyond the known duration")
        << QList<MacroStep>{make(Type::ItemSettings, 0, QJsonObject{{QStringLiteral("outPointMs"), 40000}})} << QString()
        << QStringList{u("#1: In/Outが素材尺を超えています / In/Out exceeds the known media duration")};
    // The past time stands on the take itself and is reported because the take requires readiness.
    // The two notes in front show that the number in the message is the step's place in the whole
    // list.
    QTest::newRow("take deadline a second ago")
        << QList<MacroStep>{make(Type::Note, 0), make(Type::Note, 0), make(Type::Take, 0, {}, kBase.addSecs(-1), true)}
        << QString() << QStringList{u("#3: 送出時刻が過去です / TAKE time is in the past")};
    // Were the walk to pass the first take, the future waitUntil would be the deadline.
    QTest::newRow("a take between ends the deadline walk")
        << QList<MacroStep>{make(Type::WaitUntil, 0, {}, ten), make(Type::Take, 0),
                            make(Type::Take, 0, {}, kBase.addSecs(-1), true)}
        << QString() << QStringList{u("#3: 送出時刻が過去です / TAKE time is in the past")};
    // Step 3 at 10:00 follows step 1 at 10:05, so the order is wrong. The disabled step at 09:58
    // takes no part in the comparison but keeps its number, which is why the message says #3 and
    // not #2.
    QTest::newRow("schedule backwards, disabled ignored")
        << QList<MacroStep>{make(Type::WaitUntil, 0, {}, ten.addSecs(300)),
                            make(Type::WaitUntil, 0, {}, ten.addSecs(-120), false, false),
                            make(Type::WaitUntil, 0, {}, ten)}
        << QString() << QStringList{u("#3: 予約時刻の順序が逆です / Schedule runs backwards")};
    QTest::newRow("missing clip only")
        << QList<MacroStep>{make(Type::Cue, 9)} << QString()
        << QStringList{u("#1: Missing target clip / 対象のクリップがありません")};
    // A take needs a clip of a playable kind, whereas settings can be planned for media whose kind
    // is not known.
    QTest::newRow("unknown media: take refused, settings not")
        << QList<MacroStep>{make(Type::Take, 2), make(Type::ItemSettings, 2)} << QString()
        << QStringList{u("#1: Select a standard video, audio or still clip / 通常の動画・音声・静止画を選択してください")};
    QTest::newRow("only disabled steps") << QList<MacroStep>{make(Type::Note, 0, {}, {}, false, false)} << QString()
                                         << QStringList{u("有効なステップがありません / No enabled steps")};
    // A bad macro ID does not end the check early: the missing steps are reported as well, after
    // it.
    QTest::newRow("invalid and empty") << QList<MacroStep>{} << QStringLiteral("not-a-uuid")
                                       << QStringList{QStringLiteral("Macro ID is invalid or duplicated: not-a-uuid."),
                                                      u("有効なステップがありません / No enabled steps")};
    MacroStep badDelay = make(Type::Delay, 0);
    badDelay.durationMs = -1;
    MacroStep otherDocument = make(Type::Cue, 0);
    // An empty document ID is no wildcard; it counts as belonging to a different playlist.
    otherDocument.documentId.clear();
    // Issues come in the order of the steps, one per fault. Step 6 has no time set and yields two:
    // the time is invalid, and it also sorts before the one in step 5.
    QTest::newRow("issue order")
        << QList<MacroStep>{badDelay, make(Type::Cue, 9), make(Type::Take, 0, {}, kBase.addSecs(-5), true),
                            otherDocument, make(Type::WaitUntil, 0, {}, ten), make(Type::WaitUntil, 0)}
        << QString()
        << QStringList{QStringLiteral("Macro Opening, step 1: Delay must be between 0 and 7 days."),
                       u("#2: Missing target clip / 対象のクリップがありません"),
                       u("#3: 送出時刻が過去です / TAKE time is in the past"),
                       u("#4: Different playlist document / 別のプレイリスト文書を参照しています"),
                       u("#6: 時刻が未設定または過去です / Scheduled time is invalid or past"),
                       u("#6: 予約時刻の順序が逆です / Schedule runs backwards")};
}

void TestMacroRunner::preflight()
{
    QFETCH(QList<MacroStep>, steps);
    QFETCH(QString, macroId);
    QFETCH(QStringList, issues);
    MacroRunnerRig rig;
    // Clip 0: IN 0, OUT 10000 of 30000 ms of media.
    PlaylistItemSettings settings = rig.model.item(rig.ids[0])->settings;
    // Together with the duration below, this gives the settings rows their fixed starting point;
    // their expected issues depend on these numbers.
    settings.outPointMs = 10000;
    QVERIFY(rig.model.setItemSettings(rig.ids[0], settings));
    rig.model.setKnownDuration(rig.ids[0], 30000);
    // Turns the placeholders of the row into real IDs, which differ with each rig. Position 1
    // becomes ids[0], and 10 becomes 999, which no clip has.
    for (MacroStep& step : steps) {
        if (step.documentId == QLatin1String("@"))
            step.documentId = rig.model.documentId();
        step.itemId = step.itemId == 10 ? 999 : rig.ids.value(int(step.itemId) - 1);
    }
    MacroDefinition macro = MacroRunnerRig::macro(steps);
    if (!macroId.isEmpty())
        macro.id = macroId;
    QCOMPARE(rig.runner->preflightMacro(macro), issues);
    QSignalSpy logged(rig.runner.get(), &MacroRunner::logAdded);
    // start() has to agree with the separate check: it succeeds exactly when the list of issues is
    // empty, and a refused start logs nothing.
    QCOMPARE(rig.runner->start(macro), issues.isEmpty());
    if (!issues.isEmpty()) {
        QCOMPARE(rig.runner->state(), State::Error);
        QCOMPARE(logged.size(), 0);
    }
}

void TestMacroRunner::targetCheckOfStepsWithoutClip_data()
{
    QTest::addColumn<Type>("type");
    // These types do not use a clip, so the check must ignore whatever ID they carry, here 12345
    // in an empty playlist.
    for (Type type : {Type::Note, Type::Delay, Type::WaitUntil, Type::RuntimeSetting, Type::Transport, Type::ManualWait})
        QTest::newRow(qPrintable(macroStepTypeName(type))) << type;
}

void TestMacroRunner::targetCheckOfStepsWithoutClip()
{
    QFETCH(Type, type);
    // Held on the heap so that the playlist can be destroyed while the runner is still alive.
    auto model = std::make_unique<PlaylistModel>();
    ControllerOperations operations;
    MacroRunner runner(model.get(), &operations, {});
    MacroStep step;
    step.type = type;
    step.itemId = 12345;
    QString error;
    QVERIFY(runner.checkStepTarget(step, &error, true));
    model.reset();
    // The runner has to notice that its playlist is gone. That is checked ahead of the step's
    // type, so even steps that need no clip are refused.
    QVERIFY(!runner.checkStepTarget(step, &error, true));
    QCOMPARE(error, u("Playlist unavailable / プレイリストを利用できません"));
}

// Applies a settings patch outside a macro run, under the source name MacroEditor so that it can
// be told apart from the macro's own actions. It writes no log line.
void TestMacroRunner::applyItemSettingsNow()
{
    MacroRunnerRig rig;
    RequestLog requests(rig.operations);
    const quint64 clip = rig.ids[1];
    const QJsonObject patch{{QStringLiteral("inPointMs"), 500}};
    QString error;
    QVERIFY2(rig.runner->applyItemSettingsNow(clip, patch, &error), qPrintable(error));
    QCOMPARE(rig.model.item(clip)->settings.inPointMs, 500);
    QCOMPARE(requests.sources.last(), QStringLiteral("MacroEditor"));
    QVERIFY(!rig.runner->applyItemSettingsNow(clip, QJsonObject{{QStringLiteral("bogus"), 1}}, &error));
    QCOMPARE(error, QStringLiteral("Unknown clip setting: bogus."));
    QVERIFY(rig.runner->logLines().isEmpty());
    QVERIFY(rig.runner->start(MacroRunnerRig::macro({rig.delay(60000)})));
    // A paused macro still blocks the editor. The clip would otherwise change behind the macro's
    // back between pause and resume, so the In point has to stay at 500.
    rig.runner->pause();
    QVERIFY(!rig.runner->applyItemSettingsNow(clip, QJsonObject{{QStringLiteral("inPointMs"), 700}}, &error));
    QCOMPARE(error, u("マクロを停止してから適用してください / Stop macro before editing"));
    QCOMPARE(rig.model.item(clip)->settings.inPointMs, 500);
}

// Checks two barriers in turn. The start check refuses a macro with such a value, so no runtime
// action is sent at all, and the operation refuses the value itself when it is called directly.
void TestMacroRunner::nonFiniteRuntimeValueNeverReachesThePlayout()
{
    MacroRunnerRig rig;
    // With a clip on air there is a playout that a bad rate could reach, so an empty output cannot
    // be the reason for the refusal.
    QVERIFY(rig.takeOnAir(rig.ids[0]));
    RequestLog requests(rig.operations);
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        MacroStep rate = rig.step(Type::RuntimeSetting);
        rate.operation = QStringLiteral("playbackRate");
        rate.value = value;
        QVERIFY(!rig.runner->start(MacroRunnerRig::macro({rate})));
        QCOMPARE(rig.runner->state(), State::Error);
        QVERIFY2(rig.runner->stateText().contains(QStringLiteral("Value must be finite.")),
                 qPrintable(rig.runner->stateText()));
    }
    QVERIFY(!requests.actions.contains(Action::MacroRuntimeSetting));
    // The action's argument check refuses it too, before the handler asks the playout controller.
    QCOMPARE(rig.operations.executeValue(Action::MacroRuntimeSetting, QStringLiteral("playbackRate"), std::nan("")).status,
             ControllerOperations::Status::InvalidArguments);
}

PLOVIS_TEST_MAIN(TestMacroRunner)
#include "tst_macrorunner.moc"
