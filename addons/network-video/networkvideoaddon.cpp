// The add-on's two exports and the eleven operations of its table, each mapped onto the
// runtime's function table. Every entry point catches everything: nothing may unwind into a
// caller that knows only C.

#include "networkvideoapi.h"
#include "ndiruntime.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using plovis::networkvideo::NdiRuntime;
namespace ndi = plovis::ndi;

struct NvContext
{
    std::shared_ptr<NdiRuntime> runtime;
    ndi::FindInstance finder = nullptr;
};
static_assert(sizeof(NvContext) == 24);

namespace {

constexpr int kMaxWidth = 8192;
constexpr int kMaxHeight = 4320;
constexpr int kMaxChannels = 16;
constexpr int kMaxSamples = 192000;
constexpr std::uint32_t kMaxCaptureWaitMs = 100;
constexpr const char* kReceiverName = "Orvane network video input";
constexpr const char* kContextFailureText =
    "NDI Runtime 6 is unavailable. Install the x64 NDI Runtime and restart Orvane.";

void copyText(const char* text, char* buffer, std::uint32_t size)
{
    if (!buffer || size == 0)
        return;
    const std::size_t length = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

const ndi::V6* tableOf(NvContext* context)
{
    return context && context->runtime ? context->runtime->table : nullptr;
}

bool validPicture(const std::uint8_t* data, int width, int height, int stride, int fpsN, int fpsD)
{
    return data && width >= 1 && width <= kMaxWidth && height >= 1 && height <= kMaxHeight && stride >= 4 * width
        && fpsN >= 1 && fpsD >= 1;
}

bool validAudio(const float* data, int sampleRate, int channels, int samples)
{
    return data && sampleRate > 0 && channels >= 1 && channels <= kMaxChannels && samples >= 1 && samples <= kMaxSamples;
}

NvContext* nvCreateContext(char* errorText, std::uint32_t errorTextSize) noexcept
{
    try {
        auto runtime = plovis::networkvideo::acquireNdiRuntime(nullptr, nullptr);
        if (runtime) {
            auto* context = new NvContext;
            context->runtime = std::move(runtime);
            return context;
        }
    } catch (...) {
    }
    copyText(kContextFailureText, errorText, errorTextSize);
    return nullptr;
}

void nvDestroyContext(NvContext* context) noexcept
{
    if (!context)
        return;
    try {
        if (context->finder && tableOf(context))
            tableOf(context)->find_destroy(context->finder);
        plovis::networkvideo::releaseNdiRuntime(context->runtime);
    } catch (...) {
    }
    delete context;
}

std::int32_t nvEnumerateSources(NvContext* context, NvSourceCallback callback, void* user) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table)
            return 0;
        if (!context->finder) {
            const ndi::FindCreate settings{true, nullptr, nullptr};
            context->finder = table->find_create_v2(&settings);
            if (!context->finder)
                return 0;
        }
        std::uint32_t count = 0;
        const ndi::Source* sources = table->find_get_current_sources(context->finder, &count);
        for (std::uint32_t i = 0; sources && i < count; ++i) {
            if (sources[i].p_ndi_name && callback)
                callback(user, sources[i].p_ndi_name);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

NvSender nvCreateSender(NvContext* context, const char* utf8Name) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table)
            return nullptr;
        const ndi::SendCreate settings{utf8Name, nullptr, false, false};
        return table->send_create(&settings);
    } catch (...) {
        return nullptr;
    }
}

void nvDestroySender(NvContext* context, NvSender sender) noexcept
{
    try {
        if (const ndi::V6* table = tableOf(context); table && sender)
            table->send_destroy(sender);
    } catch (...) {
    }
}

const char* nvSenderSourceName(NvContext* context, NvSender sender) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table || !sender)
            return nullptr;
        const ndi::Source* source = table->send_get_source_name(sender);
        return source ? source->p_ndi_name : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void nvSendVideo(NvContext* context, NvSender sender, const NvVideoFrame* frame) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table || !sender || !frame
            || !validPicture(frame->data, frame->width, frame->height, frame->stride, frame->fpsN, frame->fpsD))
            return;
        ndi::VideoFrameV2 video;
        video.xres = frame->width;
        video.yres = frame->height;
        video.FourCC = frame->hasAlpha ? ndi::kFourCcBgra : ndi::kFourCcBgrx;
        video.frame_rate_N = frame->fpsN;
        video.frame_rate_D = frame->fpsD;
        video.picture_aspect_ratio = float(frame->width) / float(frame->height);
        video.frame_format_type = ndi::FrameFormatProgressive;
        video.timecode = frame->timecode;
        video.p_data = const_cast<std::uint8_t*>(frame->data);
        video.line_stride_in_bytes = frame->stride;
        table->send_send_video_v2(sender, &video);
    } catch (...) {
    }
}

void nvSendAudio(NvContext* context, NvSender sender, const NvAudioFrame* frame) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table || !sender || !frame || !validAudio(frame->data, frame->sampleRate, frame->channels, frame->samples))
            return;
        const std::size_t channels = std::size_t(frame->channels);
        const std::size_t samples = std::size_t(frame->samples);
        std::vector<float> planar(channels * samples);
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t s = 0; s < samples; ++s)
                planar[c * samples + s] = frame->data[s * channels + c];
        ndi::AudioFrameV2 audio;
        audio.sample_rate = frame->sampleRate;
        audio.no_channels = frame->channels;
        audio.no_samples = frame->samples;
        audio.timecode = frame->timecode;
        audio.p_data = planar.data();
        audio.channel_stride_in_bytes = frame->samples * 4;
        table->send_send_audio_v2(sender, &audio);
    } catch (...) {
    }
}

NvReceiver nvCreateReceiver(NvContext* context, const char* sourceName, std::int32_t audioOnly) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table || !sourceName)
            return nullptr;
        ndi::RecvCreateV3 settings;
        settings.source_to_connect_to = {sourceName, nullptr};
        settings.color_format = ndi::ColorFormatBgrxBgra;
        settings.bandwidth = audioOnly ? ndi::BandwidthAudioOnly : ndi::BandwidthHighest;
        settings.allow_video_fields = false;
        settings.p_ndi_recv_name = kReceiverName;
        return table->recv_create_v3(&settings);
    } catch (...) {
        return nullptr;
    }
}

void nvDestroyReceiver(NvContext* context, NvReceiver receiver) noexcept
{
    try {
        if (const ndi::V6* table = tableOf(context); table && receiver)
            table->recv_destroy(receiver);
    } catch (...) {
    }
}

std::int32_t deliverVideo(const ndi::VideoFrameV2& video, NvVideoCallback callback, void* user)
{
    const bool knownLayout = video.FourCC == ndi::kFourCcBgra || video.FourCC == ndi::kFourCcBgrx;
    // The runtime's picture is held to the limits a sender is held to.
    if (!callback || !knownLayout
        || !validPicture(video.p_data, video.xres, video.yres, video.line_stride_in_bytes, video.frame_rate_N,
                         video.frame_rate_D))
        return 0;
    const NvVideoFrame frame{video.p_data, video.xres, video.yres, video.line_stride_in_bytes, video.frame_rate_N,
                             video.frame_rate_D, video.FourCC == ndi::kFourCcBgra ? 1 : 0, video.timecode};
    callback(user, &frame);
    return 1;
}

std::int32_t deliverAudio(const ndi::AudioFrameV2& audio, NvAudioCallback callback, void* user)
{
    if (!callback || !validAudio(audio.p_data, 1, audio.no_channels, audio.no_samples)
        || std::int64_t(audio.channel_stride_in_bytes) < std::int64_t(audio.no_samples) * 4)
        return 0;
    const std::size_t channels = std::size_t(audio.no_channels);
    const std::size_t samples = std::size_t(audio.no_samples);
    const auto* planes = reinterpret_cast<const std::uint8_t*>(audio.p_data);
    std::vector<float> interleaved(channels * samples);
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t s = 0; s < samples; ++s)
            std::memcpy(&interleaved[s * channels + c], planes + c * std::size_t(audio.channel_stride_in_bytes) + s * 4, 4);
    const NvAudioFrame frame{interleaved.data(), audio.sample_rate, audio.no_channels, audio.no_samples, audio.timecode};
    callback(user, &frame);
    return 1;
}

std::int32_t nvCapture(NvContext* context, NvReceiver receiver, std::int32_t audio, NvVideoCallback videoCallback,
                       NvAudioCallback audioCallback, void* user, std::uint32_t timeoutMs) noexcept
{
    try {
        const ndi::V6* table = tableOf(context);
        if (!table || !receiver)
            return 0;
        ndi::VideoFrameV2 video;
        ndi::AudioFrameV2 sound;
        const int type = table->recv_capture_v2(receiver, audio ? nullptr : &video, audio ? &sound : nullptr, nullptr,
                                                std::min(timeoutMs, kMaxCaptureWaitMs));
        if (type == ndi::FrameTypeVideo) {
            std::int32_t result = 0;
            try {
                result = deliverVideo(video, videoCallback, user);
            } catch (...) {
            }
            table->recv_free_video_v2(receiver, &video);
            return result;
        }
        if (type == ndi::FrameTypeAudio) {
            std::int32_t result = 0;
            try {
                result = deliverAudio(sound, audioCallback, user);
            } catch (...) {
            }
            table->recv_free_audio_v2(receiver, &sound);
            return result;
        }
        return type == ndi::FrameTypeError ? -1 : 0;
    } catch (...) {
        return 0;
    }
}

const NetworkVideoApi kApi = {
    2,
    sizeof(NetworkVideoApi),
    "orvane-network-video-addon",
    nvCreateContext,
    nvDestroyContext,
    nvEnumerateSources,
    nvCreateSender,
    nvDestroySender,
    nvSenderSourceName,
    nvSendVideo,
    nvSendAudio,
    nvCreateReceiver,
    nvDestroyReceiver,
    nvCapture,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const NetworkVideoApi* plovis_network_video_get_api(std::int32_t version)
{
    return version == 2 ? &kApi : nullptr;
}

extern "C" __attribute__((visibility("default"))) std::int32_t plovis_addon_runtime_status_v1(char* message,
                                                                                              std::uint32_t messageSize)
{
    int status = 3;
    copyText("", message, messageSize);
    try {
        std::string text;
        auto runtime = plovis::networkvideo::acquireNdiRuntime(&status, &text);
        copyText(text.c_str(), message, messageSize);
        plovis::networkvideo::releaseNdiRuntime(runtime);
        return status;
    } catch (...) {
        copyText("", message, messageSize);
        return 3;
    }
}
