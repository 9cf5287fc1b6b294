/*
 * Implements a GstBaseSink that hands each block to a named channel instead of a device. The base
 * class waits until the time from get_times, then render stamps a copy with its clock time and
 * queues it. Start takes the channel and makes the sink its sender; stop or plovisAudioSinkDetach
 * gives it up, and the other methods work on a temporary reference. The object lock guards the
 * channel pointer and the channel's mutex its contents; where both are held, the object lock is
 * taken first.
 */
#include "gst/audio/audio_bridge_sink.h"

#include "gst/audio/audio_bridge_channel_p.h"
#include "gst/audio/elementregistration_p.h"

#include <atomic>
#include <string>

using namespace plovis::gstaudio;

GST_DEBUG_CATEGORY_EXTERN(plovis_audio_bridge_debug);
#define GST_CAT_DEFAULT plovis_audio_bridge_debug

enum { PROP_0, PROP_CHANNEL = 1, PROP_LEAD_TIME = 5 };

#define DEFAULT_CHANNEL "default"
#define DEFAULT_LEAD_TIME 0
#define MAX_LEAD_TIME GST_SECOND

static const char* kFormatError = "PROGRAM audio requires timestamped 48 kHz stereo float PCM";
static const char* kTimestampError = "PROGRAM audio has an invalid playback timestamp";

// The streaming thread and application threads share this state. The atomics are read without a
// lock; bytesPerFrame starts at 8, two channels of 4-byte floats, until set_caps runs. Once
// stopping is set it is never cleared, so a detached sink does not take a channel again.
struct PlovisAudioSinkState
{
    std::atomic<bool> stopping{false};
    std::atomic<std::uint32_t> bytesPerFrame{8};
    std::string channelName = DEFAULT_CHANNEL;  // object lock
    BridgeChannelPtr channel;                   // object lock; set while started
    std::atomic<std::uint64_t> leadTime{DEFAULT_LEAD_TIME};  // ns
};

// The fixed rate matches kBridgeRate, which the time conversions rely on, and F32LE gives the 4
// bytes per sample used in set_caps and render.
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));

// Makes G_DEFINE_TYPE name its static parent class pointer parent_class, as the chained calls
// below expect.
#define plovis_audio_sink_parent_class parent_class
G_DEFINE_TYPE(PlovisAudioSink, plovis_audio_sink, GST_TYPE_BASE_SINK)

static void plovis_audio_sink_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_audio_sink_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_audio_sink_finalize(GObject* object);
static gboolean plovis_audio_sink_send_event(GstElement* element, GstEvent* event);
static gboolean plovis_audio_sink_set_caps(GstBaseSink* sink, GstCaps* caps);
static void plovis_audio_sink_get_times(GstBaseSink* sink, GstBuffer* buffer, GstClockTime* start, GstClockTime* end);
static gboolean plovis_audio_sink_start(GstBaseSink* sink);
static gboolean plovis_audio_sink_stop(GstBaseSink* sink);
static gboolean plovis_audio_sink_event(GstBaseSink* sink, GstEvent* event);
static GstFlowReturn plovis_audio_sink_render(GstBaseSink* sink, GstBuffer* buffer);

static void plovis_audio_sink_class_init(PlovisAudioSinkClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSinkClass* base_sink_class = GST_BASE_SINK_CLASS(klass);

    gobject_class->set_property = plovis_audio_sink_set_property;
    gobject_class->get_property = plovis_audio_sink_get_property;
    gobject_class->finalize = plovis_audio_sink_finalize;

    g_object_class_install_property(
        gobject_class, PROP_CHANNEL,
        g_param_spec_string("channel", "Channel", "PROGRAM PCM channel", DEFAULT_CHANNEL,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));
    // Not limited to a state, so it may change during playback; get_times reads it anew for each
    // block.
    g_object_class_install_property(
        gobject_class, PROP_LEAD_TIME,
        g_param_spec_uint64("lead-time", "Lead time",
                            "Send PCM this long before its play time (nanoseconds); timestamps are kept", 0,
                            MAX_LEAD_TIME, DEFAULT_LEAD_TIME,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_set_static_metadata(element_class, "PROGRAM PCM sender", "Sink/Audio",
                                          "Preserves PCM and playback time across the PROGRAM pipeline boundary",
                                          "Orvane");
    element_class->send_event = GST_DEBUG_FUNCPTR(plovis_audio_sink_send_event);

    base_sink_class->set_caps = GST_DEBUG_FUNCPTR(plovis_audio_sink_set_caps);
    base_sink_class->get_times = GST_DEBUG_FUNCPTR(plovis_audio_sink_get_times);
    base_sink_class->start = GST_DEBUG_FUNCPTR(plovis_audio_sink_start);
    base_sink_class->stop = GST_DEBUG_FUNCPTR(plovis_audio_sink_stop);
    base_sink_class->event = GST_DEBUG_FUNCPTR(plovis_audio_sink_event);
    base_sink_class->render = GST_DEBUG_FUNCPTR(plovis_audio_sink_render);
}

static void plovis_audio_sink_init(PlovisAudioSink* sink)
{
    // GObject allocates the instance as zeroed memory and runs no C++ constructors, so the members
    // that need one live in a separate object, deleted in finalize.
    sink->state = new PlovisAudioSinkState;
    // With sync on, the base class holds each block until its start time, so render is paced by
    // the clock.
    gst_base_sink_set_sync(GST_BASE_SINK(sink), TRUE);
}

static void plovis_audio_sink_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(object);
    PlovisAudioSinkState* state = sink->state;
    switch (prop_id) {
    case PROP_CHANNEL: {
        const char* name = g_value_get_string(value);
        GST_OBJECT_LOCK(sink);
        // A started sink keeps its channel; the new name is used from the next start.
        if (!state->channel)
            state->channelName = name ? name : DEFAULT_CHANNEL;
        GST_OBJECT_UNLOCK(sink);
        break;
    }
    case PROP_LEAD_TIME:
        state->leadTime.store(g_value_get_uint64(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_audio_sink_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(object);
    PlovisAudioSinkState* state = sink->state;
    switch (prop_id) {
    case PROP_CHANNEL:
        GST_OBJECT_LOCK(sink);
        g_value_set_string(value, state->channelName.c_str());
        GST_OBJECT_UNLOCK(sink);
        break;
    case PROP_LEAD_TIME:
        g_value_set_uint64(value, state->leadTime.load());
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_audio_sink_finalize(GObject* object)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(object);
    delete sink->state;
    sink->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

// The copy keeps the channel alive for the caller even if stop or detach takes it out of the state
// meanwhile. It is empty while the sink is not started.
static BridgeChannelPtr takeChannelReference(PlovisAudioSink* sink)
{
    GST_OBJECT_LOCK(sink);
    BridgeChannelPtr channel = sink->state->channel;
    GST_OBJECT_UNLOCK(sink);
    return channel;
}

static gboolean plovis_audio_sink_send_event(GstElement* element, GstEvent* event)
{
    // Read first, because the parent call takes ownership of the event. The latency itself is
    // queried after that call, when the base class has stored the new value.
    const bool latency = GST_EVENT_TYPE(event) == GST_EVENT_LATENCY;
    const gboolean result = GST_ELEMENT_CLASS(parent_class)->send_event(element, event);
    if (latency) {
        PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(element);
        if (BridgeChannelPtr channel = takeChannelReference(sink))
            reportSenderLatency(*channel, gst_base_sink_get_latency(GST_BASE_SINK(sink)), sink);
    }
    return result;
}

static gboolean plovis_audio_sink_set_caps(GstBaseSink* base, GstCaps* caps)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    const int channels = capsChannelCount(caps);
    if (channels == 0)
        return FALSE;
    // Six channels give 24 bytes per frame, for example. A count of 0 has refused the caps above,
    // so render never divides by zero.
    sink->state->bytesPerFrame.store(std::uint32_t(channels) * 4);
    return TRUE;
}

static void plovis_audio_sink_get_times(GstBaseSink* base, GstBuffer* buffer, GstClockTime* start, GstClockTime* end)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // With start left unset the base class does not wait for the clock, and render then reports
    // the missing timestamp as an error.
    if (!GST_CLOCK_TIME_IS_VALID(pts))
        return;
    // With a lead of 200 ms, a PTS of 500 ms starts at 300 ms and a PTS of 100 ms at 0 instead of
    // wrapping. The end moves along with the start, and the buffer keeps its PTS.
    const std::uint64_t lead = sink->state->leadTime.load();
    *start = lead < pts ? pts - lead : 0;
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        *end = *start + GST_BUFFER_DURATION(buffer);
}

static gboolean plovis_audio_sink_start(GstBaseSink* base)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    PlovisAudioSinkState* state = sink->state;
    GST_OBJECT_LOCK(sink);
    // A detached sink still starts successfully but has no channel, so render returns FLUSHING.
    // The check is under the object lock: either it sees stopping, or detach finds the channel set
    // here and releases it.
    if (state->stopping.load()) {
        GST_OBJECT_UNLOCK(sink);
        return TRUE;
    }
    state->channel = acquireChannel(state->channelName);
    BridgeChannelPtr channel = state->channel;
    {
        std::lock_guard lock(channel->mutex);
        // The latest sink to start takes the channel over. From then on the calls of an earlier
        // sender fail the sender check and change nothing.
        channel->sender = sink;
        resetChannel(*channel);
    }
    GST_OBJECT_UNLOCK(sink);
    channel->wake.notify_all();
    // Clears the latency a previous sender left. It locks the channel mutex itself and may post a
    // message, so it must run outside both locks.
    reportSenderLatency(*channel, 0, sink);
    return TRUE;
}

// Of stop and detach, whichever comes first receives the channel; the other gets an empty pointer
// and does nothing.
static BridgeChannelPtr releaseChannel(PlovisAudioSink* sink)
{
    GST_OBJECT_LOCK(sink);
    BridgeChannelPtr channel = std::move(sink->state->channel);
    sink->state->channel.reset();
    GST_OBJECT_UNLOCK(sink);
    return channel;
}

static gboolean plovis_audio_sink_stop(GstBaseSink* base)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    if (BridgeChannelPtr channel = releaseChannel(sink)) {
        // Must precede the detach, since a latency from a sink that is no longer the sender is
        // ignored.
        reportSenderLatency(*channel, 0, sink);
        resetFromSender(*channel, sink, true);
    }
    return TRUE;
}

void plovisAudioSinkDetach(PlovisAudioSink* sink)
{
    // Set before the channel is taken, so a render that already holds a reference sees it when it
    // checks under the channel mutex and drops its block. Unlike stop, this reports no latency.
    sink->state->stopping.store(true);
    if (BridgeChannelPtr channel = releaseChannel(sink))
        resetFromSender(*channel, sink, true);
}

static gboolean plovis_audio_sink_event(GstBaseSink* base, GstEvent* event)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    BridgeChannelPtr channel = takeChannelReference(sink);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_STREAM_START:
    case GST_EVENT_SEGMENT:
        // Done before the base class handles the event, so queued audio of the old stream is gone
        // first. The new epoch also makes a render in progress discard its block. The sink stays
        // the sender.
        if (channel)
            resetFromSender(*channel, sink, false);
        break;
    default:
        break;
    }
    const gboolean result = GST_BASE_SINK_CLASS(parent_class)->event(base, event);
    // The base class may have changed its latency while handling the event; an equal value costs
    // only a comparison.
    if (channel)
        reportSenderLatency(*channel, gst_base_sink_get_latency(base), sink);
    return result;
}

// Works in three steps: check under the mutex that the block is wanted and note the epoch, prepare
// the copy without the mutex, then check again and queue. Resets can therefore happen during the
// preparation without letting an outdated block through.
static GstFlowReturn plovis_audio_sink_render(GstBaseSink* base, GstBuffer* buffer)
{
    PlovisAudioSink* sink = PLOVIS_AUDIO_SINK(base);
    PlovisAudioSinkState* state = sink->state;
    BridgeChannelPtr channel = takeChannelReference(sink);
    // Without a channel upstream is told to stop sending. A missing receiver, in contrast, returns
    // OK below, so the pipeline runs on and the block is dropped.
    if (!channel)
        return GST_FLOW_FLUSHING;
    reportSenderLatency(*channel, gst_base_sink_get_latency(base), sink);

    std::uint64_t epoch = 0;
    {
        std::lock_guard lock(channel->mutex);
        if (state->stopping.load() || channel->sender != sink || !channel->receiving)
            return GST_FLOW_OK;
        epoch = channel->epoch;
    }
    const gsize size = gst_buffer_get_size(buffer);
    if (size == 0)
        return GST_FLOW_OK;
    const std::uint32_t bytesPerFrame = state->bytesPerFrame.load();
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // Only whole frames may enter the queue: in stereo 7680 bytes are 960 frames, while 7684 would
    // end within a frame. Empty blocks have already left above and need no timestamp.
    if (size % bytesPerFrame != 0 || !GST_CLOCK_TIME_IS_VALID(pts)) {
        postElementError(GST_ELEMENT(sink), GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, kFormatError);
        return GST_FLOW_ERROR;
    }
    const std::uint64_t frames = size / bytesPerFrame;

    GST_OBJECT_LOCK(sink);
    // A PTS outside the current segment has no running time and ends in the timestamp error below.
    const GstClockTime running = gst_segment_to_running_time(&base->segment, GST_FORMAT_TIME, pts);
    GST_OBJECT_UNLOCK(sink);
    const GstClockTime baseTime = gst_element_get_base_time(GST_ELEMENT(sink));
    // ~baseTime is the largest 64-bit value less baseTime, so this keeps the sum below
    // GST_CLOCK_TIME_NONE and from wrapping. In 8 bits, base 200 allows a running time up to 54:
    // the sum 254 is still valid, 255 would mean none.
    if (!GST_CLOCK_TIME_IS_VALID(running) || !GST_CLOCK_TIME_IS_VALID(baseTime) || running >= ~baseTime) {
        postElementError(GST_ELEMENT(sink), GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, kTimestampError);
        return GST_FLOW_ERROR;
    }

    GstBuffer* copy = gst_buffer_copy(buffer);  // shares the memory
    if (!copy)
        return GST_FLOW_ERROR;
    // Base time 10 s and running time 2.5 s give 12.5 s on the clock, a value independent of this
    // pipeline's base time. Lead time and latency are not included; the latency travels separately
    // through reportSenderLatency.
    GST_BUFFER_PTS(copy) = baseTime + running;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    // Computed from the frame count, replacing the incoming duration: 960 frames give 20,000,000
    // ns.
    GST_BUFFER_DURATION(copy) = bridgeFramesToNs(frames);

    {
        std::lock_guard lock(channel->mutex);
        // A different epoch means a flush, new segment or other reset came in between, so the
        // block belongs to audio already discarded. The copy is not in the queue yet and must be
        // released here.
        if (state->stopping.load() || channel->sender != sink || !channel->receiving || channel->epoch != epoch) {
            gst_buffer_unref(copy);
            return GST_FLOW_OK;
        }
        // 200 ms of stereo are 76,800 bytes, ten blocks of 7680. The tenth still fits and the
        // eleventh clears the queue, then becomes its first block. An empty queue accepts a block
        // of any size.
        const std::uint64_t limit = bridgeNsToBytes(channel->maxQueuedTime, bytesPerFrame);
        if (channel->queuedBytes > 0 && channel->queuedBytes + size > limit) {
            // The whole backlog goes, never a part of it: a partial cut would splice audio.
            resetChannel(*channel);
            ++channel->overflowClears;
        }
        // The queue holds blocks of one channel count only, so a change drops what was queued in
        // the old layout.
        if (bytesPerFrame / 4 != channel->channelCount) {
            resetChannel(*channel);
            channel->channelCount = bytesPerFrame / 4;
        }
        channel->queuedBytes += size;
        // From here the queue owns the copy; a reset or the channel's destructor releases it if it
        // is still there.
        channel->queue.push_back(copy);
    }
    // Notified after unlocking, so the woken thread does not run straight into a held mutex.
    channel->wake.notify_one();
    return GST_FLOW_OK;
}
