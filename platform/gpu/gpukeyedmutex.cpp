/*
 * Keeps the key and a held flag in one atomic word, so taking and handing over are single
 * compare-and-swap steps, and waiting is done by polling.
 */
#include "platform/gpu/gpukeyedmutex.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace plovis::platform {

GpuKeyedAcquire GpuKeyedMutex::acquire(std::uint64_t key, int timeoutMs)
{
    // The top bit is the held flag, so a key must not use it.
    if (key & kHeld)
        return GpuKeyedAcquire::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Set afresh each round, because a failed exchange overwrites it with the current state.
        std::uint64_t expected = key;
        if (state_.compare_exchange_strong(expected, key | kHeld, std::memory_order_acquire))
            return GpuKeyedAcquire::Acquired;
        if (timeoutMs <= 0 || std::chrono::steady_clock::now() >= deadline)
            return GpuKeyedAcquire::TimedOut;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool GpuKeyedMutex::release(std::uint64_t key)
{
    if (key & kHeld)
        return false;
    std::uint64_t current = state_.load(std::memory_order_relaxed);
    while (current & kHeld) {
        if (state_.compare_exchange_weak(current, key, std::memory_order_release))
            return true;
    }
    return false;
}

} // namespace plovis::platform
