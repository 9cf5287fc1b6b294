#pragma once

// What the ON AIR stall watchdog classifies: a stopped render loop, or an ON AIR deck whose
// frames stopped while it plays a video file. Pure rules and the report's log line; the playout
// controller's ProgramStallWatchdog samples the engine and posts the report.

#include <QString>
#include <QtGlobal>

enum class ProgramStallKind
{
    None = 0,
    Render = 1,
    OnAirFrames = 2,
};

// One look at the compositor and the ON AIR deck. Without a clip ON AIR (onAirActive false) the
// PROGRAM inputs keep their defaults. Ages and intervals in ms, -1 unknown; sinceChangeMs is the
// time since the last TAKE or OFF AIR (-1 never).
struct ProgramStallSample
{
    bool renderRunning = false;
    qint64 renderFrameAgeMs = -1;
    bool onAirActive = false;
    bool playingFile = false;
    bool deckVideoFile = false;
    bool stillImage = false;
    bool atEnd = false;
    bool deckBusy = false;
    bool fullyBlack = false;
    double rate = 1.0;
    qint64 sinceChangeMs = -1;
    qint64 deckFrameAgeMs = -1;
    qint64 deckFrameIntervalMs = -1;
};

// No side effects; a render loop that runs without producing frames is a stall even with
// nothing ON AIR.
ProgramStallKind classifyProgramStall(const ProgramStallSample& sample);
// "none", "render", "on-air-frames": the names in the log.
const char* stallKindName(ProgramStallKind kind);

// The render loop runs and its newest frame is 0 to 999 ms old (an unknown age, -1, is not fresh).
bool isRenderLoopFresh(bool renderRunning, qint64 renderFrameAgeMs);

// The position lies within the last max(500 ms, 2 frame intervals) before the end; false while
// either is unknown (negative). A negative interval counts as 0.
bool isWithinEndMargin(qint64 positionMs, qint64 endMs, qint64 frameIntervalMs);

// The once-per-ON AIR change rule of the report: true when a stall seen while the engine's ON AIR
// change counter reads onAirChangeCount has not been reported yet; it then records it in
// reportedChangeCount and reported. The first stall after start is always reported.
bool claimProgramStallReport(quint64 onAirChangeCount, quint64& reportedChangeCount, bool& reported);

// The playout state written with a stall report.
struct ProgramStallLogFields
{
    ProgramStallKind kind = ProgramStallKind::None;
    quint64 itemId = 0;  // the clip loaded on PROGRAM, 0 none
    int phase = 0;       // of the PROGRAM clip state
    bool playing = false;
    double rate = 1.0;
    double ftbCoverage = 0.0;
    qint64 positionMs = -1;
    qint64 presentedMs = -1;
    quint64 epoch = 0;
    qint64 sinceChangeMs = -1;
    quint64 cueItemId = 0;  // the prepared standby, 0 none
    int cueState = 0;
    QString statusText;     // the engine's one-line status, last
};

// "PROGRAM_STALL kind=… item=… phase=… playing=0|1 rate=… ftb=… positionMs=… presentedMs=…
// epoch=… sinceChangeMs=… cue=… cueState=… <status>"; rate and ftb in %g notation.
QString formatProgramStallLine(const ProgramStallLogFields& fields);
