#pragma once

// ProgramAudioOutput: the one ON AIR audio pipeline. Both decks arrive through the PROGRAM
// audio bridge ("deck-a-audio", "deck-b-audio"); per deck the master trims, the fold-down to
// stereo, the item delay, meters and the take gate; then the mix, master delay, volume,
// limiter, meters, main delay and the device clock follow into the device sink ("pulsesink"
// here; "@system-default" or an empty id is the server's default sink). In multichannel
// routing a 16-channel mix also feeds up to four extra outputs ("io-1".."io-4"), each a device
// or an NDI output.
//
// Owned by the ON AIR engine, which calls start() once, reopenDevice() on every service tick,
// the setters when a control changes, and at shutdown detachBus(), then stop() (once no device
// change runs; any thread), then destroys it. Everything else is for the GUI thread. Device
// changes run on one detached worker thread at a time; no GStreamer state wait ever blocks the
// GUI thread here.
//
// It holds three concerns of its own: ProgramAudioDevice (the device asked for and applied, and
// the device change on its worker), ProgramAudioBus (the bus sync handler and the queued
// latency update) and ProgramAudioRest (the pipeline rests, PAUSED, while it has nothing to
// play; an opening take gate wakes it at once, the service tick otherwise).

#include "audio/audioroutingconfig.h"
#include "audio/ndiprogramaudio.h"
#include "audio/programaudiobus.h"
#include "audio/programaudiodevice.h"
#include "audio/programaudiorest.h"

#include <gst/gst.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

struct DriftFollowStatus
{
    bool valid = false;      // the values below were read
    bool active = false;     // following a device clock
    bool synced = false;     // active and settled
    double ppm = 0.0;        // applied rate change
    double errorMs = 0.0;    // filtered offset still to follow
    double progress = 0.0;   // 0..1 toward synced
};

class ProgramAudioOutput
{
public:
    using BusCallback = ProgramAudioBus::BusCallback;
    using WorkerStarter = ProgramAudioDevice::WorkerStarter;

    // What the pipeline is told from outside: the NDI entry points and how workers start.
    struct Dependencies
    {
        ProgramAudioNdiTaps ndi;
        WorkerStarter startWorker;   // empty: a detached std::thread
    };

    // With the process-wide NDI taps (programAudioNdiTaps).
    ProgramAudioOutput();
    explicit ProgramAudioOutput(Dependencies dependencies);
    ~ProgramAudioOutput();
    ProgramAudioOutput(const ProgramAudioOutput&) = delete;
    ProgramAudioOutput& operator=(const ProgramAudioOutput&) = delete;

    // Builds the pipeline from the stored routing and leaves it in NULL; the first
    // reopenDevice() opens deviceId and plays. sinkFactory null means "pulsesink". False when
    // already built or stopping, or when the pipeline cannot be built; the owner then treats
    // the ON AIR engine as not started.
    bool start(BusCallback busCallback, gpointer userData, const QString& deviceId, const char* sinkFactory = nullptr);

    // The item level element of deck 0 or 1 (borrowed), null otherwise.
    GstElement* deckItemLevelElement(int deck) const;
    GstElement* programLevelElement() const { return programLevel; }
    // The pipeline (borrowed), null before start().
    GstElement* pipelineElement() const { return pipeline; }

    // Runtime control; deck 0 (A) or 1 (B), other values do nothing.
    void setDeckTakeActive(int deck, bool active);
    void setItemDelayFrames(int deck, int frames);        // 0..6 frames of 30 fps
    void setMasterDelayFrames(int frames);                // 0..6
    void setMasterVolume(double linearGain);              // clamped to 0..2
    void setMasterMute(bool muted);
    void setFadeAmount(double amount);                    // 0..1, 1 = silent; NaN = 0
    void setLimiter(bool enabled, double ceilingDb);      // ceiling clamped to -12..0 dBFS
    double gainReduction() const;                         // dB, 0 without a limiter
    void applyDeckRouting(const plovis::AudioRoutingConfig& routing);

    // Devices.
    void setDeviceId(const QString& id);
    void requestApply();
    void clearRunningFlags();
    void reopenDevice(bool allowReopen);
    bool hasDeviceChange() const { return device.hasChange(); }
    // Also while a rest or wake switch is on its way (the pipeline's state may change then).
    bool isDeviceChangeRunning() const;
    // Resting: nothing to play, the pipeline PAUSED with its device stream open.
    bool isResting() const { return rest.isResting(); }
    // The text ID of the main output's state.
    QString outputApplyStatusText() const;

    void updateLatency();
    DriftFollowStatus driftFollowStatus() const;

    // Shutdown (any thread).
    void detachBus();
    bool stop();

    // Read by the owner.
    bool isOutputReady() const { return device.isOutputReady(); }
    qint64 latencyMs() const { return latency.load(); }
    QString requestedDevice() const { return device.requestedDevice(); }
    QString appliedDevice() const { return device.appliedDevice(); }
    const plovis::AudioRoutingConfig& currentRouting() const { return routing; }
    const QList<AudioRoutingOutput>& builtOutputs() const { return enabledOutputs; }

private:
    void holdElements();
    void installNdiTaps();
    void applyProgramVolume();
    void drainBus();
    void releasePipeline();

    Dependencies dependencies;
    std::shared_ptr<const ProgramAudioNdiTaps> ndiTaps;

    GstElement* pipeline = nullptr;
    GstBus* bus = nullptr;
    GstElement* takeVolume[2] = {nullptr, nullptr};
    GstElement* itemLevel[2] = {nullptr, nullptr};
    GstElement* programVolume = nullptr;
    GstElement* limiter = nullptr;
    bool limiterEnabled = true;
    double limiterCeilingDb = -1.0;
    GstElement* programLevel = nullptr;
    ProgramAudioDevice device;
    ProgramAudioBus busHookup;
    ProgramAudioRest rest;
    bool latencyUpdatePending = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopped{false};
    double masterGain = 1.0;
    double fadeAmount = 0.0;
    bool masterMuted = false;
    plovis::AudioRoutingConfig routing;
    std::atomic<qint64> latency{-1};
    QList<AudioRoutingOutput> enabledOutputs;
};
