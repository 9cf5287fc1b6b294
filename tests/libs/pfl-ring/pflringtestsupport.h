#pragma once

// Blocks and audio for the ring tests. Blocks live on the heap at their exact size, so that the
// AddressSanitizer builds catch any read past the section.

#include "libs/pfl-ring/pflsharedblock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plovis::test {

inline std::unique_ptr<PflSharedBlock> makeListeningBlock()
{
    auto block = std::make_unique<PflSharedBlock>();
    initialisePflSharedBlock(*block);
    block->listen = 1;
    block->feedActive = 1;
    return block;
}

// frames interleaved stereo frames: left = base + frame index, right = -(base + frame index).
inline std::vector<float> countingFrames(std::uint32_t frames, float base = 0.0f, float scale = 1.0f)
{
    std::vector<float> samples(std::size_t(frames) * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = (base + float(i)) * scale;
        samples[2 * i + 1] = -(base + float(i)) * scale;
    }
    return samples;
}

inline std::vector<float> constantFrames(std::uint32_t frames, float value)
{
    return std::vector<float>(std::size_t(frames) * 2, value);
}

} // namespace plovis::test
