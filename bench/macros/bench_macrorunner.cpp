// The macro runner on the real clock: how late a timed TAKE is dispatched after its waitUntil
// (median and maximum over the iterations), beside how late a bare 25 ms precise timer ticks
// after the same kind of target and a bare precise single shot on the target fires; and
// the GUI-thread cost of one poll while a delay counts down (no peer: an empty slot on the
// timer's signal was a floor that said nothing; aim: at most 50 us of CPU a poll, 40 polls a
// second being a fifth of a percent of a core). Compare the rows of one run with each other (the
// machine is shared).
#include "macros/macrorunner.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

constexpr qint64 kLeadMs = 200;  // the waitUntil (or target) lies this far ahead

// A model with one video clip, operations whose cue answers at once and whose take records the
// moment it is asked.
struct Bench
{
    Bench()
    {
        PlaylistItemRequest request;
        request.filePath = dir.filePath(QStringLiteral("clip.mp4"));
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        request.mediaType = PlaylistMediaType::Video;
        clip = model.addItems({request}).value(0);
        runner = std::make_unique<MacroRunner>(&model, &operations, MacroClockHooks{});
        operations.bind<qulonglong, qulonglong>(Action::MacroCue, &operations, [this](qulonglong id, qulonglong) {
            QTimer::singleShot(0, runner.get(), [this, id] { runner->finishRequest(id, true, {}); });
            return Status::Invoked;
        });
        operations.bind<qulonglong, qulonglong, bool, bool, qlonglong>(
            Action::MacroTake, &operations, [this](qulonglong id, qulonglong, bool, bool, qlonglong) {
                takenAt = QDateTime::currentDateTime();
                runner->finishRequest(id, true, {});
                return Status::Invoked;
            });
        operations.bind<>(Action::CancelMacroRequests, &operations, [] { return Status::Invoked; });
    }

    MacroStep step(MacroStepType type) const
    {
        MacroStep s;
        s.type = type;
        s.itemId = clip;
        s.documentId = model.documentId();
        return s;
    }

    QTemporaryDir dir;
    PlaylistModel model;
    ControllerOperations operations;
    std::unique_ptr<MacroRunner> runner;
    quint64 clip = 0;
    QDateTime takenAt;
};

void runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Median and maximum of the lateness of every iteration, in milliseconds.
void reportLateness(benchmark::State& state, std::vector<double> lateMs)
{
    if (lateMs.empty())
        return;
    std::sort(lateMs.begin(), lateMs.end());
    state.counters["median_late_ms"] = lateMs[lateMs.size() / 2];
    state.counters["max_late_ms"] = lateMs.back();
}

// The TAKE after a waitUntil: the target is its dispatch within 2 ms of the due time.
void BM_TimedTakeLateness(benchmark::State& state)
{
    Bench bench;
    std::vector<double> lateMs;
    for (auto _ : state) {
        MacroStep wait = bench.step(MacroStepType::WaitUntil);
        const QDateTime at = QDateTime::currentDateTime().addMSecs(kLeadMs);
        wait.scheduledAt = at;
        MacroStep take = bench.step(MacroStepType::Take);
        take.requireReady = true;
        MacroDefinition macro;
        macro.steps = {bench.step(MacroStepType::Cue), wait, take};
        bench.takenAt = {};
        if (!bench.runner->start(macro)) {
            state.SkipWithError("the macro did not start");
            return;
        }
        runUntil([&] { return !bench.runner->isActive(); }, 5000);
        if (!bench.takenAt.isValid()) {
            state.SkipWithError(qPrintable(bench.runner->stateText()));
            return;
        }
        lateMs.push_back(double(at.msecsTo(bench.takenAt)));
    }
    reportLateness(state, std::move(lateMs));
}
BENCHMARK(BM_TimedTakeLateness)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: a bare 25 ms precise timer's first tick at or after a target as far ahead.
void BM_PreciseTimerLateness(benchmark::State& state)
{
    std::vector<double> lateMs;
    for (auto _ : state) {
        const QDateTime at = QDateTime::currentDateTime().addMSecs(kLeadMs);
        QDateTime firedAt;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(25);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            const QDateTime now = QDateTime::currentDateTime();
            if (!firedAt.isValid() && now >= at)
                firedAt = now;
        });
        timer.start();
        runUntil([&] { return firedAt.isValid(); }, 5000);
        lateMs.push_back(double(at.msecsTo(firedAt)));
    }
    reportLateness(state, std::move(lateMs));
}
BENCHMARK(BM_PreciseTimerLateness)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a bare precise single shot on the target itself.
void BM_PreciseSingleShotLateness(benchmark::State& state)
{
    std::vector<double> lateMs;
    for (auto _ : state) {
        const QDateTime at = QDateTime::currentDateTime().addMSecs(kLeadMs);
        QDateTime firedAt;
        QTimer::singleShot(int(QDateTime::currentDateTime().msecsTo(at)), Qt::PreciseTimer, [&] {
            firedAt = QDateTime::currentDateTime();
        });
        runUntil([&] { return firedAt.isValid(); }, 5000);
        lateMs.push_back(double(at.msecsTo(firedAt)));
    }
    reportLateness(state, std::move(lateMs));
}
BENCHMARK(BM_PreciseSingleShotLateness)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// One poll while a delay counts down (clock guard, step test, progress signal to a listener).
void BM_PollDuringDelayNoPeer(benchmark::State& state)
{
    Bench bench;
    qint64 monotonicMs = 0;
    QDateTime wall = QDateTime::currentDateTime();
    MacroRunner runner(&bench.model, &bench.operations,
                       MacroClockHooks{[&] { return wall; }, [&] { return monotonicMs; }});
    QObject::connect(&runner, &MacroRunner::progressChanged, &runner, [&] { benchmark::DoNotOptimize(runner.remainingWaitMs()); });
    MacroStep delay = bench.step(MacroStepType::Delay);
    delay.durationMs = 604'800'000;
    MacroDefinition macro;
    macro.steps = {delay};
    runner.start(macro);
    runner.poll();  // dispatches the delay
    for (auto _ : state) {
        monotonicMs += 25;
        wall = wall.addMSecs(25);
        runner.poll();
    }
    if (runner.state() != MacroRunner::State::Waiting)
        state.SkipWithError("the delay did not keep waiting");
}
BENCHMARK(BM_PollDuringDelayNoPeer);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The runner's log lines would drown the table.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
