/*
 * Produces the keystoned or test pattern copy of a frame on the render thread, using settings that
 * another thread may change at any time. Each apply takes one snapshot of the settings, makes sure
 * the target's cached texture fits the frame, then fills it. Whenever a step cannot be done, the
 * caller gets its own frame back.
 */
#include "video/outputkeystonerenderer.h"

using plovis::platform::GpuTexture;

void OutputKeystoneRenderer::setKeystone(const Homography& homography, bool enabled)
{
    std::lock_guard lock(mutex_);
    homography_ = homography;
    keystoneEnabled_ = enabled;
}

void OutputKeystoneRenderer::setTestPattern(bool enabled)
{
    std::lock_guard lock(mutex_);
    testPattern_ = enabled;
}

GpuTexture* OutputKeystoneRenderer::apply(GpuTexture* view, int target)
{
    KeystonePass pass;
    {
        // Held only for the copy, so the setters never wait for a frame's pixel work.
        std::lock_guard lock(mutex_);
        if (!view || (!keystoneEnabled_ && !testPattern_))
            return view;
        pass.homography = homography_;
        pass.pattern = testPattern_;
    }
    pass.outsideAlpha = target == 0 ? 255 : 0;
    // Corners that produced NaN or infinite coefficients must never reach the kernel.
    if (!isFiniteHomography(pass.homography))
        return view;
    const std::shared_ptr<plovis::platform::GpuDevice>& device = view->deviceRef();
    if (!device)
        return view;
    // The cached textures were created by the previous device, so a new one empties both slots.
    if (device != device_) {
        device_ = device;
        for (Target& slot : targets_)
            slot = Target{};
    }
    Target& out = targets_[target == 0 ? 0 : 1];
    if (!out.output || out.width != view->width() || out.height != view->height() || out.format != view->format()) {
        // Emptied first, so after a failed creation the next apply finds no texture and tries
        // again.
        out = Target{};
        out.output = device_->createTexture(view->width(), view->height(), view->format());
        if (!out.output)
            return view;
        out.width = view->width();
        out.height = view->height();
        out.format = view->format();
    }
    GpuTexture& output = *out.output;
    if (!pass.pattern && pass.homography == kIdentityHomography) {
        copyGpuTexture(*view, output);  // sampling at texel centres is the picture itself
        return &output;
    }
    device_->rowPool().parallelRows(output.height(), [&](int begin, int end) {
        keystoneRows(*view, output, pass, begin, end);
    });
    return &output;
}
