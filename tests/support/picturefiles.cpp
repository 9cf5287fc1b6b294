/*
 * Builds picture files byte by byte in memory. One builder per format fills in just enough
 * structure to carry the stated width and height, on top of shared helpers for byte order,
 * checksums and containers, and pictureWithStatedSize() picks the builder by format name. Two PNG
 * builders differ in that they hold every row, so they decode fully. The rest wrap content: blanks
 * before an SVG, metadata inside a JPEG, an ID3 tag before anything. Failure shows as an empty
 * array, which writePictureWithStatedSize() turns into false.
 */
#include "support/picturefiles.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <initializer_list>

#include <zlib.h>

namespace plovis::test {

namespace {

QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// Most significant byte first, the order of PNG and of "MM" TIFF files: 640 (0x280) becomes 00 00
// 02 80.
QByteArray be32(quint32 value)
{
    return bytesOf({char(value >> 24), char(value >> 16), char(value >> 8), char(value)});
}

QByteArray le32(quint32 value)
{
    return bytesOf({char(value), char(value >> 8), char(value >> 16), char(value >> 24)});
}

QByteArray le16(quint16 value)
{
    return bytesOf({char(value), char(value >> 8)});
}

quint32 crc32(const QByteArray& bytes)
{
    // Built once, on the first call: entry n is the remainder of byte n after eight shifts through
    // the reflected CRC-32 polynomial that PNG prescribes.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // PNG wants the register to start as all ones and the result inverted; without both, decoders
    // reject the chunk.
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

QByteArray png(int width, int height)
{
    // The last five bytes are bit depth 8, colour type 6 (RGBA), then the compression, filter and
    // interlace methods, all 0. Below, mid(4) drops the length that qCompress puts before the zlib
    // stream and that PNG does not know.
    const QByteArray header = be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // A zlib stream of a few zero bytes: far too little for the stated rows.
    const QByteArray pixels = qCompress(QByteArray(16, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels)
        + pngChunk("IEND", {});
}

QByteArray bmp(int width, int height)
{
    const QByteArray pixels(16, '\0');
    // File header (14 bytes) plus info header (40): the pixels start at byte 54, and with 16 bytes
    // of them the stated file size is 70.
    const quint32 offset = 14 + 40;
    // One plane of 24-bit uncompressed pixels; 2835 pixels per metre is about 72 dpi. The image
    // size field may be 0 for uncompressed data.
    QByteArray info = le32(40) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(24) + le32(0)
        + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    return QByteArray("BM", 2) + le32(offset + quint32(pixels.size())) + le32(0) + le32(offset) + info + pixels;
}

QByteArray gif(int width, int height)
{
    // Flag 0x80 announces a global table of two colours, the black and white that follow. The size
    // fields are 16 bits wide, so larger values lose their upper bits.
    const QByteArray screen = le16(quint16(width)) + le16(quint16(height)) + QByteArray("\x80\x00\x00", 3)
        + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    // The frame covers the whole screen from 0,0. After its flags come the LZW code size 2, one
    // data block of two bytes and the empty block that ends the data.
    const QByteArray image = QByteArray("\x2c", 1) + le16(0) + le16(0) + le16(quint16(width)) + le16(quint16(height))
        + QByteArray("\x00\x02\x02\x44\x01\x00", 6);
    return QByteArray("GIF89a", 6) + screen + image + QByteArray("\x3b", 1);
}

// A real 8x8 JPEG whose frame header is then made to state the size. A progressive one makes
// the decoder's library keep the coefficients of the whole stated picture before any output.
QByteArray jpeg(int width, int height, bool progressive = false)
{
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(small))
        return {};
    // Segments from the start of image on: marker, 16-bit length, body.
    for (qsizetype i = 2; i + 9 < bytes.size() && quint8(bytes[i]) == 0xff;) {
        // The walk begins behind the two-byte start marker; the loop's bound keeps the size bytes
        // up to i + 8 inside the array.
        const quint8 marker = quint8(bytes[i + 1]);
        // Start of frame, baseline (0xc0) or progressive (0xc2). Behind marker, length and one
        // precision byte come the height and then the width, both big-endian.
        if (marker == 0xc0 || marker == 0xc2) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width);
            return bytes;
        }
        // A segment's length counts its own two bytes but not the marker: a stated 16 moves on by
        // 18.
        i += 2 + ((qsizetype(quint8(bytes[i + 2])) << 8) | quint8(bytes[i + 3]));
    }
    return {};
}

QByteArray le24(quint32 value)
{
    return bytesOf({char(value), char(value >> 8), char(value >> 16)});
}

// The outer size counts from "WEBP" on, so it is the payload plus 12: four letters, the chunk name
// and the chunk's own size.
QByteArray riff(const char* chunk, const QByteArray& payload)
{
    const QByteArray body = QByteArray("WEBP", 4) + QByteArray(chunk, 4) + le32(quint32(payload.size())) + payload;
    return QByteArray("RIFF", 4) + le32(quint32(body.size())) + body;
}

// Four bytes of flags and reserved bits, then each side less one in 24 bits: 20000 is stored as
// 19999.
QByteArray webpExtended(int width, int height)
{
    return riff("VP8X", QByteArray(4, '\0') + le24(quint32(width - 1)) + le24(quint32(height - 1)));
}

QByteArray webpLossless(int width, int height)
{
    // Both sides less one, packed in 14 bits each: 640x480 gives 639 | (479 << 14). The bits above
    // stay 0 for alpha and version.
    const quint32 bits = quint32(width - 1) | (quint32(height - 1) << 14);
    return riff("VP8L", QByteArray("\x2f", 1) + le32(bits) + QByteArray(8, '\0'));
}

// A three-byte frame tag whose lowest bit 0 means a key frame, the start code 9d 01 2a, then the
// sides. The upper two bits of each 16-bit side are a scaling code, which leaves 14 for the size.
QByteArray webpLossy(int width, int height)
{
    return riff("VP8 ", QByteArray("\x00\x00\x00\x9d\x01\x2a", 6) + le16(quint16(width)) + le16(quint16(height))
                            + QByteArray(8, '\0'));
}

// One image directory holding the width (LONG) and the height (SHORT when it fits).
QByteArray tiff(int width, int height, bool little)
{
    const auto u16 = [little](quint16 v) { return little ? le16(v) : bytesOf({char(v >> 8), char(v)}); };
    const auto u32 = [little](quint32 v) { return little ? le32(v) : be32(v); };
    // An entry is tag, type (3 SHORT, 4 LONG), count 1 and a four-byte value field. A SHORT sits
    // at the field's start in either byte order, so its padding comes after it.
    const auto entry = [&](quint16 tag, quint32 value, bool shortValue) {
        return u16(tag) + u16(shortValue ? 3 : 4) + u32(1) + (shortValue ? u16(quint16(value)) + u16(0) : u32(value));
    };
    QByteArray bytes = little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
    // The directory follows the eight-byte header directly, hence offset 8. Entries must be in
    // ascending tag order: 256 is the width, 257 the height. The final zero says that no further
    // directory follows.
    bytes += u32(8) + u16(2) + entry(256, quint32(width), false) + entry(257, quint32(height), height <= 0xffff);
    return bytes + u32(0);
}

} // namespace

QByteArray decodablePng(int width, int height)
{
    // Bit depth 1, colour type 0 (grey). A row is rounded up to whole bytes: 1001 pixels take 126
    // bytes, 127 with the filter byte.
    const QByteArray header = be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x01\x00\x00\x00\x00", 5);
    // Each row: filter byte 0 and width / 8 bytes of zero bits.
    const QByteArray rows(qsizetype(height) * (1 + (qsizetype(width) + 7) / 8), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(rows, 9).mid(4))
        + pngChunk("IEND", {});
}

QByteArray deepPng(int width, int height, QColor colour)
{
    // Bit depth 16, colour type 2 (RGB without alpha).
    const QByteArray header = be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x10\x02\x00\x00\x00", 5);
    // One row (filter byte 0, then 16-bit big-endian red, green and blue), deflated as often as
    // there are rows: the whole picture is never held uncompressed.
    QByteArray row(1, '\0');
    // Writing the 8-bit value twice scales it exactly to 16 bits: 0x80 becomes 0x8080, and 255
    // becomes 65535.
    for (int x = 0; x < width; ++x)
        for (const int sample : {colour.red(), colour.green(), colour.blue()})
            row.append(char(sample)).append(char(sample));
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK)
        return {};
    QByteArray compressed;
    std::array<char, 65536> out{};
    // A completely filled buffer may mean that more output is waiting, so deflate is called again
    // until it leaves room.
    const auto pump = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(out.data(), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        // Deflate moves next_in and counts avail_in down to 0, so both are set anew for each row.
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    // Writes what deflate still holds back and the stream's checksum; without it the data would
    // end early.
    pump(Z_FINISH);
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", {});
}

// Leaves out "jpeg-progressive", "webp-lossless" and "webp-lossy", which a caller has to ask for
// by name.
QStringList pictureHeaderFormats()
{
    return {QStringLiteral("png"),  QStringLiteral("bmp"),  QStringLiteral("gif"),
            QStringLiteral("jpeg"), QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tiff-be")};
}

QByteArray pictureWithStatedSize(const QString& format, int width, int height)
{
    if (format == QLatin1String("png"))
        return png(width, height);
    if (format == QLatin1String("bmp"))
        return bmp(width, height);
    if (format == QLatin1String("gif"))
        return gif(width, height);
    if (format == QLatin1String("jpeg"))
        return jpeg(width, height);
    if (format == QLatin1String("jpeg-progressive"))
        return jpeg(width, height, true);
    if (format == QLatin1String("webp"))
        return webpExtended(width, height);
    if (format == QLatin1String("webp-lossless"))
        return webpLossless(width, height);
    if (format == QLatin1String("webp-lossy"))
        return webpLossy(width, height);
    if (format == QLatin1String("tiff") || format == QLatin1String("tiff-be"))
        return tiff(width, height, format == QLatin1String("tiff"));
    return {};
}

QByteArray svgWithStatedSize(int width, int height, int leadingBlanks, const QByteArray& sizeAttributes)
{
    // Given attributes replace both sides, so width and height then have no effect.
    const QByteArray size = sizeAttributes.isEmpty()
        ? QByteArray("width=\"") + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height) + '"'
        : sizeAttributes;
    return QByteArray(leadingBlanks, ' ') + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size
        + "><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#3060c0\"/></svg>\n";
}

QByteArray jpegBehindMetadata(int width, int height, int metadataBytes)
{
    const QByteArray picture = jpeg(width, height);
    if (picture.isEmpty())
        return {};
    QByteArray metadata;
    while (metadata.size() < metadataBytes) {
        // A segment's 16-bit length includes itself, so a body holds at most 65533 bytes, and
        // marker and length add four. For 70000 bytes the first segment takes 65537 and the second
        // 4463, with a body of 4459.
        const int body = std::min<int>(65533, metadataBytes - int(metadata.size()) - 4);
        // Fewer than four bytes are left, too few for another segment; the metadata ends up to
        // three bytes short.
        if (body < 0)
            break;
        metadata += QByteArray("\xff\xe1", 2) + char((body + 2) >> 8) + char(body + 2) + QByteArray(body, 'x');
    }
    // The first two bytes are the start marker, which has to stay in front.
    return picture.left(2) + metadata + picture.mid(2);
}

QByteArray behindId3Tag(const QByteArray& content)
{
    constexpr int kTagBytes = 1024;
    const QByteArray title("\x00" "disguised picture", 18); // encoding byte (Latin-1), then the text
    QByteArray frames = QByteArray("TIT2", 4) + be32(quint32(title.size())) + QByteArray(2, '\0') + title;
    // Pads the 28 bytes of the title frame to 1014, which with the ten-byte header makes 1024.
    frames.append(QByteArray(kTagBytes - 10 - frames.size(), '\0'));
    // The tag size in four 7-bit groups ("syncsafe"), without the 10-byte header.
    const quint32 size = quint32(frames.size());
    // The top bit of each byte stays clear: 1014 is 7 * 128 + 118, so the bytes are 00 00 07 76.
    const QByteArray sizeBytes = bytesOf({char((size >> 21) & 0x7f), char((size >> 14) & 0x7f), char((size >> 7) & 0x7f),
                                          char(size & 0x7f)});
    return QByteArray("ID3\x03\x00\x00", 6) + sizeBytes + frames + content;
}

bool writePictureWithStatedSize(const QString& path, const QString& format, int width, int height)
{
    const QByteArray bytes = pictureWithStatedSize(format, width, height);
    QFile file(path);
    // Empty bytes are refused before the file is opened, so an unknown format neither creates nor
    // truncates it.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace plovis::test
