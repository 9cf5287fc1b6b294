#pragma once

// Milliseconds as a GStreamer time. A document holds In and Out points up to 2^53 - 1 ms, far
// beyond the about 292 years that 64-bit nanoseconds reach, and the plain product overflows:
// the time is held to 0..that reach first, so a point past any file stays past its end.

#include <gst/gst.h>

#include <algorithm>
#include <cstdint>

inline constexpr std::int64_t kMaxClockTimeMs = G_MAXINT64 / GST_MSECOND;

constexpr gint64 clockTimeFromMs(std::int64_t ms)
{
    return std::clamp<std::int64_t>(ms, 0, kMaxClockTimeMs) * GST_MSECOND;
}
