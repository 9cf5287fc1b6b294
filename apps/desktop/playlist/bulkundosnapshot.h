#pragma once

// The one undo record of a playlist bulk operation, held by PlaylistModel. Plain values.

#include "playlist/playlisttypes.h"

#include <QList>
#include <QSet>

#include <optional>

// A clip whose startMode, endMode or gotoTargetItemId the operation changed; `before` and
// `after` differ in no other field.
struct BulkUndoSettingsChange {
    quint64 itemId = 0;
    PlaylistItemSettings before;  // `after` with the changed fields set back
    PlaylistItemSettings after;   // the settings right after the operation

    friend bool operator==(const BulkUndoSettingsChange&, const BulkUndoSettingsChange&) = default;
};

struct BulkUndoOrderChange {
    int playlistNumber = 0;
    QList<quint64> before;  // row order before the operation
    QList<quint64> after;   // row order right after; empty when cleared or deleted

    friend bool operator==(const BulkUndoOrderChange&, const BulkUndoOrderChange&) = default;
};

struct BulkUndoSnapshot {
    std::optional<PlaylistInfo> deletedPlaylist;  // the target playlist, when the operation deleted it
    int deletedPlaylistIndex = 0;                 // its display index before the operation
    QList<BulkUndoSettingsChange> settingsChanges;
    QList<BulkUndoOrderChange> orderChanges;      // at most the target playlist
    QList<PlaylistItem> removedItems;             // in their order before the operation
    QSet<quint64> replacedItemIds;                // clips replaced after the capture

    friend bool operator==(const BulkUndoSnapshot&, const BulkUndoSnapshot&) = default;
};
