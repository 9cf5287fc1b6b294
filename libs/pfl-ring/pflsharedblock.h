#pragma once

// The PFL shared-memory section between `orvane` (the EDIT player writes audio into it) and
// `orvane-pfl-output` (reads and plays it): a header of control fields and a single-producer,
// single-consumer ring of 64 slots of 10 ms of 48 kHz stereo float audio.
//
// The byte layout is fixed (both programs map the same 247040 bytes) and checked below at compile
// time. All integers are little-endian at natural alignment. Header fields are read and written
// only through the atomic helpers at the end of this file; slot contents are plain data written
// before the slot is published and copied out after it is taken. Each side treats the section as
// untrusted input: the other process may have written anything into any field.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace plovis {

inline constexpr std::uint32_t kPflLayoutVersion = 1;
inline constexpr std::uint32_t kPflSlotCount = 64;          // slot number = index AND 63
inline constexpr std::uint32_t kPflSlotMask = kPflSlotCount - 1;
inline constexpr std::uint32_t kPflFramesPerSlot = 480;     // 10 ms
inline constexpr std::uint32_t kPflChannels = 2;            // left, right interleaved
inline constexpr std::uint32_t kPflSampleRate = 48000;
inline constexpr std::size_t kPflBytesPerFrame = kPflChannels * sizeof(float);
inline constexpr std::uint32_t kPflMaxFramesPerBuffer = 48000; // one writer buffer at most
inline constexpr std::size_t kPflSlotBytes = 3856;
inline constexpr std::size_t kPflSectionBytes = 247040;

// The prefix of the section name; a new UUID without braces follows.
inline constexpr const char* kPflSectionNamePrefix = "Local\\PLOVIS-EDIT-PFL-";

// Values of PflSharedBlock::state.
enum class PflState : std::uint32_t {
    Stopped = 0,  // no PFL program running, or it ended normally
    Starting = 1, // the controller is starting the PFL program
    Running = 2,  // the PFL program plays
    Failed = 3,   // the PFL program failed (hresult says how) and ends
};

struct PflSlot {
    std::uint32_t generation;  // section generation when the writer took the source buffer
    std::uint32_t frameCount;  // valid frames, 1 to 480 (anything else is discarded)
    std::int64_t timeNs;       // monotonic ns at which frame 0 is due at the writer's output
    float samples[kPflFramesPerSlot * kPflChannels];
};

struct PflSharedBlock {
    std::uint32_t version;          // always 1
    std::uint8_t reserved0[60];
    std::uint32_t producerIndex;    // slots published by the writer, modulo 2^32
    std::uint8_t reserved1[60];
    std::uint32_t consumerIndex;    // slots taken by the reader, modulo 2^32
    std::uint8_t reserved2[60];
    std::uint32_t generation;       // bumped at every discontinuity and control change; starts at 1
    std::uint32_t listen;           // 1 while the operator listens to PFL
    std::uint32_t feedActive;       // 1 while the EDIT player feeds the ring
    std::uint32_t stopRequest;      // 1 asks the PFL program to fade out and end
    std::uint32_t state;            // PflState
    std::int32_t hresult;           // failure code of the PFL program when state is Failed
    std::uint32_t overrunCount;     // buffers whose rest the writer dropped on a full ring
    std::uint8_t reserved3[4];
    std::int64_t heartbeatNs;       // monotonic ns of the PFL program's last sign of life; 0 none
    PflSlot ringSlots[kPflSlotCount]; // the slots ("slots" is a Qt keyword macro)
    std::uint8_t reserved4[24];
};

static_assert(std::endian::native == std::endian::little, "the section is little-endian");
static_assert(std::is_standard_layout_v<PflSlot> && std::is_trivially_copyable_v<PflSlot>);
static_assert(std::is_standard_layout_v<PflSharedBlock> && std::is_trivially_copyable_v<PflSharedBlock>);
static_assert(sizeof(float) == 4);
static_assert(offsetof(PflSlot, generation) == 0);
static_assert(offsetof(PflSlot, frameCount) == 4);
static_assert(offsetof(PflSlot, timeNs) == 8);
static_assert(offsetof(PflSlot, samples) == 16);
static_assert(sizeof(PflSlot) == kPflSlotBytes);
static_assert(offsetof(PflSharedBlock, version) == 0);
static_assert(offsetof(PflSharedBlock, producerIndex) == 64);
static_assert(offsetof(PflSharedBlock, consumerIndex) == 128);
static_assert(offsetof(PflSharedBlock, generation) == 192);
static_assert(offsetof(PflSharedBlock, listen) == 196);
static_assert(offsetof(PflSharedBlock, feedActive) == 200);
static_assert(offsetof(PflSharedBlock, stopRequest) == 204);
static_assert(offsetof(PflSharedBlock, state) == 208);
static_assert(offsetof(PflSharedBlock, hresult) == 212);
static_assert(offsetof(PflSharedBlock, overrunCount) == 216);
static_assert(offsetof(PflSharedBlock, heartbeatNs) == 224);
static_assert(offsetof(PflSharedBlock, ringSlots) == 232);
static_assert(offsetof(PflSharedBlock, reserved4) == 232 + kPflSlotCount * kPflSlotBytes);
static_assert(sizeof(PflSharedBlock) == kPflSectionBytes);

// Atomic access to a header field of a mapped section. The atomics must be lock-free: a lock
// would live in one process only.
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::int64_t>::is_always_lock_free);

template <typename T>
T pflLoad(T& field, std::memory_order order = std::memory_order_seq_cst)
{
    return std::atomic_ref<T>(field).load(order);
}

template <typename T>
void pflStore(T& field, T value, std::memory_order order = std::memory_order_seq_cst)
{
    std::atomic_ref<T>(field).store(value, order);
}

template <typename T>
T pflExchange(T& field, T value)
{
    return std::atomic_ref<T>(field).exchange(value);
}

// Increments modulo 2^32; returns the new value.
inline std::uint32_t pflIncrement(std::uint32_t& field)
{
    return std::atomic_ref<std::uint32_t>(field).fetch_add(1) + 1;
}

// Writes the state of a freshly created section: version 1, generation 1, every other field,
// slot and reserved gap zero. Only for a section nobody else reads yet.
void initialisePflSharedBlock(PflSharedBlock& block);

// Monotonic nanoseconds on the clock both programs share (CLOCK_MONOTONIC here: system-wide, so
// the values of two processes are directly comparable).
std::int64_t monotonicNanoseconds();

} // namespace plovis
