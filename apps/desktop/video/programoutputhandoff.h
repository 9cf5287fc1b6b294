#pragma once

// Where the composed program frame goes besides the program window: the NDI readbacks of the
// network video runtime (program senders, NDI preview) and the preview-output windows. The
// runtime installs its consumers when it runs; until then the hooks do nothing and report no
// running output, so the tick's hand-off costs nothing.

#include "platform/gpu/gpu.h"

#include <QList>

#include <cstdint>
#include <functional>

namespace plovis {

// One preview-output window: guides true selects overlay slot 1 (with the preview guides).
struct PreviewOutputTarget
{
    quintptr window = 0;
    bool guides = false;
};

using PreviewOutputTargets = QList<PreviewOutputTarget>;

} // namespace plovis

// Readback kinds.
enum class NdiReadbackKind { Program = 0, Preview = 1 };

// The network video runtime's side, called on the compositor's render thread. Every member
// may be empty (nothing runs).
struct NdiOutputHooks
{
    std::function<std::uint64_t()> programGeneration;   // 0 = no program NDI output runs
    std::function<std::uint32_t()> programSenderMask;   // 1 composite, 2 fill, 4 key, 8 alpha
    std::function<std::uint64_t()> previewGeneration;   // 0 = NDI preview off
    // (kind, composite or null, alpha or null, timecode in 100 ns units)
    std::function<void(NdiReadbackKind, plovis::platform::GpuTexture*, plovis::platform::GpuTexture*, std::int64_t)>
        readback;
};

// Process-wide; installed by the runtime (GUI thread, while no compositor ticks) or tests.
void setNdiOutputHooks(const NdiOutputHooks& hooks);
const NdiOutputHooks& ndiOutputHooks();

std::uint64_t programNdiGeneration();
std::uint32_t programNdiSenderMask();
std::uint64_t previewNdiGeneration();
void readbackForNdi(NdiReadbackKind kind, plovis::platform::GpuTexture* composite, plovis::platform::GpuTexture* alpha,
                    std::int64_t timecode);
// The NDI clock (100 ns units since 1970) is the one the program audio's NDI taps use:
// ndiTimecodeNow() of audio/ndiprogramaudio.h.
