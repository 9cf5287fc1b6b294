#include "gst/video/video_elements.h"

#include "gst/video/video_overlay.h"
#include "gst/video/video_surface_sink.h"
#include "gst/video/video_upload.h"

bool registerVideoElements()
{
    // Every registration runs, so one refused factory does not hide the others.
    bool ok = registerVideoOverlayElement();
    ok = registerVideoUploadElement() && ok;
    ok = registerSurfaceSinkElement() && ok;
    return ok;
}
