// The sound output of an extra output deck: its pipeline, the chosen device with the fall-back
// to the default device and the return to the chosen one, volume, mute and fade.
//
// Linux backing: the device sink is "pulsesink" (the sound server's sink name is the device id;
// none = the server's default); whether a chosen device is back is asked of the sound server's
// device list (platform/audiodevices) on a thread of its own, and so are the device's channels
// before each start: on a device whose channels have no speaker positions the stereo is written
// unpositioned to its channels 1 and 2 (audio/programaudiodevice.h).

#include "multioutput/widgets/auxsoundoutput.h"

#include "audio/devicesinkpin.h"
#include "audio/gapsilenceprobe.h"
#include "audio/programaudiodevice.h"
#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_drift_follow.h"
#include "multioutput/widgets/auxoutputdeck_p.h"
#include "platform/audiodevices/audiodevices.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>


Q_DECLARE_LOGGING_CATEGORY(lcAuxOutput)

namespace plovis {

namespace {

constexpr const char* kStereoCaps = "audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved";

std::mutex testHooksMutex;
QByteArray testSinkFactory;
std::function<bool(const QString&)> testDeviceActiveCheck;

QByteArray audioSinkFactory()
{
    std::lock_guard lock(testHooksMutex);
    return testSinkFactory.isEmpty() ? QByteArrayLiteral("pulsesink") : testSinkFactory;
}

// Blocking: asks the sound server (or the test's answer). Not on the GUI thread.
bool isAudioDeviceActive(const QString& id)
{
    if (id.isEmpty())
        return false;
    std::function<bool(const QString&)> check;
    {
        std::lock_guard lock(testHooksMutex);
        check = testDeviceActiveCheck;
    }
    if (check)
        return check(id);
    const platform::AudioRenderDeviceList list = platform::listAudioRenderDevices(2000);
    if (!list.ok)
        return false;
    for (const platform::AudioRenderDevice& device : list.devices) {
        if (device.id == id)
            return true;
    }
    return false;
}

QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

// The pipeline's own warning that its configured latency is below the one its sink now reports:
// the latency job set it before the sink had connected and sets it again on the LATENCY message
// that follows. It says nothing about the device.
bool isOwnLatencyWarning(GstMessage* message, GstElement* pipeline)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_WARNING || GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline))
        return false;
    GError* error = nullptr;
    gst_message_parse_warning(message, &error, nullptr);
    const bool clock = error && g_error_matches(error, GST_CORE_ERROR, GST_CORE_ERROR_CLOCK);
    if (error)
        g_error_free(error);
    return clock;
}

} // namespace

void setAuxAudioSinkFactoryForTesting(const QByteArray& factory)
{
    std::lock_guard lock(testHooksMutex);
    testSinkFactory = factory;
}

void setAuxAudioDeviceActiveCheckForTesting(std::function<bool(const QString&)> check)
{
    std::lock_guard lock(testHooksMutex);
    testDeviceActiveCheck = std::move(check);
}

AuxSoundOutput::AuxSoundOutput(AuxOutputDeckPrivate& deck)
    : d(deck)
{
    deviceCheckTimer = new QTimer(deck.q);
    deviceCheckTimer->setInterval(3000);
    QObject::connect(deviceCheckTimer, &QTimer::timeout, deck.q, [this] { checkChosenAudioDevice(); });
}

QString AuxSoundOutput::buildAudioOutputDescription() const
{
    if (!d.config.audioEnabled)
        return {};
    const QString head =
        QStringLiteral("appsrc name=aux-audio-src is-live=true format=time do-timestamp=false block=false "
                       "max-bytes=4000000 min-latency=%1 ! queue max-size-time=500000000 max-size-buffers=0 "
                       "max-size-bytes=0 ! audioconvert ! audioresample ! %2 ! aux-idle-mixer. audiomixer "
                       "name=aux-idle-mixer force-live=true ignore-inactive-pads=true ! %2 ! volume name=aux-volume ! ")
            .arg(40 * GST_MSECOND)
            .arg(QLatin1String(kStereoCaps));
    // The channel map stays stereo unless the device's channels are not speakers. The drift
    // follower sits right in front of the device sink, which it follows. The device id is set as
    // a property after parsing, never written into the description.
    const QString tail = QStringLiteral("plovischannelmap name=aux-audio-map ! plovisdriftfollow name=aux-audio-follow ! "
                                        "%1 name=aux-audio-sink")
                             .arg(QString::fromLatin1(audioSinkFactory()));
    return head + tail;
}

void AuxSoundOutput::open()
{
    if (audioOutput || !d.video.videoOutput)
        return;
    const QString text = buildAudioOutputDescription();
    if (text.isEmpty())
        return;
    registerDriftFollowElement();
    registerChannelMapElement();
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(text.toUtf8().constData(), &parseError);
    if (parseError || !pipeline) {
        qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "audio output:"
                                         << (parseError ? QString::fromUtf8(parseError->message) : QString());
        if (parseError)
            g_error_free(parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        return;
    }
    gst_object_ref_sink(pipeline);
    const QByteArray name = QStringLiteral("aux-audio-%1").arg(d.outputNumber()).toUtf8();
    gst_object_set_name(GST_OBJECT(pipeline), name.constData());
    const bool chosen = !d.config.audioDeviceId.isEmpty() && !onDefaultDevice;
    bool serverDevice = false;
    if (GstElement* sink = findAuxElement(pipeline, "aux-audio-sink")) {
        serverDevice = g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "device") != nullptr;
        if (chosen && serverDevice) {
            const QByteArray device = withoutQuotes(d.config.audioDeviceId).toUtf8();
            g_object_set(sink, "device", device.constData(), nullptr);
            pinSinkToDevice(sink, device);
        }
        gst_object_unref(sink);
    }
    installBufferProbe(pipeline, "aux-audio-sink");
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), auxSystemClock());
    GstElement* volume = findAuxElement(pipeline, "aux-volume");
    volumeElement = volume;  // owned by the pipeline, which outlives the field
    if (volume) {
        gst_object_unref(volume);
        g_object_set(volumeElement, "mute", gboolean(d.black), nullptr);
    }
    updateAudioVolume();
    audioOutput = pipeline;
    {
        std::lock_guard lock(d.link->lock);
        d.link->clearAudioOutput();
        d.link->audioOutput = GST_ELEMENT(gst_object_ref(pipeline));
        d.link->audioSrc = findAuxElement(pipeline, "aux-audio-src");
    }
    // A device sink may take its time to connect, and the sound server its time to tell the
    // device's channels: both run off the GUI thread.
    gst_object_ref(pipeline);
    const QString deviceId = chosen ? withoutQuotes(d.config.audioDeviceId) : QString();
    startAuxThread([pipeline, serverDevice, deviceId] {
        if (serverDevice) {
            if (GstElement* map = findAuxElement(pipeline, "aux-audio-map")) {
                followDeviceChannels(map, deviceId, 2, platform::listAudioRenderDevices(2000));
                gst_object_unref(map);
            }
        }
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        gst_object_unref(pipeline);
    });
    if (onDefaultDevice && !d.config.audioDeviceId.isEmpty())
        deviceCheckTimer->start();
    else
        deviceCheckTimer->stop();
    qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "audio open"
                                  << (chosen ? "chosen device" : "default device");
}

void AuxSoundOutput::close()
{
    deviceCheckTimer->stop();
    if (!audioOutput)
        return;
    {
        std::lock_guard lock(d.link->lock);
        d.link->clearAudioOutput();
    }
    volumeElement = nullptr;
    GstElement* pipeline = audioOutput;
    audioOutput = nullptr;
    stopAuxPipelineDetached(pipeline, QStringLiteral("AUX OUTPUT %1 audio output").arg(d.outputNumber()));
}

void AuxSoundOutput::updateAudioVolume()
{
    if (volumeElement)
        g_object_set(volumeElement, "volume", d.audioMuted ? 0.0 : 1.0 - d.fadeLevel, nullptr);
}

void AuxSoundOutput::pollAudioBus()
{
    if (!audioOutput)
        return;
    GstBus* bus = gst_element_get_bus(audioOutput);
    QString failure;
    bool failed = false;
    while (GstMessage* message = gst_bus_pop(bus)) {
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if ((type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING) && !failed
            && !isOwnLatencyWarning(message, audioOutput)) {
            failure = auxBusMessageText(message, QStringLiteral("audio device"));
            failed = true;
        } else if (type == GST_MESSAGE_LATENCY) {
            d.latency.requestLatencyUpdate(true);
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (failed)
        handleAudioDeviceFailure(failure);
}

void AuxSoundOutput::handleAudioDeviceFailure(const QString& message)
{
    if (audioSilenced || audioReopenPending || (sinceAudioReopen.isValid() && sinceAudioReopen.elapsed() < 5000))
        return;
    const bool followDefault = !d.q->followDefaultCheck || d.q->followDefaultCheck();
    qCWarning(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "audio device failed:" << message
                                     << "follow default=" << followDefault << "on default=" << onDefaultDevice;
    const bool wasOnChosen = !d.config.audioDeviceId.isEmpty() && !onDefaultDevice;
    if (wasOnChosen && !followDefault) {
        audioSilenced = true;
        deviceCheckTimer->start();
        return;
    }
    audioReopenPending = true;
    QTimer::singleShot(1000, d.q, [this, wasOnChosen] {
        audioReopenPending = false;
        if (!d.video.videoOutput || !d.config.enabled)
            return;
        if (wasOnChosen)
            onDefaultDevice = true;
        sinceAudioReopen.restart();
        qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber() << "audio reopened on the default device";
        close();
        open();
    });
}

void AuxSoundOutput::checkChosenAudioDevice()
{
    if (!d.video.videoOutput || d.config.audioDeviceId.isEmpty()) {
        deviceCheckTimer->stop();
        return;
    }
    if (audioOutput && !onDefaultDevice && !audioSilenced) {
        deviceCheckTimer->stop();
        return;
    }
    if (deviceCheckRunning)
        return;
    // The sound server may take a moment to answer: ask on a thread, answer on this one.
    deviceCheckRunning = true;
    const QString id = withoutQuotes(d.config.audioDeviceId);
    QPointer<AuxOutputDeck> deck(d.q);
    AuxSoundOutput* self = this;
    startAuxThread([id, deck, self] {
        const bool active = isAudioDeviceActive(id);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [deck, self, id, active] {
                if (deck)
                    self->finishChosenAudioDeviceCheck(active && withoutQuotes(self->d.config.audioDeviceId) == id);
            },
            Qt::QueuedConnection);
    });
}

void AuxSoundOutput::finishChosenAudioDeviceCheck(bool active)
{
    deviceCheckRunning = false;
    if (!active || !deviceCheckTimer->isActive() || !d.video.videoOutput)
        return;
    const bool wasSilent = !audioOutput || !onDefaultDevice;
    qCInfo(lcAuxOutput).noquote() << "AUX OUTPUT" << d.outputNumber()
                                  << "chosen audio device is back; audio moves back"
                                  << (wasSilent ? "(was silent)" : "(was on the default device)");
    onDefaultDevice = false;
    audioSilenced = false;
    deviceCheckTimer->stop();
    close();
    open();
}

} // namespace plovis
