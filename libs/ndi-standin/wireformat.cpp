/*
 * Turns video frames, audio frames and the receiver's hello into little-endian bytes, and parses
 * hellos and frame headers back. Each encoder returns one buffer, header first and then the
 * payload with the source's stride padding removed, so the payload length follows from the header
 * fields alone. The parser relies on that: it recomputes the length and accepts only an exact
 * match. No state is kept between calls.
 */
#include "wireformat.h"

#include <cstring>

namespace plovis::ndi::wire {

namespace {

// Shifting out one byte at a time fixes the order whatever the host's own, and needs no alignment:
// 0x01020304 is stored as 04 03 02 01.
void put32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

void put64(std::uint8_t* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(at[i]) << (8 * i);
    return value;
}

std::uint64_t get64(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    // The cast comes before the shift because a byte promotes to int, which cannot be shifted by
    // 32 or more.
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(at[i]) << (8 * i);
    return value;
}

// Offsets: 0 magic, 4 kind, 8..27 five 32-bit fields, 28 reserved, 32 timecode, 40 payload bytes.
std::vector<std::uint8_t> header(Kind kind, const std::uint32_t (&fields)[5], std::int64_t timecode,
                                 std::uint64_t payloadBytes)
{
    // Sized for header and payload together, so the encoders copy straight in behind the header;
    // the zero fill also covers the reserved bytes.
    std::vector<std::uint8_t> bytes(kHeaderBytes + payloadBytes, 0);
    put32(bytes.data(), kFrameMagic);
    put32(bytes.data() + 4, std::uint32_t(kind));
    for (int i = 0; i < 5; ++i)
        put32(bytes.data() + 8 + 4 * i, fields[i]);
    put64(bytes.data() + 32, std::uint64_t(timecode));
    put64(bytes.data() + 40, payloadBytes);
    return bytes;
}

} // namespace

// Writes `out` only on Ok; after any other result the caller's header is unchanged.
ParseResult parseFrameHeader(const std::uint8_t* bytes, std::size_t size, FrameHeader& out)
{
    if (!bytes || size < kHeaderBytes)
        return ParseResult::Truncated;
    if (get32(bytes) != kFrameMagic)
        return ParseResult::BadMagic;
    FrameHeader header;
    const std::uint32_t kind = get32(bytes + 4);
    const auto field = [bytes](int i) { return std::int32_t(get32(bytes + 8 + 4 * i)); };
    header.timecode = std::int64_t(get64(bytes + 32));
    header.payloadBytes = get64(bytes + 40);
    std::uint64_t expected = 0;
    if (kind == std::uint32_t(Kind::Video)) {
        header.kind = Kind::Video;
        header.width = field(0);
        header.height = field(1);
        header.fourcc = std::uint32_t(field(2));
        header.fpsN = field(3);
        header.fpsD = field(4);
        // Fields were read as signed, so a value with its top bit set turns negative and fails
        // here, before the casts below could make it huge.
        if (header.width < 1 || header.width > kMaxWidth || header.height < 1 || header.height > kMaxHeight
            || header.fpsN < 1 || header.fpsD < 1)
            return ParseResult::OutOfRange;
        expected = std::uint64_t(header.width) * 4 * std::uint64_t(header.height);
    } else if (kind == std::uint32_t(Kind::Audio)) {
        header.kind = Kind::Audio;
        header.sampleRate = field(0);
        header.channels = field(1);
        header.samples = field(2);
        if (header.sampleRate < 1 || header.channels < 1 || header.channels > kMaxChannels || header.samples < 1
            || header.samples > kMaxSamples)
            return ParseResult::OutOfRange;
        expected = std::uint64_t(header.channels) * std::uint64_t(header.samples) * 4;
    } else {
        return ParseResult::BadKind;
    }
    // The receiver allocates and reads payloadBytes, so this match bounds both by the range
    // limits. A 1920×1080 picture must announce exactly 1920 * 4 * 1080 = 8294400 bytes.
    if (header.payloadBytes != expected)
        return ParseResult::LengthMismatch;
    out = header;
    return ParseResult::Ok;
}

// Checks nothing itself: sizes must be positive and `data` must hold `height` rows `stride` bytes
// apart, each at least width * 4 long.
std::vector<std::uint8_t> encodeVideo(int width, int height, int stride, std::uint32_t fourcc, int fpsN, int fpsD,
                                      std::int64_t timecode, const std::uint8_t* data)
{
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> bytes = header(
        Kind::Video, {std::uint32_t(width), std::uint32_t(height), fourcc, std::uint32_t(fpsN), std::uint32_t(fpsD)},
        timecode, std::uint64_t(rowBytes) * std::uint64_t(height));
    // Packs the rows: with width 2 and stride 12, row 1 is read at byte 12 and lands at payload
    // byte 8.
    for (int row = 0; row < height; ++row)
        std::memcpy(bytes.data() + kHeaderBytes + std::size_t(row) * rowBytes, data + std::size_t(row) * std::size_t(stride),
                    rowBytes);
    return bytes;
}

std::vector<std::uint8_t> encodeAudio(int sampleRate, int channels, int samples, int channelStrideBytes,
                                      std::int64_t timecode, const float* planar)
{
    const std::size_t planeBytes = std::size_t(samples) * 4;
    std::vector<std::uint8_t> bytes =
        header(Kind::Audio, {std::uint32_t(sampleRate), std::uint32_t(channels), std::uint32_t(samples), 0, 0},
               timecode, std::uint64_t(planeBytes) * std::uint64_t(channels));
    const auto* source = reinterpret_cast<const std::uint8_t*>(planar);
    // Channels stay planar but lose their gaps: 480 samples with a stride of 2048 put channel 1 at
    // payload byte 1920.
    for (int channel = 0; channel < channels; ++channel)
        std::memcpy(bytes.data() + kHeaderBytes + std::size_t(channel) * planeBytes,
                    source + std::size_t(channel) * std::size_t(channelStrideBytes), planeBytes);
    return bytes;
}

void encodeHello(std::uint8_t (&bytes)[kHelloBytes], bool audioOnly)
{
    put32(bytes, kHelloMagic);
    put32(bytes + 4, audioOnly ? 1u : 0u);
}

bool parseHello(const std::uint8_t* bytes, std::size_t size, bool& audioOnly)
{
    // The size test precedes the reads, and a flag other than 0 or 1 is rejected; `audioOnly` is
    // then left untouched.
    if (!bytes || size < kHelloBytes || get32(bytes) != kHelloMagic || get32(bytes + 4) > 1)
        return false;
    audioOnly = get32(bytes + 4) == 1;
    return true;
}

} // namespace plovis::ndi::wire
