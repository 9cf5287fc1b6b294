#pragma once

// The PFL tap: a pad probe on the src pad of the EDIT chain's nominal volume that copies the
// stereo sound into the PFL ring (libs/pfl-ring), each 10 ms slot stamped with the monotonic
// time at which the pipeline clock reaches it. It writes only while the ring is listened to
// and fed, and only at rate 1.0; it never blocks and always lets data and events pass.

#include "libs/pfl-ring/editpflfeed.h"

#include <gst/gst.h>

#include <memory>

// The probe's user data, one per EDIT player; freed by the probe's destroy notify.
struct EditPflProbeContext
{
    std::shared_ptr<plovis::EditPflFeed> feed;  // keeps the section mapped while the probe exists
    GstElement* element = nullptr;              // the playbin: pipeline clock and base time (not owned)
    GstSegment segment;                         // last TIME segment seen on the pad (streaming thread)
};

// Streaming thread. Buffers are written (see above); SEGMENT, FLUSH_START and EOS bump the
// feed's generation, a TIME segment is kept for the running times.
GstPadProbeReturn editPflAudioProbe(GstPad* pad, GstPadProbeInfo* info, gpointer userData);

// Adds the probe on pad for buffers, downstream events and flush events; 0 when pad or feed is
// missing. The context (a copy of feed, the element) lives until the probe is removed.
gulong addEditPflProbe(GstPad* pad, std::shared_ptr<plovis::EditPflFeed> feed, GstElement* element);
