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

// Decoded pictures one software video decoder may hold for a stream: four of the largest allowed
// pictures as BGRA (1 GiB). Measured for H.264 at 8192x8192: a decoder on one thread keeps about
// three pictures and two and a half per reference picture the stream asks for (1 reference: 6
// pictures, 4: 13, 16: 41), and each further frame thread about six more. Large pictures get
// fewer frame threads, and a stream whose pictures do not fit even one thread is refused before
// its decoder opens.
inline constexpr std::int64_t kMaxDecodedVideoBytes = kMaxPicturePixels * 4 * 4;
inline constexpr int kPicturesPerDecoderThread = 6;

// Pictures a decoder on one thread keeps for a stream of this many reference pictures.
int picturesKeptForReferences(int referenceFrames);

// Bytes of one decoded picture: chroma "4:2:2" or "4:4:4" (anything else counts as 4:2:0), and
// samples of two bytes past a bit depth of 8.
std::int64_t decodedPictureBytes(QSize size, QStringView chroma, int bitDepth);
// Frame threads whose pictures fit kMaxDecodedVideoBytes; 0 when not even one thread's do. A
// stream that does not say how many reference pictures it keeps counts as one.
int decoderThreadsWithinMemory(std::int64_t pictureBytes, int referenceFrames = 1);
// The operator's message for a video whose decoded pictures do not fit.
QString oversizedVideoText(QSize size, std::int64_t pictureBytes);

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
