/*
 * Rewrites late QoS events on their way upstream from a sink, so that a long stall does not make
 * the decoder skip far ahead. The probe placed by install hands its events to apply, which swaps
 * in a new event only when forwardedJitterNs changes the jitter.
 */
#include "video/latereportbound.h"

std::int64_t LateReportBound::forwardedJitterNs(std::int64_t jitterNs)
{
    // Early (negative) jitter also passes unchanged. A jitter of 2 s becomes 1 s + 0.125 s = 1.125
    // s, which doubled is 2.25 s: the lateness plus the margin.
    if (jitterNs <= kLargestCatchUpMarginNs)
        return jitterNs;
    // Twice this is the jitter plus the margin; halved first, so nothing overflows.
    return jitterNs / 2 + kLargestCatchUpMarginNs / 2;
}

void LateReportBound::apply(GstPadProbeInfo* info)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_QOS)
        return;
    GstQOSType type = GST_QOS_TYPE_OVERFLOW;
    gdouble proportion = 1.0;
    GstClockTimeDiff jitter = 0;
    GstClockTime timestamp = GST_CLOCK_TIME_NONE;
    gst_event_parse_qos(event, &type, &proportion, &jitter, &timestamp);
    const GstClockTimeDiff bounded = forwardedJitterNs(jitter);
    if (bounded == jitter)
        return;
    GstEvent* replacement = gst_event_new_qos(type, proportion, bounded, timestamp);
    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
    // The probe info holds one event reference: the old one is released here and the new event's
    // passes to the info.
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replacement;
}

bool LateReportBound::install(GstElement* sink)
{
    GstPad* pad = sink ? gst_element_get_static_pad(sink, "sink") : nullptr;
    if (!pad)
        return false;
    const gulong id = gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer) {
            apply(info);
            return GST_PAD_PROBE_OK;
        },
        nullptr, nullptr);
    gst_object_unref(pad);
    return id != 0;
}
