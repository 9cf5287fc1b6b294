#pragma once

// What the ON AIR stall watchdog classifies: a stopped render loop, or an ON AIR deck whose
// frames stopped while it plays a video file.

#include <QtGlobal>

enum class ProgramStallKind
{
    None = 0,
    Render = 1,
    OnAirFrames = 2,
};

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

ProgramStallKind classifyProgramStall(const ProgramStallSample& sample);
const char* stallKindName(ProgramStallKind kind);
