#pragma once

// The GPU device as a GStreamer context ("plovis.gpu.device"): the compositor hands it to its
// own pipeline and to every deck branch it attaches, so that uploads produce frames on the
// compositor's device (the way a D3D11 device context binds elements to one device).
// Elements answer context queries with the device they hold and ask their neighbours and
// parent bins (NEED_CONTEXT) when they start without one.

#include "platform/gpu/gpu.h"

#include <gst/gst.h>

#include <memory>

inline constexpr const char* kGpuDeviceContextType = "plovis.gpu.device";

// A persistent context holding a reference to the device; the caller owns the context.
GstContext* createGpuDeviceContext(const std::shared_ptr<plovis::platform::GpuDevice>& device);
// The device of a "plovis.gpu.device" context; null for any other context.
std::shared_ptr<plovis::platform::GpuDevice> gpuDeviceFromContext(GstContext* context);
// Sets the device context on the element (a bin passes it to its present and future children).
void setGpuDeviceContext(GstElement* element, const std::shared_ptr<plovis::platform::GpuDevice>& device);

// For elements: answers a CONTEXT query of our type with the device; false for other queries
// or without a device.
bool answerGpuDeviceContextQuery(GstQuery* query, const std::shared_ptr<plovis::platform::GpuDevice>& device);
// Asks the element's peers (query both ways), then its parents (NEED_CONTEXT message, which
// bins answer from the contexts set on them). The answer arrives through the element's
// set_context; the device found, if any, is also returned.
std::shared_ptr<plovis::platform::GpuDevice> requestGpuDevice(GstElement* element);
