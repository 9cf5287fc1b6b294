/*
 * Finds how many large GStreamer memory blocks overlapped in time. Tracer hooks note when a block
 * is created and destroyed, and all of them feed one process-wide record that the counter object
 * resets and switches on. The peak is worked out on request by replaying the starts and ends in
 * time order.
 */
#include "support/livepictures.h"

#include <gst/gst.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct CounterTracer
{
    GstTracer parent;
};

struct CounterTracerClass
{
    GstTracerClass parent;
};

// Generates counter_tracer_get_type() and expects the two init functions below under exactly these
// names.
G_DEFINE_TYPE(CounterTracer, counter_tracer, GST_TYPE_TRACER)

void counter_tracer_class_init(CounterTracerClass*) {}
void counter_tracer_init(CounterTracer*) {}

// A block's size is set after the created hook runs, so each block's lifetime is kept and its
// size read when it ends, or when the peak is asked for.
struct Lifetimes
{
    // Guards all fields below: the hooks run on whichever thread creates or frees a block.
    std::mutex lock;
    bool counting = false;
    qint64 minimumBytes = 0;
    std::unordered_map<const GstMiniObject*, GstClockTime> alive;
    std::vector<std::pair<GstClockTime, GstClockTime>> ended; // large blocks only
};

Lifetimes& lifetimes()
{
    static Lifetimes state;
    return state;
}

void created(GObject*, GstClockTime now, GstMiniObject* object)
{
    // The hook reports other mini objects too, such as buffers and caps; only memory blocks matter
    // here.
    if (object->type != GST_TYPE_MEMORY)
        return;
    Lifetimes& state = lifetimes();
    std::lock_guard guard(state.lock);
    if (state.counting)
        state.alive[object] = now;
}

void destroyed(GObject*, GstClockTime now, GstMiniObject* object)
{
    Lifetimes& state = lifetimes();
    std::lock_guard guard(state.lock);
    const auto found = state.alive.find(object);
    // Not recorded at its start, for example because it was created before counting began.
    if (found == state.alive.end())
        return;
    if (qint64(reinterpret_cast<GstMemory*>(object)->maxsize) >= state.minimumBytes)
        state.ended.emplace_back(found->second, now);
    // Must go, since a later block may get the same address.
    state.alive.erase(found);
}

void installHooks()
{
    // A static's initialiser runs once per process, so further counters do not register the hooks
    // again and count blocks twice.
    static const bool installed = [] {
        auto* tracer = static_cast<GstTracer*>(g_object_new(counter_tracer_get_type(), nullptr));
        gst_tracing_register_hook(tracer, "mini-object-created", G_CALLBACK(created));
        gst_tracing_register_hook(tracer, "mini-object-destroyed", G_CALLBACK(destroyed));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

namespace plovis::test {

LivePictureCounter::LivePictureCounter(qint64 minimumBytes)
{
    installHooks();
    Lifetimes& state = lifetimes();
    std::lock_guard guard(state.lock);
    state.counting = true;
    state.minimumBytes = minimumBytes;
    state.alive.clear();
    state.ended.clear();
}

LivePictureCounter::~LivePictureCounter()
{
    Lifetimes& state = lifetimes();
    std::lock_guard guard(state.lock);
    state.counting = false;
    state.alive.clear();
    state.ended.clear();
}

int LivePictureCounter::peak() const
{
    Lifetimes& state = lifetimes();
    std::lock_guard guard(state.lock);
    // +1 at each start, -1 at each end; an end sorts before a start at the same instant.
    std::vector<std::pair<GstClockTime, int>> steps;
    for (const auto& [start, end] : state.ended) {
        steps.emplace_back(start, 1);
        steps.emplace_back(end, -1);
    }
    for (const auto& [object, start] : state.alive) {
        // A block still alive gets no end step, so it counts up to the last instant.
        if (qint64(reinterpret_cast<const GstMemory*>(object)->maxsize) >= state.minimumBytes)
            steps.emplace_back(start, 1);
    }
    // Pairs sort by time, then by step. Lifetimes 0-10, 5-15 and 10-20 give running totals 1, 2,
    // 1, 2, 1, 0 and so a peak of 2.
    std::sort(steps.begin(), steps.end());
    int live = 0, most = 0;
    for (const auto& step : steps)
        most = std::max(most, live += step.second);
    return most;
}

} // namespace plovis::test
