#include "media/picturesizelimit.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace plovis {

namespace {

// An SVG's root element is looked for this far into the document (past comments, a document
// type and its entities); one further on is left to the guard's check of the decoder's output.
constexpr qint64 kSvgRootBytes = 256 * 1024;

quint32 littleEndian(const uchar* bytes, int count)
{
    quint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

quint32 bigEndian(const uchar* bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// WebP canvas size from the first chunk (VP8X, lossless VP8L or lossy VP8).
std::optional<QSize> webpSize(const QByteArray& head)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 30 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP")
        return std::nullopt;
    const QByteArray chunk = head.mid(12, 4);
    if (chunk == "VP8X")
        return QSize(int(littleEndian(b + 24, 3) + 1), int(littleEndian(b + 27, 3) + 1));
    if (chunk == "VP8L" && b[20] == 0x2f) {
        const quint32 bits = littleEndian(b + 21, 4);
        return QSize(int((bits & 0x3fff) + 1), int(((bits >> 14) & 0x3fff) + 1));
    }
    if (chunk == "VP8 " && b[23] == 0x9d && b[24] == 0x01 && b[25] == 0x2a)
        return QSize(int(littleEndian(b + 26, 2) & 0x3fff), int(littleEndian(b + 28, 2) & 0x3fff));
    return std::nullopt;
}

// BMP size from the core (12-byte) or the later info headers; negative heights run top-down.
std::optional<QSize> bmpSize(const QByteArray& head)
{
    const auto* b = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 26 || !head.startsWith("BM"))
        return std::nullopt;
    const quint32 headerSize = littleEndian(b + 14, 4);
    if (headerSize == 12)
        return QSize(int(littleEndian(b + 18, 2)), int(littleEndian(b + 20, 2)));
    if (headerSize < 40)
        return std::nullopt;
    const qint64 width = qint32(littleEndian(b + 18, 4)), height = qint32(littleEndian(b + 22, 4));
    if (width < 0)
        return std::nullopt;
    return QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(std::abs(height), INT_MAX)));
}

// TIFF ImageWidth and ImageLength of the first image directory (classic TIFF, either byte order).
std::optional<QSize> tiffSize(QIODevice& file, qint64 start, const QByteArray& head)
{
    const bool little = head.startsWith(QByteArrayLiteral("II*\0"));
    if (head.size() < 8 || !(little || head.startsWith(QByteArrayLiteral("MM\0*"))))
        return std::nullopt;
    const auto read = [little](const uchar* bytes, int count) {
        return little ? littleEndian(bytes, count) : bigEndian(bytes, count);
    };
    const quint32 directory = read(reinterpret_cast<const uchar*>(head.constData()) + 4, 4);
    if (!file.seek(start + qint64(directory)))
        return std::nullopt;
    const QByteArray countBytes = file.read(2);
    if (countBytes.size() != 2)
        return std::nullopt;
    const quint32 count = read(reinterpret_cast<const uchar*>(countBytes.constData()), 2);
    const QByteArray entries = file.read(qint64(count) * 12); // at most 768 KiB
    qint64 width = -1, height = -1;
    for (qsizetype at = 0; at + 12 <= entries.size(); at += 12) {
        const auto* entry = reinterpret_cast<const uchar*>(entries.constData()) + at;
        const quint32 tag = read(entry, 2), type = read(entry + 2, 2);
        if ((tag != 256 && tag != 257) || (type != 3 && type != 4))
            continue;
        const qint64 value = type == 3 ? read(entry + 8, 2) : read(entry + 8, 4);
        (tag == 256 ? width : height) = value;
    }
    if (width < 0 || height < 0)
        return std::nullopt;
    // 32-bit sizes beyond int are beyond the limit all the same.
    return QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
}

// An SVG length in pixels, rounded up: physical units at 96 dpi (librsvg's default, the larger
// of the densities it has used), font units at a 16 px font. Empty for percentages (the
// viewBox decides then) and for anything that is no length.
std::optional<qint64> svgLength(QStringView text)
{
    static const QRegularExpression length(
        QStringLiteral("^\\s*\\+?((?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*(px|in|cm|mm|pt|pc|em|ex)?\\s*$"));
    const QRegularExpressionMatch match = length.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    double value = match.capturedView(1).toDouble();
    const QStringView unit = match.capturedView(2);
    if (unit == u"in")
        value *= 96;
    else if (unit == u"cm")
        value *= 96 / 2.54;
    else if (unit == u"mm")
        value *= 96 / 25.4;
    else if (unit == u"pt")
        value *= 96.0 / 72;
    else if (unit == u"pc")
        value *= 16;
    else if (unit == u"em")
        value *= 16;
    else if (unit == u"ex")
        value *= 8;
    if (!(value >= 0))
        return std::nullopt;
    return qint64(std::ceil(std::min(value, double(INT_MAX))));
}

// The root element of an SVG document after any leading blanks, declarations, comments and
// document type: its width and height, each taken from the viewBox where it is missing or a
// percentage. Reads at most kSvgRootBytes and stops at the root element; nothing is rendered.
std::optional<QSize> svgSize(QIODevice& device)
{
    QByteArray head = device.read(kSvgRootBytes);
    // An XML reader refuses blanks before a declaration; the SVG renderer's parser gets past
    // them, so they are left out here.
    qsizetype first = head.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (first < head.size() && std::isspace(uchar(head[first])))
        ++first;
    if (first >= head.size() || head[first] != '<')
        return std::nullopt;
    QXmlStreamReader reader(head.mid(first));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != u"svg")
            return std::nullopt;
        const QXmlStreamAttributes attributes = reader.attributes();
        std::optional<qint64> width = svgLength(attributes.value(QLatin1String("width")));
        std::optional<qint64> height = svgLength(attributes.value(QLatin1String("height")));
        const QList<QStringView> box = attributes.value(QLatin1String("viewBox")).split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                          Qt::SkipEmptyParts);
        if (box.size() == 4) {
            if (!width)
                width = svgLength(box[2]);
            if (!height)
                height = svgLength(box[3]);
        }
        if (!width || !height)
            return std::nullopt;
        return QSize(int(*width), int(*height));
    }
    return std::nullopt;
}

} // namespace

bool pictureSizeAllowed(QSize size)
{
    const std::int64_t width = size.width(), height = size.height();
    return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height <= kMaxPicturePixels;
}

std::int64_t decodedPictureBytes(QSize size, QStringView chroma, int bitDepth)
{
    const std::int64_t pixels = std::int64_t(std::max(size.width(), 0)) * std::max(size.height(), 0);
    // Samples per pixel, in halves: luma and both chroma planes.
    const std::int64_t halves = chroma == u"4:4:4" ? 6 : chroma == u"4:2:2" ? 4 : 3;
    return pixels * halves * (bitDepth > 8 ? 2 : 1) / 2;
}

DecoderPictures h264DecoderPictures(int referenceFrames)
{
    const int references = std::clamp(referenceFrames, 1, 1024);
    return {3 + (references * 5 + 1) / 2, 6};
}

DecoderPictures hevcDecoderPictures(int decodedPictureBuffer)
{
    const int buffered = std::clamp(decodedPictureBuffer, 1, 16);
    return {(buffered * 5 + 5) / 2, 6};
}

DecoderPictures codecDecoderPictures(PictureCodec codec, DecoderThreading threading)
{
    switch (codec) {
    case PictureCodec::Vp9:
        // A VP9 decoder of unknown kind counts as the larger of the two measured.
        return threading == DecoderThreading::SharedPictures ? DecoderPictures{10, 1} : DecoderPictures{12, 5};
    case PictureCodec::Av1:
        return {19, threading == DecoderThreading::FrameThreads ? 5 : 2};
    case PictureCodec::Mpeg2:
        return {8, 1};
    case PictureCodec::Mpeg4Part2:
        return {5, 1};
    }
    return h264DecoderPictures(1);
}

int decoderThreadsWithinMemory(std::int64_t pictureBytes, DecoderPictures kept)
{
    const std::int64_t pictures = kMaxDecodedVideoBytes / std::max<std::int64_t>(pictureBytes, 1);
    if (pictures < kept.firstThread)
        return 0;
    return int(std::min<std::int64_t>(1 + (pictures - kept.firstThread) / std::max(kept.furtherThread, 1), 1024));
}

QString oversizedVideoText(QSize size, std::int64_t pictureBytes)
{
    return QStringLiteral("The video is too large to play (%1 x %2 pixels, %3 MiB a decoded picture; at most %4 MiB of "
                          "decoded pictures).")
        .arg(size.width())
        .arg(size.height())
        .arg((pictureBytes + 1024 * 1024 - 1) / (1024 * 1024))
        .arg(kMaxDecodedVideoBytes / (1024 * 1024));
}

std::optional<QSize> pictureHeaderSize(const QString& path)
{
    // The same content test that makes a file a still image for the players (special files are
    // answered from their kind, never opened). An SVG document after leading blanks is plain text
    // to the sniffer, but the players' type finder calls it a picture all the same.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (!type.name().startsWith(QLatin1String("image/")) && !type.inherits(QStringLiteral("text/plain")))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return pictureHeaderSize(file);
}

std::optional<QSize> pictureHeaderSize(QIODevice& device)
{
    const qint64 start = device.pos();
    // SVG first: Qt's own reader would parse the whole document for its size.
    if (std::optional<QSize> size = svgSize(device))
        return size;
    if (!device.seek(start))
        return std::nullopt;
    {
        QImageReader reader(&device);
        reader.setDecideFormatFromContent(true);
        // size() reads the header only (PNG IHDR, JPEG frame header, BMP and GIF headers, ...).
        if (const QSize size = reader.size(); size.isValid())
            return size;
    }
    // The players also decode WebP and TIFF, for which Qt may have no plug-in, and BMP sizes that
    // Qt's own reader refuses.
    if (!device.seek(start))
        return std::nullopt;
    const QByteArray head = device.read(32);
    if (std::optional<QSize> size = webpSize(head))
        return size;
    if (std::optional<QSize> size = bmpSize(head))
        return size;
    return tiffSize(device, start, head);
}

QString oversizedPictureMessage(const QString& path)
{
    const std::optional<QSize> size = pictureHeaderSize(path);
    if (!size || pictureSizeAllowed(*size))
        return {};
    return oversizedPictureText(*size);
}

QString oversizedPictureText(QSize size)
{
    return QStringLiteral("The picture is too large to play (%1 x %2 pixels; at most %3 pixels a side and %4 megapixels).")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPictureSide)
        .arg(kMaxPicturePixels / (1024 * 1024));
}

} // namespace plovis
