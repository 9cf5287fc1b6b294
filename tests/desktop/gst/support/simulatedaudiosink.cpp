/*
 * Provides an audio sink element that discards what it gets but takes it at the pace of a device
 * clock, which can run fast or slow by a set number of ppm. GStreamer's audio sink base class
 * calls prepare with the format, then write for each segment, and asks delay how much is still
 * unplayed. write and delay both work from the start time and the count of frames taken, which
 * prepare and reset clear. A reset also ends a write that is waiting. Tests make the type known
 * through registerSimulatedAudioSink before creating the element.
 */
#include "simulatedaudiosink.h"

#include <gst/audio/gstaudiosink.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <time.h>

namespace {

// GObject allocates this struct as zeroed memory and runs no C++ constructors. The atomics are
// therefore held by pointer, created in the init function and deleted in finalize.
struct SimulatedAudioSink
{
    // Has to stay the first member, since the casts between the base class and this type rely on
    // both having the same address.
    GstAudioSink parent;
    double ppm;                 // object lock
    gint64 startDelayNs;        // object lock
    gint rate;
    gint bytesPerFrame;
    gint64 startNs;             // monotonic, -1 = not started
    guint64 framesConsumed;
    bool heard;                 // a write with sound in it has been taken
    std::atomic<guint>* silentWrites;
    std::atomic<bool>* resetting;
};

struct SimulatedAudioSinkClass
{
    GstAudioSinkClass parent_class;
};

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_PPM, PROP_START_DELAY, PROP_SILENT_WRITES };

GType simulated_audio_sink_get_type();
#define SIMULATED_AUDIO_SINK(obj) (reinterpret_cast<SimulatedAudioSink*>(obj))

// Generates the get_type function and simulated_audio_sink_parent_class, and expects the
// class_init and init functions under exactly this prefix.
G_DEFINE_TYPE(SimulatedAudioSink, simulated_audio_sink, GST_TYPE_AUDIO_SINK)

GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw,format=F32LE,rate=[8000,192000],channels=[1,64],layout=interleaved"));

// The monotonic clock doesn't jump when the system time is set, which would otherwise stall or
// rush the playback.
gint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return gint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The lock is needed because a test may set properties while the streaming side reads them. A new
// start delay takes effect at the next start, as write reads it only while no start time is set;
// 0.25 s is stored as 250000000 ns.
void simulated_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(object);
    GST_OBJECT_LOCK(sink);
    if (id == PROP_PPM)
        sink->ppm = g_value_get_double(value);
    else if (id == PROP_START_DELAY)
        sink->startDelayNs = gint64(g_value_get_double(value) * 1e9);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    GST_OBJECT_UNLOCK(sink);
}

void simulated_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(object);
    GST_OBJECT_LOCK(sink);
    if (id == PROP_PPM)
        g_value_set_double(value, sink->ppm);
    else if (id == PROP_START_DELAY)
        g_value_set_double(value, double(sink->startDelayNs) / 1e9);
    else if (id == PROP_SILENT_WRITES)
        g_value_set_uint(value, sink->silentWrites->load());
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    GST_OBJECT_UNLOCK(sink);
}

void simulated_finalize(GObject* object)
{
    delete SIMULATED_AUDIO_SINK(object)->resetting;
    delete SIMULATED_AUDIO_SINK(object)->silentWrites;
    G_OBJECT_CLASS(simulated_audio_sink_parent_class)->finalize(object);
}

gboolean simulated_open(GstAudioSink*)
{
    return TRUE;
}

// Clears the silent-write count along with the clock. reset leaves that count alone, so it runs on
// across a flush and starts again only with a new prepare.
gboolean simulated_prepare(GstAudioSink* base, GstAudioRingBufferSpec* spec)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(base);
    sink->rate = GST_AUDIO_INFO_RATE(&spec->info);
    sink->bytesPerFrame = GST_AUDIO_INFO_BPF(&spec->info);
    sink->startNs = -1;
    sink->framesConsumed = 0;
    sink->heard = false;
    sink->silentWrites->store(0);
    return TRUE;
}

gboolean simulated_unprepare(GstAudioSink*)
{
    return TRUE;
}

gboolean simulated_close(GstAudioSink*)
{
    return TRUE;
}

// At 48000 Hz, 100 ppm gives 48004.8 frames per second. Callers apply the current value to the
// whole time since the start, not just from the moment it was changed.
double deviceRate(SimulatedAudioSink* sink)
{
    GST_OBJECT_LOCK(sink);
    const double ppm = sink->ppm;
    GST_OBJECT_UNLOCK(sink);
    return double(sink->rate) * (1.0 + ppm * 1e-6);
}

// Compares bytes, not samples: 0.0 is all zero bits in F32LE, while -0.0 has its sign bit set and
// counts as sound.
bool allZero(gconstpointer data, guint length)
{
    const auto* bytes = static_cast<const guint8*>(data);
    return std::all_of(bytes, bytes + length, [](guint8 b) { return b == 0; });
}

// The device starts playing each segment when its word clock reaches it; what it has taken
// and not yet played is reported as delay, so the audio clock moves smoothly, not per segment.
// With a start delay it takes the first segment and plays it only that much later, as a sound
// server's sink that idled does: until then its clock stands still.
gint simulated_write(GstAudioSink* base, gpointer data, guint length)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(base);
    // The flag stays set after a reset. Left so, the wait below would end at once for the
    // following segments and they would be taken without pacing.
    sink->resetting->store(false);
    if (allZero(data, length)) {
        // Silence ahead of the first sound is not counted, so the count shows gaps and not the
        // lead-in.
        if (sink->heard)
            sink->silentWrites->fetch_add(1);
    } else {
        sink->heard = true;
    }
    if (sink->startNs < 0) {
        GST_OBJECT_LOCK(sink);
        const gint64 delay = sink->startDelayNs;
        GST_OBJECT_UNLOCK(sink);
        sink->startNs = monotonicNs() + delay;
    }
    // Due when the frames taken before this segment have been played: after 480 frames at 48000 Hz
    // and 0 ppm, 10 ms past the start. Working from the total keeps rounding errors from adding up
    // over the segments.
    const gint64 dueNs = sink->startNs + gint64(double(sink->framesConsumed) * 1e9 / deviceRate(sink));
    while (!sink->resetting->load()) {
        const gint64 left = dueNs - monotonicNs();
        if (left <= 0)
            break;
        // Sleeps at most 2 ms at a time so that a reset is noticed soon. The added microsecond
        // avoids a zero sleep when less than one is left.
        g_usleep(gulong(std::min<gint64>(left / 1000 + 1, 2000)));
    }
    sink->framesConsumed += length / guint(sink->bytesPerFrame);
    return gint(length);
}

// Returns frames taken minus frames played: with 960 taken and 5 ms gone at 48000 Hz, 960 - 240 =
// 720. During a start delay the start time lies ahead, so the played time is held at 0 and the
// full count is pending. When the device has run dry the result is 0, not negative.
guint simulated_delay(GstAudioSink* base)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(base);
    if (sink->startNs < 0)
        return 0;
    const double rate = deviceRate(sink);
    const double playedFrames = double(std::max<gint64>(monotonicNs() - sink->startNs, 0)) * rate / 1e9;
    const double pending = double(sink->framesConsumed) - playedFrames;
    return pending > 0.0 ? guint(pending) : 0;
}

void simulated_reset(GstAudioSink* base)
{
    SimulatedAudioSink* sink = SIMULATED_AUDIO_SINK(base);
    sink->resetting->store(true);
    // With no start time, the next write begins a new clock and applies the start delay again.
    sink->startNs = -1;
    sink->framesConsumed = 0;
    sink->heard = false;
}

void simulated_audio_sink_class_init(SimulatedAudioSinkClass* klass)
{
    GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstAudioSinkClass* audio_class = GST_AUDIO_SINK_CLASS(klass);
    gobject_class->set_property = simulated_set_property;
    gobject_class->get_property = simulated_get_property;
    gobject_class->finalize = simulated_finalize;
    g_object_class_install_property(
        gobject_class, PROP_PPM,
        g_param_spec_double("ppm", "Device rate offset", "How fast the simulated device clock runs, in ppm", -10000.0,
                            10000.0, 0.0, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        gobject_class, PROP_START_DELAY,
        g_param_spec_double("start-delay", "Start delay", "Seconds between taking the first segment and playing it",
                            0.0, 10.0, 0.0, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    // Read-only, so the setter has no case for it.
    g_object_class_install_property(
        gobject_class, PROP_SILENT_WRITES,
        g_param_spec_uint("silent-writes", "Silent writes", "Segments without sound taken after the first with sound",
                          0, G_MAXUINT, 0, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_set_static_metadata(element_class, "Simulated audio device", "Sink/Audio",
                                          "Consumes audio in real time at a set clock offset (tests)", "Orvane");
    audio_class->open = simulated_open;
    audio_class->prepare = simulated_prepare;
    audio_class->unprepare = simulated_unprepare;
    audio_class->close = simulated_close;
    audio_class->write = simulated_write;
    audio_class->delay = simulated_delay;
    audio_class->reset = simulated_reset;
}

void simulated_audio_sink_init(SimulatedAudioSink* sink)
{
    sink->ppm = 0.0;
    sink->startDelayNs = 0;
    sink->rate = 48000;
    // Eight bytes is a stereo float frame. prepare replaces the value, but it must not be zero
    // because write divides by it.
    sink->bytesPerFrame = 8;
    sink->startNs = -1;
    sink->framesConsumed = 0;
    sink->heard = false;
    sink->silentWrites = new std::atomic<guint>(0);
    sink->resetting = new std::atomic<bool>(false);
}

} // namespace

namespace plovis::test {

bool registerSimulatedAudioSink()
{
    // Tested outside call_once, so a call made before gst_init returns false without using up the
    // single attempt.
    if (!gst_is_initialized())
        return false;
    static std::once_flag once;
    static bool outcome = false;
    std::call_once(once, [] {
        // Rank NONE keeps automatic sink selection from picking this element; it has to be created
        // by name.
        outcome = gst_element_register(nullptr, "plovistestaudiosink", GST_RANK_NONE, simulated_audio_sink_get_type());
    });
    return outcome;
}

} // namespace plovis::test
