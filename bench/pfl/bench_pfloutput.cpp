// The EDIT PFL path end to end on a private PulseAudio daemon with null sinks:
//
// - BM_PflWriteToMonitor: a 10 ms burst written into the ring, stamped with the time of the
//   write, until it appears on the sink's monitor (recorded here with libpulse-simple; the
//   capture time of each monitor sample is the read time minus the record latency). The
//   reader is built to play a slot 80 ms after its stamp; the time reported is the measured
//   write-to-monitor time, and "error_ms" is its distance from those 80 ms.
// - BM_PflEditPlayerToMonitor: the EDIT player as the writer, beside it in the same run: a
//   generated 1 kHz clip, paused at its start, is played (file -> the player's tap -> ring ->
//   orvane-pfl-output -> sink) until its tone appears on the monitor; the time reported is
//   play() to monitor, so its distance from the direct row is what the player adds (the state
//   change to PLAYING and the tap's clock stamps).
// - BM_PflOutputCpu / BM_GstLaunchCpu: CPU time (user + system, from /proc) per second of
//   playback of orvane-pfl-output playing a fed ring, and of gst-launch-1.0 audiotestsrc !
//   pulsesink playing the same format, with the default and with a 40 ms sink buffer.
//
// Real time throughout: run it on an idle machine. The daemon, the programs and this process
// all run at normal priority.

#include "libs/pfl-ring/editpflfeed.h"

#include "bench/edit/editplayerpoll.h"
#include "edit/player/editplayer.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gst/gst.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace plovis;

constexpr int kFrames = 480;

struct Rig
{
    test::PrivatePulseServer server;
    QProcess keepAwake; // a low-latency listener: an idle null sink renders in 2 s blocks
    bool ok = false;
};

Rig& rig()
{
    static Rig* instance = [] {
        auto* r = new Rig;
        QString error;
        r->ok = r->server.start(&error);
        if (!r->ok) {
            std::fprintf(stderr, "private sound server: %s\n", error.toLocal8Bit().constData());
            return r;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), r->server.serverAddress());
        r->keepAwake.setProcessEnvironment(environment);
        r->keepAwake.setStandardOutputFile(QProcess::nullDevice());
        r->keepAwake.start(QStringLiteral("parec"), {QStringLiteral("--device=orvane_null_a.monitor"),
                                                     QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
        r->keepAwake.waitForStarted(10000);
        QThread::msleep(2500);
        return r;
    }();
    return *instance;
}

QProcessEnvironment clientEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), rig().server.serverAddress());
    return environment;
}

bool startPfl(QProcess& program, EditPflFeed& feed)
{
    PflSharedBlock& block = *feed.block();
    pflExchange(block.state, std::uint32_t(PflState::Starting));
    pflExchange(block.listen, std::uint32_t(1));
    feed.setFeedActive(true);
    program.setProcessEnvironment(clientEnvironment());
    program.start(QStringLiteral(ORVANE_PFL_OUTPUT_PROGRAM),
                  {feed.sectionName(), QStringLiteral("orvane_null_a"), QString::number(QCoreApplication::applicationPid())});
    if (!program.waitForStarted(10000))
        return false;
    for (int i = 0; i < 1000; ++i) {
        if (pflLoad(block.state) == std::uint32_t(PflState::Running))
            return true;
        QThread::msleep(10);
    }
    return false;
}

void stopPfl(QProcess& program, EditPflFeed& feed)
{
    pflExchange(feed.block()->stopRequest, std::uint32_t(1));
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// User + system CPU time of a process so far, in seconds.
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct MonitorReader
{
    pa_simple* stream = nullptr;

    bool open()
    {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 2};
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = 240 * 8; // 5 ms
        const QByteArray server = rig().server.serverAddress().toUtf8();
        int error = 0;
        stream = pa_simple_new(server.constData(), "bench", PA_STREAM_RECORD, "orvane_null_a.monitor", "monitor", &spec,
                               nullptr, &attributes, &error);
        return stream != nullptr;
    }
    ~MonitorReader()
    {
        if (stream)
            pa_simple_free(stream);
    }

    // Reads until a sample above threshold; its capture time on the monotonic clock, or -1.
    std::int64_t waitForSound(std::int64_t deadlineNs, float threshold = 0.1f)
    {
        std::vector<float> buffer(240 * 2);
        while (monotonicNanoseconds() < deadlineNs) {
            int error = 0;
            if (pa_simple_read(stream, buffer.data(), buffer.size() * sizeof(float), &error) < 0)
                return -1;
            const std::int64_t readAt = monotonicNanoseconds();
            const pa_usec_t latency = pa_simple_get_latency(stream, &error);
            for (int i = 0; i < 240; ++i) {
                if (std::abs(buffer[std::size_t(2 * i)]) > threshold) {
                    const std::int64_t framesAfter = 240 - i;
                    return readAt - std::int64_t(latency) * 1000 - framesAfter * 1000000000 / 48000;
                }
            }
        }
        return -1;
    }

    void drain(int milliseconds)
    {
        const std::int64_t end = monotonicNanoseconds() + std::int64_t(milliseconds) * 1000000;
        std::vector<float> buffer(240 * 2);
        int error = 0;
        while (monotonicNanoseconds() < end)
            pa_simple_read(stream, buffer.data(), buffer.size() * sizeof(float), &error);
    }
};

void BM_PflWriteToMonitor(benchmark::State& state)
{
    if (!rig().ok) {
        state.SkipWithError("no private sound server");
        return;
    }
    EditPflFeed feed;
    QProcess program;
    MonitorReader monitor;
    if (!feed.isOpen() || !startPfl(program, feed) || !monitor.open()) {
        state.SkipWithError("PFL program or monitor did not start");
        return;
    }
    monitor.drain(300);
    std::vector<float> burst(kFrames * 2, 0.5f);
    double errorSum = 0.0;
    int measured = 0;
    for (auto _ : state) {
        monitor.drain(150); // silence before every burst
        const std::int64_t written = monotonicNanoseconds();
        feed.writeAudio(burst.data(), burst.size() * sizeof(float), written);
        const std::int64_t heard = monitor.waitForSound(written + 2000000000);
        if (heard < 0) {
            state.SkipWithError("the burst never reached the monitor");
            break;
        }
        const double seconds = double(heard - written) / 1e9;
        state.SetIterationTime(seconds);
        errorSum += std::abs(seconds * 1e3 - 80.0);
        ++measured;
    }
    if (measured > 0)
        state.counters["error_ms"] = errorSum / measured;
    stopPfl(program, feed);
}
BENCHMARK(BM_PflWriteToMonitor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A 10 s clip of a 1 kHz tone, generated once.
struct ToneClip
{
    QTemporaryDir folder;
    QString path;
    bool ok = false;

    ToneClip()
    {
        path = folder.filePath(QStringLiteral("tone1k.mkv"));
        test::MediaSpec media;
        media.durationMs = 10000;
        media.toneHz = 1000;
        ok = folder.isValid() && test::generateMediaFile(path, media);
    }
};

void BM_PflEditPlayerToMonitor(benchmark::State& state)
{
    if (!rig().ok) {
        state.SkipWithError("no private sound server");
        return;
    }
    static ToneClip clip;
    if (!clip.ok) {
        state.SkipWithError("media generation failed");
        return;
    }
    auto player = std::make_unique<EditPlayer>(nullptr);
    if (!player->load(clip.path) || !pollEditPlayerUntil(*player, [&] { return player->isReady(); })) {
        state.SkipWithError("the EDIT player did not load");
        return;
    }
    const std::shared_ptr<EditPflFeed> feed = player->pflFeed();
    QProcess program;
    MonitorReader monitor;
    if (!feed || !feed->isOpen() || !startPfl(program, *feed) || !monitor.open()) {
        state.SkipWithError("PFL program or monitor did not start");
        return;
    }
    monitor.drain(300);
    double errorSum = 0.0;
    int measured = 0;
    for (auto _ : state) {
        if (!player->seekAccurate(0) || !pollEditPlayerUntil(*player, [&] { return player->isReady() && !player->isBusy(); })) {
            state.SkipWithError("the seek to the start did not settle");
            break;
        }
        monitor.drain(150); // silence before every start
        const std::int64_t started = monotonicNanoseconds();
        if (!player->play()) {
            state.SkipWithError("play was refused");
            break;
        }
        // The player's bus is drained as the EDIT tick would; the read blocks for 5 ms at most.
        std::int64_t heard = -1;
        const std::int64_t deadline = started + 2000000000;
        while (heard < 0 && monotonicNanoseconds() < deadline) {
            player->poll();
            heard = monitor.waitForSound(std::min(deadline, monotonicNanoseconds() + 5000000));
        }
        player->pause();
        if (heard < 0) {
            state.SkipWithError("the clip's tone never reached the monitor");
            break;
        }
        const double seconds = double(heard - started) / 1e9;
        state.SetIterationTime(seconds);
        errorSum += std::abs(seconds * 1e3 - 80.0);
        ++measured;
    }
    if (measured > 0)
        state.counters["error_ms"] = errorSum / measured;
    stopPfl(program, *feed);
    player->shutdown();
    pollEditPlayerUntil(*player, [&] { return player->isShutdownComplete(); });
}
BENCHMARK(BM_PflEditPlayerToMonitor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

constexpr int kCpuSeconds = 5;

void BM_PflOutputCpu(benchmark::State& state)
{
    if (!rig().ok) {
        state.SkipWithError("no private sound server");
        return;
    }
    for (auto _ : state) {
        EditPflFeed feed;
        QProcess program;
        if (!feed.isOpen() || !startPfl(program, feed)) {
            state.SkipWithError("PFL program did not start");
            break;
        }
        std::vector<float> chunk(kFrames * 2);
        const double cpuBefore = processCpuSeconds(program.processId());
        const std::int64_t start = monotonicNanoseconds();
        std::int64_t frame = 0;
        for (int k = 0; k < kCpuSeconds * 100; ++k) {
            const std::int64_t due = start + std::int64_t(k) * 10000000;
            while (monotonicNanoseconds() < due - 20000000)
                QThread::usleep(1000);
            for (int i = 0; i < kFrames; ++i, ++frame) {
                const float s = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(frame) / 48000.0));
                chunk[std::size_t(2 * i)] = s;
                chunk[std::size_t(2 * i + 1)] = s;
            }
            feed.writeAudio(chunk.data(), chunk.size() * sizeof(float), due);
        }
        const double elapsed = double(monotonicNanoseconds() - start) / 1e9;
        const double cpu = processCpuSeconds(program.processId()) - cpuBefore;
        state.SetIterationTime(elapsed);
        state.counters["cpu_ms_per_s"] = cpu * 1e3 / elapsed;
        stopPfl(program, feed);
    }
}
BENCHMARK(BM_PflOutputCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// gst-launch-1.0 audiotestsrc ! pulsesink, same format; range(0): the sink's buffer in ms, 0 for
// pulsesink's default.
void BM_GstLaunchCpu(benchmark::State& state)
{
    if (!rig().ok) {
        state.SkipWithError("no private sound server");
        return;
    }
    for (auto _ : state) {
        QStringList pipeline{QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                             QStringLiteral("freq=1000"), QStringLiteral("volume=0.5"), QStringLiteral("!"),
                             QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=2"), QStringLiteral("!"),
                             QStringLiteral("pulsesink"), QStringLiteral("device=orvane_null_a")};
        if (state.range(0) > 0) {
            pipeline << QStringLiteral("buffer-time=%1").arg(state.range(0) * 1000)
                     << QStringLiteral("latency-time=10000");
        }
        QProcess program;
        program.setProcessEnvironment(clientEnvironment());
        program.start(QStringLiteral("gst-launch-1.0"), pipeline);
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("gst-launch-1.0 did not start");
            break;
        }
        QThread::msleep(1000); // past the start-up (plug-in loading)
        const double cpuBefore = processCpuSeconds(program.processId());
        const std::int64_t start = monotonicNanoseconds();
        QThread::msleep(kCpuSeconds * 1000);
        const double elapsed = double(monotonicNanoseconds() - start) / 1e9;
        const double cpu = processCpuSeconds(program.processId()) - cpuBefore;
        state.SetIterationTime(elapsed);
        state.counters["cpu_ms_per_s"] = cpu * 1e3 / elapsed;
        program.kill();
        program.waitForFinished(5000);
    }
}
BENCHMARK(BM_GstLaunchCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Arg(0)->Arg(40);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
