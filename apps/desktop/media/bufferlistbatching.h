#pragma once

// Buffers gathered into lists before they cross a thread hop. A sound decoder hands on one small
// buffer a packet (about 1,000 samples of AAC, MP3 or Vorbis: some 14,000 in five minutes), and a
// queue wakes the thread behind it for each; given a list, it wakes that thread once for the
// whole list, which the elements behind it still take buffer by buffer. Serialized events and
// queries (caps, segment, EOS, drain) send what is gathered first, so nothing is reordered or
// left behind at the end; a flush drops it.

#include <gst/gst.h>

namespace plovis {

// Buffers that reach `sinkPad` from now on are chained into it as lists of about `span` of stream
// time (buffers without timestamps: a few at a time). Any thread, before data flows; the
// gathering lives as long as the pad.
void batchBuffersIntoLists(GstPad* sinkPad, GstClockTime span);

} // namespace plovis
