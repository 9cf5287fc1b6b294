#pragma once

// Pictures from the compositor's textures to the NDI states without waiting for the GPU: each
// composed frame is copied into one of three staging stagingSlots, and a slot copied on an earlier call
// is mapped without waiting and handed on once it is ready, so a picture arrives about a frame
// late and the draw thread never stalls. A readback holds GPU memory only while a sender of its
// kind is up.
//
// Used only on the compositor's draw thread; it reads the NDI generations as atomics and hands
// pictures and errors on with try-locks.

#include "platform/gpu/gpu.h"

#include <array>
#include <cstdint>
#include <memory>

enum class NdiReadbackSource { Program = 0, Preview = 1 };

struct NdiStagingSlot
{
    std::shared_ptr<plovis::platform::GpuTexture> composite;  // present only when needed
    std::shared_ptr<plovis::platform::GpuTexture> layer;
    std::int64_t timecode = 0;    // 100 ns units
    std::int64_t generation = 0;  // 0: slot free
    std::int64_t sequence = 0;
    std::int64_t copiedAt = 0;    // steady clock, ns
};

struct NdiReadback
{
    NdiReadbackSource kind = NdiReadbackSource::Program;
    std::shared_ptr<plovis::platform::GpuDevice> device;  // empty while idle
    std::array<NdiStagingSlot, 3> stagingSlots;
    std::int32_t width = 0, height = 0, needMask = 0;      // what the staging textures were made for
    std::int64_t sequence = 0;       // copies made, never reset
    std::int64_t lastDelivered = 0;  // sequence of the last picture handed on
};

// Idle; destroying it releases its textures and device.
std::unique_ptr<NdiReadback> createNdiReadback(NdiReadbackSource kind);

// Once per composed frame. Program: the composite (always given, also without a composite
// sender: a missing one sends the readback idle) and the overlay layer; preview: the preview
// picture and no layer. timecode 0 means now.
void readbackForNdi(NdiReadback& readback, const plovis::platform::GpuTextureView& composite,
                    const plovis::platform::GpuTextureView& layer, std::int64_t timecode);
