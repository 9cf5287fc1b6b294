/*
 * Resamples audio by tiny rate changes so that it keeps pace with the playback device's clock
 * while the pipeline runs on another. chain checks a buffer's time against the input timeline,
 * gets a rate from updateLoop, resamples, and stamps the result from a separate output timeline;
 * the distance between the two, appliedOffset, is fed back into the loop. Buffers pass unchanged
 * without usable caps, or with neither a sink nor a test rate. After caps, a flush or a restart
 * the next buffer begins a new timeline. One lock guards the stream state and is released before
 * pushing; properties use atomics.
 */
#include "gst/audio/audio_drift_follow.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/audio/kernels/driftfollowloop.h"

#include <gst/audio/audio.h>
#include <gst/audio/gstaudiobasesink.h>

#include <QDebug>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

enum {
    PROP_0,
    PROP_ACTIVE,
    PROP_PPM,
    PROP_ERROR_MS,
    PROP_OFFSET_MS,
    PROP_JUMPS,
    PROP_TEST_PPM,
    PROP_RAW_MS,
    PROP_MEASURE_ONLY,
    PROP_RESPONSE,
    PROP_SYNCED,
    PROP_PROGRESS,
    PROP_UNFILTERED_FRAMES
};

// Shared by the property's default and the state's initial value, so that the two agree.
#define DEFAULT_RESPONSE 30.0

// Two timelines are kept, each a base time plus a count of frames at the nominal rate. Stamping
// from the count instead of adding up durations keeps rounding errors from piling up, and a rate
// change shows as the output count gaining or losing against the input count.
struct PlovisDriftFollowState
{
    std::mutex lock;  // guards everything up to the published values
    GstAudioInfo info;
    // True only with F32LE caps and a resampler made for them; until then chain passes buffers
    // through.
    bool configured = false;
    GstAudioResampler* resampler = nullptr;
    gint inRate = 0;
    gint outRate = 0;
    // How many frames the output count trails the input count because the filter holds input back.
    std::uint64_t maxLatencyFrames = 0;
    bool started = false;
    // Time of the timeline's first input frame; moved along when the input skips, so that base
    // plus count stays the time due next.
    std::uint64_t inputBase = 0;   // ns
    std::uint64_t inputFrames = 0;
    // Signed, because a negative offset carried into a timeline that starts near 0 puts it below
    // 0.
    std::int64_t outputBase = 0;   // ns
    std::uint64_t outputFrames = 0;
    // Input still to drop for a shift back in time: output stamped into time the device has
    // already played would be dropped by the sink and break the sound up.
    std::uint64_t dropFrames = 0;
    // Set at a break in the output and cleared only when a buffer is pushed, so a break followed
    // by dropped output is still announced.
    bool discontPending = false;
    // The search runs once per start even if it finds nothing; going back to READY allows another.
    bool sinkSearched = false;
    // Owned reference, given up on the way to READY or at the latest in finalize.
    GstElement* sink = nullptr;
    DriftFollowLoop loop;
    std::vector<std::uint8_t> zeroBlock;  // only grows
    // Digital silence is counted through without filtering once the resampler's whole history
    // is zero (its output would be zero too). `lag` follows the resampler's position meanwhile:
    // input frames counted beyond the next output's filter position, as the resampler holds
    // them, so the output keeps the rate and the first sound after the silence its frame.
    std::uint64_t silentRun = 0;  // zero input frames since the last sound
    bool countingSilence = false;
    double lag = 0.0;
    std::vector<std::uint8_t> resumeBlock;  // only grows

    // Published: single atomic words, read without the lock.
    std::atomic<bool> active{false};
    std::atomic<double> ppm{0.0};
    std::atomic<double> errorMs{0.0};
    std::atomic<double> offsetMs{0.0};
    std::atomic<double> rawMs{0.0};
    std::atomic<bool> measureOnly{false};
    std::atomic<double> response{DEFAULT_RESPONSE};  // s
    std::atomic<unsigned> jumps{0};
    std::atomic<bool> synced{false};
    std::atomic<double> progress{0.0};
    std::atomic<std::uint64_t> unfilteredFrames{0};
    std::atomic<double> testPpm{std::numeric_limits<double>::quiet_NaN()};  // NaN = not set
};

#define DRIFT_CAPS "audio/x-raw,format=F32LE,rate=[8000,192000],channels=[1,64],layout=interleaved"
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(DRIFT_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(DRIFT_CAPS));

#define plovis_drift_follow_parent_class parent_class
G_DEFINE_TYPE(PlovisDriftFollow, plovis_drift_follow, GST_TYPE_ELEMENT)

static void plovis_drift_follow_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_drift_follow_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_drift_follow_finalize(GObject* object);
static GstStateChangeReturn plovis_drift_follow_change_state(GstElement* element, GstStateChange transition);
static GstFlowReturn plovis_drift_follow_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer);
static gboolean plovis_drift_follow_sink_event(GstPad* pad, GstObject* parent, GstEvent* event);
static gboolean plovis_drift_follow_src_query(GstPad* pad, GstObject* parent, GstQuery* query);

static void plovis_drift_follow_class_init(PlovisDriftFollowClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);

    gobject_class->set_property = plovis_drift_follow_set_property;
    gobject_class->get_property = plovis_drift_follow_get_property;
    gobject_class->finalize = plovis_drift_follow_finalize;

    const auto readable = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    const auto writable = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(
        gobject_class, PROP_ACTIVE,
        g_param_spec_boolean("active", "Active", "Following an audio device clock", FALSE, readable));
    g_object_class_install_property(
        gobject_class, PROP_PPM,
        g_param_spec_double("ppm", "Rate change", "Applied rate change in ppm", -1e6, 1e6, 0.0, readable));
    g_object_class_install_property(
        gobject_class, PROP_ERROR_MS,
        g_param_spec_double("error-ms", "Error", "Filtered offset still to follow (ms)", -1e9, 1e9, 0.0, readable));
    g_object_class_install_property(
        gobject_class, PROP_OFFSET_MS,
        g_param_spec_double("offset-ms", "Offset", "Offset applied so far (ms)", -1e9, 1e9, 0.0, readable));
    g_object_class_install_property(
        gobject_class, PROP_JUMPS,
        g_param_spec_uint("jumps", "Jumps", "Offsets set at once", 0, G_MAXUINT, 0, readable));
    g_object_class_install_property(
        gobject_class, PROP_TEST_PPM,
        g_param_spec_double("test-ppm", "Test rate change", "Fixed rate change without a sink (tests)", -1e6, 1e6,
                            0.0, writable));
    g_object_class_install_property(
        gobject_class, PROP_RAW_MS,
        g_param_spec_double("raw-ms", "Reading", "Last device clock reading minus the PC clock (ms)", -1e12, 1e12,
                            0.0, readable));
    g_object_class_install_property(
        gobject_class, PROP_MEASURE_ONLY,
        g_param_spec_boolean("measure-only", "Measure only", "Read the clocks but change nothing (tests)", FALSE,
                             writable));
    g_object_class_install_property(
        gobject_class, PROP_RESPONSE,
        g_param_spec_double("response", "Response", "Smoothing and loop time in seconds", 0.5, 600.0,
                            DEFAULT_RESPONSE, writable));
    g_object_class_install_property(
        gobject_class, PROP_SYNCED,
        g_param_spec_boolean("synced", "Synced", "The loop has settled after the device started", FALSE, readable));
    g_object_class_install_property(
        gobject_class, PROP_PROGRESS,
        g_param_spec_double("progress", "Progress", "0..1 toward synced (time limit based, 1 when synced)", 0.0, 1.0,
                            0.0, readable));
    g_object_class_install_property(
        gobject_class, PROP_UNFILTERED_FRAMES,
        g_param_spec_uint64("unfiltered-frames", "Unfiltered frames",
                            "Input frames of digital silence counted through without the resampler", 0, G_MAXUINT64,
                            0, readable));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Audio word clock follow", "Filter/Effect/Audio",
                                          "Follows the audio device clock with a smooth rate change", "Orvane");
    element_class->change_state = GST_DEBUG_FUNCPTR(plovis_drift_follow_change_state);
}

static void plovis_drift_follow_init(PlovisDriftFollow* self)
{
    self->state = new PlovisDriftFollowState;
    gst_audio_info_init(&self->state->info);

    self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
    gst_pad_set_chain_function(self->sinkpad, GST_DEBUG_FUNCPTR(plovis_drift_follow_chain));
    gst_pad_set_event_function(self->sinkpad, GST_DEBUG_FUNCPTR(plovis_drift_follow_sink_event));
    // Caps are proxied on both pads, so input and output have the same nominal rate. The rate
    // change is never negotiated: it shows only in how many frames come out.
    GST_PAD_SET_PROXY_CAPS(self->sinkpad);
    GST_PAD_SET_PROXY_ALLOCATION(self->sinkpad);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
    gst_pad_set_query_function(self->srcpad, GST_DEBUG_FUNCPTR(plovis_drift_follow_src_query));
    GST_PAD_SET_PROXY_CAPS(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
}

// Writes atomics only, so a caller does not wait for a buffer in progress; the streaming thread
// picks the values up as it handles buffers.
static void plovis_drift_follow_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisDriftFollowState* state = PLOVIS_DRIFT_FOLLOW(object)->state;
    switch (prop_id) {
    case PROP_TEST_PPM: {
        const double ppm = g_value_get_double(value);
        // NaN switches the test mode off again; beyond the honoured range the rate is clamped.
        state->testPpm.store(std::isnan(ppm) ? ppm : std::clamp(ppm, -kDriftFollowMaxTestPpm, kDriftFollowMaxTestPpm));
        break;
    }
    case PROP_MEASURE_ONLY:
        state->measureOnly.store(g_value_get_boolean(value));
        break;
    case PROP_RESPONSE: {
        const double response = g_value_get_double(value);
        // NaN would pass through std::clamp unchanged, since its comparisons are all false, so it
        // is replaced by the lower limit first.
        state->response.store(std::isnan(response) ? 0.5 : std::clamp(response, 0.5, 600.0));
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

// Each value is read on its own without the lock, so two properties read one after the other can
// belong to different buffers.
static void plovis_drift_follow_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisDriftFollowState* state = PLOVIS_DRIFT_FOLLOW(object)->state;
    switch (prop_id) {
    case PROP_ACTIVE: g_value_set_boolean(value, state->active.load()); break;
    case PROP_PPM: g_value_set_double(value, state->ppm.load()); break;
    case PROP_ERROR_MS: g_value_set_double(value, state->errorMs.load()); break;
    case PROP_OFFSET_MS: g_value_set_double(value, state->offsetMs.load()); break;
    case PROP_JUMPS: g_value_set_uint(value, state->jumps.load()); break;
    case PROP_TEST_PPM: g_value_set_double(value, state->testPpm.load()); break;
    case PROP_RAW_MS: g_value_set_double(value, state->rawMs.load()); break;
    case PROP_MEASURE_ONLY: g_value_set_boolean(value, state->measureOnly.load()); break;
    case PROP_RESPONSE: g_value_set_double(value, state->response.load()); break;
    case PROP_SYNCED: g_value_set_boolean(value, state->synced.load()); break;
    case PROP_PROGRESS: g_value_set_double(value, state->progress.load()); break;
    case PROP_UNFILTERED_FRAMES: g_value_set_uint64(value, state->unfilteredFrames.load()); break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_drift_follow_finalize(GObject* object)
{
    PlovisDriftFollow* self = PLOVIS_DRIFT_FOLLOW(object);
    PlovisDriftFollowState* state = self->state;
    if (state->sink)
        gst_object_unref(state->sink);
    if (state->resampler)
        gst_audio_resampler_free(state->resampler);
    delete state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

// Lock held.
static bool createResampler(PlovisDriftFollowState* state)
{
    // Any earlier resampler goes first, as it was made for other caps. If creation fails the
    // pointer stays null and the element passes buffers through.
    if (state->resampler) {
        gst_audio_resampler_free(state->resampler);
        state->resampler = nullptr;
    }
    const gint rate = GST_AUDIO_INFO_RATE(&state->info);
    // Rates scaled by 100: one step of the output rate is about 0.21 ppm at 48 kHz.
    state->inRate = rate * 100;
    // Starts one step above the input rate, 4800001 against 4800000 at 48000 Hz; chain keeps the
    // two apart in the same way later.
    state->outRate = rate * 100 + 1;
    GstStructure* options = gst_structure_new_empty("plovis-drift-follow");
    gst_audio_resampler_options_set_quality(GST_AUDIO_RESAMPLER_METHOD_KAISER, 6, state->inRate, state->outRate,
                                            options);
    // Interpolating between stored filter phases keeps the table small. With rates this large and
    // almost equal, a full table would need a phase for nearly each step of the output rate.
    gst_structure_set(options, GST_AUDIO_RESAMPLER_OPT_FILTER_MODE, GST_TYPE_AUDIO_RESAMPLER_FILTER_MODE,
                      GST_AUDIO_RESAMPLER_FILTER_MODE_INTERPOLATED, nullptr);
    // The variable rate flag is what lets chain change the ratio from buffer to buffer while the
    // filter history is kept.
    state->resampler = gst_audio_resampler_new(GST_AUDIO_RESAMPLER_METHOD_KAISER,
                                               GST_AUDIO_RESAMPLER_FLAG_VARIABLE_RATE, GST_AUDIO_FORMAT_F32LE,
                                               GST_AUDIO_INFO_CHANNELS(&state->info), state->inRate, state->outRate,
                                               options);
    gst_structure_free(options);
    state->maxLatencyFrames = state->resampler ? gst_audio_resampler_get_max_latency(state->resampler) : 0;
    state->silentRun = 0;
    state->countingSilence = false;
    return state->resampler != nullptr;
}

static std::int64_t nearestNs(double seconds)
{
    return std::int64_t(std::llround(seconds * 1e9));
}

// Lock held. How far the output timeline has moved ahead of the input timeline, in seconds.
static double appliedOffset(const PlovisDriftFollowState* state)
{
    const double rate = GST_AUDIO_INFO_RATE(&state->info);
    // At 48000 Hz and +100 ppm, ten seconds of input (480000 frames) have become 480048 output
    // frames once the latency is taken off, which gives 0.001 s. Frames still to be dropped count
    // as consumed input: 960 of them lower the result by 20 ms at once, so the loop sees a jump
    // back as done from its next step.
    const double output = double(state->outputBase) / 1e9 + double(state->outputFrames) / rate;
    // An early buffer right after a timeline start at 0 moves the input base below zero; its
    // unsigned sum wraps (and unwraps again in `expected`), so it is read back as signed here.
    const double input = double(std::int64_t(state->inputBase)) / 1e9
                         + (double(state->inputFrames) + double(state->dropFrames) - double(state->maxLatencyFrames))
                               / rate;
    return output - input;
}

// Lock held.
static void startTimeline(PlovisDriftFollowState* state, std::uint64_t pts, double offset)
{
    // Needs a resampler. The caller works out `offset` from the old counters before they are
    // zeroed here. A pts of 2 s with an offset of 0.02 s puts the output base at 2.02 s, so what
    // was already followed is not lost.
    state->started = true;
    state->inputBase = pts;
    state->inputFrames = 0;
    state->outputBase = std::int64_t(pts) + nearestNs(offset);
    state->outputFrames = 0;
    state->dropFrames = 0;
    // The history belongs to the previous timeline; left in place, its last sound would run into
    // the first frames of the new one.
    gst_audio_resampler_reset(state->resampler);
    state->maxLatencyFrames = gst_audio_resampler_get_max_latency(state->resampler);
    state->silentRun = 0;
    state->countingSilence = false;
    state->discontPending = true;
}

// Lock held.
static void publishSyncState(PlovisDriftFollowState* state)
{
    // The loop itself may only be touched under the lock, so its state is copied to where
    // get_property can read it without.
    state->synced.store(state->loop.synced());
    state->progress.store(state->loop.progress());
}

static void resetSyncState(PlovisDriftFollowState* state)
{
    state->loop.resetSyncState();
    publishSyncState(state);
}

GstElement* findDownstreamAudioSink(GstPad* srcpad)
{
    // Follows the link from pad to pad, holding one reference at a time, over at most 8 elements.
    // An element with no source pad or with several, such as a tee, ends the search with null, and
    // so does an unlinked pad. A sink wrapped in a bin is not found either, because the bin is
    // what the walk meets.
    GstPad* pad = srcpad ? GST_PAD(gst_object_ref(srcpad)) : nullptr;
    for (int step = 0; step < 8 && pad; ++step) {
        GstPad* peer = gst_pad_get_peer(pad);
        gst_object_unref(pad);
        pad = nullptr;
        if (!peer)
            return nullptr;
        GstElement* element = gst_pad_get_parent_element(peer);
        gst_object_unref(peer);
        if (!element)
            return nullptr;
        // The element's reference passes to the caller, who has to release it.
        if (GST_IS_AUDIO_BASE_SINK(element))
            return element;
        // Pads can be added or removed by other threads, so count and list are read together and
        // the pad is referenced before the lock is let go.
        GST_OBJECT_LOCK(element);
        if (element->numsrcpads == 1)
            pad = GST_PAD(gst_object_ref(element->srcpads->data));
        GST_OBJECT_UNLOCK(element);
        gst_object_unref(element);
    }
    if (pad)
        gst_object_unref(pad);
    return nullptr;
}

static QString elementName(PlovisDriftFollow* self)
{
    gchar* name = gst_object_get_name(GST_OBJECT(self));
    const QString text = QString::fromUtf8(name ? name : "");
    g_free(name);
    return text;
}

static void logStep(PlovisDriftFollow* self, const DriftLoopStep& step, double offsetMs)
{
    const QString name = elementName(self);
    const QString rate = QString::number(step.rate * 1e6, 'f', 1);
    const QString error = QString::number(step.errorSeconds * 1000.0, 'f', 2);
    const QString after = QString::number(step.followSeconds, 'f', 0);
    if (step.events & DriftLoopStep::LostSync)
        qWarning().noquote() << QStringLiteral("Audio word clock follow: %1 no longer synced").arg(name);
    // Tested before Jumped, so a jump made to align the start is logged as information and not
    // also as a warning.
    if (step.events & DriftLoopStep::StartAligned)
        qInfo().noquote() << QStringLiteral("Audio word clock follow: %1 aligned to the device's start (%2 ms)")
                                 .arg(name, QString::number(step.jumpMs, 'f', 1));
    else if (step.events & DriftLoopStep::Jumped)
        qWarning().noquote() << QStringLiteral("Audio word clock follow: %1 set %2 ms at once")
                                    .arg(name, QString::number(step.jumpMs, 'f', 1));
    if (step.events & DriftLoopStep::SyncedByLimit)
        qInfo().noquote() << QStringLiteral("Audio word clock follow: %1 synced after %2 s, time limit (rate %3 ppm, "
                                            "error %4 ms)")
                                 .arg(name, after, rate, error);
    if (step.events & DriftLoopStep::SyncedBySettling)
        qInfo().noquote() << QStringLiteral("Audio word clock follow: %1 synced after %2 s (rate %3 ppm, error %4 ms)")
                                 .arg(name, after, rate, error);
    if (step.events & DriftLoopStep::StatusDue)
        qInfo().noquote() << QStringLiteral("Audio word clock follow: %1 rate %2 ppm, offset %3 ms, error %4 ms")
                                 .arg(name, rate, QString::number(offsetMs, 'f', 2), error);
}

// Lock held. The relative rate to apply to this buffer.
static double updateLoop(PlovisDriftFollow* self, PlovisDriftFollowState* state)
{
    // A test rate wins over the clocks: 250 ppm returns 0.00025 without looking for a sink. The
    // loop is not stepped in this mode, so the synced state is published directly.
    const double testPpm = state->testPpm.load();
    if (!std::isnan(testPpm)) {
        state->active.store(true);
        state->synced.store(true);
        return testPpm * 1e-6;
    }
    if (!state->sinkSearched) {
        state->sinkSearched = true;
        state->sink = findDownstreamAudioSink(self->srcpad);
        if (state->sink) {
            // The sink must not correct the same drift by itself, or its corrections and the rate
            // change here would work against each other.
            g_object_set(state->sink, "slave-method", GST_AUDIO_BASE_SINK_SLAVE_NONE, nullptr);
            gchar* sinkName = gst_object_get_name(GST_OBJECT(state->sink));
            qInfo().noquote() << QStringLiteral("Audio word clock follow: %1 -> %2 (smooth rate change, no 20 ms jumps)")
                                     .arg(elementName(self), QString::fromUtf8(sinkName ? sinkName : ""));
            g_free(sinkName);
        }
    }
    // chain tests for the missing sink as well and then passes the buffer on as it came, so this
    // rate is not applied.
    if (!state->sink)
        return 0.0;

    GstAudioBaseSink* sink = GST_AUDIO_BASE_SINK(state->sink);
    GstClock* pipelineClock = gst_element_get_clock(GST_ELEMENT(self));
    GstClock* deviceClock = nullptr;
    bool running = false;
    // The sink's clock and ring buffer can be replaced by other threads, so they are read under
    // its object lock and the clock is referenced before unlocking. If the pipeline already runs
    // on the sink's own clock there is no drift to follow.
    GST_OBJECT_LOCK(sink);
    if (sink->provided_clock && sink->provided_clock != pipelineClock && sink->ringbuffer) {
        deviceClock = GST_CLOCK(gst_object_ref(sink->provided_clock));
        running = g_atomic_int_get(&sink->ringbuffer->state) == GST_AUDIO_RING_BUFFER_STATE_STARTED;
    }
    GST_OBJECT_UNLOCK(sink);
    // Without two different clocks and a started ring buffer a reading would say nothing about
    // drift. Progress toward synced begins again, but the loop's last rate stays in use, so the
    // sound does not change speed just because the device pauses.
    if (!pipelineClock || !deviceClock || !running) {
        if (pipelineClock)
            gst_object_unref(pipelineClock);
        if (deviceClock)
            gst_object_unref(deviceClock);
        state->active.store(false);
        resetSyncState(state);
        return state->loop.rate();
    }

    DriftLoopInput input;
    // The two clocks are read back to back, because time passing between the readings would count
    // as offset.
    const GstClockTime device = gst_clock_get_time(deviceClock);
    const GstClockTime pipeline = gst_clock_get_time(pipelineClock);
    // Passed along with the reading because a new calibration moves the clock's time without the
    // device having run any differently.
    gst_clock_get_calibration(deviceClock, &input.calibration.internal, &input.calibration.external,
                              &input.calibration.rateNum, &input.calibration.rateDenom);
    gst_object_unref(deviceClock);
    gst_object_unref(pipelineClock);
    // Converted before subtracting: as unsigned values the difference would wrap when the device
    // is behind. Device 5.020 s against pipeline 5.000 s gives +0.020.
    input.rawSeconds = (double(device) - double(pipeline)) / 1e9;
    input.nowSeconds = double(pipeline) / 1e9;
    input.appliedOffsetSeconds = appliedOffset(state);
    // On a new timeline with nothing output yet, appliedOffset() is too high by the whole
    // resampler latency, so the loop is told whether output exists.
    input.haveOutput = state->outputFrames > 0;
    input.measureOnly = state->measureOnly.load();
    input.responseSeconds = state->response.load();
    state->rawMs.store(input.rawSeconds * 1000.0);
    state->active.store(true);

    const DriftLoopStep step = state->loop.step(input);
    if (step.events & DriftLoopStep::Jumped) {
        if (step.jumpNs < 0) {
            // Earlier: skip that much input, the output runs on where the device plays.
            const double rate = GST_AUDIO_INFO_RATE(&state->info);
            // A jump of -20 ms at 48000 Hz makes 960 frames, added to what an earlier jump may
            // still have to drop.
            state->dropFrames += std::uint64_t(std::llround(double(-step.jumpNs) * rate / 1e9));
        } else {
            // Later: the base moves and leaves a hole of that length in the output times, so the
            // next buffer pushed has to carry DISCONT. No samples are inserted.
            state->outputBase += step.jumpNs;
            state->discontPending = true;
        }
        state->jumps.store(state->loop.jumps());
    }
    if (step.controlled) {
        state->errorMs.store(step.errorSeconds * 1000.0);
        // Computed again after the jump above, so the published offset already includes it.
        state->offsetMs.store(appliedOffset(state) * 1000.0);
    }
    publishSyncState(state);
    if (step.events != DriftLoopStep::None)
        logStep(self, step, state->offsetMs.load());
    return step.rate;
}

// Lock held. Frames the resampler must hold beyond an output's filter position before it emits
// that output: its whole filter less the half it starts with after a reset.
static double resamplerNeed(const PlovisDriftFollowState* state)
{
    return double(state->maxLatencyFrames) + 1.0;
}

// F32 samples that are all zero (either sign).
static bool isDigitalSilence(const void* data, std::size_t bytes)
{
    const auto* words = static_cast<const std::uint8_t*>(data);
    // Collects the bits of all samples instead of stopping at the first sound. Without data it
    // stays 0, which counts as silence.
    std::uint32_t any = 0;
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        std::uint32_t word;
        // Copied because a byte pointer into a buffer need not be aligned for 32-bit access.
        std::memcpy(&word, words + i, 4);
        // The mask removes the sign bit, so -0.0 (0x80000000) counts as zero while even the
        // smallest denormal counts as sound.
        any |= word & 0x7fffffffu;
    }
    return any == 0;
}

static GstFlowReturn plovis_drift_follow_chain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    PlovisDriftFollow* self = PLOVIS_DRIFT_FOLLOW(parent);
    PlovisDriftFollowState* state = self->state;
    // A unique_lock, because it has to be released before each push: a push can block in the sink
    // until the audio is due, and latency queries, events and state changes need this lock
    // meanwhile.
    std::unique_lock lock(state->lock);
    if (!state->configured || !state->resampler) {
        lock.unlock();
        return gst_pad_push(self->srcpad, buffer);
    }
    const gint bpf = GST_AUDIO_INFO_BPF(&state->info);
    const std::uint64_t rate = std::uint64_t(GST_AUDIO_INFO_RATE(&state->info));
    const std::uint64_t frames = gst_buffer_get_size(buffer) / std::uint64_t(bpf);
    // Also catches a buffer shorter than one sample frame; neither timeline moves.
    if (frames == 0) {
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }
    // The time the next input frame is due: a base of 2 s and 48000 frames counted at 48000 Hz
    // give 3 s.
    const std::uint64_t expected = state->inputBase + gst_util_uint64_scale(state->inputFrames, GST_SECOND, rate);
    std::uint64_t pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts))
        pts = state->started ? expected : 0;
    const bool gap = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP);
    if (state->started) {
        const std::uint64_t framesNs = gst_util_uint64_scale(frames, GST_SECOND, rate);
        // The longer of stated duration and real length counts, so a duration stated too short
        // cannot make a buffer look older than its samples.
        const std::uint64_t duration =
            GST_BUFFER_DURATION_IS_VALID(buffer) ? std::max<std::uint64_t>(GST_BUFFER_DURATION(buffer), framesNs)
                                                 : framesNs;
        if (pts + duration <= expected + GST_MSECOND) {
            gst_buffer_unref(buffer);  // already consumed
            return GST_FLOW_OK;
        }
        // Silence that overlaps what was already consumed is moved up to the due time, so it does
        // not pull both timelines back as early sound would.
        if (gap && pts + GST_MSECOND < expected)
            pts = expected;
        const std::int64_t shift = std::int64_t(pts) - std::int64_t(expected);
        // Timestamp jitter of up to 1 ms is ignored unless the buffer is marked DISCONT. Otherwise
        // both bases move by the same amount: a hole of 100 ms in the input becomes a hole of 100
        // ms in the output, and appliedOffset, their difference, is unchanged.
        if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT) || std::llabs(shift) > std::int64_t(GST_MSECOND)) {
            state->inputBase += std::uint64_t(shift);
            state->outputBase += shift;
            state->discontPending = true;
        }
    } else {
        // After a flush the old counters are still there, so the offset followed so far carries
        // over. After a fresh start outputFrames is 0 and the offset begins at 0.
        startTimeline(state, pts, state->outputFrames > 0 ? appliedOffset(state) : 0.0);
    }

    const double relativeRate = updateLoop(self, state);
    // Nothing to follow and no test rate: the buffer goes on with its own samples and timestamps.
    if (!state->sink && std::isnan(state->testPpm.load())) {
        lock.unlock();
        return gst_pad_push(self->srcpad, buffer);
    }
    // At 48000 Hz and +50 ppm this gives 4800240 against 4800000. A higher output rate makes more
    // frames from the same input, so at the device's fixed rate they last longer.
    gint outRate = gint(std::llround((1.0 + relativeRate) * double(state->inRate)));
    if (outRate == state->inRate)
        outRate = state->inRate + 1;  // the two rates are never equal
    // Guards the division by outRate below against a relative rate of -1 or less.
    outRate = std::max(outRate, 1);
    if (outRate != state->outRate) {
        state->outRate = outRate;
        gst_audio_resampler_update(state->resampler, state->inRate, outRate, nullptr);
    }
    state->ppm.store(relativeRate * 1e6);

    // Works off a jump back, over several buffers if needed: 960 frames to drop use up two buffers
    // of 480. Moving them from dropFrames to inputFrames keeps appliedOffset the same.
    const std::uint64_t dropped = std::min(state->dropFrames, frames);
    state->dropFrames -= dropped;
    state->inputFrames += dropped;
    if (dropped == frames) {
        state->offsetMs.store(appliedOffset(state) * 1000.0);
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }
    const std::uint64_t kept = frames - dropped;
    const std::size_t keptBytes = std::size_t(kept) * std::size_t(bpf);
    GstMapInfo in{};
    gpointer inData = nullptr;
    if (gap) {
        // The samples of a GAP buffer are not read; zeros stand in for them. New bytes are
        // zero-filled on resize and nothing here writes to the block, so it stays silent.
        if (state->zeroBlock.size() < keptBytes)
            state->zeroBlock.resize(keptBytes, 0);
        inData = state->zeroBlock.data();
    } else {
        if (!gst_buffer_map(buffer, &in, GST_MAP_READ)) {
            gst_buffer_unref(buffer);
            return GST_FLOW_ERROR;
        }
        inData = in.data + std::size_t(dropped) * std::size_t(bpf);
    }
    // Samples are examined as well, since digital silence can arrive without the GAP flag.
    const bool silent = gap || isDigitalSilence(inData, keptBytes);
    const double step = double(state->inRate) / double(state->outRate);  // input frames per output frame
    const double need = resamplerNeed(state);
    // The resampler holds at most its filter and a frame of history: after twice that of
    // silence all of it is zero.
    if (silent && !state->countingSilence && state->silentRun >= 4 * state->maxLatencyFrames + 8) {
        state->countingSilence = true;
        // After each call the next output's position lies less than one step short of what
        // the resampler needs to emit it: the middle of that step.
        state->lag = need - step / 2.0;
    }
    const bool counted = state->countingSilence && silent;
    gpointer resampleIn = inData;
    std::uint64_t resampleFrames = kept;
    gsize outFrames = 0;
    if (counted) {
        // Does by arithmetic what the resampler would do with zeros. With a need of 33, a step of
        // about 1 and a lag of 32.5, 480 frames make 512.5 held: 479 whole steps plus one give 480
        // output frames, and the lag is 32.5 again. The lag stays below need afterwards; if held
        // is still short of need, nothing comes out and the lag just grows.
        const double held = state->lag + double(kept);
        outFrames = held >= need ? gsize((held - need) / step) + 1 : 0;
        state->lag = held - double(outFrames) * step;
        state->unfilteredFrames.fetch_add(kept);
    } else {
        if (state->countingSilence) {
            // Sound again: the resampler starts from zeros and is first given the silent frames
            // it would still hold, so its next output lies where the count left it (within a
            // frame) and the sound keeps its time.
            state->countingSilence = false;
            gst_audio_resampler_reset(state->resampler);
            // Rounded up to whole frames: a lag of 32.5 puts 33 zero frames in front of the sound,
            // so a buffer of 480 is handed over as 513.
            const auto held = std::uint64_t(std::clamp(std::ceil(state->lag), 0.0, need));
            const std::size_t heldBytes = std::size_t(held) * std::size_t(bpf);
            if (state->resumeBlock.size() < heldBytes + keptBytes)
                state->resumeBlock.resize(heldBytes + keptBytes);
            std::memset(state->resumeBlock.data(), 0, heldBytes);
            std::memcpy(state->resumeBlock.data() + heldBytes, inData, keptBytes);
            resampleIn = state->resumeBlock.data();
            resampleFrames = held + kept;
        }
        outFrames = gst_audio_resampler_get_out_frames(state->resampler, resampleFrames);
    }
    // Updated only after the test for counting above, so that test sees the silence of earlier
    // buffers and not this one's.
    state->silentRun = silent ? state->silentRun + kept : 0;
    // A short input can yield no output frame at all; output then stays null and nothing is
    // pushed.
    GstBuffer* output = outFrames > 0 ? gst_buffer_new_allocate(nullptr, outFrames * gsize(bpf), nullptr) : nullptr;
    GstMapInfo out{};
    if (output && !gst_buffer_map(output, &out, GST_MAP_WRITE)) {
        gst_buffer_unref(output);
        output = nullptr;
    }
    gpointer inPlanes[1] = {resampleIn};
    if (counted) {
        // The memory is newly allocated and not zeroed, so counted silence has to be written out.
        if (output) {
            std::memset(out.data, 0, outFrames * gsize(bpf));
            gst_buffer_unmap(output, &out);
        }
    } else if (output) {
        gpointer outPlanes[1] = {out.data};
        gst_audio_resampler_resample(state->resampler, inPlanes, resampleFrames, outPlanes, outFrames);
        gst_buffer_unmap(output, &out);
    } else {
        // Input that yields no output still has to enter the resampler's history, or the next call
        // would go on with a hole.
        gst_audio_resampler_resample(state->resampler, inPlanes, resampleFrames, nullptr, 0);
    }
    // Only now, because the resampler may read straight from the mapped memory. A GAP buffer was
    // never mapped.
    if (!gap)
        gst_buffer_unmap(buffer, &in);
    // Counts this buffer's frames only; zeros put in front when sound resumes were already counted
    // as they arrived.
    state->inputFrames += kept;
    if (!output) {
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }

    const std::uint64_t firstFrame = state->outputFrames;
    // Derived from the total count, so one buffer's end is the next one's start. Three single
    // frames at 48000 Hz end at 62500 ns, where adding up rounded durations of 20833 would give
    // 62499.
    const std::int64_t start = state->outputBase + std::int64_t(gst_util_uint64_scale(firstFrame, GST_SECOND, rate));
    state->outputFrames += outFrames;
    const std::int64_t end = state->outputBase + std::int64_t(gst_util_uint64_scale(state->outputFrames, GST_SECOND, rate));
    // A jump soon after the start can move audio before running time 0: it was due before the
    // device could play it. Stamped 0, the sink would play it first and all that follows late
    // by as much, until its own discontinuity wait gives up; so it is dropped instead, and the
    // discontinuity waits for the first buffer that is pushed.
    if (end <= 0) {
        // outputFrames already includes the frames dropped here, so the output time runs on past
        // them.
        state->offsetMs.store(appliedOffset(state) * 1000.0);
        lock.unlock();
        gst_buffer_unref(output);
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }
    std::int64_t outPts = start;
    if (start < 0) {
        // Number of the first frame due at or after 0. With an output base of -20 ms at 48000 Hz
        // that is frame 960; a buffer of 480 frames from frame 720 runs from -5 to +5 ms, loses
        // its first 240 frames and is stamped 0.
        const std::uint64_t firstDue = gst_util_uint64_scale_ceil(std::uint64_t(-state->outputBase), rate, GST_SECOND);
        // Leaves at least one frame, so no empty buffer is pushed.
        const std::uint64_t skip = std::min<std::uint64_t>(firstDue - firstFrame, outFrames - 1);
        gst_buffer_resize(output, gssize(skip * std::uint64_t(bpf)), gssize((outFrames - skip) * std::uint64_t(bpf)));
        outPts = std::max<std::int64_t>(
            state->outputBase + std::int64_t(gst_util_uint64_scale(firstFrame + skip, GST_SECOND, rate)), 0);
    }
    // Takes over flags and metadata but not the times, which belong to the input timeline.
    gst_buffer_copy_into(output, buffer, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_META), 0, gsize(-1));
    // Both flags described the input. A break is announced by discontPending instead, and the
    // filter can still give out the end of a sound while its input is a gap.
    GST_BUFFER_FLAG_UNSET(output, GST_BUFFER_FLAG_DISCONT);
    GST_BUFFER_FLAG_UNSET(output, GST_BUFFER_FLAG_GAP);
    if (state->discontPending) {
        GST_BUFFER_FLAG_SET(output, GST_BUFFER_FLAG_DISCONT);
        state->discontPending = false;
    }
    GST_BUFFER_PTS(output) = GstClockTime(outPts);
    GST_BUFFER_DTS(output) = GST_CLOCK_TIME_NONE;
    // Measured from outPts and not from start, so a buffer trimmed at 0 gets the shorter duration.
    GST_BUFFER_DURATION(output) = GstClockTime(std::max<std::int64_t>(end - outPts, 0));
    GST_BUFFER_OFFSET(output) = GST_BUFFER_OFFSET_NONE;
    GST_BUFFER_OFFSET_END(output) = GST_BUFFER_OFFSET_NONE;
    state->offsetMs.store(appliedOffset(state) * 1000.0);
    lock.unlock();
    gst_buffer_unref(buffer);
    return gst_pad_push(self->srcpad, output);
}

static gboolean plovis_drift_follow_sink_event(GstPad* pad, GstObject* parent, GstEvent* event)
{
    PlovisDriftFollow* self = PLOVIS_DRIFT_FOLLOW(parent);
    PlovisDriftFollowState* state = self->state;
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_STOP: {
        std::lock_guard guard(state->lock);
        // Only the flag is cleared. The counters stay, so the next buffer can work out the offset
        // to carry into its new timeline.
        state->started = false;
        break;
    }
    case GST_EVENT_CAPS: {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        std::lock_guard guard(state->lock);
        GstAudioInfo info;
        // Caps that cannot be read or hold another format turn the element into a pass-through and
        // are still forwarded below.
        state->configured = gst_audio_info_from_caps(&info, caps) && GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_F32LE;
        if (state->configured) {
            state->info = info;
            state->configured = createResampler(state);
        }
        state->started = false;
        break;
    }
    case GST_EVENT_GAP: {
        GstClockTime timestamp = GST_CLOCK_TIME_NONE;
        GstClockTime duration = GST_CLOCK_TIME_NONE;
        gst_event_parse_gap(event, &timestamp, &duration);
        // Gap events carry input times, while the buffers around them leave with output times. The
        // applied offset is added so that both agree downstream: at +20 ms a gap at 3.000 s goes
        // out as 3.020 s. Before a timeline has started there is nothing to add.
        std::int64_t shift = 0;
        {
            std::lock_guard guard(state->lock);
            if (state->started && state->configured)
                shift = nearestNs(appliedOffset(state));
        }
        if (GST_CLOCK_TIME_IS_VALID(timestamp) && shift != 0) {
            // Event times are unsigned, so a shift to before 0 is held at 0.
            const std::int64_t moved = std::max<std::int64_t>(std::int64_t(timestamp) + shift, 0);
            gst_event_unref(event);
            event = gst_event_new_gap(GstClockTime(moved), duration);
        }
        break;
    }
    default:
        break;
    }
    // Reached without the lock, since forwarding an event can block downstream or call back into
    // this element.
    return gst_pad_event_default(pad, parent, event);
}

static gboolean plovis_drift_follow_src_query(GstPad* pad, GstObject* parent, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) != GST_QUERY_LATENCY)
        return gst_pad_query_default(pad, parent, query);
    // The upstream answer comes first and without the lock; the filter's own delay is then added
    // to it.
    if (!gst_pad_query_default(pad, parent, query))
        return FALSE;
    PlovisDriftFollowState* state = PLOVIS_DRIFT_FOLLOW(parent)->state;
    GstClockTime extra = 0;
    {
        std::lock_guard guard(state->lock);
        if (state->configured && state->resampler)
            extra = gst_util_uint64_scale(state->maxLatencyFrames, GST_SECOND, guint64(GST_AUDIO_INFO_RATE(&state->info)));
    }
    gboolean live = FALSE;
    GstClockTime minimum = 0;
    GstClockTime maximum = GST_CLOCK_TIME_NONE;
    gst_query_parse_latency(query, &live, &minimum, &maximum);
    // A maximum of GST_CLOCK_TIME_NONE means no limit; adding to it would wrap round to a tiny
    // value, so it is passed on as it is.
    gst_query_set_latency(query, live, minimum + extra,
                          GST_CLOCK_TIME_IS_VALID(maximum) ? maximum + extra : GST_CLOCK_TIME_NONE);
    return TRUE;
}

static GstStateChangeReturn plovis_drift_follow_change_state(GstElement* element, GstStateChange transition)
{
    PlovisDriftFollowState* state = PLOVIS_DRIFT_FOLLOW(element)->state;
    // Done before chaining up, because the parent class activates the pads in this step and
    // buffers may arrive from then on.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
        std::lock_guard guard(state->lock);
        state->started = false;
        state->inputFrames = 0;
        // With 0 here the first buffer starts with no offset; one from the previous run would
        // belong to a device clock that has since stopped.
        state->outputFrames = 0;
        state->dropFrames = 0;
        state->unfilteredFrames.store(0);
        state->loop.restart();
        publishSyncState(state);
    }
    if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING) {
        // After a pause the sink recalibrates its clock: the same device goes on.
        std::lock_guard guard(state->lock);
        state->loop.resume();
    }
    // Between the two halves on purpose: resets for a start come before it, the cleanup for a stop
    // after it.
    const GstStateChangeReturn result = GST_ELEMENT_CLASS(parent_class)->change_state(element, transition);
    // The parent class has deactivated the pads by now, so chain no longer runs and the sink can
    // be let go.
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        std::lock_guard guard(state->lock);
        if (state->sink) {
            gst_object_unref(state->sink);
            state->sink = nullptr;
        }
        // The next start searches again, as the element may be linked to a different sink by then.
        state->sinkSearched = false;
        state->active.store(false);
        resetSyncState(state);
    }
    return result;
}

bool registerDriftFollowElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisdriftfollow", PLOVIS_TYPE_DRIFT_FOLLOW);
    });
}
