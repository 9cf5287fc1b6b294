#include "playout/playoutcontext.h"

#include "playout/playoutbackend.h"

bool PlayoutContext::isOnAirPlaying() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.active : backend.isOnAirPlaying();
}

qint64 PlayoutContext::onAirDurationMs() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.end : backend.onAirDurationMs();
}

qint64 PlayoutContext::onAirPositionMs() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.positionOrNone() : backend.onAirPositionMs();
}

quint64 PlayoutContext::outputEpoch() const
{
    return onAir.epoch.load() + backend.epoch();
}
