#pragma once

// The preview pictures of the program: an overlay (ON AIR counter rows, and in slot 1 the
// preview guides) over a copy of the program frame, for the preview-output presenters and the
// NDI preview sender.
//
// Two process-wide overlay slots carry the overlay pictures from the GUI thread (the preview
// output controller paints them under the slot's mutex) to the render thread, which only
// try-locks them and uploads only what changed.

#include "platform/gpu/gpu.h"
#include "video/previewoverlayimage.h"

#include <QMutex>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct PreviewOverlaySlot
{
    QMutex mutex;                // guards the three fields below
    PreviewOverlayImage image;   // painted as 1920x1080
    QRect dirtyRect;             // changed since the last upload; empty = nothing new
    bool hasImage = false;
};

// Slot 1 (with preview guides) for index 1, slot 0 (without) for any other index.
PreviewOverlaySlot& previewOverlaySlot(int index);

enum PreviewOverlayConsume { PreviewOverlayBusy = 0, PreviewOverlayNoImage = 1, PreviewOverlayConsumed = 2 };

// Render thread: try-locks the slot; with an image calls upload(image, dirty rectangle) under
// the lock and empties the dirty rectangle. Busy also for an index other than 0 and 1.
int consumePreviewOverlay(int slot, const std::function<void(const PreviewOverlayImage&, const QRect&)>& upload);

// Which overlay slot the NDI preview uses (true: slot 1). Any thread.
void setNdiGuidesEnabled(bool enabled);
bool ndiGuidesEnabled();

namespace plovis {

// Render thread only. Prepares itself on the device of the first frame it gets; a frame of
// another device rebuilds everything.
class PreviewOutputCompositor
{
public:
    // The preview picture for the overlay slot, or the frame itself when there is no overlay
    // to draw or the pass cannot run. The result lives until the next apply for that slot.
    platform::GpuTexture* apply(platform::GpuTexture* frame, int slot);

    // The region uploaded by the last apply of the slot (empty when none), and how often the
    // slot's textures were (re)made.
    QRect lastUploadRegion(int slot) const;
    int slotRebuildCount(int slot) const;

private:
    struct SlotOutput
    {
        std::shared_ptr<platform::GpuTexture> frameCopy;
        std::shared_ptr<platform::GpuTexture> overlay;
        int frameWidth = 0, frameHeight = 0, imageWidth = 0, imageHeight = 0;
        bool needsFullUpload = true;
        bool hasOverlay = false;
        QRect lastUpload;
        int rebuilds = 0;
    };

    bool prepare(const std::shared_ptr<platform::GpuDevice>& device);
    bool ensureSlotOutput(SlotOutput& output, int frameWidth, int frameHeight, int imageWidth, int imageHeight);
    static void resetSlotOutput(SlotOutput& output);
    void upload(SlotOutput& output, const PreviewOverlayImage& image, const QRect& dirty, int frameWidth,
                int frameHeight);

    std::shared_ptr<platform::GpuDevice> device_;
    SlotOutput slots_[2];
};

} // namespace plovis
