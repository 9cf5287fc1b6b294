#include "hostservices/networktimesource.h"

#include "hostservices/sntppacket.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <ctime>

namespace plovis {

NetworkTimeSource NetworkTimeSource::system()
{
    NetworkTimeSource source;
    source.unixMs = [] { return static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch()); };
    source.bootTimeMs = &NetworkTimeSource::systemBootTimeMs;
    source.randomBits = [] { return QRandomGenerator::system()->generate(); };
    source.earliestUnixMs = sntp::buildDateUnixMs();
    return source;
}

std::int64_t NetworkTimeSource::systemBootTimeMs()
{
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace plovis
