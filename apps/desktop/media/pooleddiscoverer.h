#pragma once

// A discoverer borrowed for the probes of one job. A new discoverer builds its decoding bin and
// reads the element registry for it (about a twentieth of a small file's probe); one whose every
// discovery answered OK goes back to a small process-wide pool for the next job on any thread.
// One that failed, timed out or saw an error is released instead, so no discoverer is asked again
// after a state it may not have left cleanly. Every discoverer guards the picture sizes of what
// it decodes (picturesizeguard.h).

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

class PooledDiscoverer
{
public:
    PooledDiscoverer() = default;
    ~PooledDiscoverer();
    PooledDiscoverer(const PooledDiscoverer&) = delete;
    PooledDiscoverer& operator=(const PooledDiscoverer&) = delete;

    // An idle discoverer set to the timeout, or a new one; false with the GLib error (which may
    // stay unset) when none can be made.
    bool open(GstClockTime timeoutNs, GError** error);
    // One synchronous discovery of `uri`; null with the GLib error when it gives no information.
    GstDiscovererInfo* discoverUri(const char* uri, GError** error);

    // Idle discoverers kept at most.
    static constexpr int poolSize = 2;
    static int idleCount();

private:
    GstDiscoverer* discoverer_ = nullptr;
    bool reusable_ = true;
};
