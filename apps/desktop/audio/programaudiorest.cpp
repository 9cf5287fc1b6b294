/*
 * Decides when the pipeline pauses and when it plays again, and carries the change out on another
 * thread. Gate changes and service ticks update the quiet time on the caller's thread; switchTo()
 * then records the wanted target in the shared Switch and queues a call that applies it. Nothing
 * is switched while no pipeline is attached or after shutDown().
 */
#include "audio/programaudiorest.h"

#include <QDebug>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

qint64 steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Each queued call holds a shared_ptr to this too, so a call that runs after ProgramAudioRest is
// destroyed still finds its lock and target.
struct ProgramAudioRest::Switch
{
    std::mutex lock;                 // one state change at a time
    std::atomic<bool> running{true}; // the target asked for last
    std::atomic<int> inFlight{0};
};

ProgramAudioRest::ProgramAudioRest(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(&steadyClockMs))
    , switch_(std::make_shared<Switch>())
{
}

ProgramAudioRest::~ProgramAudioRest()
{
    release();
}

void ProgramAudioRest::attach(GstElement* pipeline)
{
    pipeline_ = pipeline;
}

void ProgramAudioRest::release()
{
    pipeline_ = nullptr;
}

bool ProgramAudioRest::isSwitching() const
{
    return switch_->inFlight.load() > 0;
}

void ProgramAudioRest::setGateOpen(int deck, bool open)
{
    if (deck != 0 && deck != 1)
        return;
    gateOpen_[deck] = open;
    if (!open)
        return;
    quietSinceMs_.reset();
    if (resting_)
        switchTo(true);
}

void ProgramAudioRest::forget()
{
    resting_ = false;
    quietSinceMs_.reset();
}

void ProgramAudioRest::service(bool mayRest, bool listening)
{
    if (!pipeline_ || shutDown_)
        return;
    if (!mayRest) {
        quietSinceMs_.reset();
        return;
    }
    if (listening || gateOpen_[0] || gateOpen_[1]) {
        quietSinceMs_.reset();
        if (resting_)
            switchTo(true);
        return;
    }
    const qint64 now = clock_();
    // The hold counts from the first quiet tick, not from the gate closing: quiet first seen at
    // 10000 rests on the first tick at 13000 or later.
    if (!quietSinceMs_)
        quietSinceMs_ = now;
    if (!resting_ && now - *quietSinceMs_ >= kHoldMs)
        switchTo(false);
}

void ProgramAudioRest::switchTo(bool running)
{
    if (!pipeline_ || shutDown_)
        return;
    resting_ = !running;
    qInfo().noquote() << (running ? "PROGRAM_AUDIO wake" : "PROGRAM_AUDIO rest (nothing to play)");
    switch_->running.store(running);
    switch_->inFlight.fetch_add(1);
    auto* held = new std::shared_ptr<Switch>(switch_);
    gst_element_call_async(
        pipeline_,
        [](GstElement* pipeline, gpointer data) {
            // The target is read under the lock instead of being passed along: if a wake is asked
            // for before a queued rest runs, both calls set PLAYING, in whichever order they run.
            Switch& state = **static_cast<std::shared_ptr<Switch>*>(data);
            std::lock_guard lock(state.lock);
            gst_element_set_state(pipeline, state.running.load() ? GST_STATE_PLAYING : GST_STATE_PAUSED);
        },
        held,
        [](gpointer data) {
            auto* state = static_cast<std::shared_ptr<Switch>*>(data);
            (*state)->inFlight.fetch_sub(1);
            delete state;
        });
}
