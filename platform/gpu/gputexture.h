#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plovis::platform {

enum class GpuFormat { Bgra8, Rgba8 };  // four bytes per pixel, alpha in the fourth byte

inline constexpr int kGpuMaxTextureSize = 16384;

class GpuDevice;

// One 2D texture of four-byte pixels. Owned textures start cleared, are 64-byte aligned with a
// row pitch that is a multiple of 64, and (from 256 KiB) take memory only where they have been
// written; wrapped ones borrow memory that must outlive them. A texture is
// written by one thread at a time (the renderer of a tick); nothing here locks it.
class GpuTexture
{
public:
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // Borrowed memory, e.g. a mapped frame of a pipeline. Null when the geometry is invalid.
    static std::unique_ptr<GpuTexture> wrap(std::shared_ptr<GpuDevice> device, std::uint8_t* data,
                                            int width, int height, int rowPitch, GpuFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    int rowPitch() const { return rowPitch_; }
    GpuFormat format() const { return format_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* row(int y) { return data_ + std::size_t(y) * std::size_t(rowPitch_); }
    const std::uint8_t* row(int y) const { return data_ + std::size_t(y) * std::size_t(rowPitch_); }
    GpuDevice* device() const { return device_.get(); }
    const std::shared_ptr<GpuDevice>& deviceRef() const { return device_; }

private:
    friend class GpuDevice;
    GpuTexture() = default;

    std::shared_ptr<GpuDevice> device_;
    std::uint8_t* data_ = nullptr;
    bool owned_ = false;
    std::size_t mappedBytes_ = 0;  // owned and mapped: the mapping's length
    int width_ = 0, height_ = 0, rowPitch_ = 0;
    GpuFormat format_ = GpuFormat::Bgra8;
};

} // namespace plovis::platform
