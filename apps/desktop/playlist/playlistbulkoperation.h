#pragma once

// The playlist-wide operations of the playlist panel's bulk menu. The value travels as the one
// argument of the PlaylistBulk controller operation and as the int data of the menu actions,
// so the numbers are part of stored and exchanged state: never renumber them.

#include <QMetaType>
#include <QtGlobal>

enum class PlaylistBulkOperation : qint32 {
    PlayOnce = 0,
    RepeatAll = 1,
    Shuffle = 2,
    ClearPlaylist = 3,
    Undo = 4,
    DeletePlaylist = 5,
    SetAllStartToPlay = 6,
};

Q_DECLARE_METATYPE(PlaylistBulkOperation)
