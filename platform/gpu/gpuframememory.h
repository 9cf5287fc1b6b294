#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace plovis::platform {

// Where a picture lies in frame memory the display can read: the block's handle, its first byte
// in this process, and the picture's offset from it.
struct GpuDisplayMemory
{
    std::int64_t handle = -1;
    std::uint8_t* base = nullptr;
    std::size_t offset = 0;
};

// A block of frame memory the display server can read pictures from without a copy, for the
// frames that go to a window (the decks' and the compositor's). The swap chain finds a picture's
// block by its address (find), so the frame can travel as any texture or buffer over it.
//
// Linux backing: a System V shared-memory segment, the memory MIT-SHM lets the X server attach,
// marked for removal at once so it goes with its last user (a crash included). Where no segment
// can be made (the system's limits, no System V IPC) the block is private memory: the display
// copies from it as from any other, handle() is -1 and find() does not know it.
//
// Any thread. A block lives as long as its owner holds it; find() must only be asked for memory
// the caller holds.
class GpuFrameMemory
{
public:
    // Null when memory is short (or bytes is 0).
    static std::unique_ptr<GpuFrameMemory> create(std::size_t bytes);
    ~GpuFrameMemory();
    GpuFrameMemory(const GpuFrameMemory&) = delete;
    GpuFrameMemory& operator=(const GpuFrameMemory&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::int64_t handle() const { return handle_; }

    // The shared block [data, data + bytes) lies in whole; nullopt when none does.
    static std::optional<GpuDisplayMemory> find(const std::uint8_t* data, std::size_t bytes);

private:
    GpuFrameMemory() = default;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::int64_t handle_ = -1;
};

} // namespace plovis::platform
