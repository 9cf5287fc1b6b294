/*
 * Routes, scales and delays interleaved float audio from 1 to 16 input channels onto 1 to 16
 * outputs, as a GStreamer transform, and reads peak values from level messages. Properties,
 * negotiation and the streaming thread share one state under a mutex; each buffer builds a fresh
 * plan from the settings, so routing and gain changes take effect with the next buffer. The output
 * count is different: it is taken over at start and holds until stop, because caps, buffer sizes
 * and the delay line depend on it.
 */
#include "gst/audio/audio_channel_map.h"

#include "gst/audio/elementregistration_p.h"
#include "gst/audio/kernels/channelmapkernel.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

// PROP_0 only fills id 0, which GObject does not allow for a property.
enum {
    PROP_0,
    PROP_OUT_CHANNELS,
    PROP_PAD_MODE,
    PROP_MATRIX,
    PROP_INPUT_GAINS,
    PROP_DELAY_MS,
    PROP_IN_CHANNELS,
    PROP_UNPOSITIONED
};

#define DEFAULT_OUT_CHANNELS 2
#define DEFAULT_MATRIX "1:1:1;2:2:1"
#define MAX_DELAY_MS 2000

// All of it is shared between the threads that set properties and the streaming thread. Transform
// holds the lock for a whole buffer, so a property change waits for that buffer to finish and
// cannot alter its settings midway.
struct PlovisChannelMapState
{
    std::mutex lock;  // guards everything below
    ChannelMapSettings settings;            // inChannels from caps, outChannels in force
    // Differs from settings.outChannels while a change made during running waits for the next
    // start.
    std::uint32_t requestedOutChannels = DEFAULT_OUT_CHANNELS;  // as set; taken at start
    bool running = false;
    bool unpositioned = false;     // two or more outputs carry no speaker positions
    std::uint32_t delayMs = 0;
    // The texts are kept as given next to their parsed form, so that reading the property returns
    // exactly what was set.
    std::string matrixText = DEFAULT_MATRIX;
    std::string inputGainsText;
    std::vector<float> delayLine;  // delay-ms x 48 x out-channels samples
    std::size_t delayPosition = 0;
    ChannelMapPlan plan;           // rebuilt per buffer; kept here to stay off the stack
};

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=48000,channels=[1,16],layout=interleaved"));

// Shortens the parent pointer that G_DEFINE_TYPE declares, for the calls that chain up.
#define plovis_channel_map_parent_class parent_class
G_DEFINE_TYPE(PlovisChannelMap, plovis_channel_map, GST_TYPE_BASE_TRANSFORM)

static void plovis_channel_map_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void plovis_channel_map_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
static void plovis_channel_map_finalize(GObject* object);
static GstCaps* plovis_channel_map_transform_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                  GstCaps* filter);
static gboolean plovis_channel_map_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps);
static gboolean plovis_channel_map_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query);
static gboolean plovis_channel_map_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                  gsize size, GstCaps* othercaps, gsize* othersize);
static gboolean plovis_channel_map_start(GstBaseTransform* trans);
static gboolean plovis_channel_map_stop(GstBaseTransform* trans);
static gboolean plovis_channel_map_sink_event(GstBaseTransform* trans, GstEvent* event);
static GstFlowReturn plovis_channel_map_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf);

static void plovis_channel_map_class_init(PlovisChannelMapClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);

    gobject_class->set_property = plovis_channel_map_set_property;
    gobject_class->get_property = plovis_channel_map_get_property;
    gobject_class->finalize = plovis_channel_map_finalize;

    const auto playing = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(
        gobject_class, PROP_OUT_CHANNELS,
        g_param_spec_uint("out-channels", "Output channels", "Output channel count", 1, 16, DEFAULT_OUT_CHANNELS,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));
    g_object_class_install_property(
        gobject_class, PROP_PAD_MODE,
        g_param_spec_boolean("pad-mode", "Pad mode", "Map channel i to i (mono to 1 and 2)", FALSE, playing));
    g_object_class_install_property(
        gobject_class, PROP_MATRIX,
        g_param_spec_string("matrix", "Matrix", "in:out:gain;... (1-based)", DEFAULT_MATRIX, playing));
    g_object_class_install_property(
        gobject_class, PROP_INPUT_GAINS,
        g_param_spec_string("input-gains", "Input gains", "Comma separated linear gains per input channel", "",
                            playing));
    g_object_class_install_property(
        gobject_class, PROP_DELAY_MS,
        g_param_spec_uint("delay-ms", "Delay", "Output delay in milliseconds", 0, MAX_DELAY_MS, 0, playing));
    g_object_class_install_property(
        gobject_class, PROP_IN_CHANNELS,
        g_param_spec_uint("in-channels", "Input channels", "Negotiated input channel count", 1, 16, 2,
                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    // Concerns only the caps: it changes which channel-mask the output announces, not how samples
    // are routed.
    g_object_class_install_property(
        gobject_class, PROP_UNPOSITIONED,
        g_param_spec_boolean("unpositioned", "Unpositioned",
                             "Two or more outputs without speaker positions (channel-mask 0)", FALSE,
                             GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));

    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "Channel map", "Filter/Converter/Audio",
                                          "Routes, trims and delays up to 16 audio channels", "Orvane");

    // Equal caps on both sides, such as stereo in and out, do not mean there is nothing to do: the
    // matrix, the gains and the delay still have to be applied.
    transform_class->passthrough_on_same_caps = FALSE;
    transform_class->transform_caps = GST_DEBUG_FUNCPTR(plovis_channel_map_transform_caps);
    transform_class->set_caps = GST_DEBUG_FUNCPTR(plovis_channel_map_set_caps);
    transform_class->query = GST_DEBUG_FUNCPTR(plovis_channel_map_query);
    transform_class->transform_size = GST_DEBUG_FUNCPTR(plovis_channel_map_transform_size);
    transform_class->start = GST_DEBUG_FUNCPTR(plovis_channel_map_start);
    transform_class->stop = GST_DEBUG_FUNCPTR(plovis_channel_map_stop);
    transform_class->sink_event = GST_DEBUG_FUNCPTR(plovis_channel_map_sink_event);
    transform_class->transform = GST_DEBUG_FUNCPTR(plovis_channel_map_transform);
}

static void plovis_channel_map_init(PlovisChannelMap* self)
{
    self->state = new PlovisChannelMapState;
    // The parsed matrix must agree with the default text from the start, as nothing calls the
    // setter for a property left at its default.
    self->state->settings.matrix = parseChannelMatrixText(DEFAULT_MATRIX);
    // Leaves the GAP flag to this element, so transform has to set or clear it on each output
    // buffer.
    gst_base_transform_set_gap_aware(GST_BASE_TRANSFORM(self), TRUE);
}

// Lock held.
static void rebuildDelayLine(PlovisChannelMapState* state)
{
    // 48 samples per millisecond and channel: 100 ms of stereo takes 100 * 48 * 2 = 9600 floats.
    // With no delay the line is empty, which transform uses as its test. Rebuilding also discards
    // whatever sound was still held in the line.
    state->delayLine.assign(std::size_t(state->delayMs) * 48 * std::size_t(state->settings.outChannels), 0.0f);
    state->delayPosition = 0;
}

static void plovis_channel_map_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(object)->state;
    std::lock_guard guard(state->lock);
    switch (prop_id) {
    case PROP_OUT_CHANNELS:
        state->requestedOutChannels = g_value_get_uint(value);
        // The negotiated caps carry the count: while running, a change waits for the next start
        // instead of writing frames of another width into buffers sized for the old one.
        if (!state->running) {
            state->settings.outChannels = int(state->requestedOutChannels);
            rebuildDelayLine(state);
        }
        break;
    case PROP_PAD_MODE:
        state->settings.padMode = g_value_get_boolean(value);
        break;
    case PROP_MATRIX: {
        const char* text = g_value_get_string(value);
        // Null is stored as an empty text, not as the default matrix.
        state->matrixText = text ? text : "";
        state->settings.matrix = parseChannelMatrixText(state->matrixText);
        break;
    }
    case PROP_INPUT_GAINS: {
        const char* text = g_value_get_string(value);
        state->inputGainsText = text ? text : "";
        state->settings.inputGains = parseInputGainsText(state->inputGainsText);
        break;
    }
    case PROP_UNPOSITIONED:
        state->unpositioned = g_value_get_boolean(value);
        break;
    case PROP_DELAY_MS: {
        const std::uint32_t delay = g_value_get_uint(value);
        // Setting the same delay again must not clear the line, which would be heard as a dropout.
        if (delay != state->delayMs) {
            state->delayMs = delay;
            rebuildDelayLine(state);
        }
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_channel_map_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(object)->state;
    std::lock_guard guard(state->lock);
    switch (prop_id) {
    case PROP_OUT_CHANNELS:
        // Reports the count as set, which during running may not yet be the count in use.
        g_value_set_uint(value, state->requestedOutChannels);
        break;
    case PROP_PAD_MODE:
        g_value_set_boolean(value, state->settings.padMode);
        break;
    case PROP_MATRIX:
        g_value_set_string(value, state->matrixText.c_str());
        break;
    case PROP_INPUT_GAINS:
        g_value_set_string(value, state->inputGainsText.c_str());
        break;
    case PROP_DELAY_MS:
        g_value_set_uint(value, state->delayMs);
        break;
    case PROP_IN_CHANNELS:
        // Comes from the negotiated caps through set_caps, not from a setter.
        g_value_set_uint(value, guint(state->settings.inChannels));
        break;
    case PROP_UNPOSITIONED:
        g_value_set_boolean(value, state->unpositioned);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
        break;
    }
}

static void plovis_channel_map_finalize(GObject* object)
{
    PlovisChannelMap* self = PLOVIS_CHANNEL_MAP(object);
    // Must precede the parent's finalize, after which the instance may no longer be accessed.
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

// Computes what the other pad can carry: from sink caps, the fixed output count; from source caps,
// any input of 1 to 16 channels, since the matrix can take them all. Format, rate and layout pass
// through as they are. It takes the lock itself, so callers must not hold it.
static GstCaps* plovis_channel_map_transform_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                  GstCaps* filter)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    int outChannels = 0;
    bool unpositioned = false;
    {
        std::lock_guard guard(state->lock);
        // While running, the count in force answers, so renegotiating in mid-stream cannot
        // announce a width that transform does not write.
        outChannels = state->running ? state->settings.outChannels : int(state->requestedOutChannels);
        unpositioned = state->unpositioned;
    }
    GstCaps* result = gst_caps_new_empty();
    const guint count = gst_caps_get_size(caps);
    for (guint i = 0; i < count; ++i) {
        GstStructure* structure = gst_structure_copy(gst_caps_get_structure(caps, i));
        // A mask describes the channels of the side it came from and would contradict the new
        // count.
        gst_structure_remove_field(structure, "channel-mask");
        if (direction == GST_PAD_SINK) {
            // The mask follows from the count: one output gets none, a stereo pair gets front left
            // and right (0x3), and three or more get 0, meaning no positions. With "unpositioned"
            // set, two outputs get 0 as well.
            gst_structure_set(structure, "channels", G_TYPE_INT, outChannels, nullptr);
            if (outChannels == 2 && !unpositioned)
                gst_structure_set(structure, "channel-mask", GST_TYPE_BITMASK, guint64(0x3), nullptr);
            else if (outChannels >= 2)
                gst_structure_set(structure, "channel-mask", GST_TYPE_BITMASK, guint64(0), nullptr);
        } else {
            gst_structure_set(structure, "channels", GST_TYPE_INT_RANGE, 1, 16, nullptr);
        }
        // The caps take ownership of the structure, so it is not freed here.
        gst_caps_append_structure(result, structure);
    }
    if (filter) {
        // The filter comes first so that the caller's order of preference survives.
        GstCaps* intersection = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = intersection;
    }
    return result;
}

// The base class offers upstream its downstream caps first, as they are: unpositioned outputs
// would then come back as unpositioned input, and a mixer upstream would mix a stereo program
// into channels without positions, that is into silence. Upstream gets the transformed caps only.
static gboolean plovis_channel_map_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query)
{
    bool unpositioned = false;
    {
        // The guard's scope ends before any caps work, because transform_caps locks the same mutex
        // and std::mutex cannot be locked twice by one thread.
        std::lock_guard guard(PLOVIS_CHANNEL_MAP(trans)->state->lock);
        unpositioned = PLOVIS_CHANNEL_MAP(trans)->state->unpositioned;
    }
    // Only the caps question arriving from upstream, with unpositioned outputs, needs its own
    // answer; the rest goes to the base class.
    if (direction != GST_PAD_SINK || GST_QUERY_TYPE(query) != GST_QUERY_CAPS || !unpositioned)
        return GST_BASE_TRANSFORM_CLASS(parent_class)->query(trans, direction, query);
    GstCaps* filter = nullptr;
    gst_query_parse_caps(query, &filter);
    // Asked without the filter, since that one describes the input side and would wrongly restrict
    // the output's channel count. It is applied to the finished result instead.
    GstCaps* peer = gst_pad_peer_query_caps(GST_BASE_TRANSFORM_SRC_PAD(trans), nullptr);
    // Nothing downstream to follow yet (unlinked): the base class answers from the templates.
    if (gst_caps_is_any(peer) || gst_caps_is_empty(peer)) {
        gst_caps_unref(peer);
        return GST_BASE_TRANSFORM_CLASS(parent_class)->query(trans, direction, query);
    }
    // The peer's caps have at least one structure here. ANY and EMPTY have none, so the loop in
    // transform_caps would have turned either into empty caps.
    GstCaps* transformed = plovis_channel_map_transform_caps(trans, GST_PAD_SRC, peer, nullptr);
    gst_caps_unref(peer);
    GstCaps* templ = gst_pad_get_pad_template_caps(GST_BASE_TRANSFORM_SINK_PAD(trans));
    // Limits the answer to what the sink pad's template permits, as the peer's caps may be wider.
    GstCaps* result = gst_caps_intersect_full(transformed, templ, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(templ);
    gst_caps_unref(transformed);
    if (filter) {
        GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = filtered;
    }
    gst_query_set_caps_result(query, result);
    // The query holds its own reference to the result.
    gst_caps_unref(result);
    return TRUE;
}

static gboolean plovis_channel_map_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps*)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    // A count of 0 refuses the caps; it would otherwise end up as a divisor in transform_size and
    // transform.
    const int channels = plovis::gstaudio::capsChannelCount(incaps);
    if (channels == 0)
        return FALSE;
    std::lock_guard guard(state->lock);
    // Only the input count is taken from caps. The delay line holds output samples, so it needs no
    // rebuild when the input width changes.
    state->settings.inChannels = channels;
    return TRUE;
}

static gboolean plovis_channel_map_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps*,
                                                  gsize size, GstCaps*, gsize* othersize)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    std::lock_guard guard(state->lock);
    // Frame sizes in bytes, four per float. Dividing before multiplying counts whole frames: 7680
    // bytes of stereo are 960 frames, which need 61440 bytes for 16 outputs.
    const gsize in = gsize(state->settings.inChannels) * 4;
    const gsize out = gsize(state->settings.outChannels) * 4;
    *othersize = direction == GST_PAD_SINK ? size / in * out : size / out * in;
    return TRUE;
}

// Takes over the requested output count before caps are negotiated, and begins with a silent delay
// line.
static gboolean plovis_channel_map_start(GstBaseTransform* trans)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    std::lock_guard guard(state->lock);
    state->settings.outChannels = int(state->requestedOutChannels);
    state->running = true;
    rebuildDelayLine(state);
    return TRUE;
}

static gboolean plovis_channel_map_stop(GstBaseTransform* trans)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    std::lock_guard guard(state->lock);
    state->running = false;
    // With running cleared, the count in force follows the requested one again, and the line is
    // sized to match.
    state->settings.outChannels = int(state->requestedOutChannels);
    rebuildDelayLine(state);
    return TRUE;
}

// After a flush or at the start of a new stream, sound held in the delay line belongs to the old
// position and must not come out ahead of the new. The lock is released before chaining up,
// because the base class may pass the event on to other elements.
static gboolean plovis_channel_map_sink_event(GstBaseTransform* trans, GstEvent* event)
{
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP || GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
        PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
        std::lock_guard guard(state->lock);
        rebuildDelayLine(state);
    }
    return GST_BASE_TRANSFORM_CLASS(parent_class)->sink_event(trans, event);
}

static GstFlowReturn plovis_channel_map_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf)
{
    PlovisChannelMapState* state = PLOVIS_CHANNEL_MAP(trans)->state;
    std::lock_guard guard(state->lock);
    GstMapInfo in;
    GstMapInfo out;
    if (!gst_buffer_map(inbuf, &in, GST_MAP_READ))
        return GST_FLOW_ERROR;
    if (!gst_buffer_map(outbuf, &out, GST_MAP_WRITE)) {
        gst_buffer_unmap(inbuf, &in);
        return GST_FLOW_ERROR;
    }
    const ChannelMapSettings& settings = state->settings;
    const std::size_t outChannels = std::size_t(settings.outChannels);
    // Whole frames only; trailing bytes that do not fill one are ignored.
    std::size_t frames = in.size / (4 * std::size_t(settings.inChannels));
    frames = std::min(frames, out.size / (4 * outChannels));  // a short output buffer stops early
    const bool gap = GST_BUFFER_FLAG_IS_SET(inbuf, GST_BUFFER_FLAG_GAP);

    ChannelMapPlan& plan = state->plan;
    // Built for every buffer under the lock, which is how a new matrix, gain or pad mode takes
    // hold without any further signal.
    buildChannelMapPlan(settings, &plan);
    // Nothing audible enters: either upstream marked the buffer as a gap, or no input is routed to
    // any output.
    const bool silent = gap || plan.empty();
    float* output = reinterpret_cast<float*>(out.data);
    bool allZero = true;
    // The short cut is allowed only without a delay. With one, the kernel has to run on silent
    // input too, so that earlier sound still leaves the line while silence enters it.
    if (silent && state->delayLine.empty()) {
        std::fill(output, output + std::min(outChannels * (in.size / (4 * std::size_t(settings.inChannels))),
                                            out.size / 4),
                  0.0f);
    } else {
        // The kernel works on a view of the line, so the advanced position must be written back;
        // otherwise the next buffer would start at the old place.
        ChannelMapDelayLine line{state->delayLine.data(), state->delayLine.size(), state->delayPosition};
        allZero = runChannelMap(plan, reinterpret_cast<const float*>(in.data), silent, frames, output, &line);
        state->delayPosition = line.position;
    }
    gst_buffer_unmap(outbuf, &out);
    gst_buffer_unmap(inbuf, &in);
    // Follows the samples written and not the input's flag: a gap buffer can still yield sound
    // from the delay line, and marking that as a gap would let downstream skip it.
    if (allZero)
        GST_BUFFER_FLAG_SET(outbuf, GST_BUFFER_FLAG_GAP);
    else
        GST_BUFFER_FLAG_UNSET(outbuf, GST_BUFFER_FLAG_GAP);
    return GST_FLOW_OK;
}

// The statics last for the whole process, so repeated calls pass the same flag and the same stored
// outcome.
bool registerChannelMapElement()
{
    static std::once_flag once;
    static bool outcome = false;
    return plovis::gstaudio::registerOnce(once, outcome, [] {
        return plovis::gstaudio::registerElementFactory("plovischannelmap", PLOVIS_TYPE_CHANNEL_MAP);
    });
}

// Reads one peak in dB with a floor of -60. Minus infinity (digital silence), NaN and -72.3 all
// become -60, while -6.0 and positive values stay as they are. A value that is not a double leaves
// the target untouched.
static void readPeakValue(const GValue* value, double* peak)
{
    if (!value || !G_VALUE_HOLDS_DOUBLE(value))
        return;
    const double db = g_value_get_double(value);
    *peak = (std::isfinite(db) && db >= -60.0) ? db : -60.0;
}

// Fills peaks from a level message and returns how many channels it listed, at most 16. A return
// of 0 covers a null structure, another message and a missing or unknown peak field alike.
int readLevelPeaks16(const GstStructure* structure, double peaks[16])
{
    // Done before any early return, so callers find the floor value in every slot that the message
    // does not fill.
    for (int i = 0; i < 16; ++i)
        peaks[i] = -60.0;
    // Quarks looked up once: a look-up by text takes GLib's process-wide quark lock.
    static const GQuark levelName = g_quark_from_static_string("level");
    static const GQuark peakField = g_quark_from_static_string("peak");
    if (!structure || gst_structure_get_name_id(structure) != levelName)
        return 0;
    const GValue* field = gst_structure_id_get_value(structure, peakField);
    if (!field)
        return 0;
    // The list may arrive in either of two containers, GStreamer's own array type or GLib's older
    // GValueArray; both are read to the same result.
    if (GST_VALUE_HOLDS_ARRAY(field)) {
        const int n = int(std::min<guint>(gst_value_array_get_size(field), 16));
        for (int i = 0; i < n; ++i)
            readPeakValue(gst_value_array_get_value(field, guint(i)), &peaks[i]);
        return n;
    }
    static const GType valueArrayType = g_type_from_name("GValueArray");
    // The type is looked up by name, and 0 means that it is not registered, in which case the
    // field cannot hold it.
    if (valueArrayType == 0 || !G_VALUE_HOLDS(field, valueArrayType))
        return 0;
    // GLib marks GValueArray as deprecated, so the warnings are silenced for this stretch only.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const GValueArray* array = static_cast<const GValueArray*>(g_value_get_boxed(field));
    // A boxed value may hold a null pointer, which counts as no channels.
    const int n = array ? int(std::min<guint>(array->n_values, 16)) : 0;
    for (int i = 0; i < n; ++i)
        readPeakValue(g_value_array_get_nth(const_cast<GValueArray*>(array), guint(i)), &peaks[i]);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return n;
}
