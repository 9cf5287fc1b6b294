#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace plovis {

// What the monitor reads: the two clocks of the gap check in milliseconds and the display
// configuration text. Tests step the clocks and change the text.
struct PowerMonitorSources
{
    std::function<std::int64_t()> bootTimeMs;  // includes time asleep (CLOCK_BOOTTIME)
    std::function<std::int64_t()> awakeTimeMs; // excludes it (CLOCK_MONOTONIC)
    std::function<QString()> displays;         // displayConfigurationText
    static PowerMonitorSources system();
};

} // namespace plovis
