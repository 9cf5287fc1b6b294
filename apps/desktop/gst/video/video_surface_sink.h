#pragma once

// plovissurfacesink (PlovisSurfaceSink): shows BGRA frames in the native window it was given
// through the video overlay interface, by a swap chain of the platform (X11 shared-memory
// images, or the memory chain that tests read). Keeps "last-sample" like every base sink.
//
//   gst-launch-1.0 videotestsrc ! video/x-raw,format=BGRA,width=960,height=540 !
//       plovissurfacesink enable-last-sample=true
//
// Without a window the frames are only kept as the last sample. The swap chain is made on
// the streaming thread at the first frame (and again after a size change) and never waits
// for the display: a frame that finds every buffer busy is skipped. A chain that fails is
// not made again until the next start. "presented" (guint64, read-only): frames shown.
// "force-aspect-ratio" (boolean, default false): a window of another shape shows the frames
// fitted, black around, instead of stretched. The overlay's expose shows the last sample again
// (a paused pipeline sends no frame after the window lost its picture).

#include <gst/video/gstvideosink.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_SURFACE_SINK (plovis_surface_sink_get_type())
#define PLOVIS_SURFACE_SINK(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_SURFACE_SINK, PlovisSurfaceSink))
#define PLOVIS_IS_SURFACE_SINK(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_SURFACE_SINK))

typedef struct _PlovisSurfaceSink PlovisSurfaceSink;
typedef struct _PlovisSurfaceSinkClass PlovisSurfaceSinkClass;

struct _PlovisSurfaceSink
{
    GstVideoSink parent;
    struct PlovisSurfaceSinkState* state;
};

struct _PlovisSurfaceSinkClass
{
    GstVideoSinkClass parent_class;
};

GType plovis_surface_sink_get_type(void);

G_END_DECLS

// Registers "plovissurfacesink" once per process; false before gst_init. Any thread.
bool registerSurfaceSinkElement();
