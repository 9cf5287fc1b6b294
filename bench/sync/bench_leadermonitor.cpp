// One leader heartbeat through the follower's output monitor, with a full sample window: a
// healthy leader, and a frozen one whose problem is reported and still seen on every heartbeat.
// The coordinator aims at under 0.5 ms a heartbeat; the monitor aims at under 1 us of it.

#include "sync/leadermonitor.h"

#include <benchmark/benchmark.h>

using namespace plovis::sync;

namespace {

void heartbeats(benchmark::State& state, qint64 advancePerBeat)
{
    SyncPlayState leader;
    leader.item = 42;
    leader.epoch = 7;
    leader.timed = true;
    leader.play = true;
    leader.pos = 1000;
    LeaderMonitor monitor;
    qint64 now = 100000;
    qint64 leaderMs = 60000;
    const auto beat = [&] {
        now += 100;
        leaderMs += 100;
        leader.pos += advancePerBeat;
        return monitor.check(leader, leaderMs, now);
    };
    // Past the warm-up and the hold, with the window full.
    for (int i = 0; i < 50; ++i)
        beat();
    const int expected = advancePerBeat == 0 ? LeaderMonitor::kFrozen : LeaderMonitor::kNone;
    for (auto _ : state) {
        if (beat() != expected) {
            state.SkipWithError("unexpected judgement");
            return;
        }
    }
}

void BM_LeaderMonitorHealthyHeartbeatNoPeer(benchmark::State& state) { heartbeats(state, 100); }
void BM_LeaderMonitorFrozenHeartbeatNoPeer(benchmark::State& state) { heartbeats(state, 0); }

BENCHMARK(BM_LeaderMonitorHealthyHeartbeatNoPeer)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LeaderMonitorFrozenHeartbeatNoPeer)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
