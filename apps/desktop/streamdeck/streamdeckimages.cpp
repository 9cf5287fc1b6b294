#include "streamdeck/streamdeckimages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTransform>
#include <QtDebug>

#include <atomic>

namespace {

constexpr int kBmpHeaderBytes = 54;

void putLe(QByteArray& bytes, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QImage scaledTo(const QImage& image, const QSize& size)
{
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage transformDeckImage(const QImage& image, int rotation, bool mirrorHorizontal, bool mirrorVertical)
{
    QImage result = image;
    if (rotation % 360 != 0) {
        // QTransform rotates clockwise on screen for a positive angle (y points down).
        result = result.transformed(QTransform().rotate(-rotation), Qt::FastTransformation);
    }
    if (mirrorHorizontal || mirrorVertical)
        result = result.mirrored(mirrorHorizontal, mirrorVertical);
    return result;
}

QByteArray encodeKeyImage(const StreamDeckFamily& family, const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage sized = scaledTo(image, QSize(family.keyImageSize, family.keyImageSize));
    const QImage shown = transformDeckImage(sized, family.rotation, family.mirrorHorizontal,
                                            family.mirrorVertical);
    return family.imageFormat == StreamDeckImageFormat::Jpeg ? encodeJpegImage(shown) : encodeBmpImage(shown);
}

QByteArray encodeLcdImage(const StreamDeckFamily& family, const QImage& image)
{
    if (family.lcdSize.isEmpty() || image.isNull())
        return {};
    QImage shown = scaledTo(image, family.lcdSize);
    if (family.lcdMirrored)
        shown = shown.mirrored(true, true);
    return encodeJpegImage(shown);
}

QByteArray plovis::streamDeck::encodeJpegInto(const QImage& image, QBuffer& buffer)
{
    if (image.isNull())
        return {};
    static std::atomic_bool warned = false;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) {
        if (!warned.exchange(true))
            qWarning().noquote() << "STREAMDECK JPEG encoding failed:" << writer.errorString();
        return {};
    }
    return buffer.data();
}

QByteArray encodeJpegImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return plovis::streamDeck::encodeJpegInto(image, buffer);
}

QByteArray encodeBmpImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    const int stride = (3 * width + 3) / 4 * 4;
    const quint32 pixelBytes = quint32(stride) * quint32(height);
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
        const uchar* source = rgb.constScanLine(height - 1 - r);
        char* target = bytes.data() + kBmpHeaderBytes + qsizetype(r) * stride;
        for (int x = 0; x < width; ++x) {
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
