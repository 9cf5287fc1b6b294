#pragma once

#include <cstdint>
#include <functional>

namespace plovis {

// Where the clock takes its two times from. Tests inject both to change the computer clock
// under a running clock and to make exchanges exact; the default is the real clocks.
struct NetworkTimeSource {
    std::function<std::int64_t()> unixMs;     // computer clock, Unix milliseconds (UTC)
    // Never goes back, unaffected by clock changes, and counts the time asleep (CLOCK_BOOTTIME:
    // CLOCK_MONOTONIC stops during a suspend, which would put the clock behind by the sleep).
    std::function<std::int64_t()> bootTimeMs;
    // The bits below the millisecond of each request's transmit time; none gives zeros.
    std::function<std::uint32_t()> randomBits;
    // A corrected time before this is refused (system(): the build date); 0 refuses none.
    std::int64_t earliestUnixMs = 0;

    static NetworkTimeSource system();
    static std::int64_t systemBootTimeMs();
};

} // namespace plovis
