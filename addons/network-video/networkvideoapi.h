#pragma once

// The network video add-on's C interface: a runtime status query and a versioned table of
// eleven functions. The library never throws across it and never ends the process; failures
// are null handles, int results and NUL-terminated texts cut to the caller's buffer.

#include <cstddef>
#include <cstdint>

extern "C" {

struct NvContext;
using NvSender = void*;
using NvReceiver = void*;

// One picture in 8-bit BGRA or BGRX order.
struct NvVideoFrame
{
    const std::uint8_t* data; // first byte of the top row
    std::int32_t width;       // 1..8192
    std::int32_t height;      // 1..4320
    std::int32_t stride;      // at least 4 × width
    std::int32_t fpsN;        // at least 1
    std::int32_t fpsD;        // at least 1
    std::int32_t hasAlpha;    // non-zero: byte 3 is alpha
    std::int64_t timecode;    // 100 ns units, passed through
};

// Channel-interleaved 32-bit float samples.
struct NvAudioFrame
{
    const float* data;
    std::int32_t sampleRate; // Hz, > 0
    std::int32_t channels;   // 1..16
    std::int32_t samples;    // per channel, 1..192000
    std::int64_t timecode;   // 100 ns units, passed through
};

using NvSourceCallback = void (*)(void* user, const char* utf8Name);
using NvVideoCallback = void (*)(void* user, const NvVideoFrame* frame);
using NvAudioCallback = void (*)(void* user, const NvAudioFrame* frame);

struct NetworkVideoApi
{
    std::uint32_t version; // 2
    std::uint32_t size;    // 104
    const char* id;        // "orvane-network-video-addon"
    NvContext* (*nvCreateContext)(char* errorText, std::uint32_t errorTextSize);
    void (*nvDestroyContext)(NvContext* context);
    std::int32_t (*nvEnumerateSources)(NvContext* context, NvSourceCallback callback, void* user);
    NvSender (*nvCreateSender)(NvContext* context, const char* utf8Name);
    void (*nvDestroySender)(NvContext* context, NvSender sender);
    const char* (*nvSenderSourceName)(NvContext* context, NvSender sender);
    void (*nvSendVideo)(NvContext* context, NvSender sender, const NvVideoFrame* frame);
    void (*nvSendAudio)(NvContext* context, NvSender sender, const NvAudioFrame* frame);
    NvReceiver (*nvCreateReceiver)(NvContext* context, const char* sourceName, std::int32_t audioOnly);
    void (*nvDestroyReceiver)(NvContext* context, NvReceiver receiver);
    std::int32_t (*nvCapture)(NvContext* context, NvReceiver receiver, std::int32_t audio, NvVideoCallback videoCallback,
                              NvAudioCallback audioCallback, void* user, std::uint32_t timeoutMs);
};

// The two exports.
using NvGetApiFunction = const NetworkVideoApi* (*)(std::int32_t version);
using NvRuntimeStatusFunction = std::int32_t (*)(char* message, std::uint32_t messageSize);
const NetworkVideoApi* plovis_network_video_get_api(std::int32_t version);
std::int32_t plovis_addon_runtime_status_v1(char* message, std::uint32_t messageSize);

} // extern "C"

static_assert(sizeof(void*) == 8, "the add-on's records are laid out for 64-bit pointers");
static_assert(sizeof(NvVideoFrame) == 40 && offsetof(NvVideoFrame, width) == 8 && offsetof(NvVideoFrame, stride) == 16
              && offsetof(NvVideoFrame, hasAlpha) == 28 && offsetof(NvVideoFrame, timecode) == 32);
static_assert(sizeof(NvAudioFrame) == 32 && offsetof(NvAudioFrame, sampleRate) == 8
              && offsetof(NvAudioFrame, samples) == 16 && offsetof(NvAudioFrame, timecode) == 24);
static_assert(sizeof(NetworkVideoApi) == 104 && offsetof(NetworkVideoApi, id) == 8
              && offsetof(NetworkVideoApi, nvCreateContext) == 16 && offsetof(NetworkVideoApi, nvCapture) == 96);

enum NdiRuntimeStatus : std::int32_t {
    NdiRuntimeReady = 0,
    NdiRuntimeMissing = 1,
    NdiRuntimeIncompatible = 2,
    NdiRuntimeInitializationFailed = 3,
};
