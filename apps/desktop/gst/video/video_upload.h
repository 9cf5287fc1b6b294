#pragma once

// plovisupload (PlovisVideoUpload): brings decoded video onto the compositor's GPU device as
// BGRA at the size downstream asks for, scaled at the picture's display aspect with
// transparent borders (ARGB 0), and tags every buffer with that device (gpudevicemeta.h).
//
//   gst-launch-1.0 videotestsrc ! video/x-raw,width=640,height=480 ! plovisupload !
//       video/x-raw,format=BGRA,width=1920,height=1080 ! fakesink
//
// The device comes from a "plovis.gpu.device" context; a frame that arrives without one is an
// error ("No GPU device for the upload"), since the compositor would refuse an untagged frame.
// "n-threads" (0..16, default 0: one for each 1080p60 worth of pixels a second): threads of the
// general converter. "add-borders" (default true): false stretches the picture over the whole
// output. Both are taken at the next caps. Read-only: "converter-threads" (what the current caps'
// converter runs) and "direct-conversion" (the current caps convert through libyuv's YUV kernels).

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS

#define PLOVIS_TYPE_VIDEO_UPLOAD (plovis_video_upload_get_type())
#define PLOVIS_VIDEO_UPLOAD(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVIS_TYPE_VIDEO_UPLOAD, PlovisVideoUpload))
#define PLOVIS_IS_VIDEO_UPLOAD(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVIS_TYPE_VIDEO_UPLOAD))

typedef struct _PlovisVideoUpload PlovisVideoUpload;
typedef struct _PlovisVideoUploadClass PlovisVideoUploadClass;

struct _PlovisVideoUpload
{
    GstBaseTransform parent;
    struct PlovisVideoUploadState* state;
};

struct _PlovisVideoUploadClass
{
    GstBaseTransformClass parent_class;
};

GType plovis_video_upload_get_type(void);

G_END_DECLS

// Registers "plovisupload" once per process; false before gst_init. Any thread.
bool registerVideoUploadElement();
