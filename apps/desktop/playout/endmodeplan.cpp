#include "playout/endmodeplan.h"

#include "playlist/playlistmodel.h"

bool planEndModeTarget(const PlaylistModel& model, const EndModePlanLayer& layer, qint64 positionMs, qint64 endMs)
{
    AutoTransitionState& state = layer.state;
    const bool repeat = layer.repeat;
    if (!repeat && !state.due && (positionMs < 0 || endMs < positionMs))
        return false;

    const DeckClipSnapshot* loaded = layer.clip.loadedClip();
    const std::optional<PlaylistItem> item = loaded ? model.item(loaded->id) : std::nullopt;
    std::optional<PlaylistEndMode> action = layer.clip.endAction();
    if (!action && state.due)
        action = state.mode;
    const bool nextOrGoto = action && (*action == PlaylistEndMode::Next || *action == PlaylistEndMode::Goto);
    if (!item || !action || (!nextOrGoto && !repeat)) {
        if (state.targetItemId || state.armed || state.due)
            layer.cancel(true);
        return false;
    }
    if (layer.blocked)
        return false;

    std::optional<PlaylistItem> target;
    if (repeat) {
        target = item;
    } else {
        const quint64 targetId = model.nextItemForEndMode(item->id, int(*action), layer.otherLayerItemId);
        if (targetId != 0)
            target = model.item(targetId);
    }
    if (target && target->filePath.isEmpty())
        target.reset();

    std::optional<ClipPlayoutRequest> request;
    if (target)
        request = layer.buildRequest(*target);

    if (state.armed) {
        if (state.mode == action && sameRequest(state.request, request))
            return true;
        const bool due = state.due;
        const bool suspended = state.repeatSuspended;
        layer.cancel(false);
        state.due = due;
        state.repeatSuspended = suspended;
    }
    state.mode = action;
    // The target is prepared only in the last second before the end; a repeat at once.
    if (!repeat && !state.due && endMs - positionMs > kEndModePrepareWindowMs)
        return false;
    if (!repeat && target && layer.holdBeforePrepare && layer.holdBeforePrepare(target->id))
        return false;

    state.request = request;
    state.targetItemId = target ? std::optional<quint64>(target->id) : std::nullopt;
    state.armed = true;
    if (!target)
        return false;
    layer.prepare(*target, *request);
    return true;
}

std::optional<PlaylistItem> preparedEndModeTarget(const PlaylistModel& model, const AutoTransitionState& state,
                                                  const std::optional<ClipPlayoutRequest>& prepared,
                                                  const ClipRequestBuilder& currentRequest)
{
    if (!state.due || !state.targetItemId || !state.request || !prepared || !(*prepared == *state.request))
        return std::nullopt;
    std::optional<PlaylistItem> item = model.item(*state.targetItemId);
    if (!item)
        return std::nullopt;
    // A clip edited after its preparation is not taken with the old settings.
    if (!(currentRequest(*item) == *prepared))
        return std::nullopt;
    return item;
}
