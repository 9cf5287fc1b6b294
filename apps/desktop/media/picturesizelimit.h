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
// pictures as BGRA (1 GiB). Large pictures get fewer frame threads, and a stream whose pictures do
// not fit even one thread is refused before its decoder opens.
inline constexpr std::int64_t kMaxDecodedVideoBytes = kMaxPicturePixels * 4 * 4;

// Bytes a queue of decoded pictures holds inside a guarded pipeline: two UHD pictures as BGRA, so
// a queue holds one picture of 8192x8192 where it holds two or three of UHD.
inline constexpr std::int64_t kMaxQueuedPictureBytes = std::int64_t(64) * 1024 * 1024;

// What a decoder keeps, counted in decoded pictures of the stream: on its first thread, and for
// each further frame thread.
struct DecoderPictures
{
    int firstThread = 0;
    int furtherThread = 0;
};

// H.264, measured at 8192x8192: about three pictures and two and a half per reference picture
// the stream asks for (1 reference: 6 pictures, 4: 13, 16: 41), and each further frame thread
// about six more.
DecoderPictures h264DecoderPictures(int referenceFrames);
// HEVC, measured at 4096x4096: about two and a half pictures and two and a half per picture of
// the decoded picture buffer the stream asks for (3: 10, 5: 15, 9: 25; the buffer counts the
// picture being decoded), and each further frame thread about five more.
DecoderPictures hevcDecoderPictures(int decodedPictureBuffer);

// How a decoder runs its further threads, told by the property that sets their number: frame
// threads ("max-threads", libavcodec: each holds pictures of its own), tile and row threads
// ("threads", libvpx: they share the pictures), or the frame threads of dav1d ("n-threads").
enum class DecoderThreading { None, FrameThreads, SharedPictures, Dav1d };

// The codecs counted apart from H.264 and HEVC; anything else counts as H.264 of one reference
// picture.
enum class PictureCodec { Vp9, Av1, Mpeg2, Mpeg4Part2 };

// Measured at 4096x4096 with 1, 4 and 15 threads, streams using three reference slots: VP9 in
// libvpx about 4.5 pictures whatever its threads, in libavcodec 6.5 and 4.75 for each further
// frame thread (15 threads of 12-bit 4:4:4 took 6 GiB); AV1 in libaom 14 on its one thread; MPEG-2
// in libavcodec 7 and next to nothing for its slice threads, in libmpeg2 4; MPEG-4 part 2 in
// libavcodec 4.5 and under one a frame thread. A VP9 or AV1 stream may fill all eight reference
// slots, so its decoder counts five more than measured; dav1d (not measured) counts as libaom and
// two a frame thread, the picture it decodes and the one it hands on.
DecoderPictures codecDecoderPictures(PictureCodec codec, DecoderThreading threading);

// Bytes of one decoded picture: chroma "4:2:2" or "4:4:4" (anything else counts as 4:2:0), and
// samples of two bytes past a bit depth of 8.
std::int64_t decodedPictureBytes(QSize size, QStringView chroma, int bitDepth);
// Frame threads whose pictures fit kMaxDecodedVideoBytes; 0 when not even one thread's do.
int decoderThreadsWithinMemory(std::int64_t pictureBytes, DecoderPictures kept);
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
