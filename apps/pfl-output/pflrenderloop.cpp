/*
 * Plays a shared PFL ring on one PulseAudio device from a single thread that drives the libpulse
 * main loop by hand. Start-up runs in fixed phases, each waiting in runUntil: connect the context,
 * ask for the device's channel map, connect the stream. After that the loop waits for room in the
 * server's buffer, has the ring reader fill it and stamps a heartbeat. The parent's descriptor is
 * polled together with the server's, so its end breaks any of these waits and counts as success.
 * PulseSession owns the libpulse objects and releases them on every return.
 */
#include "pflrenderloop.h"

#include "libs/pfl-ring/pflringreader.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <vector>

namespace {

using namespace plovis;

constexpr std::int64_t kBufferNs = 40000000;          // the device buffer the stream asks for
constexpr std::int64_t kMinimumRequestNs = 10000000;   // the server asks for more in 10 ms steps
constexpr std::int64_t kWaitNs = 100000000;            // one wait at most, then the checks again
constexpr std::int64_t kWatchdogNs = 2000000000;       // no buffer delivered for this long fails
// Added to the buffer length when a stop is drained, so the faded end has time to leave the
// server.
constexpr std::int64_t kStopDrainMarginNs = 20000000;
constexpr std::int64_t kConnectTimeoutNs = 4000000000; // below the controller's 5 s start limit

// Counts whole frames first and then multiplies by the frame size, so the result never splits a
// frame. At 48 kHz, 40 ms of stereo is 1920 frames of 8 bytes, 15360 bytes.
std::size_t bytesForNs(std::int64_t ns, int channels)
{
    return std::size_t(ns * kPflSampleRate / 1000000000) * std::size_t(channels) * sizeof(float);
}

// The server's descriptors plus the parent's pidfd in one poll, so the loop wakes for whichever
// comes first.
struct ParentWatch
{
    int descriptor = -1;
    // Set by pollWithParent and never cleared, so each later check still sees that the parent has
    // ended.
    bool ended = false;
    // The combined list, refilled on each poll; as a member it keeps its storage between polls.
    std::vector<pollfd> descriptors;
};

// Installed as the main loop's poll function. libpulse hands over its own array, which has no room
// for another entry, so the poll runs on a copy with the parent's descriptor at the end.
int pollWithParent(pollfd* ufds, unsigned long nfds, int timeout, void* userdata)
{
    auto* watch = static_cast<ParentWatch*>(userdata);
    watch->descriptors.assign(ufds, ufds + nfds);
    if (watch->descriptor >= 0)
        watch->descriptors.push_back(pollfd{watch->descriptor, POLLIN, 0});
    int ready = poll(watch->descriptors.data(), nfds_t(watch->descriptors.size()), timeout);
    if (ready < 0)
        return ready;
    // libpulse reads the events from its own array, so they are copied back; the parent's extra
    // entry is left out.
    for (unsigned long i = 0; i < nfds; ++i)
        ufds[i].revents = watch->descriptors[i].revents;
    // Any event counts, errors included. The parent is taken off the count because libpulse does
    // not know that entry: if only the parent woke the poll, the result is 0.
    if (watch->descriptor >= 0 && watch->descriptors.back().revents != 0) {
        watch->ended = true;
        --ready;
    }
    return ready;
}

// Owns the loop, context and stream. Members start null and are filled one by one, so the
// destructor copes with a start-up that stopped at any point. It releases them in reverse order,
// since the stream needs its context and the context needs the loop.
class PulseSession
{
public:
    ~PulseSession()
    {
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    // One turn of the loop, waiting at most timeoutNs. False when the loop itself failed.
    bool iterate(std::int64_t timeoutNs)
    {
        // libpulse takes microseconds. The clamp turns a negative wait into 0 rather than
        // libpulse's endless wait, and limits a long one to 100 ms so that the callers' checks run
        // again.
        const int timeoutUs = int(std::clamp<std::int64_t>(timeoutNs / 1000, 0, kWaitNs / 1000));
        return pa_mainloop_prepare(loop, timeoutUs) >= 0 && pa_mainloop_poll(loop) >= 0
            && pa_mainloop_dispatch(loop) >= 0;
    }

    // Reads the context's last error, so it has to be called before another libpulse call can
    // replace it.
    std::int32_t contextFailure() const { return pflSoundServerFailure(pa_context_errno(context)); }

    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    ParentWatch watch;
};

// Filled by the query callbacks, which run inside the loop's dispatch on this same thread, so no
// locking is needed.
struct SinkQuery
{
    bool done = false;
    // Separate from done, because a query can finish without having delivered a usable device.
    bool found = false;
    pa_channel_map map{};
    QByteArray defaultSink;
};

// Runs the loop until done() holds, the parent ends, the deadline passes or the loop fails.
// 0 when done, 1 when the parent ended, else a result code.
template <typename Done>
std::int32_t runUntil(PulseSession& session, Done done)
{
    const std::int64_t deadline = monotonicNanoseconds() + kConnectTimeoutNs;
    while (!done()) {
        if (session.watch.ended)
            return 1;
        const std::int64_t now = monotonicNanoseconds();
        if (now >= deadline)
            return kPflResultTimeout;
        if (!session.iterate(std::min(kWaitNs, deadline - now)))
            return kPflResultFailed;
    }
    // The parent may end in the same turn that satisfies done(); its end takes precedence.
    return session.watch.ended ? 1 : 0;
}

// The reference is dropped at once because completion is read from query.done, not from the
// operation; the context keeps its own reference while the request is pending. A null operation
// means the request could not be sent.
std::int32_t awaitQuery(PulseSession& session, pa_operation* operation, const SinkQuery& query)
{
    if (!operation)
        return session.contextFailure();
    pa_operation_unref(operation);
    return runUntil(session, [&] { return query.done; });
}

// The channel map of the device (the default sink for "@system-default"). A result code, or
// 0 with *map filled.
std::int32_t deviceChannelMap(PulseSession& session, const QByteArray& device, pa_channel_map* map)
{
    SinkQuery query;
    QByteArray name = device;
    // A null name stands for the default sink, whose real name must be fetched first because the
    // map is looked up by name.
    if (device.isNull()) {
        pa_operation* operation = pa_context_get_server_info(
            session.context,
            [](pa_context*, const pa_server_info* info, void* userdata) {
                auto* q = static_cast<SinkQuery*>(userdata);
                if (info && info->default_sink_name)
                    q->defaultSink = QByteArray(info->default_sink_name);
                q->done = true;
            },
            &query);
        if (const std::int32_t result = awaitQuery(session, operation, query); result != 0)
            return result;
        if (query.defaultSink.isEmpty())
            return pflSoundServerFailure(PA_ERR_NOENTITY);
        name = query.defaultSink;
        // Cleared for the second query, which would otherwise count as finished before its answer
        // came.
        query.done = false;
    }
    pa_operation* operation = pa_context_get_sink_info_by_name(
        session.context, name.constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
            auto* q = static_cast<SinkQuery*>(userdata);
            // The callback runs once with the sink and once more with eol set. An unknown name
            // gives only an error end, so done is set while found stays false.
            if (eol != 0) {
                q->done = true;
                return;
            }
            if (info && pa_channel_map_valid(&info->channel_map)) {
                q->map = info->channel_map;
                q->found = true;
            }
        },
        &query);
    if (const std::int32_t result = awaitQuery(session, operation, query); result != 0)
        return result;
    if (!query.found)
        return pflSoundServerFailure(PA_ERR_NOENTITY);
    *map = query.map;
    return 0;
}

// True when no channel of the map is a speaker: the sound server connects nothing of a stereo
// stream to such a device (the raw channels of a professional interface), so the stream takes
// the device's own map and the pair is written to its channels by number.
bool hasNoSpeakerPositions(const pa_channel_map& map)
{
    // One position outside the AUX range is enough for false. Eight channels AUX0 to AUX7 give
    // true, while a map with front left among them gives false. An empty map gives false as well.
    for (unsigned i = 0; i < map.channels; ++i) {
        if (map.map[i] < PA_CHANNEL_POSITION_AUX0 || map.map[i] > PA_CHANNEL_POSITION_AUX31)
            return false;
    }
    return map.channels > 0;
}

bool streamFailed(pa_stream* stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

bool contextFailed(pa_context* context)
{
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

} // namespace

// Puts the error number into the low 16 bits of the base: PA_ERR_NOENTITY, 5, gives 0x80FA0005. A
// number below 1 is raised to 1, so a failure without a recorded error still has a code. The top
// bit makes each result negative, which callers rely on to tell failure from success.
std::int32_t pflSoundServerFailure(int pulseError)
{
    return std::int32_t(kPflResultSoundServerBase | (std::uint32_t(std::max(pulseError, 1)) & 0xFFFFu));
}

// The limit leaves room for both channels of the pair: a request of 14 on 8 channels gives 6, so
// the pair lands on channels 6 and 7 counted from 0.
int effectivePflChannelOffset(int requestedOffset, int deviceChannels)
{
    if (requestedOffset <= 0 || deviceChannels <= 2)
        return 0;
    return std::min(std::clamp(requestedOffset, 0, 14), deviceChannels - 2);
}

// Early returns are frequent here and need no clean-up of their own, since session releases what
// was created. Inside, a wait result of 1 means that the parent ended, which is reported as
// success.
std::int32_t renderSharedPflStream(PflSharedBlock& block, const PflRenderOptions& options)
{
    PulseSession session;
    session.watch.descriptor = options.parentDescriptor;
    session.loop = pa_mainloop_new();
    if (!session.loop)
        return kPflResultFailed;
    // Has to precede the first turn of the loop, or the parent would go unwatched during the
    // connection.
    pa_mainloop_set_poll_func(session.loop, pollWithParent, &session.watch);
    session.context = pa_context_new(pa_mainloop_get_api(session.loop), "orvane-pfl-output");
    if (!session.context)
        return kPflResultFailed;
    if (pa_context_connect(session.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return session.contextFailure();
    // Failure also ends the wait, so a refused connection is reported at once instead of running
    // into the timeout; the check after the wait tells the two apart.
    std::int32_t result = runUntil(session, [&] {
        return pa_context_get_state(session.context) == PA_CONTEXT_READY || contextFailed(session.context);
    });
    if (result == 1)
        return kPflResultOk;
    if (result != 0)
        return result;
    if (contextFailed(session.context))
        return session.contextFailure();

    const QByteArray device = options.device == QLatin1String("@system-default") ? QByteArray()
                                                                                 : options.device.toUtf8();
    // Stereo unless a pair above 1/2 was asked for on a device with more channels, or the
    // device's channels are not speakers.
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_channel_map deviceMap;
    result = deviceChannelMap(session, device, &deviceMap);
    if (result == 1)
        return kPflResultOk;
    if (result != 0)
        return result;
    const int offset = effectivePflChannelOffset(options.channelOffset, deviceMap.channels);
    // A mono device keeps the stereo map, and the server mixes the pair down. When the device's
    // own map is taken it has at least two channels, so the pair always fits.
    if (offset > 0 || (deviceMap.channels >= 2 && hasNoSpeakerPositions(deviceMap)))
        map = deviceMap;
    const int channels = map.channels;
    const std::size_t frameBytes = std::size_t(channels) * sizeof(float);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kPflSampleRate, std::uint8_t(channels)};

    session.stream = pa_stream_new(session.context, "EDIT PFL", &spec, &map);
    if (!session.stream)
        return session.contextFailure();
    pa_buffer_attr attributes;
    // The value -1 leaves a field to the server. Only the target length and the request size are
    // chosen here; fragsize concerns recording alone.
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(bytesForNs(kBufferNs, channels));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(bytesForNs(kMinimumRequestNs, channels));
    attributes.fragsize = std::uint32_t(-1);
    // ADJUST_LATENCY makes the target length cover the device's latency too. The two timing flags
    // keep the latency estimate used below current. DONT_MOVE holds the stream on this device,
    // whose channel map and offset were used to set it up.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_playback(session.stream, device.isNull() ? nullptr : device.constData(), &attributes, flags,
                                   nullptr, nullptr)
        < 0)
        return session.contextFailure();
    result = runUntil(session, [&] {
        return pa_stream_get_state(session.stream) == PA_STREAM_READY || streamFailed(session.stream);
    });
    if (result == 1)
        return kPflResultOk;
    if (result != 0)
        return result;
    if (streamFailed(session.stream))
        return session.contextFailure();

    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(session.stream);
    // The server may grant another length than was asked for. A larger one is used, a smaller one
    // is raised to 1920 frames, 40 ms. A grant of 30720 bytes in stereo is 3840 frames, so
    // bufferNs becomes 80 ms.
    const std::size_t bufferFrames = std::max<std::size_t>(
        granted && granted->tlength != std::uint32_t(-1) ? granted->tlength / frameBytes : 0,
        std::size_t(kBufferNs * kPflSampleRate / 1000000000));
    const std::int64_t bufferNs = std::int64_t(bufferFrames) * 1000000000 / kPflSampleRate;

    // The stream starts on a buffer of silence, as a device buffer would.
    {
        std::size_t bytes = std::min(pa_stream_writable_size(session.stream), bufferFrames * frameBytes);
        bytes -= bytes % frameBytes;
        void* data = nullptr;
        if (bytes > 0 && pa_stream_begin_write(session.stream, &data, &bytes) == 0 && data) {
            // begin_write can change the size it was given, so it is cut to whole frames again.
            bytes -= bytes % frameBytes;
            std::memset(data, 0, bytes);
            if (pa_stream_write(session.stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return session.contextFailure();
        }
    }

    // Without a check function the section counts as intact.
    const auto sectionLost = [&options] { return options.sectionIntact && !options.sectionIntact(); };
    PflRingReader reader;
    std::vector<float> scratch; // the stereo pair before it is spread over a wider device
    if (sectionLost())
        return kPflResultSectionLost;
    std::int64_t lastWrite = monotonicNanoseconds();
    // The heartbeat goes in before the state, so that it is already fresh when Running is set.
    pflStore(block.heartbeatNs, lastWrite);
    pflExchange(block.state, std::uint32_t(PflState::Running));
    bool draining = false;
    std::int64_t drainDeadline = 0;

    for (;;) {
        std::int64_t now = monotonicNanoseconds();
        if (sectionLost())
            return kPflResultSectionLost;
        if (!draining && pflLoad(block.stopRequest) != 0) {
            pflExchange(block.listen, std::uint32_t(0)); // the reader fades out
            draining = true;
            // The loop keeps writing until this deadline so that the fade reaches the device: with
            // a 40 ms buffer, 60 ms after the stop request was seen. The draining flag keeps later
            // turns from moving the deadline.
            drainDeadline = now + bufferNs + kStopDrainMarginNs;
        }
        if (draining && now >= drainDeadline)
            return kPflResultOk;
        // While draining, the wait is shortened to end at the deadline.
        if (!session.iterate(draining ? std::min(kWaitNs, drainDeadline - now) : kWaitNs))
            return kPflResultFailed;
        if (session.watch.ended)
            return kPflResultOk;
        if (contextFailed(session.context) || streamFailed(session.stream))
            return session.contextFailure();

        // Read again because the wait may have taken up to 100 ms, and the render time below is
        // based on it.
        now = monotonicNanoseconds();
        const std::size_t writable = pa_stream_writable_size(session.stream);
        if (writable == std::size_t(-1))
            return session.contextFailure();
        std::size_t frames = std::min(writable / frameBytes, bufferFrames);
        if (frames == 0) {
            // No room is normal between two requests. It becomes a failure only when no write has
            // succeeded for over 2 s.
            if (now - lastWrite > kWatchdogNs)
                return kPflResultTimeout;
            continue;
        }
        // When the first new frame is heard: after what the server still holds.
        std::int64_t queuedNs = 0;
        pa_usec_t latencyUs = 0;
        int negative = 0;
        // The latency is capped at 10 s and turned from microseconds into nanoseconds; a negative
        // one counts as 0. If no timing is available yet, the filled part of the buffer is the
        // estimate: 1920 frames with 480 writable leave 1440, which is 30 ms.
        if (pa_stream_get_latency(session.stream, &latencyUs, &negative) == 0)
            queuedNs = negative ? 0 : std::int64_t(std::min<pa_usec_t>(latencyUs, 10000000)) * 1000;
        else
            queuedNs = std::int64_t(bufferFrames > frames ? bufferFrames - frames : 0) * 1000000000 / kPflSampleRate;

        void* data = nullptr;
        std::size_t bytes = frames * frameBytes;
        if (pa_stream_begin_write(session.stream, &data, &bytes) < 0 || !data)
            return session.contextFailure();
        // The server may offer less than was asked for. A larger offer is not used, since the
        // latency above was worked out for this many frames.
        frames = std::min(frames, bytes / frameBytes);
        bytes = frames * frameBytes;
        if (frames == 0) {
            // Gives back the area taken by begin_write, since nothing will be written to it.
            pa_stream_cancel_write(session.stream);
            continue;
        }
        // Checked again right before the ring is read, because the wait and the server calls lie
        // between this point and the check at the top of the turn.
        if (sectionLost()) {
            pa_stream_cancel_write(session.stream);
            return kPflResultSectionLost;
        }
        auto* out = static_cast<float*>(data);
        if (channels == 2) {
            reader.render(block, out, frames, now + queuedNs);
        } else {
            // Grows only when a larger write comes, so most turns allocate nothing.
            if (scratch.size() < frames * 2)
                scratch.resize(frames * 2);
            reader.render(block, scratch.data(), frames, now + queuedNs);
            // Silences the channels outside the pair.
            std::memset(out, 0, bytes);
            for (std::size_t i = 0; i < frames; ++i) {
                // With 8 channels and offset 2, frame 1 goes to out[10] and out[11].
                out[i * std::size_t(channels) + std::size_t(offset)] = scratch[2 * i];
                out[i * std::size_t(channels) + std::size_t(offset) + 1] = scratch[2 * i + 1];
            }
        }
        if (pa_stream_write(session.stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return session.contextFailure();
        lastWrite = monotonicNanoseconds();
        // Stamped only after a successful write, so the heartbeat stands still when the device
        // stops taking audio.
        pflStore(block.heartbeatNs, lastWrite);
    }
}
