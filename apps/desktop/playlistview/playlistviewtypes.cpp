#include "playlistview/playlistviewtypes.h"

#include "playlist/playlistbulkoperation.h"
#include "playlistview/playlistitemaction.h"

#include <QMetaType>

void registerPlaylistViewMetaTypes()
{
    qRegisterMetaType<PlaylistBulkOperation>("PlaylistBulkOperation");
    qRegisterMetaType<PlaylistItemAction>("PlaylistItemAction");
}

// Also at load time of any program that links this object (PlaylistItemOperations calls it too).
Q_CONSTRUCTOR_FUNCTION(registerPlaylistViewMetaTypes)
