#pragma once

// Device sinks must receive real samples: an upstream element may only flag a buffer as a gap
// (GAP) and leave stale bytes in it. These probes turn gap buffers into zeroed, unflagged ones.
// Shared by the ON AIR audio pipeline and, later, the extra output decks' sound pipelines.

#include <gst/gst.h>

// Adds the gap-silencing probe to the "sink" pad of the element of that name inside the bin
// (nested bins searched). Nothing happens when the bin, the element or the pad is missing.
// Any thread.
void installBufferProbe(GstElement* bin, const char* elementName);

// Makes the probe's buffer writable, fills it with zero bytes and returns it (the probe's data
// now). The probe's buffer must not be null. Streaming threads.
GstBuffer* silenceProbeBuffer(GstPadProbeInfo* info);

// The probe itself: for a GAP buffer, makes it writable, fills it with zero bytes and clears
// the flag; every buffer passes. Streaming threads.
GstPadProbeReturn silenceGapBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer userData);
