#include "multioutput/widgets/auxoutputsupport.h"

#include "video/asyncpipelinestop.h"

#include <gst/video/video.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace plovis {

namespace {

std::atomic<int> threadsRunning{0};

} // namespace

QImage auxPreviewImage(GstSample* sample)
{
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)
        || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA)
        return {};
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return {};
    QImage image;
    const int width = GST_VIDEO_INFO_WIDTH(&info), height = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    if (width > 0 && height > 0 && stride >= width * 4 && map.size >= gsize(stride) * gsize(height)) {
        const QImage frame(map.data, width, height, stride, QImage::Format_RGB32);
        image = frame.size() == QSize(kAuxPreviewWidth, kAuxPreviewHeight)
                    ? frame.copy()
                    : frame.scaled(kAuxPreviewWidth, kAuxPreviewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    gst_buffer_unmap(buffer, &map);
    return image;
}

GstClock* auxSystemClock()
{
    static GstClock* clock = gst_system_clock_obtain();
    return clock;
}

qint64 auxSystemClockMs()
{
    return qint64(gst_clock_get_time(auxSystemClock()) / GST_MSECOND);
}

int auxOutputThreadsRunning()
{
    return threadsRunning.load();
}

void startAuxThread(std::function<void()> work)
{
    ++threadsRunning;
    auto task = std::make_shared<std::function<void()>>(std::move(work));
    try {
        std::thread([task] {
            (*task)();
            --threadsRunning;
        }).detach();
    } catch (const std::system_error&) {
        // No thread: do the work here rather than leak what it would release.
        (*task)();
        --threadsRunning;
    }
}

void stopAuxPipelineDetached(GstElement* pipeline, const QString& label, std::shared_ptr<void> keep,
                             std::function<void()> after)
{
    if (!pipeline)
        return;
    startAuxThread([pipeline, label, keep = std::move(keep), after = std::move(after)]() mutable {
        if (stopPipelineToNull(pipeline, label)) {
            gst_object_unref(pipeline);
            keep.reset();
        } else {
            // A streaming thread may still be inside: keep the pipeline and what its
            // callbacks use for good rather than free them under it.
            new std::shared_ptr<void>(std::move(keep));
        }
        if (after)
            after();
    });
}

QString auxBusMessageText(GstMessage* message, const QString& fallback, QString* debug)
{
    GError* error = nullptr;
    gchar* details = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        gst_message_parse_error(message, &error, &details);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING)
        gst_message_parse_warning(message, &error, &details);
    const QString text = error && error->message && *error->message ? QString::fromUtf8(error->message) : fallback;
    if (debug)
        *debug = details ? QString::fromUtf8(details) : QString();
    if (error)
        g_error_free(error);
    g_free(details);
    return text;
}

GstElement* findAuxElement(GstElement* bin, const char* name)
{
    if (!bin)
        return nullptr;
    if (!GST_IS_BIN(bin))
        return g_strcmp0(GST_OBJECT_NAME(bin), name) == 0 ? GST_ELEMENT(gst_object_ref(bin)) : nullptr;
    return gst_bin_get_by_name(GST_BIN(bin), name);  // searches nested bins too
}
} // namespace plovis
