/*
 * Turns GStreamer samples into a list of passes and has composeProgram run it into the frame.
 * render maps each visible layer through mapLayer, appends draws and fades to composition_ from
 * bottom to top, composes, then unmaps. The passes hold bare pointers into the mapped buffers, so
 * the entries in mapped_ must stay until the composition is done. passThroughSample is the
 * shortcut for a tick whose frame would equal one deck sample. Both need init first, since it sets
 * the device that samples are checked against.
 */
#include "video/programlayerrenderer.h"

#include "app/levelclamp.h"
#include "video/gpudevicemeta.h"

#include <gst/video/video.h>

#include <algorithm>

namespace {

constexpr unsigned long kOutOfMemory = 0x8007000eUL;

// Whether rows of width BGRA pixels, stride bytes apart from offset, lie inside size bytes.
// The offset and stride come from the buffer's video meta, i.e. from upstream: the offset is
// checked against the size before anything is added to it, so that no sum can wrap.
bool planeFits(guint64 offset, gint stride, int width, int height, guint64 size)
{
    if (stride <= 0 || width <= 0 || height <= 0 || offset > size)
        return false;
    // The last row needs only its pixels, not a full stride. With width 4, height 3, stride 32 and
    // offset 0, 80 bytes are enough: 80 - 16 leaves 64, which is 32 x 2.
    const guint64 rowBytes = guint64(width) * 4;
    const guint64 remaining = size - offset;
    if (rowBytes > remaining)
        return false;
    // stride < 2^31 and height <= 16384: the product fits in 64 bits.
    return guint64(stride) * guint64(height - 1) <= remaining - rowBytes;
}

// A BGRA picture of exactly width x height in the default layout (rows width x 4 bytes apart
// from the start), as the presenter and the monitor map the program frames.
bool packedFrameOf(GstSample* sample, const GstVideoInfo* info, std::uint32_t width, std::uint32_t height)
{
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || gst_buffer_n_memory(buffer) != 1 || !info || GST_VIDEO_INFO_FORMAT(info) != GST_VIDEO_FORMAT_BGRA
        || guint(info->width) != width || guint(info->height) != height || GST_VIDEO_INFO_PLANE_OFFSET(info, 0) != 0
        || GST_VIDEO_INFO_PLANE_STRIDE(info, 0) != gint(width * 4))
        return false;
    if (const GstVideoMeta* meta = gst_buffer_get_video_meta(buffer)) {
        if (meta->width != width || meta->height != height || meta->offset[0] != 0 || meta->stride[0] != gint(width * 4))
            return false;
    }
    return gst_buffer_get_size(buffer) >= gsize(width) * gsize(height) * 4;
}

} // namespace

ProgramLayerRenderer::ProgramLayerRenderer(std::uint32_t width, std::uint32_t height)
    : width_(width)
    , height_(height)
{
}

ProgramLayerRenderer::~ProgramLayerRenderer()
{
    unmapAll();
    forgetCaps();
}

const GstVideoInfo* ProgramLayerRenderer::videoInfoOf(GstSample* sample)
{
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    if (!caps)
        return nullptr;
    for (const ReadCaps& read : readCaps_) {
        if (read.caps == caps)
            return read.valid ? &read.info : nullptr;
    }
    // Slots are refilled in turn, so a returned pointer holds only until its slot is reused, at
    // the fourth new caps after it. A failed read is kept as well, which saves parsing bad caps
    // again at the next tick.
    ReadCaps& read = readCaps_[nextReadCaps_];
    nextReadCaps_ = (nextReadCaps_ + 1) % readCaps_.size();
    gst_caps_replace(&read.caps, caps);
    read.valid = gst_video_info_from_caps(&read.info, caps);
    ++capsReads_;
    return read.valid ? &read.info : nullptr;
}

void ProgramLayerRenderer::forgetCaps()
{
    for (ReadCaps& read : readCaps_) {
        gst_caps_replace(&read.caps, nullptr);
        read.valid = false;
    }
}

bool ProgramLayerRenderer::init(const std::shared_ptr<plovis::platform::GpuDevice>& device)
{
    if (initialised_)
        return true;
    if (!device) {
        g_printerr("Program renderer D3D11 device/context unavailable\n");
        return false;
    }
    device_ = device;
    const auto limit = std::uint32_t(plovis::platform::kGpuMaxTextureSize);
    // Checked before the casts to int. An output above the limit leaves transparent_ empty and
    // ends in the same failure as a texture that could not be created.
    if (width_ <= limit && height_ <= limit)
        transparent_ = device->createTexture(int(width_), int(height_));
    if (!transparent_) {
        g_printerr("%s failed: HRESULT=0x%08lx\n", "Create transparent Program", kOutOfMemory);
        return false;
    }
    initialised_ = true;
    return true;
}

void ProgramLayerRenderer::release()
{
    // Mapped buffers go first, while the device they belong to is still held here. Once
    // initialised_ is false, init can run again with another device.
    unmapAll();
    forgetCaps();
    transparent_.reset();
    device_.reset();
    initialised_ = false;
    transparentWritten_ = false;
}

plovis::platform::GpuTexture* ProgramLayerRenderer::transparentTarget() const
{
    return transparentWritten_ ? transparent_.get() : nullptr;
}

void ProgramLayerRenderer::unmapAll()
{
    for (int i = 0; i < mappedCount_; ++i) {
        MappedSample& mapped = mapped_[std::size_t(i)];
        gst_buffer_unmap(mapped.buffer, &mapped.map);
        gst_buffer_unref(mapped.buffer);
        mapped = MappedSample{};
    }
    mappedCount_ = 0;
}

// The sample's picture as a layer image, kept mapped until the frame is composed.
bool ProgramLayerRenderer::mapLayer(GstSample* sample, LayerImage* image)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    if (!buffer || gst_buffer_n_memory(buffer) != 1) {
        g_printerr("Expected one D3D11 memory block in Program sample\n");
        return false;
    }
    plovis::platform::GpuDevice* owner = gpuDeviceOfBuffer(buffer);
    if (!owner) {
        g_printerr("Program sample is not D3D11Memory\n");
        return false;
    }
    if (owner != device_.get()) {
        g_printerr("Program sample uses a different D3D11 device\n");
        return false;
    }
    if (mappedCount_ >= int(mapped_.size())) {
        g_printerr("Could not map Program D3D11 sample\n");
        return false;
    }
    MappedSample& mapped = mapped_[std::size_t(mappedCount_)];
    if (!gst_buffer_map(buffer, &mapped.map, GST_MAP_READ)) {
        g_printerr("Could not map Program D3D11 sample\n");
        return false;
    }
    // The extra reference keeps the buffer alive until it is unmapped. The count rises only after
    // a successful map, so unmapAll meets no entry that was not mapped.
    mapped.buffer = gst_buffer_ref(buffer);
    ++mappedCount_;

    // The "view" of a picture: BGRA geometry that lies inside the mapped memory.
    const GstVideoInfo* info = videoInfoOf(sample);
    bool usable = info && GST_VIDEO_INFO_FORMAT(info) == GST_VIDEO_FORMAT_BGRA && GST_VIDEO_INFO_WIDTH(info) > 0
        && GST_VIDEO_INFO_HEIGHT(info) > 0 && GST_VIDEO_INFO_WIDTH(info) <= plovis::platform::kGpuMaxTextureSize
        && GST_VIDEO_INFO_HEIGHT(info) <= plovis::platform::kGpuMaxTextureSize;
    if (usable) {
        gsize offset = GST_VIDEO_INFO_PLANE_OFFSET(info, 0);
        gint stride = GST_VIDEO_INFO_PLANE_STRIDE(info, 0);
        // The meta says where this buffer's rows lie, so its offset and stride replace those of
        // the caps. Its size must still agree, because the width and height used below come from
        // the caps.
        if (const GstVideoMeta* meta = gst_buffer_get_video_meta(buffer)) {
            usable = meta->width == guint(info->width) && meta->height == guint(info->height);
            offset = meta->offset[0];
            stride = meta->stride[0];
        }
        const int width = GST_VIDEO_INFO_WIDTH(info), height = GST_VIDEO_INFO_HEIGHT(info);
        // Rows must not overlap: a width of 1920 needs a stride of at least 7680 bytes. planeFits
        // then bounds the last row before a pointer is formed from the offset.
        usable = usable && stride >= width * 4 && planeFits(offset, stride, width, height, mapped.map.size);
        if (usable)
            *image = LayerImage{mapped.map.data + offset, width, height, stride};
    }
    // The entry is taken back here, so a refused DSK sample occupies no slot while render goes on.
    if (!usable) {
        gst_buffer_unmap(mapped.buffer, &mapped.map);
        gst_buffer_unref(mapped.buffer);
        mapped = MappedSample{};
        --mappedCount_;
        g_printerr("Program D3D11 sample has no shader resource view\n");
        return false;
    }
    return true;
}

GstSample* ProgramLayerRenderer::passThroughSample(GstSample* deckLayer1, float deckLevel1, GstSample* deckLayer2,
                                                   float deckLevel2, float itemLevel, float dskLevel1,
                                                   float dskLevel2, float ftbCoverage)
{
    // Levels are compared after clamping, as render uses them: 1.5 counts as 1 and NaN as 0, so a
    // NaN item level rules the shortcut out.
    if (!initialised_ || transparentWanted_ || clampUnit(itemLevel) < 1.0f || clampUnit(ftbCoverage) > 0.0f
        || clampUnit(dskLevel1) > 0.0f || clampUnit(dskLevel2) > 0.0f)
        return nullptr;
    const bool first = deckLayer1 && clampUnit(deckLevel1) > 0.0f;
    const bool second = deckLayer2 && clampUnit(deckLevel2) > 0.0f;
    // Equal means that both layers show and need blending, or that neither does and the frame is
    // plain background; either way it has to be composed.
    if (first == second)
        return nullptr;
    GstSample* sample = first ? deckLayer1 : deckLayer2;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (clampUnit(first ? deckLevel1 : deckLevel2) < 1.0f || !buffer || gpuDeviceOfBuffer(buffer) != device_.get()
        || !gpuBufferIsOpaque(buffer) || !packedFrameOf(sample, videoInfoOf(sample), width_, height_))
        return nullptr;
    transparentWritten_ = false;
    return sample;
}

bool ProgramLayerRenderer::drawSample(GstSample* sample, float x, float y, float width, float height, Shader shader,
                                      float level)
{
    LayerImage image;
    if (!mapLayer(sample, &image))
        return false;
    // render adds at most six passes, two draws and a fade for the decks and the same for the DSK
    // layers, which stays below the limit of eight.
    if (composition_.passCount >= kMaxProgramPasses)
        return false;
    LayerPass& pass = composition_.passes[std::size_t(composition_.passCount++)];
    pass = LayerPass{};
    pass.kind = LayerPass::Kind::Draw;
    pass.image = image;
    pass.x = x;
    pass.y = y;
    pass.w = width;
    pass.h = height;
    pass.shader = shader == Shader::Opaque ? LayerShader::Opaque : LayerShader::Texture;
    pass.level = clampUnit(level);
    return true;
}

bool ProgramLayerRenderer::drawFittedSample(GstSample* sample, float level)
{
    const GstVideoInfo* info = videoInfoOf(sample);
    if (!info || info->width <= 0 || info->height <= 0) {
        g_printerr("Could not read Program layer video geometry\n");
        return false;
    }
    // The pixel aspect ratio widens the picture before the smaller scale is chosen. A 720 x 576
    // sample at 16:15 displays 768 wide; in 1920 x 1080 the scales are 1.875 and 2.5, so it is
    // drawn 1440 x 1080 at x = 240, y = 0. Raising par_d to at least 1 avoids a division by zero.
    const double displayWidth = double(std::max(info->par_n, 1)) * info->width / double(std::max(info->par_d, 1));
    const double scale = std::min(double(height_) / info->height, double(width_) / displayWidth);
    const float drawnWidth = float(scale * displayWidth);
    const float drawnHeight = float(scale * info->height);
    const float x = (float(width_) - drawnWidth) * 0.5f;
    const float y = (float(height_) - drawnHeight) * 0.5f;
    return drawSample(sample, x, y, drawnWidth, drawnHeight, Shader::Texture, level);
}

void ProgramLayerRenderer::applyGroupFade(float factor)
{
    // A fade multiplies everything drawn so far, so its place in the list decides what it affects.
    // A factor of 1 changes nothing and takes no pass.
    if (factor >= 1.0f || composition_.passCount >= kMaxProgramPasses)
        return;
    LayerPass& pass = composition_.passes[std::size_t(composition_.passCount++)];
    pass = LayerPass{};
    pass.kind = LayerPass::Kind::Fade;
    pass.factor = clampUnit(factor);  // a NaN factor clears the group
}

bool ProgramLayerRenderer::render(plovis::platform::GpuTexture* frame, GstSample* deckLayer1, float deckLevel1,
                                  GstSample* deckLayer2, float deckLevel2, float itemLevel, GstSample* dskLayer1,
                                  float dskLevel1, GstSample* dskLayer2, float dskLevel2, float ftbCoverage,
                                  std::uint32_t backgroundColor, bool* dskLayerFailed)
{
    if (dskLayerFailed)
        *dskLayerFailed = false;
    // A frame of another size or format would be written out of bounds.
    if (!initialised_ || !frame || frame->width() != int(width_) || frame->height() != int(height_)
        || frame->format() != plovis::platform::GpuFormat::Bgra8)
        return false;
    composition_ = ProgramComposition{};
    unmapAll();
    const float full[2] = {float(width_), float(height_)};
    // Layer 2 is drawn first and layer 1 blends over it. With opaque pictures, layer 2 at level 1
    // and layer 1 at 0.25, the mix is 0.75 of layer 2 and 0.25 of layer 1.
    for (const auto& [sample, level] : {std::pair{deckLayer2, deckLevel2}, std::pair{deckLayer1, deckLevel1}}) {
        const float clamped = clampUnit(level);
        if (sample && clamped > 0.0f && !drawSample(sample, 0, 0, full[0], full[1], Shader::Texture, clamped)) {
            unmapAll();
            return false;
        }
    }
    // Added before the DSK draws, so the item level dims the decks as one group and leaves the DSK
    // layers alone.
    applyGroupFade(clampUnit(itemLevel));
    for (const auto& [sample, level] : {std::pair{dskLayer2, dskLevel2}, std::pair{dskLayer1, dskLevel1}}) {
        const float clamped = clampUnit(level);
        // The flag pointer is tested last, so the layer is drawn even when the caller passes null.
        if (sample && clamped > 0.0f && !drawFittedSample(sample, clamped) && dskLayerFailed)
            *dskLayerFailed = true;
    }
    // Coverage 0.25 gives a factor of 0.75 for decks and DSK layers together. At 1 the
    // intermediate picture is all zero and the frame shows the background colour alone.
    applyGroupFade(1.0f - clampUnit(ftbCoverage));

    composition_.backgroundColor = backgroundColor & 0xffffffu;
    composition_.frame = frame;
    composition_.transparent = transparentWanted_ ? transparent_.get() : nullptr;
    // The passes point into the mapped samples, so unmapAll has to come after this call; resetting
    // composition_ then drops the stale pointers.
    composeProgram(composition_, &device_->rowPool(), kernel_ == Kernel::Reference);
    transparentWritten_ = transparentWanted_;
    unmapAll();
    composition_ = ProgramComposition{};
    return true;
}
