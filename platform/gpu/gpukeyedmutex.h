#pragma once

#include <atomic>
#include <cstdint>

namespace plovis::platform {

enum class GpuKeyedAcquire { Acquired, TimedOut, Failed };

// The key of a shared texture: whoever acquires with the key the texture was last released
// with holds it until it releases it with a (possibly other) key. A zero time-out never waits.
class GpuKeyedMutex
{
public:
    GpuKeyedAcquire acquire(std::uint64_t key, int timeoutMs);
    // False when the mutex was not held.
    bool release(std::uint64_t key);

private:
    static constexpr std::uint64_t kHeld = std::uint64_t(1) << 63;
    std::atomic<std::uint64_t> state_{0};  // the release key, with kHeld while held
};

} // namespace plovis::platform
