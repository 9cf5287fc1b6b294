#pragma once

// MultiRowClock: the row clock of the ON AIR clip in MULTI row mode. While a clip bound to the
// row for an extra output runs longer than the main clip, the row (not the main clip) decides
// when the End Mode runs: the main clip may wait for its start in the row, repeat, or hold or
// blank its output after its end while the row clock runs on. The row timing comes from the
// provider the composition root installs; the arithmetic is in playout/multirowtiming.h.
// Created and owned by ProgramPlayoutController, driven from its ON AIR poll and transport;
// GUI thread only.

#include "multioutput/rowtimeline.h"
#include "playout/multirowstate.h"
#include "playout/playoutcontext.h"

#include <QString>

#include <functional>

struct PlaylistItemSettings;

class MultiRowClock
{
public:
    // What the row asks of the clip's fades, the metering and the End Modes (the controller's).
    struct Hooks
    {
        std::function<void(const PlaylistItemSettings&)> startItemFadeIn;
        std::function<void()> resetItemFades;
        // Fades stopped, picture and panel level at 0 (the main clip's output is blank).
        std::function<void()> blankItemLevel;
        std::function<void(bool)> setMetering;
        // The ON AIR error and the operator's warning.
        std::function<void(const QString&)> reportFailure;
        // The row has ended: the ON AIR clip's End Mode runs (end of the clip in ms).
        std::function<void(qint64)> completeProgram;
    };

    MultiRowClock(const PlayoutContext& context, Hooks hooks);

    MultiRowClock(const MultiRowClock&) = delete;
    MultiRowClock& operator=(const MultiRowClock&) = delete;

    void setTimelineProvider(std::function<plovis::RowTimeline(quint64)> provider)
    {
        rowTimelineProvider = std::move(provider);
    }
    const MultiRowState& state() const { return multiRow; }

    // The ON AIR clip runs on a row clock.
    bool isActive() const;
    // ... and the row is outside its main clip (the deck stands still, the row clock decides).
    bool isOutsideMainClip() const;
    bool isClockRunning() const { return multiRow.clockRunning && !multiRow.completed; }
    // -1 without an active row.
    qint64 durationMs() const;
    qint64 elapsedMs() const { return multiRow.rowTimeMs(); }

    // One ON AIR poll: starts, follows or ends the row of clip; true when the row ended and the
    // End Mode ran.
    bool extend(const DeckClipSnapshot* clip, qint64 positionMs, qint64 endMs);
    // The main clip's pass ended: true when the row goes on (a repeat or the time after it).
    bool handleMainClipCompletion(const DeckClipSnapshot* clip);
    // The End Mode ran for the whole row: the clock stands at the row's end.
    void markRowEnded();
    // PLAY and PAUSE of a row outside its main clip move only the row clock: true when handled.
    bool play();
    bool pause();
    // A seek of the row clock (the sync link's), clamped before the row end.
    bool seek(qint64 rowMs);

private:
    void applyPhaseEnd(int phase);
    void startMainClip(const DeckClipSnapshot* clip);
    void blankOutput();
    void holdOutput();

    PlayoutContext context;
    Hooks hooks;
    MultiRowState multiRow;
    std::function<plovis::RowTimeline(quint64)> rowTimelineProvider;
};
