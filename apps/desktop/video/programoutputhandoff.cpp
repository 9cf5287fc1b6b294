/*
 * Holds one process-wide set of NDI callbacks and calls through it, giving 0 or doing nothing
 * where a callback is empty.
 */
#include "video/programoutputhandoff.h"

#include <chrono>
#include <mutex>

namespace {

NdiOutputHooks& hooksStore()
{
    // Built on first use, so the order of static initialization does not matter. No lock guards
    // it, and references from ndiOutputHooks() see a later replacement, so a store must not
    // overlap a call.
    static NdiOutputHooks hooks;
    return hooks;
}

} // namespace

void setNdiOutputHooks(const NdiOutputHooks& hooks)
{
    hooksStore() = hooks;
}

const NdiOutputHooks& ndiOutputHooks()
{
    return hooksStore();
}

std::uint64_t programNdiGeneration()
{
    const auto& hooks = ndiOutputHooks();
    return hooks.programGeneration ? hooks.programGeneration() : 0;
}

std::uint32_t programNdiSenderMask()
{
    const auto& hooks = ndiOutputHooks();
    return hooks.programSenderMask ? hooks.programSenderMask() : 0;
}

std::uint64_t previewNdiGeneration()
{
    const auto& hooks = ndiOutputHooks();
    return hooks.previewGeneration ? hooks.previewGeneration() : 0;
}

void readbackForNdi(NdiReadbackKind kind, plovis::platform::GpuTexture* composite, plovis::platform::GpuTexture* alpha,
                    std::int64_t timecode)
{
    const auto& hooks = ndiOutputHooks();
    if (hooks.readback)
        hooks.readback(kind, composite, alpha, timecode);
}


