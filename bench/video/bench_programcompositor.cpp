// One 1920x1080 program frame: two decks crossfading at 0.5, a DSK lower third with alpha, FTB at
// 0.3, over a background colour. The program layer renderer against GStreamer's compositor doing
// the same mix (deck B, deck A at 0.5, the DSK, a black layer at 0.3 for the fade, over black),
// both with four threads, in every variant:
//   Warm     the same pictures every tick (they stay in the caches as far as they fit);
//   Cold     a new set of pictures every tick, from a ring of sets far larger than the caches,
//            as decoders deliver them;
//   Paced    the warm pictures, one tick every 1/60 s, as the program clock runs it;
//   Fresh    the warm variant once more in a child process started with
//            GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072: every large block mmap'd, the
//            placement a fresh process gets.
// "CPU" is the process's CPU time per frame, all threads counted. The renderer's row pool spins
// briefly after each call before its threads sleep; that time is reported on its own ("spin")
// and left out of "work", the figure the ratios use. Each row runs three times; the summary
// takes the medians.

#include "video/gpudevicemeta.h"
#include "video/programlayerrenderer.h"

#include <benchmark/benchmark.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kThreads = 4;
constexpr int kRepetitions = 3;
// 6 sets of three 8 MB pictures: 150 MB, several times the last-level cache.
constexpr int kColdSets = 6;
constexpr int kPacedFrames = 90;
constexpr const char* kFreshTunable = "glibc.malloc.mmap_threshold=131072";
constexpr const char* kChildMarker = "ORVANE_BENCH_FRESH_CHILD";

enum class Variant { Warm, Cold, Paced };
const char* variantName(Variant variant)
{
    switch (variant) {
    case Variant::Warm: return "Warm";
    case Variant::Cold: return "Cold";
    case Variant::Paced: return "Paced";
    }
    return "";
}

enum class Picture { DeckA, DeckB, Dsk, Black };

// A cheap per-pixel hash, so that every set of the cold ring differs everywhere.
inline std::uint32_t mix(std::uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    return value;
}

GstBuffer* makePicture(Picture picture, int set, const std::shared_ptr<plovis::platform::GpuDevice>& device)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(kWidth) * kHeight * 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    const std::uint32_t seed = std::uint32_t(set) * 0x9e3779b9u + std::uint32_t(picture);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = map.data + (std::size_t(y) * kWidth + x) * 4;
            const std::uint8_t noise = std::uint8_t(mix(seed ^ std::uint32_t(y * kWidth + x)));
            switch (picture) {
            case Picture::DeckA: p[0] = std::uint8_t(x + set); p[1] = std::uint8_t(y); p[2] = noise; p[3] = 255; break;
            case Picture::DeckB: p[0] = std::uint8_t(y + set); p[1] = noise; p[2] = std::uint8_t(x); p[3] = 255; break;
            // Lower third with soft edges, transparent above it, as a DSK usually is.
            case Picture::Dsk:
                p[0] = p[1] = std::uint8_t(240 - set);
                p[2] = noise | 0xc0;
                p[3] = y > 800 ? std::uint8_t(std::min(255, (y - 800) * 4)) : 0;
                break;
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

// Deck A, deck B and the DSK of one tick.
using PictureSet = std::array<GstBuffer*, 3>;

PictureSet makeSet(int set, const std::shared_ptr<plovis::platform::GpuDevice>& device)
{
    return {makePicture(Picture::DeckA, set, device), makePicture(Picture::DeckB, set, device),
            makePicture(Picture::Dsk, set, device)};
}

void releaseSet(PictureSet& set)
{
    for (GstBuffer*& buffer : set) {
        gst_buffer_unref(buffer);
        buffer = nullptr;
    }
}

std::shared_ptr<plovis::platform::GpuDevice> benchDevice()
{
    static auto device = plovis::platform::GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, kThreads);
    return device;
}

// The cold ring, made once: made per run it would be the first thing every run measures.
const std::vector<PictureSet>& coldRing()
{
    static const std::vector<PictureSet> ring = [] {
        std::vector<PictureSet> sets;
        for (int i = 0; i < kColdSets; ++i)
            sets.push_back(makeSet(1 + i, benchDevice()));
        return sets;
    }();
    return ring;
}

// Runs tick() once per iteration; paced variants wait for the next 1/60 s tick first.
template <typename Tick>
bool runTicks(benchmark::State& state, Variant variant, const Tick& tick)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto next = Clock::now();
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (variant == Variant::Paced) {
            next += period;
            std::this_thread::sleep_until(next);
        }
        if (!tick(frame++))
            return false;
    }
    return true;
}

void BM_Renderer(benchmark::State& state, Variant variant)
{
    gst_init(nullptr, nullptr);
    auto device = benchDevice();
    GstCaps* caps = pictureCaps();
    // Warm pictures are made per run (as the pipeline's buffers come and go), so their placement
    // is what the allocator gives at that moment.
    PictureSet warm = variant == Variant::Cold ? PictureSet{} : makeSet(0, device);
    std::vector<std::array<GstSample*, 3>> sets;
    auto addSet = [&](const PictureSet& pictures) {
        std::array<GstSample*, 3> samples{};
        for (int i = 0; i < 3; ++i)
            samples[std::size_t(i)] = gst_sample_new(pictures[std::size_t(i)], caps, nullptr, nullptr);
        sets.push_back(samples);
    };
    if (variant == Variant::Cold) {
        for (const PictureSet& pictures : coldRing())
            addSet(pictures);
    } else {
        addSet(warm);
    }
    ProgramLayerRenderer renderer(kWidth, kHeight);
    renderer.init(device);
    auto frame = device->createTexture(kWidth, kHeight);
    bool dskFailed = false;
    const std::uint64_t spinBefore = device->rowPool().spinCpuNanoseconds();
    const bool ok = runTicks(state, variant, [&](std::int64_t tick) {
        const auto& samples = sets[std::size_t(tick) % sets.size()];
        const bool rendered = renderer.render(frame.get(), samples[0], 0.5f, samples[1], 1.0f, 1.0f, samples[2], 1.0f,
                                              nullptr, 0.0f, 0.3f, 0x203040, &dskFailed);
        benchmark::ClobberMemory();
        return rendered && !dskFailed;
    });
    // Spinning that went on after the last tick is in neither figure.
    const double spinMs = double(device->rowPool().spinCpuNanoseconds() - spinBefore) / 1e6;
    state.counters["spin_ms"] = benchmark::Counter(spinMs, benchmark::Counter::kAvgIterations);
    if (!ok)
        state.SkipWithError("render failed");
    for (auto& samples : sets)
        for (GstSample* sample : samples)
            gst_sample_unref(sample);
    renderer.release();
    if (variant != Variant::Cold)
        releaseSet(warm);
    gst_caps_unref(caps);
}

void BM_Compositor(benchmark::State& state, Variant variant)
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
    for (int i = 0; i < 4; ++i) {
        const std::string name = "src" + std::to_string(i);
        sources[std::size_t(i)] = GST_APP_SRC(gst_bin_get_by_name(GST_BIN(pipeline), name.c_str()));
        gst_app_src_set_caps(sources[std::size_t(i)], caps);
    }
    PictureSet warm = variant == Variant::Cold ? PictureSet{} : makeSet(0, nullptr);
    GstBuffer* black = makePicture(Picture::Black, 0, nullptr);
    const std::vector<PictureSet> warmSets{warm};
    const std::vector<PictureSet>& sets = variant == Variant::Cold ? coldRing() : warmSets;
    auto* sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(pipeline), "out"));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstClockTime pts = 0;
    const GstClockTime duration = GST_SECOND / 60;
    const bool ok = runTicks(state, variant, [&](std::int64_t tick) {
        const PictureSet& set = sets[std::size_t(tick) % sets.size()];
        // Deck B under deck A, as the renderer layers them.
        const std::array<GstBuffer*, 4> layers{set[1], set[0], set[2], black};
        for (int i = 0; i < 4; ++i) {
            GstBuffer* copy = gst_buffer_copy(layers[std::size_t(i)]);  // shares the memory
            GST_BUFFER_PTS(copy) = pts;
            GST_BUFFER_DURATION(copy) = duration;
            gst_app_src_push_buffer(sources[std::size_t(i)], copy);
        }
        pts += duration;
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (!sample)
            return false;
        gst_sample_unref(sample);
        return true;
    });
    state.counters["spin_ms"] = benchmark::Counter(0, benchmark::Counter::kAvgIterations);
    if (!ok)
        state.SkipWithError("compositor produced no frame");
    for (GstAppSrc* source : sources) {
        gst_app_src_end_of_stream(source);
        gst_object_unref(source);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (variant != Variant::Cold)
        releaseSet(warm);
    gst_buffer_unref(black);
    gst_caps_unref(caps);
}

struct Figures
{
    double cpuMs = 0;   // median CPU per frame
    double spinMs = 0;  // of which the pool's spinning (median)
    bool present = false;
};

// variant -> side ("Renderer"/"Compositor") -> medians
using Table = std::map<std::string, std::map<std::string, Figures>>;

// The console report; the medians are kept for the summary.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    explicit MedianReporter(Table* table) : ConsoleReporter(OO_Tabular), table_(table) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                continue;
            // "Renderer/Warm" and the like.
            const std::string& name = run.run_name.function_name;
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            Figures& figures = (*table_)[name.substr(slash + 1)][name.substr(0, slash)];
            figures.cpuMs = run.GetAdjustedCPUTime();
            const auto spin = run.counters.find("spin_ms");
            figures.spinMs = spin == run.counters.end() ? 0.0 : double(spin->second);
            figures.present = true;
        }
    }

private:
    Table* table_;
};

// Runs the warm rows again in a child process with large blocks forced to mmap; its medians
// come back as "FRESH <side> <cpu ms> <spin ms>" lines.
bool runFreshChild(const char* self, Table* table, std::string* childOutput)
{
    gchar* selfPath = g_file_read_link("/proc/self/exe", nullptr);
    const std::string program = selfPath ? selfPath : self;
    g_free(selfPath);
    std::vector<std::string> arguments{program, "--benchmark_filter=/Warm"};
    std::vector<gchar*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, "GLIBC_TUNABLES", kFreshTunable, TRUE);
    environment = g_environ_setenv(environment, kChildMarker, "1", TRUE);
    gchar* out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const bool spawned = g_spawn_sync(nullptr, argv.data(), environment, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                                      nullptr, &status, &error);
    g_strfreev(environment);
    if (!spawned) {
        std::fprintf(stderr, "fresh-process run could not start: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    *childOutput = out ? out : "";
    g_free(out);
    std::istringstream lines(*childOutput);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, side;
        Figures figures;
        if (words >> tag >> side >> figures.cpuMs >> figures.spinMs && tag == "FRESH") {
            figures.present = true;
            (*table)["Fresh"][side] = figures;
            any = true;
        }
    }
    return any;
}

void printSummary(const Table& table)
{
    std::printf("\nMedians of %d runs, 1920x1080, %d threads; CPU ms per frame, all threads of the process.\n",
                kRepetitions, kThreads);
    std::printf("%-8s %14s %10s %12s %16s %14s %13s\n", "variant", "renderer work", "pool spin", "renderer all",
                "compositor CPU", "ratio (work)", "ratio (all)");
    for (const char* variant : {"Warm", "Cold", "Paced", "Fresh"}) {
        const auto row = table.find(variant);
        if (row == table.end())
            continue;
        const auto renderer = row->second.find("Renderer");
        const auto compositor = row->second.find("Compositor");
        if (renderer == row->second.end() || compositor == row->second.end())
            continue;
        const Figures& ours = renderer->second;
        const Figures& peer = compositor->second;
        const double work = ours.cpuMs - ours.spinMs;
        std::printf("%-8s %14.2f %10.2f %12.2f %16.2f %13.2fx %12.2fx\n", variant, work, ours.spinMs, ours.cpuMs,
                    peer.cpuMs, work > 0 ? peer.cpuMs / work : 0.0, ours.cpuMs > 0 ? peer.cpuMs / ours.cpuMs : 0.0);
    }
    const auto warm = table.find("Warm");
    const auto fresh = table.find("Fresh");
    if (warm != table.end() && fresh != table.end() && warm->second.count("Renderer")
        && fresh->second.count("Renderer")) {
        const Figures& w = warm->second.at("Renderer");
        const Figures& f = fresh->second.at("Renderer");
        std::printf("fresh-process renderer work / warm renderer work: %.2fx\n",
                    (f.cpuMs - f.spinMs) / (w.cpuMs - w.spinMs));
    }
}

void registerRows()
{
    for (Variant variant : {Variant::Warm, Variant::Cold, Variant::Paced}) {
        for (int side = 0; side < 2; ++side) {
            const std::string name = std::string(side == 0 ? "Renderer/" : "Compositor/") + variantName(variant);
            auto* row = side == 0 ? benchmark::RegisterBenchmark(name.c_str(), BM_Renderer, variant)
                                  : benchmark::RegisterBenchmark(name.c_str(), BM_Compositor, variant);
            row->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
            if (variant == Variant::Paced)
                row->Iterations(kPacedFrames);
            else
                row->MinTime(1.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = std::getenv(kChildMarker) != nullptr;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerRows();
    Table table;
    MedianReporter reporter(&table);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (child) {
        // For the parent: the medians of this fresh process.
        const auto warm = table.find("Warm");
        if (warm != table.end())
            for (const auto& [side, figures] : warm->second)
                std::printf("FRESH %s %.6f %.6f\n", side.c_str(), figures.cpuMs, figures.spinMs);
        benchmark::Shutdown();
        return 0;
    }
    std::string childOutput;
    std::printf("\nFresh process (GLIBC_TUNABLES=%s), warm rows:\n", kFreshTunable);
    std::fflush(stdout);
    const bool fresh = runFreshChild(argv[0], &table, &childOutput);
    std::fputs(childOutput.c_str(), stdout);
    if (!fresh)
        std::printf("fresh-process run gave no figures\n");
    printSummary(table);
    benchmark::Shutdown();
    return 0;
}
