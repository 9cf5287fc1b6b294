#pragma once

// What one extra output does at a position of its MULTI row, and the loop range a deck plays.
// Pure functions over a RowTimeline; any thread.

#include "multioutput/rowtimeline.h"

#include <QtGlobal>

namespace plovis {

// A deck's loop range in ms of the media; valid when inMs < outMs. {0, -1} is no loop.
struct AuxLoopRange
{
    qint64 inMs = 0;
    qint64 outMs = -1;

    bool isValid() const { return inMs < outMs; }
    // Both invalid, or both valid with equal ends.
    bool sameAs(const AuxLoopRange& other) const
    {
        if (!isValid() || !other.isValid())
            return !isValid() && !other.isValid();
        return inMs == other.inMs && outMs == other.outMs;
    }
};

struct DeckFollowPlan
{
    bool play = true;
    bool visible = false;     // when not playing: show a frame instead of black
    qint64 targetMs = 0;      // position inside the clip, from its In point
    bool waiting = false;     // before the clip's start in the row
    bool ended = false;       // past the clip's end
    bool loop = false;        // the clip repeats inside the row
    qint64 rowOffsetMs = 0;   // row position minus the clip's start in the row
    qint64 endMs = -1;        // end of the clip's window, counted like targetMs
};

// column: 1 = OUT2, 2 = OUT3; rowPositionMs is clamped to >= 0.
DeckFollowPlan computeDeckFollowPlan(const RowTimeline& timeline, int column, qint64 rowPositionMs);

} // namespace plovis
