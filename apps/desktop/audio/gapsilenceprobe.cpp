/*
 * Overwrites audio buffers with zero bytes inside pad probes, either for any caller's buffer or
 * just for those flagged as gaps.
 */
#include "audio/gapsilenceprobe.h"

#include <cstring>

GstBuffer* silenceProbeBuffer(GstPadProbeInfo* info)
{
    // This may release the original and return a copy, so the probe info must get the new pointer;
    // the old one may no longer be used.
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        std::memset(map.data, 0, map.size);
        gst_buffer_unmap(buffer, &map);
    }
    return buffer;
}

GstPadProbeReturn silenceGapBuffer(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP))
        return GST_PAD_PROBE_OK;
    // The flag is cleared on the returned buffer, since only that one is writable and travels on.
    GST_BUFFER_FLAG_UNSET(silenceProbeBuffer(info), GST_BUFFER_FLAG_GAP);
    return GST_PAD_PROBE_OK;
}

void installBufferProbe(GstElement* bin, const char* elementName)
{
    if (!bin || !elementName || !GST_IS_BIN(bin))
        return;
    GstElement* element = gst_bin_get_by_name(GST_BIN(bin), elementName);
    if (!element)
        return;
    if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, silenceGapBuffer, nullptr, nullptr);
        gst_object_unref(pad);
    }
    gst_object_unref(element);
}
