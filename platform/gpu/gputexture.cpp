/*
 * Releases a texture's pixels in the way they were obtained, and builds textures over borrowed
 * memory, which are never released here.
 */
#include "platform/gpu/gputexture.h"

#include <cstdlib>

#include <sys/mman.h>

namespace plovis::platform {

GpuTexture::~GpuTexture()
{
    if (owned_ && mappedBytes_ > 0)
        munmap(data_, mappedBytes_);
    else if (owned_)
        std::free(data_);
}

std::unique_ptr<GpuTexture> GpuTexture::wrap(std::shared_ptr<GpuDevice> device, std::uint8_t* data,
                                             int width, int height, int rowPitch, GpuFormat format)
{
    // The size cap is tested before width * 4, which therefore stays within 65536 and cannot
    // overflow.
    if (!data || width <= 0 || height <= 0 || width > kGpuMaxTextureSize || height > kGpuMaxTextureSize
        || rowPitch < width * 4)
        return nullptr;
    // owned_ keeps its default of false, so the destructor leaves data alone.
    std::unique_ptr<GpuTexture> texture(new GpuTexture);
    texture->device_ = std::move(device);
    texture->data_ = data;
    texture->width_ = width;
    texture->height_ = height;
    texture->rowPitch_ = rowPitch;
    texture->format_ = format;
    return texture;
}

} // namespace plovis::platform
