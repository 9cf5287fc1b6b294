#pragma once

// Keystone correction (or the crosshatch test pattern) of the frames that go to the program NDI
// senders. Settings are written on the GUI thread under the renderer's mutex and copied out by
// the render thread, which alone calls apply.

#include "video/outputkernels.h"

#include "platform/gpu/gpu.h"

#include <memory>
#include <mutex>

class OutputKeystoneRenderer
{
public:
    // GUI thread. A matrix with a non-finite entry is kept but never drawn with (apply then
    // passes the input through).
    void setKeystone(const Homography& homography, bool enabled);
    void setTestPattern(bool enabled);

    // Render thread. Target 0 has opaque black outside the source, any other target
    // transparent. Returns a keystoned copy, or the input when keystone and pattern are off or
    // the pass cannot run. The copy lives until the next apply for that target.
    plovis::platform::GpuTexture* apply(plovis::platform::GpuTexture* view, int target);

private:
    struct Target
    {
        std::shared_ptr<plovis::platform::GpuTexture> output;
        int width = 0, height = 0;
        plovis::platform::GpuFormat format = plovis::platform::GpuFormat::Bgra8;
    };

    std::mutex mutex_;  // guards the three settings below
    Homography homography_ = kIdentityHomography;
    bool keystoneEnabled_ = false;
    bool testPattern_ = false;

    std::shared_ptr<plovis::platform::GpuDevice> device_;
    Target targets_[2];
};
