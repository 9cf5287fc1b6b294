#include "edit/player/editplayerpicture.h"

#include "edit/player/editplayer_p.h"

#include "video/capturesinkframe.h"
#include "video/widgets/gpuoutputwidgets.h"

#include <QStackedLayout>

#include <gst/video/videooverlay.h>

namespace {

// The element that really shows the frames: the sink itself, or inside an auto-plugging bin
// (autovideosink) the first child that keeps a last sample. A new reference, or null.
GstElement* innerSinkWithProperty(GstElement* sink, const char* property)
{
    if (!sink)
        return nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), property))
        return GST_ELEMENT(gst_object_ref(sink));
    if (!GST_IS_BIN(sink))
        return nullptr;
    GstElement* found = nullptr;
    GstIterator* iterator = gst_bin_iterate_recurse(GST_BIN(sink));
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        if (GST_OBJECT_FLAG_IS_SET(child, GST_ELEMENT_FLAG_SINK) && !GST_IS_BIN(child)
            && g_object_class_find_property(G_OBJECT_GET_CLASS(child), property))
            found = GST_ELEMENT(gst_object_ref(child));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    return found;
}

GstElement* overlayOf(GstElement* sink)
{
    if (!sink)
        return nullptr;
    if (GST_IS_VIDEO_OVERLAY(sink))
        return GST_ELEMENT(gst_object_ref(sink));
    return GST_IS_BIN(sink) ? gst_bin_get_by_interface(GST_BIN(sink), GST_TYPE_VIDEO_OVERLAY) : nullptr;
}

} // namespace

EditPlayerPicture::EditPlayerPicture(EditPlayer::Impl& core_, QWidget* window_)
    : core(core_)
    , videoWindow(window_)
{
    if (!videoWindow)
        return;
    // The window's own painting (a black fill on every expose) would cover the frame on another
    // display connection; the sink draws into a surface of its own that fills the window. It
    // stays with the window: a sink still stopping may draw into it after this player is gone.
    const QString name = QStringLiteral("edit-video-output");
    surface = videoWindow->findChild<plovis::GpuOutputSurface*>(name, Qt::FindDirectChildrenOnly);
    if (!surface && !videoWindow->layout()) {
        auto* stack = new QStackedLayout(videoWindow);
        stack->setContentsMargins(0, 0, 0, 0);
        surface = plovis::makeGpuOutputWidget(videoWindow, stack, name);
    }
    if (!surface)
        surface = videoWindow;
    if (auto* output = qobject_cast<plovis::GpuOutputSurface*>(surface))
        exposed = QObject::connect(output, &plovis::GpuOutputSurface::exposed, output, [this] { expose(); });
    window.store(surface->winId());
    showSurface(false);
}

EditPlayerPicture::~EditPlayerPicture()
{
    QObject::disconnect(exposed);
}

void EditPlayerPicture::expose()
{
    if (core.shutDown || core.pendingStop)
        return;
    if (GstElement* overlay = overlayOf(core.videoSink)) {
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
        gst_object_unref(overlay);
    }
}

void EditPlayerPicture::showSurface(bool holdsFile)
{
    if (surface && surface != videoWindow && surface->isVisibleTo(videoWindow) != holdsFile)
        surface->setVisible(holdsFile);
}

void EditPlayerPicture::setWindowHandle()
{
    if (!surface || core.shutDown || core.pendingStop)
        return;
    const WId id = surface->winId();
    window.store(id);
    GstElement* overlay = overlayOf(core.videoSink);
    if (!overlay)
        return;
    if (id != 0) {
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(overlay), guintptr(id));
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(overlay));
    }
    gst_object_unref(overlay);
}

bool EditPlayerPicture::applyAspect()
{
    if (!core.playbin)
        return false;
    GstElement* sinkBin = nullptr;
    g_object_get(core.playbin, "video-sink", &sinkBin, nullptr);
    if (!sinkBin)
        return false;
    GstElement* crop = GST_IS_BIN(sinkBin) ? gst_bin_get_by_name(GST_BIN(sinkBin), "edit-aspect-crop") : nullptr;
    GstElement* scale = GST_IS_BIN(sinkBin) ? gst_bin_get_by_name(GST_BIN(sinkBin), "edit-scale-convert") : nullptr;
    const bool fill = aspectMode == 2;
    if (crop)
        g_object_set(crop, "aspect-ratio", fill ? 16 : 0, fill ? 9 : 1, nullptr);
    if (scale)
        g_object_set(scale, "add-borders", gboolean(aspectMode != 1), nullptr);
    const bool applied = crop && scale;
    if (crop)
        gst_object_unref(crop);
    if (scale)
        gst_object_unref(scale);
    gst_object_unref(sinkBin);
    return applied;
}

bool EditPlayerPicture::setAspectMode(int mode)
{
    if (mode == aspectMode)
        return true;
    aspectMode = mode;
    if (core.pendingStop || !core.playbin)
        return true;
    if (!applyAspect())
        return false;
    // A paused frame shows the new aspect only once it is decoded again.
    EditPlayerTransport& transport = core.transport;
    if (core.ready() && !transport.playing() && !transport.scanning()) {
        const qint64 position = transport.positionMs();
        if (position >= 0)
            transport.seekAccurate(position);
    }
    return true;
}

std::function<QImage()> EditPlayerPicture::captureFrame() const
{
    if (core.unsettled())
        return {};
    GstElement* sink = innerSinkWithProperty(core.videoSink, "last-sample");
    auto capture = captureSinkFrame(sink);
    if (sink)
        gst_object_unref(sink);
    return capture;
}

qint64 EditPlayerPicture::shownFrameMs() const
{
    GstElement* sink = innerSinkWithProperty(core.videoSink, "last-sample");
    GstSample* sample = nullptr;
    if (sink)
        g_object_get(sink, "last-sample", &sample, nullptr);
    qint64 shown = -1;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    const GstSegment* segment = sample ? gst_sample_get_segment(sample) : nullptr;
    if (buffer && segment && segment->format == GST_FORMAT_TIME && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const guint64 time = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        if (GST_CLOCK_TIME_IS_VALID(time))
            shown = qint64(time / GST_MSECOND);
    }
    if (sample)
        gst_sample_unref(sample);
    if (sink)
        gst_object_unref(sink);
    return shown;
}
