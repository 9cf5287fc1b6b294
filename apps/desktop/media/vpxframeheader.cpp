#include "media/vpxframeheader.h"

#include "media/msbbitreader_p.h"

namespace {

QString chromaOf(int subsamplingX, int subsamplingY)
{
    if (subsamplingX == 0 && subsamplingY == 0)
        return QStringLiteral("4:4:4");
    if (subsamplingX == 0 || subsamplingY == 0)
        return QStringLiteral("4:2:2");
    return QStringLiteral("4:2:0");
}

constexpr int kVp9ColorSpaceRgb = 7;

// The frames of a VP9 superframe as offsets and sizes; empty when the buffer ends in no valid
// index (then it is one frame, as the decoders take it).
struct FramePart
{
    std::size_t offset;
    std::size_t size;
};

std::vector<FramePart> superframeParts(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const std::uint8_t marker = data[size - 1];
    if ((marker & 0xe0) != 0xc0)
        return {};
    const std::size_t frames = (marker & 0x7) + 1;
    const std::size_t bytes = ((marker >> 3) & 0x3) + 1;
    const std::size_t indexSize = 2 + bytes * frames;
    if (size < indexSize || data[size - indexSize] != marker)
        return {};
    std::vector<FramePart> parts;
    const std::uint8_t* entry = data + size - indexSize + 1;
    std::size_t offset = 0;
    const std::size_t payload = size - indexSize;
    for (std::size_t i = 0; i < frames; ++i) {
        std::size_t frame = 0;
        for (std::size_t b = 0; b < bytes; ++b)
            frame |= std::size_t(entry[i * bytes + b]) << (8 * b);
        if (frame > payload - offset)
            break; // the decoders refuse the rest; the frames before it are still decoded
        parts.push_back({offset, frame});
        offset += frame;
    }
    return parts;
}

} // namespace

namespace plovis {

std::vector<VpxFrameHeader::StatedPicture> VpxFrameHeader::read(const std::uint8_t* data, std::size_t size)
{
    std::vector<StatedPicture> stated;
    if (!data)
        return stated;
    if (codec_ == Codec::Vp8) {
        readVp8(data, size, stated);
        return stated;
    }
    const std::vector<FramePart> parts = superframeParts(data, size);
    if (parts.empty())
        readVp9(data, size, stated);
    for (const FramePart& part : parts)
        readVp9(data + part.offset, part.size, stated);
    return stated;
}

void VpxFrameHeader::readVp8(const std::uint8_t* data, std::size_t size, std::vector<StatedPicture>& stated) const
{
    // Frame tag (3 bytes, bit 0 clear on key frames), start code, then width and height as 14
    // bits each with 2 bits of scaling that only the display applies.
    if (size < 10 || (data[0] & 1) != 0 || data[3] != 0x9d || data[4] != 0x01 || data[5] != 0x2a)
        return;
    const int width = (data[6] | (data[7] << 8)) & 0x3fff;
    const int height = (data[8] | (data[9] << 8)) & 0x3fff;
    stated.push_back({QSize(width, height), QStringLiteral("4:2:0"), 8});
}

void VpxFrameHeader::readVp9(const std::uint8_t* data, std::size_t size, std::vector<StatedPicture>& stated)
{
    MsbBitReader bits(data, size);
    if (bits.bits(2) != 2) // frame marker
        return;
    const int low = int(bits.bits(1));
    const int profile = (int(bits.bits(1)) << 1) | low;
    if (profile == 3)
        bits.bits(1);
    if (bits.bits(1)) // shows a frame decoded before
        return;
    const bool key = bits.bits(1) == 0;
    const bool shown = bits.bits(1) != 0;
    const bool errorResilient = bits.bits(1) != 0;
    const auto syncCode = [&] { return bits.bits(8) == 0x49 && bits.bits(8) == 0x83 && bits.bits(8) == 0x42; };
    // The layout, into the stream's state only once the whole size has been read.
    int subsamplingX = subsamplingX_, subsamplingY = subsamplingY_, bitDepth = bitDepth_;
    if (!layoutKnown_) {
        // Before any key frame: the largest layout of the profile.
        subsamplingX = subsamplingY = (profile == 1 || profile == 3) ? 0 : 1;
        bitDepth = profile >= 2 ? 12 : 8;
    }
    bool setsLayout = false;
    const auto colorConfig = [&] {
        bitDepth = profile >= 2 ? (bits.bits(1) ? 12 : 10) : 8;
        const bool rgb = bits.bits(3) == kVp9ColorSpaceRgb;
        subsamplingX = subsamplingY = 1;
        if (!rgb)
            bits.bits(1); // colour range
        if (profile == 1 || profile == 3) {
            subsamplingX = subsamplingY = 0;
            if (!rgb) {
                subsamplingX = int(bits.bits(1));
                subsamplingY = int(bits.bits(1));
            }
            bits.bits(1); // reserved
        }
        setsLayout = true;
    };
    bool statesSize = false;
    if (key) {
        if (!syncCode())
            return;
        colorConfig();
        statesSize = true;
    } else {
        const bool intraOnly = shown ? false : bits.bits(1) != 0;
        if (!errorResilient)
            bits.bits(2); // reset of the frame context
        if (intraOnly) {
            if (!syncCode())
                return;
            if (profile > 0) {
                colorConfig();
            } else {
                subsamplingX = subsamplingY = 1;
                bitDepth = 8;
                setsLayout = true;
            }
            bits.bits(8); // references refreshed
            statesSize = true;
        } else {
            bits.bits(8); // references refreshed
            for (int i = 0; i < 3; ++i)
                bits.bits(4); // reference index and sign bias
            // Found in a reference: a size already decoded, so already read here.
            statesSize = true;
            for (int i = 0; i < 3 && statesSize; ++i)
                statesSize = bits.bits(1) == 0;
        }
    }
    if (!statesSize)
        return;
    const std::uint32_t width = bits.bits(16) + 1;
    const std::uint32_t height = bits.bits(16) + 1;
    if (bits.failed())
        return;
    if (setsLayout) {
        layoutKnown_ = true;
        subsamplingX_ = subsamplingX;
        subsamplingY_ = subsamplingY;
        bitDepth_ = bitDepth;
    }
    stated.push_back({QSize(int(width), int(height)), chromaOf(subsamplingX, subsamplingY), bitDepth});
}

} // namespace plovis
