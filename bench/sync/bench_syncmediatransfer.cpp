// The media transfer on loopback with a 64 MiB file of random bytes, in one run:
//   rate at the default 20 MB/s limit                         aim: 19-21 MB/s (1 MB = 2^20 bytes)
//   ceiling at the 500 MB/s setting, beside a plain QTcpSocket
//   loopback copy of the same file (read, send, receive, write
//   and put in place durably, as the transfer does)            aim: at least half of it
//   GUI-thread time of one pump tick (mean and max; the max of its CPU time beside it)
//                                                               aim: max <= 3 ms
// Both machines run in this process on one thread, as the GUI thread of each would; the pump's
// time is measured around the delivery of its timer event, so it includes the chunks it reads
// and sends but not the receiver's writes (those run on the socket's events).

#include "tests/desktop/sync/mediatransferharness.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

#include <time.h>
#include <functional>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

constexpr qint64 kFileBytes = qint64(64) << 20;
constexpr double kMB = 1048576.0;

// Wall time of each tick, and the GUI thread's own CPU time in it: on a loaded machine a tick can
// be preempted, which the wall time counts and the CPU time does not.
struct TickTimes
{
    qint64 count = 0;
    qint64 totalNs = 0;
    qint64 maxNs = 0;
    qint64 maxCpuNs = 0;
    void add(qint64 ns, qint64 cpuNs)
    {
        ++count;
        totalNs += ns;
        maxNs = qMax(maxNs, ns);
        maxCpuNs = qMax(maxCpuNs, cpuNs);
    }
    double meanMs() const { return count ? double(totalNs) / double(count) / 1e6 : 0; }
    double maxMs() const { return double(maxNs) / 1e6; }
    double maxCpuMs() const { return double(maxCpuNs) / 1e6; }
};

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Figures
{
    double limitedMBps = 0, ceilingMBps = 0, plainMBps = 0;
    TickTimes limitedTicks, ceilingTicks;
};
Figures figures;
TickTimes* currentTicks = nullptr;

// Times the pump's timer events.
class TimingApplication : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!currentTicks || event->type() != QEvent::Timer || receiver->objectName() != QLatin1String("sync media pump"))
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const qint64 cpuBefore = threadCpuNs();
        const bool handled = QCoreApplication::notify(receiver, event);
        currentTicks->add(clock.nsecsElapsed(), threadCpuNs() - cpuBefore);
        return handled;
    }
};

// Runs the event loop until done() holds (checked every 2 ms) or the time is up. QTest::qWaitFor
// sleeps 10 ms between its rounds of events, which would cap every rate measured here.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// MB/s from the header's arrival to the file in place; 0 on failure.
double copyThroughTransfer(qint64 bytesPerSecond, TickTimes& ticks)
{
    MediaHarness h;
    if (!h.share("clip.bin", kFileBytes))
        return 0;
    SyncTransferLimits limits;
    limits.bytesPerSecond = bytesPerSecond;
    h.realPrimary().setLimits(limits);
    SyncMediaTransfer& receiver = h.realSecondary();
    if (!h.start())
        return 0;
    if (!runUntil([&] { return receiver.incomingSize() == kFileBytes; }, 10000))
        return 0;
    QElapsedTimer clock;
    clock.start();
    currentTicks = &ticks;
    const bool done = runUntil([&] { return !h.secondary.ready.isEmpty() || !h.secondary.errors.isEmpty(); }, 60000);
    currentTicks = nullptr;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!done || h.secondary.ready.isEmpty() || fileSha256(h.copyOf(h.source("clip.bin"))) != fileSha256(h.source("clip.bin")))
        return 0;
    return double(kFileBytes) / kMB / seconds;
}

// The same file read, sent over one loopback TCP connection, received, written beside its name
// and put in place durably (flushed, renamed, folder flushed) as the transfer puts its part
// file; no encryption, no digest.
double plainTcpCopy()
{
    QTemporaryDir temp;
    const QString source = temp.filePath("source.bin");
    if (!writeRandomFile(source, kFileBytes))
        return 0;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    QFile input(source);
    QFile output(temp.filePath("copy.bin.part"));
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return 0;
    QTcpSocket client;
    QTcpSocket* accepted = nullptr;
    qint64 received = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        accepted = server.nextPendingConnection();
        QObject::connect(accepted, &QTcpSocket::readyRead, [&] {
            const QByteArray bytes = accepted->readAll();
            output.write(bytes);
            received += bytes.size();
        });
    });
    const auto feed = [&] {
        while (client.bytesToWrite() < 1048576 && !input.atEnd())
            client.write(input.read(262144));
    };
    QObject::connect(&client, &QTcpSocket::bytesWritten, feed);
    QElapsedTimer clock;
    clock.start();
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(5000))
        return 0;
    feed();
    if (!runUntil([&] { return received == kFileBytes; }, 60000))
        return 0;
    if (!plovis::platform::flushFileToDisk(output, nullptr))
        return 0;
    output.close();
    if (!plovis::platform::replaceFileDurably(output.fileName(), temp.filePath("copy.bin"),
                                              plovis::platform::systemVolumeCalls(),
                                      nullptr))
        return 0;
    return double(kFileBytes) / kMB / (double(clock.nsecsElapsed()) / 1e9);
}

// At the limit in MB/s: 20 (the default, against its aim alone) or 500 (the highest setting).
void transferAtLimit(benchmark::State& state, int megabytesPerSecond)
{
    const bool limited = megabytesPerSecond == 20;
    double& rate = limited ? figures.limitedMBps : figures.ceilingMBps;
    TickTimes& ticks = limited ? figures.limitedTicks : figures.ceilingTicks;
    ticks = TickTimes{};  // this repetition's ticks alone
    for (auto _ : state)
        rate = copyThroughTransfer(qint64(megabytesPerSecond) << 20, ticks);
    if (rate <= 0)
        state.SkipWithError("the transfer failed");
    state.counters["MBps"] = rate;
    state.counters["tick_max_ms"] = ticks.maxMs();
    state.counters["tick_max_cpu_ms"] = ticks.maxCpuMs();
}

void BM_TransferAtDefaultLimitNoPeer(benchmark::State& state)
{
    transferAtLimit(state, 20);
}

void BM_TransferAt500MBps(benchmark::State& state)
{
    transferAtLimit(state, 500);
}

void BM_PlainTcpLoopbackCopy(benchmark::State& state)
{
    for (auto _ : state)
        figures.plainMBps = plainTcpCopy();
    if (figures.plainMBps <= 0)
        state.SkipWithError("the copy failed");
    state.counters["MBps"] = figures.plainMBps;
}

BENCHMARK(BM_TransferAtDefaultLimitNoPeer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferAt500MBps)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTcpLoopbackCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

void printSummary()
{
    std::printf("\n%-52s %14s %s\n", "", "measured", "aim");
    std::printf("%-52s %9.2f MB/s %s\n", "64 MiB at the 20 MB/s limit", figures.limitedMBps, "19-21 MB/s");
    std::printf("%-52s %9.2f MB/s %s\n", "64 MiB at the 500 MB/s setting (ceiling)", figures.ceilingMBps,
                ">= 0.5 x plain copy");
    std::printf("%-52s %9.2f MB/s (ratio %.2f)\n", "plain QTcpSocket loopback copy", figures.plainMBps,
                figures.plainMBps > 0 ? figures.ceilingMBps / figures.plainMBps : 0.0);
    std::printf("%-52s %6.3f/%.3f ms %s (%lld ticks, max CPU %.3f ms)\n", "pump tick at 20 MB/s, mean/max",
                figures.limitedTicks.meanMs(), figures.limitedTicks.maxMs(), "max <= 3 ms", figures.limitedTicks.count,
                figures.limitedTicks.maxCpuMs());
    std::printf("%-52s %6.3f/%.3f ms %s (%lld ticks, max CPU %.3f ms)\n", "pump tick at 500 MB/s, mean/max",
                figures.ceilingTicks.meanMs(), figures.ceilingTicks.maxMs(), "max <= 3 ms", figures.ceilingTicks.count,
                figures.ceilingTicks.maxCpuMs());
}

} // namespace

int main(int argc, char** argv)
{
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
