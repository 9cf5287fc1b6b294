// The Stream Deck image path, in one run: one 96-pixel key tile drawn; a full refresh of an XL
// panel (32 tiles drawn, compared with the last images, JPEG-encoded and cut into reports) beside
// a floor: libjpeg-turbo encoding the same 32 tiles, drawn beforehand, at quality 90 (it draws,
// compares and builds no reports, so it is the encoding's share alone, not another way to do the
// whole refresh); a peer doing the whole refresh the plain way (QPainter tiles, an image compare,
// libjpeg-turbo, reports cut by hand); and the output reports of a 10 KB image. The machine may
// be shared: compare the rows of one run (the "tiles/s" counters), not runs.

#include "streamdeck/streamdeckimages.h"
#include "streamdeck/streamdeckreports.h"
#include "streamdeck/streamdecktiles.h"
#include "streamdeck/streamdeckconfig.h"

#include <benchmark/benchmark.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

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

// libjpeg-turbo's own encoder into memory at quality 90, one picture after another.
QByteArray encodeWithLibjpeg(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = JDIMENSION(rgb.width());
    compressor.image_height = JDIMENSION(rgb.height());
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(compressor.next_scanline)));
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// The floor: the same 32 tiles, drawn and turned as the panel shows them once before the loop,
// encoded in this process by libjpeg-turbo at quality 90. Only the encoding is timed.
void BM_LibjpegTurboEncodeOnlyFloorXlTiles(benchmark::State& state)
{
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    const QStringList ids = xlKeyIds();
    const DeckState deck = benchState(65'000);
    QList<QImage> shown;
    for (int key = 0; key < xl.keyCount; ++key) {
        const QImage tile = renderKeyTile(key < ids.size() ? ids.at(key) : QStringLiteral("None"), deck, {}, 96);
        shown.append(transformDeckImage(tile, xl.rotation, xl.mirrorHorizontal, xl.mirrorVertical));
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const QImage& tile : std::as_const(shown))
            bytes += encodeWithLibjpeg(tile).size();
    }
    state.SetLabel("floor: encoding only, tiles drawn beforehand");
    state.counters["tiles/s"] =
        benchmark::Counter(double(state.iterations()) * xl.keyCount, benchmark::Counter::kIsRate);
    state.counters["bytes/tile"] = double(bytes) / double(std::max<qint64>(1, state.iterations() * xl.keyCount));
}
BENCHMARK(BM_LibjpegTurboEncodeOnlyFloorXlTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer doing the same work the plain way: each of the 32 tiles drawn by QPainter (background,
// border, a caption with the remaining time and the key's label elided to the width), compared
// with the last image, mirrored as the panel shows it, encoded by libjpeg-turbo at quality 90 and
// cut into the XL's output reports with their 8-byte headers.
void BM_PlainQtLibjpegXlRefreshPeer(benchmark::State& state)
{
    const StreamDeckFamily& xl = streamDeckFamily(kXl);
    const QStringList ids = xlKeyIds();
    const int payload = xl.outputReportLength - xl.imageHeaderLength;
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    const QFontMetrics metrics(font);
    QList<QImage> lastSent(xl.keyCount);
    qint64 reports = 0;
    qint64 remaining = 65'000;
    for (auto _ : state) {
        const QString caption = QStringLiteral("%1:%2").arg(remaining / 60'000, 2, 10, QLatin1Char('0'))
                                    .arg(remaining / 1000 % 60, 2, 10, QLatin1Char('0'));
        remaining += 1000;
        for (int key = 0; key < xl.keyCount; ++key) {
            const QString label = key < ids.size() ? ids.at(key) : QStringLiteral("None");
            QImage tile(96, 96, QImage::Format_RGB32);
            tile.fill(label == QLatin1String("None") ? QColor(Qt::black) : QColor(0x20, 0x20, 0x28));
            if (label != QLatin1String("None")) {  // an unassigned key stays black, as on the panel
                QPainter painter(&tile);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.setPen(QPen(QColor(0xc0, 0x30, 0x30), 4));
                painter.drawRect(QRectF(2, 2, 92, 92));
                painter.setFont(font);
                painter.setPen(Qt::white);
                painter.drawText(QRect(5, 5, 86, 20), Qt::AlignCenter, caption);
                painter.drawText(QRect(5, 30, 86, 60), Qt::AlignCenter, metrics.elidedText(label, Qt::ElideRight, 86));
            }
            if (tile == lastSent.at(key))
                continue;
            const QByteArray jpeg = encodeWithLibjpeg(tile.mirrored(xl.mirrorHorizontal, xl.mirrorVertical));
            for (qsizetype offset = 0, page = 0; offset < jpeg.size(); offset += payload, ++page) {
                QByteArray report(xl.outputReportLength, '\0');
                const qsizetype length = std::min<qsizetype>(payload, jpeg.size() - offset);
                report[0] = 2;
                report[1] = 7;
                report[2] = char(key);
                report[3] = offset + length >= jpeg.size() ? 1 : 0;
                report[4] = char(length & 0xff);
                report[5] = char(length >> 8);
                report[6] = char(page & 0xff);
                report[7] = char(page >> 8);
                std::memcpy(report.data() + xl.imageHeaderLength, jpeg.constData() + offset, size_t(length));
                benchmark::DoNotOptimize(report.data());
                ++reports;
            }
        }
        lastSent = QList<QImage>(xl.keyCount);
    }
    state.counters["tiles/s"] =
        benchmark::Counter(double(state.iterations()) * xl.keyCount, benchmark::Counter::kIsRate);
    state.counters["reports/refresh"] = double(reports) / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(BM_PlainQtLibjpegXlRefreshPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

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
