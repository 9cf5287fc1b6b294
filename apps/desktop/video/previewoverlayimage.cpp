/*
 * Allocates an overlay picture of four zeroed bytes per pixel; a size out of range gives the
 * default picture, which isNull() reports.
 */
#include "video/previewoverlayimage.h"

PreviewOverlayImage PreviewOverlayImage::create(int width, int height)
{
    PreviewOverlayImage image;
    if (width <= 0 || height <= 0 || width > plovis::platform::kGpuMaxTextureSize
        || height > plovis::platform::kGpuMaxTextureSize)
        return image;
    image.width = width;
    image.height = height;
    image.bytesPerLine = width * 4;
    image.pixels.assign(std::size_t(image.bytesPerLine) * std::size_t(height), 0);
    return image;
}
