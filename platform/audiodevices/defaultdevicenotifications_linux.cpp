/*
 * Reports default sink and source changes over one libpulse connection. open() starts the loop's
 * thread and waits for the connection; subscribe() then stores the callback and asks for server
 * events. An event does not say which default moved, so it triggers a server info query, whose
 * answer is compared with the last known names and reported only where it differs. The owner's
 * requests block in waitLocked, which the pulse callbacks wake by setting a flag and signalling
 * the loop.
 */
#include "platform/audiodevices/defaultdevicenotifications.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace plovis::platform {
namespace {

// One server connection on a threaded main loop. The loop's thread runs every pulse callback
// with the loop lock held; the owner's thread takes the same lock for each request, so the
// members below are only touched under it.
class PulseDefaultDeviceNotifications final : public DefaultDeviceNotifications
{
public:
    explicit PulseDefaultDeviceNotifications(pa_threaded_mainloop* mainLoop)
        : loop(mainLoop)
    {
    }

    ~PulseDefaultDeviceNotifications() override
    {
        if (running) {
            pa_threaded_mainloop_lock(loop);
            callback = {};
            if (context) {
                pa_context_set_subscribe_callback(context, nullptr, nullptr);
                pa_context_set_state_callback(context, nullptr, nullptr);
                pa_context_disconnect(context);
            }
            pa_threaded_mainloop_unlock(loop);
            // Stopping joins the loop's thread, which needs the lock to finish, so the lock must
            // be released first.
            pa_threaded_mainloop_stop(loop);
        }
        // No loop thread is left here, so no lock is needed. The state callback is cleared again
        // for a context whose loop was never started.
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_free(loop);
    }

    bool open(int timeoutMs) override
    {
        // An open() that fails after making its context keeps it, so a retry needs a new object.
        if (context)
            return false;
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "orvane default device watch");
        if (!context)
            return false;
        pa_context_set_state_callback(context, &contextStateChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        if (pa_threaded_mainloop_start(loop) < 0)
            return false;
        running = true;
        pa_threaded_mainloop_lock(loop);
        // The connection may be ready before the lock is taken; waitLocked tests the flags before
        // it sleeps, so that signal is not missed.
        waitLocked(timeoutMs, [this] { return contextReady || contextFailed; });
        ready = contextReady && !contextFailed;
        pa_threaded_mainloop_unlock(loop);
        return ready;
    }

    QString currentDefaultRenderDevice() override
    {
        if (!ready)
            return QString();
        pa_threaded_mainloop_lock(loop);
        answered = false;
        if (pa_operation* operation = pa_context_get_server_info(context, &serverInfoAnswered, this)) {
            waitLocked(kAnswerTimeoutMs, [this] { return answered || contextFailed; });
            pa_operation_unref(operation);
        }
        const QString sink = answered ? lastSink : QString();
        pa_threaded_mainloop_unlock(loop);
        return sink;
    }

    bool subscribe(Callback changeCallback) override
    {
        if (!ready || !changeCallback)
            return false;
        pa_threaded_mainloop_lock(loop);
        subscribeDone = false;
        subscribeOk = false;
        // Stored before the request because waiting gives up the lock: an event may be handled,
        // and the callback run, before subscribe() returns.
        callback = std::move(changeCallback);
        pa_context_set_subscribe_callback(context, &serverEvent, this);
        if (pa_operation* operation = pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, &subscribed, this)) {
            waitLocked(kAnswerTimeoutMs, [this] { return subscribeDone || contextFailed; });
            pa_operation_unref(operation);
        }
        const bool ok = subscribeDone && subscribeOk && !contextFailed;
        if (ok) {
            // A change between the first query and the subscription would otherwise go unseen.
            requestChangeCheck();
        } else {
            callback = {};
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
        }
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }

    void unsubscribe() override
    {
        if (!running)
            return;
        // The loop's thread holds this lock while it runs the callback, so getting it means no
        // call is in progress. A query still on its way then finds callback empty and reports
        // nothing.
        pa_threaded_mainloop_lock(loop);
        callback = {};
        if (context)
            pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_threaded_mainloop_unlock(loop);
    }

private:
    static constexpr int kAnswerTimeoutMs = 5000;

    // Waits on the loop (lock held) until done() or timeoutMs have passed.
    template <typename Done>
    void waitLocked(int timeoutMs, Done done)
    {
        timedOut = false;
        // Milliseconds become microseconds, 5000 to 5000000; the cast before the multiplication
        // keeps large timeouts from overflowing an int.
        pa_time_event* timer = pa_context_rttime_new(
            context, pa_rtclock_now() + pa_usec_t(std::max(0, timeoutMs)) * 1000, &waitTimedOut, this);
        // Waiting releases the lock so that the loop's thread can run callbacks, and takes it
        // again on waking. A signal may belong to something else, so the conditions are tested
        // each time. Without a timer nothing would bound the wait, so it is skipped.
        while (!done() && !timedOut && timer)
            pa_threaded_mainloop_wait(loop);
        // Freed under the lock, so it cannot fire later and set timedOut during the next wait.
        if (timer)
            pa_threaded_mainloop_get_api(loop)->time_free(timer);
    }

    void requestChangeCheck()
    {
        // Dropping the reference does not cancel the query; its answer still reaches
        // serverInfoChanged.
        if (pa_operation* operation = pa_context_get_server_info(context, &serverInfoChanged, this))
            pa_operation_unref(operation);
    }

    static QString nameOrEmpty(const char* name) { return name ? QString::fromUtf8(name) : QString(); }

    static void contextStateChanged(pa_context* c, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            self->contextReady = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->contextFailed = true;
            break;
        default:
            break;
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void waitTimedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        self->timedOut = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void serverInfoAnswered(pa_context*, const pa_server_info* info, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        if (info) {
            // These names are the baseline for serverInfoChanged: a sink returned to the owner
            // here is not reported again as a change.
            self->lastSink = nameOrEmpty(info->default_sink_name);
            self->lastSource = nameOrEmpty(info->default_source_name);
            self->known = true;
        }
        self->answered = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void subscribed(pa_context*, int success, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        self->subscribeOk = success != 0;
        self->subscribeDone = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Any change of the server's settings; which default moved is learnt from a fresh query.
    static void serverEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        // The type also carries new, change or remove bits, so only the facility bits are
        // compared.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER && self->callback)
            self->requestChangeCheck();
    }

    static void serverInfoChanged(pa_context*, const pa_server_info* info, void* userData)
    {
        auto* self = static_cast<PulseDefaultDeviceNotifications*>(userData);
        if (!info || !self->callback)
            return;
        const QString sink = nameOrEmpty(info->default_sink_name);
        const QString source = nameOrEmpty(info->default_source_name);
        // Without a baseline both defaults are reported, even empty ones, which would otherwise
        // equal the empty initial names. Later, two quick events that both find b after a cause
        // one call: the first stores b, the second sees no difference.
        const bool firstAnswer = !self->known;
        self->known = true;
        if (firstAnswer || sink != self->lastSink) {
            self->lastSink = sink;
            self->callback({AudioDataFlow::Render, AudioDeviceRole::Console, sink});
        }
        if (firstAnswer || source != self->lastSource) {
            self->lastSource = source;
            if (self->callback)
                self->callback({AudioDataFlow::Capture, AudioDeviceRole::Console, source});
        }
    }

    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool running = false;
    // Written by open() and read without the lock, only on the owner's thread. It stays true when
    // the connection drops later; contextFailed ends the waits then.
    bool ready = false;
    bool contextReady = false;
    bool contextFailed = false;
    bool timedOut = false;
    bool answered = false;
    bool subscribeDone = false;
    bool subscribeOk = false;
    bool known = false;
    QString lastSink;
    QString lastSource;
    Callback callback;
};

} // namespace

std::unique_ptr<DefaultDeviceNotifications> createDefaultDeviceNotifications()
{
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return nullptr;
    return std::make_unique<PulseDefaultDeviceNotifications>(loop);
}

} // namespace plovis::platform
