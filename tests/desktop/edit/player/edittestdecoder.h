#pragma once

// "plovistestedithwdec": an H.264 decoder that the registry counts as hardware (klass
// "Codec/Decoder/Video/Hardware", rank above the software decoders) and that really decodes
// (an avdec_h264 inside). Armed by the test it holds its input at a chosen stream time and fails
// there once per instance when told, or refuses to leave PAUSED so that its pipeline never reaches NULL. Registered in this test
// process only.

#include <gst/gst.h>

#include <atomic>

namespace plovis::test {

struct EditTestDecoderControl
{
    std::atomic<qint64> failAtMs{-1};   // hold the first buffer at or after this, then fail
    std::atomic<bool> failNow{false};   // the held buffer fails now
    std::atomic<bool> refuseStop{false}; // PAUSED to READY fails
    std::atomic<int> started{0};         // instances that went to READY
    std::atomic<bool> pipelineAlive{false};
    std::atomic<GstElement*> pipeline{nullptr}; // the watched top-level bin while it lives
    std::atomic<bool> watchPipeline{false}; // the next started instance watches its top-level bin
};

inline EditTestDecoderControl& editTestDecoder()
{
    static EditTestDecoderControl control;
    return control;
}

namespace detail {

struct EditTestDecoder
{
    GstBin parent;
    GstElement* inner;
    std::atomic<bool> failed;
};

struct EditTestDecoderClass
{
    GstBinClass parent;
};

inline GstElementClass* editDecoderParent = nullptr;

inline void pipelineFinalized(gpointer, GObject*)
{
    editTestDecoder().pipeline.store(nullptr);
    editTestDecoder().pipelineAlive.store(false);
}

inline GstPadProbeReturn editDecoderProbe(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* self = static_cast<EditTestDecoder*>(data);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const qint64 failAt = editTestDecoder().failAtMs.load();
    if (failAt < 0 || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer)
        || GST_BUFFER_PTS(buffer) < GstClockTime(failAt) * GST_MSECOND)
        return GST_PAD_PROBE_OK;
    if (self->failed.exchange(true))
        return GST_PAD_PROBE_DROP;
    // Holds its input there until the test says fail (at most 10 s), so the failure comes while
    // the picture is at that time rather than when the decoder, far ahead, first meets it.
    for (int waited = 0; !editTestDecoder().failNow.load() && waited < 10000; waited += 5)
        g_usleep(5000);
    GST_ELEMENT_ERROR(self->inner, STREAM, DECODE, ("Test hardware decoder failure"), (nullptr));
    return GST_PAD_PROBE_DROP;
}

inline GstStateChangeReturn editDecoderChangeState(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && editTestDecoder().refuseStop.load())
        return GST_STATE_CHANGE_FAILURE;
    if (transition == GST_STATE_CHANGE_NULL_TO_READY) {
        editTestDecoder().started.fetch_add(1);
        if (editTestDecoder().watchPipeline.exchange(false)) {
            GstObject* top = GST_OBJECT(element);
            while (GST_OBJECT_PARENT(top))
                top = GST_OBJECT_PARENT(top);
            editTestDecoder().pipeline.store(GST_ELEMENT(top));
            editTestDecoder().pipelineAlive.store(true);
            g_object_weak_ref(G_OBJECT(top), pipelineFinalized, nullptr);
        }
    }
    return editDecoderParent->change_state(element, transition);
}

inline void editDecoderClassInit(gpointer klass, gpointer)
{
    editDecoderParent = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    auto* element = GST_ELEMENT_CLASS(klass);
    element->change_state = editDecoderChangeState;
    gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                                                     gst_caps_from_string("video/x-h264")));
    gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                                     gst_caps_from_string("video/x-raw")));
    gst_element_class_set_static_metadata(element, "Test hardware H.264 decoder", "Codec/Decoder/Video/Hardware",
                                          "Decodes in software, fails or hangs on request", "Orvane");
}

inline void editDecoderInit(GTypeInstance* instance, gpointer klass)
{
    auto* self = reinterpret_cast<EditTestDecoder*>(instance);
    new (&self->failed) std::atomic<bool>(false);
    self->inner = gst_element_factory_make("avdec_h264", nullptr);
    gst_bin_add(GST_BIN(self), self->inner);
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    GstPad* innerSink = gst_element_get_static_pad(self->inner, "sink");
    GstPad* innerSrc = gst_element_get_static_pad(self->inner, "src");
    gst_pad_add_probe(innerSink, GST_PAD_PROBE_TYPE_BUFFER, editDecoderProbe, self, nullptr);
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new_from_template(
                                               "sink", innerSink, gst_element_class_get_pad_template(elementClass, "sink")));
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new_from_template(
                                               "src", innerSrc, gst_element_class_get_pad_template(elementClass, "src")));
    gst_object_unref(innerSink);
    gst_object_unref(innerSrc);
}

} // namespace detail

inline void registerEditTestDecoder()
{
    static const bool registered = [] {
        GTypeInfo info{};
        info.class_size = sizeof(detail::EditTestDecoderClass);
        info.class_init = detail::editDecoderClassInit;
        info.instance_size = sizeof(detail::EditTestDecoder);
        info.instance_init = detail::editDecoderInit;
        const GType type = g_type_register_static(GST_TYPE_BIN, "PlovisTestEditHwDec", &info, GTypeFlags(0));
        return gst_element_register(nullptr, "plovistestedithwdec", GST_RANK_PRIMARY + 1, type);
    }();
    (void)registered;
}

} // namespace plovis::test
