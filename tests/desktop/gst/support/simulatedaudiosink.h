#pragma once

// "plovistestaudiosink": a simulated audio device for headless tests. A GstAudioSink whose
// device consumes samples in real time against the monotonic clock, running "ppm" parts per
// million fast (positive) or slow, so its audio clock drifts from the system clock exactly as a
// sound card's word clock would. Register it only in tests.

#include <gst/gst.h>

namespace plovis::test {

// Registers the element once per process; false before gst_init.
bool registerSimulatedAudioSink();

} // namespace plovis::test
