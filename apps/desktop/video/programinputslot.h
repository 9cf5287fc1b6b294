#pragma once

// One input of the program compositor (deck A, deck B, DSK 1, DSK 2): an app sink whose
// samples the slot holds for the compositor tick to borrow. The slot holds the sample on screen
// and the ones that came after it (at most kMaximumWaiting, the oldest dropped beyond): each
// tick moves on by one, so two frames arriving within one tick period (a deck and the tick at
// the same rate, their phases close) are shown on two ticks instead of one being passed over.
// A preroll (after a flush or a seek) drops the waiting ones: they belong to the old position.
//
// Threads: attach, detach, release and the queries on the GUI thread; the app-sink callbacks
// on the sink's streaming thread (they hold the attach lock only to count themselves in and
// out, and the sample lock only to swap the held sample); borrow on the render thread.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class SampleReleaseWorker;

// Frames missing between two samples `step` ns apart with frame duration `duration` ns: none
// unless the step exceeds one and a half frames and is at most 2 s, else the step rounded to
// frames, minus one.
std::uint64_t frameGapsForStep(std::uint64_t step, std::uint64_t duration);

class ProgramInputSlot
{
public:
    explicit ProgramInputSlot(SampleReleaseWorker* releaser);
    ~ProgramInputSlot();
    ProgramInputSlot(const ProgramInputSlot&) = delete;
    ProgramInputSlot& operator=(const ProgramInputSlot&) = delete;

    // Installs the callbacks on the sink; false when another sink or a callback is still in
    // the slot. The caller detached first and checked the compositor's health.
    bool install(GstAppSink* sink);
    bool isAttachedSink(GstAppSink* sink);
    // Removes the callbacks and waits up to timeoutMs (0 allowed) for running callbacks to
    // leave; false (sink and sample kept) when one is still running.
    bool detach(bool releaseHeldSample, int timeoutMs);
    GstAppSink* sink();  // no reference; null when none

    void setAccepting(bool accepting) { accepting_.store(accepting); }
    bool isAccepting() const { return accepting_.load(); }
    // Freezes the slot (accepting off), waits up to timeoutMs for callbacks to leave, then
    // releases the held sample; false after a time-out (the sample is released anyway).
    bool releaseFrame(int timeoutMs);
    // Releases the held sample at once.
    void clearFrame();
    bool hasFrame();

    static constexpr int kMaximumWaiting = 2;

    // Render thread: a new reference to the sample of tick `tick` (null when empty) and the
    // generation. The first borrow of a new tick moves on to the next waiting sample, when
    // there is one; later borrows of the same tick get the same sample. The sample moved on
    // from goes to the release worker, or, with `passedOn`, to the caller, which hands it over
    // together with its own (one wakeup of the worker a tick, not one per release).
    GstSample* borrow(std::uint64_t tick, std::uint64_t* generation, GstSample** passedOn = nullptr);
    std::uint64_t generation();

    // A new reference to the sample the next tick shows first (null when empty), without moving on.
    GstSample* peek();

    std::uint64_t samplesReceived() const { return samplesReceived_.load(); }
    // Samples taken while playing (not prerolls): the first of them is the first played frame.
    std::uint64_t playedSamples() const { return playedSamples_.load(); }
    std::int64_t lastSampleTimeUs() const { return lastSampleTime_.load(); }
    std::uint64_t frameDurationNs() const { return frameDuration_.load(); }
    // Set by the EOS and by a GAP event (a stream that ended before the player's others), cleared
    // by the next sample.
    bool endOfStream() const { return endOfStream_.load(); }
    std::uint64_t frameGaps() const { return frameGaps_.load(); }
    // Callbacks inside the slot now; -1 when the attach lock is busy.
    int callbacksRunningOrBusy();

    // Tests: runs inside every new-sample callback while it is counted in.
    void setCallbackHookForTesting(std::function<void()> hook);

private:
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer self);
    static GstFlowReturn onNewPreroll(GstAppSink* sink, gpointer self);
    static void onEndOfStream(GstAppSink* sink, gpointer self);
    static GstPadProbeReturn onSinkEvent(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstFlowReturn takeSample(GstAppSink* sink, bool preroll);
    bool enter();
    void leave();
    std::vector<GstSample*> takeOut();

    SampleReleaseWorker* releaser_;

    std::mutex sampleLock_;  // guards the five fields below
    GstSample* heldSample_ = nullptr;  // the sample the last tick borrowed, or the first one
    bool heldShown_ = false;           // a tick has borrowed heldSample_
    std::deque<GstSample*> waiting_;   // arrived after heldSample_, oldest first
    std::uint64_t generation_ = 0;
    std::uint64_t lastTick_ = 0;       // the tick that borrowed last

    std::atomic<std::uint64_t> samplesReceived_{0};
    std::atomic<std::uint64_t> playedSamples_{0};
    std::atomic<std::int64_t> lastSampleTime_{0};   // steady clock µs, 0 = never
    std::atomic<std::uint64_t> frameDuration_{0};   // ns, 0 = unknown
    std::atomic<bool> endOfStream_{false};
    std::atomic<std::uint64_t> frameGaps_{0};
    std::uint64_t lastPts_ = GST_CLOCK_TIME_NONE;    // streaming thread only

    std::mutex attachLock_;  // guards the five fields below and the hook
    std::condition_variable callbacksDone_;
    GstAppSink* sink_ = nullptr;
    int callbacksRunning_ = 0;
    bool attached_ = false;
    gulong gapProbe_ = 0;  // on the sink's pad, 0 = none
    std::function<void()> hook_;

    std::atomic<bool> accepting_{true};
};
