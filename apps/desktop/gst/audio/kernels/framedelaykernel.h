#pragma once

// Sample maths of the frame delay: a ring of `length` interleaved samples swapped with the
// stream in place. No GStreamer types.

#include <cstddef>

constexpr int kFrameDelaySamplesPerFrame = 1600;  // one 30 fps video frame at 48000 Hz
constexpr int kFrameDelayMaxFrames = 6;

struct FrameDelayLine
{
    float* samples = nullptr;
    std::size_t length = 0;    // active samples: channels x frames x 1600
    std::size_t position = 0;  // next sample index, wraps at length
};

// Every sample leaves `length` samples later; with `gapInput` the input counts as zeros.
// Returns true when every output sample is exactly 0.0 (also for count 0).
bool runFrameDelay(FrameDelayLine* line, float* samples, std::size_t count, bool gapInput);
