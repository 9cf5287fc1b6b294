#include "gst/video/video_surface_sink.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/video/video_surface_registry.h"
#include "platform/swapchain/swapchain.h"

#include <gst/video/videooverlay.h>

#include <atomic>
#include <mutex>

enum { PROP_0, PROP_PRESENTED, PROP_FORCE_ASPECT_RATIO };

using plovis::platform::SwapChain;

struct PlovisSurfaceSinkState
{
    std::mutex lock;  // guards window and the chain's life (made and used on the streaming thread)
    guintptr window = 0;
    bool windowChanged = false;
    std::shared_ptr<plovis::platform::GpuDevice> device;  // one thread: no pool threads for one copy
    std::unique_ptr<SwapChain> chain;
    bool chainFailed = false;
    bool keepAspect = false;
    std::atomic<guint64> presented{0};
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));

static void plovis_surface_sink_overlay_init(GstVideoOverlayInterface* iface);

#define plovis_surface_sink_parent_class parent_class
G_DEFINE_TYPE_WITH_CODE(PlovisSurfaceSink, plovis_surface_sink, GST_TYPE_VIDEO_SINK,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_VIDEO_OVERLAY, plovis_surface_sink_overlay_init))

static void plovis_surface_sink_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_surface_sink_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_surface_sink_finalize(GObject* object);
static gboolean plovis_surface_sink_start(GstBaseSink* sink);
static gboolean plovis_surface_sink_stop(GstBaseSink* sink);
static GstFlowReturn plovis_surface_sink_show_frame(GstVideoSink* sink, GstBuffer* buffer);

static void plovis_surface_sink_class_init(PlovisSurfaceSinkClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSinkClass* basesink_class = GST_BASE_SINK_CLASS(klass);
    GstVideoSinkClass* videosink_class = GST_VIDEO_SINK_CLASS(klass);

    gobject_class->get_property = plovis_surface_sink_get_property;
    gobject_class->set_property = plovis_surface_sink_set_property;
    gobject_class->finalize = plovis_surface_sink_finalize;

    g_object_class_install_property(
        gobject_class, PROP_PRESENTED,
        g_param_spec_uint64("presented", "Presented", "Frames shown in the window since the start", 0, G_MAXUINT64, 0,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        gobject_class, PROP_FORCE_ASPECT_RATIO,
        g_param_spec_boolean("force-aspect-ratio", "Force aspect ratio",
                             "A window of another shape shows the frames fitted, black around (else stretched)", FALSE,
                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_set_static_metadata(element_class, "Native surface video sink", "Sink/Video",
                                          "Shows BGRA frames in a native window through a swap chain", "Orvane");

    basesink_class->start = GST_DEBUG_FUNCPTR(plovis_surface_sink_start);
    basesink_class->stop = GST_DEBUG_FUNCPTR(plovis_surface_sink_stop);
    videosink_class->show_frame = GST_DEBUG_FUNCPTR(plovis_surface_sink_show_frame);
}

static void plovis_surface_sink_init(PlovisSurfaceSink* self)
{
    self->state = new PlovisSurfaceSinkState;
}

static void plovis_surface_sink_set_window_handle(GstVideoOverlay* overlay, guintptr handle)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(overlay)->state;
    std::lock_guard lock(state->lock);
    if (state->window != handle) {
        state->window = handle;
        state->windowChanged = true;
    }
    plovis::registerPresentedSurface(GST_ELEMENT(overlay), handle);
}

static void plovis_surface_sink_handle_events(GstVideoOverlay*, gboolean)
{
    // The window belongs to the application, which handles its input; nothing to switch.
}

static void presentBuffer(PlovisSurfaceSinkState* state, GstBuffer* buffer, const GstVideoInfo& info);

// The window lost its picture (uncovered, shown again): the last frame is shown again, on the
// application's thread, since a paused pipeline sends no other.
static void plovis_surface_sink_expose(GstVideoOverlay* overlay)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(overlay)->state;
    GstSample* sample = gst_base_sink_get_last_sample(GST_BASE_SINK(overlay));
    if (!sample)
        return;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (buffer && caps && gst_video_info_from_caps(&info, caps)) {
        std::lock_guard lock(state->lock);
        // Only onto a chain the frames already made: a window without one waits for the next frame.
        if (state->chain && !state->windowChanged)
            presentBuffer(state, buffer, info);
    }
    gst_sample_unref(sample);
}

static void plovis_surface_sink_overlay_init(GstVideoOverlayInterface* iface)
{
    iface->set_window_handle = plovis_surface_sink_set_window_handle;
    iface->handle_events = plovis_surface_sink_handle_events;
    iface->expose = plovis_surface_sink_expose;
}

static void plovis_surface_sink_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(object)->state;
    switch (prop_id) {
    case PROP_PRESENTED:
        g_value_set_uint64(value, state->presented.load());
        break;
    case PROP_FORCE_ASPECT_RATIO: {
        std::lock_guard lock(state->lock);
        g_value_set_boolean(value, state->keepAspect);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void plovis_surface_sink_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(object)->state;
    switch (prop_id) {
    case PROP_FORCE_ASPECT_RATIO: {
        std::lock_guard lock(state->lock);
        const bool keep = g_value_get_boolean(value);
        if (keep != state->keepAspect) {
            state->keepAspect = keep;
            state->windowChanged = true;  // the next frame makes a chain with the new fit
        }
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void plovis_surface_sink_finalize(GObject* object)
{
    plovis::unregisterPresentedSurface(GST_ELEMENT(object));
    delete PLOVIS_SURFACE_SINK(object)->state;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static gboolean plovis_surface_sink_start(GstBaseSink* sink)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(sink)->state;
    std::lock_guard lock(state->lock);
    state->chainFailed = false;
    state->presented.store(0);
    if (!state->device)
        state->device = plovis::platform::GpuDevice::create(plovis::platform::kCpuCompositorLuid, nullptr, 1);
    // Applications answer this (synchronously) with their window.
    if (!state->window) {
        state->lock.unlock();
        gst_video_overlay_prepare_window_handle(GST_VIDEO_OVERLAY(sink));
        state->lock.lock();
    }
    return state->device != nullptr;
}

static gboolean plovis_surface_sink_stop(GstBaseSink* sink)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(sink)->state;
    std::lock_guard lock(state->lock);
    state->chain.reset();
    return TRUE;
}

// Lock held. A chain of the frame's size on the current window.
static SwapChain* surfaceChain(PlovisSurfaceSinkState* state, int width, int height)
{
    if (state->windowChanged || (state->chain && (state->chain->width() != width || state->chain->height() != height))) {
        state->chain.reset();
        state->chainFailed = false;
        state->windowChanged = false;
    }
    if (state->chain || state->chainFailed || !state->window)
        return state->chain.get();
    plovis::platform::SwapChainDescription description;
    description.width = width;
    description.height = height;
    description.keepAspect = state->keepAspect;
    QString error;
    state->chain = plovis::platform::swapChainSystem().create(state->window, description, state->device, nullptr,
                                                              &error);
    if (!state->chain) {
        state->chainFailed = true;
        g_printerr("Surface sink could not present to window 0x%" G_GINTPTR_MODIFIER "x: %s\n", state->window,
                   error.toUtf8().constData());
    }
    return state->chain.get();
}

static GstFlowReturn plovis_surface_sink_show_frame(GstVideoSink* sink, GstBuffer* buffer)
{
    PlovisSurfaceSinkState* state = PLOVIS_SURFACE_SINK(sink)->state;
    GstVideoInfo info;
    GstCaps* caps = gst_pad_get_current_caps(GST_BASE_SINK_PAD(sink));
    const bool haveInfo = caps && gst_video_info_from_caps(&info, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!haveInfo)
        return GST_FLOW_NOT_NEGOTIATED;
    std::lock_guard lock(state->lock);
    presentBuffer(state, buffer, info);
    return GST_FLOW_OK;
}

// Lock held.
static void presentBuffer(PlovisSurfaceSinkState* state, GstBuffer* buffer, const GstVideoInfo& info)
{
    SwapChain* chain = surfaceChain(state, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    if (!chain)
        return;
    GstVideoFrame frame;
    GstVideoInfo mapped = info;
    if (!gst_video_frame_map(&frame, &mapped, buffer, GST_MAP_READ))
        return;
    auto source = plovis::platform::GpuTexture::wrap(
        state->device, static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
        GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), plovis::platform::GpuFormat::Bgra8);
    const auto result = source ? chain->presentFrame(*source) : chain->present();
    source.reset();
    gst_video_frame_unmap(&frame);
    if (result == plovis::platform::SwapChainPresentResult::Presented)
        state->presented.fetch_add(1);
    else if (result == plovis::platform::SwapChainPresentResult::Failed) {
        g_printerr("Surface sink present failed: %s\n", chain->failureText().toUtf8().constData());
        state->chain.reset();
        state->chainFailed = true;
    }
}

bool registerSurfaceSinkElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovissurfacesink", PLOVIS_TYPE_SURFACE_SINK);
    });
}
