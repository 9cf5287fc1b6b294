#pragma once

// Pictures from the compositor's textures to the NDI states without waiting for the GPU: each
// composed frame is copied into one of three staging stagingSlots, and a slot copied on an earlier call
// is mapped without waiting and handed on once it is ready, so a picture arrives about a frame
// late and the draw thread never stalls. The staging textures lie over byte arrays the readback
// keeps, so a mapped picture is handed on as it is: one copy a frame. A slot whose array a
// sender still holds takes a spare one the senders have let go of (a fresh frame-sized array
// would cost a page fault every 4 KiB). A readback holds GPU memory and its arrays only while a
// sender of its kind is up.
//
// Used only on the compositor's draw thread; it reads the NDI generations as atomics and hands
// pictures and errors on with try-locks.

#include "platform/gpu/gpu.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

enum class NdiReadbackSource { Program = 0, Preview = 1 };

struct NdiStagingSlot
{
    std::shared_ptr<plovis::platform::GpuTexture> composite;  // present only when needed
    std::shared_ptr<plovis::platform::GpuTexture> layer;
    // The arrays the two textures lie over (width × height × 4 bytes, rows back to back).
    QByteArray compositeBytes;
    QByteArray layerBytes;
    std::int64_t timecode = 0;    // 100 ns units
    std::int64_t generation = 0;  // 0: slot free
    std::int64_t sequence = 0;
    std::int64_t copiedAt = 0;    // steady clock, ns
};

// Spare arrays kept per picture kind: those handed on that a slot gave up because a sender
// still held them, taken again once the senders let go.
inline constexpr int kNdiSpareArrays = 3;

struct NdiReadback
{
    NdiReadbackSource kind = NdiReadbackSource::Program;
    std::shared_ptr<plovis::platform::GpuDevice> device;  // empty while idle
    std::array<NdiStagingSlot, 3> stagingSlots;
    std::int32_t width = 0, height = 0, needMask = 0;      // what the staging textures were made for
    std::int64_t sequence = 0;       // copies made, never reset
    std::int64_t lastDelivered = 0;  // sequence of the last picture handed on
    // The spare arrays of the composite [0] and the layer [1]; empty entries are unused.
    std::array<std::array<QByteArray, kNdiSpareArrays>, 2> spareArrays;
};

// Idle; destroying it releases its textures and device.
std::unique_ptr<NdiReadback> createNdiReadback(NdiReadbackSource kind);

// Once per composed frame. Program: the composite (always given, also without a composite
// sender: a missing one sends the readback idle) and the overlay layer; preview: the preview
// picture and no layer. timecode 0 means now.
void readbackForNdi(NdiReadback& readback, const plovis::platform::GpuTextureView& composite,
                    const plovis::platform::GpuTextureView& layer, std::int64_t timecode);
