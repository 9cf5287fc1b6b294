// The GStreamer side of an extra output deck: source pipelines, the link into the outputs, the
// video output pipeline with its keystone passes, the output window and the output bus.
//
// Linux backing: the keystone passes are "plovisoverlay" elements on the CPU compositor's
// device (auxoutputkeystone.h), the screen sink is "plovissurfacesink" on the output window,
// and the NDI sender is the optional "ndisink" element, looked up by factory name.

#include "multioutput/widgets/auxoutputdeck_p.h"

#include "audio/audioroutingconfig.h"
#include "audio/programaudiodescription.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/ndi/ndi_sink.h"
#include "gst/video/video_elements.h"
#include "media/picturesizelimit.h"
#include "video/asyncpipelinestop.h"
#include "video/decoderselection.h"
#include "video/gpudevicecontext.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <limits>
#include <system_error>
#include <thread>

Q_DECLARE_LOGGING_CATEGORY(lcAuxOutput)

namespace plovis {

namespace {

std::atomic<int> threadsRunning{0};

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

constexpr const char* kOutputQueue = "queue max-size-buffers=2 max-size-bytes=0 max-size-time=0 leaky=downstream";

qint64 systemClockMs()
{
    return qint64(gst_clock_get_time(auxSystemClock()) / GST_MSECOND);
}

// The pipeline is running: PLAYING now (or PAUSED on its way there) with a base time.
bool isRunning(GstElement* pipeline)
{
    if (GST_STATE_TARGET(pipeline) != GST_STATE_PLAYING)
        return false;
    const GstState now = GST_STATE(pipeline);
    const GstState next = GST_STATE_NEXT(pipeline);
    if (now != GST_STATE_PLAYING && !(now == GST_STATE_PAUSED && next == GST_STATE_PLAYING))
        return false;
    return gst_element_get_base_time(pipeline) != 0;
}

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

// ---------------------------------------------------------------- output bus sync handler

GstBusSyncReply handleOutputBusSync(GstBus*, GstMessage* message, gpointer userData)
{
    if (!gst_is_video_overlay_prepare_window_handle_message(message))
        return GST_BUS_PASS;
    auto* handle = static_cast<std::shared_ptr<std::atomic<quintptr>>*>(userData);
    const quintptr window = (*handle)->load();
    if (window != 0 && GST_IS_VIDEO_OVERLAY(GST_MESSAGE_SRC(message))) {
        GstVideoOverlay* overlay = GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message));
        gst_video_overlay_set_window_handle(overlay, guintptr(window));
        gst_video_overlay_handle_events(overlay, FALSE);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

// ---------------------------------------------------------------- shared helpers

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

// ---------------------------------------------------------------- link

AuxOutputLink::~AuxOutputLink()
{
    clearOutputs();
    if (lastVideoBuffer)
        gst_buffer_unref(lastVideoBuffer);
    if (videoCaps)
        gst_caps_unref(videoCaps);
}

void AuxOutputLink::clearAudioOutput()
{
    if (audioSrc)
        gst_object_unref(audioSrc);
    if (audioOutput)
        gst_object_unref(audioOutput);
    if (audioCaps)
        gst_caps_unref(audioCaps);
    audioSrc = audioOutput = nullptr;
    audioCaps = nullptr;
    lastAudioEnd = GST_CLOCK_TIME_NONE;
}

void AuxOutputLink::clearOutputs()
{
    clearAudioOutput();
    if (videoSrc)
        gst_object_unref(videoSrc);
    if (videoOutput)
        gst_object_unref(videoOutput);
    videoSrc = videoOutput = nullptr;
    lastVideoPts = GST_CLOCK_TIME_NONE;
}

void AuxOutputLink::pushVideoSample(GstSample* sample)
{
    if (sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        if (!buffer || !caps)
            return;
        gst_buffer_replace(&lastVideoBuffer, buffer);
        if (!videoCaps || !gst_caps_is_equal(caps, videoCaps)) {
            gst_caps_replace(&videoCaps, caps);
            if (!videoSrc)
                return;
            gst_app_src_set_caps(GST_APP_SRC(videoSrc), videoCaps);
        }
    }
    if (!videoSrc || !lastVideoBuffer || !videoOutput || !isRunning(videoOutput))
        return;
    const GstClockTime base = gst_element_get_base_time(videoOutput);
    const GstClockTime clock = gst_clock_get_time(auxSystemClock());
    GstClockTime now = clock > base ? clock - base : 0;
    // Pictures sent again at once stay at least 1 ms apart.
    if (GST_CLOCK_TIME_IS_VALID(lastVideoPts) && now < lastVideoPts + GST_MSECOND)
        now = lastVideoPts + GST_MSECOND;
    lastVideoPts = now;
    GstBuffer* copy = gst_buffer_copy(lastVideoBuffer);
    GST_BUFFER_PTS(copy) = now;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DURATION(copy) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(videoSrc), copy);
    lastVideoPushMs = qint64(clock / GST_MSECOND);
}

void AuxOutputLink::pushAudioSample(GstSample* sample, GstClockTime clockTime)
{
    std::lock_guard guard(lock);
    GstElement* pipeline = audioOutput ? audioOutput : videoOutput;
    if (!audioSrc || !pipeline || !GST_CLOCK_TIME_IS_VALID(clockTime) || !isRunning(pipeline))
        return;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    const GstClockTime base = gst_element_get_base_time(pipeline);
    if (!buffer || !caps || clockTime < base)
        return;
    GstClockTime pts = clockTime - base;
    const GstClockTime clock = gst_clock_get_time(auxSystemClock());
    const GstClockTime now = clock > base ? clock - base : 0;
    if (pts + 20 * GST_MSECOND < now)
        pts = now;  // late sound plays at once rather than being dropped
    if (!audioCaps || !gst_caps_is_equal(caps, audioCaps)) {
        gst_caps_replace(&audioCaps, caps);
        gst_app_src_set_caps(GST_APP_SRC(audioSrc), audioCaps);
    }
    GstBuffer* copy = gst_buffer_copy(buffer);
    GST_BUFFER_PTS(copy) = pts;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    if (GST_CLOCK_TIME_IS_VALID(lastAudioEnd) && pts > lastAudioEnd + 10 * GST_MSECOND)
        GST_BUFFER_FLAG_SET(copy, GST_BUFFER_FLAG_DISCONT);
    const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
    lastAudioEnd = pts + duration;
    gst_app_src_push_buffer(GST_APP_SRC(audioSrc), copy);
}

AuxSource::~AuxSource()
{
    if (preroll)
        gst_sample_unref(preroll);
    if (videoSink)
        gst_object_unref(videoSink);
}

// ---------------------------------------------------------------- source pipeline

std::shared_ptr<AuxSource> AuxOutputDeckPrivate::buildOutputDeckSource(const QString& path, qint64 startMs,
                                                                       const AuxLoopRange& loop,
                                                                       const QString& channelTrims)
{
    auto source = std::make_shared<AuxSource>();
    source->path = path;
    source->startMs = std::max<qint64>(0, startMs);
    source->loopIn = loop.inMs;
    source->loopOut = loop.outMs;
    source->channelTrims = channelTrims;
    source->seekPending = startMs > 0 || loop.isValid();
    source->link = link;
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
    const QByteArray name = QStringLiteral("aux-source-%1").arg(outputNumber()).toUtf8();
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

// ---------------------------------------------------------------- video output

QString AuxOutputDeckPrivate::buildVideoOutputDescription()
{
    QString screenSink;
    if (hasScreenTarget()) {
        ensureOutputWindow();
        if (windowHandle->load() == 0) {
            errorText = qtTrId("multi_output.error.screen");
            return {};
        }
        screenSink = QStringLiteral("plovissurfacesink name=aux-sink");
    } else {
        if (outputWindow)
            outputWindow->hide();
        windowHandle->store(0);
    }
    QString ndiBranch;
    if (!config.ndiName.isEmpty()) {
        if (GstElementFactory* factory = gst_element_factory_find("ndisink")) {
            gst_object_unref(factory);
            ndiBranch = QStringLiteral("videoconvert ! video/x-raw,format=UYVY ! ndisink name=aux-ndi-sink");
        } else {
            qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber() << "NDI sink not available; NDI left out";
            if (screenSink.isEmpty()) {
                errorText = QStringLiteral("NDI sink not available (GStreamer NDI plugin / NDI runtime).");
                return {};
            }
        }
    }
    QString tail;
    if (!screenSink.isEmpty() && !ndiBranch.isEmpty()) {
        tail = QStringLiteral("tee name=aux-tee aux-tee. ! %1 ! plovisoverlay name=aux-keystone ! %2 "
                              "aux-tee. ! %1 ! plovisoverlay name=aux-ndi-keystone ! %3")
                   .arg(QLatin1String(kOutputQueue), screenSink, ndiBranch);
    } else if (!screenSink.isEmpty()) {
        tail = QStringLiteral("plovisoverlay name=aux-keystone ! %1").arg(screenSink);
    } else if (!ndiBranch.isEmpty()) {
        tail = QStringLiteral("plovisoverlay name=aux-ndi-keystone ! %1").arg(ndiBranch);
    } else {
        tail = QStringLiteral("plovisoverlay name=aux-keystone ! fakesink name=aux-sink sync=true async=false");
    }
    return QStringLiteral("appsrc name=aux-video-src is-live=true format=time do-timestamp=false block=false "
                          "max-buffers=4 leaky-type=downstream min-latency=%1 ! queue max-size-buffers=3 "
                          "max-size-bytes=0 max-size-time=0 leaky=downstream ! videoconvert ! "
                          "video/x-raw,format=BGRA,width=%2,height=%3 ! %4")
        .arg(40 * GST_MSECOND)
        .arg(kAuxOutputWidth)
        .arg(kAuxOutputHeight)
        .arg(tail);
}

bool AuxOutputDeckPrivate::openOutputDeckVideo()
{
    if (!gst_is_initialized()) {
        errorText = QStringLiteral("GStreamer is not initialised");
        return false;
    }
    registerVideoElements();
    registerNdiSinkElement();  // only when no installed "ndisink" exists and the add-on does
    const QString text = buildVideoOutputDescription();
    if (text.isEmpty())
        return false;
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(text.toUtf8().constData(), &parseError);
    if (parseError || !pipeline) {
        errorText = parseError ? QString::fromUtf8(parseError->message) : QStringLiteral("error");
        if (parseError)
            g_error_free(parseError);
        qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber() << "output:" << errorText;
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_object_ref_sink(pipeline);
    const QByteArray name = QStringLiteral("aux-output-%1").arg(outputNumber()).toUtf8();
    gst_object_set_name(GST_OBJECT(pipeline), name.constData());
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), auxSystemClock());
    if (auto device = platform::GpuDevice::create(platform::kCpuCompositorLuid, nullptr, 2))
        setGpuDeviceContext(pipeline, device);
    if (GstElement* ndi = findAuxElement(pipeline, "aux-ndi-sink")) {
        g_object_set(ndi, "ndi-name", config.ndiName.toUtf8().constData(), nullptr);
        gst_object_unref(ndi);
    }
    const auto attachShader = [pipeline](const char* element) {
        GstElement* overlay = findAuxElement(pipeline, element);
        auto shader = AuxKeystoneShader::attach(overlay);
        if (overlay)
            gst_object_unref(overlay);
        return shader;
    };
    keystoneShader = attachShader("aux-keystone");
    ndiKeystoneShader = attachShader("aux-ndi-keystone");
    videoOutput = pipeline;
    {
        std::lock_guard lock(link->lock);
        link->clearOutputs();
        link->videoOutput = GST_ELEMENT(gst_object_ref(pipeline));
        link->videoSrc = findAuxElement(pipeline, "aux-video-src");
        if (link->videoSrc && link->videoCaps)
            gst_app_src_set_caps(GST_APP_SRC(link->videoSrc), link->videoCaps);
    }
    updateKeystoneUniforms();
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, handleOutputBusSync, new std::shared_ptr<std::atomic<quintptr>>(windowHandle),
                             [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<quintptr>>*>(data); });
    gst_object_unref(bus);
    gst_object_ref(pipeline);
    startAuxThread([pipeline] {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        gst_object_unref(pipeline);
    });
    openOutputDeckAudio();
    pollTimer->start();
    keepAliveTimer->start();
    refreshOutputFrame();
    qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber() << "output open" << targetsDescription();
    return true;
}

void AuxOutputDeckPrivate::closeVideoOutput()
{
    keepAliveTimer->stop();
    closeAudioOutput();
    {
        std::lock_guard lock(link->lock);
        link->clearOutputs();
    }
    keystoneShader.reset();
    ndiKeystoneShader.reset();
    volumeElement = nullptr;
    outputLatencyMs = 0;
    if (GstElement* pipeline = videoOutput) {
        videoOutput = nullptr;
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        ++*videoTeardowns;
        auto counter = videoTeardowns;
        stopAuxPipelineDetached(pipeline, QStringLiteral("AUX OUTPUT %1 output").arg(outputNumber()), counter,
                                [counter] { --*counter; });
    }
    if (outputWindow)
        outputWindow->update();
}

void AuxOutputDeckPrivate::ensureOutputWindow()
{
    if (!outputWindow) {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setObjectName(QStringLiteral("auxOutputWindow%1").arg(outputNumber()));
        window->setWindowTitle(QStringLiteral("Orvane Output %1").arg(outputNumber()));
        window->setAttribute(Qt::WA_NativeWindow);
        window->setAttribute(Qt::WA_NoSystemBackground);
        window->setStyleSheet(QStringLiteral("background: black;"));
        window->setCursor(Qt::BlankCursor);
        outputWindow = window;
    }
    QScreen* found = nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->name() == config.screen)
            found = screen;
    }
    if (found) {
        outputWindow->setGeometry(found->geometry());
        outputWindow->showFullScreen();
        windowHandle->store(quintptr(outputWindow->winId()));
        return;
    }
    QStringList names;
    for (QScreen* screen : screens)
        names << screen->name();
    qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber() << "screen not found" << config.screen
                                     << "available:" << names.join(QStringLiteral(", "));
    outputWindow->hide();
    windowHandle->store(0);
}

void AuxOutputDeckPrivate::updateKeystoneUniforms()
{
    setKeystoneUniforms(keystoneShader.get(), config.keystone, true);
    KeystoneCorners ndi = config.ndiKeystone;
    if (!keystoneShader && isIdentityKeystone(ndi))
        ndi = config.keystone;
    setKeystoneUniforms(ndiKeystoneShader.get(), ndi, false);
}

void AuxOutputDeckPrivate::setKeystoneUniforms(AuxKeystoneShader* shader, const KeystoneCorners& corners,
                                               bool screenShader)
{
    if (!shader)
        return;
    const bool hatch = keystoneEditing
                       && (screenShader ? !editingNdiKeystone : (editingNdiKeystone || !keystoneShader));
    AuxKeystoneUniforms u;
    u.hatch = hatch;
    u.blank = (black || idleBlank) && !hatch;
    u.fade = hatch ? 0.0f : float(fadeLevel);
    u.h = keystoneHomography(corners);
    // The screen sink stretches the frame over the window; fit keeps the frame's aspect.
    if (screenShader && config.scaling == AuxOutputConfig::Scaling::Fit && outputWindow && outputWindow->height() > 0)
        u.h = fitKeystoneHomography(u.h, double(outputWindow->width()) / outputWindow->height());
    shader->setUniforms(u);
}

void AuxOutputDeckPrivate::applyScaling()
{
    if (!videoOutput || !hasScreenTarget())
        return;
    updateKeystoneUniforms();
    GstElement* sink = findAuxElement(videoOutput, "aux-sink");
    if (!sink)
        return;
    if (GST_IS_VIDEO_OVERLAY(sink)) {
        startAuxThread([sink] {
            gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink));
            gst_object_unref(sink);
        });
    } else {
        gst_object_unref(sink);
    }
}

void AuxOutputDeckPrivate::refreshOutputFrame()
{
    if (!videoOutput)
        return;
    std::lock_guard lock(link->lock);
    if (link->lastVideoBuffer) {
        link->pushVideoSample(nullptr);
        return;
    }
    const gsize size = gsize(kAuxOutputWidth) * kAuxOutputHeight * 4;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(map.data);
        std::fill(pixels, pixels + size / 4, 0xff000000u);  // BGRA black
        gst_buffer_unmap(buffer, &map);
    }
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "width", G_TYPE_INT,
                                        kAuxOutputWidth, "height", G_TYPE_INT, kAuxOutputHeight, "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    link->pushVideoSample(sample);
    gst_sample_unref(sample);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
}

void AuxOutputDeckPrivate::keepOutputAlive()
{
    if (videoOutput && systemClockMs() - link->lastVideoPushMs.load() > 500)
        refreshOutputFrame();
}

void AuxOutputDeckPrivate::pollOutputBus()
{
    pollAudioBus();
    if (!videoOutput)
        return;
    GstBus* bus = gst_element_get_bus(videoOutput);
    GstElement* pipeline = videoOutput;
    bool failed = false;
    while (GstMessage* message = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            QString debug;
            errorText = auxBusMessageText(message, QStringLiteral("error"), &debug);
            qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << outputNumber() << "output" << errorText << debug;
            failed = true;
            break;
        }
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) {
                GstState newState = GST_STATE_VOID_PENDING;
                gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
                if (newState == GST_STATE_PLAYING) {
                    QTimer::singleShot(0, q, [this] { refreshOutputFrame(); });
                    QTimer::singleShot(300, q, [this] { requestLatencyUpdate(false); });
                }
            }
            break;
        case GST_MESSAGE_LATENCY:
            requestLatencyUpdate(true);
            break;
        default:
            break;
        }
        gst_message_unref(message);
        if (failed)
            break;
    }
    gst_object_unref(bus);
    if (failed) {
        closeVideoOutput();
        setState(State::Error);
    }
}

QString AuxOutputDeckPrivate::targetsDescription() const
{
    QStringList parts;
    if (hasScreenTarget())
        parts << qtTrId("multi_output.target.monitor_named").arg(config.screen);
    if (!config.ndiName.isEmpty())
        parts << qtTrId("multi_output.target.ndi_named").arg(config.ndiName);
    if (parts.isEmpty())
        return qtTrId("settings.video_output.display_none");
    return parts.join(QStringLiteral(" + "));
}

} // namespace plovis
