#pragma once

// StandbyDeck: the engine's standby deck kept prepared with the clip the playlist selection (or a
// macro, an End Mode, a library TAKE) wants next. It asks the engine to free the deck and CUE the
// clip (retrying while the deck cannot be freed), follows its CUE status into the model's CUE
// state, and holds what waits for the CUE: a manual TAKE pressed early, a library clip to take
// straight ON AIR, a start position other than the In point. Created and owned by
// ProgramPlayoutController; GUI thread only.

#include "playout/clipplayoutrequest.h"
#include "playout/playoutcontext.h"

#include <QString>

#include <functional>
#include <optional>

class StandbyDeck
{
public:
    // What the deck asks of the controller, the End Modes and the macro requests.
    struct Hooks
    {
        std::function<void(const QString&)> showWarning;
        // TAKE of the prepared clip with the selection's transition.
        std::function<bool(const PlaylistItem&)> takePrepared;
        std::function<void()> libraryStateChanged;
        // An End Mode target or the macro reservation holds the deck against the selection.
        std::function<bool()> isHeldAgainstSelection;
        // The request is the clip the End Mode's AUTO plan cues (even the one ON AIR).
        std::function<bool(const ClipPlayoutRequest&)> isEndModePlanned;
        std::function<bool(quint64 itemId)> isEndModeDueFor;
        std::function<void()> runEndModeTransition;
        // A request other than the macro's own replaces a macro reservation unlike it.
        std::function<void(const std::optional<ClipPlayoutRequest>&)> replaceMacroReservation;
        std::function<bool()> hasMacroOnAirRequest;
        std::function<void()> processMacroReservation;
    };

    StandbyDeck(const PlayoutContext& context, Hooks hooks);

    StandbyDeck(const StandbyDeck&) = delete;
    StandbyDeck& operator=(const StandbyDeck&) = delete;

    void setAllowSameItemRetake(bool allow);
    bool allowsSameItemRetake() const { return allowSameItemRetake; }

    // fromMacro: the macro reservation's own request.
    void request(const std::optional<ClipPlayoutRequest>& request, bool forceRetry, bool fromMacro = false);
    void syncWithSelection();
    void poll();
    // One change of the CUE status; false after a TAKE or End Mode it started.
    bool followStatus(int status);
    // The clip whose file went offline is cued again when it is the standby clip.
    void onItemOffline(quint64 itemId);

    // The manual TAKE of the selected clip: at once when prepared and ready, else once it is.
    void takeWhenReady(const PlaylistItem& selected);
    // The next manual TAKE of the clip starts where positionNow says the clip should be when its
    // deck plays (ms of the clip's own time; below 0 when unknown): the ready deck is moved there
    // while it stands, and waits there for that moment when it is early; a deck still at its
    // CUE less than toleranceMs behind plays as it stands (below 0: the default, under a 60 fps
    // frame). Set before the TAKE; dropped with it, or by a TAKE of another clip.
    void setPendingTakeStart(quint64 itemId, std::function<qint64()> positionNow, qint64 toleranceMs = -1);
    // The next CUE of the clip starts at startMs (when inside its In and Out points), not at its
    // In point; none drops it.
    void setStartOverride(quint64 itemId, std::optional<qint64> startMs);
    // A clip straight ON AIR (library, RETURN): at once when ready, else cued and taken then.
    bool takeDirect(const PlaylistItem& item);

    // After a TAKE: nothing is prepared or waits any more.
    void clearAfterTake();
    // OFF AIR: nor does a library TAKE or a start position.
    void clear();
    // The deck was released (or will be): its request and CUE are gone.
    void forgetPreparation();
    void dropManualTake()
    {
        pendingManualTakeItemId.reset();
        pendingTakeStart.reset();
    }

    bool isPreparing() const { return preparing; }
    bool isPrepared(const ClipPlayoutRequest& request) const { return preparedStandby && *preparedStandby == request; }
    // The clip is requested or prepared.
    bool holds(quint64 itemId) const;
    bool isSelectedClipReady() const;
    const std::optional<ClipPlayoutRequest>& preparedRequest() const { return preparedStandby; }
    quint64 preparedItemId() const { return preparedStandby ? preparedStandby->itemId : 0; }
    std::optional<quint64> pendingManualTake() const { return pendingManualTakeItemId; }
    // The library clip waiting for its CUE to go ON AIR, 0 when none.
    quint64 pendingLibraryTake() const { return pendingLibraryTakeItemId.value_or(0); }
    int cueState() const { return standbyCueState; }
    int retries() const { return retryCount; }

private:
    struct StartOverride
    {
        quint64 itemId = 0;
        qint64 startMs = 0;
    };

    struct PendingTakeStart
    {
        quint64 itemId = 0;
        std::function<qint64()> positionNow;
        // Where the deck stands, and where the clip should have been when the last move began.
        qint64 deckAtMs = -1;
        qint64 movedAtMs = -1;
        qint64 leadMs = 0;
        int moves = 0;
        qint64 toleranceMs = 0;
    };

    void prepare();
    void cue();
    // The pending manual TAKE of the ready deck, unless the deck first has to reach its start.
    void performPendingManualTake(quint64 itemId);
    // True when the deck stands at the TAKE's start (or none is given); else it moves there or
    // waits for the moment its picture is due.
    bool isAtPendingTakeStart();
    void setCue(quint64 itemId, PlaylistCueState state, const QString& message = {});
    void setPendingLibraryTake(std::optional<quint64> itemId);

    PlayoutContext context;
    Hooks hooks;
    std::optional<ClipPlayoutRequest> standbyRequest;
    std::optional<ClipPlayoutRequest> preparedStandby;
    bool preparing = false;
    int retryCount = 0;
    std::optional<quint64> pendingManualTakeItemId;
    std::optional<quint64> pendingLibraryTakeItemId;
    std::optional<StartOverride> startOverride;
    std::optional<PendingTakeStart> pendingTakeStart;
    // The In point the deck was last cued at.
    qint64 cuedInMs = 0;
    // The engine's CUE status last followed (DeckCueState).
    int standbyCueState = 0;
    bool allowSameItemRetake = false;
};
