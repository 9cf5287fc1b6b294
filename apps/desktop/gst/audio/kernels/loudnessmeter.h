#pragma once

// ITU-R BS.1770 momentary loudness (400 ms window, updated every 100 ms block) of stereo
// 32-bit float at 48000 Hz: two-stage K-weighting in double precision, blocks of 4800
// frames, a ring of four block mean squares. No GStreamer types.

#include <cstddef>

constexpr double kLoudnessFloorLufs = -70.0;
constexpr int kLoudnessBlockFrames = 4800;

// The filter's builds by instruction set. Meters use the best one the CPU runs; tests and
// benchmarks pin a lesser one to check and measure it on any machine, and the environment
// variable ORVANE_AUDIO_KERNEL_ISA ("avx2" or "sse2") caps the choice at start.
enum class LoudnessKernelPath { Best, Avx512, Avx2, Sse2 };

// Every meter of the process uses `path` from its next feed (Best: the CPU's best). Returns
// false, changing nothing, when the CPU cannot run it. Any thread.
bool forceLoudnessKernelPath(LoudnessKernelPath path);
// The path in use, never Best.
LoudnessKernelPath loudnessKernelPath();

class LoudnessMeter
{
public:
    LoudnessMeter();

    void reset();
    // Feeds interleaved stereo frames. A sample that is not finite is fed as silence, so a
    // broken buffer cannot leave the filters stuck at NaN. Returns true when a block was
    // completed (the momentary value changed).
    bool feed(const float* stereo, std::size_t frames);
    // Feeds digital silence.
    bool feedSilence(std::size_t frames);

    double momentaryLufs() const { return momentary_; }

private:
    template<bool Silence>
    void feedRun(const float* stereo, std::size_t frames);
    void completeBlock();

    // Filter state per channel (index 0 left, 1 right): stage 1 inputs x[n-1], x[n-2],
    // stage 1 outputs y[n-1], y[n-2] (the inputs of stage 2), stage 2 outputs w[n-1], w[n-2].
    double stage1Z1_[2];
    double stage1Z2_[2];
    double stage2Z1_[2];
    double stage2Z2_[2];
    double w1_[2];
    double w2_[2];
    double sums_[2];
    int blockFrames_ = 0;
    double ring_[4][2];
    int completedBlocks_ = 0;
    int nextIndex_ = 0;
    double momentary_ = kLoudnessFloorLufs;
};
