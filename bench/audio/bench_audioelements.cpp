// Samples per second per core of the audio elements at 48 kHz in 960-frame (20 ms) buffers,
// each beside the nearest standard GStreamer element doing the same work in the same run:
//   channel map 16 -> 2 fold-down  vs  audioconvert with a mix-matrix
//   frame delay, 16 channels        vs  audioamplify (one multiply per sample, in place)
//   limiter, stereo at full scale   vs  rglimiter
//   loudness, stereo                vs  level
// "Kernel" rows call the sample maths directly; "Element" rows push buffers through
// GstHarness exactly as the standard element's row does. Items are input samples.

#include "gst/audio/audio_elements.h"
#include "gst/audio/kernels/channelmapkernel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "gst/audio/kernels/framedelaykernel.h"
#include "gst/audio/kernels/loudnesskernel.h"
#include "gst/audio/kernels/peaklimiterkernel.h"

#include <benchmark/benchmark.h>

#include <gst/check/gstharness.h>
#include <gst/gst.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFrames = 960;

std::vector<float> signal(int channels, double peak)
{
    std::vector<float> samples(kFrames * std::size_t(channels));
    for (std::size_t f = 0; f < kFrames; ++f) {
        for (int c = 0; c < channels; ++c)
            samples[f * std::size_t(channels) + std::size_t(c)] =
                float(peak * std::sin(2.0 * M_PI * (440.0 + 37.0 * c) * double(f) / 48000.0));
    }
    return samples;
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

void ensureGst()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    registerAudioElements();
}

GstBuffer* bufferOf(const std::vector<float>& samples)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, samples.size() * sizeof(float), nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), samples.size() * sizeof(float));
    GST_BUFFER_PTS(buffer) = 0;
    return buffer;
}

// Not in place: the input stays read-only and every output buffer is new.
void runCopying(benchmark::State& state, GstHarness* h, int inChannels, double peak)
{
    GstBuffer* input = bufferOf(signal(inChannels, peak));
    for (auto _ : state) {
        gst_harness_push(h, gst_buffer_ref(input));
        gst_buffer_unref(gst_harness_pull(h));
    }
    gst_buffer_unref(input);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * inChannels);
    gst_harness_teardown(h);
}

// In place: the same writable buffer goes round.
void runInPlace(benchmark::State& state, GstHarness* h, int channels, double peak)
{
    GstBuffer* buffer = bufferOf(signal(channels, peak));
    for (auto _ : state) {
        gst_harness_push(h, buffer);
        buffer = gst_harness_pull(h);
    }
    gst_buffer_unref(buffer);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * channels);
    gst_harness_teardown(h);
}

GstHarness* harness(const std::string& description, int inChannels, int outChannels)
{
    ensureGst();
    GstHarness* h = gst_harness_new_parse(description.c_str());
    gst_harness_set_caps(h, caps(inChannels), caps(outChannels));
    return h;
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

// Channel map, 16 -> 2.
void BM_ChannelMap_Kernel(benchmark::State& state)
{
    ChannelMapSettings settings;
    settings.inChannels = 16;
    settings.outChannels = 2;
    settings.matrix = parseChannelMatrixText(kFoldDownMatrix);
    ChannelMapPlan plan;
    const std::vector<float> input = signal(16, 0.05);
    std::vector<float> output(kFrames * 2);
    for (auto _ : state) {
        buildChannelMapPlan(settings, &plan);
        benchmark::DoNotOptimize(runChannelMap(plan, input.data(), false, kFrames, output.data(), nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * 16);
}

void BM_ChannelMap_Element(benchmark::State& state)
{
    runCopying(state, harness(std::string("plovischannelmap out-channels=2 matrix=\"") + kFoldDownMatrix + "\"", 16, 2),
               16, 0.05);
}

void BM_ChannelMap_Audioconvert(benchmark::State& state)
{
    runCopying(state, harness("audioconvert mix-matrix=\"" + foldDownMixMatrix() + "\" dithering=none", 16, 2), 16,
               0.05);
}

// Frame delay, 16 channels.
void BM_Delay_Kernel(benchmark::State& state)
{
    std::vector<float> line(16 * 2 * kFrameDelaySamplesPerFrame, 0.0f);
    FrameDelayLine delay{line.data(), line.size(), 0};
    std::vector<float> samples = signal(16, 0.5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(runFrameDelay(&delay, samples.data(), samples.size(), false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * 16);
}

void BM_Delay_Element(benchmark::State& state)
{
    runInPlace(state, harness("plovisaudiodelay frames=2", 16, 16), 16, 0.5);
}

void BM_Delay_Audioamplify(benchmark::State& state)
{
    runInPlace(state, harness("audioamplify amplification=0.5 clipping-method=none", 16, 16), 16, 0.5);
}

// Limiter, stereo at full scale (always limiting).
void BM_Limiter_Kernel(benchmark::State& state)
{
    const std::vector<float> source = signal(2, 1.0);
    std::vector<float> samples = source;
    double gain = 1.0;
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    for (auto _ : state) {
        state.PauseTiming();
        samples = source;
        state.ResumeTiming();
        gain = runPeakLimiter(samples.data(), kFrames, gain, ceiling).gain;
        benchmark::DoNotOptimize(gain);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * 2);
}

void BM_Limiter_Element(benchmark::State& state)
{
    runInPlace(state, harness("plovisaudiolimiter ceiling=-1", 2, 2), 2, 1.0);
}

void BM_Limiter_Rglimiter(benchmark::State& state)
{
    runInPlace(state, harness("rglimiter", 2, 2), 2, 1.0);
}

// Loudness, stereo.
void BM_Loudness_Kernel(benchmark::State& state)
{
    LoudnessMeter meter;
    const std::vector<float> samples = signal(2, 0.1);
    for (auto _ : state) {
        meter.feed(samples.data(), kFrames);
        benchmark::DoNotOptimize(meter.momentaryLufs());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kFrames) * 2);
}

void BM_Loudness_Element(benchmark::State& state)
{
    runInPlace(state, harness("plovisloudness", 2, 2), 2, 0.1);
}

void BM_Loudness_Level(benchmark::State& state)
{
    runInPlace(state, harness("level post-messages=false", 2, 2), 2, 0.1);
}

} // namespace

BENCHMARK(BM_ChannelMap_Kernel);
BENCHMARK(BM_ChannelMap_Element);
BENCHMARK(BM_ChannelMap_Audioconvert);
BENCHMARK(BM_Delay_Kernel);
BENCHMARK(BM_Delay_Element);
BENCHMARK(BM_Delay_Audioamplify);
BENCHMARK(BM_Limiter_Kernel);
BENCHMARK(BM_Limiter_Element);
BENCHMARK(BM_Limiter_Rglimiter);
BENCHMARK(BM_Loudness_Kernel);
BENCHMARK(BM_Loudness_Element);
BENCHMARK(BM_Loudness_Level);

BENCHMARK_MAIN();
