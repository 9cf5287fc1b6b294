#include "media/av1sequenceheader.h"

#include "media/msbbitreader_p.h"

namespace {

// Variable-length unsigned: leading zeros, then as many bits.
void skipUvlc(plovis::MsbBitReader& bits)
{
    int zeros = 0;
    while (!bits.failed() && !bits.flag()) {
        if (++zeros >= 32) {
            bits.fail();
            return;
        }
    }
    bits.bits(zeros);
}

constexpr std::uint32_t kObuSequenceHeader = 1;

std::optional<plovis::Av1Sequence> readSequenceHeader(const std::uint8_t* data, std::size_t size)
{
    plovis::MsbBitReader bits(data, size);
    const std::uint32_t profile = bits.bits(3);
    bits.bits(1); // still picture
    const bool reduced = bits.flag();
    bool decoderModel = false;
    int bufferDelayBits = 0;
    if (reduced) {
        bits.bits(5); // level
    } else {
        if (bits.flag()) { // timing info
            bits.bits(32);
            bits.bits(32);
            if (bits.flag())
                skipUvlc(bits);
            decoderModel = bits.flag();
            if (decoderModel) {
                bufferDelayBits = int(bits.bits(5)) + 1;
                bits.bits(32);
                bits.bits(10); // removal time and presentation time lengths
            }
        }
        const bool initialDelay = bits.flag();
        const int points = int(bits.bits(5)) + 1;
        for (int i = 0; i < points && !bits.failed(); ++i) {
            bits.bits(12); // operating point
            if (bits.bits(5) > 7) // level
                bits.bits(1);     // tier
            if (decoderModel && bits.flag()) {
                bits.bits(bufferDelayBits);
                bits.bits(bufferDelayBits);
                bits.bits(1);
            }
            if (initialDelay && bits.flag())
                bits.bits(4);
        }
    }
    const int widthBits = int(bits.bits(4)) + 1;
    const int heightBits = int(bits.bits(4)) + 1;
    const std::int64_t width = std::int64_t(bits.bits(widthBits)) + 1;
    const std::int64_t height = std::int64_t(bits.bits(heightBits)) + 1;
    if (!reduced && bits.flag()) // frame ids
        bits.bits(7);
    bits.bits(3); // superblock size, filter intra, intra edge filter
    if (!reduced) {
        bits.bits(4); // interintra, masked compound, warped motion, dual filter
        const bool orderHint = bits.flag();
        if (orderHint)
            bits.bits(2);
        const bool screenContent = bits.flag() ? true : bits.flag();
        if (screenContent && !bits.flag())
            bits.bits(1); // integer motion vectors forced
        if (orderHint)
            bits.bits(3);
    }
    bits.bits(3); // superres, cdef, restoration
    // Colour configuration.
    const bool high = bits.flag();
    int depth = 8;
    if (profile == 2 && high)
        depth = bits.flag() ? 12 : 10;
    else if (high)
        depth = 10;
    const bool mono = profile == 1 ? false : bits.flag();
    std::uint32_t primaries = 2, transfer = 2, matrix = 2;
    if (bits.flag()) {
        primaries = bits.bits(8);
        transfer = bits.bits(8);
        matrix = bits.bits(8);
    }
    int subsamplingX = 1, subsamplingY = 1;
    if (!mono) {
        if (primaries == 1 && transfer == 13 && matrix == 0) {
            subsamplingX = subsamplingY = 0;
        } else {
            bits.bits(1); // range
            if (profile == 1) {
                subsamplingX = subsamplingY = 0;
            } else if (profile > 1) {
                if (depth == 12) {
                    subsamplingX = int(bits.bits(1));
                    subsamplingY = subsamplingX ? int(bits.bits(1)) : 0;
                } else {
                    subsamplingX = 1;
                    subsamplingY = 0;
                }
            }
        }
    }
    if (bits.failed() || width > 65536 || height > 65536)
        return std::nullopt;
    const QString chroma = subsamplingX == 0 && subsamplingY == 0 ? QStringLiteral("4:4:4")
                           : subsamplingY == 0                    ? QStringLiteral("4:2:2")
                                                                  : QStringLiteral("4:2:0");
    return plovis::Av1Sequence{QSize(int(width), int(height)), chroma, depth};
}

} // namespace

namespace plovis {

std::optional<Av1Sequence> av1SequenceHeader(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    while (data && at < size) {
        const std::uint8_t header = data[at];
        if (header & 0x80) // forbidden bit
            return std::nullopt;
        const std::uint32_t type = (header >> 3) & 0xf;
        const bool extension = header & 0x04;
        const bool sized = header & 0x02;
        std::size_t next = at + 1 + (extension ? 1 : 0);
        std::uint64_t length = 0;
        if (sized) {
            int shift = 0;
            for (;;) {
                if (next >= size || shift > 56)
                    return std::nullopt;
                const std::uint8_t byte = data[next++];
                length |= std::uint64_t(byte & 0x7f) << shift;
                shift += 7;
                if (!(byte & 0x80))
                    break;
            }
        } else {
            if (next > size)
                return std::nullopt;
            length = size - next;
        }
        if (next > size || length > size - next)
            return std::nullopt;
        if (type == kObuSequenceHeader)
            return readSequenceHeader(data + next, std::size_t(length));
        at = next + std::size_t(length);
    }
    return std::nullopt;
}

} // namespace plovis
