// The Stream Deck image path, in one run: one 96-pixel key tile drawn; a full refresh of an XL
// panel (32 tiles drawn, compared with the last images, JPEG-encoded and cut into reports) beside
// cjpeg -quality 90 encoding the same 32 tiles from PPM files (one process per tile, as a shell
// loop would); and the output reports of a 10 KB image. The machine may be shared: compare the
// rows of one run (the "tiles/s" counters), not runs.

#include "streamdeck/streamdeckimages.h"
#include "streamdeck/streamdeckreports.h"
#include "streamdeck/streamdecktiles.h"
#include "streamdeck/streamdeckconfig.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace plovis::streamDeck;

namespace {

constexpr int kXl = 3;

DeckState benchState(qint64 remainingMs)
{
    DeckState state;
    state.onAir = true;
    state.onAirPlaying = true;
    state.standbyReady = true;
    state.onAirName = QStringLiteral("Opening titles.mov");
    state.standbyName = QStringLiteral("Interview part 2.mov");
    state.remainingMs = remainingMs;
    return state;
}

QStringList xlKeyIds()
{
    const QJsonArray page =
        streamDeckLayoutFor(defaultStreamDeckConfig(), kXl).value("pages").toArray().at(0).toArray();
    return QVariant(page.toVariantList()).toStringList();
}

void BM_RenderKeyTile96(benchmark::State& state)
{
    const DeckState deck = benchState(65'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderKeyTile(QStringLiteral("TakeOnAir"), deck, {}, 96));
    state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderKeyTile96)->Unit(benchmark::kMicrosecond);

// Every tile differs from the last one sent (a panel just connected), so all 32 are encoded.
void BM_XlFullRefresh(benchmark::State& state)
{
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    const QStringList ids = xlKeyIds();
    QList<QImage> lastSent(xl.keyCount);
    qint64 reports = 0;
    qint64 remaining = 65'000;
    for (auto _ : state) {
        const DeckState deck = benchState(remaining);
        remaining += 1000;
        for (int key = 0; key < xl.keyCount; ++key) {
            const QImage tile = renderKeyTile(key < ids.size() ? ids.at(key) : QStringLiteral("None"), deck, {}, 96);
            if (tile == lastSent.at(key))
                continue;
            reports += buildKeyImageReports(xl, key, encodeKeyImage(xl, tile)).size();
        }
        lastSent = QList<QImage>(xl.keyCount);
    }
    state.counters["tiles/s"] =
        benchmark::Counter(double(state.iterations()) * xl.keyCount, benchmark::Counter::kIsRate);
    state.counters["reports/refresh"] = double(reports) / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(BM_XlFullRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CjpegPeerXlTiles(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    QTemporaryDir folder;
    if (tool.isEmpty() || !folder.isValid()) {
        state.SkipWithError("cjpeg (libjpeg-turbo-progs) is missing");
        return;
    }
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    const QStringList ids = xlKeyIds();
    const DeckState deck = benchState(65'000);
    QStringList files;
    for (int key = 0; key < xl.keyCount; ++key) {
        const QImage tile = renderKeyTile(key < ids.size() ? ids.at(key) : QStringLiteral("None"), deck, {}, 96);
        const QImage shown = transformDeckImage(tile, xl.rotation, xl.mirrorHorizontal, xl.mirrorVertical);
        files.append(folder.filePath(QStringLiteral("tile%1.ppm").arg(key)));
        if (!shown.save(files.last(), "PPM")) {
            state.SkipWithError("cannot write the PPM tiles");
            return;
        }
    }
    for (auto _ : state) {
        for (const QString& file : files) {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(tool, {QStringLiteral("-quality"), QStringLiteral("90"), file});
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                state.SkipWithError("cjpeg failed");
                return;
            }
        }
    }
    state.counters["tiles/s"] =
        benchmark::Counter(double(state.iterations()) * xl.keyCount, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CjpegPeerXlTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildKeyImageReports10KB(benchmark::State& state)
{
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    QByteArray image(10 * 1024, '\0');
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildKeyImageReports(xl, 7, image));
}
BENCHMARK(BM_BuildKeyImageReports10KB)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
