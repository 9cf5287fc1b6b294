/*
 * Splits one audio buffer into stamped slots and publishes them one by one. Listening state, size
 * and due time are checked before the ring is touched, so those rejections write no slot. If the
 * ring fills midway, slots already published stay valid and slotsWritten counts them.
 */
#include "pflringwriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plovis {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000LL;

} // namespace

PflWriteResult writePflAudio(PflSharedBlock& block, const void* data, std::size_t byteCount,
                             std::int64_t firstFrameDueNs)
{
    PflWriteResult result;
    if (pflLoad(block.listen) == 0 || pflLoad(block.feedActive) == 0)
        return result;
    // If the generation is bumped during the loop, the remaining slots still carry the old number
    // and the reader drops them.
    const std::uint32_t generation = pflLoad(block.generation);
    if (byteCount == 0 || byteCount % kPflBytesPerFrame != 0
        || byteCount > kPflMaxFramesPerBuffer * kPflBytesPerFrame) {
        result.status = PflWriteResult::Status::BadSize;
        return result;
    }
    // The last slot's stamp is below firstFrameDueNs + 1 s: it must not overflow.
    if (firstFrameDueNs > std::numeric_limits<std::int64_t>::max() - kNanosecondsPerSecond) {
        result.status = PflWriteResult::Status::BadTime;
        return result;
    }
    const auto frames = static_cast<std::uint32_t>(byteCount / kPflBytesPerFrame);
    const auto* source = static_cast<const unsigned char*>(data);
    // A buffer of 1000 frames becomes slots of 480, 480 and 40 frames, stamped 0, 10 and 20 ms
    // after firstFrameDueNs.
    for (std::uint32_t offset = 0; offset < frames; offset += kPflFramesPerSlot) {
        const std::uint32_t count = std::min(kPflFramesPerSlot, frames - offset);
        const std::uint32_t producer = pflLoad(block.producerIndex, std::memory_order_acquire);
        const std::uint32_t consumer = pflLoad(block.consumerIndex, std::memory_order_acquire);
        if (producer - consumer >= kPflSlotCount) {
            pflIncrement(block.overrunCount);
            result.status = PflWriteResult::Status::RingFull;
            return result;
        }
        PflSlot& slot = block.ringSlots[producer & kPflSlotMask];
        slot.generation = generation;
        slot.frameCount = count;
        // Computed from the offset rather than added up per slot, so rounding does not accumulate.
        slot.timeNs = firstFrameDueNs + static_cast<std::int64_t>(offset) * kNanosecondsPerSecond / kPflSampleRate;
        std::memcpy(slot.samples, source + std::size_t(offset) * kPflBytesPerFrame, std::size_t(count) * kPflBytesPerFrame);
        // The release store comes last: a reader that acquires the new index also sees the
        // complete slot contents.
        pflStore(block.producerIndex, producer + 1, std::memory_order_release);
        ++result.slotsWritten;
    }
    result.status = PflWriteResult::Status::Written;
    return result;
}

} // namespace plovis
