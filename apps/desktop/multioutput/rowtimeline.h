#pragma once

// The timing of one MULTI row: the main clip (OUT1) and the clips bound to the row for the
// extra outputs (OUT2, OUT3). Plain records, returned by value.

#include <QtGlobal>

#include <array>

namespace plovis {

struct RowColumnTiming
{
    bool present = false;
    bool still = false;
    qint64 lengthMs = -1;  // Out - In; -1 when not known
    bool repeat = false;   // row timing REPEAT (else ONCE)
    qint64 rowStartMs = 0; // where in the row the clip starts
    bool startPaused = false;
    bool endPaused = false;
};

struct RowTimeline
{
    bool hasExtraClips = false;
    std::array<RowColumnTiming, 3> columns{};  // 0 = OUT1 (the main clip), 1 = OUT2, 2 = OUT3
    qint64 rowLengthMs = -1;
    qint32 longestColumn = 0;
    bool out1Ends = false;  // the main clip's row length setting is "out1"
};

} // namespace plovis
