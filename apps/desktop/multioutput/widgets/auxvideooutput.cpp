// The video output of an extra output deck: the output pipeline with its keystone passes, the
// output window and the output bus.
//
// Linux backing: the keystone passes are "plovisoverlay" elements on the CPU compositor's
// device (auxkeystoneshader.h), the screen sink is "plovissurfacesink" on the output window,
// and the NDI sender is the optional "ndisink" element, looked up by factory name.

#include "multioutput/widgets/auxvideooutput.h"

#include "gst/ndi/ndi_sink.h"
#include "gst/video/video_elements.h"
#include "multioutput/widgets/auxoutputdeck_p.h"
#include "video/gpudevicecontext.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gst/app/gstappsrc.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(lcAuxOutput)

namespace plovis {

namespace {

constexpr const char* kOutputQueue = "queue max-size-buffers=2 max-size-bytes=0 max-size-time=0 leaky=downstream";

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

AuxVideoOutput::AuxVideoOutput(AuxOutputDeckPrivate& deck)
    : d(deck)
{
    keepAliveTimer = new QTimer(deck.q);
    keepAliveTimer->setInterval(15);
    keepAliveTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(keepAliveTimer, &QTimer::timeout, deck.q, [this] { keepOutputAlive(); });
}

QString AuxVideoOutput::buildVideoOutputDescription()
{
    QString screenSink;
    if (d.hasScreenTarget()) {
        ensureOutputWindow();
        if (windowHandle->load() == 0) {
            d.errorText = qtTrId("multi_output.error.screen");
            return {};
        }
        screenSink = QStringLiteral("plovissurfacesink name=aux-sink");
    } else {
        if (outputWindow)
            outputWindow->hide();
        windowHandle->store(0);
    }
    QString ndiBranch;
    if (!d.config.ndiName.isEmpty()) {
        if (GstElementFactory* factory = gst_element_factory_find("ndisink")) {
            gst_object_unref(factory);
            ndiBranch = QStringLiteral("videoconvert ! video/x-raw,format=UYVY ! ndisink name=aux-ndi-sink");
        } else {
            qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "NDI sink not available; NDI left out";
            if (screenSink.isEmpty()) {
                d.errorText = QStringLiteral("NDI sink not available (GStreamer NDI plugin / NDI runtime).");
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

bool AuxVideoOutput::open()
{
    if (!gst_is_initialized()) {
        d.errorText = QStringLiteral("GStreamer is not initialised");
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
        d.errorText = parseError ? QString::fromUtf8(parseError->message) : QStringLiteral("error");
        if (parseError)
            g_error_free(parseError);
        qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "output:" << d.errorText;
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_object_ref_sink(pipeline);
    const QByteArray name = QStringLiteral("aux-output-%1").arg(d.outputNumber()).toUtf8();
    gst_object_set_name(GST_OBJECT(pipeline), name.constData());
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), auxSystemClock());
    if (auto device = platform::GpuDevice::create(platform::kCpuCompositorLuid, nullptr, 2))
        setGpuDeviceContext(pipeline, device);
    if (GstElement* ndi = findAuxElement(pipeline, "aux-ndi-sink")) {
        g_object_set(ndi, "ndi-name", d.config.ndiName.toUtf8().constData(), nullptr);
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
        std::lock_guard lock(d.link->lock);
        d.link->clearOutputs();
        d.link->videoOutput = GST_ELEMENT(gst_object_ref(pipeline));
        d.link->videoSrc = findAuxElement(pipeline, "aux-video-src");
        if (d.link->videoSrc && d.link->videoCaps)
            gst_app_src_set_caps(GST_APP_SRC(d.link->videoSrc), d.link->videoCaps);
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
    d.sound.open();
    d.pollTimer->start();
    keepAliveTimer->start();
    refreshOutputFrame();
    qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "output open" << targetsDescription();
    return true;
}

void AuxVideoOutput::close()
{
    keepAliveTimer->stop();
    d.sound.close();
    {
        std::lock_guard lock(d.link->lock);
        d.link->clearOutputs();
    }
    keystoneShader.reset();
    ndiKeystoneShader.reset();
    d.sound.volumeElement = nullptr;
    d.latency.outputLatencyMs = 0;
    if (GstElement* pipeline = videoOutput) {
        videoOutput = nullptr;
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        ++*videoTeardowns;
        auto counter = videoTeardowns;
        stopAuxPipelineDetached(pipeline, QStringLiteral("AUX OUTPUT %1 output").arg(d.outputNumber()), counter,
                                [counter] { --*counter; });
    }
    if (outputWindow)
        outputWindow->update();
}

void AuxVideoOutput::ensureOutputWindow()
{
    if (!outputWindow) {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setObjectName(QStringLiteral("auxOutputWindow%1").arg(d.outputNumber()));
        window->setWindowTitle(QStringLiteral("Orvane Output %1").arg(d.outputNumber()));
        window->setAttribute(Qt::WA_NativeWindow);
        window->setAttribute(Qt::WA_NoSystemBackground);
        window->setStyleSheet(QStringLiteral("background: black;"));
        window->setCursor(Qt::BlankCursor);
        outputWindow = window;
    }
    QScreen* found = nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->name() == d.config.screen)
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
    qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "screen not found" << d.config.screen
                                     << "available:" << names.join(QStringLiteral(", "));
    outputWindow->hide();
    windowHandle->store(0);
}

void AuxVideoOutput::updateKeystoneUniforms()
{
    setKeystoneUniforms(keystoneShader.get(), d.config.keystone, true);
    KeystoneCorners ndi = d.config.ndiKeystone;
    if (!keystoneShader && isIdentityKeystone(ndi))
        ndi = d.config.keystone;
    setKeystoneUniforms(ndiKeystoneShader.get(), ndi, false);
}

void AuxVideoOutput::setKeystoneUniforms(AuxKeystoneShader* shader, const KeystoneCorners& corners,
                                               bool screenShader)
{
    if (!shader)
        return;
    const bool hatch = d.keystoneEditing
                       && (screenShader ? !d.editingNdiKeystone : (d.editingNdiKeystone || !keystoneShader));
    AuxKeystoneUniforms u;
    u.hatch = hatch;
    u.blank = (d.black || d.idleBlank) && !hatch;
    u.fade = hatch ? 0.0f : float(d.fadeLevel);
    u.h = keystoneHomography(corners);
    // The screen sink stretches the frame over the window; fit keeps the frame's aspect.
    if (screenShader && d.config.scaling == AuxOutputConfig::Scaling::Fit && outputWindow && outputWindow->height() > 0)
        u.h = fitKeystoneHomography(u.h, double(outputWindow->width()) / outputWindow->height());
    shader->setUniforms(u);
}

void AuxVideoOutput::applyScaling()
{
    if (!videoOutput || !d.hasScreenTarget())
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

void AuxVideoOutput::refreshOutputFrame()
{
    if (!videoOutput)
        return;
    std::lock_guard lock(d.link->lock);
    if (d.link->lastVideoBuffer) {
        d.link->pushVideoSample(nullptr);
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
    d.link->pushVideoSample(sample);
    gst_sample_unref(sample);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
}

void AuxVideoOutput::keepOutputAlive()
{
    if (videoOutput && auxSystemClockMs() - d.link->lastVideoPushMs.load() > 500)
        refreshOutputFrame();
}

void AuxVideoOutput::pollOutputBus()
{
    if (!videoOutput)
        return;
    GstBus* bus = gst_element_get_bus(videoOutput);
    GstElement* pipeline = videoOutput;
    bool failed = false;
    while (GstMessage* message = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            QString debug;
            d.errorText = auxBusMessageText(message, QStringLiteral("error"), &debug);
            qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "output" << d.errorText << debug;
            failed = true;
            break;
        }
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) {
                GstState newState = GST_STATE_VOID_PENDING;
                gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
                if (newState == GST_STATE_PLAYING) {
                    QTimer::singleShot(0, d.q, [this] { refreshOutputFrame(); });
                    QTimer::singleShot(300, d.q, [this] { d.latency.requestLatencyUpdate(false); });
                }
            }
            break;
        case GST_MESSAGE_LATENCY:
            d.latency.requestLatencyUpdate(true);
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
        close();
        d.setState(AuxOutputDeck::State::Error);
    }
}

QString AuxVideoOutput::targetsDescription() const
{
    QStringList parts;
    if (d.hasScreenTarget())
        parts << qtTrId("multi_output.target.monitor_named").arg(d.config.screen);
    if (!d.config.ndiName.isEmpty())
        parts << qtTrId("multi_output.target.ndi_named").arg(d.config.ndiName);
    if (parts.isEmpty())
        return qtTrId("settings.video_output.display_none");
    return parts.join(QStringLiteral(" + "));
}

} // namespace plovis
