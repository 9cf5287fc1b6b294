// Media intake: 500 generated files (video, audio and stills in turn) to clips through the import
// queue and the discoverer probe, beside one GstDiscoverer in this process asking each file in turn
// (what gst-discoverer-1.0 does, without its process), in the same run. "cpu_ms" is every thread's
// CPU an iteration, the probe thread and GStreamer's threads included. The queue's row also reports
// the GUI thread's CPU time per 25 ms poll tick.

#include "media/mediaimportqueue.h"
#include "playlist/playlistmodel.h"
#include "bench/processcpu.h"
#include "bench/videooutput/benchmarkmain.h"
#include "support/mediagenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gst/pbutils/pbutils.h>

#include <ctime>

namespace {

constexpr int kFileCount = 500;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The folder of kFileCount copies of three small generated files; empty on failure.
QStringList mediaFiles()
{
    static QStringList files;
    if (!files.isEmpty())
        return files;
    using plovis::test::MediaSpec;
    const QDir dir(folder().path());
    const QString sources[] = {dir.filePath("source.mp4"), dir.filePath("source.wav"), dir.filePath("source.png")};
    if (!plovis::test::generateMediaFile(sources[0], {MediaSpec::Kind::VideoWithAudio, 1000})
        || !plovis::test::generateMediaFile(sources[1], {MediaSpec::Kind::AudioOnly, 1000})
        || !plovis::test::generateMediaFile(sources[2], {MediaSpec::Kind::StillImage}))
        return {};
    dir.mkdir(QStringLiteral("files"));
    for (int i = 0; i < kFileCount; ++i) {
        const QString& source = sources[i % 3];
        const QString target = dir.filePath(QStringLiteral("files/%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(source).suffix()));
        if (!QFile::copy(source, target))
            return {};
        files.append(target);
    }
    return files;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_ImportQueueToClips(benchmark::State& state)
{
    const QStringList files = mediaFiles();
    if (files.isEmpty()) {
        state.SkipWithError("could not generate the media files");
        return;
    }
    double guiMs = 0;
    double ticks = 0;
    const double processCpuStart = processCpuMs();
    for (auto _ : state) {
        PlaylistModel model;
        MediaImportQueue queue(&model, probeMediaDuration);
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuMs();
        for (const QString& file : files)
            queue.enqueue(file, 1);
        // The queue's own 25 ms timer wakes the loop; nothing here spins.
        while (queue.hasPendingImports() || !queue.isIdle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        guiMs += threadCpuMs() - cpuStart;
        ticks += double(wall.elapsed()) / 25.0;
        if (model.itemCount(1) != kFileCount)
            state.SkipWithError("not every file became a clip");
    }
    setProcessCpuCounter(state, processCpuStart);
    state.SetItemsProcessed(state.iterations() * kFileCount);
    state.counters["gui_us_per_poll"] = ticks > 0 ? guiMs * 1000.0 / ticks : 0;
}
BENCHMARK(BM_ImportQueueToClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peer: one discoverer of this process asking the same files in turn, with the tool's 5 s
// timeout, each file's duration read.
void BM_InProcessDiscovererPeer(benchmark::State& state)
{
    const QStringList files = mediaFiles();
    if (files.isEmpty()) {
        state.SkipWithError("could not generate the media files");
        return;
    }
    GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, nullptr);
    if (!discoverer) {
        state.SkipWithError("no discoverer");
        return;
    }
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        int known = 0;
        for (const QString& file : files) {
            const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
            GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr);
            if (!info)
                continue;
            if (gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
                benchmark::DoNotOptimize(gst_discoverer_info_get_duration(info));
                ++known;
            }
            gst_discoverer_info_unref(info);
        }
        if (known != kFileCount)
            state.SkipWithError("not every file was discovered");
    }
    setProcessCpuCounter(state, cpuStart);
    g_object_unref(discoverer);
    state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(BM_InProcessDiscovererPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QCoreApplication>(argc, argv);
}
