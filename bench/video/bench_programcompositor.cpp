// One 1920x1080 program frame: two decks crossfading at 0.5, a DSK layer with alpha, FTB at
// 0.3, over a background colour. The program layer renderer against GStreamer's compositor
// doing the same mix (deck B, deck A at 0.5, the DSK, a black layer at 0.3 for the fade, over
// black) with as many threads. "CPU" is the process's CPU time per frame, all threads counted.

#include "video/gpudevicemeta.h"
#include "video/programlayerrenderer.h"

#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kThreads = 4;

enum class Picture { DeckA, DeckB, Dsk, Black };

GstBuffer* makePicture(Picture picture, const std::shared_ptr<plovis::platform::GpuDevice>& device)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(kWidth) * kHeight * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::mt19937 random(picture == Picture::DeckA ? 1 : 2);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = map.data + (std::size_t(y) * kWidth + x) * 4;
            switch (picture) {
            case Picture::DeckA: p[0] = std::uint8_t(x); p[1] = std::uint8_t(y); p[2] = std::uint8_t(random()); p[3] = 255; break;
            case Picture::DeckB: p[0] = std::uint8_t(y); p[1] = std::uint8_t(random()); p[2] = std::uint8_t(x); p[3] = 255; break;
            // Lower third with soft edges, transparent above it, as a DSK usually is.
            case Picture::Dsk: p[0] = 240; p[1] = 240; p[2] = 240; p[3] = y > 800 ? std::uint8_t(std::min(255, (y - 800) * 4)) : 0; break;
            case Picture::Black: p[0] = p[1] = p[2] = 0; p[3] = 255; break;
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
    if (device)
        addGpuDeviceMeta(buffer, device);
    return buffer;
}

GstCaps* pictureCaps()
{
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT, kWidth, "height",
                               G_TYPE_INT, kHeight, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, "framerate",
                               GST_TYPE_FRACTION, 60, 1, nullptr);
}

void BM_ProgramLayerRenderer(benchmark::State& state)
{
    gst_init(nullptr, nullptr);
    auto device = plovis::platform::GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, kThreads);
    GstCaps* caps = pictureCaps();
    GstSample* samples[3];
    const Picture pictures[3] = {Picture::DeckA, Picture::DeckB, Picture::Dsk};
    for (int i = 0; i < 3; ++i) {
        GstBuffer* buffer = makePicture(pictures[i], device);
        samples[i] = gst_sample_new(buffer, caps, nullptr, nullptr);
        gst_buffer_unref(buffer);
    }
    ProgramLayerRenderer renderer(kWidth, kHeight);
    renderer.init(device);
    auto frame = device->createTexture(kWidth, kHeight);
    bool dskFailed = false;
    for (auto _ : state) {
        const bool ok = renderer.render(frame.get(), samples[0], 0.5f, samples[1], 1.0f, 1.0f, samples[2], 1.0f,
                                        nullptr, 0.0f, 0.3f, 0x203040, &dskFailed);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    for (GstSample* sample : samples)
        gst_sample_unref(sample);
    gst_caps_unref(caps);
}

void BM_GstCompositor(benchmark::State& state)
{
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    const std::string description =
        "compositor name=mix background=black max-threads=" + std::to_string(kThreads)
        + " sink_0::zorder=0 sink_1::zorder=1 sink_1::alpha=0.5 sink_2::zorder=2 sink_3::zorder=3 sink_3::alpha=0.3"
          " ! video/x-raw,format=BGRA,width=1920,height=1080 ! appsink name=out sync=false"
          " appsrc name=src0 format=time ! mix.sink_0"
          " appsrc name=src1 format=time ! mix.sink_1"
          " appsrc name=src2 format=time ! mix.sink_2"
          " appsrc name=src3 format=time ! mix.sink_3";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        state.SkipWithError(error ? error->message : "compositor pipeline");
        g_clear_error(&error);
        return;
    }
    GstCaps* caps = pictureCaps();
    std::array<GstAppSrc*, 4> sources{};
    const Picture pictures[4] = {Picture::DeckB, Picture::DeckA, Picture::Dsk, Picture::Black};
    std::array<GstBuffer*, 4> buffers{};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "src" + std::to_string(i);
        sources[std::size_t(i)] = GST_APP_SRC(gst_bin_get_by_name(GST_BIN(pipeline), name.c_str()));
        gst_app_src_set_caps(sources[std::size_t(i)], caps);
        buffers[std::size_t(i)] = makePicture(pictures[i], nullptr);
    }
    auto* sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(pipeline), "out"));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstClockTime pts = 0;
    const GstClockTime duration = GST_SECOND / 60;
    auto pushFrame = [&] {
        for (int i = 0; i < 4; ++i) {
            GstBuffer* copy = gst_buffer_copy(buffers[std::size_t(i)]);  // shares the memory
            GST_BUFFER_PTS(copy) = pts;
            GST_BUFFER_DURATION(copy) = duration;
            gst_app_src_push_buffer(sources[std::size_t(i)], copy);
        }
        pts += duration;
    };
    bool failed = false;
    for (auto _ : state) {
        pushFrame();
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample) {
            failed = true;
            break;
        }
        gst_sample_unref(sample);
    }
    if (failed)
        state.SkipWithError("compositor produced no frame");
    for (GstAppSrc* source : sources) {
        gst_app_src_end_of_stream(source);
        gst_object_unref(source);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    for (GstBuffer* buffer : buffers)
        gst_buffer_unref(buffer);
    gst_caps_unref(caps);
}

} // namespace

BENCHMARK(BM_ProgramLayerRenderer)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GstCompositor)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console report, then the CPU-time ratio of the two ways.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const double cpuMs = run.GetAdjustedCPUTime();
            if (name.find("ProgramLayerRenderer") != std::string::npos)
                rendererCpu_ = cpuMs;
            else if (name.find("GstCompositor") != std::string::npos)
                compositorCpu_ = cpuMs;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (rendererCpu_ > 0 && compositorCpu_ > 0)
            std::printf("CPU time per frame: renderer %.2f ms, compositor %.2f ms, ratio %.2fx\n", rendererCpu_,
                        compositorCpu_, compositorCpu_ / rendererCpu_);
    }

private:
    double rendererCpu_ = 0;
    double compositorCpu_ = 0;
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
