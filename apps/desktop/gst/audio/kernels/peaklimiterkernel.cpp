#include "gst/audio/kernels/peaklimiterkernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
const double kReleaseCoefficient = 1.0 - std::exp(-1.0 / 7200.0);

inline float finiteOrZero(float value)
{
    return std::fabs(value) <= FLT_MAX ? value : 0.0f;
}

// The largest float whose value does not exceed the ceiling: |x| <= it in float exactly when
// |x| <= ceiling in double.
float floatAtOrBelow(double ceiling)
{
    float value = float(ceiling);
    if (double(value) > ceiling)
        value = std::nextafter(value, 0.0f);
    return value;
}

// Every sample finite and at or under the ceiling (a NaN fails the comparison). Blocks keep
// the inner loop vectorised and still stop soon on a loud buffer.
bool allWithin(const float* samples, std::size_t count, float ceiling)
{
    constexpr std::size_t kBlock = 64;
    for (std::size_t start = 0; start < count; start += kBlock) {
        const std::size_t end = std::min(count, start + kBlock);
        bool within = true;
        for (std::size_t i = start; i < end; ++i)
            within &= std::fabs(samples[i]) <= ceiling;
        if (!within)
            return false;
    }
    return true;
}
} // namespace

PeakLimiterResult runPeakLimiter(float* stereo, std::size_t frames, double gain, double ceilingLinear)
{
    // At rest (gain 1) under the ceiling every frame's target is 1, the gain stays exactly 1
    // and each sample is written back unchanged: a read-only scan gives the same result.
    if (gain == 1.0 && allWithin(stereo, 2 * frames, floatAtOrBelow(ceilingLinear)))
        return {1.0, 1.0};
    const double alpha = kReleaseCoefficient;
    const double ceiling = ceilingLinear;
    double deepest = 1.0;
    double g = gain;
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = stereo + 2 * f;
        const float left = finiteOrZero(frame[0]);
        const float right = finiteOrZero(frame[1]);
        const double peak = std::max(std::fabs(double(left)), std::fabs(double(right)));
        const double target = peak > ceiling ? ceiling / peak : 1.0;
        g = target < g ? target : g + (target - g) * alpha;
        frame[0] = float(double(left) * g);
        frame[1] = float(double(right) * g);
        deepest = std::min(deepest, g);
    }
    return {g, deepest};
}

double peakLimiterReductionDb(double deepestGain)
{
    if (!(deepestGain < 1.0))
        return 0.0;
    if (!(deepestGain > 0.0))
        return 200.0;
    return std::min(-20.0 * std::log10(deepestGain), 200.0);
}

double peakLimiterHeldReduction(double heldDb, std::size_t frames, double reductionDb)
{
    double held = std::max(heldDb - double(frames) * 20.0 / 48000.0, 0.0);
    held = std::max(held, reductionDb);
    return std::clamp(held, 0.0, 200.0);
}
