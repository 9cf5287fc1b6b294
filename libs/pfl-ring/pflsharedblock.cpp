/*
 * Sets a new section's starting contents and reads the monotonic clock.
 */
#include "pflsharedblock.h"

#include <cstring>
#include <ctime>

namespace plovis {

void initialisePflSharedBlock(PflSharedBlock& block)
{
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    pflStore(block.version, kPflLayoutVersion);
    // Differs from a new reader's 0, so its first render starts afresh.
    pflStore(block.generation, std::uint32_t(1));
}

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace plovis
