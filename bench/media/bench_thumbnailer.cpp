// The media thumbnailer beside plain GStreamer pipelines in this process on the same generated
// files, in the same run: one 1080p H.264 frame (median of the repetitions) beside a pipeline that
// scales and writes the same first frame; a batch of jobs on the two-thread pool against one at a time;
// the waveform of a 5-minute file beside a plain decode of it to fakesink; and a 500-clip playlist
// (links to three small files) through the thumbnailer. "cpu_ms" is every thread's CPU, so the
// pipelines' streaming threads count on both sides. Compare rows of one run only.

#include "media/mediathumbnailer.h"
#include "media/mediathumbnailjobs.h"
#include "bench/processcpu.h"
#include "bench/videooutput/benchmarkmain.h"
#include "support/mediagenerator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using plovis::test::MediaSpec;

const QSize kSize(MediaThumbnailer::thumbnailWidth, MediaThumbnailer::thumbnailHeight);

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Generated once per run; empty when the encoders are missing.
QString generated(const QString& name, const MediaSpec& spec)
{
    const QString path = folder().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    return plovis::test::generateMediaFile(path, spec) ? path : QString();
}

QString video1080p()
{
    MediaSpec spec;
    spec.kind = MediaSpec::Kind::VideoOnly;
    spec.durationMs = 5000;
    spec.width = 1920;
    spec.height = 1080;
    return generated(QStringLiteral("clip1080.mp4"), spec);
}

QString audio5Minutes()
{
    MediaSpec spec;
    spec.kind = MediaSpec::Kind::AudioOnly;
    spec.durationMs = 300000;
    spec.audioChannels = 1;
    return generated(QStringLiteral("five-minutes.ogg"), spec);
}

// `count` links to a small video, a tone and a still in turn: distinct keys, little disk.
QStringList linkedFiles(int count)
{
    static QStringList files;
    if (files.size() >= count)
        return files.mid(0, count);
    MediaSpec small;
    small.durationMs = 1000;
    MediaSpec tone;
    tone.kind = MediaSpec::Kind::AudioOnly;
    MediaSpec still;
    still.kind = MediaSpec::Kind::StillImage;
    const QString sources[] = {generated(QStringLiteral("small.mkv"), small), generated(QStringLiteral("tone.ogg"), tone),
                               generated(QStringLiteral("still.png"), still)};
    for (const QString& source : sources) {
        if (source.isEmpty())
            return {};
    }
    QDir(folder().path()).mkdir(QStringLiteral("links"));
    files.clear();
    for (int i = 0; i < count; ++i) {
        const QString& source = sources[i % 3];
        const QString link = folder().filePath(
            QStringLiteral("links/%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(source).suffix()));
        if (!QFileInfo(link).isSymLink() && !QFile::link(source, link))
            return {};
        files.append(link);
    }
    return files;
}

int mediaTypeOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("png") ? 3 : suffix == QLatin1String("ogg") ? 2 : 1;
}

void BM_VideoThumbnail1080p(benchmark::State& state)
{
    const QString file = video1080p();
    if (file.isEmpty()) {
        state.SkipWithError("could not generate the 1080p clip");
        return;
    }
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        const MediaThumbnailResult result = makeThumbnail(file, 1, std::nullopt, kSize, false, nullptr, std::nullopt);
        if (!result.ok)
            state.SkipWithError(qPrintable(result.errorText));
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_VideoThumbnail1080p)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The peer in this process (no gst-launch-1.0 start-up to pay): the first frame decoded, scaled
// and written as PNG by a pipeline run to its end.
void BM_InProcessFramePeer(benchmark::State& state)
{
    const QString file = video1080p();
    const QString png = folder().filePath(QStringLiteral("peer.png"));
    const QString pipeline = QStringLiteral(
        "filesrc location=\"%1\" ! decodebin ! videoconvert ! videoscale ! video/x-raw,width=240,height=136 ! "
        "pngenc snapshot=true ! filesink location=\"%2\"").arg(file, png);
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        if (file.isEmpty() || !plovis::test::runPipelineDescription(pipeline))
            state.SkipWithError("the clip is missing or the pipeline failed");
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_InProcessFramePeer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Answers every request for the files through a real thumbnailer; false when one failed or the
// batch did not finish within a minute.
bool answerAll(const QStringList& files)
{
    MediaThumbnailer thumbnailer;
    QSignalSpy ready(&thumbnailer, &MediaThumbnailer::thumbnailReady);
    quint64 itemId = 0;
    for (const QString& file : files)
        thumbnailer.request(++itemId, file, mediaTypeOf(file), std::nullopt, false, std::nullopt);
    if (!ready.wait(60000))
        return false;
    while (ready.count() < files.size()) {
        if (!ready.wait(60000))
            return false;
    }
    for (const QList<QVariant>& answer : ready) {
        if (!answer.at(1).value<MediaThumbnailResult>().ok)
            return false;
    }
    return true;
}

// Arg 1: the jobs one after another (each batch of one); 2: all queued on the two-thread pool.
void BM_JobsOnThePool(benchmark::State& state)
{
    const QStringList files = linkedFiles(12);
    if (files.isEmpty()) {
        state.SkipWithError("could not generate the media files");
        return;
    }
    for (auto _ : state) {
        bool ok = true;
        if (state.range(0) == 1) {
            for (const QString& file : files)
                ok = ok && answerAll({file});
        } else {
            ok = answerAll(files);
        }
        if (!ok)
            state.SkipWithError("a thumbnail failed");
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_JobsOnThePool)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Waveform5Minutes(benchmark::State& state)
{
    const QString file = audio5Minutes();
    if (file.isEmpty()) {
        state.SkipWithError("could not generate the 5-minute file");
        return;
    }
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        const MediaThumbnailResult result =
            makeThumbnail(file, 2, std::optional<qint64>(300000), kSize, false, nullptr, std::nullopt);
        if (!result.ok)
            state.SkipWithError(qPrintable(result.errorText));
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_Waveform5Minutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer in this process: the same file decoded to its end into a fake sink.
void BM_InProcessDecodePeer(benchmark::State& state)
{
    const QString file = audio5Minutes();
    const QString pipeline =
        QStringLiteral("filesrc location=\"%1\" ! decodebin ! audioconvert ! audioresample ! fakesink").arg(file);
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        if (file.isEmpty() || !plovis::test::runPipelineDescription(pipeline))
            state.SkipWithError("the file is missing or the pipeline failed");
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_InProcessDecodePeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Playlist500NoPeer(benchmark::State& state)
{
    const QStringList files = linkedFiles(500);
    if (files.isEmpty()) {
        state.SkipWithError("could not make the 500 links");
        return;
    }
    for (auto _ : state) {
        if (!answerAll(files))
            state.SkipWithError("a thumbnail failed or the batch did not finish");
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_Playlist500NoPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QGuiApplication>(argc, argv);
}
