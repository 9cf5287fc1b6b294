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
    // Only a longer length reaches the disk check: a normal clip never looks at its file here.
    // Until the looks have answered, the pass keeps the length it was taken with.
    if (onAir.takenDurationMs > 0 && duration > onAir.takenDurationMs && onAirFileGrew().value_or(true))
        return onAir.takenDurationMs;
    return duration;
}

std::optional<bool> PlayoutContext::onAirFileGrew() const
{
    if (onAir.fileGrew)
        return onAir.fileGrew;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || !onAir.takenFileSize.isRequested()) {
        onAir.fileGrew = false;
        return onAir.fileGrew;
    }
    const std::optional<qint64> takenBytes = onAir.takenFileSize.bytes();
    if (!takenBytes)
        return std::nullopt;
    if (*takenBytes < 0) {
        onAir.fileGrew = false;
        return onAir.fileGrew;
    }
    // The later look starts only once the first has answered, so it cannot overtake it.
    if (!onAir.laterFileSize.isRequested()) {
        onAir.laterFileSize.request(loaded->filePath);
        return std::nullopt;
    }
    const std::optional<qint64> laterBytes = onAir.laterFileSize.bytes();
    if (!laterBytes)
        return std::nullopt;
    onAir.fileGrew = *laterBytes > *takenBytes;
    return onAir.fileGrew;
}

qint64 PlayoutContext::onAirPositionMs() const
{
    return onAir.stillClock.isValid() ? onAir.stillClock.positionOrNone() : backend.onAirPositionMs();
}

quint64 PlayoutContext::outputEpoch() const
{
    return onAir.epoch.load() + backend.epoch();
}
