#pragma once

// Shared by the parts of ProgramAudioOutput (pipeline and device change).

#include "audio/programaudiooutput.h"

// The 2 s bound of every state wait of this pipeline.
constexpr GstClockTime kStateWaitNs = 2 * GST_SECOND;

bool elementHasProperty(GstElement* element, const char* property);
// Sets "device"; a null array sets null (the default device).
void setSinkDevice(GstElement* sink, const QByteArray& device);

// The worker's argument: its own references, released before it reports finished.
struct ProgramAudioOutput::DeviceChangeJob
{
    std::shared_ptr<DeviceChange> change;
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    QByteArray fallbackDevice;      // null: the default device
    bool fallbackAllowed = false;
    bool hasDeviceProperty = false;

    DeviceChangeJob() = default;
    DeviceChangeJob(const DeviceChangeJob&) = delete;
    DeviceChangeJob& operator=(const DeviceChangeJob&) = delete;
    ~DeviceChangeJob() { releaseReferences(); }

    void releaseReferences()
    {
        if (sink)
            gst_object_unref(sink);
        if (pipeline)
            gst_object_unref(pipeline);
        sink = nullptr;
        pipeline = nullptr;
    }
};
