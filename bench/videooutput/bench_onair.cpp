// Steady ON AIR playback of a generated 1920x1080 clip through the dual-deck engine (decode,
// upload, compose at 60 fps, present, 15 fps monitor) as CPU seconds per second of programme,
// beside what a user would run instead in the same run: a plain playbin of the same file to
// synchronised fake sinks (gst-launch-1.0 playbin uri=… video-sink=fakesink audio-sink=fakesink).
// Also the TAKE-to-first-presented-frame latency in compositor ticks, and the resident memory
// each pass of End Mode Repeat leaves behind: while a pass plays to its end, the same 1 s clip
// is cued on the other deck, then taken (a cut, so the old deck's graph is retired) and played;
// "bytes_per_repeat" is the slope of the settled resident size (sampled once the previous
// pass's graph is freed) over the measured passes, after a few passes that fill the pools.

#include "support/mediagenerator.h"

#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"
#include "video/programgpuoutput.h"

#include "benchmarkmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <gst/gst.h>

#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSeconds = 5;

constexpr int kRepeatClipMs = 1000;
constexpr int kRepeatWarmupPasses = 4;
constexpr int kRepeatMeasuredPasses = 24;
constexpr int kWaitMs = 30000;

// A generated 1920x1080 clip of the given length, made once per length.
QString clipPath(int durationMs)
{
    static QTemporaryDir folder;
    static std::map<int, QString> paths;
    auto found = paths.find(durationMs);
    if (found != paths.end())
        return found->second;
    const QString file = folder.filePath(QStringLiteral("onair1080-%1.mkv").arg(durationMs));
    plovis::test::MediaSpec media;
    media.width = 1920;
    media.height = 1080;
    media.framesPerSecond = 25;
    media.durationMs = durationMs;
    const QString path = plovis::test::generateMediaFile(file, media, nullptr) ? file : QString();
    paths.emplace(durationMs, path);
    return path;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void pumpFor(int milliseconds, DualDeckBackend* backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        if (backend)
            backend->reportGpuOutputError();
        QThread::msleep(10);
    }
}

// The engine on two plain widgets standing for the program and monitor windows; stopped and
// confirmed when it goes.
struct OnAirRig
{
    QWidget program, monitor;
    std::unique_ptr<DualDeckBackend> backend;

    OnAirRig()
    {
        program.resize(1920, 1080);
        monitor.resize(960, 540);
        backend = DualDeckEngine::createBackend(&program, &monitor, false);
    }
    ~OnAirRig()
    {
        backend->stop();
        while (!backend->isShutdownConfirmed())
            pumpFor(25, nullptr);
    }
    bool started() const { return backend->isStarted(); }
};

void BM_OnAirPlayback(benchmark::State& state)
{
    const QString clip = clipPath((kSeconds + 3) * 1000);
    OnAirRig rig;
    DualDeckBackend* backend = rig.backend.get();
    if (clip.isEmpty() || !rig.started()) {
        state.SkipWithError("no clip or engine");
        return;
    }
    for (auto _ : state) {
        DeckCueRequest cue;
        cue.filePath = clip;
        backend->cueFile(cue);
        while (backend->cueStatus() == int(DeckCueState::Preparing))
            pumpFor(5, backend);
        ProgramGpuOutput* output = backend->gpuOutput();
        const std::uint64_t ticksBefore = output->renderStats().renderCount;
        if (!backend->take(false, 1.0f, nullptr)) {
            state.SkipWithError("TAKE refused");
            break;
        }
        const int deck = backend->onAirDeckIndex();
        while (output->presentedPositionMs(deck) < 0)
            QThread::usleep(200);
        state.counters["take_to_frame_ticks"] = double(output->renderStats().renderCount - ticksBefore);
        backend->playOnAir();
        pumpFor(500, backend);
        const double cpu = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        pumpFor(kSeconds * 1000, backend);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_s_per_programme_s"] = (processCpuSeconds() - cpu) / seconds;
        backend->clearOnAir();
    }
}

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) : -1.0;
}

// Least-squares slope of the samples against their index.
double slope(const std::vector<double>& values)
{
    const double n = double(values.size());
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sumX += double(i);
        sumY += values[i];
        sumXY += double(i) * values[i];
        sumXX += double(i) * double(i);
    }
    const double denominator = n * sumXX - sumX * sumX;
    return denominator > 0 ? (n * sumXY - sumX * sumY) / denominator : 0.0;
}

bool alive(GWeakRef* ref)
{
    GObject* object = static_cast<GObject*>(g_weak_ref_get(ref));
    if (object)
        g_object_unref(object);
    return object != nullptr;
}

// One pass: CUE on the CUE deck until ready, TAKE, PLAY; false when any step is refused.
bool startPass(DualDeckBackend& backend, const QString& clip)
{
    DeckCueRequest request;
    request.filePath = clip;
    if (!backend.cueFile(request))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (backend.cueStatus() == int(DeckCueState::Preparing) && clock.elapsed() < kWaitMs)
        pumpFor(5, &backend);
    return backend.cueStatus() == int(DeckCueState::Ready) && backend.take(false, 1.0f, nullptr)
        && backend.playOnAir();
}

// Until the ON AIR deck's end of stream; false on another event or a time-out.
bool playToEnd(DualDeckBackend& backend)
{
    QString text;
    bool fromAudio = false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        pumpFor(5, &backend);
        if (const int event = backend.takePendingError(&text, &fromAudio))
            return event == int(OnAirEventCode::EndOfStream);
    }
    return false;
}

void BM_RepeatPass(benchmark::State& state)
{
    const QString clip = clipPath(kRepeatClipMs);
    OnAirRig rig;
    DualDeckBackend& backend = *rig.backend;
    if (clip.isEmpty() || !rig.started()) {
        state.SkipWithError("no clip or engine");
        return;
    }
    for (auto _ : state) {
        std::vector<double> settled;
        GWeakRef previous;
        g_weak_ref_init(&previous, nullptr);
        for (int pass = 0; pass < kRepeatWarmupPasses + kRepeatMeasuredPasses; ++pass) {
            if (!startPass(backend, clip)) {
                state.SkipWithError("a repeat was refused");
                break;
            }
            // The old graph stops in the background; sample once it is freed.
            QElapsedTimer clock;
            clock.start();
            while (alive(&previous) && clock.elapsed() < kWaitMs)
                pumpFor(5, &backend);
            if (pass >= kRepeatWarmupPasses)
                settled.push_back(residentBytes());
            g_weak_ref_set(&previous, backend.deckPipeline(backend.onAirDeckIndex()));
            if (!playToEnd(backend)) {
                state.SkipWithError("a pass did not end");
                break;
            }
        }
        g_weak_ref_clear(&previous);
        state.counters["bytes_per_repeat"] = slope(settled);
        state.counters["resident_mib"] = settled.empty() ? 0.0 : settled.back() / (1024.0 * 1024.0);
        backend.clearOnAir();
    }
}

void BM_PlaybinPlayback(benchmark::State& state)
{
    const QString clip = clipPath((kSeconds + 3) * 1000);
    if (clip.isEmpty()) {
        state.SkipWithError("no clip");
        return;
    }
    const QByteArray uri = QUrl::fromLocalFile(clip).toEncoded();
    for (auto _ : state) {
        GstElement* playbin = makePeerPlaybin(uri, true);
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        gst_element_get_state(playbin, nullptr, nullptr, 10 * GST_SECOND);
        QThread::msleep(500);
        const double cpu = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(kSeconds * 1000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_s_per_programme_s"] = (processCpuSeconds() - cpu) / seconds;
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
}

} // namespace

BENCHMARK(BM_OnAirPlayback)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PlaybinPlayback)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RepeatPass)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QApplication>(argc, argv);
}
