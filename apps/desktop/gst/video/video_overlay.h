#pragma once

// plovisoverlay (PlovisVideoOverlay): hands each BGRA frame, writable and in place, to the
// "draw" signal together with the GPU device of the pipeline; the program compositor draws the
// whole program picture there.
//
//   gst-launch-1.0 videotestsrc is-live=true pattern=black !
//       video/x-raw,format=BGRA,width=1920,height=1080,framerate=60/1 ! plovisoverlay ! fakesink
//
// "draw" (device: GpuDevice*, frame: GpuTexture*, pts: guint64, duration: guint64) -> gboolean
// is emitted on the streaming thread; the frame wraps the buffer's mapped memory and lives
// for the emission only. The device comes from a "plovis.gpu.device" context (set on the
// pipeline, or found through a context query when the element starts); without one, or with
// no handler, frames pass unchanged.
//
// "width" and "height" (0 = the input's size, drawn in place) give the drawn frames another size
// than the input, whose frames then only pace the output (a tiny live test source is enough):
// each output frame comes from a pool and "draw" has to fill all of it.
//
// "repeat" (pts: guint64, duration: guint64) -> gboolean is emitted before "draw" once a frame
// was drawn: TRUE says the picture has not changed, and the last drawn frame goes out again
// (its bytes, not a copy, in a read-only memory that holds the frame until the repeat is gone,
// so the frame returns whole to its pool; this frame's times, flagged GST_BUFFER_FLAG_DROPPABLE)
// without a "draw".
// The last drawn frame is held only while a "repeat" handler is connected, and only when "draw"
// returned TRUE.
//
// "pass" (pts: guint64, duration: guint64) -> gpointer is emitted after "repeat" said no: a
// handler may return a GstBuffer (its reference is taken) holding the whole frame as it is to
// send on, e.g. one opaque picture of the output size; it goes out like a repeat (its bytes in a
// read-only memory, this frame's times, not droppable), counts as the last drawn frame and is
// handed to "drawn", without a "draw". NULL, or a buffer smaller than a frame, and "draw" follows.
//
// "drawn" (buffer: GstBuffer*) is emitted after "draw" returned TRUE (or for a passed frame), once the frame is no longer
// mapped and before it goes downstream: a handler may keep a reference and map it for reading
// (the program presenter shows it from there instead of copying it).

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_VIDEO_OVERLAY (plovis_video_overlay_get_type())
#define PLOVIS_VIDEO_OVERLAY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_VIDEO_OVERLAY, PlovisVideoOverlay))
#define PLOVIS_IS_VIDEO_OVERLAY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_VIDEO_OVERLAY))

typedef struct _PlovisVideoOverlay PlovisVideoOverlay;
typedef struct _PlovisVideoOverlayClass PlovisVideoOverlayClass;

struct _PlovisVideoOverlay
{
    GstBaseTransform parent;
    struct PlovisVideoOverlayState* state;
};

struct _PlovisVideoOverlayClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_video_overlay_get_type(void);

G_END_DECLS

// Registers "plovisoverlay" once per process; false before gst_init. Any thread.
bool registerVideoOverlayElement();
