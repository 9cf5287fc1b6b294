#pragma once

// The PROGRAM audio bridge: "plovisaudiosink" in each deck pipeline hands its PCM, stamped
// with the clock time at which it is due, to the "plovisaudiosrc" of the same channel name in
// the ON AIR audio pipeline. Both pipelines must run on the GStreamer system clock, since the
// bridge carries clock times, not running times.

#include <gst/gst.h>

// Registers "plovisaudiosink" and "plovisaudiosrc" (once per process; false before gst_init
// or when a factory was refused, and then neither may be used). Any thread.
bool registerAudioBridgeElements();

// Retires a sink for good: it stops writing into its channel whatever state its pipeline
// still passes through, and a later start leaves it silent. Anything that is not a
// plovisaudiosink, or null, is ignored. Any thread.
void detachAudioBridgeSink(GstElement* element);
