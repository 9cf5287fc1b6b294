/*
 * Fetches the server's sinks by running a private libpulse main loop on the calling thread. The
 * function at the end connects, sends the server and sink queries together and pumps the loop
 * until both are answered, the connection fails or the deadline passes. The callbacks run inside
 * pa_mainloop_dispatch on that same thread and leave their findings in one ListRun, so no lock is
 * needed. The list is copied out only once it is complete.
 */
#include "platform/audiodevices/audiodevices.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace plovis::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct ListRun
{
    bool contextReady = false;
    bool contextFailed = false;
    bool serverAnswered = false;
    bool sinksAnswered = false;
    bool sinksFailed = false;
    QString defaultId;
    QList<AudioRenderDevice> devices;
};

void contextStateChanged(pa_context* context, void* userData)
{
    auto* run = static_cast<ListRun*>(userData);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        run->contextReady = true;
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        run->contextFailed = true;
        break;
    default:
        break;
    }
}

void serverInfoReceived(pa_context*, const pa_server_info* info, void* userData)
{
    auto* run = static_cast<ListRun*>(userData);
    if (info && info->default_sink_name)
        run->defaultId = QString::fromUtf8(info->default_sink_name);
    // Set even when info is null: a failed server query then costs only the default id, not the
    // device list.
    run->serverAnswered = true;
}

bool hasNoSpeakerPositions(const pa_channel_map& map)
{
    for (unsigned i = 0; i < map.channels; ++i) {
        if (map.map[i] < PA_CHANNEL_POSITION_AUX0 || map.map[i] > PA_CHANNEL_POSITION_AUX31)
            return false;
    }
    // Front-left and front-right return false at the first channel, aux0 and aux1 get here and
    // give true, and a lone aux0 gives false because 1 < 2.
    return map.channels >= 2;
}

void sinkInfoReceived(pa_context*, const pa_sink_info* info, int endOfList, void* userData)
{
    auto* run = static_cast<ListRun*>(userData);
    // libpulse calls this once for each sink with 0, then a last time without a sink: positive at
    // the end of the list, negative on an error.
    if (endOfList != 0) {
        run->sinksFailed = endOfList < 0;
        run->sinksAnswered = true;
        return;
    }
    if (!info || !info->name || !*info->name)
        return;
    AudioRenderDevice device;
    device.id = QString::fromUtf8(info->name);
    device.name = info->description && *info->description ? QString::fromUtf8(info->description) : device.id;
    device.channels = info->channel_map.channels;
    device.unpositioned = hasNoSpeakerPositions(info->channel_map);
    run->devices.append(device);
}

// Runs the loop until done() or the deadline; false on the deadline or a loop failure.
bool iterateUntil(pa_mainloop* loop, Clock::time_point deadline, const std::function<bool()>& done)
{
    // done() is tested before the deadline, so an answer dispatched at the last moment still
    // counts.
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // The poll timeout is in microseconds and capped at one second so that it fits an int:
        // with 2000000 left it waits at most 1000000, then the loop tests done() and the deadline
        // again.
        if (pa_mainloop_prepare(loop, int(std::min<long long>(left, 1000000))) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

AudioRenderDeviceList listAudioRenderDevices(int timeoutMs)
{
    AudioRenderDeviceList result;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) {
        result.error = QStringLiteral("cannot create the sound server main loop");
        return result;
    }
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "orvane device list");
    if (!context) {
        pa_mainloop_free(loop);
        result.error = QStringLiteral("cannot create the sound server context");
        return result;
    }
    ListRun run;
    // One deadline serves both waits: if connecting takes 1500 of 2000 ms, the queries have 500
    // left.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    pa_context_set_state_callback(context, contextStateChanged, &run);
    const bool connected = pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0
        && iterateUntil(loop, deadline, [&] { return run.contextReady || run.contextFailed; }) && run.contextReady;
    if (!connected) {
        result.error = QStringLiteral("cannot connect to the sound server: %1")
                           .arg(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    } else {
        pa_operation* server = pa_context_get_server_info(context, serverInfoReceived, &run);
        pa_operation* sinks = pa_context_get_sink_info_list(context, sinkInfoReceived, &run);
        const bool answered = server && sinks
            && iterateUntil(loop, deadline,
                            [&] { return (run.serverAnswered && run.sinksAnswered) || run.contextFailed; })
            && !run.contextFailed && !run.sinksFailed;
        if (server)
            pa_operation_unref(server);
        if (sinks)
            pa_operation_unref(sinks);
        if (answered) {
            result.ok = true;
            result.defaultId = run.defaultId;
            result.devices = run.devices;
        } else {
            result.error = QStringLiteral("the sound server did not list its devices");
        }
    }
    // Disconnecting changes the context's state, so the callback goes first. The loop is freed
    // last because the context works through its API.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return result;
}

} // namespace plovis::platform
