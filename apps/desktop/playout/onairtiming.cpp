#include "playout/onairtiming.h"

#include "playlist/deckclipstate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The engine seeks in nanoseconds: no media position beyond this can be expressed.
constexpr qint64 kMaxSeekMs = std::numeric_limits<qint64>::max() / 1000000;
constexpr qint64 kMinEndCrossfadeMs = 100;

} // namespace

int onAirPollIntervalMs(bool repeatEndAction, bool armedEndTarget)
{
    return repeatEndAction || armedEndTarget ? kOnAirFramePollIntervalMs : kOnAirPollIntervalMs;
}

qint64 boundedMs(qint64 value, qint64 lo, qint64 hi)
{
    return std::max(lo, std::min(value, hi));
}

qint64 effectiveClipEndMs(const DeckClipSnapshot* loaded, qint64 durationMs)
{
    if (!loaded)
        return durationMs;
    const qint64 out = loaded->outPointMs ? *loaded->outPointMs : durationMs;
    if (durationMs < 0)
        return out;
    return (durationMs < out && out >= 0) ? durationMs : out;
}

qint64 onAirSeekTargetMs(qint64 requestedMs, const DeckClipSnapshot* loaded, qint64 endMs)
{
    qint64 targetMs = boundedMs(requestedMs, 0, kMaxSeekMs);
    if (loaded && endMs >= loaded->inPointMs)
        targetMs = std::clamp(targetMs, loaded->inPointMs, endMs);
    return targetMs;
}

qint64 shownOnAirPositionMs(qint64 positionMs, qint64 endMs, bool held)
{
    if (held && endMs >= 0 && positionMs >= 0 && positionMs < endMs)
        return endMs;
    return positionMs;
}

qint64 repeatEndCrossfadeMs(qint64 configuredMs, qint64 inPointMs, qint64 endMs, double rate)
{
    if (inPointMs >= endMs || !std::isfinite(rate) || !(rate > 0.0))
        return 0;
    const double halfPass = (double(endMs) - double(inPointMs)) / rate * 0.5;
    const double shortest = std::trunc(std::min(double(configuredMs), halfPass));
    return shortest < double(kMinEndCrossfadeMs) ? 0 : qint64(shortest);
}
