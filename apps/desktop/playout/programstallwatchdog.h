#pragma once

// ProgramStallWatchdog: samples the engine and the ON AIR clip once per ON AIR poll, reports a
// stall once per ON AIR change (the PROGRAM_STALL log line and a PROGRAM error in the message
// centre) and answers the sync link's heartbeat questions. The rules themselves are pure
// (playout/programstall.h). Created and owned by ProgramPlayoutController; GUI thread only.

#include "playout/playoutcontext.h"
#include "playout/programstall.h"

class ProgramStallWatchdog
{
public:
    explicit ProgramStallWatchdog(const PlayoutContext& context);

    ProgramStallWatchdog(const ProgramStallWatchdog&) = delete;
    ProgramStallWatchdog& operator=(const ProgramStallWatchdog&) = delete;

    // The FTB coverage (0..1) and the prepared standby (item 0: none, and its CUE state) come
    // from the controller, which owns them.
    void check(double coverage, quint64 cueItemId, int cueState);
    ProgramStallKind classify(double coverage) const;

    bool isRenderFresh() const;
    // onRowClock: the ON AIR clip is a MULTI row outside its main clip (timed by the row clock,
    // not by media time).
    bool isOnAirPositionTimed(bool onRowClock) const;
    // The position of the frame on screen; -1 for a still or without a clip.
    qint64 presentedPositionMs() const;

private:
    bool isNearOnAirEnd(qint64 frameIntervalMs) const;

    PlayoutContext context;
    // The ON AIR change counter at the last report, and whether one was made.
    quint64 stallLogGeneration = 0;
    bool stallLogged = false;
};
