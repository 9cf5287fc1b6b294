#pragma once

// What the playlist panel tells the operator through the message centre (source "PLAYLIST"): the
// ON AIR or CUE error of the selected clip (once per clip, error and detail), an action refused
// while a clip is not ready, and the interlaced-media warning (once per file and process).
//
// Owned by PlaylistPanel; the centre and the model belong to the panel's owner and may be null
// (then nothing is shown). GUI thread only.

#include "playlistview/playlistitemaction.h"

#include <QString>

class PlaylistModel;
class UserInfoCenter;
struct PlaylistItem;

class PlaylistPanelMessages
{
public:
    PlaylistPanelMessages(UserInfoCenter* infoCenter, PlaylistModel* model);

    // The ON AIR or CUE error of the selected clip, unless the same one is already shown; a
    // selection without one forgets the last.
    void reportSelectedItemError(quint64 selectedItemId);
    void reportActionBlocked(PlaylistItemAction action);
    // frameRate is the store's rate text; only an interlaced one ("…i") warns.
    void warnInterlaced(const PlaylistItem& record, const QString& frameRate);

private:
    UserInfoCenter* infoCenter = nullptr;
    PlaylistModel* model = nullptr;
    QString lastErrorKey;
};
