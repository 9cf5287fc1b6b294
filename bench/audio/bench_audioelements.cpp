// Input samples per second of the audio elements at 48 kHz in 960-frame (20 ms) buffers, each
// beside the standard elements a user would pick for the same job, all in one run:
//   channel map 16 -> 2 fold-down   audioconvert with a mix-matrix
//   frame delay, 16 channels, 2 f.  audioecho (a real delay line), audioamplify (one multiply
//                                   per sample: a floor, not a delay)
//   limiter, stereo above ceiling   rglimiter, audiodynamic as a hard-knee limiter
//   loudness, stereo                level (interval 100 ms, no bus messages); libebur128's
//                                   momentary loudness (kernel rows); identity as the floor;
//                                   rows ending Avx2 and Sse2 pin that build of the filter, so
//                                   a CPU with AVX-512 measures the others too
// Kernel rows without a peer follow the ON AIR sound of a stereo clip: the pad-mode trims
// (16 -> 16 at unity, 2 -> 16), the fold-down of a bus whose channels 3 to 16 are silent, and
// the limiter at rest under its ceiling.
// Every buffer carries new samples: programme-like material (tones with moving levels and
// noise) read from a 4 s loop, copied into the buffer before the push, the same copy for every
// element of a group. "Kernel" rows call the sample maths directly on the same material;
// "Element" rows push through GstHarness exactly as the standard elements' rows do. Each row
// runs five times, the runs of all rows interleaved in random order; the summary gives the
// medians and the ratio of ours to each peer.

#include "gst/audio/audio_elements.h"
#include "gst/audio/kernels/channelmapkernel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "gst/audio/kernels/framedelaykernel.h"
#include "gst/audio/kernels/loudnessmeter.h"
#include "gst/audio/kernels/peaklimiterkernel.h"

#include <benchmark/benchmark.h>

#include <ebur128.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFrames = 960;
constexpr std::size_t kLoopBuffers = 200;  // 4 s
constexpr int kRepetitions = 5;

// Programme-like material: per channel three tones whose levels move over seconds, plus
// noise, scaled to the given peak.
const std::vector<float>& material(int channels, double peak)
{
    static std::map<std::pair<int, double>, std::vector<float>> made;
    auto& samples = made[{channels, peak}];
    if (!samples.empty())
        return samples;
    const std::size_t frames = kFrames * kLoopBuffers;
    samples.resize(frames * std::size_t(channels));
    std::mt19937 random(std::uint32_t(channels * 1000 + int(peak * 100)));
    std::normal_distribution<double> noise(0.0, 0.05);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = double(f) / 48000.0;
        for (int c = 0; c < channels; ++c) {
            const double level = 0.85 + 0.15 * std::sin(2 * M_PI * (0.3 + 0.05 * c) * t);
            const double value = level * (0.5 * std::sin(2 * M_PI * (110.0 + 13.0 * c) * t)
                                          + 0.3 * std::sin(2 * M_PI * (997.0 + 29.0 * c) * t)
                                          + 0.15 * std::sin(2 * M_PI * (5200.0 + 71.0 * c) * t))
                + noise(random);
            samples[f * std::size_t(channels) + std::size_t(c)] = float(peak * std::clamp(value, -1.0, 1.0));
        }
    }
    return samples;
}

// The next buffer's worth of the loop.
const float* chunk(const std::vector<float>& samples, int channels, std::int64_t index)
{
    return samples.data() + std::size_t(index % std::int64_t(kLoopBuffers)) * kFrames * std::size_t(channels);
}

GstCaps* caps(int channels)
{
    GstCaps* result = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, 48000,
                                          "channels", G_TYPE_INT, channels, "layout", G_TYPE_STRING, "interleaved",
                                          nullptr);
    if (channels > 2)
        gst_caps_set_simple(result, "channel-mask", GST_TYPE_BITMASK, guint64(0), nullptr);
    return result;
}

GstHarness* harness(const std::string& description, int inChannels, int outChannels)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    registerAudioElements();
    GstHarness* h = gst_harness_new_parse(description.c_str());
    gst_harness_set_caps(h, caps(inChannels), caps(outChannels));
    return h;
}

void finish(benchmark::State& state, int channels, const char* work)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * channels);
    state.SetLabel(work);
}

// Pushes the loop through the element, a new buffer's worth of samples each time: copied into
// the buffer that came back (in-place elements) or into a new one.
void runElement(benchmark::State& state, const std::string& description, int inChannels, int outChannels,
                double peak, const char* work)
{
    GstHarness* h = harness(description, inChannels, outChannels);
    const std::vector<float>& samples = material(inChannels, peak);
    const gsize bytes = kFrames * std::size_t(inChannels) * sizeof(float);
    GstBuffer* buffer = nullptr;
    std::int64_t index = 0;
    for (auto _ : state) {
        if (!buffer || !gst_buffer_is_writable(buffer) || gst_buffer_get_size(buffer) != bytes) {
            if (buffer)
                gst_buffer_unref(buffer);
            buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        }
        gst_buffer_fill(buffer, 0, chunk(samples, inChannels, index), bytes);
        GST_BUFFER_FLAGS(buffer) = 0;
        GST_BUFFER_PTS(buffer) = GstClockTime(index) * 20 * GST_MSECOND;
        GST_BUFFER_DURATION(buffer) = 20 * GST_MSECOND;
        ++index;
        gst_harness_push(h, buffer);
        buffer = gst_harness_pull(h);
        if (!buffer) {
            state.SkipWithError("no output buffer");
            break;
        }
    }
    if (buffer)
        gst_buffer_unref(buffer);
    finish(state, inChannels, work);
    gst_harness_teardown(h);
}

const char* kFoldDownMatrix = "1:1;3:1;5:1;7:1;9:1;11:1;13:1;15:1;2:2;4:2;6:2;8:2;10:2;12:2;14:2;16:2";

std::string foldDownMixMatrix()
{
    std::string text = "<";
    for (int out = 0; out < 2; ++out) {
        text += out ? ", <" : "<";
        for (int in = 0; in < 16; ++in)
            text += std::string(in ? ", " : "") + ((in % 2 == out) ? "(float)1.0" : "(float)0.0");
        text += ">";
    }
    return text + ">";
}

// ---------------------------------------------------------------- channel map, 16 -> 2

constexpr const char* kMapWork = "16 ch -> 2, odd/even fold-down, new buffer each push";

// The channel map's kernel on the loop, its plan built per buffer as the element does.
void runChannelMapKernel(benchmark::State& state, const ChannelMapSettings& settings,
                         const std::vector<float>& samples, const char* work)
{
    ChannelMapPlan plan;
    std::vector<float> output(kFrames * std::size_t(settings.outChannels));
    std::int64_t index = 0;
    for (auto _ : state) {
        buildChannelMapPlan(settings, &plan);
        benchmark::DoNotOptimize(runChannelMap(plan, chunk(samples, settings.inChannels, index++), false, kFrames,
                                               output.data(), nullptr));
        benchmark::ClobberMemory();
    }
    finish(state, settings.inChannels, work);
}

ChannelMapSettings foldDownSettings()
{
    ChannelMapSettings settings;
    settings.inChannels = 16;
    settings.outChannels = 2;
    settings.matrix = parseChannelMatrixText(kFoldDownMatrix);
    return settings;
}

void BM_ChannelMap_Kernel(benchmark::State& state)
{
    runChannelMapKernel(state, foldDownSettings(), material(16, 0.05), kMapWork);
}

// The ON AIR case: the 16-channel bus of a deck playing a stereo clip, channels 3 to 16 silent.
void BM_ChannelMap_StereoClipKernel(benchmark::State& state)
{
    static std::vector<float> samples;
    if (samples.empty()) {
        samples = material(16, 0.05);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 16 < 2 ? samples[i] : 0.0f;
    }
    runChannelMapKernel(state, foldDownSettings(), samples, "16 ch (a stereo clip's bus) -> 2, odd/even fold-down");
}

void BM_ChannelMap_Element(benchmark::State& state)
{
    runElement(state, std::string("plovischannelmap out-channels=2 matrix=\"") + kFoldDownMatrix + "\"", 16, 2, 0.05,
               kMapWork);
}

void BM_ChannelMap_Audioconvert(benchmark::State& state)
{
    runElement(state, "audioconvert mix-matrix=\"" + foldDownMixMatrix() + "\" dithering=none", 16, 2, 0.05, kMapWork);
}

// The trims in pad mode, as the ON AIR sound runs them on every buffer: a deck's stereo clip
// spread to its 16-channel bus, and the master trim of that bus at unity gains.
void runPadTrimKernel(benchmark::State& state, int inChannels)
{
    ChannelMapSettings settings;
    settings.inChannels = inChannels;
    settings.outChannels = 16;
    settings.padMode = true;
    runChannelMapKernel(state, settings, material(inChannels, 0.05),
                        inChannels == 16 ? "16 ch -> 16, pad mode, unity gains" : "2 ch -> 16, pad mode");
}

void BM_ChannelMap_MasterTrimKernel(benchmark::State& state)
{
    runPadTrimKernel(state, 16);
}

void BM_ChannelMap_DeckTrimKernel(benchmark::State& state)
{
    runPadTrimKernel(state, 2);
}

// ---------------------------------------------------------------- delay, 16 channels

constexpr const char* kDelayWork = "16 ch, 2 frames (66.7 ms) delay, new samples each buffer";

void BM_Delay_Kernel(benchmark::State& state)
{
    std::vector<float> line(16 * 2 * kFrameDelaySamplesPerFrame, 0.0f);
    FrameDelayLine delay{line.data(), line.size(), 0};
    const std::vector<float>& samples = material(16, 0.5);
    std::vector<float> buffer(kFrames * 16);
    std::int64_t index = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), chunk(samples, 16, index++), buffer.size() * sizeof(float));
        benchmark::DoNotOptimize(runFrameDelay(&delay, buffer.data(), buffer.size(), false));
        benchmark::ClobberMemory();
    }
    finish(state, 16, kDelayWork);
}

void BM_Delay_Element(benchmark::State& state)
{
    runElement(state, "plovisaudiodelay frames=2", 16, 16, 0.5, kDelayWork);
}

void BM_Delay_Audioecho(benchmark::State& state)
{
    // The delayed signal added to the input (audioecho cannot leave the input out).
    runElement(state, "audioecho delay=66666667 max-delay=66666667 intensity=1.0 feedback=0.0", 16, 16, 0.5,
               kDelayWork);
}

void BM_Delay_Audioamplify(benchmark::State& state)
{
    runElement(state, "audioamplify amplification=0.5 clipping-method=none", 16, 16, 0.5,
               "16 ch, one multiply per sample (no delay): the floor of any per-sample element");
}

// ---------------------------------------------------------------- limiter, stereo

// Peaks near +3.5 dBFS: the signal stays above the -1 dBFS ceiling for the whole loop.
constexpr double kLoudPeak = 1.5;
constexpr const char* kLimiterWork = "stereo programme peaking +3.5 dBFS, ceiling -1 dBFS";

void BM_Limiter_Kernel(benchmark::State& state)
{
    const std::vector<float>& samples = material(2, kLoudPeak);
    std::vector<float> buffer(kFrames * 2);
    double gain = 1.0;
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    double deepest = 1.0;
    std::int64_t index = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), chunk(samples, 2, index++), buffer.size() * sizeof(float));
        const PeakLimiterResult result = runPeakLimiter(buffer.data(), kFrames, gain, ceiling);
        gain = result.gain;
        deepest = std::min(deepest, result.deepestGain);
        benchmark::ClobberMemory();
    }
    if (deepest >= 1.0)
        state.SkipWithError("the limiter never limited");
    finish(state, 2, kLimiterWork);
}

// Most of the time the program stays under its ceiling: the limiter rests at unity gain.
void BM_Limiter_KernelUnderCeiling(benchmark::State& state)
{
    const std::vector<float>& samples = material(2, 0.5);
    std::vector<float> buffer(kFrames * 2);
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    std::int64_t index = 0;
    for (auto _ : state) {
        std::memcpy(buffer.data(), chunk(samples, 2, index++), buffer.size() * sizeof(float));
        benchmark::DoNotOptimize(runPeakLimiter(buffer.data(), kFrames, 1.0, ceiling));
        benchmark::ClobberMemory();
    }
    finish(state, 2, "stereo programme peaking -6 dBFS, ceiling -1 dBFS");
}

void BM_Limiter_Element(benchmark::State& state)
{
    runElement(state, "plovisaudiolimiter ceiling=-1", 2, 2, kLoudPeak, kLimiterWork);
}

void BM_Limiter_Rglimiter(benchmark::State& state)
{
    runElement(state, "rglimiter", 2, 2, kLoudPeak, "stereo programme peaking +3.5 dBFS, soft knee from -6 dBFS");
}

void BM_Limiter_Audiodynamic(benchmark::State& state)
{
    // Ratio 0 above the threshold: a hard limit at 0.891 (-1 dBFS).
    runElement(state, "audiodynamic mode=compressor characteristics=hard-knee threshold=0.891 ratio=0", 2, 2,
               kLoudPeak, kLimiterWork);
}

// ---------------------------------------------------------------- loudness, stereo

constexpr const char* kLoudnessWork = "stereo programme, momentary loudness every 100 ms";

// Pins the loudness filter's build for one row (the rows run one at a time), back to the
// previous one at the end; a CPU without that build skips the row.
class PinnedLoudnessPath
{
public:
    PinnedLoudnessPath(benchmark::State& state, LoudnessKernelPath path) : previous_(loudnessKernelPath())
    {
        if (!forceLoudnessKernelPath(path))
            state.SkipWithError("this CPU cannot run that build of the loudness filter");
    }
    ~PinnedLoudnessPath() { forceLoudnessKernelPath(previous_); }

private:
    LoudnessKernelPath previous_;
};

void runLoudnessKernel(benchmark::State& state)
{
    LoudnessMeter meter;
    const std::vector<float>& samples = material(2, 0.5);
    std::int64_t index = 0;
    for (auto _ : state) {
        meter.feed(chunk(samples, 2, index++), kFrames);
        benchmark::DoNotOptimize(meter.momentaryLufs());
    }
    finish(state, 2, kLoudnessWork);
}

void BM_Loudness_Kernel(benchmark::State& state)
{
    runLoudnessKernel(state);
}

void BM_Loudness_KernelAvx2(benchmark::State& state)
{
    PinnedLoudnessPath pinned(state, LoudnessKernelPath::Avx2);
    runLoudnessKernel(state);
}

void BM_Loudness_KernelSse2(benchmark::State& state)
{
    PinnedLoudnessPath pinned(state, LoudnessKernelPath::Sse2);
    runLoudnessKernel(state);
}

void BM_Loudness_Libebur128(benchmark::State& state)
{
    ebur128_state* meter = ebur128_init(2, 48000, EBUR128_MODE_M);
    const std::vector<float>& samples = material(2, 0.5);
    std::int64_t index = 0;
    double momentary = 0;
    for (auto _ : state) {
        ebur128_add_frames_float(meter, chunk(samples, 2, index++), kFrames);
        if (index % 5 == 0)  // every 100 ms, as the element publishes
            ebur128_loudness_momentary(meter, &momentary);
        benchmark::DoNotOptimize(momentary);
    }
    ebur128_destroy(&meter);
    finish(state, 2, kLoudnessWork);
}

void BM_Loudness_Element(benchmark::State& state)
{
    runElement(state, "plovisloudness", 2, 2, 0.5, kLoudnessWork);
}

void BM_Loudness_ElementAvx2(benchmark::State& state)
{
    PinnedLoudnessPath pinned(state, LoudnessKernelPath::Avx2);
    runElement(state, "plovisloudness", 2, 2, 0.5, kLoudnessWork);
}

void BM_Loudness_ElementSse2(benchmark::State& state)
{
    PinnedLoudnessPath pinned(state, LoudnessKernelPath::Sse2);
    runElement(state, "plovisloudness", 2, 2, 0.5, kLoudnessWork);
}

void BM_Loudness_Level(benchmark::State& state)
{
    // interval 100 ms is level's default; its default post-messages=true would also build and
    // post a bus message every 100 ms, which ours does not do (it publishes one atomic value).
    runElement(state, "level interval=100000000 post-messages=false", 2, 2, 0.5,
               "stereo programme, peak, decay peak and RMS per 100 ms (interval=100 ms, post-messages=false)");
}

// Not a peer: what the harness's push, pull and buffer fill cost alone, under every element row.
void BM_Loudness_Identity(benchmark::State& state)
{
    runElement(state, "identity signal-handoffs=false", 2, 2, 0.5, "stereo, identity: the harness's own cost");
}

// ---------------------------------------------------------------- summary

// Rows named "<Group>_<Who>"; the medians of items per second by group and row.
using Medians = std::map<std::string, std::map<std::string, double>>;

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    explicit MedianReporter(Medians* medians) : ConsoleReporter(OO_Tabular), medians_(medians) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (name.rfind("BM_", 0) == 0)
                name = name.substr(3);
            const auto underscore = name.find('_');
            const auto items = run.counters.find("items_per_second");
            if (underscore == std::string::npos || items == run.counters.end())
                continue;
            (*medians_)[name.substr(0, underscore)][name.substr(underscore + 1)] = double(items->second);
        }
    }

private:
    Medians* medians_;
};

void printSummary(const Medians& medians)
{
    // Ours, then the peers it is measured against.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>>> groups{
        {"ChannelMap", {{"Element", {"Audioconvert"}}}},
        {"Delay", {{"Element", {"Audioecho", "Audioamplify"}}}},
        {"Limiter", {{"Element", {"Rglimiter", "Audiodynamic"}}}},
        {"Loudness",
         {{"Element", {"Level"}},
          {"ElementAvx2", {"Level"}},
          {"ElementSse2", {"Level"}},
          {"Kernel", {"Libebur128"}},
          {"KernelAvx2", {"Libebur128"}},
          {"KernelSse2", {"Libebur128"}}}},
    };
    std::printf("\nMedians of %d runs, input samples per second (fresh input each buffer):\n", kRepetitions);
    for (const auto& [group, comparisons] : groups) {
        const auto rows = medians.find(group);
        if (rows == medians.end())
            continue;
        for (const auto& [ours, peers] : comparisons) {
            const auto mine = rows->second.find(ours);
            if (mine == rows->second.end())
                continue;
            for (const std::string& peer : peers) {
                const auto theirs = rows->second.find(peer);
                if (theirs == rows->second.end())
                    continue;
                std::printf("  %-10s %-15s %8.1f M/s   %-12s %8.1f M/s   ratio %.2fx\n", group.c_str(), ours.c_str(),
                            mine->second / 1e6, peer.c_str(), theirs->second / 1e6, mine->second / theirs->second);
            }
        }
    }
}

} // namespace

#define AUDIO_ROW(function) BENCHMARK(function)->Repetitions(kRepetitions)->MinTime(0.5)

AUDIO_ROW(BM_ChannelMap_Kernel);
AUDIO_ROW(BM_ChannelMap_StereoClipKernel);
AUDIO_ROW(BM_ChannelMap_Element);
AUDIO_ROW(BM_ChannelMap_Audioconvert);
AUDIO_ROW(BM_ChannelMap_MasterTrimKernel);
AUDIO_ROW(BM_ChannelMap_DeckTrimKernel);
AUDIO_ROW(BM_Delay_Kernel);
AUDIO_ROW(BM_Delay_Element);
AUDIO_ROW(BM_Delay_Audioecho);
AUDIO_ROW(BM_Delay_Audioamplify);
AUDIO_ROW(BM_Limiter_Kernel);
AUDIO_ROW(BM_Limiter_KernelUnderCeiling);
AUDIO_ROW(BM_Limiter_Element);
AUDIO_ROW(BM_Limiter_Rglimiter);
AUDIO_ROW(BM_Limiter_Audiodynamic);
AUDIO_ROW(BM_Loudness_Kernel);
AUDIO_ROW(BM_Loudness_KernelAvx2);
AUDIO_ROW(BM_Loudness_KernelSse2);
AUDIO_ROW(BM_Loudness_Libebur128);
AUDIO_ROW(BM_Loudness_Element);
AUDIO_ROW(BM_Loudness_ElementAvx2);
AUDIO_ROW(BM_Loudness_ElementSse2);
AUDIO_ROW(BM_Loudness_Level);
AUDIO_ROW(BM_Loudness_Identity);

int main(int argc, char** argv)
{
    // The machine's speed drifts over a run (other work, clocks): repetitions of all rows are
    // interleaved in random order so that ours and its peers see the same conditions.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Medians medians;
    MedianReporter reporter(&medians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(medians);
    benchmark::Shutdown();
    return 0;
}
