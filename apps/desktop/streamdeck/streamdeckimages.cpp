/*
 * Turns a rendered picture into the bytes of one key or display image. A key image is scaled to
 * the family's square and rotated, then either mirrored and packed as a BMP or passed with its
 * mirror flags to the JPEG encoder, which applies them while reading rows. A display image takes
 * the JPEG path without rotation. All JPEG work ends in compressJpeg, whose failures come back as
 * empty bytes and share one warning per process.
 */
#include "streamdeck/streamdeckimages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A BMP's 14-byte file header plus its 40-byte info header; the pixels start right after them.
constexpr int kBmpHeaderBytes = 54;

// Least significant byte first: 54 over four bytes becomes 36 00 00 00 in hex. The array must
// already hold offset + size bytes.
void putLe(QByteArray& bytes, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QImage scaledTo(const QImage& image, const QSize& size)
{
    if (image.size() == size)
        return image;
    // The aspect ratio is given up so that the result has exactly the asked size; a picture of
    // another shape is stretched, not cropped.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void warnJpegFailureOnce(const QString& reason)
{
    // One flag for every caller: after the first failure, whether from the encoder or from a
    // buffer, later ones are silent.
    static std::atomic_bool warned = false;
    if (!warned.exchange(true))
        qWarning().noquote() << "STREAMDECK JPEG encoding failed:" << reason;
}

struct JpegErrors
{
    // Must stay the first member: jpegFailed casts libjpeg's pointer to this manager back to the
    // whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf failed;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. libjpeg expects it not to return, so
// it keeps the message and jumps back to the setjmp in compressJpeg.
void jpegFailed(j_common_ptr compressor)
{
    auto* errors = reinterpret_cast<JpegErrors*>(compressor->err);
    (*compressor->err->format_message)(compressor, errors->message);
    std::longjmp(errors->failed, 1);
}

// libjpeg-turbo at quality 90, fed the 32-bit rows as they lie (no converted copy) and mirrored
// as the rows are fed (no mirrored copy): the two copies and Qt's writer had cost a key image as
// much as the compression. Empty on failure, with the library's message.
QByteArray compressJpeg(const QImage& picture, bool mirrorHorizontal, bool mirrorVertical, QString* error)
{
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    // Holds one reversed row, and stays empty when rows can be read in place. It is built before
    // setjmp because a longjmp must not skip a destructor.
    std::vector<quint32> reversed(mirrorHorizontal ? std::size_t(width) : 0);
    jpeg_compress_struct compressor{};
    JpegErrors errors{};
    compressor.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Zero on the first pass; an error in any libjpeg call below lands here again with 1. It is
    // set up before jpeg_create_compress, since that call can fail too.
    if (setjmp(errors.failed)) {
        jpeg_destroy_compress(&compressor);
        std::free(buffer);
        *error = QString::fromLocal8Bit(errors.message);
        return {};
    }
    jpeg_create_compress(&compressor);
    // With a null buffer and size 0 libjpeg allocates the memory itself and grows it as needed;
    // freeing it falls to this function.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = JDIMENSION(width);
    compressor.image_height = JDIMENSION(height);
    compressor.input_components = 4;
    compressor.in_color_space = JCS_EXT_BGRX; // QImage::Format_RGB32 in memory, little-endian
    // Has to follow in_color_space, from which it derives the JPEG's own colour space, and precede
    // the quality, which it would otherwise reset.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        const int y = int(compressor.next_scanline);
        // With 72 rows mirrored vertically, scanline 0 reads row 71 and scanline 71 reads row 0.
        const auto* source = reinterpret_cast<const quint32*>(rgb.constScanLine(mirrorVertical ? height - 1 - y : y));
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<quint32*>(source));
        if (mirrorHorizontal) {
            // Swaps whole 32-bit pixels, so the channel order inside each pixel is kept.
            std::reverse_copy(source, source + width, reversed.begin());
            row = reinterpret_cast<JSAMPROW>(reversed.data());
        }
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Flushes the last bytes and settles `buffer` and `size`, so it comes before the copy below.
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray encodeJpegMirrored(const QImage& image, bool mirrorHorizontal, bool mirrorVertical)
{
    QString error;
    const QByteArray bytes = compressJpeg(image, mirrorHorizontal, mirrorVertical, &error);
    if (bytes.isEmpty())
        warnJpegFailureOnce(error);
    return bytes;
}

} // namespace

QImage transformDeckImage(const QImage& image, int rotation, bool mirrorHorizontal, bool mirrorVertical)
{
    QImage result = image;
    if (rotation % 360 != 0) {
        // QTransform rotates clockwise on screen for a positive angle (y points down).
        result = result.transformed(QTransform().rotate(-rotation), Qt::FastTransformation);
    }
    // After the rotation, as the family table means it: around a quarter turn, mirroring first
    // would flip the other axis.
    if (mirrorHorizontal || mirrorVertical)
        result = result.mirrored(mirrorHorizontal, mirrorVertical);
    return result;
}

QByteArray encodeKeyImage(const StreamDeckFamily& family, const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage sized = scaledTo(image, QSize(family.keyImageSize, family.keyImageSize));
    if (family.imageFormat != StreamDeckImageFormat::Jpeg)
        return encodeBmpImage(
            transformDeckImage(sized, family.rotation, family.mirrorHorizontal, family.mirrorVertical));
    // Rotated here, mirrored as the encoder reads the rows.
    return encodeJpegMirrored(transformDeckImage(sized, family.rotation, false, false), family.mirrorHorizontal,
                              family.mirrorVertical);
}

QByteArray encodeLcdImage(const StreamDeckFamily& family, const QImage& image)
{
    if (family.lcdSize.isEmpty() || image.isNull())
        return {};
    // One flag serves both axes, which amounts to a half turn of the display image.
    return encodeJpegMirrored(scaledTo(image, family.lcdSize), family.lcdMirrored, family.lcdMirrored);
}

QByteArray plovis::streamDeck::encodeJpegInto(const QImage& image, QBuffer& buffer)
{
    if (image.isNull())
        return {};
    const QByteArray bytes = encodeJpegMirrored(image, false, false);
    if (bytes.isEmpty())
        return {};
    // A buffer that is already open is written at its current position; a short write counts as a
    // failure.
    if ((!buffer.isOpen() && !buffer.open(QIODevice::WriteOnly)) || buffer.write(bytes) != bytes.size()) {
        warnJpegFailureOnce(buffer.errorString());
        return {};
    }
    return buffer.data();
}

QByteArray encodeJpegImage(const QImage& image)
{
    if (image.isNull())
        return {};
    return encodeJpegMirrored(image, false, false);
}

QByteArray encodeBmpImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // BMP rows are padded to a multiple of 4 bytes: 79 pixels take 237 bytes and a stride of 240,
    // 80 pixels exactly 240.
    const int stride = (3 * width + 3) / 4 * 4;
    const quint32 pixelBytes = quint32(stride) * quint32(height);
    // Zero-filled, so row padding and the header fields not written below stay 0. An 80 x 80
    // picture gives 54 + 19200 = 19254 bytes.
    QByteArray bytes(kBmpHeaderBytes + qsizetype(pixelBytes), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLe(bytes, 2, kBmpHeaderBytes + pixelBytes, 4);
    putLe(bytes, 10, kBmpHeaderBytes, 4);
    putLe(bytes, 14, 40, 4);
    putLe(bytes, 18, quint32(width), 4);
    putLe(bytes, 22, quint32(height), 4);
    putLe(bytes, 26, 1, 2);
    putLe(bytes, 28, 24, 2);
    putLe(bytes, 34, pixelBytes, 4);
    putLe(bytes, 38, 2835, 4);
    putLe(bytes, 42, 2835, 4);
    for (int r = 0; r < height; ++r) {
        // A positive height in the header means the bottom row is stored first.
        const uchar* source = rgb.constScanLine(height - 1 - r);
        char* target = bytes.data() + kBmpHeaderBytes + qsizetype(r) * stride;
        for (int x = 0; x < width; ++x) {
            // RGB888 holds red, green, blue; BMP wants blue, green, red.
            target[3 * x] = static_cast<char>(source[3 * x + 2]);
            target[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
            target[3 * x + 2] = static_cast<char>(source[3 * x]);
        }
    }
    return bytes;
}

bool streamDeckJpegWriterAvailable()
{
    static const bool available = [] {
        const bool found = QImageWriter::supportedImageFormats().contains("jpeg");
        if (!found)
            qWarning().noquote() << "STREAMDECK JPEG writer plug-in missing: key images cannot be sent";
        return found;
    }();
    return available;
}
