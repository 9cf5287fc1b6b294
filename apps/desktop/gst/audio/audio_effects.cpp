/*
 * Limits the peaks of 48 kHz stereo float audio in place, as a GStreamer base transform. Property
 * calls and the streaming thread meet in one heap-allocated state: the setter stores the switch
 * and the ceiling there, and each buffer picks them up when it is processed. The peak limiter
 * kernel does the sample work, while this code carries its gain from one buffer to the next and
 * turns the deepest gain into a held meter reading. Starting and stopping both clear gain and
 * reading but keep the settings.
 */
#include "gst/audio/audio_effects.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/audio/kernels/peaklimiterkernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_ENABLED, PROP_CEILING, PROP_GAIN_REDUCTION };

#define DEFAULT_CEILING -1.0
#define MIN_CEILING -12.0
#define MAX_CEILING 0.0

// Settings and meter are atomics because applications may access them while audio is streaming.
// The gain can be a plain double because no property function touches it.
struct PlovisAudioLimiterState
{
    std::atomic<bool> enabled{true};
    std::atomic<double> ceilingDb{DEFAULT_CEILING};   // dBFS
    std::atomic<double> heldReductionDb{0.0};         // dB
    double gain = 1.0;                                // linear; streaming thread, start/stop
};

// Both pads fix the same format, which the in-place processing and the 8-byte frame size in
// transform_ip rely on. Widening the caps means changing that arithmetic too.
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved"));

// Must precede G_DEFINE_TYPE, which declares a static under this name; the rename lets finalize
// refer to it as parent_class.
#define plovis_audio_limiter_parent_class parent_class
G_DEFINE_TYPE(PlovisAudioLimiter, plovis_audio_limiter, GST_TYPE_BASE_TRANSFORM)

static void plovis_audio_limiter_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_audio_limiter_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_audio_limiter_finalize(GObject* object);
static gboolean plovis_audio_limiter_start(GstBaseTransform* trans);
static gboolean plovis_audio_limiter_stop(GstBaseTransform* trans);
static GstFlowReturn plovis_audio_limiter_transform_ip(GstBaseTransform* trans, GstBuffer* buffer);

static void plovis_audio_limiter_class_init(PlovisAudioLimiterClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->set_property = plovis_audio_limiter_set_property;
    gobject_class->get_property = plovis_audio_limiter_get_property;
    gobject_class->finalize = plovis_audio_limiter_finalize;

    const auto playing = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(gobject_class, PROP_ENABLED,
                                    g_param_spec_boolean("enabled", "Enabled", "Audio clip limit on", TRUE, playing));
    // Without lax validation GObject would refuse an out-of-range ceiling with a warning and keep
    // the old one. With it, a request for -20 arrives at the setter as -12.
    g_object_class_install_property(
        gobject_class, PROP_CEILING,
        g_param_spec_double("ceiling", "Ceiling", "Peak ceiling in dBFS", MIN_CEILING, MAX_CEILING, DEFAULT_CEILING,
                            GParamFlags(playing | G_PARAM_LAX_VALIDATION)));
    g_object_class_install_property(
        gobject_class, PROP_GAIN_REDUCTION,
        g_param_spec_double("gain-reduction", "Gain reduction",
                            "Recent deepest gain reduction in dB (held, falls at 20 dB/s)", 0.0, 200.0, 0.0,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Audio clip limit", "Filter/Effect/Audio",
                                          "Zero-latency stereo peak limiter", "Orvane");

    transform_class->start = GST_DEBUG_FUNCPTR(plovis_audio_limiter_start);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_audio_limiter_stop);
    transform_class->transform_ip = GST_DEBUG_FUNCPTR(plovis_audio_limiter_transform_ip);
}

static void plovis_audio_limiter_init(PlovisAudioLimiter* self)
{
    // Instance init runs before any property is set, so the accessors can use the state without a
    // null check.
    self->state = new PlovisAudioLimiterState;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    // Keeps the gap flag on output buffers, which the base class would otherwise clear.
    // transform_ip leaves gap buffers unchanged, so the flag stays true downstream.
    gst_base_transform_set_gap_aware(GST_BASE_TRANSFORM(self), TRUE);
}

static void plovis_audio_limiter_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisAudioLimiterState* state = PLOVIS_AUDIO_LIMITER(object)->state;
    switch (prop_id) {
    case PROP_ENABLED:
        state->enabled.store(g_value_get_boolean(value));
        break;
    case PROP_CEILING: {
        const double ceiling = g_value_get_double(value);
        // Lax validation hands out-of-range values over clamped; NaN slips through the clamp and
        // takes the lower bound here.
        state->ceilingDb.store(std::isnan(ceiling) ? MIN_CEILING : std::clamp(ceiling, MIN_CEILING, MAX_CEILING));
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_audio_limiter_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisAudioLimiterState* state = PLOVIS_AUDIO_LIMITER(object)->state;
    switch (prop_id) {
    case PROP_ENABLED:
        g_value_set_boolean(value, state->enabled.load());
        break;
    case PROP_CEILING:
        g_value_set_double(value, state->ceilingDb.load());
        break;
    case PROP_GAIN_REDUCTION:
        g_value_set_double(value, state->heldReductionDb.load());
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

// Releases the state allocated in init, then chains up last, since the parent's finalize must
// still run for its own cleanup.
static void plovis_audio_limiter_finalize(GObject* object)
{
    PlovisAudioLimiter* self = PLOVIS_AUDIO_LIMITER(object);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static gboolean plovis_audio_limiter_start(GstBaseTransform* trans)
{
    PlovisAudioLimiterState* state = PLOVIS_AUDIO_LIMITER(trans)->state;
    state->gain = 1.0;
    state->heldReductionDb.store(0.0);
    return TRUE;
}

// Reuses the start reset, so the meter reads 0 dB while the element is stopped instead of freezing
// at its last value.
static gboolean plovis_audio_limiter_stop(GstBaseTransform* trans)
{
    return plovis_audio_limiter_start(trans);
}

static GstFlowReturn plovis_audio_limiter_transform_ip(GstBaseTransform* trans, GstBuffer* buffer)
{
    PlovisAudioLimiterState* state = PLOVIS_AUDIO_LIMITER(trans)->state;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GstMapFlags(GST_MAP_READ | GST_MAP_WRITE)))
        return GST_FLOW_OK;
    // A frame is two 4-byte floats, so a 3840-byte buffer holds 480 frames, or 10 ms. A trailing
    // partial frame is not counted.
    const std::size_t frames = map.size / 8;
    // Linear gain, where 1.0 means no reduction; it keeps this value when the limiter is bypassed.
    double deepest = 1.0;
    // Disabled or gap buffers pass with their samples untouched. Resetting the gain makes the next
    // limited buffer begin at unity rather than with a reduction left from earlier sound.
    if (!state->enabled.load() || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP)) {
        state->gain = 1.0;
    } else {
        // Converts dBFS to linear amplitude: -1 gives about 0.891, -12 about 0.251 and 0 exactly
        // 1.0. It is read once per buffer, so a new ceiling never takes effect in the middle of
        // one.
        const double ceiling = std::pow(10.0, state->ceilingDb.load() / 20.0);
        const PeakLimiterResult result =
            runPeakLimiter(reinterpret_cast<float*>(map.data), frames, state->gain, ceiling);
        // The gain goes back in with the next buffer, so a reduction continues across the boundary
        // instead of restarting at unity.
        state->gain = result.gain;
        deepest = result.deepestGain;
    }
    gst_buffer_unmap(buffer, &map);
    // Runs for bypassed buffers too, with the frame count as elapsed time, so the held reading is
    // still updated after limiting ends.
    state->heldReductionDb.store(
        peakLimiterHeldReduction(state->heldReductionDb.load(), frames, peakLimiterReductionDb(deepest)));
    return GST_FLOW_OK;
}

bool registerAudioLimiterElement()
{
    // Function statics, so all callers share one flag and one stored result.
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisaudiolimiter", PLOVIS_TYPE_AUDIO_LIMITER);
    });
}
