#include "playout/playoutcontext.h"

#include "playout/playoutbackend.h"

bool PlayoutContext::isOnAirPlaying() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.active : backend.isOnAirPlaying();
}

qint64 PlayoutContext::onAirDurationMs() const
{
    if (onAir.stillClock.isValid())
        return onAir.stillClock.end;
    const qint64 duration = backend.onAirDurationMs();
    return onAir.takenDurationMs > 0 && duration > onAir.takenDurationMs ? onAir.takenDurationMs : duration;
}

qint64 PlayoutContext::onAirPositionMs() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.positionOrNone() : backend.onAirPositionMs();
}

quint64 PlayoutContext::outputEpoch() const
{
    return onAir.epoch.load() + backend.epoch();
}
