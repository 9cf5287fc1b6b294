#include "gst/audio/kernels/channelmapkernel.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void buildChannelMapPlan(const ChannelMapSettings& settings, ChannelMapPlan* plan)
{
    plan->inChannels = settings.inChannels;
    plan->outChannels = settings.outChannels;
    plan->padMode = settings.padMode;
    plan->routeCount = 0;
    plan->rowCount = 0;
    if (settings.padMode) {
        const int outputs = std::min(settings.outChannels, 16);
        for (int j = 0; j < outputs; ++j) {
            int source = -1;
            if (j < settings.inChannels)
                source = j;
            else if (j == 1 && settings.inChannels == 1)
                source = 0;
            const float gain = settings.inputGains[j];
            if (source < 0 || gain == 0.0f)
                continue;
            plan->routeOutput[plan->routeCount] = j;
            plan->routeSource[plan->routeCount] = source;
            plan->routeGain[plan->routeCount] = gain;
            ++plan->routeCount;
        }
        return;
    }
    const int inputs = std::min(settings.inChannels, 16);
    for (int i = 0; i < inputs; ++i) {
        if (settings.inputGains[i] == 0.0f)
            continue;
        const int row = plan->rowCount;
        int count = 0;
        for (int k = 0; k < settings.outChannels && k < 16; ++k) {
            const float cell = settings.matrix[i][k];
            if (cell == 0.0f)
                continue;
            plan->rowOutput[row][count] = k;
            plan->rowCell[row][count] = cell;
            ++count;
        }
        if (count == 0)
            continue;
        plan->rowInput[row] = i;
        plan->rowGain[row] = settings.inputGains[i];
        plan->rowOutputCount[row] = count;
        ++plan->rowCount;
    }
}

namespace {

// One frame of routing into acc (cleared by the caller).
inline void routeFrame(const ChannelMapPlan& plan, const float* in, float* acc)
{
    if (plan.padMode) {
        for (int r = 0; r < plan.routeCount; ++r)
            acc[plan.routeOutput[r]] = in[plan.routeSource[r]] * plan.routeGain[r];
        return;
    }
    for (int r = 0; r < plan.rowCount; ++r) {
        const float g = plan.rowGain[r] * in[plan.rowInput[r]];
        if (g == 0.0f)
            continue;
        const int count = plan.rowOutputCount[r];
        for (int o = 0; o < count; ++o)
            acc[plan.rowOutput[r][o]] += g * plan.rowCell[r][o];
    }
}

// Matrix mode in blocks of frames: each active row adds its input column into planar
// per-output accumulators, rows in increasing input order, so every output sums its inputs in
// the same order as frame-by-frame routing would, while the work per (row, frame) is
// independent and pipelines instead of waiting on one accumulator. Cells are finite (the
// parser refuses others), so the zero-input skip of the frame loop changes no result.
constexpr std::size_t kBlockFrames = 128;

// The block's inputs one after another (planar), and which of them hold anything but zeros
// (either sign), in one pass along the frames.
void loadBlockInputs(const float* in, std::size_t frames, int inChannels, float (*planar)[kBlockFrames],
                     std::uint32_t* live)
{
    std::uint32_t any[16] = {};
    std::size_t f = 0;
#if defined(__SSE2__)
    if (inChannels == 16) {
        // Four frames at a time: each group of four channels is a 4 x 4 transpose.
        __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (; f + 4 <= frames; f += 4) {
            const float* frame = in + f * 16;
            for (int v = 0; v < 4; ++v) {
                __m128 a = _mm_loadu_ps(frame + 4 * v);
                __m128 b = _mm_loadu_ps(frame + 16 + 4 * v);
                __m128 c = _mm_loadu_ps(frame + 32 + 4 * v);
                __m128 d = _mm_loadu_ps(frame + 48 + 4 * v);
                acc[v] = _mm_or_si128(acc[v], _mm_castps_si128(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))));
                _MM_TRANSPOSE4_PS(a, b, c, d);
                _mm_storeu_ps(planar[4 * v] + f, a);
                _mm_storeu_ps(planar[4 * v + 1] + f, b);
                _mm_storeu_ps(planar[4 * v + 2] + f, c);
                _mm_storeu_ps(planar[4 * v + 3] + f, d);
            }
        }
        for (int v = 0; v < 4; ++v)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(any + 4 * v), acc[v]);
    }
#endif
    for (; f < frames; ++f) {
        const float* frame = in + f * std::size_t(inChannels);
        for (int c = 0; c < inChannels; ++c) {
            planar[c][f] = frame[c];
            any[c] |= std::bit_cast<std::uint32_t>(frame[c]);
        }
    }
    for (int c = 0; c < inChannels; ++c)
        live[c] = any[c] & 0x7fffffffu;
}

void accumulateMatrixBlock(const ChannelMapPlan& plan, const float* in, std::size_t frames,
                           float (*acc)[kBlockFrames])
{
    for (int k = 0; k < plan.outChannels; ++k)
        std::fill(acc[k], acc[k] + frames, 0.0f);
    float planar[16][kBlockFrames];
    std::uint32_t live[16];
    loadBlockInputs(in, frames, plan.inChannels, planar, live);
    for (int r = 0; r < plan.rowCount; ++r) {
        // A silent input adds only zeros, and an accumulator that starts at +0 is never -0,
        // so adding them changes no bit: its row is left out (a stereo clip leaves 14 of the
        // 16 bus channels silent). Gains and cells are finite: no zero turns into NaN.
        if (live[plan.rowInput[r]] == 0)
            continue;
        const float gain = plan.rowGain[r];
        const float* column = planar[plan.rowInput[r]];
        float g[kBlockFrames];
        for (std::size_t f = 0; f < frames; ++f)
            g[f] = gain * column[f];
        for (int o = 0; o < plan.rowOutputCount[r]; ++o) {
            const float cell = plan.rowCell[r][o];
            float* target = acc[plan.rowOutput[r][o]];
            for (std::size_t f = 0; f < frames; ++f)
                target[f] += g[f] * cell;
        }
    }
}

template<int Out>
std::uint32_t interleaveBlock(float (*acc)[kBlockFrames], std::size_t frames, float* out)
{
    std::uint32_t nonZero = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < Out; ++c) {
            const float value = acc[c][f];
            out[f * Out + std::size_t(c)] = value;
            nonZero |= value != 0.0f;
        }
    }
    return nonZero;
}

std::uint32_t interleaveBlockAny(float (*acc)[kBlockFrames], std::size_t frames, int outChannels, float* out)
{
    switch (outChannels) {
    case 1: return interleaveBlock<1>(acc, frames, out);
    case 2: return interleaveBlock<2>(acc, frames, out);
    case 16: return interleaveBlock<16>(acc, frames, out);
    default: break;
    }
    std::uint32_t nonZero = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < outChannels; ++c) {
            const float value = acc[c][f];
            out[f * std::size_t(outChannels) + std::size_t(c)] = value;
            nonZero |= value != 0.0f;
        }
    }
    return nonZero;
}

bool runMatrixBlocks(const ChannelMapPlan& plan, const float* in, std::size_t frames, float* out)
{
    float acc[16][kBlockFrames];
    std::uint32_t nonZero = 0;
    for (std::size_t done = 0; done < frames; done += kBlockFrames) {
        const std::size_t count = std::min(kBlockFrames, frames - done);
        accumulateMatrixBlock(plan, in + done * std::size_t(plan.inChannels), count, acc);
        nonZero |= interleaveBlockAny(acc, count, plan.outChannels, out + done * std::size_t(plan.outChannels));
    }
    return nonZero == 0;
}

// Every route takes input j to output j at unity gain, and nothing else is written: the
// output is the input, bit for bit (x * 1.0f is x), so it is copied whole.
bool isUnityIdentity(const ChannelMapPlan& plan)
{
    if (plan.inChannels != plan.outChannels || plan.routeCount != plan.outChannels)
        return false;
    for (int r = 0; r < plan.routeCount; ++r) {
        if (plan.routeOutput[r] != r || plan.routeSource[r] != r || plan.routeGain[r] != 1.0f)
            return false;
    }
    return true;
}

// Whether any sample is not zero (either sign), as value != 0.0f would tell.
bool anyNonZero(const float* samples, std::size_t count)
{
    std::uint32_t any = 0;
    for (std::size_t i = 0; i < count; ++i)
        any |= std::bit_cast<std::uint32_t>(samples[i]);
    return (any & 0x7fffffffu) != 0;
}

// Pad mode without a delay: trims straight through. The routes run frame by frame over the
// cleared output, so input and output are each walked once (a pass per route over a
// 16-channel buffer misses the cache at every frame).
bool runPadRoutes(const ChannelMapPlan& plan, const float* in, std::size_t frames, float* out)
{
    const std::size_t inChannels = std::size_t(plan.inChannels);
    const std::size_t outChannels = std::size_t(plan.outChannels);
    if (isUnityIdentity(plan)) {
        std::memcpy(out, in, frames * outChannels * sizeof(float));
        return !anyNonZero(out, frames * outChannels);
    }
    std::memset(out, 0, frames * outChannels * sizeof(float));
    const int routes = plan.routeCount;
    std::uint32_t nonZero = 0;
    for (std::size_t f = 0; f < frames; ++f, in += inChannels, out += outChannels) {
        for (int r = 0; r < routes; ++r) {
            const float value = in[plan.routeSource[r]] * plan.routeGain[r];
            out[plan.routeOutput[r]] = value;
            nonZero |= value != 0.0f;
        }
    }
    return nonZero == 0;
}

} // namespace

bool runChannelMap(const ChannelMapPlan& plan, const float* input, bool silent, std::size_t frames,
                   float* output, ChannelMapDelayLine* delay)
{
    const int outChannels = plan.outChannels;
    const bool hasDelay = delay && delay->size > 0;
    if (silent || !input)
        silent = true;
    if (!hasDelay && !silent) {
        if (plan.padMode)
            return runPadRoutes(plan, input, frames, output);
        return runMatrixBlocks(plan, input, frames, output);
    }
    std::uint32_t nonZero = 0;
    float acc[16];
    const float* in = input;
    float* out = output;
    for (std::size_t f = 0; f < frames; ++f) {
        std::fill(acc, acc + outChannels, 0.0f);
        if (!silent) {
            routeFrame(plan, in, acc);
            in += plan.inChannels;
        }
        if (hasDelay) {
            float* line = delay->samples + delay->position;
            for (int c = 0; c < outChannels; ++c) {
                out[c] = line[c];
                line[c] = acc[c];
                nonZero |= out[c] != 0.0f;
            }
            delay->position += std::size_t(outChannels);
            if (delay->position >= delay->size)
                delay->position = 0;
        } else {
            for (int c = 0; c < outChannels; ++c) {
                out[c] = acc[c];
                nonZero |= acc[c] != 0.0f;
            }
        }
        out += outChannels;
    }
    return nonZero == 0;
}
