#pragma once

// The picture sizes VP8 and VP9 frames state in their own headers, read before a decoder sees
// them: a container's or parser's size need not be its frames' (a WebM stating 64x64 may carry
// 6144x6144 frames), and libvpx and libavcodec make their picture buffers from the frame header
// before they announce anything downstream. VP9 states a size on key frames, intra-only frames
// and inter frames that take none of their references' sizes, one buffer possibly holding
// several frames behind a superframe index; VP8 on key frames only. Nothing past the first bytes
// of each frame is read; a short or malformed header states nothing.

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plovis {

class VpxFrameHeader
{
public:
    enum class Codec { Vp8, Vp9 };

    // A size one frame states, with the decoded picture's layout: chroma "4:2:0", "4:2:2" (also
    // for VP9's 4:4:0, as many samples) or "4:4:4", and the bit depth.
    struct StatedPicture
    {
        QSize size;
        QString chroma;
        int bitDepth = 8;
    };

    explicit VpxFrameHeader(Codec codec) : codec_(codec) {}

    Codec codec() const { return codec_; }

    // The sizes stated by the frames of one buffer (one frame, or a VP9 superframe), in order.
    // Key frames set the layout later inter frames decode to.
    std::vector<StatedPicture> read(const std::uint8_t* data, std::size_t size);

private:
    void readVp8(const std::uint8_t* data, std::size_t size, std::vector<StatedPicture>& stated) const;
    void readVp9(const std::uint8_t* data, std::size_t size, std::vector<StatedPicture>& stated);

    Codec codec_;
    // The VP9 stream's layout from its last key frame; before one, the largest its profile allows.
    bool layoutKnown_ = false;
    int subsamplingX_ = 1;
    int subsamplingY_ = 1;
    int bitDepth_ = 8;
};

} // namespace plovis
