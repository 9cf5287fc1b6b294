#pragma once

// EndModePlayout: the End Modes of the ON AIR clip. The AUTO plan of its Next, GOTO or Repeat
// end (rules in playout/endmodeplan.h) prepares the target on the standby deck and takes it when
// the pass ends; Pause holds the last picture, Stop goes OFF AIR; the repeat's end crossfade is
// at most half a pass. It also keeps the ON AIR panel's time displays (Total, In/Out, END MODE
// pass). Created and owned by ProgramPlayoutController, whose public standby, TAKE and OFF AIR
// operations it calls; GUI thread only.

#include "playout/endmodeplan.h"
#include "playout/playoutcontext.h"

#include <QString>

#include <functional>
#include <optional>

class ProgramPlayoutController;

class EndModePlayout
{
public:
    // What an End Mode asks of the controller's standby deck, the fades, the MULTI row, the DSK,
    // the macro requests and the metering.
    struct Hooks
    {
        std::function<bool()> isStandbyPreparing;
        // The standby deck holds or is preparing this clip.
        std::function<bool(quint64 itemId)> standbyHolds;
        // The repeat took the prepared deck ON AIR: the standby holds nothing now.
        std::function<void()> releaseStandby;
        std::function<void()> dropPendingSeek;
        std::function<void(bool)> setMetering;
        std::function<bool(quint64 itemId)> beforeOnAir;
        std::function<void(const QString&)> failMacroRequests;
        std::function<quint64()> dskClipId;
        std::function<void()> resetItemFades;
        std::function<void(bool fadeOutEnabled)> resetItemFadesAfterPass;
        std::function<void(qint64 durationMs)> startCrossfade;
        // The MULTI row goes on past this pass (true), or ends with it.
        std::function<bool(const DeckClipSnapshot*)> continueRow;
        std::function<void()> endRow;
    };

    EndModePlayout(const PlayoutContext& context, ProgramPlayoutController& controller, Hooks hooks);

    EndModePlayout(const EndModePlayout&) = delete;
    EndModePlayout& operator=(const EndModePlayout&) = delete;

    // The ON AIR clip's next end action is Repeat.
    bool isRepeatEndAction();
    // One look at the plan at positionMs of endMs (see planEndModeTarget).
    bool planTarget(qint64 positionMs, qint64 endMs);
    // Takes the prepared target of a due plan: true when it went ON AIR.
    bool runAutoTransition();
    // A pass ended at positionMs: its End Mode runs.
    void handleProgramCompletion(qint64 positionMs);
    void cancel(bool resyncSelection);
    void reset();
    qint64 endCrossfadeDurationMs(qint64 endMs);

    std::optional<quint64> targetItemId() const { return programAuto.targetItemId; }
    bool isArmedWithTarget() const { return programAuto.armed && programAuto.targetItemId.has_value(); }
    // The plan holds the standby deck (a target, armed or due).
    bool isActive() const { return programAuto.targetItemId || programAuto.armed || programAuto.due; }
    bool isDueFor(quint64 itemId) const { return programAuto.due && programAuto.targetItemId == itemId; }
    // The plan asked exactly this of the standby deck.
    bool plansStandby(const ClipPlayoutRequest& request);
    // A seek or frame step: a due repeat waits for the end again.
    void leaveEndBehind();
    // PLAY: a suspended repeat goes on; true when a due repeat ran instead of the play.
    bool resumeRepeat();
    void suspendRepeat();
    // Every poll outside a MULTI row: the repeat's end crossfade window; true when it ran.
    bool runRepeatWindow(qint64 positionMs, qint64 endMs);

    // The ON AIR panel's time displays.
    void refreshRepeatPassDisplay();
    void refreshTimeDisplays();
    void publishShowTimeRange(qint64 endMs);
    void refreshProjectedEnd(qint64 remainingMs);

private:
    std::optional<PlaylistItem> preparedTarget();
    bool runRepeat(const PlaylistItem& target);
    void fail(const QString& reason);

    PlayoutContext context;
    ProgramPlayoutController& controller;
    Hooks hooks;
    AutoTransitionState programAuto;
};
