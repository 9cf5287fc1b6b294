#pragma once

// Draws the program picture inside the compositor tick: the deck layers with their levels,
// the item fade, the DSK layers fitted at their display aspect, the fade to black, all into a
// transparent premultiplied intermediate picture, then that picture over the background
// colour into the frame.
//
// Render thread only (the tick); init on that thread, release on the GUI thread after the
// pipeline stopped. Samples must be BGRA buffers of one memory block tagged with the renderer's
// device (gpudevicemeta.h). Failures are written to standard error, one line each.

#include "video/programlayerkernels.h"

#include "platform/gpu/gpu.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <array>
#include <cstdint>
#include <memory>

class ProgramLayerRenderer
{
public:
    enum class Shader { Texture, Opaque };
    enum class Kernel {
        Fused,      // one pass per pixel split across the device's row pool
        Reference,  // pass by pass in double precision on the calling thread (tests)
    };

    // Output size in pixels; fixed for the renderer's life.
    ProgramLayerRenderer(std::uint32_t width, std::uint32_t height);
    ~ProgramLayerRenderer();
    ProgramLayerRenderer(const ProgramLayerRenderer&) = delete;
    ProgramLayerRenderer& operator=(const ProgramLayerRenderer&) = delete;

    // Creates the intermediate picture on the device; does the work once, later calls return
    // true at once.
    bool init(const std::shared_ptr<plovis::platform::GpuDevice>& device);
    bool isInitialised() const { return initialised_; }

    // Composes one frame (BGRA, output size). Levels are clamped to 0..1 (NaN = 0); layers
    // with no sample or level 0 are skipped. A deck layer that cannot be drawn fails the
    // render; a DSK layer that cannot be drawn sets dskLayerFailed and the render goes on.
    bool render(plovis::platform::GpuTexture* frame, GstSample* deckLayer1, float deckLevel1,
                GstSample* deckLayer2, float deckLevel2, float itemLevel, GstSample* dskLayer1, float dskLevel1,
                GstSample* dskLayer2, float dskLevel2, float ftbCoverage, std::uint32_t backgroundColor,
                bool* dskLayerFailed);

    // The sample whose picture is the whole program frame exactly as render would write it, or
    // null: one deck layer at level 1 (the other absent or at 0), item level 1, no DSK layer
    // above 0, no fade to black, no transparent target wanted, and an opaque BGRA picture (its
    // device tag says so) of the output size, packed rows, on this renderer's device. Opaque
    // pixels over the background are themselves, so the frame can be shown without composing
    // it. A sample given counts as this tick's render: the transparent target is not written.
    GstSample* passThroughSample(GstSample* deckLayer1, float deckLevel1, GstSample* deckLayer2, float deckLevel2,
                                 float itemLevel, float dskLevel1, float dskLevel2, float ftbCoverage);

    // The passes of render; between its start and its composite only.
    bool drawSample(GstSample* sample, float x, float y, float width, float height, Shader shader, float level);
    bool drawFittedSample(GstSample* sample, float level);
    void applyGroupFade(float factor);

    // Releases the intermediate picture and forgets the device (GUI thread, after stop).
    void release();

    // The intermediate (alpha-carrying) picture of the last render, or null when it was not
    // written: it is written only while wanted, since nothing else reads it.
    plovis::platform::GpuTexture* transparentTarget() const;
    void setTransparentTargetWanted(bool wanted) { transparentWanted_ = wanted; }
    void setKernel(Kernel kernel) { kernel_ = kernel; }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Caps read into a video format so far (tests): a deck's samples share their caps, which
    // are read once, not at every tick.
    std::uint64_t capsReadCount() const { return capsReads_; }

private:
    struct MappedSample
    {
        GstBuffer* buffer = nullptr;
        GstMapInfo map{};
    };

    bool mapLayer(GstSample* sample, LayerImage* image);
    void unmapAll();
    // The video format of the sample's caps; null when it has none or they do not read. The
    // last few caps read stay with their format (a reference held, so a caps pointer seen
    // again is the same caps).
    const GstVideoInfo* videoInfoOf(GstSample* sample);
    void forgetCaps();

    struct ReadCaps
    {
        GstCaps* caps = nullptr;  // a reference
        GstVideoInfo info{};
        bool valid = false;
    };

    std::uint32_t width_;
    std::uint32_t height_;
    bool initialised_ = false;
    std::shared_ptr<plovis::platform::GpuDevice> device_;
    std::shared_ptr<plovis::platform::GpuTexture> transparent_;
    bool transparentWanted_ = false;
    bool transparentWritten_ = false;
    Kernel kernel_ = Kernel::Fused;
    ProgramComposition composition_;
    std::array<MappedSample, 4> mapped_{};
    int mappedCount_ = 0;
    std::array<ReadCaps, 4> readCaps_{};  // one per input at most; the oldest goes first
    std::size_t nextReadCaps_ = 0;
    std::uint64_t capsReads_ = 0;
};
