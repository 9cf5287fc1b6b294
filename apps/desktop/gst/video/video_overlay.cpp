#include "gst/video/video_overlay.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/video/video_frame_allocator.h"
#include "video/gpudevicecontext.h"

#include <gst/video/gstvideopool.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

enum { SIGNAL_DRAW, SIGNAL_REPEAT, SIGNAL_PASS, SIGNAL_DRAWN, SIGNAL_COUNT };

// Marshallers of the signals' own types: the generic one goes through libffi, which at 60 ticks
// a second with three signals a tick cost a third of the tick thread.
namespace {

// The instance and the closure's data in the order the handler takes them.
std::pair<gpointer, gpointer> handlerData(GClosure* closure, const GValue* params)
{
    gpointer instance = g_value_peek_pointer(params);
    return G_CCLOSURE_SWAP_DATA(closure) ? std::pair{closure->data, instance} : std::pair{instance, closure->data};
}

template <typename Callback>
Callback handlerOf(GClosure* closure, gpointer marshalData)
{
    return reinterpret_cast<Callback>(marshalData ? marshalData : reinterpret_cast<GCClosure*>(closure)->callback);
}

// BOOLEAN:POINTER,POINTER,UINT64,UINT64 ("draw")
void marshalDraw(GClosure* closure, GValue* result, guint count, const GValue* params, gpointer, gpointer marshalData)
{
    using Callback = gboolean (*)(gpointer, gpointer, gpointer, guint64, guint64, gpointer);
    g_return_if_fail(result && count == 5);
    const auto [first, last] = handlerData(closure, params);
    g_value_set_boolean(result, handlerOf<Callback>(closure, marshalData)(
                                    first, g_value_get_pointer(params + 1), g_value_get_pointer(params + 2),
                                    g_value_get_uint64(params + 3), g_value_get_uint64(params + 4), last));
}

// BOOLEAN:UINT64,UINT64 ("repeat") and POINTER:UINT64,UINT64 ("pass")
template <typename Result, void (*setResult)(GValue*, Result)>
void marshalTimes(GClosure* closure, GValue* result, guint count, const GValue* params, gpointer, gpointer marshalData)
{
    using Callback = Result (*)(gpointer, guint64, guint64, gpointer);
    g_return_if_fail(result && count == 3);
    const auto [first, last] = handlerData(closure, params);
    setResult(result, handlerOf<Callback>(closure, marshalData)(first, g_value_get_uint64(params + 1),
                                                                g_value_get_uint64(params + 2), last));
}

} // namespace
enum { PROP_0, PROP_WIDTH, PROP_HEIGHT };

struct PlovisVideoOverlayState
{
    std::mutex lock;  // guards device, info and the output size
    std::shared_ptr<plovis::platform::GpuDevice> device;
    GstVideoInfo info{};  // of the frames "draw" gets (the output)
    bool infoValid = false;
    guint width = 0, height = 0;  // 0: the input's size, drawn in place
    // Streaming thread only (and stop, after streaming): the last drawn frame while a "repeat"
    // handler may ask for it again, and whether the frame in hand is such a repeat or a frame
    // a "pass" handler gave.
    GstBuffer* last = nullptr;
    bool repeating = false;
    bool passing = false;
};

static guint overlay_signals[SIGNAL_COUNT];

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE("BGRA")));

#define plovis_video_overlay_parent_class parent_class
G_DEFINE_TYPE(PlovisVideoOverlay, plovis_video_overlay, GST_TYPE_BASE_TRANSFORM)

static void plovis_video_overlay_finalize(GObject* object);
static void plovis_video_overlay_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_video_overlay_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static GstCaps* plovis_video_overlay_transform_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                    GstCaps* filter);
static gboolean plovis_video_overlay_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                    gsize size, GstCaps* othercaps, gsize* othersize);
static gboolean plovis_video_overlay_decide_allocation(GstBaseTransform* trans, GstQuery* query);
static GstFlowReturn plovis_video_overlay_prepare_output_buffer(GstBaseTransform* trans, GstBuffer* input,
                                                                GstBuffer** outbuf);
static gboolean plovis_video_overlay_stop(GstBaseTransform* trans);
static gboolean plovis_video_overlay_sink_event(GstBaseTransform* trans, GstEvent* event);
static GstFlowReturn plovis_video_overlay_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf);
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
    gobject_class->set_property = plovis_video_overlay_set_property;
    gobject_class->get_property = plovis_video_overlay_get_property;
    g_object_class_install_property(
        gobject_class, PROP_WIDTH,
        g_param_spec_uint("width", "Width", "Width of the drawn frames (0: the input's, drawn in place)", 0, 16384, 0,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        gobject_class, PROP_HEIGHT,
        g_param_spec_uint("height", "Height", "Height of the drawn frames (0: the input's, drawn in place)", 0, 16384,
                          0, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    const GType type = G_TYPE_FROM_CLASS(klass);
    overlay_signals[SIGNAL_DRAW] = g_signal_new("draw", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, marshalDraw,
                                                G_TYPE_BOOLEAN, 4, G_TYPE_POINTER, G_TYPE_POINTER, G_TYPE_UINT64,
                                                G_TYPE_UINT64);
    overlay_signals[SIGNAL_REPEAT] =
        g_signal_new("repeat", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, marshalTimes<gboolean, g_value_set_boolean>,
                     G_TYPE_BOOLEAN, 2, G_TYPE_UINT64, G_TYPE_UINT64);
    overlay_signals[SIGNAL_PASS] =
        g_signal_new("pass", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, marshalTimes<gpointer, g_value_set_pointer>,
                     G_TYPE_POINTER, 2, G_TYPE_UINT64, G_TYPE_UINT64);
    overlay_signals[SIGNAL_DRAWN] = g_signal_new("drawn", type, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                                 g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
    g_signal_set_va_marshaller(overlay_signals[SIGNAL_DRAWN], type, g_cclosure_marshal_VOID__POINTERv);

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "GPU frame overlay", "Filter/Effect/Video",
                                          "Lets the application draw into each BGRA frame on the GPU device", "Orvane");
    element_class->set_context = GST_DEBUG_FUNCPTR(plovis_video_overlay_set_context);

    transform_class->query = GST_DEBUG_FUNCPTR(plovis_video_overlay_query);
    transform_class->set_caps = GST_DEBUG_FUNCPTR(plovis_video_overlay_set_caps);
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_video_overlay_start);
    transform_class->transform_ip = GST_DEBUG_FUNCPTR(plovis_video_overlay_transform_ip);
    transform_class->transform = GST_DEBUG_FUNCPTR(plovis_video_overlay_transform);
    transform_class->transform_caps = GST_DEBUG_FUNCPTR(plovis_video_overlay_transform_caps);
    transform_class->transform_size = GST_DEBUG_FUNCPTR(plovis_video_overlay_transform_size);
    transform_class->decide_allocation = GST_DEBUG_FUNCPTR(plovis_video_overlay_decide_allocation);
    transform_class->prepare_output_buffer = GST_DEBUG_FUNCPTR(plovis_video_overlay_prepare_output_buffer);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_video_overlay_stop);
    transform_class->sink_event = GST_DEBUG_FUNCPTR(plovis_video_overlay_sink_event);
}

static void plovis_video_overlay_init(PlovisVideoOverlay* self)
{
    self->state = new PlovisVideoOverlayState;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}

static void plovis_video_overlay_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(object)->state;
    switch (prop_id) {
    case PROP_WIDTH:
    case PROP_HEIGHT: {
        std::lock_guard lock(state->lock);
        (prop_id == PROP_WIDTH ? state->width : state->height) = g_value_get_uint(value);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        return;
    }
    gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(object));
}

static void plovis_video_overlay_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(object)->state;
    switch (prop_id) {
    case PROP_WIDTH:
    case PROP_HEIGHT: {
        std::lock_guard lock(state->lock);
        g_value_set_uint(value, prop_id == PROP_WIDTH ? state->width : state->height);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void forgetLast(PlovisVideoOverlayState* state)
{
    gst_buffer_replace(&state->last, nullptr);
    state->repeating = false;
    state->passing = false;
}

static void plovis_video_overlay_finalize(GObject* object)
{
    forgetLast(PLOVIS_VIDEO_OVERLAY(object)->state);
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

// With a size set, any input size becomes frames of that size (the input only paces the
// frames: its picture is not used); without one, the caps pass as they are.
static GstCaps* plovis_video_overlay_transform_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                    GstCaps* filter)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(trans)->state;
    guint width = 0, height = 0;
    {
        std::lock_guard lock(state->lock);
        width = state->width;
        height = state->height;
    }
    GstCaps* result = gst_caps_copy(caps);
    if (width > 0 && height > 0) {
        for (guint i = 0; i < gst_caps_get_size(result); ++i) {
            GstStructure* structure = gst_caps_get_structure(result, i);
            if (direction == GST_PAD_SINK)
                gst_structure_set(structure, "width", G_TYPE_INT, gint(width), "height", G_TYPE_INT, gint(height),
                                  nullptr);
            else
                gst_structure_set(structure, "width", GST_TYPE_INT_RANGE, 1, 16384, "height", GST_TYPE_INT_RANGE, 1,
                                  16384, nullptr);
        }
    }
    if (filter) {
        GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = filtered;
    }
    return result;
}

static gboolean plovis_video_overlay_transform_size(GstBaseTransform*, GstPadDirection, GstCaps*, gsize,
                                                    GstCaps* othercaps, gsize* othersize)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, othercaps))
        return FALSE;
    *othersize = GST_VIDEO_INFO_SIZE(&info);
    return TRUE;
}

// Frames of another size than the input come from a pool of our own unless downstream offers one,
// in display-readable memory: the program window shows them without a copy.
static gboolean plovis_video_overlay_decide_allocation(GstBaseTransform* trans, GstQuery* query)
{
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo info;
    if (caps && gst_video_info_from_caps(&info, caps) && gst_query_get_n_allocation_pools(query) == 0) {
        GstBufferPool* pool = gst_video_buffer_pool_new();
        gst_query_add_allocation_pool(query, pool, guint(GST_VIDEO_INFO_SIZE(&info)), 2, 0);
        gst_object_unref(pool);
        offerVideoFrameAllocator(query);
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->decide_allocation(trans, query);
}

static gboolean plovis_video_overlay_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps)
{
    PlovisVideoOverlayState* state = PLOVIS_VIDEO_OVERLAY(trans)->state;
    GstVideoInfo in, out;
    if (!gst_video_info_from_caps(&in, incaps) || !gst_video_info_from_caps(&out, outcaps))
        return FALSE;
    forgetLast(state);
    gst_base_transform_set_in_place(trans, in.width == out.width && in.height == out.height);
    std::lock_guard lock(state->lock);
    state->info = out;
    state->infoValid = true;
    return TRUE;
}

// A frame sent on as it is (the last drawn one again, or one a "pass" handler gave): its
// metadata, and a read-only memory over its bytes that holds the frame mapped and referenced
// until the copy is gone. Sharing the frame's own memory would make its pool throw the frame
// away on its return (a pool keeps only buffers whose memory is theirs alone), and every frame
// after it would be a fresh allocation, faulted in page by page as it is drawn.
struct HeldFrame
{
    GstBuffer* buffer;
    GstMapInfo map;
};

static void releaseHeldFrame(gpointer data)
{
    auto* held = static_cast<HeldFrame*>(data);
    gst_buffer_unmap(held->buffer, &held->map);
    gst_buffer_unref(held->buffer);
    delete held;
}

static GstBuffer* sentOnAsItIs(GstBuffer* last)
{
    auto* held = new HeldFrame{gst_buffer_ref(last), {}};
    if (!gst_buffer_map(last, &held->map, GST_MAP_READ)) {
        gst_buffer_unref(held->buffer);
        delete held;
        return nullptr;
    }
    GstBuffer* again = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, held->map.data, held->map.size, 0,
                                                   held->map.size, held, releaseHeldFrame);
    gst_buffer_copy_into(again, last, GST_BUFFER_COPY_METADATA, 0, gsize(-1));
    return again;
}

// The frame a "pass" handler gives instead of a drawn one, sent on with this frame's times; null
// when there is none or it is smaller than the output frames.
static GstBuffer* passedFrame(PlovisVideoOverlay* self, GstBuffer* input)
{
    if (!g_signal_has_handler_pending(self, overlay_signals[SIGNAL_PASS], 0, FALSE))
        return nullptr;
    gpointer given = nullptr;
    g_signal_emit(self, overlay_signals[SIGNAL_PASS], 0, guint64(GST_BUFFER_PTS(input)),
                  guint64(GST_BUFFER_DURATION(input)), &given);
    GstBuffer* frame = static_cast<GstBuffer*>(given);
    if (!frame)
        return nullptr;
    gsize outputSize = 0;
    {
        std::lock_guard lock(self->state->lock);
        outputSize = self->state->infoValid ? GST_VIDEO_INFO_SIZE(&self->state->info) : 0;
    }
    GstBuffer* passed = outputSize > 0 && gst_buffer_get_size(frame) >= outputSize ? sentOnAsItIs(frame) : nullptr;
    gst_buffer_unref(frame);
    if (passed)
        gst_buffer_copy_into(passed, input, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                             gsize(-1));
    return passed;
}

// Asks the "repeat" handlers whether this frame shows the same picture as the last drawn one;
// then that frame goes out again (its bytes, with this frame's times, marked droppable) and
// nothing is drawn.
static GstFlowReturn plovis_video_overlay_prepare_output_buffer(GstBaseTransform* trans, GstBuffer* input,
                                                                GstBuffer** outbuf)
{
    PlovisVideoOverlay* self = PLOVIS_VIDEO_OVERLAY(trans);
    PlovisVideoOverlayState* state = self->state;
    state->repeating = false;
    if (state->last && g_signal_has_handler_pending(self, overlay_signals[SIGNAL_REPEAT], 0, FALSE)) {
        gboolean repeat = FALSE;
        g_signal_emit(self, overlay_signals[SIGNAL_REPEAT], 0, guint64(GST_BUFFER_PTS(input)),
                      guint64(GST_BUFFER_DURATION(input)), &repeat);
        GstBuffer* again = repeat ? sentOnAsItIs(state->last) : nullptr;
        if (again) {
            gst_buffer_copy_into(again, input, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                                 gsize(-1));
            GST_BUFFER_FLAG_SET(again, GST_BUFFER_FLAG_DROPPABLE);
            *outbuf = again;
            state->repeating = true;
            return GST_FLOW_OK;
        }
    }
    if (GstBuffer* passed = passedFrame(self, input)) {
        *outbuf = passed;
        state->passing = true;
        return GST_FLOW_OK;
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->prepare_output_buffer(trans, input, outbuf);
}

static gboolean plovis_video_overlay_stop(GstBaseTransform* trans)
{
    forgetLast(PLOVIS_VIDEO_OVERLAY(trans)->state);
    return TRUE;
}

static gboolean plovis_video_overlay_sink_event(GstBaseTransform* trans, GstEvent* event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP)
        forgetLast(PLOVIS_VIDEO_OVERLAY(trans)->state);
    return GST_BASE_TRANSFORM_CLASS(parent_class)->sink_event(trans, event);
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

// Emits "draw" for the frame; keeps it as the last drawn one while a "repeat" handler may ask
// for it again.
// A frame of its own size that nobody drew into is opaque black, as the pacing source's was.
static void clearUndrawn(GstBuffer* buffer)
{
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE))
        return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(map.data);
    std::fill(pixels, pixels + map.size / 4, 0xff000000u);
    gst_buffer_unmap(buffer, &map);
}

static void drawFrame(PlovisVideoOverlay* self, GstBuffer* buffer, bool ownFrame)
{
    PlovisVideoOverlayState* state = self->state;
    if (state->repeating) {
        state->repeating = false;
        return;
    }
    if (std::exchange(state->passing, false)) {
        g_signal_emit(self, overlay_signals[SIGNAL_DRAWN], 0, buffer);
        const bool keep = g_signal_has_handler_pending(self, overlay_signals[SIGNAL_REPEAT], 0, FALSE);
        gst_buffer_replace(&state->last, keep ? buffer : nullptr);
        return;
    }
    std::shared_ptr<plovis::platform::GpuDevice> device;
    GstVideoInfo info;
    {
        std::lock_guard lock(state->lock);
        device = state->device;
        info = state->info;
        if (!state->device || !state->infoValid) {
            if (ownFrame)
                clearUndrawn(buffer);
            return;
        }
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GstMapFlags(GST_MAP_READWRITE))) {
        if (ownFrame)
            clearUndrawn(buffer);
        return;
    }
    auto texture = plovis::platform::GpuTexture::wrap(
        device, static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
        GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), plovis::platform::GpuFormat::Bgra8);
    gboolean drawn = FALSE;
    if (texture)
        g_signal_emit(self, overlay_signals[SIGNAL_DRAW], 0, device.get(), texture.get(),
                      guint64(GST_BUFFER_PTS(buffer)), guint64(GST_BUFFER_DURATION(buffer)), &drawn);
    texture.reset();
    gst_video_frame_unmap(&frame);
    if (drawn)
        g_signal_emit(self, overlay_signals[SIGNAL_DRAWN], 0, buffer);
    if (!drawn && ownFrame && !g_signal_has_handler_pending(self, overlay_signals[SIGNAL_DRAW], 0, FALSE))
        clearUndrawn(buffer);
    // Only a frame that was drawn may be shown again.
    const bool keep = drawn && g_signal_has_handler_pending(self, overlay_signals[SIGNAL_REPEAT], 0, FALSE);
    gst_buffer_replace(&state->last, keep ? buffer : nullptr);
}

static GstFlowReturn plovis_video_overlay_transform_ip(GstBaseTransform* trans, GstBuffer* buffer)
{
    drawFrame(PLOVIS_VIDEO_OVERLAY(trans), buffer, false);
    return GST_FLOW_OK;
}

static GstFlowReturn plovis_video_overlay_transform(GstBaseTransform* trans, GstBuffer*, GstBuffer* outbuf)
{
    drawFrame(PLOVIS_VIDEO_OVERLAY(trans), outbuf, true);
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
