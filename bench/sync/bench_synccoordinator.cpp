// The coordinator's per-heartbeat work, each call timed alone (median and p99 per call):
//   handleHeartbeat on a follower: the leader's playing state read, projected and rated  aim < 0.5 ms
//   evaluateFollower on the leader: the follower's state rated, readiness updated           aim < 0.5 ms
// Fake host and link, a clock that moves 100 ms per call as the heartbeats do.

#include "tests/desktop/sync/coordinatorrig.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Times one call and keeps the first 65536 figures.
template<typename Call>
void timeCall(std::vector<double>& microseconds, Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    if (microseconds.size() < 65536)
        microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
}

void reportPerCall(benchmark::State& state, std::vector<double>& microseconds)
{
    if (microseconds.empty())
        return;
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

SyncPlayState playing(qint64 pos)
{
    SyncPlayState s;
    s.item = 42;
    s.pos = pos;
    s.play = true;
    s.rate = 1.0;
    s.sel = 43;
    s.cue = true;
    s.epoch = 7;
    s.timed = true;
    s.render = true;
    s.audio = true;
    s.switcher = true;
    return s;
}

void BM_FollowerHandleHeartbeatNoPeer(benchmark::State& state)
{
    CoordinatorRig rig;
    rig.secondaryFollowing();
    rig.deliver(CoordinatorRig::message("project", {{"rev", "1"}, {"doc", "{}"}}));
    std::vector<double> perCall;
    qint64 pos = 1000;
    for (auto _ : state) {
        rig.clockMs += 100;
        pos += 100;
        rig.host.state = playing(pos + 20);
        SyncPlayState leader = playing(pos);
        leader.rev = 1;
        const QJsonObject payload{{"mode", "leading"}, {"tookOver", false}, {"st", writeSyncStateJson(leader)}};
        timeCall(perCall, [&] { rig.c().handleHeartbeat(payload, rig.clockMs - 1); });
    }
    reportPerCall(state, perCall);
}

void BM_LeaderEvaluateFollowerNoPeer(benchmark::State& state)
{
    CoordinatorRig rig;
    rig.primaryLeading();
    std::vector<double> perCall;
    qint64 pos = 1000;
    for (auto _ : state) {
        rig.clockMs += 100;
        pos += 100;
        rig.host.state = playing(pos);
        SyncPlayState follower = playing(pos - 30);
        follower.rev = rig.c().sentProjectRevision();
        follower.seekAge = 5000;
        timeCall(perCall, [&] { rig.c().evaluateFollower(follower, rig.clockMs - 1); });
    }
    reportPerCall(state, perCall);
}

} // namespace

BENCHMARK(BM_FollowerHandleHeartbeatNoPeer);
BENCHMARK(BM_LeaderEvaluateFollowerNoPeer);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
