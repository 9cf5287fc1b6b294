/*
 * Blends an overlay picture over a copy of a program frame and leaves the frame itself unchanged.
 * apply() consumes the process-wide overlay slot, and the callback it passes copies the changed
 * rows into a texture kept for that slot, so a later call can blend the same overlay without a new
 * upload. The textures follow the sizes of the frame and the image and are dropped when the device
 * changes. When nothing can be drawn, the caller gets its own frame pointer back.
 */
#include "video/previewoutputcompositor.h"

#include "video/outputkernels.h"

#include <atomic>
#include <cstring>

using plovis::platform::GpuTexture;

namespace {

std::atomic<bool> ndiGuides{false};

} // namespace

PreviewOverlaySlot& previewOverlaySlot(int index)
{
    static PreviewOverlaySlot overlaySlots[2];
    return overlaySlots[index == 1 ? 1 : 0];
}

int consumePreviewOverlay(int slot, const std::function<void(const PreviewOverlayImage&, const QRect&)>& upload)
{
    // previewOverlaySlot() would map a wrong index to slot 0, so it has to be refused before the
    // lookup.
    if (slot != 0 && slot != 1)
        return PreviewOverlayBusy;
    PreviewOverlaySlot& overlay = previewOverlaySlot(slot);
    if (!overlay.mutex.tryLock())
        return PreviewOverlayBusy;
    int result = PreviewOverlayNoImage;
    if (overlay.hasImage && !overlay.image.isNull()) {
        if (upload)
            upload(overlay.image, overlay.dirtyRect);
        // Emptied even without an upload function, so such a call discards the pending change.
        overlay.dirtyRect = QRect();
        result = PreviewOverlayConsumed;
    }
    overlay.mutex.unlock();
    return result;
}

void setNdiGuidesEnabled(bool enabled)
{
    ndiGuides.store(enabled);
}

bool ndiGuidesEnabled()
{
    return ndiGuides.load();
}

namespace plovis {

bool PreviewOutputCompositor::prepare(const std::shared_ptr<platform::GpuDevice>& device)
{
    if (!device)
        return false;
    if (device != device_) {
        device_ = device;
        for (SlotOutput& output : slots_)
            resetSlotOutput(output);
    }
    return true;
}

// Leaves rebuilds and lastUpload alone: the count has to survive the resets made by
// ensureSlotOutput().
void PreviewOutputCompositor::resetSlotOutput(SlotOutput& output)
{
    output.frameCopy.reset();
    output.overlay.reset();
    output.frameWidth = output.frameHeight = output.imageWidth = output.imageHeight = 0;
    output.needsFullUpload = true;
    output.hasOverlay = false;
}

bool PreviewOutputCompositor::ensureSlotOutput(SlotOutput& output, int frameWidth, int frameHeight, int imageWidth,
                                               int imageHeight)
{
    if (output.frameCopy && output.frameWidth == frameWidth && output.frameHeight == frameHeight
        && output.imageWidth == imageWidth && output.imageHeight == imageHeight)
        return true;
    resetSlotOutput(output);
    ++output.rebuilds;
    output.frameCopy = device_->createTexture(frameWidth, frameHeight);
    output.overlay = output.frameCopy ? device_->createTexture(imageWidth, imageHeight) : nullptr;
    if (!output.frameCopy || !output.overlay) {
        resetSlotOutput(output);
        return false;
    }
    output.frameWidth = frameWidth;
    output.frameHeight = frameHeight;
    output.imageWidth = imageWidth;
    output.imageHeight = imageHeight;
    return true;
}

void PreviewOutputCompositor::upload(SlotOutput& output, const PreviewOverlayImage& image, const QRect& dirty,
                                     int frameWidth, int frameHeight)
{
    output.lastUpload = QRect();
    if (!ensureSlotOutput(output, frameWidth, frameHeight, image.width, image.height))
        return;
    // New textures hold nothing of the picture yet, so they take all of it. Otherwise a dirty
    // rectangle at x 1900, 100 wide, on a 1920 wide image is cut to 20 pixels, 80 bytes a row.
    const QRect region = output.needsFullUpload ? image.rect() : dirty.intersected(image.rect());
    if (!region.isEmpty()) {
        const std::size_t bytes = std::size_t(region.width()) * 4;
        // QRect::bottom() is the last row inside the rectangle, hence the <=.
        for (int y = region.top(); y <= region.bottom(); ++y)
            std::memcpy(output.overlay->row(y) + region.left() * 4, image.scanLine(y) + region.left() * 4, bytes);
        output.lastUpload = region;
    }
    output.needsFullUpload = false;
    output.hasOverlay = true;
}

GpuTexture* PreviewOutputCompositor::apply(GpuTexture* frame, int slot)
{
    if (!frame || (slot != 0 && slot != 1))
        return frame;
    if (frame->format() != platform::GpuFormat::Bgra8 || !prepare(frame->deviceRef()))
        return frame;
    SlotOutput& output = slots_[slot];
    const int result = consumePreviewOverlay(slot, [&](const PreviewOverlayImage& image, const QRect& dirty) {
        upload(output, image, dirty, frame->width(), frame->height());
    });
    if (result == PreviewOverlayNoImage) {
        // The next image is then uploaded whole and not just within its dirty rectangle.
        output.needsFullUpload = true;
        output.hasOverlay = false;
        output.lastUpload = QRect();
        return frame;
    }
    if (result == PreviewOverlayBusy)
        output.lastUpload = QRect();
    // After a busy slot the overlay of an earlier call is still drawn, but only if its textures
    // fit this frame; a frame of a new size goes out without the overlay until an upload has
    // rebuilt them.
    if (!output.hasOverlay || output.frameWidth != frame->width() || output.frameHeight != frame->height())
        return frame;
    GpuTexture& copy = *output.frameCopy;
    const GpuTexture& overlay = *output.overlay;
    device_->rowPool().parallelRows(frame->height(), [&](int begin, int end) {
        blendOverlayRows(*frame, overlay, copy, begin, end);
    });
    return &copy;
}

QRect PreviewOutputCompositor::lastUploadRegion(int slot) const
{
    return slot == 0 || slot == 1 ? slots_[slot].lastUpload : QRect();
}

int PreviewOutputCompositor::slotRebuildCount(int slot) const
{
    return slot == 0 || slot == 1 ? slots_[slot].rebuilds : 0;
}

} // namespace plovis
