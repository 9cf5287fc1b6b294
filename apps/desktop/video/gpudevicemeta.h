#pragma once

// A buffer meta naming the GPU device whose memory a video buffer belongs to. The upload
// element tags every buffer it produces; the renderer refuses buffers of another device, as
// it would refuse another device's texture.

#include "platform/gpu/gpu.h"

#include <gst/gst.h>

#include <memory>

GType gpuDeviceMetaApiGetType();
const GstMetaInfo* gpuDeviceMetaGetInfo();

// Tags the buffer (writable) with the device, replacing an earlier tag. The meta holds a
// reference to the device for the buffer's life; copies of the buffer keep the tag. Opaque
// says every pixel's alpha is 255 (a picture without alpha over the whole frame), so the
// compositor may show the frame as it is.
void addGpuDeviceMeta(GstBuffer* buffer, std::shared_ptr<plovis::platform::GpuDevice> device, bool opaque = false);
// The device of the buffer's tag; null without one.
plovis::platform::GpuDevice* gpuDeviceOfBuffer(GstBuffer* buffer);
// Whether the buffer's tag says it is opaque; false without one.
bool gpuBufferIsOpaque(GstBuffer* buffer);
