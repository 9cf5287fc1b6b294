// PlaylistModel: the playback presets, the capture of the bulk undo record and the undo.

#include "playlist/playlistmodel.h"

#include "playlist/documentvalidation.h"
#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistorder.h"

#include <QRandomGenerator64>

#include <algorithm>
#include <utility>

// Works in three passes: check every clip, write the settings, then move the clips. A single clip
// that is missing, locked or under analysis refuses the whole preset before anything has changed.
bool PlaylistModel::applyPlaybackPreset(int playlistNumber, PlaylistPlaybackPreset preset)
{
    if (!m_playlistInfos.contains(playlistNumber) || !isValidPlaybackPreset(preset))
        return false;
    const QList<quint64> ids = playlistItemIdList(playlistNumber);
    for (quint64 id : ids) {
        if (!m_items.contains(id) || m_settingsLockedItems.contains(id) || isItemAnalyzing(id))
            return false;
    }
    // An empty playlist counts as success, without a signal.
    if (ids.isEmpty())
        return true;

    // QRandomGenerator64 is a QRandomGenerator; its 32-bit draw is the one the shuffle takes.
    QRandomGenerator& random = m_shuffleRandom ? *m_shuffleRandom : *QRandomGenerator64::global();
    // Only the shuffle gives a new order; for the other presets `order` equals the current list,
    // so the last loop has nothing to move unless a slot changed the rows. The index given to
    // presetSettings is the clip's place in the final order, not its present row.
    const QList<quint64> order =
        preset == PlaylistPlaybackPreset::Shuffle ? shuffledClipOrder(ids, random) : ids;
    for (qsizetype index = 0; index < order.size(); ++index) {
        const quint64 id = order.at(index);
        const auto record = m_items.find(id);  // a slot may have removed it meanwhile
        if (record == m_items.end())
            continue;
        const PlaylistItemSettings settings =
            presetSettings(record->settings, preset, index, order.size());
        if (settings == record->settings)
            continue;
        // The record is complete before the first signal. The signals use `id` and the local
        // `settings`, because a slot may change m_items and leave `record` dangling.
        record->settings = settings;
        touchItem(id);
        emit itemChanged(id);
        emit itemSettingsChanged(id, settings);
    }
    // Fills the rows from the top, so the rows before `index` are already final. Going from 1 2 3
    // to 3 1 2, row 0 takes clip 3 from row 2; clips 1 and 2 have then slid into place and need no
    // move.
    for (qsizetype index = 0; index < order.size(); ++index) {
        const quint64 id = order.at(index);
        if (rowOfItem(id) != index && !moveItem(id, static_cast<int>(index)))
            return false;
    }
    return true;
}

// Builds the record by comparing `before` with the model as it stands now, so it must run before
// any other edit; a later edit to the compared values would be recorded as part of the operation.
void PlaylistModel::captureBulkUndo(const PlaylistDocument& before, int playlistNumber)
{
    BulkUndoSnapshot snapshot;
    QList<quint64> beforeList;  // playlist n's clips before the operation
    QSet<quint64> removedIds;
    // The removed IDs are collected in a pass of their own, because the next loop needs the full
    // set: a jump can sit in a clip listed ahead of its target.
    for (const PlaylistItem& record : before.items) {
        if (record.playlistNumber != playlistNumber)
            continue;
        beforeList.append(record.id);
        if (!m_items.contains(record.id)) {
            snapshot.removedItems.append(record);
            removedIds.insert(record.id);
        }
    }
    for (const PlaylistItem& record : before.items) {
        const auto current = m_items.constFind(record.id);
        if (current == m_items.cend())
            continue;
        // Starting from the current settings makes every field not put back below equal on both
        // sides, so the undo has no difference to act on there.
        PlaylistItemSettings restore = current->settings;
        // The modes are compared in the operation's own playlist only; clips of other playlists
        // can be recorded just for a cleared jump.
        if (record.playlistNumber == playlistNumber) {
            restore.startMode = record.settings.startMode;
            restore.endMode = record.settings.endMode;
        }
        // Removing the target cleared the jump; the undo brings both back.
        if (removedIds.contains(record.settings.gotoTargetItemId)
            && current->settings.gotoTargetItemId == 0)
            restore.gotoTargetItemId = record.settings.gotoTargetItemId;
        // Both values are stored, so that the undo can tell a field still as the operation left it
        // from one edited since.
        if (restore != current->settings)
            snapshot.settingsChanges.append({record.id, restore, current->settings});
    }
    for (qsizetype index = 0; index < before.playlists.size(); ++index) {
        const PlaylistInfo& header = before.playlists.at(index);
        if (header.number != playlistNumber)
            continue;
        // A playlist that still exists was at most cleared, and needs no header in the record.
        if (!m_playlistInfos.contains(playlistNumber)) {
            snapshot.deletedPlaylist = header;
            snapshot.deletedPlaylistIndex = static_cast<int>(index);
        }
        break;
    }
    // A deleted playlist gives an empty list here, so deleting and clearing both leave an empty
    // `after`, which the undo handles as a case of its own.
    const QList<quint64> currentList = playlistItemIdList(playlistNumber);
    if (beforeList != currentList)
        snapshot.orderChanges.append({playlistNumber, beforeList, currentList});

    if (snapshot.settingsChanges.isEmpty() && snapshot.orderChanges.isEmpty()
        && snapshot.removedItems.isEmpty() && !snapshot.deletedPlaylist)
        return;  // nothing to undo: an earlier record stays
    // There is one level of undo: a new record replaces the earlier one.
    m_bulkUndo = std::move(snapshot);
    emit bulkUndoAvailableChanged(true);
}

// Prepares the result on copies, validates it, then commits and emits. Every refusal returns
// before the commit, leaving the model and the undo record as they were.
bool PlaylistModel::undoBulkOperation(QString* error, bool* keptLaterChanges)
{
    if (keptLaterChanges)
        *keptLaterChanges = false;
    if (!m_bulkUndo)
        return setErrorText(error, QStringLiteral("There is no playlist bulk operation to undo."));
    // CUE and EDIT do not block the undo, and a settings lock holds back only the parts it
    // touches.
    if (m_onAirItemId != 0 || m_dskItemId != 0 || !m_analysisStates.isEmpty())
        return setErrorText(error,
                            QStringLiteral("Stop playout and wait for media imports before undoing."));
    const BulkUndoSnapshot& snapshot = *m_bulkUndo;

    // Copies of the implicitly shared tables; the model is untouched until the commit.
    QHash<quint64, PlaylistItem> items = m_items;
    QHash<int, QList<quint64>> lists = m_playlistItemIds;
    QHash<int, PlaylistInfo> headers = m_playlistInfos;
    QList<int> order = m_playlistOrder;
    bool kept = false;

    if (snapshot.deletedPlaylist) {
        const PlaylistInfo& header = *snapshot.deletedPlaylist;
        if (headers.contains(header.number))
            return setErrorText(error, QStringLiteral("The deleted playlist number is already in use."));
        headers.insert(header.number, header);
        lists.insert(header.number, {});
        // The old index may lie past the end by now: index 5 with three playlists left becomes 3,
        // the end of the list.
        order.insert(std::clamp<qsizetype>(snapshot.deletedPlaylistIndex, 0, order.size()),
                     header.number);
        // Fewer playlists may remain in front of the dedicated ones than before.
        order = normalizedPlaylistOrder(order, headers);
    }

    QList<quint64> restored;
    for (const PlaylistItem& record : snapshot.removedItems) {
        if (items.contains(record.id) || !headers.contains(record.playlistNumber)) {
            kept = true;
            continue;
        }
        items.insert(record.id, record);
        restored.append(record.id);
    }
    // Runs after all removed clips are back, since one restored clip may jump to another that
    // comes later in the list. Only a target that is still absent is cleared.
    for (quint64 id : std::as_const(restored)) {
        PlaylistItem& record = items[id];
        const quint64 target = record.settings.gotoTargetItemId;
        if (target != 0 && !items.contains(target)) {
            record.settings.gotoTargetItemId = 0;
            kept = true;
        }
    }

    QList<quint64> changedSettings;
    // Comes after the restoring, so a jump to a clip that has just returned counts as having a
    // valid target.
    for (const BulkUndoSettingsChange& change : snapshot.settingsChanges) {
        const auto record = items.find(change.itemId);
        if (record == items.end() || m_settingsLockedItems.contains(change.itemId)
            || snapshot.replacedItemIds.contains(change.itemId)) {
            kept = true;
            continue;
        }
        const PlaylistItemSettings settings = undoneSettings(
            record->settings, change, items.contains(change.before.gotoTargetItemId), kept);
        if (settings != record->settings) {
            record->settings = settings;
            changedSettings.append(change.itemId);
        }
    }

    // The restored clips of one playlist, in restored order.
    const auto restoredOf = [&](int playlistNumber) {
        QList<quint64> ids;
        for (quint64 id : std::as_const(restored)) {
            if (items.value(id).playlistNumber == playlistNumber)
                ids.append(id);
        }
        return ids;
    };
    QSet<quint64> placed;
    // Order is handled per playlist: either the whole former order returns or the present one
    // stays.
    for (const BulkUndoOrderChange& change : snapshot.orderChanges) {
        bool locked = false;
        for (quint64 id : playlistItemIdList(change.playlistNumber))
            locked = locked || m_settingsLockedItems.contains(id);
        if (!headers.contains(change.playlistNumber)) {
            kept = true;
            continue;
        }
        if (change.before == change.after)
            continue;
        QList<quint64>& list = lists[change.playlistNumber];
        // The old order returns only if the clips from before still stand in the order the
        // operation left; clips added since are ignored in that test. With 1 2 3 shuffled to 3 1
        // 2, a present list of 3 9 1 2 passes, while 1 3 2 is kept as a later change.
        if (!change.after.isEmpty()) {
            const QSet<quint64> beforeIds(change.before.cbegin(), change.before.cend());
            QList<quint64> found;
            bool replaced = false;
            for (quint64 id : std::as_const(list)) {
                if (beforeIds.contains(id)) {
                    found.append(id);
                    replaced = replaced || snapshot.replacedItemIds.contains(id);
                }
            }
            // Clips a clear removed before it stopped go back into their places too.
            const QList<quint64> back = restoredOf(change.playlistNumber);
            const std::optional<QList<quint64>> restoredOrder =
                locked || replaced || found != change.after
                ? std::nullopt
                : restoredClipOrder(back + list, change.before);
            if (restoredOrder) {
                list = *restoredOrder;
                placed.unite(QSet<quint64>(back.cbegin(), back.cend()));
            } else {
                kept = true;
            }
        } else {
            // The playlist was emptied, so its clips go ahead of whatever was added since: 4 5
            // restored to a list holding 9 gives 4 5 9.
            const QList<quint64> back = restoredOf(change.playlistNumber);
            list = back + list;
            placed.unite(QSet<quint64>(back.cbegin(), back.cend()));
        }
    }
    // A restored clip always gets a place: at the top of its playlist, like a cleared one.
    for (quint64 id : std::as_const(restored)) {
        if (placed.contains(id))
            continue;
        QList<quint64>& list = lists[items.value(id).playlistNumber];
        if (!list.contains(id))
            list.prepend(id);
    }

    // Serves the validation only, but its loop also writes the 1-based rows into `items`, which
    // the commit takes over.
    PlaylistDocument candidate;
    candidate.activePlaylistNumber = m_activePlaylistNumber;
    for (int number : std::as_const(order)) {
        candidate.playlists.append(headers.value(number));
        const QList<quint64>& list = lists[number];
        for (qsizetype index = 0; index < list.size(); ++index) {
            PlaylistItem& record = items[list.at(index)];
            record.row = static_cast<int>(index) + 1;
            candidate.items.append(record);
        }
    }
    if (!validatePlaylistDocument(candidate, error))
        return false;

    // Must run before the commit, because playlistItemIdList reads the live lists. The moves start
    // from the restored clips on top of the present list: with 7 restored to 1 2 and a final order
    // of 1 7 2, they lead from 7 1 2 to 1 7 2.
    QList<ClipMove> moves;
    for (const BulkUndoOrderChange& change : snapshot.orderChanges) {
        if (!headers.contains(change.playlistNumber))
            continue;
        const QList<quint64> start = restoredOf(change.playlistNumber)
            + playlistItemIdList(change.playlistNumber);
        moves += clipMovesBetween(start, lists.value(change.playlistNumber));
    }
    // A duration is kept only for a clip that exists before and after the undo with the same file.
    // This compares m_items with `items`, so it has to precede the swap.
    for (auto it = m_knownDurations.begin(); it != m_knownDurations.end();) {
        const auto now = m_items.constFind(it.key());
        const auto then = items.constFind(it.key());
        if (now == m_items.cend() || then == items.cend() || now->filePath != then->filePath)
            it = m_knownDurations.erase(it);
        else
            ++it;
    }

    // Nothing can refuse from here on, and no signal goes out until all tables are swapped, so
    // slots never see a half-restored model.
    m_items = std::move(items);
    // Rows are not written: the restored clips and the restored settings are what changed.
    for (quint64 id : std::as_const(restored))
        touchItem(id);
    for (quint64 id : std::as_const(changedSettings))
        touchItem(id);
    m_playlistItemIds = std::move(lists);
    m_playlistInfos = std::move(headers);
    m_playlistOrder = std::move(order);
    // Copied because the reset destroys what `snapshot` refers to; `snapshot` must not be used
    // below. Resetting before the signals means a slot that calls the undo again finds no record.
    const std::optional<PlaylistInfo> restoredPlaylist = m_bulkUndo->deletedPlaylist;
    m_bulkUndo.reset();

    // Restored files have not been looked at since the operation; a scan decides.
    for (quint64 id : std::as_const(restored))
        m_availabilityMonitor->setOffline(id, true);
    // The signals build on each other: the playlist comes before its clips, and the clips before
    // the moves that name them.
    if (restoredPlaylist)
        emit playlistAdded(restoredPlaylist->number);
    for (quint64 id : std::as_const(restored))
        emit itemAdded(id);
    for (const ClipMove& move : std::as_const(moves))
        emit itemMoved(move.itemId, move.previousRow, move.currentRow);
    for (quint64 id : std::as_const(changedSettings)) {
        emit itemChanged(id);
        // Looked up again by ID, since slots of the earlier signals may have changed the clip.
        emit itemSettingsChanged(id, m_items.value(id).settings);
    }
    if (!restored.isEmpty())
        emit countChanged(activeItemCount());
    emit bulkUndoAvailableChanged(false);
    if (!restored.isEmpty())
        requestMediaAvailabilityCheck();

    if (keptLaterChanges)
        *keptLaterChanges = kept;
    if (error)
        error->clear();
    return true;
}
