#include "gst/audio/kernels/loudnesskernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

bool finiteState(const KWeightingState& state)
{
    for (const Pair& pair : {state.x1, state.x2, state.y1, state.y2, state.w1, state.w2, state.sum}) {
        if (!std::isfinite(pair[0]) || !std::isfinite(pair[1]))
            return false;
    }
    return true;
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

// The fast path for ordinary (finite, non-silent) runs of four frames or more.
//
// The per-frame loop above is bound by its recursions: each output waits for the one before
// (one multiply-add of latency per frame and stage). Here every step takes four frames, and
// the four lanes of one vector hold the left and right stage 1 of frames n..n+3 beside the
// left and right stage 2 of frames n-4..n-1 (the stage 1 outputs of the step before), so both
// stages run in the same instructions. Within a step the outputs are
//     y[k] = v[k] + g[k] y[-1] + h[k] y[-2],
// where v is the response of the step's own inputs from rest (a short chain that does not
// wait for the previous step) and g, h the response to the two outputs before it: the chain
// from step to step is two multiply-adds per four frames. The result is the same filter; only
// the rounding differs (a few 1e-12 LU on the reading, as between the two builds above).
typedef double Quad __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));

struct Lookahead
{
    Quad b0, b1, b2, a1, a2, g[4], h[4];
};

const Lookahead& lookahead()
{
    static const Lookahead coefficients = [] {
        Lookahead c{};
        c.b0 = Quad{kS1B0, kS1B0, kS2B0, kS2B0};
        c.b1 = Quad{kS1B1, kS1B1, kS2B1, kS2B1};
        c.b2 = Quad{kS1B2, kS1B2, kS2B2, kS2B2};
        c.a1 = Quad{kS1A1, kS1A1, kS2A1, kS2A1};
        c.a2 = Quad{kS1A2, kS1A2, kS2A2, kS2A2};
        for (int lane = 0; lane < 4; ++lane) {
            const double a1 = c.a1[lane], a2 = c.a2[lane];
            // Outputs from rest with y[-1] = 1 (g) or y[-2] = 1 (h); the step uses those of
            // its last two frames.
            double g[6] = {0, 1}, h[6] = {1, 0};  // [0] = y[-2], [1] = y[-1]
            for (int k = 2; k < 6; ++k) {
                g[k] = -a1 * g[k - 1] - a2 * g[k - 2];
                h[k] = -a1 * h[k - 1] - a2 * h[k - 2];
            }
            for (int k = 0; k < 4; ++k) {
                c.g[k][lane] = g[k + 2];
                c.h[k][lane] = h[k + 2];
            }
        }
        return c;
    }();
    return coefficients;
}

// Lanes 0, 1 from a, lanes 2, 3 from b (a macro: a function returning a Quad would change its
// calling convention between the two builds).
#define LOW_FROM_HIGH_FROM(a, b) __builtin_shufflevector((a), (b), 0, 1, 6, 7)

// Stage 2 runs this many steps behind stage 1. One step behind, the stage 2 lanes would wait
// for the whole previous step (its vectors hold both stages), which chains every step to the
// one before through all of its arithmetic; four steps behind, that wait is long over.
constexpr std::size_t kStageLag = 4;

struct BlockState
{
    Quad x1, x2, p1, p2;  // per lane: the last two inputs and the last two outputs
};

// One step: lanes 0, 1 take four frames of input (or silence), lanes 2, 3 the stage 1 outputs
// of kStageLag steps before (lagged), which are then replaced by this step's outputs. Returns
// the sum of this step's squares. Always inlined (it is built for the caller's instruction set,
// and the state stays in registers).
__attribute__((always_inline)) inline void blockStep(const Lookahead& c, BlockState& s, Quad* lagged,
                                                     const float* frames, Quad* squares)
{
    // Frames 0, 1 and 2, 3 as doubles, left and right side by side.
    Quad first = {0, 0, 0, 0}, second = {0, 0, 0, 0};
    if (frames) {
        Floats4 low, high;
        std::memcpy(&low, frames, sizeof low);
        std::memcpy(&high, frames + 4, sizeof high);
        first = __builtin_convertvector(low, Quad);
        second = __builtin_convertvector(high, Quad);
    }
    const Quad x[4] = {__builtin_shufflevector(first, lagged[0], 0, 1, 4, 5),
                       __builtin_shufflevector(first, lagged[1], 2, 3, 4, 5),
                       __builtin_shufflevector(second, lagged[2], 0, 1, 4, 5),
                       __builtin_shufflevector(second, lagged[3], 2, 3, 4, 5)};
    const Quad u0 = c.b0 * x[0] + c.b1 * s.x1 + c.b2 * s.x2;
    const Quad u1 = c.b0 * x[1] + c.b1 * x[0] + c.b2 * s.x1;
    const Quad u2 = c.b0 * x[2] + c.b1 * x[1] + c.b2 * x[0];
    const Quad u3 = c.b0 * x[3] + c.b1 * x[2] + c.b2 * x[1];
    const Quad v1 = u1 - c.a1 * u0;
    const Quad v2 = u2 - c.a1 * v1 - c.a2 * u0;
    const Quad v3 = u3 - c.a1 * v2 - c.a2 * v1;
    // The first two outputs by the plain recursion (they are not carried to the next step,
    // so they may wait), the last two from the state directly.
    const Quad y0 = u0 - c.a1 * s.p1 - c.a2 * s.p2;
    const Quad y1 = u1 - c.a1 * y0 - c.a2 * s.p1;
    const Quad y2 = v2 + c.g[2] * s.p1 + c.h[2] * s.p2;
    const Quad y3 = v3 + c.g[3] * s.p1 + c.h[3] * s.p2;
    s.x1 = x[3];
    s.x2 = x[2];
    s.p1 = y3;
    s.p2 = y2;
    lagged[0] = y0;
    lagged[1] = y1;
    lagged[2] = y2;
    lagged[3] = y3;
    *squares = (y0 * y0 + y1 * y1) + (y2 * y2 + y3 * y3);
}

__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
void kWeightingBlocks(KWeightingState* state, const float* stereo, std::size_t steps)
{
    const Lookahead c = lookahead();
    BlockState s{};
    s.x1 = Quad{state->x1[0], state->x1[1], state->y1[0], state->y1[1]};
    s.x2 = Quad{state->x2[0], state->x2[1], state->y2[0], state->y2[1]};
    s.p1 = Quad{state->y1[0], state->y1[1], state->w1[0], state->w1[1]};
    s.p2 = Quad{state->y2[0], state->y2[1], state->w2[0], state->w2[1]};
    Quad lagged[kStageLag][4] = {};
    Quad sum = {0, 0, 0, 0};
    Quad unused;

    // The first steps: stage 1 only; stage 2 has nothing to take yet and keeps its state.
    const std::size_t lead = std::min(steps, kStageLag);
    for (std::size_t i = 0; i < lead; ++i) {
        const BlockState saved = s;
        blockStep(c, s, lagged[i], stereo + 8 * i, &unused);
        s.x1 = LOW_FROM_HIGH_FROM(s.x1, saved.x1);
        s.x2 = LOW_FROM_HIGH_FROM(s.x2, saved.x2);
        s.p1 = LOW_FROM_HIGH_FROM(s.p1, saved.p1);
        s.p2 = LOW_FROM_HIGH_FROM(s.p2, saved.p2);
    }
    // Both stages, kStageLag steps a round so that every lagged entry has a fixed place. The
    // squares of each step are stored and summed afterwards: a sum carried through the filter
    // loop did not stay in a register, and its chain through memory set the pace.
    static_assert(kStageLag == 4);
    constexpr std::size_t kChunk = 128;
    Quad squares[kChunk];
    std::size_t i = lead;
    while (i < steps) {
        std::size_t count = 0;
        for (; count + 4 <= kChunk && i + 4 <= steps; count += 4, i += 4) {
            const float* frames = stereo + 8 * i;
            blockStep(c, s, lagged[0], frames, &squares[count]);
            blockStep(c, s, lagged[1], frames + 8, &squares[count + 1]);
            blockStep(c, s, lagged[2], frames + 16, &squares[count + 2]);
            blockStep(c, s, lagged[3], frames + 24, &squares[count + 3]);
        }
        for (; count < kChunk && i < steps; ++count, ++i)
            blockStep(c, s, lagged[i % kStageLag], stereo + 8 * i, &squares[count]);
        Quad even = {0, 0, 0, 0}, odd = {0, 0, 0, 0};
        std::size_t j = 0;
        for (; j + 1 < count; j += 2) {
            even += squares[j];
            odd += squares[j + 1];
        }
        if (j < count)
            even += squares[j];
        sum += even + odd;
    }
    // The last steps: stage 2 catches up; stage 1 keeps its state.
    for (std::size_t k = std::max(steps, kStageLag); k < steps + kStageLag; ++k) {
        const BlockState saved = s;
        Quad squared;
        blockStep(c, s, lagged[k % kStageLag], nullptr, &squared);
        sum += squared;
        s.x1 = LOW_FROM_HIGH_FROM(saved.x1, s.x1);
        s.x2 = LOW_FROM_HIGH_FROM(saved.x2, s.x2);
        s.p1 = LOW_FROM_HIGH_FROM(saved.p1, s.p1);
        s.p2 = LOW_FROM_HIGH_FROM(saved.p2, s.p2);
    }
    state->x1 = Pair{s.x1[0], s.x1[1]};
    state->x2 = Pair{s.x2[0], s.x2[1]};
    state->y1 = Pair{s.p1[0], s.p1[1]};
    state->y2 = Pair{s.p2[0], s.p2[1]};
    state->w1 = Pair{s.p1[2], s.p1[3]};
    state->w2 = Pair{s.p2[2], s.p2[3]};
    state->sum += Pair{sum[2], sum[3]};
}

} // namespace

template<bool Silence>
void LoudnessMeter::feedRun(const float* stereo, std::size_t frames)
{
    KWeightingState state{{stage1Z1_[0], stage1Z1_[1]}, {stage1Z2_[0], stage1Z2_[1]}, {stage2Z1_[0], stage2Z1_[1]},
                          {stage2Z2_[0], stage2Z2_[1]}, {w1_[0], w1_[1]},         {w2_[0], w2_[1]},
                          {sums_[0], sums_[1]}};
    if (Silence) {
        kWeightingRun(&state, nullptr, frames, false);
    } else {
        // Ordinary audio takes the fast path. A sample that is not finite leaves a state or sum
        // that is not finite (it reaches every later output and square), and then the run is
        // done again from the saved state, feeding such samples as silence.
        const KWeightingState saved = state;
        const std::size_t blockFrames = frames / 4 * 4;
        if (blockFrames > 0)
            kWeightingBlocks(&state, stereo, blockFrames / 4);
        kWeightingRun(&state, stereo + 2 * blockFrames, frames - blockFrames, false);
        if (!finiteState(state)) {
            state = saved;
            kWeightingRun(&state, stereo, frames, true);
        }
    }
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
