#pragma once

// Still pictures are decoded whole: a 20000x20000 PNG becomes 1.6 GB of BGRA before the first
// frame. Every player that hands a clip file to a decoder asks here first; the size comes from
// the picture's header, nothing is decoded.

#include <QSize>
#include <QString>

class QIODevice;

#include <cstdint>
#include <optional>

namespace plovis {

// At most this many pixels a side and in all: 8192 x 8192 = 64 Mpx, 256 MiB as BGRA.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(8192) * 8192;

bool pictureSizeAllowed(QSize size);


// The size a picture file states in its header; empty when the content is not a picture or its
// header cannot be read.
std::optional<QSize> pictureHeaderSize(const QString& path);
// The same for picture bytes read from an open, seekable device from its current position on
// (a decoder's first input); the device is left at an unspecified position.
std::optional<QSize> pictureHeaderSize(QIODevice& device);

// The operator's message when the file is a picture beyond the limits; empty otherwise (also for
// a picture whose header cannot be read: its decoder reports that).
QString oversizedPictureMessage(const QString& path);
// The message for a picture of this size, whatever the size.
QString oversizedPictureText(QSize size);

} // namespace plovis
