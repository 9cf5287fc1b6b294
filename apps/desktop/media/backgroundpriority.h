#pragma once

// Background media work (thumbnails and the media facts read with them) runs below normal
// CPU priority, so that a loaded machine gives the playout's threads the CPU first. Linux keeps
// a nice value per thread: a background thread sets its own to backgroundNice; elsewhere it
// takes the lowest thread priority.

#include <gst/gst.h>

namespace plovis {

inline constexpr int backgroundNice = 10;

// Lowers the calling thread's CPU priority. Called at the start of every background job, so a
// whole-process priority change (the performance mode) lasts at most until the next job.
void lowerCurrentThreadPriority();

// The calling thread's nice value (0 where threads have none).
int currentThreadNice();

// Every streaming thread that `pipeline` starts from now on runs on a thread of its own at
// background priority instead of GStreamer's shared pool, whose threads later serve playout.
// Sets the sync handler of the pipeline's bus (which must have none); messages still queue.
// Any thread, before the pipeline leaves NULL.
void runStreamingAtBackgroundPriority(GstElement* pipeline);

// Decoders added anywhere inside `bin` from now on decode on one thread (whichever thread
// property they have set to 1): one frame's worth of work, no frame-thread backlog.
void decodeSingleThreaded(GstElement* bin);

} // namespace plovis
