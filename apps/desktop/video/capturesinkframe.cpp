/*
 * Takes a sink's current sample at once and leaves the costly conversion to a QImage for later.
 * captureSinkFrame only wraps the sample in a closure; running that maps, copies and scales the
 * pixels. Copies of the closure share one sample reference, dropped with the last of them.
 */
#include "video/capturesinkframe.h"

#include <gst/video/video.h>

#include <memory>

namespace {

QImage imageOfSample(GstSample* sample)
{
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return {};
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&info);
    if (format != GST_VIDEO_FORMAT_BGRA && format != GST_VIDEO_FORMAT_BGRx)
        return {};
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    // This view borrows the mapped memory and needs the plane's own stride, as rows may be padded.
    const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                      GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                      format == GST_VIDEO_FORMAT_BGRA ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Deep copies before the unmap: an RGB32 view would otherwise be shared, not converted.
    const QImage pixels = format == GST_VIDEO_FORMAT_BGRA ? view.convertToFormat(QImage::Format_RGB32) : view.copy();
    // For a frame that is already 1920x1080, scaled returns an image sharing the pixels it was
    // given, so those must own their memory.
    QImage image = pixels.scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    gst_video_frame_unmap(&frame);
    return image;
}

} // namespace

std::function<QImage()> captureSinkFrame(GstElement* videoSink)
{
    GstSample* sample = nullptr;
    // Reading a property the sink lacks would make GObject log a warning.
    if (videoSink && g_object_class_find_property(G_OBJECT_GET_CLASS(videoSink), "last-sample"))
        g_object_get(videoSink, "last-sample", &sample, nullptr);
    std::shared_ptr<GstSample> kept(sample, [](GstSample* s) {
        if (s)
            gst_sample_unref(s);
    });
    return [kept] { return imageOfSample(kept.get()); };
}
