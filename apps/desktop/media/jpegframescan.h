#pragma once

// The frame headers of a JPEG byte stream, read as the bytes arrive: a still picture in chunks,
// or a Motion-JPEG stream of many pictures, each with a frame header of its own (a container's
// header need not tell the truth about them). Segments are skipped by their length, however
// long, so the frame header behind megabytes of metadata costs no more than one right after the
// start of the image; only the compressed data is scanned, for the next marker.

#include <QSize>

#include <cstdint>
#include <optional>

namespace plovis {

class JpegFrameScan
{
public:
    // Reads the next bytes of the stream. Stops at the first frame header beyond the picture
    // size limit and reads nothing more once it has found one.
    void feed(const std::uint8_t* data, std::size_t size);

    // The size the first frame header beyond the limit states; empty while none has come.
    std::optional<QSize> refusedSize() const { return refused_; }

    // Forgets a part-read segment: the stream goes on elsewhere (a seek) or the next bytes are a
    // picture of their own (framed input).
    void restart();

    // Frame headers read so far.
    std::int64_t frames() const { return frames_; }

private:
    enum class State { Marker, MarkerCode, Length, FrameHeader, Skip };

    State state_ = State::Marker;
    // Between an end of image and the next start of image, only a start of image counts, as
    // for the decoders: trailing bytes after a picture are no segment of the next one.
    bool inImage_ = false;
    std::uint8_t marker_ = 0;
    std::uint32_t length_ = 0;     // the segment's length, then what is left of its body
    std::uint8_t field_[5] = {};   // precision, height, width of a frame header
    int fieldBytes_ = 0;
    int lengthBytes_ = 0;
    std::int64_t frames_ = 0;
    std::optional<QSize> refused_;
};

} // namespace plovis
