// The compositor draw thread's cost of handing one program frame to the NDI senders:
// readbackForNdi (copy into a staging slot, map the previous one, hand its array on, publish)
// with a composite and an alpha sender up, at 1080p and 2160p, while a sender thread takes the
// pictures as they come (its lock makes some publishes drop: counted as "dropped"). Beside it, in
// the same run, the GStreamer way of getting the same frames to a consumer: appsrc ! tee !
// appsink with a deep copy of every pulled buffer, of two source pictures (the composite and the
// layer) as the readback has. Compare the rows of one run (ratios), not absolute times;
// "Time" is wall time on the draw thread, which waits for its row pool (the copies run there),
// so it is the draw thread's cost per frame, while "CPU" counts the calling thread alone.
// "process_cpu_ms" is the CPU of every thread of the process a frame (the row pool, the sender
// stand-in, GStreamer's streaming threads): the figure to compare for what a frame costs the machine.

#include "networkvideo/ndireadback.h"
#include "networkvideo/programndistate.h"
#include "bench/processcpu.h"

#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <thread>

using plovis::platform::GpuDevice;
using plovis::platform::GpuTextureView;

namespace {

// Takes whatever waits in the composite slot, as a sender thread would; counts pictures taken.
struct SenderStandIn
{
    std::atomic<bool> running{true};
    std::atomic<std::int64_t> taken{0};
    std::thread thread{[this] {
        ProgramNdiState& state = programNdiState();
        while (running.load()) {
            std::unique_lock lock(state.mutex);
            state.changed.wait_for(lock, std::chrono::milliseconds(50),
                                   [&] { return !running.load() || state.senderSlots[0].generation != 0; });
            if (state.senderSlots[0].generation != 0) {
                state.senderSlots[0] = NdiFrameSlot{};
                taken.fetch_add(1);
            }
        }
    }};
    ~SenderStandIn()
    {
        running.store(false);
        programNdiState().changed.notify_all();
        thread.join();
    }
};

void BM_ReadbackForNdi(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    ProgramNdiState& ndi = programNdiState();
    ndi.activeMask.store(1u | 8u);
    ndi.activeGeneration.store(ndi.settingsGeneration.load());
    auto device = GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 4);
    auto composite = device->createTexture(width, height);
    auto layer = device->createTexture(width, height);
    std::memset(composite->data(), 0x40, std::size_t(composite->rowPitch()) * std::size_t(height));
    std::memset(layer->data(), 0x80, std::size_t(layer->rowPitch()) * std::size_t(height));
    auto readback = createNdiReadback(NdiReadbackSource::Program);
    GpuTextureView compositeView, layerView;
    compositeView.texture = composite.get();
    layerView.texture = layer.get();
    std::int64_t delivered = 0;
    {
        SenderStandIn sender;
        const double cpuStart = processCpuMs();
        for (auto _ : state) {
            const std::int64_t before = readback->lastDelivered;
            readbackForNdi(*readback, compositeView, layerView, 1);
            delivered += readback->lastDelivered != before ? 1 : 0;
        }
        setProcessCpuCounter(state, cpuStart, "process_cpu_ms");
        // The stand-in may still take the last picture: count what it took by now.
        state.counters["dropped"] = double(delivered - sender.taken.load());
    }
    state.counters["delivered"] = double(delivered);
    state.SetBytesProcessed(state.iterations() * std::int64_t(width) * height * 4 * 2);
    ndi.activeGeneration.store(0);
    ndi.activeMask.store(0);
}
BENCHMARK(BM_ReadbackForNdi)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two pictures per frame through appsrc ! tee ! appsink, each pulled buffer deep-copied.
void BM_TeeAppsinkDeepCopy(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src is-live=false format=time block=true max-buffers=2 ! tee name=t "
        "t. ! queue max-size-buffers=2 ! appsink name=sink sync=false max-buffers=2 drop=false",
        nullptr);
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, 60, 1, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(src), caps);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const gsize bytes = gsize(width) * gsize(height) * 4;
    GstBuffer* frames[2] = {gst_buffer_new_allocate(nullptr, bytes, nullptr),
                            gst_buffer_new_allocate(nullptr, bytes, nullptr)};
    gst_buffer_memset(frames[0], 0, 0x40, bytes);
    gst_buffer_memset(frames[1], 0, 0x80, bytes);
    GstClockTime pts = 0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        for (GstBuffer* frame : frames) {  // composite and layer
            GstBuffer* pushed = gst_buffer_ref(frame);
            GST_BUFFER_PTS(pushed) = pts;
            pts += GST_SECOND / 60;
            gst_app_src_push_buffer(GST_APP_SRC(src), pushed);
            GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
            if (!sample) {
                state.SkipWithError("appsink gave no sample");
                break;
            }
            GstBuffer* copy = gst_buffer_copy_deep(gst_sample_get_buffer(sample));
            benchmark::DoNotOptimize(copy);
            gst_buffer_unref(copy);
            gst_sample_unref(sample);
        }
    }
    setProcessCpuCounter(state, cpuStart, "process_cpu_ms");
    for (GstBuffer* frame : frames)
        gst_buffer_unref(frame);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes) * 2);
}
BENCHMARK(BM_TeeAppsinkDeepCopy)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
