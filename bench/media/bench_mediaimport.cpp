// Media intake: 500 generated files (video, audio and stills in turn) to clips through the import
// queue and the discoverer probe, beside gst-discoverer-1.0 on the same folder in the same run.
// The queue's row also reports the GUI thread's CPU time per 25 ms poll tick.

#include "media/mediaimportqueue.h"
#include "playlist/playlistmodel.h"
#include "bench/videooutput/benchmarkmain.h"
#include "support/mediagenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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
    state.SetItemsProcessed(state.iterations() * kFileCount);
    state.counters["gui_us_per_poll"] = ticks > 0 ? guiMs * 1000.0 / ticks : 0;
}
BENCHMARK(BM_ImportQueueToClips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peer: the discoverer's own tool over the same files, one process.
void BM_GstDiscovererPeer(benchmark::State& state)
{
    const QStringList files = mediaFiles();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-discoverer-1.0"));
    if (files.isEmpty() || tool.isEmpty()) {
        state.SkipWithError("gst-discoverer-1.0 or the media files are missing");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(tool, {QStringLiteral("-t"), QStringLiteral("5"), QFileInfo(files.first()).absolutePath()});
        process.waitForFinished(-1);
        process.readAllStandardOutput();
    }
    state.SetItemsProcessed(state.iterations() * kFileCount);
}
BENCHMARK(BM_GstDiscovererPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QCoreApplication>(argc, argv);
}
