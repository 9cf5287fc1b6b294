// Steady ON AIR playback of a generated 1920x1080 clip through the dual-deck engine (decode,
// upload, compose at 60 fps, present, 15 fps monitor) as CPU seconds per second of programme,
// beside what a user would run instead in the same run: a plain playbin of the same file to
// synchronised fake sinks (gst-launch-1.0 playbin uri=… video-sink=fakesink audio-sink=fakesink).
// Also the TAKE-to-first-presented-frame latency in compositor ticks.

#include "support/mediagenerator.h"

#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"

#include "benchmarkmain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <gst/gst.h>

#include <sys/resource.h>

namespace {

constexpr int kSeconds = 5;

QString clipPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("onair1080.mkv"));
        plovis::test::MediaSpec media;
        media.width = 1920;
        media.height = 1080;
        media.framesPerSecond = 25;
        media.durationMs = (kSeconds + 3) * 1000;
        return plovis::test::generateMediaFile(file, media, nullptr) ? file : QString();
    }();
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

void BM_OnAirPlayback(benchmark::State& state)
{
    const QString clip = clipPath();
    QWidget program, monitor;
    program.resize(1920, 1080);
    monitor.resize(960, 540);
    auto backend = DualDeckBackend::create(&program, &monitor, false);
    if (clip.isEmpty() || !backend->isStarted()) {
        state.SkipWithError("no clip or engine");
        return;
    }
    for (auto _ : state) {
        DeckCueRequest cue;
        cue.filePath = clip;
        backend->cueFile(cue);
        while (backend->cueStatus() == int(DeckCueState::Preparing))
            pumpFor(5, backend.get());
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
        pumpFor(500, backend.get());
        const double cpu = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        pumpFor(kSeconds * 1000, backend.get());
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_s_per_programme_s"] = (processCpuSeconds() - cpu) / seconds;
        backend->clearOnAir();
    }
    backend->stop();
    while (!backend->isShutdownConfirmed())
        pumpFor(25, nullptr);
}

void BM_PlaybinPlayback(benchmark::State& state)
{
    const QString clip = clipPath();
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

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QApplication>(argc, argv);
}
