#pragma once

// Sample maths of the zero-latency stereo peak limiter: instant attack from each frame's own
// peak, exponential release with a time constant of 7200 frames (150 ms at 48000 Hz).
// No GStreamer types.

#include <cstddef>

struct PeakLimiterResult
{
    double gain = 1.0;         // gain after the last frame (carries over)
    double deepestGain = 1.0;  // smallest gain applied in this run
};

// Limits `frames` interleaved stereo frames in place to `ceilingLinear`, starting from
// `gain`. A sample that is not finite is written as 0.0 and does not steer the gain, so
// broken input can neither pass a ceiling nor mute the program through a zero gain.
PeakLimiterResult runPeakLimiter(float* stereo, std::size_t frames, double gain, double ceilingLinear);

// Held reduction after `frames` frames: falls 20 dB per second of audio, then holds the
// deeper of itself and `reductionDb`; kept within 0..200 dB.
double peakLimiterHeldReduction(double heldDb, std::size_t frames, double reductionDb);

// -20 log10(deepest gain), 0 when the gain never dropped below 1.
double peakLimiterReductionDb(double deepestGain);
