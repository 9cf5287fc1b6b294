// One mirrored TAKE through two sync runtimes on loopback: from the leader's TAKE request (source
// "Shortcut") to the follower's TAKE, run for the leader under the source "Sync", having put the
// same clip ON AIR there. 50 takes alternating between two clips; median and p95 in ms. The
// playout is the fake engine on both sides (CUEs ready at once), so the figure is the link, the
// coordinators and the request paths. Every wait is bounded.

#include "tests/desktop/sync/runtime/runtimepair.h"
#include "tests/desktop/sync/syncports.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

constexpr int kTakes = 50;
std::vector<double> takeMs;

void BM_MirroredTakeToFollowerOnAirNoPeer(benchmark::State& state)
{
    for (auto _ : state) {
        takeMs.clear();
        const quint16 port = freeSyncBasePort();
        if (port == 0) {
            state.SkipWithError("no free ports");
            return;
        }
        Pair pair(port, 4 * kTakes + 64);
        if (!pair.connect()) {
            state.SkipWithError("the pair did not settle");
            return;
        }
        QElapsedTimer clock;
        qint64 followerAtNs = -1;
        quint64 clip = 0;
        QObject::connect(&pair.secondary.operations, &ControllerOperations::operationExecuted, &pair.secondary.operations,
                         [&](ControllerOperations::Action action, const QVariantList&, const QString& source, bool) {
                             if (action == ControllerOperations::Action::TakeSelectedOnAir && source == QLatin1String("Sync")
                                 && pair.secondary.model.onAirItemId() == clip && followerAtNs < 0)
                                 followerAtNs = clock.nsecsElapsed();
                         });
        for (int take = 0; take < kTakes; ++take) {
            clip = pair.primary.show.at(take % 2);
            pair.primary.selection.select(clip);
            // Both sides have the clip cued (the follower follows the leader's standby).
            if (!QTest::qWaitFor([&] {
                    pair.primary.playout->pollOnAir();
                    pair.secondary.playout->pollOnAir();
                    return pair.primary.playout->isSelectedClipStandbyReady()
                        && pair.secondary.selection.selectedItemId() == clip;
                }, 5000)) {
                state.SkipWithError("no standby");
                return;
            }
            followerAtNs = -1;
            clock.start();
            pair.primary.operations.executeFrom("Shortcut", ControllerOperations::Action::TakeSelectedOnAir);
            while (followerAtNs < 0 && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (followerAtNs < 0) {
                state.SkipWithError("the follower did not take the clip");
                return;
            }
            takeMs.push_back(double(followerAtNs) / 1e6);
        }
    }
    std::vector<double> sorted = takeMs;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["p95_ms"] = sorted[(sorted.size() * 95) / 100];
}

BENCHMARK(BM_MirroredTakeToFollowerOnAirNoPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

void printSummary()
{
    if (takeMs.size() != kTakes)
        return;
    std::vector<double> sorted = takeMs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("\n%-52s %8.2f ms\n%-52s %8.2f ms\n%-52s %8.2f ms\n", "leader TAKE to follower ON AIR, median of 50",
                sorted[sorted.size() / 2], "p95", sorted[(sorted.size() * 95) / 100], "max", sorted.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
