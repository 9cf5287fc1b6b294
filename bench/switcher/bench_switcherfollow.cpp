// How long a TAKE's onAirChanged takes to reach the switcher as command bytes: through the
// controller, the worker thread's proxy and the LAN driver to a loopback peer. The peer row is a
// bare QTcpSocket write and echo on the same loopback, so the ratio is what the switcher path
// adds over the socket itself. Counters: median and p95 in microseconds.

#include "switcher/switchercontroller.h"
#include "vr50fakepeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Passed to the controller as its event source; the switcher row emits onAirChanged on it by hand,
// so no real playout has to run.
class BenchPlayout : public QObject
{
    Q_OBJECT
signals:
    void onAirChanged(bool onAir);
    void ftbChanged(bool active);
};

namespace {

// Handles events on the calling thread between tests, since the sockets here progress only while
// their thread's events are processed. The condition is tested before the time limit, and one that
// already holds returns true with no event handled.
template <typename Condition>
bool spinUntil(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // The 1 ms only bounds the handling of pending events; the call does not sleep when there
        // are none, so the condition is polled without a pause.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Sorts the caller's samples in place; with none, the counters stay unset.
void report(benchmark::State& state, std::vector<double>& samplesUs)
{
    if (samplesUs.empty())
        return;
    std::sort(samplesUs.begin(), samplesUs.end());
    state.counters["median_us"] = samplesUs[samplesUs.size() / 2];
    // With all 300 samples, the sorted indexes are 150 for the median and 285 for p95.
    state.counters["p95_us"] = samplesUs[std::min(samplesUs.size() - 1, samplesUs.size() * 95 / 100)];
}

void BM_OnAirToPeerBytes(benchmark::State& state)
{
    Vr50FakePeer peer;
    BenchPlayout playout;
    plovis::SwitcherController controller(&playout);
    plovis::SwitcherControlSettings settings;
    settings.enabled = true;
    settings.model = SwitcherModel::Vr50HdMk2;
    settings.vr50Host = QStringLiteral("127.0.0.1");
    settings.vr50Port = peer.port();
    settings.vr50SourceNumber = 2;
    settings.vr50TakeProgramWhenOnAir = true;
    controller.applySettings(settings);
    if (!spinUntil([&] { return controller.isReady(); })) {
        state.SkipWithError("the switcher did not become ready");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        // The wait is for this count to rise, so commands from earlier rounds cannot end it. No
        // false is emitted between rounds: each repeated true must send the command again.
        const qsizetype before = peer.commands().count("PGM:1;");
        QElapsedTimer timer;
        timer.start();
        emit playout.onAirChanged(true);
        if (!spinUntil([&] { return peer.commands().count("PGM:1;") > before; })) {
            state.SkipWithError("the command did not arrive");
            break;
        }
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        // Manual time is in seconds: 250 us is passed as 0.00025.
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    report(state, samples);
    controller.shutdown();
    // Keeps events running until the worker has stopped, before the controller, playout and peer
    // go out of scope.
    spinUntil([&] { return controller.isWorkerStopped(); });
}

void BM_BareSocketRoundTrip(benchmark::State& state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket* accepted = nullptr;
    if (!spinUntil([&] {
            if (!accepted)
                accepted = server.nextPendingConnection();
            return accepted && client.state() == QAbstractSocket::ConnectedState;
        })) {
        state.SkipWithError("no loopback connection");
        return;
    }
    QObject::connect(accepted, &QTcpSocket::readyRead, accepted, [accepted] { accepted->write(accepted->readAll()); });
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The escape ends before P, which is no hex digit: one byte 0x02 plus six characters make
        // the 7 bytes awaited below.
        client.write("\x02PGM:1;");
        if (!spinUntil([&] { return client.bytesAvailable() >= 7; })) {
            state.SkipWithError("no echo");
            break;
        }
        // Empties the buffer; leftover bytes would satisfy the next round's wait before its echo
        // came.
        client.readAll();
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    report(state, samples);
}

} // namespace

// Manual timing leaves the bookkeeping around each round out of the reported time.
BENCHMARK(BM_OnAirToPeerBytes)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSocketRoundTrip)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The controller reads its settings at construction: keep them in a folder of the run's own.
    QTemporaryDir home;
    QStandardPaths::setTestModeEnabled(true);
    app.setProperty("plovis.settingsFile", home.filePath(QStringLiteral("user.ini")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_switcherfollow.moc"
