/*
 * Holds PCM back by running buffers in place through a delay line kept between calls. set_caps
 * sizes the line for the channel count, "frames" decides how much of it is used, and transform_ip
 * feeds the samples through and carries the position on to the next buffer. Whatever breaks the
 * stream's continuity empties the line, so sound from before the break does not come out after it.
 * Property calls and resets can come from other threads than the audio, so one lock covers line,
 * channels, frames and position together.
 */
#include "gst/audio/audio_delay.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/audio/kernels/framedelaykernel.h"

#include <algorithm>
#include <mutex>
#include <vector>

enum { PROP_0, PROP_FRAMES };

// Kept outside the GObject struct because GObject zero-fills instances and runs no C++
// constructors, which the mutex and the vector need. init allocates it and finalize deletes it.
struct PlovisAudioDelayState
{
    std::mutex lock;  // guards everything below
    // Sized for the largest delay, so a change of "frames" never allocates.
    std::vector<float> line = std::vector<float>(2 * kFrameDelayMaxFrames * kFrameDelaySamplesPerFrame, 0.0f);
    // Must match the size the line is built with: set_caps resizes only when the new count differs
    // from this one.
    int channels = 2;
    int frames = 0;
    // Where the next buffer goes on within the used part of the line. It only fits the channels
    // and frames it was reached with, so a change of either sets it back to 0.
    std::size_t position = 0;
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));

// Has to stand before G_DEFINE_TYPE, which declares the parent class pointer under this name;
// finalize and sink_event chain up through it.
#define plovis_audio_delay_parent_class parent_class
G_DEFINE_TYPE(PlovisAudioDelay, plovis_audio_delay, GST_TYPE_BASE_TRANSFORM)

static void plovis_audio_delay_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_audio_delay_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_audio_delay_finalize(GObject* object);
static gboolean plovis_audio_delay_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps);
static gboolean plovis_audio_delay_start(GstBaseTransform* trans);
static gboolean plovis_audio_delay_stop(GstBaseTransform* trans);
static gboolean plovis_audio_delay_sink_event(GstBaseTransform* trans, GstEvent* event);
static GstFlowReturn plovis_audio_delay_transform_ip(GstBaseTransform* trans, GstBuffer* buffer);

static void plovis_audio_delay_class_init(PlovisAudioDelayClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->set_property = plovis_audio_delay_set_property;
    gobject_class->get_property = plovis_audio_delay_get_property;
    gobject_class->finalize = plovis_audio_delay_finalize;

    g_object_class_install_property(
        gobject_class, PROP_FRAMES,
        g_param_spec_int("frames", "Frames", "Audio delay in 30 fps video frames", 0, kFrameDelayMaxFrames, 0,
                         GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Frame audio delay", "Filter/Effect/Audio",
                                          "Delays PCM by 0 to 6 video frames at 30 fps", "Orvane");

    transform_class->set_caps = GST_DEBUG_FUNCPTR(plovis_audio_delay_set_caps);
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_audio_delay_start);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_audio_delay_stop);
    transform_class->sink_event = GST_DEBUG_FUNCPTR(plovis_audio_delay_sink_event);
    transform_class->transform_ip = GST_DEBUG_FUNCPTR(plovis_audio_delay_transform_ip);
}

static void plovis_audio_delay_init(PlovisAudioDelay* self)
{
    self->state = new PlovisAudioDelayState;
    gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
    // Otherwise the base class clears the GAP flag on outputs itself, and the flag transform_ip
    // sets from the delayed samples would be lost.
    gst_base_transform_set_gap_aware(GST_BASE_TRANSFORM(self), TRUE);
}

// Lock held.
static void clearLine(PlovisAudioDelayState* state)
{
    std::fill(state->line.begin(), state->line.end(), 0.0f);
    state->position = 0;
}

static void plovis_audio_delay_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(object)->state;
    switch (prop_id) {
    case PROP_FRAMES: {
        std::lock_guard guard(state->lock);
        // GObject has checked the value against the property's range by now; transform_ip relies
        // on that to stay inside the line.
        const int frames = g_value_get_int(value);
        // Setting the same value again keeps the line, so it causes no dropout. A real change
        // begins with silence: from 1 to 3 frames in stereo the used part grows from 3200 to 9600
        // floats, and the old contents and position would not fit it.
        if (frames != state->frames) {
            state->frames = frames;
            clearLine(state);
        }
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_audio_delay_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(object)->state;
    switch (prop_id) {
    case PROP_FRAMES: {
        std::lock_guard guard(state->lock);
        g_value_set_int(value, state->frames);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_audio_delay_finalize(GObject* object)
{
    PlovisAudioDelay* self = PLOVIS_AUDIO_DELAY(object);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static gboolean plovis_audio_delay_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps*)
{
    PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(trans)->state;
    const int channels = plovis::gstaudio::capsChannelCount(incaps);
    if (channels == 0)
        return FALSE;
    std::lock_guard guard(state->lock);
    // Repeated caps with the same count keep the sound in the line. A new count changes how the
    // samples interleave, so the line is zeroed and resized: 6 channels need 6 * 6 * 1600 = 57600
    // floats.
    if (channels != state->channels) {
        state->channels = channels;
        state->line.assign(std::size_t(channels) * kFrameDelayMaxFrames * kFrameDelaySamplesPerFrame, 0.0f);
        state->position = 0;
    }
    return TRUE;
}

static gboolean plovis_audio_delay_start(GstBaseTransform* trans)
{
    PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(trans)->state;
    std::lock_guard guard(state->lock);
    clearLine(state);
    return TRUE;
}

static gboolean plovis_audio_delay_stop(GstBaseTransform* trans)
{
    return plovis_audio_delay_start(trans);
}

static gboolean plovis_audio_delay_sink_event(GstBaseTransform* trans, GstEvent* event)
{
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
    case GST_EVENT_STREAM_START:
    case GST_EVENT_SEGMENT:
    case GST_EVENT_EOS: {
        PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(trans)->state;
        // The guard ends with the case, so the lock is free again when the base class handles the
        // event. A flush start can arrive while transform_ip runs in the streaming thread; the
        // clear then waits for that buffer.
        std::lock_guard guard(state->lock);
        clearLine(state);
        break;
    }
    default:
        break;
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->sink_event(trans, event);
}

static GstFlowReturn plovis_audio_delay_transform_ip(GstBaseTransform* trans, GstBuffer* buffer)
{
    PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(trans)->state;
    std::lock_guard guard(state->lock);
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT))
        clearLine(state);
    // Without a delay the buffer passes untouched, its GAP flag included, and the line is not fed.
    if (state->frames == 0)
        return GST_FLOW_OK;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GstMapFlags(GST_MAP_READ | GST_MAP_WRITE)))
        return GST_FLOW_ERROR;
    // Whole sample frames only, 8 bytes each in stereo: a leftover sample would shift the channels
    // in the line for the buffers after it.
    if (map.size % (4 * std::size_t(state->channels)) != 0) {
        gst_buffer_unmap(buffer, &map);
        return GST_FLOW_ERROR;
    }
    const bool gap = GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP);
    // Only the front of the line is used: 2 frames in stereo take 2 * 2 * 1600 = 6400 of its 19200
    // floats. This is a local view, so the position has to be copied back after the run.
    FrameDelayLine line{state->line.data(),
                        std::size_t(state->channels) * std::size_t(state->frames) * kFrameDelaySamplesPerFrame,
                        state->position};
    // Stays true for an empty buffer, which is then flagged GAP. A GAP input still goes through
    // the line, because earlier sound may come out during it.
    bool allZero = true;
    if (map.size > 0)
        allZero = runFrameDelay(&line, reinterpret_cast<float*>(map.data), map.size / 4, gap);
    state->position = line.position;
    gst_buffer_unmap(buffer, &map);
    if (allZero)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_GAP);
    else
        GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_GAP);
    return GST_FLOW_OK;
}

bool registerAudioDelayElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovisaudiodelay", PLOVIS_TYPE_AUDIO_DELAY);
    });
}

bool setDelayFrames(GstElement* bin, const char* name, unsigned frames)
{
    if (frames > unsigned(kFrameDelayMaxFrames))
        return false;
    GstElement* element = plovis::gstaudio::findElementInBin(bin, name);
    if (!element)
        return false;
    // The lookup's reference is given back on each path from here on. The type is tested before
    // the set because another element of that name need not have a "frames" property.
    if (!PLOVIS_IS_AUDIO_DELAY(element)) {
        gst_object_unref(element);
        return false;
    }
    g_object_set(element, "frames", gint(frames), nullptr);
    gst_object_unref(element);
    return true;
}

void resetDelayElement(GstElement* bin, const char* name)
{
    GstElement* element = plovis::gstaudio::findElementInBin(bin, name);
    if (!element)
        return;
    // Only our own delay has a line to clear; another element of that name is left alone.
    if (PLOVIS_IS_AUDIO_DELAY(element)) {
        PlovisAudioDelayState* state = PLOVIS_AUDIO_DELAY(element)->state;
        // The same lock as in transform_ip, so the line is cleared between two buffers and not in
        // the middle of one.
        std::lock_guard guard(state->lock);
        clearLine(state);
    }
    gst_object_unref(element);
}
