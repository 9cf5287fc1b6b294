// The decks' conversion of a decoded 1920x1080 I420 picture to the compositor's BGRA: the
// program's `plovisupload` against GStreamer's `videoconvert` (its default, one thread) doing the
// same, each in a pipeline fed the same picture from an app source into a fake sink. "CPU" is
// the process's CPU time per frame, all threads counted; each of three rounds runs both, and
// the counters are the medians (the ratio the median of the rounds' own ratios).
//
// BM_LibyuvI420To1080pBgraByDestinationNoPeer: libyuv's I420 to BGRA alone, as the upload
// calls it, by where it writes; the calling thread's CPU time, medians of the frames each way
// (taken in runs of ten): into one frame again and again (its bytes stay in the caches), into
// six frames of frame memory in turn with 48 MB of other writes before each (as in the running
// program, where a deck frame has left the caches by the time it is written again), and into a
// two-row buffer (the arithmetic and the reads alone). What the cold frames add over the row
// buffer is the cost of writing 8 MB a frame to memory.

#include "gst/video/video_elements.h"
#include "video/gpudevicecontext.h"

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpuframememory.h"

#include <benchmark/benchmark.h>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <libyuv/convert_argb.h>

#include <sys/resource.h>

#include <ctime>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;
constexpr int kRounds = 3;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A picture of soft gradients, as decoded video looks to a converter.
GstBuffer* makePicture()
{
    const gsize lumaBytes = gsize(kWidth) * kHeight, chromaBytes = lumaBytes / 4;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, lumaBytes + 2 * chromaBytes, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            map.data[gsize(y) * kWidth + gsize(x)] = std::uint8_t(16 + (x + y) % 220);
    for (gsize i = 0; i < chromaBytes; ++i) {
        map.data[lumaBytes + i] = std::uint8_t(64 + i % 128);
        map.data[lumaBytes + chromaBytes + i] = std::uint8_t(192 - i % 128);
    }
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

// CPU seconds per frame of `converter` over kFrames pictures; -1 when the pipeline failed.
double cpuPerFrame(const std::string& converter, GstBuffer* picture,
                   const std::shared_ptr<plovis::platform::GpuDevice>& device)
{
    const std::string description = "appsrc name=source format=time is-live=false "
                                     "caps=video/x-raw,format=I420,width=1920,height=1080,framerate=60/1,"
                                     "colorimetry=bt709,pixel-aspect-ratio=1/1 ! "
        + converter + " ! video/x-raw,format=BGRA,width=1920,height=1080 ! fakesink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        g_clear_error(&error);
        return -1;
    }
    setGpuDeviceContext(pipeline, device);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const double start = processCpuSeconds();
    for (int frame = 0; frame < kFrames; ++frame) {
        GstBuffer* buffer = gst_buffer_copy(picture);  // shares the memory: no copy of the bytes
        GST_BUFFER_PTS(buffer) = GstClockTime(frame) * GST_SECOND / 60;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 60;
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    const double spent = processCpuSeconds() - start;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return ended ? spent / kFrames : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_UploadI420To1080pBgraBesideVideoconvert(benchmark::State& state)
{
    registerVideoElements();
    auto device = plovis::platform::GpuDevice::create(plovis::platform::kCpuCompositorLuid);
    GstBuffer* picture = makePicture();
    for (auto _ : state) {
        std::vector<double> ours, peer, ratios;
        for (int round = 0; round < kRounds; ++round) {
            ours.push_back(cpuPerFrame("plovisupload", picture, device));
            peer.push_back(cpuPerFrame("videoconvert", picture, device));
            ratios.push_back(peer.back() > 0 ? ours.back() / peer.back() : -1);
        }
        if (*std::min_element(ours.begin(), ours.end()) < 0 || *std::min_element(peer.begin(), peer.end()) < 0) {
            state.SkipWithError("a pipeline did not run to its end");
            break;
        }
        state.counters["upload_cpu_ms"] = median(ours) * 1e3;
        state.counters["videoconvert_cpu_ms"] = median(peer) * 1e3;
        state.counters["upload_per_videoconvert"] = median(ratios);
    }
    gst_buffer_unref(picture);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_LibyuvI420To1080pBgraByDestinationNoPeer(benchmark::State& state)
{
    constexpr int kFramesEach = 150;
    constexpr int kColdFrames = 6;
    constexpr std::size_t kOtherTraffic = 48u << 20;
    constexpr std::size_t kOutputBytes = std::size_t(kWidth) * kHeight * 4;
    constexpr int kRowsAtATime = 2;
    constexpr int kRun = 10;
    std::vector<GstBuffer*> pictures;
    for (int i = 0; i < kColdFrames; ++i)
        pictures.push_back(makePicture());
    std::vector<std::unique_ptr<plovis::platform::GpuFrameMemory>> frames;
    for (int i = 0; i < kColdFrames; ++i) {
        frames.push_back(plovis::platform::GpuFrameMemory::create(kOutputBytes));
        if (!frames.back()) {
            state.SkipWithError("no frame memory");
            for (GstBuffer* picture : pictures)
                gst_buffer_unref(picture);
            return;
        }
        std::memset(frames.back()->data(), 0, kOutputBytes);
    }
    std::vector<std::uint8_t> other(kOtherTraffic, 1);
    std::vector<std::uint8_t> rows(std::size_t(kWidth) * 4 * kRowsAtATime);
    const gsize lumaBytes = gsize(kWidth) * kHeight, chromaBytes = lumaBytes / 4;
    const auto convert = [&](const std::uint8_t* picture, int firstRow, int rowCount, std::uint8_t* target) {
        libyuv::I420ToARGBMatrix(picture + gsize(firstRow) * kWidth, kWidth,
                                 picture + lumaBytes + gsize(firstRow / 2) * (kWidth / 2), kWidth / 2,
                                 picture + lumaBytes + chromaBytes + gsize(firstRow / 2) * (kWidth / 2), kWidth / 2,
                                 target, kWidth * 4, &libyuv::kYuvH709Constants, kWidth, rowCount);
    };
    for (auto _ : state) {
        std::vector<double> hot, cold, rowsOnly;
        for (int frame = 0; frame < 3 * kFramesEach; ++frame) {
            GstMapInfo map;
            gst_buffer_map(pictures[std::size_t(frame % kColdFrames)], &map, GST_MAP_READ);
            // Runs of ten frames each way; the first frame of a run into the one frame warms it.
            const int way = (frame / kRun) % 3;
            if (way == 1)
                std::memset(other.data(), frame, other.size());
            const double start = threadCpuSeconds();
            if (way == 0) {
                convert(map.data, 0, kHeight, frames[0]->data());
            } else if (way == 1) {
                convert(map.data, 0, kHeight, frames[std::size_t(1 + frame % (kColdFrames - 1))]->data());
            } else {
                for (int row = 0; row < kHeight; row += kRowsAtATime)
                    convert(map.data, row, kRowsAtATime, rows.data());
            }
            const double spent = threadCpuSeconds() - start;
            gst_buffer_unmap(pictures[std::size_t(frame % kColdFrames)], &map);
            if (way != 0 || frame % kRun != 0)
                (way == 0 ? hot : way == 1 ? cold : rowsOnly).push_back(spent);
        }
        state.counters["hot_frame_ms"] = median(hot) * 1e3;
        state.counters["cold_frames_ms"] = median(cold) * 1e3;
        state.counters["no_output_ms"] = median(rowsOnly) * 1e3;
    }
    for (GstBuffer* picture : pictures)
        gst_buffer_unref(picture);
}

} // namespace

BENCHMARK(BM_LibyuvI420To1080pBgraByDestinationNoPeer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_UploadI420To1080pBgraBesideVideoconvert)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
