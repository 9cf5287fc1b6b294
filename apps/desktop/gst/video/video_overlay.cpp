#include "gst/video/video_overlay.h"

#include "gst/audio/elementregistration_p.h"
#include "video/gpudevicecontext.h"

#include <gst/video/video.h>

#include <mutex>

enum { SIGNAL_DRAW, SIGNAL_COUNT };

struct PlovisVideoOverlayState
{
    std::mutex lock;  // guards device and info
    std::shared_ptr<plovis::platform::GpuDevice> device;
    GstVideoInfo info{};
    bool infoValid = false;
};

static guint overlay_signals[SIGNAL_COUNT];

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));

#define plovis_video_overlay_parent_class parent_class
G_DEFINE_TYPE(PlovisVideoOverlay, plovis_video_overlay, GST_TYPE_BASE_TRANSFORM)

static void plovis_video_overlay_finalize(GObject* object);
static void plovis_video_overlay_set_context(GstElement* element, GstContext* context);
static gboolean plovis_video_overlay_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query);
static gboolean plovis_video_overlay_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps);
static gboolean plovis_video_overlay_start(GstBaseTransform* trans);
static GstFlowReturn plovis_video_overlay_transform_ip(GstBaseTransform* trans, GstBuffer* buffer);

static void plovis_video_overlay_class_init(PlovisVideoOverlayClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->finalize = plovis_video_overlay_finalize;

    overlay_signals[SIGNAL_DRAW] = g_signal_new("draw", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                nullptr, nullptr, G_TYPE_BOOLEAN, 4, G_TYPE_POINTER, G_TYPE_POINTER,
                                                G_TYPE_UINT64, G_TYPE_UINT64);

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "GPU frame overlay", "Filter/Effect/Video",
                                          "Lets the application draw into each BGRA frame on the GPU device", "Orvane");
    element_class->set_context = GST_DEBUG_FUNCPTR(plovis_video_overlay_set_context);

    transform_class->query = GST_DEBUG_FUNCPTR(plovis_video_overlay_query);
    transform_class->set_caps = GST_DEBUG_FUNCPTR(plovis_video_overlay_set_caps);
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_video_overlay_start);
    transform_class->transform_ip = GST_DEBUG_FUNCPTR(plovis_video_overlay_transform_ip);
}

static void plovis_video_overlay_init(PlovisVideoOverlay* self)
{
    self->state = new PlovisVideoOverlayState;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}

static void plovis_video_overlay_finalize(GObject* object)
{
    delete PLOVIS_VIDEO_OVERLAY(object)->state;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static void plovis_video_overlay_set_context(GstElement* element, GstContext* context)
{
    if (auto device = gpuDeviceFromContext(context)) {
        PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(element)->state;
        std::lock_guard lock(state->lock);
        state->device = std::move(device);
    }
    GST_ELEMENT_CLASS(parent_class)->set_context(element, context);
}

static gboolean plovis_video_overlay_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_CONTEXT) {
        PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(trans)->state;
        std::shared_ptr<plovis::platform::GpuDevice> device;
        {
            std::lock_guard lock(state->lock);
            device = state->device;
        }
        if (answerGpuDeviceContextQuery(query, device))
            return TRUE;
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->query(trans, direction, query);
}

static gboolean plovis_video_overlay_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps*)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(trans)->state;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, incaps))
        return FALSE;
    std::lock_guard lock(state->lock);
    state->info = info;
    state->infoValid = true;
    return TRUE;
}

static gboolean plovis_video_overlay_start(GstBaseTransform* trans)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(trans)->state;
    bool haveDevice = false;
    {
        std::lock_guard lock(state->lock);
        haveDevice = state->device != nullptr;
    }
    if (!haveDevice)
        requestGpuDevice(GST_ELEMENT(trans));
    return TRUE;
}

static GstFlowReturn plovis_video_overlay_transform_ip(GstBaseTransform* trans, GstBuffer* buffer)
{
    PlovisVideoOverlay* self = PLOVIS_VIDEO_OVERLAY(trans);
    PlovisVideoOverlayState* state = self->state;
    std::shared_ptr<plovis::platform::GpuDevice> device;
    GstVideoInfo info;
    {
        std::lock_guard lock(state->lock);
        if (!state->device || !state->infoValid)
            return GST_FLOW_OK;
        device = state->device;
        info = state->info;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GstMapFlags(GST_MAP_READWRITE)))
        return GST_FLOW_OK;
    auto texture = plovis::platform::GpuTexture::wrap(
        device, static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
        GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), plovis::platform::GpuFormat::Bgra8);
    if (texture) {
        gboolean drawn = FALSE;
        g_signal_emit(self, overlay_signals[SIGNAL_DRAW], 0, device.get(), texture.get(),
                      guint64(GST_BUFFER_PTS(buffer)), guint64(GST_BUFFER_DURATION(buffer)), &drawn);
    }
    texture.reset();
    gst_video_frame_unmap(&frame);
    return GST_FLOW_OK;
}

bool registerVideoOverlayElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisoverlay", PLOVIS_TYPE_VIDEO_OVERLAY);
    });
}
