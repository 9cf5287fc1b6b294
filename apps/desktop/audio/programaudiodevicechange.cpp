/*
 * Moves the ON AIR pipeline to another sound device on a worker thread and keeps its reported
 * latency current. setDeviceId and requestApply just record a wish; reopenDevice collects a
 * finished change, then starts a new one if one is due. The worker takes the pipeline through NULL
 * to PLAYING and publishes its result through the finished flag, so the GUI thread reads the
 * result after seeing that flag. Latency messages arrive on other threads and are queued to the
 * context object's thread, where updateLatency waits for a running change to be collected.
 */
#include "audio/programaudiooutput_p.h"

#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

#include <system_error>
#include <thread>

namespace {

// The state texts of the main output (text IDs).
const char* const kApplyingText = QT_TRID_NOOP("settings.output.applying");
const char* const kFailedText = QT_TRID_NOOP("settings.output.failed");
const char* const kAppliedText = QT_TRID_NOOP("settings.output.applied");
const char* const kPendingText = QT_TRID_NOOP("settings.output.pending");

// A state change may complete asynchronously, so the result is awaited for up to 2 s. A timeout is
// not reported as FAILURE; the final comparison turns it into false because current is then still
// short of target.
bool reachesState(GstElement* pipeline, GstState target)
{
    if (gst_element_set_state(pipeline, target) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(pipeline, &current, nullptr, kStateWaitNs) == GST_STATE_CHANGE_FAILURE)
        return false;
    return current == target;
}

// Nothing joins the thread, so work must own what it uses; startDeviceChange passes a lambda
// holding a share of the job.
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

} // namespace

// A failure blocks reopenDevice until outputFailed is cleared, so choosing the same failed device
// again counts as a retry.
void ProgramAudioOutput::setDeviceId(const QString& id)
{
    if (stopping.load())
        return;
    requestedDeviceId = id;
    outputFailed = false;
}

void ProgramAudioOutput::requestApply()
{
    if (stopping.load())
        return;
    outputFailed = false;
    reapplyRequested = true;
}

void ProgramAudioOutput::clearRunningFlags()
{
    outputReady = false;
    outputFailed = true;
}

bool ProgramAudioOutput::isDeviceChangeRunning() const
{
    return deviceChange && !deviceChange->finished.load(std::memory_order_acquire);
}

// The order matters: a running change hides an earlier failure, and a failure hides the comparison
// of the ids.
QString ProgramAudioOutput::outputApplyStatusText() const
{
    if (deviceChange)
        return QString::fromLatin1(kApplyingText);
    if (outputFailed)
        return QString::fromLatin1(kFailedText);
    if (requestedDeviceId == appliedDeviceId)
        return QString::fromLatin1(kAppliedText);
    return QString::fromLatin1(kPendingText);
}

void ProgramAudioOutput::collectDeviceChange()
{
    // Errors the switch itself raised on the bus are not acted on.
    drainBus();
    // With A applied, B failing and A playing again, succeeded is false and ready is true: the
    // applied id stays A, the output counts as ready, and outputFailed stops further attempts at
    // B.
    if (deviceChange->succeeded)
        appliedDeviceId = deviceChange->deviceId;
    else
        outputFailed = true;
    outputReady = deviceChange->ready;
    deviceChange.reset();
    if (latencyUpdatePending)
        updateLatency();
}

void ProgramAudioOutput::reopenDevice(bool allowReopen)
{
    if (deviceChange) {
        if (!deviceChange->finished.load(std::memory_order_acquire))
            return;
        collectDeviceChange();
    }
    if (stopping.load() || outputFailed || !pipeline)
        return;
    if (outputReady && requestedDeviceId == appliedDeviceId && !reapplyRequested)
        return;
    if (!allowReopen && !reapplyRequested)
        return;
    const bool logged = reapplyRequested;
    // Cleared before the attempt, so one request gives one attempt even if it fails.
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
    startDeviceChange(sink, hasDeviceProperty, logged);
}

void ProgramAudioOutput::startDeviceChange(GstElement* sink, bool hasDeviceProperty, bool logged)
{
    deviceChange = std::make_shared<DeviceChange>();
    deviceChange->deviceId = requestedDeviceId;
    if (logged) {
        qInfo().noquote() << "AUDIO_DEVICE reopening the ON AIR audio output on"
                          << (requestedDeviceId.isEmpty() ? QStringLiteral("the Windows default device")
                                                          : requestedDeviceId)
                          << "ready=" << (outputReady ? "true" : "false");
    }
    auto job = std::make_shared<DeviceChangeJob>();
    job->change = deviceChange;
    job->pipeline = GST_ELEMENT(gst_object_ref(pipeline));
    job->sink = sink;
    // Worked out here because the worker must not read the members, which the GUI thread may
    // change meanwhile.
    job->fallbackDevice = audioSinkDeviceValue(appliedDeviceId);
    job->fallbackAllowed = outputReady;
    job->hasDeviceProperty = hasDeviceProperty;
    const WorkerStarter& starter = dependencies.startWorker ? dependencies.startWorker : startDetachedThread;
    if (starter([job] { runDeviceChange(job); }))
        return;
    // No worker: nothing touched the pipeline, so it stays as it was; the change counts as
    // failed (no automatic retry) and stop() and later changes still work.
    qWarning().noquote() << "AUDIO_DEVICE could not start the ON AIR audio device change";
    job->releaseReferences();
    deviceChange.reset();
    outputFailed = true;
}

// Runs on the worker. The device is set in NULL, before the sink opens it on the way up. If the
// new device fails and the output was playing before, the same two steps are repeated with the old
// one. That makes at most four state waits of 2 s, 8 s in all. If the first NULL fails, both
// results stay false.
void ProgramAudioOutput::runDeviceChange(const std::shared_ptr<DeviceChangeJob>& job)
{
    DeviceChange& change = *job->change;
    if (reachesState(job->pipeline, GST_STATE_NULL)) {
        if (job->hasDeviceProperty)
            setSinkDevice(job->sink, audioSinkDeviceValue(change.deviceId));
        change.succeeded = change.ready = reachesState(job->pipeline, GST_STATE_PLAYING);
        if (!change.succeeded && job->fallbackAllowed && reachesState(job->pipeline, GST_STATE_NULL)) {
            if (job->hasDeviceProperty)
                setSinkDevice(job->sink, job->fallbackDevice);
            change.ready = reachesState(job->pipeline, GST_STATE_PLAYING);
        }
    }
    // References go before finished is set, so a GUI thread that sees the flag knows the worker
    // has let go of the pipeline.
    job->releaseReferences();
    change.finished.store(true, std::memory_order_release);
}

void ProgramAudioOutput::drainBus()
{
    if (!bus)
        return;
    while (GstMessage* message = gst_bus_pop(bus))
        gst_message_unref(message);
}

// The pending flag is set before the checks, so an update refused during a change is made up for
// by collectDeviceChange.
void ProgramAudioOutput::updateLatency()
{
    latencyUpdatePending = true;
    if (stopping.load() || !pipeline || !outputReady || deviceChange)
        return;
    latencyUpdatePending = false;
    if (!gst_bin_recalculate_latency(GST_BIN(pipeline)))
        qWarning().noquote() << "Could not update PROGRAM audio latency";
    GstQuery* query = gst_query_new_latency();
    if (gst_element_query(pipeline, query)) {
        gboolean live = FALSE;
        GstClockTime minimum = GST_CLOCK_TIME_NONE;
        gst_query_parse_latency(query, &live, &minimum, nullptr);
        if (GST_CLOCK_TIME_IS_VALID(minimum))
            latency.store(qint64(minimum / GST_MSECOND));
    }
    gst_query_unref(query);
}

GstBusSyncReply ProgramAudioOutput::busSyncHandler(GstBus* bus, GstMessage* message, gpointer userData)
{
    const std::shared_ptr<BusCallbacks> callbacks = *static_cast<std::shared_ptr<BusCallbacks>*>(userData);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) {
        std::lock_guard lock(callbacks->mutex);
        // One queued call serves a burst of latency messages.
        if (callbacks->context && !callbacks->latencyUpdateQueued) {
            callbacks->latencyUpdateQueued = true;
            const bool queued = QMetaObject::invokeMethod(
                callbacks->context,
                [callbacks] {
                    ProgramAudioOutput* owner = nullptr;
                    {
                        std::lock_guard inner(callbacks->mutex);
                        callbacks->latencyUpdateQueued = false;
                        owner = callbacks->owner;
                    }
                    // Called after the lock is released: a latency message posted during the
                    // update would enter this handler again and need the same mutex.
                    if (owner)
                        owner->updateLatency();
                },
                Qt::QueuedConnection);
            if (!queued)
                callbacks->latencyUpdateQueued = false;
        }
    }
    return callbacks->busCallback ? callbacks->busCallback(bus, message, callbacks->userData) : GST_BUS_PASS;
}

void ProgramAudioOutput::detachBus()
{
    if (busCallbacks) {
        std::lock_guard lock(busCallbacks->mutex);
        // An update already queued then finds no owner and does nothing.
        busCallbacks->context = nullptr;
        busCallbacks->owner = nullptr;
    }
    if (bus)
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
}
