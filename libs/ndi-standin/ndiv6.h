#pragma once

// The function table of the network video runtime as the add-on uses it: only the members the
// add-on calls, each with the records it passes. Field order and enum values are this
// project's own; the add-on and the stand-in runtime both compile against this header.

#include <cstdint>

namespace plovis::ndi {

struct Source
{
    const char* p_ndi_name = nullptr; // full name "HOST (name)"
    const char* p_url_address = nullptr;
};

struct FindCreate
{
    bool show_local_sources = true;
    const char* p_groups = nullptr;
    const char* p_extra_ips = nullptr;
};

struct SendCreate
{
    const char* p_ndi_name = nullptr;
    const char* p_groups = nullptr;
    bool clock_video = false;
    bool clock_audio = false;
};

constexpr std::uint32_t fourCc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16
        | std::uint32_t(std::uint8_t(d)) << 24;
}
constexpr std::uint32_t kFourCcBgra = fourCc('B', 'G', 'R', 'A');
constexpr std::uint32_t kFourCcBgrx = fourCc('B', 'G', 'R', 'X');

enum FrameFormat : int { FrameFormatInterleaved = 0, FrameFormatProgressive = 1 };
enum ColorFormat : int { ColorFormatBgrxBgra = 0 };
enum Bandwidth : int { BandwidthAudioOnly = 10, BandwidthHighest = 100 };
enum FrameType : int { FrameTypeNone = 0, FrameTypeVideo = 1, FrameTypeAudio = 2, FrameTypeMetadata = 3,
                       FrameTypeError = 4, FrameTypeStatusChange = 100 };

struct VideoFrameV2
{
    int xres = 0;
    int yres = 0;
    std::uint32_t FourCC = 0;
    int frame_rate_N = 0;
    int frame_rate_D = 0;
    float picture_aspect_ratio = 0.0f;
    int frame_format_type = FrameFormatProgressive;
    std::int64_t timecode = 0;
    std::uint8_t* p_data = nullptr;
    int line_stride_in_bytes = 0;
    const char* p_metadata = nullptr;
    std::int64_t timestamp = 0;
};

// Planar float audio: channel c starts at byte c × channel_stride_in_bytes of p_data.
struct AudioFrameV2
{
    int sample_rate = 0;
    int no_channels = 0;
    int no_samples = 0;
    std::int64_t timecode = 0;
    float* p_data = nullptr;
    int channel_stride_in_bytes = 0;
    const char* p_metadata = nullptr;
    std::int64_t timestamp = 0;
};

struct RecvCreateV3
{
    Source source_to_connect_to;
    int color_format = ColorFormatBgrxBgra;
    int bandwidth = BandwidthHighest;
    bool allow_video_fields = false;
    const char* p_ndi_recv_name = nullptr;
};

using FindInstance = void*;
using SendInstance = void*;
using RecvInstance = void*;

struct V6
{
    bool (*initialize)();
    void (*destroy)();
    FindInstance (*find_create_v2)(const FindCreate* settings);
    void (*find_destroy)(FindInstance finder);
    const Source* (*find_get_current_sources)(FindInstance finder, std::uint32_t* count);
    SendInstance (*send_create)(const SendCreate* settings);
    void (*send_destroy)(SendInstance sender);
    const Source* (*send_get_source_name)(SendInstance sender);
    void (*send_send_video_v2)(SendInstance sender, const VideoFrameV2* frame);
    void (*send_send_audio_v2)(SendInstance sender, const AudioFrameV2* frame);
    RecvInstance (*recv_create_v3)(const RecvCreateV3* settings);
    void (*recv_destroy)(RecvInstance receiver);
    int (*recv_capture_v2)(RecvInstance receiver, VideoFrameV2* video, AudioFrameV2* audio, void* metadata,
                           std::uint32_t timeoutMs);
    void (*recv_free_video_v2)(RecvInstance receiver, const VideoFrameV2* frame);
    void (*recv_free_audio_v2)(RecvInstance receiver, const AudioFrameV2* frame);
};

// The runtime's one entry point, looked up by name.
using LoadFunction = const V6* (*)();
constexpr const char* kLoadFunctionName = "NDIlib_v6_load";

} // namespace plovis::ndi
