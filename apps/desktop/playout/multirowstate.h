#pragma once

// The row clock of the ON AIR clip in MULTI row mode: while a clip bound to the row for an extra
// output runs longer than the main clip, the row, not the main clip, decides when the End Mode
// runs. Owned by the playout controller; GUI thread only.

#include <QElapsedTimer>
#include <QtGlobal>

#include <limits>

struct MultiRowState
{
    quint64 rowItemId = 0;
    bool active = false;
    bool startFromTop = false;
    bool completed = false;
    int phase = 1;  // 0 waiting for the main clip, 1 main clip running, 2 main clip finished
    qint64 rowLengthMs = 0;
    qint64 out1Ms = 0;
    qint64 startMs = 0;
    bool repeat = false;
    int passCount = 0;
    qint64 clockBaseMs = 0;  // row time at the last restart of rowTimer
    QElapsedTimer rowTimer;
    bool clockRunning = false;
    bool startsPaused = false;
    bool endsWithPause = false;

    void reset() { *this = MultiRowState{}; }

    // Row time in ms, saturated to the qint64 range (a sync-link seek may put the base anywhere).
    qint64 rowTimeMs() const
    {
        if (!clockRunning || !rowTimer.isValid())
            return clockBaseMs;
        qint64 timeMs = 0;
        if (__builtin_add_overflow(clockBaseMs, rowTimer.elapsed(), &timeMs))
            return std::numeric_limits<qint64>::max();
        return timeMs;
    }
};
