/*
 * Implements a GStreamer element that measures the loudness of buffers while forwarding them
 * unmodified. Each buffer reaches the meter in transform_ip under the state's mutex, and a new
 * reading is published through an atomic that the property getter loads without taking that mutex.
 * Start, stop and two stream events all go through resetMeter, which clears the meter and the
 * published value together. After registration the element can be created by name, and
 * readMomentaryLoudness looks one up in a bin and reads the property back.
 */
#include "gst/audio/audio_loudness.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/audio/kernels/loudnessmeter.h"

#include <atomic>
#include <mutex>

enum { PROP_0, PROP_MOMENTARY };

struct PlovisLoudnessState
{
    std::mutex lock;  // guards the meter
    LoudnessMeter meter;
    std::atomic<double> momentary{kLoudnessFloorLufs};  // LUFS, published
};

// Both pads accept one fixed format, which is what lets transform_ip treat the mapped bytes as
// float pairs without looking at caps.
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved"));

// G_DEFINE_TYPE declares its parent class pointer under this name, so the define must come first;
// finalize and sink_event chain up through parent_class.
#define plovis_loudness_parent_class parent_class
G_DEFINE_TYPE(PlovisLoudness, plovis_loudness, GST_TYPE_BASE_TRANSFORM)

static void plovis_loudness_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_loudness_finalize(GObject* object);
static gboolean plovis_loudness_start(GstBaseTransform* trans);
static gboolean plovis_loudness_stop(GstBaseTransform* trans);
static gboolean plovis_loudness_sink_event(GstBaseTransform* trans, GstEvent* event);
static GstFlowReturn plovis_loudness_transform_ip(GstBaseTransform* trans, GstBuffer* buffer);

static void plovis_loudness_class_init(PlovisLoudnessClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->get_property = plovis_loudness_get_property;
    gobject_class->finalize = plovis_loudness_finalize;

    g_object_class_install_property(
        gobject_class, PROP_MOMENTARY,
        g_param_spec_double("momentary", "Momentary loudness", "ITU-R BS.1770 momentary loudness (400 ms) in LUFS",
                            -200.0, 20.0, kLoudnessFloorLufs,
                            GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Loudness meter", "Filter/Analyzer/Audio",
                                          "Measures ITU-R BS.1770 momentary loudness of stereo PCM", "Orvane");

    transform_class->passthrough_on_same_caps = FALSE;
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_loudness_start);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_loudness_stop);
    transform_class->sink_event = GST_DEBUG_FUNCPTR(plovis_loudness_sink_event);
    transform_class->transform_ip = GST_DEBUG_FUNCPTR(plovis_loudness_transform_ip);
    transform_class->transform_ip_on_passthrough = TRUE;
}

static void plovis_loudness_init(PlovisLoudness* self)
{
    // GObject supplies zeroed instance memory and runs no C++ constructors, so the mutex, meter
    // and atomic live in a separately constructed object that finalize deletes.
    self->state = new PlovisLoudnessState;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    // GAP buffers are handled here: transform_ip checks the flag itself and feeds silence.
    gst_base_transform_set_gap_aware(GST_BASE_TRANSFORM(self), TRUE);
    // The meter only reads: passthrough spares a writable copy of shared buffers, and
    // transform_ip still sees every buffer.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), TRUE);
}

static void plovis_loudness_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisLoudnessState* state = PLOVIS_LOUDNESS(object)->state;
    switch (prop_id) {
    case PROP_MOMENTARY:
        g_value_set_double(value, state->momentary.load());
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_loudness_finalize(GObject* object)
{
    PlovisLoudness* self = PLOVIS_LOUDNESS(object);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static void resetMeter(PlovisLoudnessState* state)
{
    // The floor is stored under the same lock as the reset, so a buffer being measured on another
    // thread cannot publish its old reading afterwards.
    std::lock_guard guard(state->lock);
    state->meter.reset();
    state->momentary.store(kLoudnessFloorLufs);
}

static gboolean plovis_loudness_start(GstBaseTransform* trans)
{
    resetMeter(PLOVIS_LOUDNESS(trans)->state);
    return TRUE;
}

static gboolean plovis_loudness_stop(GstBaseTransform* trans)
{
    resetMeter(PLOVIS_LOUDNESS(trans)->state);
    return TRUE;
}

static gboolean plovis_loudness_sink_event(GstBaseTransform* trans, GstEvent* event)
{
    // The reset happens before chaining up, because the parent handler takes ownership of the
    // event and it must not be touched after that call.
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP || GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START)
        resetMeter(PLOVIS_LOUDNESS(trans)->state);
    return GST_BASE_TRANSFORM_CLASS(parent_class)->sink_event(trans, event);
}

static GstFlowReturn plovis_loudness_transform_ip(GstBaseTransform* trans, GstBuffer* buffer)
{
    PlovisLoudnessState* state = PLOVIS_LOUDNESS(trans)->state;
    // Held until return, so feeding the meter, reading it and publishing form one step with
    // respect to resetMeter.
    std::lock_guard guard(state->lock);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_ERROR;
    // A stereo frame is 2 x 4 = 8 bytes: 3840 bytes give 480 frames, or 10 ms at 48000 Hz. The
    // division drops a trailing partial frame.
    const std::size_t frames = map.size / 8;
    // For a GAP buffer only the length counts: the meter advances by that many silent frames and
    // the samples are not passed to it.
    const bool changed = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP)
                             ? state->meter.feedSilence(frames)
                             : state->meter.feed(reinterpret_cast<const float*>(map.data), frames);
    gst_buffer_unmap(buffer, &map);
    if (changed)
        state->momentary.store(state->meter.momentaryLufs());
    return GST_FLOW_OK;
}

bool registerLoudnessElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisloudness", PLOVIS_TYPE_LOUDNESS);
    });
}

double readMomentaryLoudness(GstElement* bin, const char* name)
{
    GstElement* element = plovis::gstaudio::findElementInBin(bin, name);
    if (!element)
        return kLoudnessFloorLufs;
    double momentary = kLoudnessFloorLufs;
    // The name may belong to an element of another type; without this check g_object_get would
    // warn about an unknown property. The floor is returned instead.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "momentary"))
        g_object_get(element, "momentary", &momentary, nullptr);
    gst_object_unref(element);
    return momentary;
}
