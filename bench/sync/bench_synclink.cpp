// The sync link's timing on loopback, in one run:
//   round trip and |clock offset| of a connected link pair       aim: both at most 2 ms
//   heartbeat spacing at the receiver while the GUI thread sleeps aim: 100 +/- 15 ms
//   peer-lost detection after the last heartbeat, 20 runs        aim: all within 500-650 ms
// The pumps run on their own threads as in the program; the relay that cuts the heartbeats off
// runs on a thread of its own too. Every wait is bounded.

#include "tests/desktop/sync/linkpair.h"
#include "tests/desktop/sync/lossyudprelay.h"
#include "tests/desktop/sync/pumphost.h"
#include "tests/desktop/sync/syncports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

// Measures how the sync link keeps time on loopback: round trip and clock offset, heartbeat
// spacing, and how soon a silent peer is noticed. Each benchmark builds its own endpoints, waits
// in real time while they exchange heartbeats, and leaves its results in the shared figures
// object, which printSummary reads after all runs. The pump benchmarks bind both ends before
// starting either, because each end's parameters carry the port the other is reached at.
struct Figures
{
    // The round trip stays at -1 when its benchmark did not run or did not connect, so the summary
    // cannot show a false 0 ms.
    qint64 rttMs = -1, offsetMs = 0;
    double spacingMeanMs = 0, spacingMinMs = 0, spacingMaxMs = 0;
    int spacingCount = 0;
    std::vector<qint64> lossMs;
};
Figures figures;

HeartbeatParams benchParams(quint16 peerPort)
{
    return heartbeatTestParams(peerPort, 'b');
}

void BM_LinkRoundTripAndOffsetNoPeer(benchmark::State& state)
{
    for (auto _ : state) {
        const quint16 base = freeSyncBasePort();
        LinkPair pair;
        // The tests run left to right, so a base port of 0 fails here before the pair is started.
        if (!base || !pair.start(base, base) || !pair.waitFullyUp(5000)) {
            state.SkipWithError("the link pair did not connect");
            return;
        }
        // 32 samples fill the window.
        QTest::qWait(3500);
        figures.rttMs = pair.secondary.link.bestRttMs();
        figures.offsetMs = pair.secondary.link.offsetMs();
    }
    state.counters["rtt_ms"] = double(figures.rttMs);
    // The offset is signed, as either clock may be ahead; only its size counts against the aim.
    state.counters["abs_offset_ms"] = double(qAbs(figures.offsetMs));
}

void BM_HeartbeatSpacingGuiAsleepNoPeer(benchmark::State& state)
{
    for (auto _ : state) {
        PumpHost a, b;
        if (!a.bind(0) || !b.bind(0)) {
            state.SkipWithError("cannot bind");
            return;
        }
        const QList<QHostAddress> loopback{QHostAddress(QHostAddress::LocalHost)};
        a.pump->setPeerAddresses(loopback);
        b.pump->setPeerAddresses(loopback);
        a.pump->setPayload(QJsonObject{{"x", 1}});
        a.start(1, benchParams(b.port()));
        b.start(2, benchParams(a.port()));
        QTest::qWait(300);
        // Drops the heartbeats of the first 300 ms, so that the start-up does not enter the gaps.
        b.clear();
        // This thread, the one that plays the GUI thread, sleeps; the pumps do not.
        QThread::msleep(2500);
        // The gaps come from the time stored with each beat, so reading them late, after the
        // sleep, does not distort them. 2.5 s at 100 ms is about 25 beats and one gap fewer.
        const QList<PumpHost::Beat> beats = b.beats();
        std::vector<double> gaps;
        for (qsizetype i = 1; i < beats.size(); ++i)
            gaps.push_back(double(beats[i].atMs - beats[i - 1].atMs));
        // Fewer than two beats give no gap. Stopping here also guards the division and the min and
        // max lookups below.
        if (gaps.empty()) {
            state.SkipWithError("no heartbeats");
            return;
        }
        double sum = 0;
        for (double gap : gaps)
            sum += gap;
        figures.spacingMeanMs = sum / double(gaps.size());
        figures.spacingMinMs = *std::min_element(gaps.begin(), gaps.end());
        figures.spacingMaxMs = *std::max_element(gaps.begin(), gaps.end());
        figures.spacingCount = int(gaps.size());
    }
    state.counters["spacing_mean_ms"] = figures.spacingMeanMs;
    state.counters["spacing_min_ms"] = figures.spacingMinMs;
    state.counters["spacing_max_ms"] = figures.spacingMaxMs;
}

void BM_PeerLostDetection20RunsNoPeer(benchmark::State& state)
{
    for (auto _ : state) {
        figures.lossMs.clear();
        PumpHost a, b;
        LossyUdpRelay relay(86);
        if (!a.bind(0) || !b.bind(0)) {
            state.SkipWithError("cannot bind");
            return;
        }
        // Only the way from a to b passes the relay; b sends straight to a. Cutting this leg
        // therefore silences a for b alone.
        const int aToB = relay.addLeg(b.port());
        if (aToB < 0) {
            state.SkipWithError("cannot bind the relay");
            return;
        }
        const QList<QHostAddress> loopback{QHostAddress(QHostAddress::LocalHost)};
        a.pump->setPeerAddresses(loopback);
        b.pump->setPeerAddresses(loopback);
        for (int run = 0; run < 20; ++run) {
            // Clears what is left of the previous run's drops, which would otherwise swallow the
            // new run's heartbeats.
            relay.dropNext(aToB, 0);
            // Without this, the loss of the previous run would end the wait at once and be
            // measured again.
            b.clear();
            a.start(quint64(run + 1), benchParams(relay.listenPort(aToB)));
            b.start(quint64(run + 1), benchParams(a.port()));
            QTest::qWait(250);
            // By now 250 ms of heartbeats have passed, two or three at 100 ms. The count is far
            // more than can be sent within the 3 s wait, so the leg stays cut until the loss is
            // reported.
            relay.dropNext(aToB, 1000000);
            if (!QTest::qWaitFor([&] { return !b.losses().isEmpty(); }, 3000)) {
                state.SkipWithError("no loss reported");
                return;
            }
            // Counted from the last heartbeat that got through, not from the cut, which can come
            // almost a whole interval later. Last one forwarded at 1200 and loss at 1740 gives 540
            // ms.
            figures.lossMs.push_back(b.losses().first().atMs - relay.lastForwardBeforeDropsMs(aToB));
            // Both pumps are stopped here because the next run starts the same two again.
            a.stop();
            b.stop();
        }
    }
    // Every failure above returns, so the list holds all 20 values here and both iterators can be
    // dereferenced.
    const auto [low, high] = std::minmax_element(figures.lossMs.begin(), figures.lossMs.end());
    state.counters["loss_min_ms"] = double(*low);
    state.counters["loss_max_ms"] = double(*high);
}

// One iteration each, as the bodies wait for fixed spans or many runs themselves. The time the
// library reports is mostly that waiting; the counters hold the results.
BENCHMARK(BM_LinkRoundTripAndOffsetNoPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeartbeatSpacingGuiAsleepNoPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerLostDetection20RunsNoPeer)->Iterations(1)->Unit(benchmark::kMillisecond);

void printSummary()
{
    std::printf("\n%-44s %12s %s\n", "", "measured", "aim");
    std::printf("%-44s %9lld ms %s\n", "loopback round trip (best of 32)", figures.rttMs, "<= 2 ms");
    std::printf("%-44s %9lld ms %s\n", "|clock offset|", qAbs(figures.offsetMs), "<= 2 ms");
    std::printf("%-44s %9.1f ms %s (min %.0f, max %.0f, %d gaps)\n", "heartbeat spacing, GUI thread asleep",
                figures.spacingMeanMs, "100 +/- 15 ms", figures.spacingMinMs, figures.spacingMaxMs,
                figures.spacingCount);
    // The list is empty when the loss benchmark was filtered out or failed in its first run, and
    // the iterators must not be dereferenced then.
    if (!figures.lossMs.empty()) {
        const auto [low, high] = std::minmax_element(figures.lossMs.begin(), figures.lossMs.end());
        // Both limits are inclusive and the extremes decide: 512-640 ms is within, while 512-655
        // ms gets the note.
        const bool within = *low >= 500 && *high <= 650;
        std::printf("%-44s %5lld-%lld ms %s%s\n", "peer lost after the last heartbeat, 20 runs", *low, *high,
                    "500-650 ms", within ? "" : "  (outside the aim)");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
