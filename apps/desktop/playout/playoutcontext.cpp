#include "playout/playoutcontext.h"

#include "playout/playoutbackend.h"

#include <QFileInfo>

bool PlayoutContext::isOnAirPlaying() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.active : backend.isOnAirPlaying();
}

qint64 PlayoutContext::onAirDurationMs() const
{
    if (onAir.stillClock.isValid())
        return onAir.stillClock.end;
    const qint64 duration = backend.onAirDurationMs();
    // Only a longer length reaches the disk check: a normal clip never stats its file here.
    if (onAir.takenDurationMs > 0 && duration > onAir.takenDurationMs && onAirFileGrew())
        return onAir.takenDurationMs;
    return duration;
}

bool PlayoutContext::onAirFileGrew() const
{
    if (!onAir.fileGrew) {
        const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
        onAir.fileGrew =
            loaded && onAir.takenFileBytes >= 0 && QFileInfo(loaded->filePath).size() > onAir.takenFileBytes;
    }
    return *onAir.fileGrew;
}

qint64 PlayoutContext::onAirPositionMs() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.positionOrNone() : backend.onAirPositionMs();
}

quint64 PlayoutContext::outputEpoch() const
{
    return onAir.epoch.load() + backend.epoch();
}
