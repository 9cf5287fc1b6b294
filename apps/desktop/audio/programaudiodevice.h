#pragma once

// The device of the ON AIR audio output: which device is asked for and which one plays, the
// device change (NULL, the new device, PLAYING, with a fall-back to the old device) on one
// detached worker thread at a time, and the main output's state. Owned by ProgramAudioOutput,
// which tells it how workers start and hands it the pipeline for each change. GUI thread only,
// except the worker, which touches only its job.

#include "platform/audiodevices/audiodevices.h"

#include <gst/gst.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class ProgramAudioDevice
{
public:
    // Starts work on a detached thread; false when no thread could be started.
    using WorkerStarter = std::function<bool(std::function<void()> work)>;

    // One device change; the worker writes it, the GUI thread reads it once finished is set.
    struct Change
    {
        std::atomic<bool> finished{false};  // release by the worker, acquire by the GUI thread
        bool succeeded = false;             // PLAYING on the requested device
        bool ready = false;                 // playing at the end, on the requested or the old device
        QString deviceId;                   // the requested device (empty: the default device)
    };

    // startWorker empty: a detached std::thread.
    explicit ProgramAudioDevice(WorkerStarter startWorker);
    ProgramAudioDevice(const ProgramAudioDevice&) = delete;
    ProgramAudioDevice& operator=(const ProgramAudioDevice&) = delete;

    // An extra output on a sound device: its channel map element takes the device's channels on
    // every change, as the main output's "program-io-delay" does.
    struct ExtraOutput
    {
        QByteArray mapElement;
        QString deviceId;   // empty: the default device
        int channels = 2;   // the output's own, 1..16
    };

    // The device the pipeline was built with (asked for and applied).
    void setBuiltDevice(const QString& id);
    void setExtraOutputs(const QList<ExtraOutput>& outputs) { extraOutputs = outputs; }
    void setDeviceId(const QString& id);
    void requestApply();
    void clearRunningFlags();

    bool hasChange() const { return change != nullptr; }
    bool isChangeRunning() const;
    bool isChangeFinished() const { return change && change->finished.load(std::memory_order_acquire); }
    // Takes the finished change's result over and forgets the change.
    void collectChange();
    // Starts a change on pipeline when one is due (a device asked for and not applied, a
    // requested apply, or a failed output) and allowReopen or an apply asks for it.
    void reopen(GstElement* pipeline, bool allowReopen);
    void forgetChange() { change.reset(); }

    bool isOutputReady() const { return outputReady; }
    // The text ID of the main output's state.
    QString statusText() const;
    const QString& requestedDevice() const { return requestedDeviceId; }
    const QString& appliedDevice() const { return appliedDeviceId; }

private:
    struct Job;
    static void run(const std::shared_ptr<Job>& job);
    void start(GstElement* pipeline, GstElement* sink, bool hasDeviceProperty, bool logged);

    WorkerStarter startWorker;
    QString requestedDeviceId;
    QString appliedDeviceId;
    std::shared_ptr<Change> change;
    QList<ExtraOutput> extraOutputs;
    bool outputFailed = false;
    bool reapplyRequested = false;
    bool outputReady = false;
};

// The value a device sink's "device" takes for an id: null (the default device) for an empty
// id and for "@system-default", else the id's UTF-8.
QByteArray audioSinkDeviceValue(const QString& deviceId);
bool elementHasProperty(GstElement* element, const char* property);
// Sets "device"; a null array sets null (the default device).
void setSinkDevice(GstElement* sink, const QByteArray& device);
// The same for the main output's sink, which is also pinned to the device (devicesinkpin.h).
void setMainSinkDevice(GstElement* sink, const QByteArray& device);
// Sets the output's channel map element (in NULL) for its device in the list: on a device of 2
// to 16 channels none of which is a speaker (aux0, aux1, ...) it writes all of the device's
// channels, unpositioned, so that the sound server connects them by number (its channels 1, 2, ...
// carry the output's); elsewhere, and when the list does not name the device, the output's own
// channels. An empty id or "@system-default" is the list's default device.
void followDeviceChannels(GstElement* mapElement, const QString& deviceId, int channels,
                          const plovis::platform::AudioRenderDeviceList& devices);
// The 2 s bound of every state wait of the ON AIR audio pipeline.
constexpr GstClockTime kStateWaitNs = 2 * GST_SECOND;
