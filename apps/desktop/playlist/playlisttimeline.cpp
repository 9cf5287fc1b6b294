#include "playlist/playlisttimeline.h"

#include "playlist/playlistmodel.h"

PlaylistTimeline::PlaylistTimeline(PlaylistModel* model)
    : model(model)
{
    // Only changes that can alter a chain drop the cache; state references do not.
    const auto drop = [this] { invalidate(); };
    QObject::connect(model, &PlaylistModel::itemAdded, model, drop);
    QObject::connect(model, &PlaylistModel::itemRemoved, model, drop);
    QObject::connect(model, &PlaylistModel::itemMoved, model, drop);
    QObject::connect(model, &PlaylistModel::itemMovedToPlaylist, model, drop);
    QObject::connect(model, &PlaylistModel::itemChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemMediaAvailabilityChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemConversionStateChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemReplaced, model, drop);
    QObject::connect(model, &PlaylistModel::playlistRemoved, model, drop);
    QObject::connect(model, &PlaylistModel::modelReset, model, drop);
}

void PlaylistTimeline::invalidate()
{
    cacheValid = false;
}

TimelineResult PlaylistTimeline::build(quint64 startItemId, std::optional<TimelineProgress> progress,
                                       bool singleClip) const
{
    Q_UNUSED(progress);
    Q_UNUSED(singleClip);
    TimelineResult result;
    if (startItemId == 0 || !model->item(startItemId)) {
        result.stopReason = TimelineStopReason::DestinationUnavailable;
        return result;
    }
    // Chain building is not there yet: answer "no known end" rather than a wrong total.
    result.unlimited = true;
    result.stopReason = TimelineStopReason::LiveOrUnknown;
    return result;
}

bool PlaylistTimeline::isPlayable(quint64 itemId, quint64 excludedItemId) const
{
    return itemId != 0 && itemId != excludedItemId && model->m_items.contains(itemId)
        && !model->isItemOffline(itemId) && !model->isItemAnalyzing(itemId);
}

quint64 PlaylistTimeline::nextForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    if (mode == static_cast<int>(PlaylistEndMode::Next))
        return nextPlayable(itemId, excludedItemId);
    if (mode == static_cast<int>(PlaylistEndMode::Goto)) {
        const quint64 target = current->settings.gotoTargetItemId;
        return isPlayable(target, excludedItemId) ? target : 0;
    }
    return 0;
}

quint64 PlaylistTimeline::nextPlayable(quint64 itemId, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    const QList<quint64> ids = model->playlistItemIdList(current->playlistNumber);
    qsizetype index = current->row - 1;
    if (index < 0 || index >= ids.size() || ids.at(index) != itemId)
        index = ids.indexOf(itemId);
    if (index < 0)
        return 0;
    // The last candidate is the clip itself: a clip without playable neighbours follows itself.
    for (qsizetype step = 1; step <= ids.size(); ++step) {
        const quint64 candidate = ids.at((index + step) % ids.size());
        if (isPlayable(candidate, excludedItemId))
            return candidate;
    }
    return 0;
}

quint64 PlaylistTimeline::nextForOwnEndMode(quint64 itemId, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    return nextForEndMode(itemId, static_cast<int>(current->settings.endMode), excludedItemId);
}

ProjectedEnd PlaylistTimeline::projectedEnd(quint64 itemId, const TimelineProgress& progress)
{
    Q_UNUSED(progress);
    ProjectedEnd result;
    // Until chains are built, an existing clip has no known end.
    result.unlimited = model->item(itemId).has_value();
    return result;
}
