#pragma once

// The stand-in runtime's frames on a loopback TCP connection: a fixed 48-byte little-endian
// header, then the payload. Video rows travel packed (stride 4 × width); audio travels planar
// (channel after channel, samples × 4 bytes each). Every header is checked before the payload
// is allocated, so a hostile or broken peer costs at most one bounded frame.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plovis::ndi::wire {

constexpr std::uint32_t kFrameMagic = 0x464e564f; // "OVNF"
constexpr std::uint32_t kHelloMagic = 0x484e564f; // "OVNH"
constexpr std::size_t kHeaderBytes = 48;
constexpr std::size_t kHelloBytes = 8;

constexpr int kMaxWidth = 8192;
constexpr int kMaxHeight = 4320;
constexpr std::uint64_t kMaxVideoBytes = std::uint64_t(kMaxWidth) * kMaxHeight * 4;
constexpr int kMaxChannels = 16;
constexpr int kMaxSamples = 192000;
constexpr std::uint64_t kMaxAudioBytes = std::uint64_t(kMaxChannels) * kMaxSamples * 4;

enum class Kind : std::uint32_t { Video = 1, Audio = 2 };

struct FrameHeader
{
    Kind kind = Kind::Video;
    // video: width, height, fourcc, fpsN, fpsD; audio: sampleRate, channels, samples
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t fourcc = 0;
    std::int32_t fpsN = 0;
    std::int32_t fpsD = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    std::int64_t timecode = 0;
    std::uint64_t payloadBytes = 0;
};

enum class ParseResult { Ok, Truncated, BadMagic, BadKind, OutOfRange, LengthMismatch };

// Checks one header; `payloadBytes` is only trusted when the result is Ok.
ParseResult parseFrameHeader(const std::uint8_t* bytes, std::size_t size, FrameHeader& header);

// A whole frame (header and payload) for the given picture or planar audio.
std::vector<std::uint8_t> encodeVideo(int width, int height, int stride, std::uint32_t fourcc, int fpsN, int fpsD,
                                      std::int64_t timecode, const std::uint8_t* data);
std::vector<std::uint8_t> encodeAudio(int sampleRate, int channels, int samples, int channelStrideBytes,
                                      std::int64_t timecode, const float* planar);

// The receiver's first bytes: magic and whether it wants audio only.
void encodeHello(std::uint8_t (&bytes)[kHelloBytes], bool audioOnly);
bool parseHello(const std::uint8_t* bytes, std::size_t size, bool& audioOnly);

} // namespace plovis::ndi::wire
