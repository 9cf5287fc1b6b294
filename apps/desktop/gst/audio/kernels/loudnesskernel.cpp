#include "gst/audio/kernels/loudnesskernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {
// K-weighting at 48 kHz: high-shelf pre-filter, then the RLB high-pass.
constexpr double kS1B0 = 1.53512485958697;
constexpr double kS1B1 = -2.69169618940638;
constexpr double kS1B2 = 1.19839281085285;
constexpr double kS1A1 = -1.69065929318241;
constexpr double kS1A2 = 0.73248077421585;
constexpr double kS2B0 = 1.0;
constexpr double kS2B1 = -2.0;
constexpr double kS2B2 = 1.0;
constexpr double kS2A1 = -1.99004745483398;
constexpr double kS2A2 = 0.99007225036621;

} // namespace

LoudnessMeter::LoudnessMeter()
{
    reset();
}

void LoudnessMeter::reset()
{
    for (int c = 0; c < 2; ++c) {
        stage1Z1_[c] = stage1Z2_[c] = stage2Z1_[c] = stage2Z2_[c] = 0.0;
        w1_[c] = w2_[c] = 0.0;
        sums_[c] = 0.0;
        for (auto& entry : ring_)
            entry[c] = 0.0;
    }
    blockFrames_ = 0;
    completedBlocks_ = 0;
    nextIndex_ = 0;
    momentary_ = kLoudnessFloorLufs;
}

namespace {

// Both channels side by side in one vector of two doubles (SSE2 on every x86-64), in direct
// form I: the same two biquads as the transposed form, with the recursion of each output on
// the one before reduced to a single multiply and subtract. The high-pass's numerator
// (1, -2, 1) needs no multiplication.
typedef double Pair __attribute__((vector_size(16)));

inline Pair splat(double value)
{
    return Pair{value, value};
}

typedef long long PairMask __attribute__((vector_size(16)));

// A sample that is not finite counts as silence: x - x is 0 only for finite x.
inline Pair framePair(const float* frame)
{
    const Pair x = {double(frame[0]), double(frame[1])};
    const PairMask finite = (x - x) == Pair{0.0, 0.0};
    return reinterpret_cast<Pair>(reinterpret_cast<PairMask>(x) & finite);
}

struct KWeightingState
{
    Pair x1, x2, y1, y2, w1, w2, sum;
};

// True when every sample is finite; a cheap vectorised pass that spares the filter loop the
// per-sample check on ordinary audio.
__attribute__((target_clones("arch=x86-64-v3", "default")))
bool allFinite(const float* samples, std::size_t count)
{
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < count; ++i)
        bad |= !(std::fabs(samples[i]) <= FLT_MAX);
    return bad == 0;
}

inline Pair plainPair(const float* frame)
{
    return Pair{double(frame[0]), double(frame[1])};
}

// The filter loop, built twice: for CPUs with FMA (each recursion step is then one fused
// multiply-add) and for any x86-64; the loader picks one once. Null input is silence; with
// `sanitize`, samples that are not finite are fed as silence.
__attribute__((target_clones("arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
void kWeightingRun(KWeightingState* state, const float* stereo, std::size_t frames, bool sanitize)
{
    const Pair b0 = splat(kS1B0), b1 = splat(kS1B1), b2 = splat(kS1B2), a1 = splat(kS1A1), a2 = splat(kS1A2);
    const Pair c1 = splat(kS2A1), c2 = splat(kS2A2);
    static_assert(kS2B0 == 1.0 && kS2B1 == -2.0 && kS2B2 == 1.0);
    Pair x1 = state->x1, x2 = state->x2, y1 = state->y1, y2 = state->y2, w1 = state->w1, w2 = state->w2;
    Pair sum = state->sum;
    for (std::size_t f = 0; f < frames; ++f) {
        const Pair x = !stereo ? splat(0.0) : sanitize ? framePair(stereo + 2 * f) : plainPair(stereo + 2 * f);
        const Pair y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
        const Pair w = ((y + y2) - (y1 + y1) - c2 * w2) - c1 * w1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        w2 = w1;
        w1 = w;
        sum += w * w;
    }
    *state = KWeightingState{x1, x2, y1, y2, w1, w2, sum};
}

} // namespace

template<bool Silence>
void LoudnessMeter::feedRun(const float* stereo, std::size_t frames)
{
    KWeightingState state{{stage1Z1_[0], stage1Z1_[1]}, {stage1Z2_[0], stage1Z2_[1]}, {stage2Z1_[0], stage2Z1_[1]},
                          {stage2Z2_[0], stage2Z2_[1]}, {w1_[0], w1_[1]},         {w2_[0], w2_[1]},
                          {sums_[0], sums_[1]}};
    kWeightingRun(&state, Silence ? nullptr : stereo, frames, !Silence && !allFinite(stereo, 2 * frames));
    for (int c = 0; c < 2; ++c) {
        stage1Z1_[c] = state.x1[c];
        stage1Z2_[c] = state.x2[c];
        stage2Z1_[c] = state.y1[c];
        stage2Z2_[c] = state.y2[c];
        w1_[c] = state.w1[c];
        w2_[c] = state.w2[c];
        sums_[c] = state.sum[c];
    }
}

bool LoudnessMeter::feed(const float* stereo, std::size_t frames)
{
    bool completed = false;
    while (frames > 0) {
        const std::size_t run = std::min<std::size_t>(frames, std::size_t(kLoudnessBlockFrames - blockFrames_));
        feedRun<false>(stereo, run);
        stereo += 2 * run;
        frames -= run;
        blockFrames_ += int(run);
        if (blockFrames_ == kLoudnessBlockFrames) {
            completeBlock();
            completed = true;
        }
    }
    return completed;
}

bool LoudnessMeter::feedSilence(std::size_t frames)
{
    bool completed = false;
    while (frames > 0) {
        const std::size_t run = std::min<std::size_t>(frames, std::size_t(kLoudnessBlockFrames - blockFrames_));
        feedRun<true>(nullptr, run);
        frames -= run;
        blockFrames_ += int(run);
        if (blockFrames_ == kLoudnessBlockFrames) {
            completeBlock();
            completed = true;
        }
    }
    return completed;
}

void LoudnessMeter::completeBlock()
{
    ring_[nextIndex_][0] = sums_[0] / kLoudnessBlockFrames;
    ring_[nextIndex_][1] = sums_[1] / kLoudnessBlockFrames;
    nextIndex_ = (nextIndex_ + 1) % 4;
    completedBlocks_ = std::min(completedBlocks_ + 1, 4);
    sums_[0] = sums_[1] = 0.0;
    blockFrames_ = 0;
    double sum = 0.0;
    for (int i = 0; i < completedBlocks_; ++i)
        sum += ring_[i][0] + ring_[i][1];
    const double meanSquare = 0.25 * sum;
    momentary_ = meanSquare > 0.0 ? std::max(10.0 * std::log10(meanSquare) - 0.691, kLoudnessFloorLufs)
                                  : kLoudnessFloorLufs;
}
