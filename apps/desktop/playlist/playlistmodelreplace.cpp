// PlaylistModel: replacing one clip by one or more clips in its place.

#include "playlist/playlistmodel.h"

#include "playlist/clipids.h"
#include "playlist/mediaavailabilitymonitor.h"

#include <QFileInfo>

// Puts one or more new records in the place of a clip; the first keeps the old ID and the others
// get fresh ones. Whatever can refuse comes first and returns an empty list with the playlists
// untouched: a clip in use, too few IDs, an invalid request, a broken document limit. Only then is
// the old record dropped, the group inserted, the rows renumbered and the signals sent. The
// returned IDs are in row order.
QList<quint64> PlaylistModel::replaceItem(quint64 itemId, const QList<PlaylistItemRequest>& requests)
{
    const int row = rowOfItem(itemId);
    if (row < 0 || requests.isEmpty())
        return {};
    if (itemId == m_onAirItemId || itemId == m_cueItemId || itemId == m_dskItemId
        || itemId == m_editItemId)
        return {};
    // Three requests need two new IDs. The empty check above keeps this unsigned subtraction from
    // wrapping.
    const quint64 newIdCount = static_cast<quint64>(requests.size()) - 1;
    if (newIdCount > clipIdsLeft(m_nextItemId))
        return {};

    const PlaylistItem replaced = m_items.value(itemId);
    const int playlistNumber = replaced.playlistNumber;
    const bool pending = isItemAnalyzing(itemId);
    // A name the operator gave the pending clip outlives it.
    const bool operatorName =
        pending && replaced.displayName != QFileInfo(replaced.filePath).fileName();

    QList<PlaylistItem> replacements;
    replacements.reserve(requests.size());
    quint64 nextId = m_nextItemId;
    for (qsizetype j = 0; j < requests.size(); ++j) {
        const PlaylistItemRequest& request = requests.at(j);
        if (request.analysisState || !isValidItemRequest(request, m_items))
            return {};
        PlaylistItem record = itemFromRequest(request, playlistNumber);
        // Replacing clip 7 by three records with the counter at 40 gives IDs 7, 40 and 41. The
        // counter itself is stored only after success.
        record.id = j == 0 ? itemId : nextId++;
        // Rows in records count from 1, list positions from 0: a clip at position 2 is replaced by
        // rows 3, 4 and 5.
        record.row = row + 1 + static_cast<int>(j);
        if (pending) {
            if (j == 0 && operatorName)
                record.displayName = replaced.displayName;
            record.color = replaced.color;
            // Only the last record takes the separator, so it stays below the whole group.
            record.separatorBelow = j == requests.size() - 1 && replaced.separatorBelow;
        }
        replacements.append(record);
    }

    // The old ID is passed as removed, so only the net growth counts against the limits.
    const QString limitProblem =
        documentLimitRefusal(DocumentLimitChange::addingItems(replacements, {itemId}));
    if (!limitProblem.isEmpty())
        return {};

    dropItemRecord(itemId);
    QList<quint64>& list = m_playlistItemIds[playlistNumber];
    QList<quint64> result;
    result.reserve(replacements.size());
    for (qsizetype k = 0; k < replacements.size(); ++k) {
        const PlaylistItem& record = replacements.at(k);
        m_items.insert(record.id, record);
        touchItem(record.id);
        if (pending && record.sourceType == PlaylistSourceType::File
            && (record.mediaType == PlaylistMediaType::Video
                || record.mediaType == PlaylistMediaType::Audio)
            && record.settings.outPointMs)
            setKnownDuration(record.id, *record.settings.outPointMs);
        // The old ID has left the list, so position row is where the group starts.
        list.insert(row + k, record.id);
        result.append(record.id);
    }
    m_nextItemId = nextId;
    renumberRows(playlistNumber, row, -1);

    // The first record reuses the old ID, so a pending bulk undo that names it would now meet a
    // different clip. The ID is noted for that case; order changes count only if they really moved
    // something.
    if (m_bulkUndo) {
        bool named = false;
        for (const BulkUndoSettingsChange& change : std::as_const(m_bulkUndo->settingsChanges))
            named = named || change.itemId == itemId;
        for (const BulkUndoOrderChange& change : std::as_const(m_bulkUndo->orderChanges))
            named = named || (change.before != change.after && change.before.contains(itemId));
        if (named)
            m_bulkUndo->replacedItemIds.insert(itemId);
    }

    // The kept ID is reported as replaced and changed, and only the further IDs as added.
    emit itemConversionStateChanged(itemId);
    emit itemReplaced(itemId);
    emit itemChanged(itemId);
    for (qsizetype k = 1; k < result.size(); ++k)
        emit itemAdded(result.at(k));
    // One clip for one leaves the count unchanged.
    if (playlistNumber == m_activePlaylistNumber && result.size() != 1)
        emit countChanged(activeItemCount());
    return result;
}
