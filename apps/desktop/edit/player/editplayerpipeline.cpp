#include "edit/player/editplayerpipeline.h"

#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_delay.h"
#include "gst/audio/audio_loudness.h"
#include "gst/video/video_surface_sink.h"

#include <QByteArray>
#include <QDebug>
#include <QGuiApplication>

namespace {

// Formats the EDIT chain accepts before its crop and scale; the sink side is narrowed to BGRA or
// BGRx so that the captured last sample is one the frame capture can read.
constexpr const char* kVideoFormats =
    "video/x-raw, format=(string){ NV12, I420, YV12, NV21, Y42B, Y41B, Y444, I420_10LE, I422_10LE, "
    "Y444_10LE, I420_12LE, I422_12LE, Y444_12LE, A420, A420_10LE, A422_10LE, A444_10LE, AYUV, YUY2, UYVY, "
    "YVYU, GRAY8, GRAY16_LE, RGBA, BGRA, ARGB, ABGR, RGBx, BGRx, xRGB, xBGR, RGB, BGR, GBR, GBR_10LE, "
    "GBR_12LE, GBRA, GBRA_10LE, GBRA_12LE }";

GstElement* parseBin(const QByteArray& description, const char* failurePrefix)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (error) {
        qWarning().noquote() << failurePrefix << QString::fromUtf8(error->message);
        g_error_free(error);
        if (bin)
            gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

} // namespace

const char* editVideoSinkFactory()
{
    // Offscreen there is no window to draw into; a fakesink keeps the clocked last sample.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen"))
        return "fakesink";
    // On X11 the program's own sink: it fits the frame into the window and shows it again on an
    // expose, where ximagesink (what autovideosink finds without Xv) draws it 1:1 and forgets it.
    if (platform == QLatin1String("xcb") && registerSurfaceSinkElement())
        return "plovissurfacesink";
    return "autovideosink";
}

GstElement* createEditVideoBin()
{
    // The input queue blocks when full: leaking would let the decoder, which nothing else paces
    // here, run ahead and the queue throw away all but the newest frames (a video-only clip
    // showed 4 of 50).
    const QByteArray description =
        QByteArray("queue name=edit-video-input max-size-buffers=2 max-size-bytes=0 max-size-time=0"
                   " ! videoconvert ! capsfilter caps=\"")
        + kVideoFormats
        + "\" ! deinterlace mode=auto ! aspectratiocrop name=edit-aspect-crop aspect-ratio=0/1"
          " ! videoscale name=edit-scale-convert add-borders=true"
          " ! video/x-raw,format=(string){ BGRA, BGRx },width=1280,height=720,pixel-aspect-ratio=1/1 ! "
        + editVideoSinkFactory() + " name=edit-video-sink";
    return parseBin(description, "Failed to create EDIT video output:");
}

GstElement* createEditAudioBin(const QByteArray& matrix)
{
    if (!registerAudioDelayElement() || !registerLoudnessElement() || !registerChannelMapElement())
        return nullptr;
    const QByteArray description =
        "audioconvert ! audioresample ! audio/x-raw,format=F32LE,rate=48000,layout=interleaved"
        " ! plovischannelmap name=edit-channel-trim pad-mode=true out-channels=16"
        " ! level name=edit-bus-level post-messages=true interval=50000000"
        " ! plovischannelmap name=edit-downmix out-channels=2 matrix=\"" + matrix + "\""
        " ! audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved"
        " ! level name=edit-input-audio-level post-messages=true interval=20000000"
        " ! plovisaudiodelay name=edit-nominal-delay"
        " ! volume name=edit-nominal-audio-volume"
        " ! level name=edit-audio-level post-messages=true interval=20000000"
        " ! plovisloudness name=edit-loudness"
        " ! fakesink name=edit-audio-output sync=true qos=false enable-last-sample=false";
    return parseBin(description, "Failed to create EDIT audio output:");
}
