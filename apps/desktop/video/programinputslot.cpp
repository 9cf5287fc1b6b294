/*
 * Passes decoded frames from an app sink's streaming thread to the render thread through a small
 * queue, without copying pixels. Callbacks enter through a counted gate under attachLock_, pull a
 * sample and store it under sampleLock_; borrow then moves the queue on once per tick and hands
 * out extra references. Detaching closes the gate first and then waits for the count to reach
 * zero, so the sink reference is dropped only when no callback is inside. The two locks are never
 * held together. Counters and flags are atomics, so they can be read without either lock.
 */
#include "video/programinputslot.h"

#include "video/samplereleaseworker.h"

#include <gst/video/video.h>

#include <chrono>
#include <utility>
#include <vector>

namespace {

std::int64_t steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The buffer's duration, else one frame of the caps' frame rate; 0 when unknown.
std::uint64_t sampleFrameDuration(GstSample* sample, GstBuffer* buffer)
{
    // A duration of 0 counts as missing. With caps of 30000/1001 the fallback gives 1 s * 1001 /
    // 30000 = 33366666 ns; a rate of 0/1 fails the n > 0 test and ends in 0.
    if (GST_BUFFER_DURATION_IS_VALID(buffer) && GST_BUFFER_DURATION(buffer) > 0)
        return GST_BUFFER_DURATION(buffer);
    GstCaps* caps = gst_sample_get_caps(sample);
    const GstStructure* structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    gint n = 0, d = 0;
    if (structure && gst_structure_get_fraction(structure, "framerate", &n, &d) && n > 0 && d > 0)
        return gst_util_uint64_scale_int(GST_SECOND, d, n);
    return 0;
}

} // namespace

std::uint64_t frameGapsForStep(std::uint64_t step, std::uint64_t duration)
{
    // With 40 ms frames, a step of 60 ms is still jitter and gives 0, while 120 ms gives (120 +
    // 20) / 40 - 1 = 2 missing frames. The zero test also guards the division below.
    if (duration == 0 || step <= duration + duration / 2 || step > 2 * GST_SECOND)
        return 0;
    return (step + duration / 2) / duration - 1;
}

ProgramInputSlot::ProgramInputSlot(SampleReleaseWorker* releaser)
    : releaser_(releaser)
{
}

// Drops the references the slot still owns, on the calling thread. It neither removes callbacks
// nor waits for them, so detach must have succeeded before.
ProgramInputSlot::~ProgramInputSlot()
{
    if (sink_)
        gst_object_unref(sink_);
    if (heldSample_)
        gst_sample_unref(heldSample_);
    for (GstSample* sample : waiting_)
        gst_sample_unref(sample);
}

// After a detach that timed out, sink_ is still set but attached_ is false, so the sink no longer
// counts as attached.
bool ProgramInputSlot::isAttachedSink(GstAppSink* sink)
{
    std::lock_guard lock(attachLock_);
    return sink_ == sink && attached_;
}

GstAppSink* ProgramInputSlot::sink()
{
    std::lock_guard lock(attachLock_);
    return sink_;
}

bool ProgramInputSlot::install(GstAppSink* sink)
{
    {
        std::lock_guard lock(attachLock_);
        // A detach that timed out leaves sink_ set, so installing stays refused until a later
        // detach succeeds.
        if (sink_ || attached_ || callbacksRunning_ > 0)
            return false;
        sink_ = GST_APP_SINK(gst_object_ref(sink));
        attached_ = true;
    }
    // attached_ and accepting_ are both on before the callbacks are set, because the first
    // callback may come at once and would otherwise be refused or have its sample dropped.
    accepting_.store(true);
    GstAppSinkCallbacks callbacks{};
    callbacks.eos = &ProgramInputSlot::onEndOfStream;
    callbacks.new_preroll = &ProgramInputSlot::onNewPreroll;
    callbacks.new_sample = &ProgramInputSlot::onNewSample;
    // The sink gets a bare pointer to this slot and no destroy notice, so the slot must outlive
    // the callbacks.
    gst_app_sink_set_callbacks(sink, &callbacks, this, nullptr);
    if (GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(sink), "sink")) {
        const gulong probe = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &ProgramInputSlot::onSinkEvent,
                                               this, nullptr);
        gst_object_unref(pad);
        std::lock_guard lock(attachLock_);
        gapProbe_ = probe;
    }
    return true;
}

bool ProgramInputSlot::detach(bool releaseHeldSample, int timeoutMs)
{
    GstAppSink* sink = nullptr;
    gulong probe = 0;
    {
        std::lock_guard lock(attachLock_);
        attached_ = false;
        sink = sink_;
        // Taking the probe id out means a second detach after a time-out does not remove the same
        // probe again.
        probe = std::exchange(gapProbe_, 0);
    }
    if (sink) {
        GstAppSinkCallbacks none{};
        gst_app_sink_set_callbacks(sink, &none, nullptr, nullptr);
        if (GstPad* pad = probe != 0 ? gst_element_get_static_pad(GST_ELEMENT(sink), "sink") : nullptr) {
            gst_pad_remove_probe(pad, probe);
            gst_object_unref(pad);
        }
    }
    // From here enter refuses newcomers, so the count can only fall. With a time-out of 0 the
    // predicate is still checked once, and an idle slot detaches successfully.
    std::unique_lock lock(attachLock_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    if (!callbacksDone_.wait_until(lock, deadline, [this] { return callbacksRunning_ == 0; }))
        return false;
    sink = sink_;
    sink_ = nullptr;
    lock.unlock();
    endOfStream_.store(false);
    if (releaseHeldSample)
        clearFrame();
    // The slot's own reference is dropped after the lock is released, since the last unref may
    // dispose of the sink.
    if (sink)
        gst_object_unref(sink);
    return true;
}

// Empties the slot and hands its references to the caller. The generation rises even when nothing
// was held; it does not change when a tick moves on or a sample arrives, so a new value means the
// slot was emptied in between.
std::vector<GstSample*> ProgramInputSlot::takeOut()
{
    std::lock_guard lock(sampleLock_);
    std::vector<GstSample*> samples(waiting_.begin(), waiting_.end());
    waiting_.clear();
    if (heldSample_)
        samples.push_back(std::exchange(heldSample_, nullptr));
    heldShown_ = false;
    ++generation_;
    return samples;
}

void ProgramInputSlot::clearFrame()
{
    const std::vector<GstSample*> samples = takeOut();
    releaser_->release(samples.data(), int(samples.size()));
}

bool ProgramInputSlot::releaseFrame(int timeoutMs)
{
    // Accepting goes off before the wait, so callbacks that enter later drop their sample, and one
    // that had already passed the check can finish storing before clearFrame empties the slot. It
    // stays off until setAccepting or install turns it on.
    accepting_.store(false);
    bool left = true;
    {
        std::unique_lock lock(attachLock_);
        left = callbacksDone_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                       [this] { return callbacksRunning_ == 0; });
    }
    clearFrame();
    return left;
}

bool ProgramInputSlot::hasFrame()
{
    std::lock_guard lock(sampleLock_);
    return heldSample_ != nullptr || !waiting_.empty();
}

// With A held and shown and B, C waiting, tick 8 passes A on and returns B, a second borrow in
// tick 8 returns B again, tick 9 returns C, and tick 10 repeats C because nothing waits.
GstSample* ProgramInputSlot::borrow(std::uint64_t tick, std::uint64_t* generation, GstSample** passedOn)
{
    GstSample* passed = nullptr;
    GstSample* borrowed = nullptr;
    {
        std::lock_guard lock(sampleLock_);
        if (tick != lastTick_) {
            // A held frame no tick has shown yet is shown first.
            if (heldShown_ && !waiting_.empty()) {
                passed = heldSample_;
                heldSample_ = waiting_.front();
                waiting_.pop_front();
            }
            heldShown_ = heldSample_ != nullptr;
            lastTick_ = tick;
        }
        if (generation)
            *generation = generation_;
        borrowed = heldSample_ ? gst_sample_ref(heldSample_) : nullptr;
    }
    // The tick still holds the sample it composed last, so this is rarely the last reference;
    // when it is, the frame goes back to its pool off the render thread.
    if (passedOn)
        *passedOn = passed;
    else if (passed)
        releaser_->release(passed);
    return borrowed;
}

GstSample* ProgramInputSlot::peek()
{
    std::lock_guard lock(sampleLock_);
    return heldSample_ ? gst_sample_ref(heldSample_) : nullptr;
}

std::uint64_t ProgramInputSlot::generation()
{
    std::lock_guard lock(sampleLock_);
    return generation_;
}

int ProgramInputSlot::callbacksRunningOrBusy()
{
    // Never blocks: a caller that only wants to report the state gets -1 instead of waiting for
    // the lock.
    std::unique_lock lock(attachLock_, std::try_to_lock);
    return lock.owns_lock() ? callbacksRunning_ : -1;
}

void ProgramInputSlot::setCallbackHookForTesting(std::function<void()> hook)
{
    std::lock_guard lock(attachLock_);
    hook_ = std::move(hook);
}

// Testing attached_ and counting in happen under one lock, so detach either sees the callback in
// the count or has already turned it away. Each true result needs exactly one leave.
bool ProgramInputSlot::enter()
{
    std::lock_guard lock(attachLock_);
    if (!attached_)
        return false;
    ++callbacksRunning_;
    return true;
}

void ProgramInputSlot::leave()
{
    {
        std::lock_guard lock(attachLock_);
        --callbacksRunning_;
    }
    callbacksDone_.notify_all();
}

GstFlowReturn ProgramInputSlot::onNewSample(GstAppSink* sink, gpointer self)
{
    return static_cast<ProgramInputSlot*>(self)->takeSample(sink, false);
}

GstFlowReturn ProgramInputSlot::onNewPreroll(GstAppSink* sink, gpointer self)
{
    return static_cast<ProgramInputSlot*>(self)->takeSample(sink, true);
}

void ProgramInputSlot::onEndOfStream(GstAppSink*, gpointer self)
{
    auto* slot = static_cast<ProgramInputSlot*>(self);
    if (!slot->enter())
        return;
    slot->endOfStream_.store(true);
    slot->leave();
}

// A stream that ends before the others of its player never brings its EOS here: playbin holds
// it until every stream has ended and sends GAP events meanwhile. Pictures have stopped as the
// file says, which is an end for this input until the next frame comes.
GstPadProbeReturn ProgramInputSlot::onSinkEvent(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    // The event is passed on in all cases; the probe only watches.
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_GAP)
        return GST_PAD_PROBE_OK;
    auto* slot = static_cast<ProgramInputSlot*>(self);
    if (!slot->enter())
        return GST_PAD_PROBE_OK;
    slot->endOfStream_.store(true);
    slot->leave();
    return GST_PAD_PROBE_OK;
}

GstFlowReturn ProgramInputSlot::takeSample(GstAppSink* sink, bool preroll)
{
    if (!enter())
        return GST_FLOW_FLUSHING;
    std::function<void()> hook;
    {
        std::lock_guard lock(attachLock_);
        // The hook is copied and run without the lock, so it can block while other threads still
        // use the attach state.
        hook = hook_;
    }
    if (hook)
        hook();
    GstSample* sample = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
    if (!sample) {
        leave();
        return GST_FLOW_EOS;
    }
    endOfStream_.store(false);
    // A frozen slot still pulls the sample and returns OK, so the stream keeps flowing while its
    // pictures are discarded.
    if (!accepting_.load()) {
        gst_sample_unref(sample);
        leave();
        return GST_FLOW_OK;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const std::uint64_t duration = buffer ? sampleFrameDuration(sample, buffer) : 0;
    frameDuration_.store(duration);
    const std::uint64_t pts = buffer ? GST_BUFFER_PTS(buffer) : GST_CLOCK_TIME_NONE;
    // A preroll or a missing timestamp forgets the last position, so the jump of a seek is not
    // counted as lost frames. Steps backwards add nothing either.
    if (preroll || !GST_CLOCK_TIME_IS_VALID(pts)) {
        lastPts_ = GST_CLOCK_TIME_NONE;
    } else {
        if (GST_CLOCK_TIME_IS_VALID(lastPts_) && lastPts_ < pts)
            frameGaps_.fetch_add(frameGapsForStep(pts - lastPts_, duration));
        lastPts_ = pts;
    }
    std::vector<GstSample*> dropped;
    {
        std::lock_guard lock(sampleLock_);
        // A reference to the slot's pointer itself, so the exchange below replaces the newest
        // sample in place, whether it is held or waiting. heldShown_ stays as it was, and a
        // preroll already on screen is not shown as a new frame.
        GstSample*& newest = waiting_.empty() ? heldSample_ : waiting_.back();
        if (!heldSample_) {
            heldSample_ = sample;
            heldShown_ = false;
        } else if (gst_sample_get_buffer(newest) == buffer) {
            // The sink plays the frame it prerolled: the same picture, not a frame of its own.
            dropped.push_back(std::exchange(newest, sample));
        } else {
            // The held sample stays on screen until the next tick that moves on, so a seek causes
            // no empty tick.
            if (preroll) {
                dropped.assign(waiting_.begin(), waiting_.end());
                waiting_.clear();
            }
            waiting_.push_back(sample);
            // With A held and B, C waiting, the arrival of D drops B and leaves C, D. The held
            // sample is never dropped here.
            while (int(waiting_.size()) > kMaximumWaiting) {
                dropped.push_back(waiting_.front());
                waiting_.pop_front();
            }
        }
    }
    // Unreferencing can free a frame, so it happens outside sampleLock_, where borrow would have
    // to wait for it.
    for (GstSample* old : dropped)
        gst_sample_unref(old);
    samplesReceived_.fetch_add(1);
    if (!preroll)
        playedSamples_.fetch_add(1);
    lastSampleTime_.store(steadyMicroseconds());
    leave();
    return GST_FLOW_OK;
}
