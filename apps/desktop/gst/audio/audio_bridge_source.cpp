/*
 * Receives PCM that a sender queued on a named bridge channel and pushes it into a GStreamer
 * pipeline as a live source. Starting claims the channel as its only receiver; the streaming
 * thread then loops in create, which waits for data, cuts off a chunk, adapts its channel count
 * and turns its absolute due time into running time. The channel's epoch marks one timeline, and a
 * changed epoch makes create flush downstream and open a new segment before the next chunk. The
 * object lock guards settings and the channel pointer, the channel mutex guards the queue, and
 * methods release the first before taking the second.
 */
#include "gst/audio/audio_bridge_source.h"

#include "gst/audio/audio_bridge_channel_p.h"
#include "gst/audio/elementregistration_p.h"

#include <QDebug>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

using namespace plovis::gstaudio;

GST_DEBUG_CATEGORY_EXTERN(plovis_audio_bridge_debug);
#define GST_CAT_DEFAULT plovis_audio_bridge_debug

// PROP_0 is a placeholder because GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_CHANNEL, PROP_BUFFER_TIME, PROP_LATENCY_TIME, PROP_CHANNELS, PROP_SENDING };

#define DEFAULT_CHANNEL "default"
// Both times are in nanoseconds: at most 200 ms of queued sound by default, and 10 ms of delivery
// latency.
#define DEFAULT_BUFFER_TIME 200000000
#define DEFAULT_LATENCY_TIME 10000000
#define DEFAULT_CHANNELS 2

static const char* kBusyError = "PROGRAM audio channel already has a receiver";
static const char* kTimelineError = "PROGRAM audio output has no valid timeline";
static const char* kSegmentError = "Could not reset the PROGRAM audio input after a playback segment change";

// Kept as a C++ object behind a pointer, because GObject allocates the instance as raw memory and
// would run no constructors for the string, shared pointer and atomic in it. A non-null channel is
// what the other methods take as "started".
struct PlovisAudioSourceState
{
    std::string channelName = DEFAULT_CHANNEL;            // object lock
    BridgeChannelPtr channel;                             // object lock; set while started
    std::uint64_t bufferTime = DEFAULT_BUFFER_TIME;       // ns, object lock
    std::uint64_t latencyTime = DEFAULT_LATENCY_TIME;     // ns, object lock
    std::uint32_t channels = DEFAULT_CHANNELS;            // object lock; as set
    std::uint32_t runningChannels = DEFAULT_CHANNELS;     // object lock; fixed at start
    // The channel's name while started: set at start, read by the streaming thread for its
    // reports without a copy per chunk ("channel" cannot change while a channel is held).
    std::string runningName = DEFAULT_CHANNEL;
    // Atomic because it is read under different locks: the wait for data checks it under the
    // channel mutex, the wait for PLAYING under the base class's live lock.
    std::atomic<bool> flushing{false};
    // Compared with the epoch of each new chunk. It means something only once hasDelivered is
    // true, so the first chunk after a start cannot be mistaken for a timeline change, whatever
    // its epoch.
    std::uint64_t lastDeliveredEpoch = 0;                 // streaming thread
    bool hasDelivered = false;                            // streaming thread
};

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));

// G_DEFINE_TYPE declares a static pointer named after the type prefix; this define shortens it to
// parent_class, which finalize and query use to chain up.
#define plovis_audio_source_parent_class parent_class
G_DEFINE_TYPE(PlovisAudioSource, plovis_audio_source, GST_TYPE_PUSH_SRC)

static void plovis_audio_source_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_audio_source_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_audio_source_finalize(GObject* object);
static GstCaps* plovis_audio_source_get_caps(GstBaseSrc* src, GstCaps* filter);
static gboolean plovis_audio_source_start(GstBaseSrc* src);
static gboolean plovis_audio_source_stop(GstBaseSrc* src);
static gboolean plovis_audio_source_unlock(GstBaseSrc* src);
static gboolean plovis_audio_source_unlock_stop(GstBaseSrc* src);
static gboolean plovis_audio_source_query(GstBaseSrc* src, GstQuery* query);
static GstFlowReturn plovis_audio_source_create(GstPushSrc* src, GstBuffer** buffer);

static void plovis_audio_source_class_init(PlovisAudioSourceClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSrcClass* base_src_class = GST_BASE_SRC_CLASS(klass);
    GstPushSrcClass* push_src_class = GST_PUSH_SRC_CLASS(klass);

    gobject_class->set_property = plovis_audio_source_set_property;
    gobject_class->get_property = plovis_audio_source_get_property;
    gobject_class->finalize = plovis_audio_source_finalize;

    // MUTABLE_READY documents that these belong to the time before the stream runs. The setter
    // still accepts them later, with the effect noted at each case.
    const auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY);
    g_object_class_install_property(
        gobject_class, PROP_CHANNEL,
        g_param_spec_string("channel", "Channel", "PROGRAM PCM channel", DEFAULT_CHANNEL, flags));
    // The upper bound stays one below G_MAXUINT64, since that value is GST_CLOCK_TIME_NONE and
    // would read as "no time" in a latency reply.
    g_object_class_install_property(
        gobject_class, PROP_BUFFER_TIME,
        g_param_spec_uint64("buffer-time", "Buffer time", "Maximum queued PCM time in nanoseconds", 1,
                            G_MAXUINT64 - 1, DEFAULT_BUFFER_TIME, flags));
    g_object_class_install_property(
        gobject_class, PROP_LATENCY_TIME,
        g_param_spec_uint64("latency-time", "Latency time", "Delivery latency in nanoseconds", 0, G_MAXUINT64 - 1,
                            DEFAULT_LATENCY_TIME, flags));
    g_object_class_install_property(
        gobject_class, PROP_CHANNELS,
        g_param_spec_uint("channels", "Channels", "Interleaved float channels delivered", 1, 16, DEFAULT_CHANNELS,
                          flags));
    g_object_class_install_property(
        gobject_class, PROP_SENDING,
        g_param_spec_boolean("sending", "Sending", "A sender is attached to the started channel", FALSE,
                             GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "PROGRAM PCM receiver", "Source/Audio",
                                          "Waits for real PCM without fabricating silence or discarding queued audio",
                                          "Orvane");

    base_src_class->get_caps = GST_DEBUG_FUNCPTR(plovis_audio_source_get_caps);
    base_src_class->start = GST_DEBUG_FUNCPTR(plovis_audio_source_start);
    base_src_class->stop = GST_DEBUG_FUNCPTR(plovis_audio_source_stop);
    base_src_class->unlock = GST_DEBUG_FUNCPTR(plovis_audio_source_unlock);
    base_src_class->unlock_stop = GST_DEBUG_FUNCPTR(plovis_audio_source_unlock_stop);
    base_src_class->query = GST_DEBUG_FUNCPTR(plovis_audio_source_query);
    push_src_class->create = GST_DEBUG_FUNCPTR(plovis_audio_source_create);
}

static void plovis_audio_source_init(PlovisAudioSource* src)
{
    // Allocated here and deleted in finalize, so the other methods can use the state without a
    // null check.
    src->state = new PlovisAudioSourceState;
    // Being live keeps the source from producing in PAUSED and makes the base class maintain
    // live_running, which isPlaying and waitUntilPlaying depend on.
    gst_base_src_set_live(GST_BASE_SRC(src), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(src), GST_FORMAT_TIME);
    // The base class must not stamp buffers by arrival time, because create already sets the
    // running time at which each chunk is due.
    gst_base_src_set_do_timestamp(GST_BASE_SRC(src), FALSE);
}

static void plovis_audio_source_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(object);
    PlovisAudioSourceState* state = src->state;
    GST_OBJECT_LOCK(src);
    switch (prop_id) {
    case PROP_CHANNEL:
        // The name is ignored while a channel is held, so it keeps matching the channel in use. A
        // null string selects the default name.
        if (!state->channel) {
            const char* name = g_value_get_string(value);
            state->channelName = name ? name : DEFAULT_CHANNEL;
        }
        break;
    case PROP_BUFFER_TIME:
        // The channel gets its queue limit from this value in start, so a change made while
        // running limits the queue only from the next start.
        state->bufferTime = g_value_get_uint64(value);
        break;
    case PROP_LATENCY_TIME:
        state->latencyTime = g_value_get_uint64(value);
        break;
    case PROP_CHANNELS:
        // The caps are fixed at start; a change while running is taken at the next start.
        state->channels = g_value_get_uint(value);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
    GST_OBJECT_UNLOCK(src);
}

static void plovis_audio_source_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(object);
    PlovisAudioSourceState* state = src->state;
    GST_OBJECT_LOCK(src);
    switch (prop_id) {
    case PROP_CHANNEL:
        g_value_set_string(value, state->channelName.c_str());
        break;
    case PROP_BUFFER_TIME:
        g_value_set_uint64(value, state->bufferTime);
        break;
    case PROP_LATENCY_TIME:
        g_value_set_uint64(value, state->latencyTime);
        break;
    case PROP_CHANNELS:
        g_value_set_uint(value, state->channels);
        break;
    case PROP_SENDING: {
        // The copied pointer keeps the channel alive after the object lock is dropped, even if
        // stop lets go of it meanwhile. This case returns directly, since a break would unlock the
        // object lock a second time.
        BridgeChannelPtr channel = state->channel;
        GST_OBJECT_UNLOCK(src);
        bool sending = false;
        if (channel) {
            std::lock_guard lock(channel->mutex);
            sending = channel->sender != nullptr;
        }
        g_value_set_boolean(value, sending);
        return;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
    GST_OBJECT_UNLOCK(src);
}

static void plovis_audio_source_finalize(GObject* object)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(object);
    // Freed before chaining up, because the instance itself must not be touched after the parent's
    // finalize has run.
    delete src->state;
    src->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

// GStreamer wants a channel-mask on raw audio of more than two channels. Mask 0 declares them
// unpositioned, so 16 channels count as separate tracks rather than a speaker layout; mono and
// stereo go without a mask.
static GstCaps* bridgeCaps(std::uint32_t channels)
{
    if (channels <= 2) {
        return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, 48000,
                                   "channels", G_TYPE_INT, gint(channels), "layout", G_TYPE_STRING, "interleaved",
                                   nullptr);
    }
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, 48000,
                               "channels", G_TYPE_INT, gint(channels), "channel-mask", GST_TYPE_BITMASK,
                               guint64(0), "layout", G_TYPE_STRING, "interleaved", nullptr);
}

static GstCaps* plovis_audio_source_get_caps(GstBaseSrc* base, GstCaps* filter)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(base);
    GST_OBJECT_LOCK(src);
    // While started, the count fixed at start answers, so a "channels" change from 2 to 8 in
    // mid-stream cannot renegotiate caps that create does not yet produce.
    const std::uint32_t channels = src->state->channel ? src->state->runningChannels : src->state->channels;
    GST_OBJECT_UNLOCK(src);
    GstCaps* caps = bridgeCaps(channels);
    if (filter) {
        // Intersecting with the filter first keeps the asking peer's order of preference. The
        // result may be empty when the peer wants another format.
        GstCaps* intersection = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = intersection;
    }
    return caps;
}

// Gives up the receiver's claim: used by stop, and by start when downstream refuses the caps. The
// flag, the weak reference and the reset change under one lock, so no other thread sees a
// half-detached channel. Waiters are woken after the mutex is free, so they do not block on it at
// once.
static void detachReceiver(BridgeChannel& channel)
{
    {
        std::lock_guard lock(channel.mutex);
        channel.receiving = false;
        g_weak_ref_set(&channel.receiverElement, nullptr);
        resetChannel(channel);
    }
    channel.wake.notify_all();
}

static gboolean plovis_audio_source_start(GstBaseSrc* base)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(base);
    PlovisAudioSourceState* state = src->state;
    GST_OBJECT_LOCK(src);
    BridgeChannelPtr channel = acquireChannel(state->channelName);
    // Settings are copied under the object lock and used from the copies, so the channel mutex is
    // not taken inside it.
    const std::uint64_t bufferTime = state->bufferTime;
    const std::uint32_t channels = state->channels;
    GST_OBJECT_UNLOCK(src);

    {
        std::lock_guard lock(channel->mutex);
        if (channel->receiving) {
            channel.reset();
        } else {
            // The claim is made in the same critical section as the test of "receiving", so two
            // sources starting together cannot both take the channel. The reset drops what was
            // queued before this receiver existed.
            resetChannel(*channel);
            channel->maxQueuedTime = bufferTime;
            channel->receiving = true;
            // A weak reference, so the channel does not keep the element alive.
            g_weak_ref_set(&channel->receiverElement, src);
        }
    }
    if (!channel) {
        postElementError(GST_ELEMENT(src), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, kBusyError);
        return FALSE;
    }

    GstCaps* caps = bridgeCaps(channels);
    GstPad* pad = GST_BASE_SRC_PAD(base);
    // An unlinked pad has no peer to ask and is accepted. With a peer, a refusal fails the start
    // here rather than on the first buffer, and the claim is undone so that another receiver can
    // start.
    const bool accepted = !gst_pad_is_linked(pad) || gst_pad_peer_query_accept_caps(pad, caps);
    gst_caps_unref(caps);
    if (!accepted) {
        detachReceiver(*channel);
        return FALSE;
    }

    GST_OBJECT_LOCK(src);
    // From here on the element counts as started: create, query and get_caps switch to the channel
    // and to the running values.
    state->channel = channel;
    state->runningChannels = channels;
    state->runningName = state->channelName;
    GST_OBJECT_UNLOCK(src);
    state->flushing.store(false);
    // Makes the first chunk go out without a downstream flush, even if its epoch differs from the
    // last one of an earlier run.
    state->hasDelivered = false;
    return TRUE;
}

static gboolean plovis_audio_source_stop(GstBaseSrc* base)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(base);
    PlovisAudioSourceState* state = src->state;
    state->flushing.store(true);
    GST_OBJECT_LOCK(src);
    // Taken out under the lock and detached after it. A create call still running holds its own
    // copy, so the channel's mutex stays valid for it.
    BridgeChannelPtr channel = std::move(state->channel);
    state->channel.reset();
    GST_OBJECT_UNLOCK(src);
    if (channel)
        detachReceiver(*channel);
    return TRUE;
}

static gboolean plovis_audio_source_unlock(GstBaseSrc* base)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(base);
    GST_OBJECT_LOCK(src);
    BridgeChannelPtr channel = src->state->channel;
    GST_OBJECT_UNLOCK(src);
    if (!channel) {
        // Without a channel no create call can be waiting on one, so raising the flag is enough.
        src->state->flushing.store(true);
        return TRUE;
    }
    {
        // Set under the channel mutex so a waiting create cannot miss it.
        std::lock_guard lock(channel->mutex);
        src->state->flushing.store(true);
    }
    channel->wake.notify_all();
    return TRUE;
}

// Lowers the flag again once the base class has finished its flush; until then create returns
// FLUSHING on entry.
static gboolean plovis_audio_source_unlock_stop(GstBaseSrc* base)
{
    PLOVIS_AUDIO_SOURCE(base)->state->flushing.store(false);
    return TRUE;
}

// Adds two times without wrapping and stops at G_MAXUINT64 - 1, one short of GST_CLOCK_TIME_NONE.
// With b = 10, an a of limit - 5 gives limit, not a tiny wrapped number.
static std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t limit = G_MAXUINT64 - 1;
    return (a > limit || b > limit - a) ? limit : a + b;
}

static gboolean plovis_audio_source_query(GstBaseSrc* base, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY)
        return GST_BASE_SRC_CLASS(parent_class)->query(base, query);
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(base);
    GST_OBJECT_LOCK(src);
    const std::uint64_t latency = src->state->latencyTime;
    const std::uint64_t buffer = src->state->bufferTime;
    BridgeChannelPtr channel = src->state->channel;
    GST_OBJECT_UNLOCK(src);
    // Stays 0 while no channel is held, so a query before start reports only this element's own
    // figures.
    std::uint64_t senderLatency = 0;
    if (channel) {
        std::lock_guard lock(channel->mutex);
        senderLatency = channel->senderLatency;
    }
    // The minimum is what a sink must wait, the maximum what can be queued. With 10 ms latency, a
    // 200 ms buffer and a sender at 20 ms the reply is 30 ms and 220 ms. The inner max keeps
    // maximum >= minimum when the buffer is set shorter than the latency.
    gst_query_set_latency(query, TRUE, saturatingAdd(latency, senderLatency),
                          saturatingAdd(std::max(latency, buffer), senderLatency));
    return TRUE;
}

// Monotonic time for the report windows, so a change of the system's wall clock neither stretches
// nor cuts one.
static std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Per-channel delivery statistics, one log line per window (10 s after trouble, else 60 s).
static void recordDelivery(PlovisAudioSource* src, BridgeChannel& channel, std::int64_t lateness)
{
    GST_OBJECT_LOCK(src);
    const std::uint64_t latencyTime = src->state->latencyTime;
    GST_OBJECT_UNLOCK(src);

    std::lock_guard lock(channel.mutex);
    const std::uint64_t budget = saturatingAdd(latencyTime, channel.senderLatency);
    ++channel.chunks;
    // A budget beyond the signed range would turn negative in the cast, so no chunk counts as late
    // then. With 10 ms latency and 20 ms from the sender, a chunk 31 ms past its due time is late
    // and one at exactly 30 ms is not.
    if (budget < std::uint64_t(G_MAXINT64) ? lateness > std::int64_t(budget) : false)
        ++channel.lateChunks;
    channel.maxLateness = std::max(channel.maxLateness, lateness);
    // Sampled after takeChunk has subtracted this chunk, so these figures show what is still
    // waiting behind it.
    channel.minQueuedBytes = std::min(channel.minQueuedBytes, channel.queuedBytes);
    channel.maxQueuedBytes = std::max(channel.maxQueuedBytes, channel.queuedBytes);
    const std::int64_t now = steadyNowNs();
    // Zero marks a window not yet begun, so the first chunk opens it.
    if (channel.windowStart == 0)
        channel.windowStart = now;
    const bool warning = channel.lateChunks > 0 || channel.overflowClears > 0;
    // One quiet report after a warning also comes after 10 s, which shows early that the trouble
    // has ended; from then on the period is 60 s.
    const std::int64_t period = (warning || channel.lastReportWarning) ? 10000000000LL : 60000000000LL;
    if (now - channel.windowStart < period)
        return;
    // Bytes per millisecond of queued sound: stereo gives 2 * 48000 * 4 / 1000 = 384, so 7680
    // bytes read as 20 ms.
    const double bytesPerMs = double(channel.channelCount) * 48000.0 * 4.0 / 1000.0;
    const QString line = QStringLiteral("PROGRAM_AUDIO_DELIVERY %1 chunks=%2 late=%3 maxLateMs=%4 budgetMs=%5 "
                                        "overflowClears=%6 queueMs=%7..%8")
                             .arg(QString::fromStdString(src->state->runningName))
                             .arg(channel.chunks)
                             .arg(channel.lateChunks)
                             .arg(QString::number(double(channel.maxLateness) / 1e6, 'f', 1))
                             .arg(QString::number(double(budget) / 1e6, 'f', 1))
                             .arg(channel.overflowClears)
                             .arg(QString::number(double(channel.minQueuedBytes) / bytesPerMs, 'f', 0))
                             .arg(QString::number(double(channel.maxQueuedBytes) / bytesPerMs, 'f', 0));
    if (warning)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
    channel.lastReportWarning = warning;
    channel.windowStart = now;
    channel.overflowClears = 0;
    channel.chunks = 0;
    channel.lateChunks = 0;
    channel.maxLateness = 0;
    // The largest value, so that the next window's first sample becomes its minimum.
    channel.minQueuedBytes = ~std::uint64_t(0);
    channel.maxQueuedBytes = 0;
}

// Copies C input channels into N output channels (mono feeds 1 and 2, extra outputs silent).
static GstBuffer* convertChannels(GstBuffer* chunk, std::uint32_t inChannels, std::uint32_t outChannels)
{
    GstMapInfo in;
    if (!gst_buffer_map(chunk, &in, GST_MAP_READ))
        return nullptr;
    // Four bytes per float: 7680 bytes of stereo are 960 frames. The caller keeps ownership of the
    // input chunk, also when null is returned.
    const gsize frames = in.size / (4 * inChannels);
    GstBuffer* converted = gst_buffer_new_allocate(nullptr, frames * outChannels * 4, nullptr);
    GstMapInfo out;
    if (!converted || !gst_buffer_map(converted, &out, GST_MAP_WRITE)) {
        gst_buffer_unmap(chunk, &in);
        if (converted)
            gst_buffer_unref(converted);
        return nullptr;
    }
    const float* source = reinterpret_cast<const float*>(in.data);
    float* target = reinterpret_cast<float*>(out.data);
    // Zeroing the target first is what silences outputs without an input. From 2 to 16 channels, 8
    // bytes per frame are copied and the other 14 samples stay 0; from 16 to 2, only the first two
    // inputs survive.
    std::memset(target, 0, out.size);
    const std::uint32_t copied = std::min(inChannels, outChannels);
    for (gsize f = 0; f < frames; ++f) {
        const float* frameIn = source + f * inChannels;
        float* frameOut = target + f * outChannels;
        if (inChannels == 1) {
            frameOut[0] = frameIn[0];
            if (outChannels > 1)
                frameOut[1] = frameIn[0];
        } else {
            std::memcpy(frameOut, frameIn, copied * sizeof(float));
        }
    }
    gst_buffer_unmap(converted, &out);
    gst_buffer_unmap(chunk, &in);
    // Only flags and timestamps are carried over, since the samples have just been written.
    // Without this the chunk would lose its due time and its DISCONT mark.
    gst_buffer_copy_into(converted, chunk, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                         gsize(-1));
    return converted;
}

// Takes the next chunk (at most 960 frames) off the channel; mutex held by the caller.
static GstBuffer* takeChunk(BridgeChannel& channel)
{
    const std::uint64_t bytesPerFrame = std::uint64_t(4) * channel.channelCount;
    GstBuffer* front = channel.queue.front();
    const std::uint64_t size = gst_buffer_get_size(front);
    const std::uint64_t offset = channel.frontOffset;
    // 3840 bytes are 960 float frames of one channel, 20 ms at 48 kHz. A stereo buffer of 1024
    // frames (8192 bytes) leaves as 7680 bytes and then as 512.
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(channel.channelCount) * 3840, size - offset);
    GstBuffer* chunk = nullptr;
    // An untouched buffer that fits is handed over whole, along with the queue's reference, so
    // frontOffset stays 0 and nothing is copied.
    if (offset == 0 && n == size) {
        chunk = front;
        channel.queue.pop_front();
    } else {
        // Shares the memory but carries no flags or times, which are therefore set by hand below.
        // On failure the queue is left as it was.
        chunk = gst_buffer_copy_region(front, GST_BUFFER_COPY_MEMORY, offset, n);
        if (!chunk)
            return nullptr;
        GST_BUFFER_FLAGS(chunk) = GST_BUFFER_FLAGS(front);
        // The jump lies before the buffer's first sample, so only the first piece may carry the
        // mark.
        if (offset > 0)
            GST_BUFFER_FLAG_UNSET(chunk, GST_BUFFER_FLAG_DISCONT);
        const std::uint64_t startNs = bridgeFramesToNs(offset / bytesPerFrame);
        GST_BUFFER_PTS(chunk) = GST_BUFFER_PTS(front) + startNs;
        GST_BUFFER_DTS(chunk) = GST_CLOCK_TIME_NONE;
        // The difference of two positions counted from the buffer's start, so each piece ends
        // exactly where the next begins and rounding does not add up (a frame lasts 20833.33 ns).
        GST_BUFFER_DURATION(chunk) = bridgeFramesToNs((offset + n) / bytesPerFrame) - startNs;
        channel.frontOffset += n;
        // The queue's reference is dropped only when the last piece is out; the pieces hold their
        // own references to the memory.
        if (channel.frontOffset >= size) {
            gst_buffer_unref(front);
            channel.queue.pop_front();
            channel.frontOffset = 0;
        }
    }
    channel.queuedBytes -= n;
    return chunk;
}

// Flush downstream and open a new segment at `position`, so the ON AIR pipeline drops the old
// timeline at once instead of waiting for it.
static bool restartDownstream(PlovisAudioSource* src, GstClockTime position)
{
    GstPad* pad = GST_BASE_SRC_PAD(src);
    // Both flush events share one sequence number, which tells downstream that they belong to the
    // same flush.
    const guint32 seqnum = gst_util_seqnum_next();
    GstEvent* flushStart = gst_event_new_flush_start();
    gst_event_set_seqnum(flushStart, seqnum);
    if (!gst_pad_push_event(pad, flushStart))
        return false;
    // FALSE leaves the running time as it is: the pipeline's base time has not moved, and chunks
    // are still stamped against it.
    GstEvent* flushStop = gst_event_new_flush_stop(FALSE);
    gst_event_set_seqnum(flushStop, seqnum);
    if (!gst_pad_push_event(pad, flushStop))
        return false;
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    // With start 0, base 0 and rate 1.0 a timestamp equals its running time, so a chunk stamped
    // 2.34 s is due at 2.34 s. The flush discarded the previous segment, so downstream needs this
    // one before any buffer.
    segment.start = 0;
    segment.base = 0;
    segment.rate = 1.0;
    segment.position = position;
    return gst_base_src_new_segment(GST_BASE_SRC(src), &segment) != FALSE;
}

// A snapshot that can be outdated on return. It must be called without the channel mutex, as must
// waitUntilPlaying.
static bool isPlaying(PlovisAudioSource* src)
{
    GstBaseSrc* base = GST_BASE_SRC(src);
    g_mutex_lock(&base->live_lock);
    const bool playing = base->live_running;
    g_mutex_unlock(&base->live_lock);
    return playing;
}

// False when flushing or stopping. The base class signals its live condition under its live lock
// both when it plays and after unlock() raised the flushing flag, so no wake-up is missed.
static bool waitUntilPlaying(PlovisAudioSource* src)
{
    GstBaseSrc* base = GST_BASE_SRC(src);
    g_mutex_lock(&base->live_lock);
    // A loop, because a condition wait may return without a signal.
    while (!base->live_running && !src->state->flushing.load())
        g_cond_wait(&base->live_cond, &base->live_lock);
    // Decided by the flushing flag alone, so a source that is playing but being shut down still
    // reports false.
    const bool playing = !src->state->flushing.load();
    g_mutex_unlock(&base->live_lock);
    return playing;
}

// Delivers one chunk per call. The channel mutex is released for the slow or outward steps
// (waiting for PLAYING, converting, flushing downstream), so after each such stretch the flag, the
// queue or the epoch is checked again before going on.
static GstFlowReturn plovis_audio_source_create(GstPushSrc* push, GstBuffer** buffer)
{
    PlovisAudioSource* src = PLOVIS_AUDIO_SOURCE(push);
    PlovisAudioSourceState* state = src->state;
    GST_OBJECT_LOCK(src);
    BridgeChannelPtr channel = state->channel;
    const std::uint32_t outChannels = state->runningChannels;
    GST_OBJECT_UNLOCK(src);
    if (!channel || state->flushing.load())
        return GST_FLOW_FLUSHING;

    // Remembers across the loop that a chunk was thrown away, so the next one delivered is marked
    // as following a gap.
    bool dropped = false;
    std::unique_lock lock(channel->mutex);
    while (true) {
        channel->wake.wait(lock, [&] { return state->flushing.load() || !channel->queue.empty(); });
        if (state->flushing.load())
            return GST_FLOW_FLUSHING;
        // Paused (the ON AIR sound resting): the base time moves on when it plays again, so a
        // chunk stamped now would be due the whole pause late; it waits on the channel. The
        // base class's live lock is never taken under the channel's (its unlock() takes ours).
        lock.unlock();
        if (!waitUntilPlaying(src))
            return GST_FLOW_FLUSHING;
        lock.lock();
        if (state->flushing.load())
            return GST_FLOW_FLUSHING;
        // The queue may have been emptied while the mutex was free for the PLAYING wait, and
        // takeChunk needs a front buffer.
        if (channel->queue.empty())
            continue;
        // Read under the same lock as the chunk, because the channel's count may change with the
        // next timeline.
        const std::uint32_t inChannels = channel->channelCount;
        GstBuffer* chunk = takeChunk(*channel);
        if (!chunk)
            return GST_FLOW_ERROR;
        // The pending mark is used up by this chunk. If the chunk is then thrown away below,
        // "dropped" carries the mark on.
        bool discont = channel->discontinuityPending;
        channel->discontinuityPending = false;
        // The timeline this chunk was taken from, compared again just before delivery.
        const std::uint64_t epoch = channel->epoch;
        lock.unlock();

        if (outChannels != inChannels) {
            GstBuffer* converted = convertChannels(chunk, inChannels, outChannels);
            gst_buffer_unref(chunk);
            if (!converted)
                return GST_FLOW_ERROR;
            chunk = converted;
        }
        const GstClockTime baseTime = gst_element_get_base_time(GST_ELEMENT(src));
        if (!GST_CLOCK_TIME_IS_VALID(baseTime)) {
            gst_buffer_unref(chunk);
            postElementError(GST_ELEMENT(src), GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, kTimelineError);
            return GST_FLOW_ERROR;
        }
        // With a base time of 5 s, a chunk due at 4.9 s is discarded. The test also keeps the
        // unsigned subtraction of the base time below from wrapping.
        if (GST_BUFFER_PTS(chunk) < baseTime || !isPlaying(src)) {
            // Due before this pipeline started: never playable. Or paused since the wait above:
            // stamped for the old base time (a pause comes with every take gate closed).
            dropped = true;
            gst_buffer_unref(chunk);
            lock.lock();
            continue;
        }
        std::int64_t lateness = 0;
        if (GstClock* clock = gst_element_get_clock(GST_ELEMENT(src))) {
            // Both are absolute clock times, so the chunk's base time must not yet be subtracted.
            // Positive means past due, negative means early; without a clock the lateness stays 0.
            lateness = std::int64_t(gst_clock_get_time(clock)) - std::int64_t(GST_BUFFER_PTS(chunk));
            gst_object_unref(clock);
        }
        recordDelivery(src, *channel, lateness);
        // From absolute to running time: a chunk due at 12.5 s on the clock with a base time of 10
        // s is stamped 2.5 s.
        GST_BUFFER_PTS(chunk) -= baseTime;

        if (state->hasDelivered && epoch != state->lastDeliveredEpoch) {
            if (!restartDownstream(src, GST_BUFFER_PTS(chunk))) {
                gst_buffer_unref(chunk);
                // Events also fail while the pad is being shut down; that is a normal end and
                // posts no error.
                if (state->flushing.load())
                    return GST_FLOW_FLUSHING;
                postElementError(GST_ELEMENT(src), GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, kSegmentError);
                return GST_FLOW_ERROR;
            }
            discont = true;
        }

        lock.lock();
        if (state->flushing.load()) {
            lock.unlock();
            gst_buffer_unref(chunk);
            return GST_FLOW_FLUSHING;
        }
        // Only a chunk whose timeline is still current is delivered. The delivered epoch is
        // recorded here and not after the restart, so if the chunk is discarded instead, the next
        // one restarts downstream for its own timeline.
        if (channel->epoch == epoch) {
            lock.unlock();
            state->hasDelivered = true;
            state->lastDeliveredEpoch = epoch;
            if (discont || dropped)
                GST_BUFFER_FLAG_SET(chunk, GST_BUFFER_FLAG_DISCONT);
            *buffer = chunk;
            return GST_FLOW_OK;
        }
        // A reset happened meanwhile: this chunk belongs to the old timeline.
        gst_buffer_unref(chunk);
    }
}
