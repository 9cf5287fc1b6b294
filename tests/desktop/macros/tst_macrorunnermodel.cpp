// A model-based check of the macro runner: random polls with random gaps and clock steps,
// answers with random request IDs, pauses, resumes, stops, restarts and document resets, with
// the playout controller answering on the fake engine. After every operation: request IDs are
// never reused, the poll timer runs exactly while Running or Waiting, the step index moves back
// only at a start, and every exit from Running or Waiting (and from Paused) cancels the macro's
// requests. Built once more against deliberately broken runners, which it must catch.
#include "macrorunnerrig.h"

#include "support/testmain.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

using Action = ControllerOperations::Action;
using State = MacroRunner::State;
using Type = MacroStepType;

namespace {

bool isActiveState(State state)
{
    return state == State::Running || state == State::Waiting || state == State::Paused;
}

// Runs `operations` random operations; returns the invariant violations found.
QStringList runRandomSession(quint32 seed, int operationCount)
{
    QStringList violations;
    MacroRunnerRig rig;
    QRandomGenerator random(seed);

    QSet<quint64> seenIds;
    quint64 highestId = 0;
    int cancels = 0;
    QList<int> exitsAwaitingCancel;  // cancel count when an exit from the active states happened
    QString operationName;
    // Goes first, so the runner's last cancellation at the rig's end reaches none of the above.
    QObject context;
    QObject::connect(&rig.operations, &ControllerOperations::operationAboutToExecute, &context,
                     [&](Action action, const QVariantList& arguments, const QString&) {
        if (action == Action::CancelMacroRequests)
            ++cancels;
        if (action != Action::MacroCue && action != Action::MacroTake && action != Action::MacroTransport)
            return;
        const quint64 id = arguments.value(0).value<quint64>();
        if (id == 0 || seenIds.contains(id))
            violations << QStringLiteral("seed %1, %2: request ID %3 reused").arg(seed).arg(operationName).arg(id);
        seenIds.insert(id);
        highestId = std::max(highestId, id);
    });
    State lastState = rig.runner->state();
    QObject::connect(rig.runner.get(), &MacroRunner::stateChanged, &context, [&] {
        const State now = rig.runner->state();
        const bool leavesRun = (lastState == State::Running || lastState == State::Waiting) && now != State::Running
                               && now != State::Waiting;
        const bool leavesPause = lastState == State::Paused && !isActiveState(now);
        if (leavesRun || leavesPause)
            exitsAwaitingCancel << cancels;
        lastState = now;
    });

    const auto macro = [&] {
        MacroStep take = rig.step(Type::Take, rig.ids[0]);
        MacroStep pause = rig.step(Type::Transport);
        pause.operation = QStringLiteral("pause");
        MacroStep play = rig.step(Type::Transport);
        play.operation = QStringLiteral("play");
        MacroStep disabled = rig.delay(10);
        disabled.enabled = false;
        return MacroRunnerRig::macro({rig.step(Type::Cue, rig.ids[0]), rig.delay(200), take, pause, disabled,
                                      rig.waitUntil(rig.clock.wall.addMSecs(1500)), play, rig.step(Type::ManualWait),
                                      rig.step(Type::Cue, rig.ids[1]), rig.step(Type::Take, rig.ids[1]),
                                      rig.step(Type::Note)});
    };

    int previousIndex = rig.runner->currentStepIndex();
    for (int n = 0; n < operationCount; ++n) {
        const int roll = int(random.bounded(100));
        bool started = false;
        if (roll < 55) {
            operationName = QStringLiteral("poll");
            rig.tick(random.bounded(80));
        } else if (roll < 58) {
            operationName = QStringLiteral("long gap");
            rig.tick(2000 + random.bounded(3000));
        } else if (roll < 61) {
            operationName = QStringLiteral("wall clock step");
            rig.clock.wall = rig.clock.wall.addMSecs(qint64(random.bounded(6000)) - 3000);
            rig.tick();
        } else if (roll < 73) {
            operationName = QStringLiteral("answer");
            const quint64 id = random.bounded(quint32(highestId + 3));
            rig.runner->finishRequest(id, random.bounded(4) != 0, QStringLiteral("refused"));
        } else if (roll < 79) {
            operationName = QStringLiteral("pause");
            rig.runner->pause();
        } else if (roll < 88) {
            operationName = QStringLiteral("resume");
            rig.runner->resume();
        } else if (roll < 91) {
            operationName = QStringLiteral("stop");
            rig.runner->stop();
        } else if (roll < 98) {
            operationName = QStringLiteral("start");
            started = rig.runner->start(macro());
        } else {
            operationName = QStringLiteral("document reset");
            emit rig.model.modelReset();
        }

        const State state = rig.runner->state();
        const bool timerRuns = rig.pollTimer() && rig.pollTimer()->isActive();
        if (timerRuns != (state == State::Running || state == State::Waiting))
            violations << QStringLiteral("seed %1, op %2 %3: poll timer %4 in state %5")
                              .arg(seed).arg(n).arg(operationName, timerRuns ? u"running"_qs : u"stopped"_qs)
                              .arg(int(state));
        const int index = rig.runner->currentStepIndex();
        if (index < previousIndex && !started)
            violations << QStringLiteral("seed %1, op %2 %3: step index %4 -> %5")
                              .arg(seed).arg(n).arg(operationName).arg(previousIndex).arg(index);
        previousIndex = index;
        for (int before : std::as_const(exitsAwaitingCancel)) {
            if (cancels <= before)
                violations << QStringLiteral("seed %1, op %2 %3: left the active states without cancelling")
                                  .arg(seed).arg(n).arg(operationName);
        }
        exitsAwaitingCancel.clear();
        if (violations.size() > 20)
            break;
    }
    return violations;
}

} // namespace

class TestMacroRunnerModel : public QObject
{
    Q_OBJECT

private slots:
    void invariantsHold();
};

// Refused requests are logged as warnings; thousands of them would end the test at Qt Test's
// warning limit.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        qt_message_output(type, context, message);
}

void TestMacroRunnerModel::invariantsHold()
{
    const QtMessageHandler previous = qInstallMessageHandler(quietHandler);
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QStringList violations;
    int sessionsWithViolations = 0;
    for (quint32 seed = 1; seed <= 24; ++seed) {
        const QStringList found = runRandomSession(seed, 1500);
        if (!found.isEmpty())
            ++sessionsWithViolations;
        violations << found;
    }
#ifdef ORVANE_EXPECT_BROKEN_RUNNER
    qInstallMessageHandler(previous);
    qInfo("%d of 24 sessions caught the broken runner", sessionsWithViolations);
    QVERIFY2(sessionsWithViolations > 0, "the broken runner went unnoticed");
#else
    QVERIFY2(violations.isEmpty(), qPrintable(violations.mid(0, 10).join(QLatin1Char('\n'))));
#endif
}

PLOVIS_TEST_MAIN(TestMacroRunnerModel)
#include "tst_macrorunnermodel.moc"
