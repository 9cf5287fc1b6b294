#include "hostservices/widgets/powermonitorsources.h"

#include "hostservices/widgets/powerresumemonitor.h"

#include <ctime>

namespace plovis {
namespace {

std::int64_t clockMs(clockid_t id)
{
    timespec now{};
    ::clock_gettime(id, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

PowerMonitorSources PowerMonitorSources::system()
{
    return PowerMonitorSources{[] { return clockMs(CLOCK_BOOTTIME); }, [] { return clockMs(CLOCK_MONOTONIC); },
                               displayConfigurationText};
}

} // namespace plovis
