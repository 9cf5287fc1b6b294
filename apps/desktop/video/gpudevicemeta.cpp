/*
 * Registers a custom GstMeta that owns a heap shared_ptr to the device, because GStreamer handles
 * a meta as raw memory and runs no C++ constructors or destructors. Init creates the pointer
 * empty, addGpuDeviceMeta() fills it, a buffer copy repeats it and free drops the reference.
 */
#include "video/gpudevicemeta.h"

namespace {

struct GpuDeviceMeta
{
    // Must stay the first member: GStreamer passes a GstMeta pointer, which is cast to the whole
    // struct.
    GstMeta meta;
    std::shared_ptr<plovis::platform::GpuDevice>* device;
    bool opaque;
};

gboolean metaInit(GstMeta* meta, gpointer, GstBuffer*)
{
    // Every field needs a value here, as nothing else initialises the memory.
    reinterpret_cast<GpuDeviceMeta*>(meta)->device = new std::shared_ptr<plovis::platform::GpuDevice>;
    reinterpret_cast<GpuDeviceMeta*>(meta)->opaque = false;
    return TRUE;
}

void metaFree(GstMeta* meta, GstBuffer*)
{
    auto* deviceMeta = reinterpret_cast<GpuDeviceMeta*>(meta);
    delete deviceMeta->device;
    deviceMeta->device = nullptr;
}

gboolean metaTransform(GstBuffer* destination, GstMeta* meta, GstBuffer*, GQuark type, gpointer)
{
    // Only plain copies carry the tag; for other transforms the new buffer may hold different
    // memory.
    if (!GST_META_TRANSFORM_IS_COPY(type))
        return FALSE;
    const auto* source = reinterpret_cast<GpuDeviceMeta*>(meta);
    if (source->device && *source->device)
        addGpuDeviceMeta(destination, *source->device, source->opaque);
    return TRUE;
}

GpuDeviceMeta* findMeta(GstBuffer* buffer)
{
    return reinterpret_cast<GpuDeviceMeta*>(gst_buffer_get_meta(buffer, gpuDeviceMetaApiGetType()));
}

} // namespace

GType gpuDeviceMetaApiGetType()
{
    static GType type = [] {
        static const gchar* tags[] = {nullptr};
        return gst_meta_api_type_register("PlovisGpuDeviceMetaAPI", tags);
    }();
    return type;
}

const GstMetaInfo* gpuDeviceMetaGetInfo()
{
    static const GstMetaInfo* info = gst_meta_register(gpuDeviceMetaApiGetType(), "PlovisGpuDeviceMeta",
                                                       sizeof(GpuDeviceMeta), metaInit, metaFree, metaTransform);
    return info;
}

void addGpuDeviceMeta(GstBuffer* buffer, std::shared_ptr<plovis::platform::GpuDevice> device, bool opaque)
{
    // GStreamer allows metas to be added only to a writable buffer; otherwise the buffer stays as
    // it was.
    if (!buffer || !gst_buffer_is_writable(buffer))
        return;
    GpuDeviceMeta* meta = findMeta(buffer);
    if (!meta)
        meta = reinterpret_cast<GpuDeviceMeta*>(gst_buffer_add_meta(buffer, gpuDeviceMetaGetInfo(), nullptr));
    if (meta && meta->device) {
        *meta->device = std::move(device);
        meta->opaque = opaque;
    }
}

plovis::platform::GpuDevice* gpuDeviceOfBuffer(GstBuffer* buffer)
{
    GpuDeviceMeta* meta = buffer ? findMeta(buffer) : nullptr;
    // A borrowed pointer, good only while the buffer keeps its tag.
    return meta && meta->device ? meta->device->get() : nullptr;
}

bool gpuBufferIsOpaque(GstBuffer* buffer)
{
    GpuDeviceMeta* meta = buffer ? findMeta(buffer) : nullptr;
    // A tag with an empty device does not count as opaque, whatever its flag says.
    return meta && meta->device && *meta->device && meta->opaque;
}
