#pragma once

// Test elements of the deck tests, registered in this process only:
// - "plovisteststuck": passes nothing; while refusing, its PAUSED to READY change fails, so
//   its pipeline stays in PAUSED as with a decoder or sink that does not let go.
// - "plovistesthwh264dec": a hardware H.264 decoder (klass "Hardware", "adapter-luid" of the CPU
//   compositor) that posts a decode error at its first buffer while failing is set, and refuses
//   to start (so decodebin takes the next decoder) while it is not.

#include "platform/gpu/gpu.h"

#include <gst/gst.h>

#include <atomic>

namespace plovis::test {

enum class StuckMode { Normal, RefuseNull };

inline std::atomic<StuckMode>& stuckMode()
{
    static std::atomic<StuckMode> mode{StuckMode::Normal};
    return mode;
}

inline std::atomic<bool>& fakeHardwareDecoderFails()
{
    static std::atomic<bool> fails{true};
    return fails;
}

namespace detail {

struct StuckElementClass
{
    GstElementClass parent;
};

inline GstElementClass* stuckParent = nullptr;

inline GstStateChangeReturn stuckChangeState(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        if (stuckMode().load() == StuckMode::RefuseNull)
            return GST_STATE_CHANGE_FAILURE;
    }
    return stuckParent->change_state(element, transition);
}

inline void stuckClassInit(gpointer klass, gpointer)
{
    stuckParent = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    auto* element = GST_ELEMENT_CLASS(klass);
    element->change_state = stuckChangeState;
    gst_element_class_set_static_metadata(element, "Stuck test element", "Testing", "Does not let go", "Orvane");
}

struct FakeDecoder
{
    GstElement parent;
    GstPad* sink;
    GstPad* src;
};

struct FakeDecoderClass
{
    GstElementClass parent;
};

inline GstElementClass* decoderParent = nullptr;

inline GstFlowReturn decoderChain(GstPad*, GstObject* parent, GstBuffer* buffer)
{
    gst_buffer_unref(buffer);
    GST_ELEMENT_ERROR(parent, STREAM, DECODE, ("Fake hardware decoder failure"), (nullptr));
    return GST_FLOW_ERROR;
}

inline GstStateChangeReturn decoderChangeState(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_NULL_TO_READY && !fakeHardwareDecoderFails().load())
        return GST_STATE_CHANGE_FAILURE;
    return decoderParent->change_state(element, transition);
}

inline void decoderGetProperty(GObject* object, guint id, GValue* value, GParamSpec* property)
{
    if (id == 1)
        g_value_set_int64(value, plovis::platform::kCpuCompositorLuid);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
}

inline void decoderClassInit(gpointer klass, gpointer)
{
    decoderParent = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->get_property = decoderGetProperty;
    g_object_class_install_property(G_OBJECT_CLASS(klass), 1,
                                    g_param_spec_int64("adapter-luid", "Adapter LUID", "Adapter of the decoder",
                                                       G_MININT64, G_MAXINT64, 0, G_PARAM_READABLE));
    auto* element = GST_ELEMENT_CLASS(klass);
    element->change_state = decoderChangeState;
    gst_element_class_add_pad_template(
        element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS,
                                      gst_caps_from_string("video/x-h264,stream-format=byte-stream,alignment=au")));
    gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                                     gst_caps_from_string("video/x-raw")));
    gst_element_class_set_static_metadata(element, "Fake hardware H.264 decoder", "Codec/Decoder/Video/Hardware",
                                          "Fails at the first frame", "Orvane");
}

inline void decoderInit(GTypeInstance* instance, gpointer klass)
{
    auto* self = reinterpret_cast<FakeDecoder*>(instance);
    self->sink = gst_pad_new_from_template(gst_element_class_get_pad_template(GST_ELEMENT_CLASS(klass), "sink"), "sink");
    gst_pad_set_chain_function(self->sink, decoderChain);
    gst_element_add_pad(GST_ELEMENT(self), self->sink);
    self->src = gst_pad_new_from_template(gst_element_class_get_pad_template(GST_ELEMENT_CLASS(klass), "src"), "src");
    gst_element_add_pad(GST_ELEMENT(self), self->src);
}

} // namespace detail

inline void registerVideoTestElements()
{
    static const bool registered = [] {
        GTypeInfo stuck{};
        stuck.class_size = sizeof(detail::StuckElementClass);
        stuck.class_init = detail::stuckClassInit;
        stuck.instance_size = sizeof(GstElement);
        const GType stuckType = g_type_register_static(GST_TYPE_ELEMENT, "PlovisTestStuck", &stuck, GTypeFlags(0));
        gst_element_register(nullptr, "plovisteststuck", GST_RANK_NONE, stuckType);

        GTypeInfo decoder{};
        decoder.class_size = sizeof(detail::FakeDecoderClass);
        decoder.class_init = detail::decoderClassInit;
        decoder.instance_size = sizeof(detail::FakeDecoder);
        decoder.instance_init = detail::decoderInit;
        const GType decoderType = g_type_register_static(GST_TYPE_ELEMENT, "PlovisTestHwH264Dec", &decoder, GTypeFlags(0));
        gst_element_register(nullptr, "plovistesthwh264dec", GST_RANK_PRIMARY + 1, decoderType);
        return true;
    }();
    (void)registered;
}

} // namespace plovis::test
