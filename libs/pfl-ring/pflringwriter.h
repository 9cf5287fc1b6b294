#pragma once

// The writer side of the PFL ring: cuts one audio buffer into 10 ms slots and publishes them.
// Called by the EDIT player's streaming thread, the only writer of a section. Allocates nothing
// and takes no lock. The reader's consumer index is read as untrusted: any value it holds can
// only make the ring look full, never make the writer touch a slot outside the section.

#include "pflsharedblock.h"

#include <cstddef>
#include <cstdint>

namespace plovis {

struct PflWriteResult {
    enum class Status {
        Written,      // every frame of the buffer was published
        RingFull,     // the ring filled up: overrunCount was raised, the rest dropped
        NotListening, // listen or feedActive is 0: nothing written
        BadSize,      // not whole frames, more than 48000 frames, or no frames: nothing written
        BadTime,      // a due time the slot stamps cannot hold: nothing written
    };
    Status status = Status::NotListening;
    std::uint32_t slotsWritten = 0;
};

// Writes the interleaved stereo float frames in data (byteCount bytes, any alignment) whose
// first frame is due at firstFrameDueNs on the monotonic clock. Every slot carries the
// section's generation as read once at the start. The caller has already checked the rest of
// the writer's rules (segment rate exactly 1.0, valid times).
PflWriteResult writePflAudio(PflSharedBlock& block, const void* data, std::size_t byteCount,
                             std::int64_t firstFrameDueNs);

} // namespace plovis
