#pragma once

// Picture files whose header states any size without the pixels behind it: a 20000x20000 PNG
// of a few hundred bytes. Only the header is right; decoding such a file fails or allocates the
// stated size, which is what the size limit keeps from happening.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace plovis::test {

// "png", "bmp", "gif", "jpeg", "webp" (extended header), "tiff" (little-endian) and "tiff-be".
QStringList pictureHeaderFormats();

// A file of the format whose header states width x height (GIF and JPEG: at most 65535). Also
// "webp-lossless" and "webp-lossy", whose headers hold at most 16383 a side, and
// "jpeg-progressive".
QByteArray pictureWithStatedSize(const QString& format, int width, int height);

// A 1-bit grey PNG with all its rows (zeros, a few bytes per thousand pixels): a decoder really
// writes width x height bytes for it.
QByteArray decodablePng(int width, int height);

// A 16-bit RGB PNG of one colour with all its rows, a few bytes per thousand pixels on disk:
// Qt decodes it whole at 8 bytes a pixel before scaling it.
QByteArray deepPng(int width, int height, QColor colour);

// An SVG document of a few hundred bytes whose root element states width x height, after
// `leadingBlanks` spaces (a sniffer then calls it plain text). The root's attributes are
// `sizeAttributes` when given (units, a viewBox, ...).
QByteArray svgWithStatedSize(int width, int height, int leadingBlanks = 0, const QByteArray& sizeAttributes = {});

// The JPEG of pictureWithStatedSize with `metadataBytes` of APP1 segments (at most 64 KiB each)
// between its start and its frame header.
QByteArray jpegBehindMetadata(int width, int height, int metadataBytes);

// Writes it; false when the file cannot be written.
bool writePictureWithStatedSize(const QString& path, const QString& format, int width, int height);

// The content behind a 1 KiB ID3v2.3 tag (one title frame and padding): a content sniffer
// calls the file "audio/mpeg", while GStreamer's tag demuxer strips the tag and passes the
// content on (a picture reaches an image decoder).
QByteArray behindId3Tag(const QByteArray& content);

} // namespace plovis::test
