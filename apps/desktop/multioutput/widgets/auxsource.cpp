#include "multioutput/widgets/auxsource.h"

#include "audio/audioroutingconfig.h"
#include "audio/programaudiodescription.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/video/video_elements.h"
#include "media/picturesizeguard.h"
#include "media/picturesizelimit.h"
#include "media/stillimagefile.h"
#include "multioutput/widgets/auxoutputsupport.h"
#include "video/decoderselection.h"

#include <QUrl>

#include <gst/app/gstappsink.h>

namespace plovis {

namespace {

// One sink only: the monitors' preview is taken from the samples it renders. A second sink on a
// tee branch must preroll again on every pause, and with the tee held by the prerolled main
// branch it may never get a buffer, which left the playbin in PAUSED for good.
const char* const kVideoSinkBin =
    "capsfilter caps=video/x-raw ! videoconvert ! videoscale add-borders=true ! "
    "video/x-raw,format=BGRA,width=%1,height=%2,pixel-aspect-ratio=1/1 ! "
    "appsink name=aux-video sync=true max-buffers=2 drop=false enable-last-sample=false wait-on-eos=false";

const char* const kAudioSinkBin =
    "audioconvert ! audioresample ! audio/x-raw,format=F32LE,rate=48000,layout=interleaved ! "
    "plovischannelmap name=aux-channel-trim pad-mode=true out-channels=16 ! "
    "plovischannelmap name=aux-downmix out-channels=2 matrix=\"%1\" ! "
    "audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved ! "
    "appsink name=aux-audio sync=true max-buffers=0 drop=false enable-last-sample=false wait-on-eos=false";

GstElement* parseBin(const QString& description, QString* error)
{
    GError* parseError = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &parseError);
    if (parseError) {
        if (error)
            *error = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        if (bin)
            gst_object_unref(bin);
        return nullptr;
    }
    return bin;
}

// ---------------------------------------------------------------- app-sink callbacks

void takePreview(AuxSource* source, GstSample* sample)
{
    QImage image = auxPreviewImage(sample);
    if (image.isNull())
        return;
    std::lock_guard lock(source->prerollLock);
    source->preview = std::move(image);
}

GstFlowReturn onSourceVideoSample(GstAppSink* sink, gpointer userData)
{
    auto* source = static_cast<AuxSource*>(userData);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    if (source->active) {
        {
            std::lock_guard lock(source->link->lock);
            source->link->pushVideoSample(sample);
        }
        // Ten previews a second are enough for the monitors.
        const qint64 slot = qint64(gst_clock_get_time(auxSystemClock()) / (100 * GST_MSECOND));
        if (source->previewSlot.exchange(slot) != slot)
            takePreview(source, sample);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn onSourceVideoPreroll(GstAppSink* sink, gpointer userData)
{
    auto* source = static_cast<AuxSource*>(userData);
    GstSample* sample = gst_app_sink_pull_preroll(sink);
    if (!sample)
        return GST_FLOW_OK;
    {
        std::lock_guard lock(source->prerollLock);
        if (source->preroll)
            gst_sample_unref(source->preroll);
        source->preroll = gst_sample_ref(sample);
    }
    if (source->active && !source->seekPending) {
        std::lock_guard lock(source->link->lock);
        source->link->pushVideoSample(sample);
    }
    // A seek's own preroll follows the one before it, so the preview ends on the right frame.
    if (source->active) {
        takePreview(source, sample);
        source->previewSlot = -1;
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn onSourceAudioSample(GstAppSink* sink, gpointer userData)
{
    auto* source = static_cast<AuxSource*>(userData);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    if (source->active) {
        GstClockTime clockTime = GST_CLOCK_TIME_NONE;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstSegment* segment = gst_sample_get_segment(sample);
        if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer) && segment->format == GST_FORMAT_TIME) {
            const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            GstElement* pipeline = GST_ELEMENT(gst_object_get_parent(GST_OBJECT(sink)));
            // The sink sits in the audio bin inside the playbin; the base time is the playbin's.
            GstClockTime base = GST_CLOCK_TIME_NONE;
            while (pipeline) {
                GstElement* parent = GST_ELEMENT(gst_object_get_parent(GST_OBJECT(pipeline)));
                if (!parent) {
                    base = gst_element_get_base_time(pipeline);
                    gst_object_unref(pipeline);
                    break;
                }
                gst_object_unref(pipeline);
                pipeline = parent;
            }
            if (GST_CLOCK_TIME_IS_VALID(running) && GST_CLOCK_TIME_IS_VALID(base))
                clockTime = running + base;
        }
        source->link->pushAudioSample(sample, clockTime);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn onSourceAudioPreroll(GstAppSink* sink, gpointer)
{
    if (GstSample* sample = gst_app_sink_pull_preroll(sink))
        gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void installAppSinkCallbacks(GstElement* bin, const char* name, GstAppSinkCallbacks callbacks, AuxSource* source)
{
    if (GstElement* sink = findAuxElement(bin, name)) {
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, source, nullptr);
        gst_object_unref(sink);
    }
}

} // namespace

AuxSource::~AuxSource()
{
    if (preroll)
        gst_sample_unref(preroll);
    if (videoSink)
        gst_object_unref(videoSink);
}

std::shared_ptr<AuxSource> AuxSource::build(const QString& path, qint64 startMs, const AuxLoopRange& loop,
                                            const QString& channelTrims, std::shared_ptr<AuxOutputLink> link,
                                            int outputNumber)
{
    auto source = std::make_shared<AuxSource>();
    source->path = path;
    source->still = isImageFile(path);
    source->startMs = source->startFor(startMs);
    source->loopIn = loop.inMs;
    source->loopOut = loop.outMs;
    source->channelTrims = channelTrims;
    source->seekPending = source->startMs > 0 || loop.isValid();
    source->link = std::move(link);
    if (QString refusal = plovis::oversizedPictureMessage(path); !refusal.isEmpty()) {
        source->failed = true;
        source->error = std::move(refusal);
        return source;
    }
    if (!gst_is_initialized()) {
        source->failed = true;
        source->error = QStringLiteral("playbin");
        return source;
    }
    registerVideoElements();

    GstElement* videoBin =
        parseBin(QString::fromLatin1(kVideoSinkBin).arg(kAuxOutputWidth).arg(kAuxOutputHeight), &source->error);
    registerChannelMapElement();
    const QString matrix = mainMatrixText(loadAudioRouting());
    GstElement* audioBin = parseBin(QString::fromLatin1(kAudioSinkBin).arg(matrix), nullptr);
    if (audioBin && !channelTrims.isEmpty()) {
        if (GstElement* trim = findAuxElement(audioBin, "aux-channel-trim")) {
            g_object_set(trim, "input-gains", channelTrims.toUtf8().constData(), nullptr);
            gst_object_unref(trim);
        }
    }
    const QByteArray name = QStringLiteral("aux-source-%1").arg(outputNumber).toUtf8();
    GstElement* playbin = gst_element_factory_make("playbin", name.constData());
    if (!videoBin || !playbin) {
        if (videoBin)
            gst_object_unref(gst_object_ref_sink(videoBin));
        if (audioBin)
            gst_object_unref(gst_object_ref_sink(audioBin));
        if (playbin)
            gst_object_unref(gst_object_ref_sink(playbin));
        source->failed = true;
        if (source->error.isEmpty())
            source->error = QStringLiteral("playbin");
        return source;
    }
    gst_object_ref_sink(playbin);
    gst_pipeline_use_clock(GST_PIPELINE(playbin), auxSystemClock());
    attachElementSetup(playbin);
    plovis::guardPictureSizes(playbin);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
    g_object_set(playbin, "uri", uri.constData(), "video-sink", videoBin, nullptr);
    if (audioBin)
        g_object_set(playbin, "audio-sink", audioBin, nullptr);
    GstAppSinkCallbacks video{};
    video.new_sample = onSourceVideoSample;
    video.new_preroll = onSourceVideoPreroll;
    installAppSinkCallbacks(videoBin, "aux-video", video, source.get());
    if (audioBin) {
        GstAppSinkCallbacks audio{};
        audio.new_sample = onSourceAudioSample;
        audio.new_preroll = onSourceAudioPreroll;
        installAppSinkCallbacks(audioBin, "aux-audio", audio, source.get());
    }
    source->videoSink = findAuxElement(videoBin, "aux-video");
    source->playbin = playbin;
    return source;
}

} // namespace plovis
