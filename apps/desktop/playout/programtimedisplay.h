#pragma once

// The time texts of the ON AIR panel as pure rules: the remaining time of the ON AIR clip (at
// its playback speed) or of the playlist run (Total), with the ending-soon flag, and the
// counters the panel publishes for the preview outputs. The panel keeps the state and calls
// these; tests call them directly.

#include <QList>
#include <QString>
#include <QtGlobal>

#include "previewguides/previewcounterrow.h"

// In and Out of the ON AIR clip in its file's timeline.
struct ProgramInOutRange
{
    qint64 inMs = 0;
    qint64 outMs = 0;
    bool valid = false;

    // Equal when both are invalid, or both valid with equal In and Out.
    friend bool operator==(const ProgramInOutRange& a, const ProgramInOutRange& b)
    {
        return a.valid == b.valid && (!a.valid || (a.inMs == b.inMs && a.outMs == b.outMs));
    }
};

// What the remaining-time display depends on.
struct ProgramTimeState
{
    bool hasMedia = false;
    bool hasFilePath = false;
    qint64 positionMs = 0;
    qint64 remainingMs = 0; // to the clip's end at speed 1.0
    qint64 totalMs = 0;
    bool hasTotal = false;
    bool totalInfinite = false;
    ProgramInOutRange inOutRange;
    double playbackRate = 1.0; // finite and above 0

    bool rangeActive() const { return hasMedia && hasFilePath && inOutRange.valid; }
};

struct RemainingDisplay
{
    QString text;
    bool endingSoon = false;
    bool infinite = false;
};

// "%1:%2:%3.%4": hours (not wrapped, three digits from 100 h on), minutes, seconds, centiseconds.
QString formatPanelTime(qint64 ms);

// A remaining time of 1..5000 ms is ending soon.
bool isEndingSoonMs(qint64 ms);

// The remaining display: the clip's time to its Out point (or to In, "-", or past Out, "+")
// divided by the speed and rounded up; with total, the run's Total time ("∞" when open-ended),
// which is not divided by the speed.
RemainingDisplay remainingDisplay(const ProgramTimeState& state, bool total);

// ceil(ms / rate) for ms >= 0, saturated to the qint64 range.
qint64 msAtPlaybackRate(qint64 ms, double rate);

