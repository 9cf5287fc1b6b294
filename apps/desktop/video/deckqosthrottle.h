#pragma once

// Thins the QoS reports a deck's app sink sends upstream. The sink reports every frame it
// renders, and each report walks the deck's whole graph (upload, converters, queues, decoder,
// parser) in the sink's thread. A report of a frame on time changes nothing there: the upload
// and the decoder skip only frames due before the time it names. So only the reports that can
// change a decision go on: every late one, the first on time after a late one (which ends the
// skipping), and one a second, which keeps the proportion upstream fresh. Other upstream events
// pass untouched. The state is touched only by the sink's streaming thread, which sends them.
//
// A late report also has its lateness bounded (`forwardedJitterNs`): a decoder that hears of a
// frame late by J skips to that frame's time plus 2 J, a margin for its own catch-up that suits
// the few frames a busy machine loses. After the whole process stood still for seconds (stopped,
// a paused virtual machine, a long swap) that margin is as long again as the stand-still, and
// the picture stood that long past the time it was due. The margin stays at most a quarter
// of a second; a decoder that needs longer to catch up is told again by its next late frame.

#include <gst/gst.h>

#include <cstdint>

class DeckQosThrottle
{
public:
    static constexpr std::uint64_t kRefreshNs = GST_SECOND;
    static constexpr std::int64_t kLargestCatchUpMarginNs = GST_SECOND / 4;

    // Whether a report with this jitter (positive: late) and running time goes upstream.
    bool shouldForward(std::int64_t jitterNs, std::uint64_t timestampNs);

    // The jitter a report goes upstream with: as the sink gave it up to the largest margin late;
    // beyond, such that a decoder skips to at most that margin past the time the frame was due.
    static std::int64_t forwardedJitterNs(std::int64_t jitterNs);

    // Puts a throttle on the sink pad of `sink`; it lives as long as that probe.
    static bool install(GstElement* sink);

private:
    static GstPadProbeReturn probe(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    bool lastForwardedLate_ = false;
    std::uint64_t lastForwardedNs_ = GST_CLOCK_TIME_NONE;
};
