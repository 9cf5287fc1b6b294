// The media thumbnailer beside plain GStreamer pipelines in this process on the same generated
// files, in the same run: one 1080p H.264 frame (median of the repetitions) beside a pipeline that
// scales and writes the same first frame; a batch of jobs on the two-thread pool against one at a time;
// the waveform of a 5-minute file (mono Ogg Vorbis, stereo AAC in MP4) beside a plain decode of it
// to the sound the waveform reads; the waveform's curve at full swing beside Qt's one stroke of it;
// and a 500-clip playlist (links to three small files) through the thumbnailer. "cpu_ms" is every thread's CPU, so the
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
#include <QPainter>
#include <QPainterPath>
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

// Arg 0: a mono Ogg Vorbis file; 1: stereo AAC in MP4, as music and jingles come (its decoder
// hands on planar sound, which it cannot join into longer buffers itself).
QString audio5Minutes(int kind)
{
    if (kind == 0) {
        MediaSpec spec;
        spec.kind = MediaSpec::Kind::AudioOnly;
        spec.durationMs = 300000;
        spec.audioChannels = 1;
        return generated(QStringLiteral("five-minutes.ogg"), spec);
    }
    const QString path = folder().filePath(QStringLiteral("five-minutes.m4a"));
    if (QFileInfo::exists(path))
        return path;
    const QString description = QStringLiteral(
        "audiotestsrc num-buffers=15000 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=2 ! audioconvert ! "
        "avenc_aac ! mp4mux ! filesink location=\"%1\"").arg(path);
    return plovis::test::runPipelineDescription(description) ? path : QString();
}

// The peer: the same file decoded to its end and converted to what the waveform reads, in this
// process.
QString decodePeerDescription(const QString& file)
{
    return QStringLiteral("filesrc location=\"%1\" ! decodebin ! audioconvert ! audioresample ! "
                          "audio/x-raw,format=F32LE,channels=1,rate=48000,layout=interleaved ! fakesink")
        .arg(file);
}

// Both sides of a waveform row start warm: the decoders' plug-ins loaded and the painter's font
// cached, whichever row runs first.
void warmWaveformRows(const QString& file)
{
    static QStringList warmed;
    if (warmed.contains(file))
        return;
    warmed.append(file);
    makeThumbnail(file, 2, std::optional<qint64>(300000), kSize, false, nullptr, std::nullopt);
    plovis::test::runPipelineDescription(decodePeerDescription(file));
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
    const QString file = audio5Minutes(int(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("could not generate the 5-minute file");
        return;
    }
    warmWaveformRows(file);
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        const MediaThumbnailResult result =
            makeThumbnail(file, 2, std::optional<qint64>(300000), kSize, false, nullptr, std::nullopt);
        if (!result.ok)
            state.SkipWithError(qPrintable(result.errorText));
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_Waveform5Minutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_InProcessDecodePeer(benchmark::State& state)
{
    const QString file = audio5Minutes(int(state.range(0)));
    if (!file.isEmpty())
        warmWaveformRows(file);
    const QString pipeline = decodePeerDescription(file);
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        if (file.isEmpty() || !plovis::test::runPipelineDescription(pipeline))
            state.SkipWithError("the file is missing or the pipeline failed");
    }
    setProcessCpuCounter(state, cpuStart);
}
BENCHMARK(BM_InProcessDecodePeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The waveform's curve at full swing (a point every two pixels, every other one near a rail, as
// loud music gives it): stroked in strips, beside Qt's one stroke of the whole path, which draws
// the same pixels.
QPolygonF fullSwingCurve()
{
    QPolygonF points;
    for (int i = 0; i < 240; ++i)
        points.append(QPointF(2.0 * i, i % 2 ? 10.0 + i % 7 : 262.0 - i % 5));
    return points;
}

const QPen kCurvePen(QColor(QStringLiteral("#4db858")), 2.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);

void BM_WaveformCurveInStrips(benchmark::State& state)
{
    const QPolygonF points = fullSwingCurve();
    QImage canvas(480, 272, QImage::Format_RGBA8888);
    for (auto _ : state) {
        canvas.fill(Qt::black);
        strokeCurveInStrips(canvas, points, kCurvePen);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_WaveformCurveInStrips)->Unit(benchmark::kMillisecond);

void BM_QtOneStrokeCurvePeer(benchmark::State& state)
{
    QPainterPath path;
    path.addPolygon(fullSwingCurve());
    QImage canvas(480, 272, QImage::Format_RGBA8888);
    for (auto _ : state) {
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(kCurvePen);
        painter.drawPath(path);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_QtOneStrokeCurvePeer)->Unit(benchmark::kMillisecond);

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
