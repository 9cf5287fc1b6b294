#pragma once

// The play clock of a timed still image ON AIR or on the DSK. A still has no media time of its
// own, so while the clock is valid it stands in for the deck's position, duration, playing
// state and end. Plain value type; every operation is a no-op on an invalid clock.

#include <QtGlobal>

#include <algorithm>
#include <optional>

struct StillImageClock
{
    qint64 start = 0;
    qint64 end = -1;  // the Out point; -1 while the clock is not in use
    qint64 position = 0;
    bool active = false;

    bool isValid() const { return end > 0; }
    bool isActive() const { return isValid() && active; }

    void assign(qint64 startMs, std::optional<qint64> endMs, bool running)
    {
        if (startMs >= 0 && endMs && *endMs > startMs) {
            start = startMs;
            end = *endMs;
            position = startMs;
            active = running;
        } else {
            reset();
        }
    }

    void reset() { *this = StillImageClock{}; }

    // True when this step reached the end.
    bool advance(qint64 deltaMs)
    {
        if (!isActive() || deltaMs <= 0 || position >= end)
            return false;
        if (deltaMs >= end - position) {
            finish();
            return true;
        }
        position += deltaMs;
        return false;
    }

    void finish()
    {
        if (isValid()) {
            position = end;
            active = false;
        }
    }

    void seek(qint64 ms)
    {
        if (isValid())
            position = std::clamp(ms, start, end);
    }

    void restart(bool running)
    {
        if (isValid()) {
            position = start;
            active = running;
        }
    }
    void restartInactive() { restart(false); }

    void activate()
    {
        if (isValid())
            active = true;
    }
    void deactivate() { active = false; }

    qint64 positionOrNone() const { return isValid() ? position : -1; }
};
