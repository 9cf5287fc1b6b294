#include "gst/ndi/ndi_sink.h"

#include "audio/ndiprogramaudio.h"
#include "gst/audio/elementregistration_p.h"
#include "networkvideo/networkvideoaddon.h"

#include <gst/video/video.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <mutex>

enum { PROP_0, PROP_NDI_NAME };

namespace {

constexpr int kMaxWidth = 8192;
constexpr int kMaxHeight = 4320;

std::uint8_t clampByte(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

} // namespace

struct PlovisNdiSinkState
{
    std::mutex lock;  // guards name (properties come from any thread)
    QString name;
    NetworkVideoAddon addon;
    NvSender sender = nullptr;
    GstVideoInfo info;
    bool haveInfo = false;
    QByteArray pixels;
};

void uyvyToBgrx(const std::uint8_t* source, int sourceStride, int width, int height, std::uint8_t* target,
                int targetStride)
{
    // BT.709 limited range, 16.16 fixed point: R = Y' + 1.793 V', G = Y' - 0.213 U' - 0.533 V',
    // B = Y' + 2.112 U' with Y' = 1.164 (Y - 16).
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + std::int64_t(y) * sourceStride;
        std::uint8_t* out = target + std::int64_t(y) * targetStride;
        for (int x = 0; x + 1 < width; x += 2, in += 4, out += 8) {
            const int u = in[0] - 128, v = in[2] - 128;
            const int rv = 117489 * v, gu = -13954 * u, gv = -34936 * v, bu = 138438 * u;
            for (int half = 0; half < 2; ++half) {
                const int luma = 76309 * (in[1 + 2 * half] - 16) + 32768;
                std::uint8_t* pixel = out + 4 * half;
                pixel[0] = clampByte((luma + bu) >> 16);
                pixel[1] = clampByte((luma + gu + gv) >> 16);
                pixel[2] = clampByte((luma + rv) >> 16);
                pixel[3] = 255;
            }
        }
    }
}

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw, format=(string)UYVY, width=(int)[2, 8192], height=(int)[1, 4320], "
                    "framerate=(fraction)[0/1, 2147483647/1]"));

#define plovis_ndi_sink_parent_class parent_class
G_DEFINE_TYPE(PlovisNdiSink, plovis_ndi_sink, GST_TYPE_BASE_SINK)

static void plovis_ndi_sink_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(object)->state;
    if (id != PROP_NDI_NAME) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    std::lock_guard lock(state->lock);
    state->name = QString::fromUtf8(g_value_get_string(value));
}

static void plovis_ndi_sink_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(object)->state;
    if (id != PROP_NDI_NAME) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        return;
    }
    std::lock_guard lock(state->lock);
    g_value_set_string(value, state->name.toUtf8().constData());
}

static void plovis_ndi_sink_finalize(GObject* object)
{
    delete PLOVIS_NDI_SINK(object)->state;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static gboolean plovis_ndi_sink_start(GstBaseSink* base)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(base)->state;
    QString name;
    {
        std::lock_guard lock(state->lock);
        name = state->name.trimmed();
    }
    if (name.isEmpty())
        name = QStringLiteral("Orvane-NDI-OUTPUT");
    state->addon = loadNetworkVideoAddon();
    if (state->addon.usable())
        state->sender = state->addon.api->nvCreateSender(state->addon.context, name.toUtf8().constData());
    if (!state->sender) {
        const QString error = state->addon.error.isEmpty() ? QStringLiteral("NDI output could not be started.")
                                                           : state->addon.error;
        releaseNetworkVideoAddon(state->addon);
        plovis::gstaudio::postElementError(GST_ELEMENT(base), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_WRITE,
                                           error.toUtf8().constData());
        return FALSE;
    }
    return TRUE;
}

static gboolean plovis_ndi_sink_stop(GstBaseSink* base)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(base)->state;
    if (state->sender && state->addon.usable())
        state->addon.api->nvDestroySender(state->addon.context, state->sender);
    state->sender = nullptr;
    releaseNetworkVideoAddon(state->addon);
    state->haveInfo = false;
    state->pixels = QByteArray();
    return TRUE;
}

static gboolean plovis_ndi_sink_set_caps(GstBaseSink* base, GstCaps* caps)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(base)->state;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_UYVY
        || GST_VIDEO_INFO_WIDTH(&info) < 2 || GST_VIDEO_INFO_WIDTH(&info) > kMaxWidth
        || GST_VIDEO_INFO_HEIGHT(&info) < 1 || GST_VIDEO_INFO_HEIGHT(&info) > kMaxHeight)
        return FALSE;
    state->info = info;
    state->haveInfo = true;
    return TRUE;
}

static GstFlowReturn plovis_ndi_sink_render(GstBaseSink* base, GstBuffer* buffer)
{
    PlovisNdiSinkState* state = PLOVIS_NDI_SINK(base)->state;
    if (!state->haveInfo || !state->sender)
        return GST_FLOW_NOT_NEGOTIATED;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &state->info, buffer, GST_MAP_READ))
        return GST_FLOW_OK;  // a buffer that does not fit the caps is skipped
    const int width = GST_VIDEO_FRAME_WIDTH(&frame) & ~1;
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    // In 64 bits after the caps' range test.
    const std::int64_t bytes = std::int64_t(width) * std::int64_t(height) * 4;
    if (state->pixels.size() != bytes)
        state->pixels = QByteArray(qsizetype(bytes), Qt::Uninitialized);
    auto* pixels = reinterpret_cast<std::uint8_t*>(state->pixels.data());
    uyvyToBgrx(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
               GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), width, height, pixels, width * 4);
    gst_video_frame_unmap(&frame);
    int fpsN = GST_VIDEO_INFO_FPS_N(&state->info), fpsD = GST_VIDEO_INFO_FPS_D(&state->info);
    if (fpsN <= 0 || fpsD <= 0) {
        fpsN = 30;
        fpsD = 1;
    }
    const NvVideoFrame video{pixels, width, height, width * 4, fpsN, fpsD, 0, ndiTimecodeNow()};
    state->addon.api->nvSendVideo(state->addon.context, state->sender, &video);
    return GST_FLOW_OK;
}

static void plovis_ndi_sink_class_init(PlovisNdiSinkClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSinkClass* basesink_class = GST_BASE_SINK_CLASS(klass);
    gobject_class->set_property = plovis_ndi_sink_set_property;
    gobject_class->get_property = plovis_ndi_sink_get_property;
    gobject_class->finalize = plovis_ndi_sink_finalize;
    g_object_class_install_property(
        gobject_class, PROP_NDI_NAME,
        g_param_spec_string("ndi-name", "NDI name", "The NDI source name", "",
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_set_static_metadata(element_class, "NDI sink", "Sink/Video/Network",
                                          "Sends UYVY pictures as an NDI source through the network video add-on",
                                          "Orvane");
    basesink_class->start = GST_DEBUG_FUNCPTR(plovis_ndi_sink_start);
    basesink_class->stop = GST_DEBUG_FUNCPTR(plovis_ndi_sink_stop);
    basesink_class->set_caps = GST_DEBUG_FUNCPTR(plovis_ndi_sink_set_caps);
    basesink_class->render = GST_DEBUG_FUNCPTR(plovis_ndi_sink_render);
}

static void plovis_ndi_sink_init(PlovisNdiSink* sink)
{
    sink->state = new PlovisNdiSinkState;
    gst_video_info_init(&sink->state->info);
    // Pictures go out as they come: the deck's output is live and re-stamped already.
    gst_base_sink_set_sync(GST_BASE_SINK(sink), FALSE);
}

bool registerNdiSinkElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        if (GstElementFactory* installed = gst_element_factory_find("ndisink")) {
            gst_object_unref(installed);
            return true;
        }
        return isNetworkVideoAddonInstalled()
            && plovis::gstaudio::registerElementFactory("ndisink", PLOVIS_TYPE_NDI_SINK);
    });
}
