#include "audio/programaudiodevice.h"

#include "audio/audiooutputdevice.h"
#include "audio/devicesinkpin.h"

#include <QDebug>
#include <QtGlobal>

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// The state texts of the main output (text IDs).
const char* const kApplyingText = QT_TRID_NOOP("settings.output.applying");
const char* const kFailedText = QT_TRID_NOOP("settings.output.failed");
const char* const kAppliedText = QT_TRID_NOOP("settings.output.applied");
const char* const kPendingText = QT_TRID_NOOP("settings.output.pending");

bool reachesState(GstElement* pipeline, GstState target)
{
    if (gst_element_set_state(pipeline, target) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(pipeline, &current, nullptr, kStateWaitNs) == GST_STATE_CHANGE_FAILURE)
        return false;
    return current == target;
}

bool startDetachedThread(std::function<void()> work)
{
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error& error) {
        qWarning().noquote() << "AUDIO_DEVICE no thread for the ON AIR audio device change:" << error.what();
        return false;
    }
}

// The main output's stereo program, then each extra device output, for the device asked for.
void followDevicesChannels(GstElement* pipeline, const QString& mainDeviceId,
                           const QList<ProgramAudioDevice::ExtraOutput>& extraOutputs,
                           const plovis::platform::AudioRenderDeviceList& devices)
{
    if (GstElement* map = gst_bin_get_by_name(GST_BIN(pipeline), "program-io-delay")) {
        followDeviceChannels(map, mainDeviceId, 2, devices);
        gst_object_unref(map);
    }
    for (const ProgramAudioDevice::ExtraOutput& output : extraOutputs) {
        if (GstElement* map = gst_bin_get_by_name(GST_BIN(pipeline), output.mapElement.constData())) {
            followDeviceChannels(map, output.deviceId, output.channels, devices);
            gst_object_unref(map);
        }
    }
}

} // namespace

void followDeviceChannels(GstElement* mapElement, const QString& deviceId, int channels,
                          const plovis::platform::AudioRenderDeviceList& devices)
{
    const QString id = deviceId.isEmpty() || deviceId == kSystemDefaultAudioDeviceId ? devices.defaultId : deviceId;
    bool raw = false;
    int deviceChannels = 0;
    for (const plovis::platform::AudioRenderDevice& device : devices.devices) {
        if (devices.ok && !id.isEmpty() && device.id == id) {
            raw = device.unpositioned && device.channels >= 2 && device.channels <= 16;
            deviceChannels = device.channels;
            break;
        }
    }
    const int outChannels = raw ? deviceChannels : std::clamp(channels, 1, 16);
    g_object_set(mapElement, "out-channels", guint(outChannels), "unpositioned", gboolean(raw), nullptr);
}

QByteArray audioSinkDeviceValue(const QString& deviceId)
{
    if (deviceId.isEmpty() || deviceId == kSystemDefaultAudioDeviceId)
        return QByteArray();
    return deviceId.toUtf8();
}

bool elementHasProperty(GstElement* element, const char* property)
{
    return element && g_object_class_find_property(G_OBJECT_GET_CLASS(element), property);
}

void setSinkDevice(GstElement* sink, const QByteArray& device)
{
    g_object_set(sink, "device", device.isNull() ? nullptr : device.constData(), nullptr);
}

void setMainSinkDevice(GstElement* sink, const QByteArray& device)
{
    setSinkDevice(sink, device);
    pinSinkToDevice(sink, device);
}

// The worker's argument: its own references, released before it reports finished.
struct ProgramAudioDevice::Job
{
    std::shared_ptr<Change> change;
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    QByteArray fallbackDevice;      // null: the default device
    QString fallbackDeviceId;
    QList<ExtraOutput> extraOutputs;
    bool fallbackAllowed = false;
    bool hasDeviceProperty = false;

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { releaseReferences(); }

    void releaseReferences()
    {
        if (sink)
            gst_object_unref(sink);
        if (pipeline)
            gst_object_unref(pipeline);
        sink = nullptr;
        pipeline = nullptr;
    }
};

ProgramAudioDevice::ProgramAudioDevice(WorkerStarter startWorker_)
    : startWorker(std::move(startWorker_))
{
}

void ProgramAudioDevice::setBuiltDevice(const QString& id)
{
    requestedDeviceId = id;
    appliedDeviceId = id;
}

void ProgramAudioDevice::setDeviceId(const QString& id)
{
    requestedDeviceId = id;
    outputFailed = false;
}

void ProgramAudioDevice::requestApply()
{
    outputFailed = false;
    reapplyRequested = true;
}

void ProgramAudioDevice::clearRunningFlags()
{
    outputReady = false;
    outputFailed = true;
}

bool ProgramAudioDevice::isChangeRunning() const
{
    return change && !change->finished.load(std::memory_order_acquire);
}

QString ProgramAudioDevice::statusText() const
{
    if (change)
        return QString::fromLatin1(kApplyingText);
    if (outputFailed)
        return QString::fromLatin1(kFailedText);
    if (requestedDeviceId == appliedDeviceId)
        return QString::fromLatin1(kAppliedText);
    return QString::fromLatin1(kPendingText);
}

void ProgramAudioDevice::collectChange()
{
    if (change->succeeded)
        appliedDeviceId = change->deviceId;
    else
        outputFailed = true;
    outputReady = change->ready;
    change.reset();
}

void ProgramAudioDevice::reopen(GstElement* pipeline, bool allowReopen)
{
    if (outputFailed || !pipeline)
        return;
    if (outputReady && requestedDeviceId == appliedDeviceId && !reapplyRequested)
        return;
    if (!allowReopen && !reapplyRequested)
        return;
    const bool logged = reapplyRequested;
    reapplyRequested = false;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "program-audio-output");
    if (!sink) {
        outputFailed = true;
        return;
    }
    const bool hasDeviceProperty = elementHasProperty(sink, "device");
    if (!hasDeviceProperty && !requestedDeviceId.isEmpty()) {
        gst_object_unref(sink);
        outputFailed = true;
        return;
    }
    start(pipeline, sink, hasDeviceProperty, logged);
}

void ProgramAudioDevice::start(GstElement* pipeline, GstElement* sink, bool hasDeviceProperty, bool logged)
{
    change = std::make_shared<Change>();
    change->deviceId = requestedDeviceId;
    if (logged) {
        qInfo().noquote() << "AUDIO_DEVICE reopening the ON AIR audio output on"
                          << (requestedDeviceId.isEmpty() ? QStringLiteral("the Windows default device")
                                                          : requestedDeviceId)
                          << "ready=" << (outputReady ? "true" : "false");
    }
    auto job = std::make_shared<Job>();
    job->change = change;
    job->pipeline = GST_ELEMENT(gst_object_ref(pipeline));
    job->sink = sink;
    job->fallbackDevice = audioSinkDeviceValue(appliedDeviceId);
    job->fallbackDeviceId = appliedDeviceId;
    job->extraOutputs = extraOutputs;
    job->fallbackAllowed = outputReady;
    job->hasDeviceProperty = hasDeviceProperty;
    const WorkerStarter& starter = startWorker ? startWorker : startDetachedThread;
    if (starter([job] { run(job); }))
        return;
    // No worker: nothing touched the pipeline, so it stays as it was; the change counts as
    // failed (no automatic retry) and stop() and later changes still work.
    qWarning().noquote() << "AUDIO_DEVICE could not start the ON AIR audio device change";
    job->releaseReferences();
    change.reset();
    outputFailed = true;
}

void ProgramAudioDevice::run(const std::shared_ptr<Job>& job)
{
    Change& change = *job->change;
    if (reachesState(job->pipeline, GST_STATE_NULL)) {
        // Asked on every change: a device's channels are known only to the sound server.
        const plovis::platform::AudioRenderDeviceList devices =
            job->hasDeviceProperty ? plovis::platform::listAudioRenderDevices() : plovis::platform::AudioRenderDeviceList{};
        if (job->hasDeviceProperty)
            setMainSinkDevice(job->sink, audioSinkDeviceValue(change.deviceId));
        followDevicesChannels(job->pipeline, change.deviceId, job->extraOutputs, devices);
        change.succeeded = change.ready = reachesState(job->pipeline, GST_STATE_PLAYING);
        if (!change.succeeded && job->fallbackAllowed && reachesState(job->pipeline, GST_STATE_NULL)) {
            if (job->hasDeviceProperty)
                setMainSinkDevice(job->sink, job->fallbackDevice);
            followDevicesChannels(job->pipeline, job->fallbackDeviceId, job->extraOutputs, devices);
            change.ready = reachesState(job->pipeline, GST_STATE_PLAYING);
        }
    }
    job->releaseReferences();
    change.finished.store(true, std::memory_order_release);
}
