#pragma once

// The row clock arithmetic of a MULTI row as pure functions (target orvane_playout, no widget).
// Row times come from the row timeline and, on a following machine, from the sync link, so
// every sum, difference and product saturates instead of wrapping. Times in ms.

#include "playout/multirowstate.h"

#include <QtGlobal>

// A row must outlast its main clip by more than this to get a row clock.
inline constexpr qint64 kMultiRowMarginMs = 40;
// The row ends this early so that the End Mode is not late by a poll.
inline constexpr qint64 kMultiRowEndLeadMs = 20;
// The main clip starts this early after a start delay.
inline constexpr qint64 kMultiRowStartLeadMs = 100;

qint64 addSaturatedMs(qint64 a, qint64 b);
qint64 subSaturatedMs(qint64 a, qint64 b);
qint64 mulSaturatedMs(qint64 a, qint64 b);

// A row gets its own clock when a clip bound to it for an extra output (longestColumn not 0)
// makes it last more than kMultiRowMarginMs beyond a main clip of at least 1 ms.
bool rowOutlastsMainClip(bool hasExtraClips, int longestColumn, qint64 rowLengthMs, qint64 mainClipMs);

// The row time the main clip's position stands for: the passes done of a repeating main clip,
// or the main clip's start in the row, plus the position.
qint64 expectedRowTimeMs(const MultiRowState& row, qint64 mainPositionMs);

// The row clock and the main clip agree within 150 ms: a playing row is left alone.
bool isRowClockInStep(qint64 expectedRowMs, qint64 rowTimeMs);

// Where a seek of the row clock lands: the row time (kept 120 ms before the row end), the phase
// (0 before the main clip, 1 in it, 2 after it), the main clip's position and the passes done.
struct MultiRowSeekTarget
{
    qint64 rowMs = 0;
    int phase = 1;
    qint64 mainPositionMs = 0;
    int passCount = 0;
};
// The row must have a main clip of at least 1 ms.
MultiRowSeekTarget planMultiRowSeek(const MultiRowState& row, qint64 rowMs);
