#include "gst/video/video_surface_registry.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace plovis {

namespace {

struct SurfaceEntry
{
    GstElement* sink = nullptr;  // identity only, never dereferenced without the weak reference
    std::shared_ptr<GWeakRef> weak;
};

struct Registry
{
    std::mutex lock;
    std::map<quintptr, SurfaceEntry> surfaces;
    std::map<quintptr, PresentedSurfacePicture> testPictures;
};

Registry& registry()
{
    static Registry* instance = new Registry;  // outlives every sink; never destroyed
    return *instance;
}

std::shared_ptr<GWeakRef> makeWeak(GstElement* sink)
{
    auto* weak = new GWeakRef;
    g_weak_ref_init(weak, sink);
    return std::shared_ptr<GWeakRef>(weak, [](GWeakRef* ref) {
        g_weak_ref_clear(ref);
        delete ref;
    });
}

void dropSink(Registry& r, GstElement* sink)
{
    for (auto it = r.surfaces.begin(); it != r.surfaces.end();) {
        if (it->second.sink == sink)
            it = r.surfaces.erase(it);
        else
            ++it;
    }
}

PresentedSurfacePicture pictureOfSample(GstSample* sample)
{
    PresentedSurfacePicture picture;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA)
        return picture;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return picture;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    if (width > 0 && height > 0 && stride >= width * 4) {
        picture.width = width;
        picture.height = height;
        picture.bytesPerLine = width * 4;
        picture.pixels.resize(std::size_t(picture.bytesPerLine) * std::size_t(height));
        const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.pixels.data() + std::size_t(y) * std::size_t(picture.bytesPerLine),
                        source + std::size_t(y) * std::size_t(stride), std::size_t(picture.bytesPerLine));
    }
    gst_video_frame_unmap(&frame);
    return picture;
}

} // namespace

void registerPresentedSurface(GstElement* sink, quintptr window)
{
    if (!sink)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    dropSink(r, sink);
    if (window != 0)
        r.surfaces[window] = SurfaceEntry{sink, makeWeak(sink)};
}

void unregisterPresentedSurface(GstElement* sink)
{
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    dropSink(r, sink);
}

bool isPresentedSurface(quintptr window)
{
    if (window == 0)
        return false;
    Registry& r = registry();
    std::shared_ptr<GWeakRef> weak;
    {
        std::lock_guard lock(r.lock);
        if (r.testPictures.count(window))
            return true;
        const auto it = r.surfaces.find(window);
        if (it == r.surfaces.end())
            return false;
        weak = it->second.weak;
    }
    GstElement* sink = static_cast<GstElement*>(g_weak_ref_get(weak.get()));
    if (!sink)
        return false;
    gst_object_unref(sink);
    return true;
}

PresentedSurfacePicture presentedSurfacePicture(quintptr window)
{
    Registry& r = registry();
    std::shared_ptr<GWeakRef> weak;
    {
        std::lock_guard lock(r.lock);
        const auto test = r.testPictures.find(window);
        if (test != r.testPictures.end())
            return test->second;
        const auto it = r.surfaces.find(window);
        if (it == r.surfaces.end())
            return {};
        weak = it->second.weak;
    }
    // The reference keeps the sink alive while its last sample is read, outside the registry's lock.
    GstElement* sink = static_cast<GstElement*>(g_weak_ref_get(weak.get()));
    if (!sink)
        return {};
    GstSample* sample = nullptr;
    g_object_get(sink, "last-sample", &sample, nullptr);
    gst_object_unref(sink);
    if (!sample)
        return {};
    PresentedSurfacePicture picture = pictureOfSample(sample);
    gst_sample_unref(sample);
    return picture;
}

void setPresentedSurfacePictureForTests(quintptr window, const PresentedSurfacePicture& picture)
{
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    if (picture.isNull())
        r.testPictures.erase(window);
    else
        r.testPictures[window] = picture;
}

} // namespace plovis
