/*
 * Allocates frame blocks as shared-memory segments, falling back to a private mapping, and
 * resolves an address inside a segment back to its block. Creation enters segments in a locked map
 * ordered by first byte, find searches that map, and destruction takes them out again.
 */
#include "platform/gpu/gpuframememory.h"

#include "platform/gpu/gpu.h"

#include <map>
#include <mutex>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace plovis::platform {

namespace {

// The shared blocks alive in this process, by first byte: the swap chains' way from a picture
// to the segment it lies in.
std::mutex registryLock;
std::map<const std::uint8_t*, GpuFrameMemory*>& registry()
{
    // Never deleted, so a block destroyed during static destruction still finds a live map.
    static auto* blocks = new std::map<const std::uint8_t*, GpuFrameMemory*>;
    return *blocks;
}

} // namespace

std::unique_ptr<GpuFrameMemory> GpuFrameMemory::create(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    std::unique_ptr<GpuFrameMemory> block(new GpuFrameMemory);
    block->size_ = bytes;
    if (!gpuCreationFault(GpuCreationStep::FrameSegment)) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id >= 0) {
            void* address = shmat(id, nullptr, 0);
            // Removed at once: the segment stays while this process or the display has it attached.
            shmctl(id, IPC_RMID, nullptr);
            if (address != reinterpret_cast<void*>(-1)) {
                block->data_ = static_cast<std::uint8_t*>(address);
                block->handle_ = id;
                std::lock_guard lock(registryLock);
                registry().emplace(block->data_, block.get());
                return block;
            }
        }
    }
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return nullptr;
    block->data_ = static_cast<std::uint8_t*>(address);
    return block;
}

GpuFrameMemory::~GpuFrameMemory()
{
    if (handle_ >= 0) {
        {
            // Unregistered before detaching; otherwise find could return unmapped memory, or a new
            // segment attached at the same address would be refused by emplace.
            std::lock_guard lock(registryLock);
            registry().erase(data_);
        }
        shmdt(data_);
    } else if (data_) {
        munmap(data_, size_);
    }
}

std::optional<GpuDisplayMemory> GpuFrameMemory::find(const std::uint8_t* data, std::size_t bytes)
{
    if (!data)
        return std::nullopt;
    std::lock_guard lock(registryLock);
    auto& blocks = registry();
    // Finds the first block starting after data, so the one before it is the only candidate: with
    // blocks at 1000 and 5000, address 1200 leads to 1000.
    auto it = blocks.upper_bound(data);
    if (it == blocks.begin())
        return std::nullopt;
    --it;
    const GpuFrameMemory& block = *it->second;
    const std::size_t offset = std::size_t(data - block.data_);
    // Subtracting instead of adding offset and bytes avoids overflow for a huge length.
    if (offset > block.size_ || bytes > block.size_ - offset)
        return std::nullopt;
    return GpuDisplayMemory{block.handle_, block.data_, offset};
}

} // namespace plovis::platform
