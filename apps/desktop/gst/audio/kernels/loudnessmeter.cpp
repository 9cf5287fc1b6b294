#include "gst/audio/kernels/loudnessmeter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <immintrin.h>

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

// The filter loop, one frame at a time; built twice below, for CPUs with AVX2 and FMA (each
// recursion step is then one fused multiply-add) and for any x86-64, where it is also the
// path for ordinary runs: without FMA and with half as wide vectors the four-frame steps below
// cost more than their shorter chain saves (about 3.5 times this loop's time). Null input is
// silence; with `sanitize`, samples that are not finite are fed as silence.
__attribute__((always_inline)) inline void kWeightingRunBody(KWeightingState* state, const float* stereo,
                                                             std::size_t frames, bool sanitize)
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

__attribute__((optimize("fp-contract=fast"))) void kWeightingRunSse2(KWeightingState* state, const float* stereo,
                                                                     std::size_t frames, bool sanitize)
{
    kWeightingRunBody(state, stereo, frames, sanitize);
}

__attribute__((target("arch=x86-64-v3"), optimize("fp-contract=fast")))
void kWeightingRunAvx2(KWeightingState* state, const float* stereo, std::size_t frames, bool sanitize)
{
    kWeightingRunBody(state, stereo, frames, sanitize);
}

// The fast paths for ordinary (finite, non-silent) runs of four frames or more.
//
// The per-frame loop above is bound by its recursions: each output waits for the one before
// (one multiply-add of latency per frame and stage). Here every step takes four frames, and
// the four filters (stage 1 left, right, stage 2 left, right) run side by side: stage 1 on
// frames n..n+3 of the input, stage 2 on the stage 1 outputs of kStageLag steps before. Within
// a step the outputs are
//     y[k] = u[k] + r1 u[k-1] + .. + rk u[0] + g[k] y[-1] + h[k] y[-2],
// where u is the numerator applied to the inputs, r the impulse response of the recursion and
// g, h its response to the two outputs before the step: every output is written out from the
// step's inputs and those two, so the chain from step to step is two multiply-adds per four
// frames. The result is the same filter; only the rounding differs (a few 1e-12 LU on the
// reading, as between the two builds above).
typedef double Quad __attribute__((vector_size(32)));

// The two stages' coefficients by lane, and the responses to y[-1] (g) and y[-2] (h) of the
// four outputs of a step.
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

// Stage 2 runs this many steps behind stage 1. One step behind, the stage 2 lanes would wait
// for the whole previous step (its vectors hold both stages), which chains every step to the
// one before through all of its arithmetic; four steps behind, that wait is long over.
constexpr std::size_t kStageLag = 4;

struct BlockState
{
    Quad x1, x2, p1, p2;  // per lane: the last two inputs and the last two outputs
};

// The filter state by lane (stage 1 left, right, stage 2 left, right); always inlined, as
// the steps are.
__attribute__((always_inline)) inline BlockState loadBlockState(const KWeightingState& state)
{
    return BlockState{Quad{state.x1[0], state.x1[1], state.y1[0], state.y1[1]},
                      Quad{state.x2[0], state.x2[1], state.y2[0], state.y2[1]},
                      Quad{state.y1[0], state.y1[1], state.w1[0], state.w1[1]},
                      Quad{state.y2[0], state.y2[1], state.w2[0], state.w2[1]}};
}

__attribute__((always_inline)) inline void storeBlockState(KWeightingState* state, const BlockState& s)
{
    state->x1 = Pair{s.x1[0], s.x1[1]};
    state->x2 = Pair{s.x2[0], s.x2[1]};
    state->y1 = Pair{s.p1[0], s.p1[1]};
    state->y2 = Pair{s.p2[0], s.p2[1]};
    state->w1 = Pair{s.p1[2], s.p1[3]};
    state->w2 = Pair{s.p2[2], s.p2[3]};
}

// Lanes 0, 1 from a, lanes 2, 3 from b (a macro: a function returning a Quad would change its
// calling convention between the two builds).
#define LOW_FROM_HIGH_FROM(a, b) __builtin_shufflevector((a), (b), 0, 1, 6, 7)

// The step on 512-bit vectors, two frames a vector: lanes 0..3 hold the four filters
// (stage 1 left, right, stage 2 left, right) of frames 0 and 2 of a step, lanes 4..7 those of
// frames 1 and 3. Every output of the step is written out from its inputs and the two outputs
// before the step: fifteen multiply-adds on 512-bit vectors a step; from step to step the chain is two
// multiply-adds. Picked at run time on CPUs with AVX-512.
typedef double Oct __attribute__((vector_size(64)));

struct WideLookahead
{
    Oct b0, b1, b2;
    // y0 | y1: their u0 term (0 for y0); the terms of the outputs before the step, as they
    // stand in that vector (y[-2] | y[-1]) and swapped (y[-1] | y[-2]).
    Oct d01, same01, swapped01;
    Oct h1, h2, d23, same23, swapped23;  // y2 | y3: the u1|u2, u0|u1 and u0 terms, then as above
};

const WideLookahead& wideLookahead()
{
    static const WideLookahead coefficients = [] {
        const Lookahead& c = lookahead();
        WideLookahead w{};
        for (int lane = 0; lane < 8; ++lane) {
            const int filter = lane % 4;
            const bool odd = lane >= 4;
            const double a1 = c.a1[filter], a2 = c.a2[filter];
            // Impulse response of the recursion: y[k] = u[k] + h1 u[k-1] + h2 u[k-2] + h3 u[k-3].
            const double h1 = -a1, h2 = -a1 * h1 - a2, h3 = -a1 * h2 - a2 * h1;
            w.b0[lane] = c.b0[filter];
            w.b1[lane] = c.b1[filter];
            w.b2[lane] = c.b2[filter];
            w.d01[lane] = odd ? h1 : 0.0;
            // g: the response to y[-1], h: to y[-2].
            w.same01[lane] = odd ? c.g[1][filter] : c.h[0][filter];
            w.swapped01[lane] = odd ? c.h[1][filter] : c.g[0][filter];
            w.h1[lane] = h1;
            w.h2[lane] = h2;
            w.d23[lane] = odd ? h3 : 0.0;
            w.same23[lane] = odd ? c.g[3][filter] : c.h[2][filter];
            w.swapped23[lane] = odd ? c.h[3][filter] : c.g[2][filter];
        }
        return w;
    }();
    return coefficients;
}

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx2,fma")
#pragma GCC optimize("fp-contract=fast")

struct WideState
{
    Oct x23, y23;  // the inputs and outputs of frames 2 | 3 of the step before
};

// One step of four frames; lagged holds the outputs (frames 0|1, 2|3) of kStageLag steps
// before, whose stage 1 lanes are this step's stage 2 inputs, and takes this step's outputs.
__attribute__((always_inline)) inline void wideStep(const WideLookahead& c, WideState& s, Oct* lagged,
                                                    const float* frames, Oct* sum)
{
    // L0 R0 L1 R1 L2 R2 L3 R3, in one conversion (the compiler would split a plain one in two)
    const Oct all = frames ? Oct(_mm512_maskz_cvtps_pd(0xff, _mm256_loadu_ps(frames))) : Oct{0, 0, 0, 0, 0, 0, 0, 0};
    const Oct x01 = __builtin_shufflevector(all, lagged[0], 0, 1, 8, 9, 2, 3, 12, 13);
    const Oct x23 = __builtin_shufflevector(all, lagged[1], 4, 5, 8, 9, 6, 7, 12, 13);
    const Oct xm10 = __builtin_shufflevector(s.x23, x01, 4, 5, 6, 7, 8, 9, 10, 11);  // x[-1] | x0
    const Oct x12 = __builtin_shufflevector(x01, x23, 4, 5, 6, 7, 8, 9, 10, 11);
    const Oct u01 = c.b0 * x01 + c.b1 * xm10 + c.b2 * s.x23;
    const Oct u23 = c.b0 * x23 + c.b1 * x12 + c.b2 * x01;
    const Oct u00 = __builtin_shufflevector(u01, u01, 0, 1, 2, 3, 0, 1, 2, 3);
    const Oct u12 = __builtin_shufflevector(u01, u23, 4, 5, 6, 7, 8, 9, 10, 11);
    const Oct swapped = __builtin_shufflevector(s.y23, s.y23, 4, 5, 6, 7, 0, 1, 2, 3);  // y[-1] | y[-2]
    const Oct free01 = u01 + c.d01 * u00;
    const Oct free23 = u23 + c.h1 * u12 + c.h2 * u01 + c.d23 * u00;
    // The swap is done while the first multiply-add runs: the chain is two multiply-adds.
    const Oct y01 = (free01 + c.same01 * s.y23) + c.swapped01 * swapped;
    const Oct y23 = (free23 + c.same23 * s.y23) + c.swapped23 * swapped;
    s.x23 = x23;
    s.y23 = y23;
    lagged[0] = y01;
    lagged[1] = y23;
    // The stage 2 outputs of the four frames, left and right alternating, squared.
    const Oct weighted = __builtin_shufflevector(y01, y23, 2, 3, 6, 7, 10, 11, 14, 15);
    *sum += weighted * weighted;
}

// Lanes of the stage 1 filters (0, 1, 4, 5) from a, of the stage 2 filters from b.
#define STAGE1_FROM_STAGE2_FROM(a, b) __builtin_shufflevector((a), (b), 0, 1, 10, 11, 4, 5, 14, 15)

void kWeightingBlocksWide(KWeightingState* state, const float* stereo, std::size_t steps)
{
    const WideLookahead c = wideLookahead();
    const BlockState initial = loadBlockState(*state);
    WideState s{__builtin_shufflevector(initial.x2, initial.x1, 0, 1, 2, 3, 4, 5, 6, 7),
                __builtin_shufflevector(initial.p2, initial.p1, 0, 1, 2, 3, 4, 5, 6, 7)};
    Oct lagged[kStageLag][2] = {};
    Oct sum = {0, 0, 0, 0, 0, 0, 0, 0}, unused = sum;

    // The first steps: stage 1 only; stage 2 has nothing to take yet and keeps its state.
    const std::size_t lead = std::min(steps, kStageLag);
    for (std::size_t i = 0; i < lead; ++i) {
        const WideState saved = s;
        wideStep(c, s, lagged[i], stereo + 8 * i, &unused);
        s.x23 = STAGE1_FROM_STAGE2_FROM(s.x23, saved.x23);
        s.y23 = STAGE1_FROM_STAGE2_FROM(s.y23, saved.y23);
    }
    // Both stages, kStageLag steps a round so that every lagged entry has a fixed place.
    std::size_t i = lead;
    for (; i + kStageLag <= steps; i += kStageLag) {
        const float* frames = stereo + 8 * i;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < kStageLag; ++k)
            wideStep(c, s, lagged[k], frames + 8 * k, &sum);
    }
    for (; i < steps; ++i)
        wideStep(c, s, lagged[i % kStageLag], stereo + 8 * i, &sum);
    // The last steps: stage 2 catches up; stage 1 keeps its state.
    for (std::size_t k = std::max(steps, kStageLag); k < steps + kStageLag; ++k) {
        const WideState saved = s;
        wideStep(c, s, lagged[k % kStageLag], nullptr, &sum);
        s.x23 = STAGE1_FROM_STAGE2_FROM(saved.x23, s.x23);
        s.y23 = STAGE1_FROM_STAGE2_FROM(saved.y23, s.y23);
    }
    storeBlockState(state, BlockState{__builtin_shufflevector(s.x23, s.x23, 4, 5, 6, 7),
                                      __builtin_shufflevector(s.x23, s.x23, 0, 1, 2, 3),
                                      __builtin_shufflevector(s.y23, s.y23, 4, 5, 6, 7),
                                      __builtin_shufflevector(s.y23, s.y23, 0, 1, 2, 3)});
    state->sum += Pair{(sum[0] + sum[2]) + (sum[4] + sum[6]), (sum[1] + sum[3]) + (sum[5] + sum[7])};
}

#pragma GCC pop_options

// The 512-bit step on 256-bit vectors, for CPUs with AVX2 and FMA but not AVX-512: each of its
// vectors is a pair here, frames 0 and 2 of the step apart from frames 1 and 3, every output
// written out from the step's inputs and the two outputs before it: twenty-nine multiply-adds
// a step, with the four frames converted in two instructions and only the stage 2 lanes
// squared.
struct PairLookahead
{
    Quad b0, b1, b2;
    Quad r1, r2, r3;  // impulse response of the recursion: y[k] = u[k] + r1 u[k-1] + r2 u[k-2] + r3 u[k-3]
    Quad g[4], h[4];  // the response of output k to y[-1] and to y[-2]
};

const PairLookahead& pairLookahead()
{
    static const PairLookahead coefficients = [] {
        const Lookahead& c = lookahead();
        PairLookahead p{c.b0, c.b1, c.b2, {}, {}, {}, {}, {}};
        p.r1 = -c.a1;
        p.r2 = -c.a1 * p.r1 - c.a2;
        p.r3 = -c.a1 * p.r2 - c.a2 * p.r1;
        for (int k = 0; k < 4; ++k) {
            p.g[k] = c.g[k];
            p.h[k] = c.h[k];
        }
        return p;
    }();
    return coefficients;
}

#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")
#pragma GCC optimize("fp-contract=fast")

// One step; returns the squares of its stage 2 outputs (left, right, left, right). Without
// Input, the step's input is silence.
template<bool Input>
__attribute__((always_inline)) inline Quad pairStep(const PairLookahead& c, BlockState& s, Quad* lagged,
                                                    const float* frames)
{
    Quad first = {0, 0, 0, 0}, second = {0, 0, 0, 0};
    if (Input) {
        // One conversion each (the compiler would split a plain one in two, through memory).
        first = Quad(_mm256_cvtps_pd(_mm_loadu_ps(frames)));
        second = Quad(_mm256_cvtps_pd(_mm_loadu_ps(frames + 4)));
    }
    const Quad x0 = __builtin_shufflevector(first, lagged[0], 0, 1, 4, 5);
    const Quad x1 = __builtin_shufflevector(first, lagged[1], 2, 3, 4, 5);
    const Quad x2 = __builtin_shufflevector(second, lagged[2], 0, 1, 4, 5);
    const Quad x3 = __builtin_shufflevector(second, lagged[3], 2, 3, 4, 5);
    const Quad u0 = c.b0 * x0 + c.b1 * s.x1 + c.b2 * s.x2;
    const Quad u1 = c.b0 * x1 + c.b1 * x0 + c.b2 * s.x1;
    const Quad u2 = c.b0 * x2 + c.b1 * x1 + c.b2 * x0;
    const Quad u3 = c.b0 * x3 + c.b1 * x2 + c.b2 * x1;
    const Quad free1 = u1 + c.r1 * u0;
    const Quad free2 = u2 + c.r1 * u1 + c.r2 * u0;
    const Quad free3 = u3 + c.r1 * u2 + c.r2 * u1 + c.r3 * u0;
    const Quad y0 = (u0 + c.g[0] * s.p1) + c.h[0] * s.p2;
    const Quad y1 = (free1 + c.g[1] * s.p1) + c.h[1] * s.p2;
    const Quad y2 = (free2 + c.g[2] * s.p1) + c.h[2] * s.p2;
    const Quad y3 = (free3 + c.g[3] * s.p1) + c.h[3] * s.p2;
    s.x1 = x3;
    s.x2 = x2;
    s.p1 = y3;
    s.p2 = y2;
    lagged[0] = y0;
    lagged[1] = y1;
    lagged[2] = y2;
    lagged[3] = y3;
    const Quad w01 = __builtin_shufflevector(y0, y1, 2, 3, 6, 7);
    const Quad w23 = __builtin_shufflevector(y2, y3, 2, 3, 6, 7);
    return w01 * w01 + w23 * w23;
}

void kWeightingBlocksPairs(KWeightingState* state, const float* stereo, std::size_t steps)
{
    const PairLookahead c = pairLookahead();
    BlockState s = loadBlockState(*state);
    Quad lagged[kStageLag][4] = {};
    Quad sum = {0, 0, 0, 0};

    // The first steps: stage 1 only; stage 2 has nothing to take yet and keeps its state.
    const std::size_t lead = std::min(steps, kStageLag);
    for (std::size_t i = 0; i < lead; ++i) {
        const BlockState saved = s;
        pairStep<true>(c, s, lagged[i], stereo + 8 * i);
        s.x1 = LOW_FROM_HIGH_FROM(s.x1, saved.x1);
        s.x2 = LOW_FROM_HIGH_FROM(s.x2, saved.x2);
        s.p1 = LOW_FROM_HIGH_FROM(s.p1, saved.p1);
        s.p2 = LOW_FROM_HIGH_FROM(s.p2, saved.p2);
    }
    // Both stages, kStageLag steps a round so that every lagged entry has a fixed place. The
    // squares of a round are summed apart from the filter and added to the total once a round:
    // sixteen registers do not hold the total beside the filter, and a chain through memory
    // every step would set the pace.
    static_assert(kStageLag == 4);
    std::size_t i = lead;
    for (; i + kStageLag <= steps; i += kStageLag) {
        const float* frames = stereo + 8 * i;
        const Quad q0 = pairStep<true>(c, s, lagged[0], frames);
        const Quad q1 = pairStep<true>(c, s, lagged[1], frames + 8);
        const Quad q2 = pairStep<true>(c, s, lagged[2], frames + 16);
        const Quad q3 = pairStep<true>(c, s, lagged[3], frames + 24);
        sum += (q0 + q1) + (q2 + q3);
    }
    for (; i < steps; ++i)
        sum += pairStep<true>(c, s, lagged[i % kStageLag], stereo + 8 * i);
    // The last steps: stage 2 catches up; stage 1 keeps its state.
    for (std::size_t k = std::max(steps, kStageLag); k < steps + kStageLag; ++k) {
        const BlockState saved = s;
        sum += pairStep<false>(c, s, lagged[k % kStageLag], nullptr);
        s.x1 = LOW_FROM_HIGH_FROM(saved.x1, s.x1);
        s.x2 = LOW_FROM_HIGH_FROM(saved.x2, s.x2);
        s.p1 = LOW_FROM_HIGH_FROM(saved.p1, s.p1);
        s.p2 = LOW_FROM_HIGH_FROM(saved.p2, s.p2);
    }
    storeBlockState(state, s);
    state->sum += Pair{sum[0] + sum[2], sum[1] + sum[3]};
}

#pragma GCC pop_options

bool cpuRuns(LoudnessKernelPath path)
{
    // x86-64-v3 is what the AVX2 builds are compiled for (AVX2, FMA, BMI and the rest); the
    // 512-bit step needs AVX-512 F, DQ and VL on top.
    static const bool v3 = __builtin_cpu_supports("x86-64-v3");
    static const bool avx512 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl");
    switch (path) {
    case LoudnessKernelPath::Avx512: return avx512;
    case LoudnessKernelPath::Avx2: return v3;
    case LoudnessKernelPath::Sse2: return true;
    case LoudnessKernelPath::Best: return true;
    }
    return false;
}

LoudnessKernelPath bestPath()
{
    return cpuRuns(LoudnessKernelPath::Avx512) ? LoudnessKernelPath::Avx512
        : cpuRuns(LoudnessKernelPath::Avx2)    ? LoudnessKernelPath::Avx2
                                               : LoudnessKernelPath::Sse2;
}

// The path in use; ORVANE_AUDIO_KERNEL_ISA (avx2 or sse2) caps it at start.
LoudnessKernelPath initialPath()
{
    const LoudnessKernelPath best = bestPath();
    const char* cap = std::getenv("ORVANE_AUDIO_KERNEL_ISA");
    if (!cap)
        return best;
    if (std::strcmp(cap, "sse2") == 0)
        return LoudnessKernelPath::Sse2;
    if (std::strcmp(cap, "avx2") == 0 && best == LoudnessKernelPath::Avx512)
        return LoudnessKernelPath::Avx2;
    return best;
}

std::atomic<LoudnessKernelPath>& activePath()
{
    static std::atomic<LoudnessKernelPath> path{initialPath()};
    return path;
}

} // namespace

bool forceLoudnessKernelPath(LoudnessKernelPath path)
{
    if (!cpuRuns(path))
        return false;
    activePath().store(path == LoudnessKernelPath::Best ? bestPath() : path);
    return true;
}

LoudnessKernelPath loudnessKernelPath()
{
    return activePath().load(std::memory_order_relaxed);
}

template<bool Silence>
void LoudnessMeter::feedRun(const float* stereo, std::size_t frames)
{
    const LoudnessKernelPath path = loudnessKernelPath();
    const auto run = path == LoudnessKernelPath::Sse2 ? kWeightingRunSse2 : kWeightingRunAvx2;
    KWeightingState state{{stage1Z1_[0], stage1Z1_[1]}, {stage1Z2_[0], stage1Z2_[1]}, {stage2Z1_[0], stage2Z1_[1]},
                          {stage2Z2_[0], stage2Z2_[1]}, {w1_[0], w1_[1]},         {w2_[0], w2_[1]},
                          {sums_[0], sums_[1]}};
    if (Silence) {
        run(&state, nullptr, frames, false);
    } else {
        // Ordinary audio takes the fast path. A sample that is not finite leaves a state or sum
        // that is not finite (it reaches every later output and square), and then the run is
        // done again from the saved state, feeding such samples as silence.
        const KWeightingState saved = state;
        const std::size_t blockFrames = path == LoudnessKernelPath::Sse2 ? 0 : frames / 4 * 4;
        if (blockFrames > 0) {
            if (path == LoudnessKernelPath::Avx512)
                kWeightingBlocksWide(&state, stereo, blockFrames / 4);
            else
                kWeightingBlocksPairs(&state, stereo, blockFrames / 4);
        }
        run(&state, stereo + 2 * blockFrames, frames - blockFrames, false);
        if (!finiteState(state)) {
            state = saved;
            run(&state, stereo, frames, true);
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
