#pragma once

// Bounds how far a late QoS report makes a video graph skip. A decoder that hears of a frame
// late by J skips to that frame's time plus 2 J: a margin for its own catch-up that suits the few
// frames a busy machine loses. After the whole process stood still for seconds (stopped, a paused
// virtual machine, a long swap) that margin is as long again as the stand-still, and the picture
// stood that long past the time it was due; a clip shorter than that showed no picture to its
// end. Beyond a quarter of a second the margin stays a quarter of a second; a decoder that needs
// longer to catch up is told again by its next late frame.

#include <gst/gst.h>

#include <cstdint>

class LateReportBound
{
public:
    static constexpr std::int64_t kLargestCatchUpMarginNs = GST_SECOND / 4;

    // The jitter a report goes upstream with: as the sink gave it up to the largest margin late;
    // beyond, such that a decoder skips to at most that margin past the time the frame was due.
    static std::int64_t forwardedJitterNs(std::int64_t jitterNs);

    // In an upstream event probe: puts a QoS event whose jitter the bound changes in place of the
    // probe's event. Other events are left as they are.
    static void apply(GstPadProbeInfo* info);

    // Bounds every report that leaves `sink` through its sink pad.
    static bool install(GstElement* sink);
};
