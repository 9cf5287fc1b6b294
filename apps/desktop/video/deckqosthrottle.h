#pragma once

// Thins the QoS reports a deck's app sink sends upstream. The sink reports every frame it
// renders, and each report walks the deck's whole graph (upload, converters, queues, decoder,
// parser) in the sink's thread. A report of a frame on time changes nothing there: the upload
// and the decoder skip only frames due before the time it names. So only the reports that can
// change a decision go on: every late one, the first on time after a late one (which ends the
// skipping), and one a second, which keeps the proportion upstream fresh. Other upstream events
// pass untouched. The state is touched only by the sink's streaming thread, which sends them.
// The reports that go on have their lateness bounded (`LateReportBound`), so that after the
// process stood still the decoder skips to about the present, not as far again past it.

#include <gst/gst.h>

#include <cstdint>

class DeckQosThrottle
{
public:
    static constexpr std::uint64_t kRefreshNs = GST_SECOND;

    // Whether a report with this jitter (positive: late) and running time goes upstream.
    bool shouldForward(std::int64_t jitterNs, std::uint64_t timestampNs);

    // Puts a throttle on the sink pad of `sink`; it lives as long as that probe.
    static bool install(GstElement* sink);

private:
    static GstPadProbeReturn probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    bool lastForwardedLate_ = false;
    std::uint64_t lastForwardedNs_ = GST_CLOCK_TIME_NONE;
};
