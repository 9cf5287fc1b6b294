#pragma once

// ProgramAudioRest: lets the ON AIR audio pipeline rest (PAUSED: the sound server's stream stays
// open, corked) while it has nothing to play, so an idle program mixes and sends no silence.
// Nothing to play: no take gate open (a cued deck on the bridge is not heard; what it sends
// while the pipeline rests waits on the bridge for the wake), no NDI sender taking the
// program's sound, for kHoldMs on end (the meters and the delay lines run out first). An
// opening take gate wakes the pipeline at once; the rest is looked at on the
// owner's service tick. The state changes run on GStreamer's own threads (a corked stream may
// wait for the sound server), one target at a time: the last one asked for wins.
//
// Owned by ProgramAudioOutput. GUI thread, except the switch itself.

#include <gst/gst.h>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class ProgramAudioRest
{
public:
    static constexpr qint64 kHoldMs = 3000;
    // Monotonic milliseconds; empty means the steady clock.
    using Clock = std::function<qint64()>;

    explicit ProgramAudioRest(Clock clock = {});
    ~ProgramAudioRest();
    ProgramAudioRest(const ProgramAudioRest&) = delete;
    ProgramAudioRest& operator=(const ProgramAudioRest&) = delete;

    // The pipeline (borrowed until release).
    void attach(GstElement* pipeline);
    void release();
    // No switch is started any more (shutdown).
    void shutDown() { shutDown_ = true; }

    // deck 0 or 1; opening wakes a resting pipeline at once.
    void setGateOpen(int deck, bool open);
    // The service tick. mayRest: the output plays on its device and no device change is set;
    // listening: someone outside the device takes the sound (NDI).
    void service(bool mayRest, bool listening);
    // A device change took the pipeline over (it ends in PLAYING): awake, the hold starts anew.
    void forget();

    bool isResting() const { return resting_; }
    // A switch is on its way (the pipeline's state may change on another thread).
    bool isSwitching() const;

private:
    struct Switch;
    void switchTo(bool running);

    Clock clock_;
    std::shared_ptr<Switch> switch_;
    GstElement* pipeline_ = nullptr;
    bool gateOpen_[2] = {false, false};
    bool resting_ = false;
    bool shutDown_ = false;
    std::optional<qint64> quietSinceMs_;
};
