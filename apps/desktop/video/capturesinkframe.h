#pragma once

// A picture of what a video sink shows: the sink's "last-sample" is taken at the call, the
// image is built when the returned function runs (on any thread): BGRA or BGRx (what the
// software EDIT preview negotiates) only, converted to 32-bit RGB and scaled smoothly to
// 1920x1080 (aspect ratio ignored). A null image without a sample, for other caps or when the
// buffer cannot be mapped.

#include <QImage>

#include <gst/gst.h>

#include <functional>

std::function<QImage()> captureSinkFrame(GstElement* videoSink);
