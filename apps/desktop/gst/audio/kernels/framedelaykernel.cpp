#include "gst/audio/kernels/framedelaykernel.h"

#include <algorithm>
#include <cstdint>

// Built for AVX2 CPUs too (picked by the loader): the swap is load and store bound, and
// 256-bit vectors move twice the samples an instruction.
__attribute__((target_clones("arch=x86-64-v3", "default")))
bool runFrameDelay(FrameDelayLine* line, float* samples, std::size_t count, bool gapInput)
{
    if (line->length == 0)
        return false;
    std::uint32_t nonZero = 0;
    std::size_t done = 0;
    while (done < count) {
        const std::size_t run = std::min(count - done, line->length - line->position);
        float* ring = line->samples + line->position;
        float* io = samples + done;
        if (gapInput) {
            for (std::size_t i = 0; i < run; ++i) {
                const float out = ring[i];
                ring[i] = 0.0f;
                io[i] = out;
                nonZero |= out != 0.0f;
            }
        } else {
            for (std::size_t i = 0; i < run; ++i) {
                const float out = ring[i];
                ring[i] = io[i];
                io[i] = out;
                nonZero |= out != 0.0f;
            }
        }
        done += run;
        line->position += run;
        if (line->position == line->length)
            line->position = 0;
    }
    return nonZero == 0;
}
