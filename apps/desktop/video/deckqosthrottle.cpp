/*
 * Probes a sink's pad for upstream QoS events and drops the on-time reports that follow another
 * on-time report by less than a second. The probe parses each report, lets shouldForward decide,
 * and passes a report that goes on through LateReportBound first.
 */
#include "video/deckqosthrottle.h"

#include "video/latereportbound.h"

bool DeckQosThrottle::shouldForward(std::int64_t jitterNs, std::uint64_t timestampNs)
{
    const bool late = jitterNs > 0;
    // A timestamp that went back (a seek, a new clip) or is unknown counts as due for a refresh.
    const bool refreshDue = !GST_CLOCK_TIME_IS_VALID(lastForwardedNs_) || !GST_CLOCK_TIME_IS_VALID(timestampNs)
        || timestampNs < lastForwardedNs_ || timestampNs - lastForwardedNs_ >= kRefreshNs;
    // State changes only when a report goes on, so the second counts from the last one sent: with
    // an on-time report forwarded at 10.0 s, an on-time one at 10.5 s is dropped and one at 11.0 s
    // goes through.
    if (!late && !lastForwardedLate_ && !refreshDue)
        return false;
    lastForwardedLate_ = late;
    lastForwardedNs_ = timestampNs;
    return true;
}

bool DeckQosThrottle::install(GstElement* sink)
{
    GstPad* pad = sink ? gst_element_get_static_pad(sink, "sink") : nullptr;
    if (!pad)
        return false;
    auto* throttle = new DeckQosThrottle;
    const gulong id = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &DeckQosThrottle::probe, throttle,
                                        [](gpointer data) { delete static_cast<DeckQosThrottle*>(data); });
    gst_object_unref(pad);
    return id != 0;
}

GstPadProbeReturn DeckQosThrottle::probe(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_QOS)
        return GST_PAD_PROBE_OK;
    GstQOSType type = GST_QOS_TYPE_OVERFLOW;
    gdouble proportion = 1.0;
    GstClockTimeDiff jitter = 0;
    GstClockTime timestamp = GST_CLOCK_TIME_NONE;
    gst_event_parse_qos(event, &type, &proportion, &jitter, &timestamp);
    if (!static_cast<DeckQosThrottle*>(self)->shouldForward(jitter, timestamp))
        return GST_PAD_PROBE_DROP;
    LateReportBound::apply(info);
    return GST_PAD_PROBE_OK;
}
