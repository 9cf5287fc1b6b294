#pragma once

// The AUTO plan of an End Mode, for the PROGRAM layer and the DSK alike (target orvane_playout,
// no widget): which clip a Next, GOTO or Repeat end needs, when it is prepared (a Next/GOTO
// target in the last second before the end, a repeat at once), when an armed plan still holds
// and when the prepared clip may be taken. The layer supplies its state, its clip and what
// preparing or cancelling means on its decks. GUI thread (it reads the model).

#include "playlist/deckclipstate.h"
#include "playlist/playlisttypes.h"
#include "playout/clipplayoutrequest.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class PlaylistModel;

// The Next/GOTO target is prepared only this close to the end.
inline constexpr qint64 kEndModePrepareWindowMs = 1000;

// The automatic transition an End Mode needs, of one layer.
struct AutoTransitionState
{
    std::optional<quint64> targetItemId;
    std::optional<PlaylistEndMode> mode;
    std::optional<ClipPlayoutRequest> request;
    bool armed = false;
    bool due = false;
    bool repeatSuspended = false;
};

// The request a layer prepares for a clip.
using ClipRequestBuilder = std::function<ClipPlayoutRequest(const PlaylistItem&)>;

struct EndModePlanLayer
{
    AutoTransitionState& state;
    const DeckClipState& clip;
    // The clip on the other layer, never a Next/GOTO target (0 none).
    quint64 otherLayerItemId = 0;
    // PROGRAM only: the next end action is Repeat (the clip itself again, prepared at once).
    bool repeat = false;
    // A manual TAKE is pending: the plan waits (after a plan that lost its End Mode was cancelled).
    bool blocked = false;
    ClipRequestBuilder buildRequest;
    // Drops the plan and what it holds on the decks; resyncSelection: the playlist selection
    // drives the standby deck again.
    std::function<void(bool resyncSelection)> cancel;
    // May be empty. True when staged settings were just applied to the Next/GOTO target: the next
    // poll prepares the changed clip.
    std::function<bool(quint64 itemId)> holdBeforePrepare;
    std::function<void(const PlaylistItem& target, const ClipPlayoutRequest& request)> prepare;
};

// One look at the layer's End Mode at positionMs of endMs: arms the plan and prepares its target
// when it is time. True when the target is prepared (or being prepared) for the armed plan.
bool planEndModeTarget(const PlaylistModel& model, const EndModePlanLayer& layer, qint64 positionMs, qint64 endMs);

// The planned target, when it is due and the clip prepared on the layer's CUE deck is exactly the
// plan's request and still matches the clip's current settings (currentRequest).
std::optional<PlaylistItem> preparedEndModeTarget(const PlaylistModel& model, const AutoTransitionState& state,
                                                  const std::optional<ClipPlayoutRequest>& prepared,
                                                  const ClipRequestBuilder& currentRequest);
