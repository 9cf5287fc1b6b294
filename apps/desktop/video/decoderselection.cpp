/*
 * Steers which video decoders GStreamer picks and corrects what they deliver. Registry ranks are
 * set first, for the whole process: hardware decoders on the chosen adapter are raised, other
 * hardware decoders drop to 0. Per graph, the setup hook on a playbin finds its uridecodebin and
 * connects the selection callback there, which turns hardware down for marked graphs and
 * interlaced streams. The same connection watches for decoders being added and puts probes on
 * their pads, one to halve field rates after decoding, one to size software decoder threads before
 * it.
 */
#include "video/decoderselection.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

const char* const kHardwarePrefixes[] = {"d3d11", "d3d12", "nv", "qsv", "amf", "mf"};

GQuark softwareOnlyQuark()
{
    static const GQuark quark = g_quark_from_static_string("orvane-software-decoding-only");
    return quark;
}

// The two type flags combine as "and": a factory has to be a decoder and handle video, so audio
// decoders fail here. Null gives false.
bool isVideoDecoderFactory(GstElementFactory* factory)
{
    return factory
        && gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_DECODER
                                                         | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO);
}

// Walks from the element up through its parents, so a marker set on an outer bin covers whatever
// is plugged inside it. Each step holds its own reference, because gst_object_get_parent returns
// one; every exit has to drop what is still held.
bool hasSoftwareOnlyMarker(GstElement* element)
{
    GstObject* object = element ? GST_OBJECT(gst_object_ref(element)) : nullptr;
    while (object) {
        const bool marked = g_object_get_qdata(G_OBJECT(object), softwareOnlyQuark()) != nullptr;
        GstObject* parent = gst_object_get_parent(object);
        gst_object_unref(object);
        if (marked) {
            if (parent)
                gst_object_unref(parent);
            return true;
        }
        object = parent;
    }
    return false;
}

// One interlaced structure is enough. Missing fields count as progressive, and so do null caps;
// "mixed" counts as interlaced because it differs from "progressive".
bool isInterlacedCaps(const GstCaps* caps)
{
    if (!caps)
        return false;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        const gchar* picture = gst_structure_get_string(structure, "coded-picture-structure");
        if (picture && std::strcmp(picture, "frame") != 0)
            return true;
        const gchar* mode = gst_structure_get_string(structure, "interlace-mode");
        if (mode && std::strcmp(mode, "progressive") != 0)
            return true;
    }
    return false;
}

// Rank 512 when a fresh element of the factory reports this adapter as its "adapter-luid".
bool decoderIsOnAdapter(GstElementFactory* factory, std::int64_t adapterLuid)
{
    // Only decoders whose class has the property are made: creating some hardware decoders
    // opens their device.
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    if (!loaded)
        return false;
    // The element type is only known once the feature is loaded, and the class can be searched for
    // the property without creating an element.
    const GType type = gst_element_factory_get_element_type(loaded);
    gst_object_unref(loaded);
    if (type == G_TYPE_INVALID)
        return false;
    auto* klass = static_cast<GObjectClass*>(g_type_class_ref(type));
    const bool hasProperty = klass && g_object_class_find_property(klass, "adapter-luid");
    if (klass)
        g_type_class_unref(klass);
    if (!hasProperty)
        return false;
    GstElement* element = gst_element_factory_create(factory, nullptr);
    if (!element)
        return false;
    // A new element has a floating reference; sinking it makes this function the owner, so the
    // unref below destroys the trial element.
    gst_object_ref_sink(element);
    bool match = false;
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "adapter-luid");
    if (property && (property->flags & G_PARAM_READABLE) && property->value_type == G_TYPE_INT64) {
        gint64 value = 0;
        g_object_get(element, "adapter-luid", &value, nullptr);
        match = value == adapterLuid;
    }
    gst_object_unref(element);
    return match;
}

struct RateProbeData
{
    // Frame duration in ns to stamp on outgoing buffers, or -1 to leave them as they are.
    std::atomic<gint64> forcedDuration{-1};
};

void freeRateProbeData(gpointer data)
{
    delete static_cast<RateProbeData*>(data);
}

// Runs on a decoder's source pad. A caps event decides whether the stream reports fields instead
// of frames, and the buffers after it get the matching duration; their timestamps are not touched.
GstPadProbeReturn interlacedRateProbe(GstPad*, GstPadProbeInfo* info, gpointer userData)
{
    auto* data = static_cast<RateProbeData*>(userData);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        const gint64 forced = data->forcedDuration.load();
        if (forced != -1) {
            // May return a copy and uses up the old reference, so the result has to be put back
            // into the probe info.
            GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
            GST_BUFFER_DURATION(buffer) = GstClockTime(forced);
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
        }
        return GST_PAD_PROBE_OK;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    // Each caps event starts afresh, otherwise a progressive stream following an interlaced one
    // would keep the old duration.
    data->forcedDuration.store(-1);
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_is_empty(caps) || gst_caps_get_size(caps) == 0)
        return GST_PAD_PROBE_OK;
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    const gchar* mode = gst_structure_get_string(structure, "interlace-mode");
    gint numerator = 0, denominator = 0, height = 0;
    // Rates up to 31 pass as true frame rates, so interlaced 25/1 stays while 50/1 is halved. The
    // denominator limit keeps the doubling below from overflowing.
    if (!mode || std::strcmp(mode, "progressive") == 0
        || !gst_structure_get_fraction(structure, "framerate", &numerator, &denominator) || numerator < 1
        || denominator < 1 || !gst_structure_get_int(structure, "height", &height) || height < 480
        || double(numerator) / double(denominator) <= 31.0 || denominator > G_MAXINT / 2)
        return GST_PAD_PROBE_OK;
    // 50/1 becomes 50/2, which is 25 fps with 40000000 ns per frame; 60000/1001 becomes 60000/2002
    // with 33366666 ns.
    const gint frameDenominator = denominator * 2;
    GstCaps* corrected = gst_caps_copy(caps);
    gst_caps_set_simple(corrected, "framerate", GST_TYPE_FRACTION, numerator, frameDenominator, nullptr);
    data->forcedDuration.store(gint64(gst_util_uint64_scale(GST_SECOND, guint64(frameDenominator), guint64(numerator))));
    qInfo().noquote() << "INTERLACED_DECODE field rate" << numerator << "/" << denominator << "-> frame rate"
                      << numerator << "/" << frameDenominator;
    // The new event takes its own reference to the caps. The old event owns the parsed caps and
    // structure, so neither may be read once it is released.
    GstEvent* replacement = gst_event_new_caps(corrected);
    gst_caps_unref(corrected);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
    return GST_PAD_PROBE_OK;
}

// Sees the caps before the decoder does, so the thread count is in place when the decoder handles
// them.
GstPadProbeReturn decoderThreadsProbe(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstObject* decoder = gst_pad_get_parent(pad);
    if (!decoder)
        return GST_PAD_PROBE_OK;
    if (!caps || gst_caps_get_size(caps) == 0) {
        gst_object_unref(decoder);
        return GST_PAD_PROBE_OK;
    }
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    gint width = 0, height = 0, numerator = 0, denominator = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    const bool rated = gst_structure_get_fraction(structure, "framerate", &numerator, &denominator) && numerator > 0
        && denominator > 0;
    gint current = -1;
    g_object_get(decoder, "max-threads", &current, nullptr);
    // Only 0 is replaced. A count set elsewhere is kept, and so is one set here earlier, even if
    // later caps bring another size.
    if (current == 0) {
        const int threads = decoderThreadsFor(width, height, rated ? double(numerator) / denominator : 0.0,
                                              int(g_get_num_processors()));
        if (threads > 0)
            g_object_set(decoder, "max-threads", threads, nullptr);
    }
    gst_object_unref(decoder);
    return GST_PAD_PROBE_OK;
}

void onElementSetup(GstElement*, GstElement* element, gpointer)
{
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "uridecodebin") == 0)
        attachDecoderSelection(element);
}

} // namespace

// Trusts the "Hardware" class word first, then falls back to the name prefix, so "nvh264dec"
// matches through "nv".
bool isHardwareDecoderFactory(GstElementFactory* factory)
{
    if (!isVideoDecoderFactory(factory))
        return false;
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass && std::strstr(klass, "Hardware"))
        return true;
    const gchar* name = GST_OBJECT_NAME(factory);
    for (const char* prefix : kHardwarePrefixes) {
        if (name && g_str_has_prefix(name, prefix))
            return true;
    }
    return false;
}

void configureDecoderDevice(std::int64_t adapterLuid, bool softwareDecoding)
{
    // The Direct3D plug-in on Windows, the VA-API one on Linux; either may be missing.
    for (const char* plugin : {"d3d11", "va"}) {
        if (GstPlugin* loaded = gst_plugin_load_by_name(plugin))
            gst_object_unref(loaded);
    }
    GList* features = gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
    for (GList* item = features; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        if (!isHardwareDecoderFactory(factory))
            continue;
        guint rank = 0;
        // Decoders bound to one adapter say which through "adapter-luid" (d3d11 on Windows).
        if (!softwareDecoding && decoderIsOnAdapter(factory, adapterLuid))
            rank = kBoundDecoderRank;
        // Rank 0 keeps a factory out of automatic plugging. Every hardware decoder is ranked again
        // on each call, so a later call with another adapter replaces the earlier choice; graphs
        // that already hold a decoder keep it.
        gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), rank);
        qInfo().noquote() << "GPU_DECODER" << GST_OBJECT_NAME(factory) << "rank=" << rank;
    }
    gst_plugin_feature_list_free(features);
}

void attachElementSetup(GstElement* playbin)
{
    if (playbin)
        g_signal_connect(playbin, "element-setup", G_CALLBACK(onElementSetup), nullptr);
}

// Connects anew on every call, so call it once per element. Elements lacking the signal, or that
// are not bins, get only the part that applies.
void attachDecoderSelection(GstElement* element)
{
    if (!element)
        return;
    if (g_signal_lookup("autoplug-select", G_OBJECT_TYPE(element)))
        g_signal_connect(element, "autoplug-select", G_CALLBACK(selectDecoder), nullptr);
    if (GST_IS_BIN(element)) {
        g_signal_connect(element, "deep-element-added", G_CALLBACK(addInterlacedRateProbe), nullptr);
        g_signal_connect(element, "deep-element-added", G_CALLBACK(sizeDecoderThreads), nullptr);
    }
}

// The marker is read when a decoder is being chosen, so set it before the graph plugs one. Turning
// it off stores null, which reads as unmarked.
void markSoftwareDecodingOnly(GstElement* element, bool on)
{
    if (element)
        g_object_set_qdata(G_OBJECT(element), softwareOnlyQuark(), on ? GINT_TO_POINTER(1) : nullptr);
}

// Tests the object itself first, then each parent, so a pad or an inner element of a hardware
// decoder also counts.
bool isInsideHardwareDecoder(GstObject* object)
{
    GstObject* current = object ? GST_OBJECT(gst_object_ref(object)) : nullptr;
    while (current) {
        const bool hardware = GST_IS_ELEMENT(current) && isHardwareDecoderFactory(gst_element_get_factory(GST_ELEMENT(current)));
        if (hardware) {
            gst_object_unref(current);
            return true;
        }
        GstObject* parent = gst_object_get_parent(current);
        gst_object_unref(current);
        current = parent;
    }
    return false;
}

// Skip rejects just this factory and lets plugging go on to the next candidate. Everything that is
// not a hardware video decoder is passed through with Try.
int selectDecoder(GstElement* bin, GstPad*, GstCaps* caps, GstElementFactory* factory, gpointer)
{
    if (!isHardwareDecoderFactory(factory))
        return int(AutoplugSelectResult::Try);
    if (hasSoftwareOnlyMarker(bin)) {
        qInfo().noquote() << "DECODE software only; skipped" << GST_OBJECT_NAME(factory);
        return int(AutoplugSelectResult::Skip);
    }
    if (isInterlacedCaps(caps)) {
        qInfo().noquote() << "INTERLACED_DECODE software; skipped" << GST_OBJECT_NAME(factory);
        return int(AutoplugSelectResult::Skip);
    }
    return int(AutoplugSelectResult::Try);
}

void addInterlacedRateProbe(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Video"))
        return;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (!pad)
        return;
    // Each pad gets its own state, which the destroy callback frees together with the probe.
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      interlacedRateProbe, new RateProbeData, freeRateProbeData);
    gst_object_unref(pad);
}

// Gives two threads per started block of 1080p at 30 fps, limited to the core count. 1080p at 50
// is a load of 1.67, rounded up to 2, so 4 threads; 2160p at 60 is a load of 8, so 16 threads, or
// 12 on 12 cores. Returns 0 for an unusable size, which callers take as "leave the setting alone".
int decoderThreadsFor(int width, int height, double framesPerSecond, int cores)
{
    constexpr double kPixelsPerSecondPerTwoThreads = 1920.0 * 1080.0 * 30.0;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || cores < 1)
        return 0;
    // An unknown or variable rate is taken as 60 fps; rates past 240 as 240.
    const double rate = framesPerSecond > 0 && std::isfinite(framesPerSecond) ? std::min(framesPerSecond, 240.0) : 60.0;
    const double load = double(width) * double(height) * rate / kPixelsPerSecondPerTwoThreads;
    const int threads = 2 * int(std::ceil(std::min(load, 4096.0)));
    // The lower bound is also held to the core count, since std::clamp needs low <= high on a
    // single core.
    return std::clamp(threads, std::min(2, cores), cores);
}

// The picture size is not known when the decoder is added, so this only checks that "max-threads"
// is a readable, writable int and leaves the sizing to a probe on the sink pad.
void sizeDecoderThreads(GstBin*, GstBin*, GstElement* element, gpointer)
{
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    if (!isVideoDecoderFactory(factory) || isHardwareDecoderFactory(factory))
        return;
    const GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (!spec || spec->value_type != G_TYPE_INT || !(spec->flags & G_PARAM_WRITABLE) || !(spec->flags & G_PARAM_READABLE))
        return;
    if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, decoderThreadsProbe, nullptr, nullptr);
        gst_object_unref(pad);
    }
}
