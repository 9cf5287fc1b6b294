#pragma once

// Maps a buffer that passes a pad for reading, with the pad's current caps.

#include <gst/gst.h>
#include <gst/video/video.h>

namespace plovis::test {

// False when the pad has no video caps yet or the buffer cannot be mapped; unmap the frame
// with gst_video_frame_unmap after a true answer.
inline bool mapPadVideoFrame(GstPad* pad, GstBuffer* buffer, GstVideoFrame* frame)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    const bool known = caps && gst_video_info_from_caps(&video, caps);
    if (caps)
        gst_caps_unref(caps);
    return known && gst_video_frame_map(frame, &video, buffer, GST_MAP_READ);
}

} // namespace plovis::test
