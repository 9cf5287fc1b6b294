#pragma once

// Removing clips and the playlist-wide operations of the bulk menu: RemoveItem and PlaylistBulk.
// A clip leaves only when nothing is ON AIR, the playout lets it go (not ON AIR, not on an active
// DSK), EDIT has unloaded it and the playout has released what it still holds (DSK, a standby
// preparation); only then the model removes it. When the clip is in EDIT and its unload takes
// time, the removal resumes once EDIT is free and runs every check again.
//
// A bulk operation takes a snapshot of the model first and hands it to the model's undo once it
// has changed something: also when a clear or delete stopped part-way after removing clips, so
// those clips can be brought back. Owned by MainController::Impl; GUI thread only.

#include "playlist/playlistbulkoperation.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ControllerOperations;
struct PlaylistDocument;
class EditUnloader;
class PlaylistModel;
class PlaylistPanel;
class ProgramPlayoutController;
class UserInfoCenter;

class PlaylistRemoval : public QObject
{
public:
    struct Services
    {
        ControllerOperations* operations = nullptr;
        PlaylistModel* model = nullptr;
        QPointer<PlaylistPanel> panel;
        UserInfoCenter* infoCenter = nullptr;
        QPointer<ProgramPlayoutController> playout;
        EditUnloader* edit = nullptr;
        // Clips still under media analysis: no bulk operation or undo meanwhile.
        std::function<bool()> mediaImportsPending;
    };

    explicit PlaylistRemoval(Services services, QObject* parent = nullptr);
    ~PlaylistRemoval() override;

    // Binds RemoveItem and PlaylistBulk; call once, before the keyboard shortcuts.
    void bindActions();

    // True when the clip is gone now; false when refused or when it waits for EDIT to unload it.
    bool removePlaylistItem(quint64 itemId);
    // Every clip of the playlist; true when all were removed (an empty playlist included).
    bool removeAllPlaylistItems(int playlistNumber);
    void applyPlaylistBulkOperation(PlaylistBulkOperation operation);
    void undoPlaylistBulkOperation();

private:
    struct RemovalRun
    {
        bool complete = false;
        int removed = 0;
    };

    bool servicesPresent() const;
    bool importsPending() const;
    RemovalRun removeAll(int playlistNumber);
    // The clear or delete itself; the snapshot goes to the undo whenever a clip went.
    bool clearOrDelete(PlaylistBulkOperation operation, int playlistNumber, const PlaylistDocument& before);
    void resumeClearOrDelete(PlaylistBulkOperation operation, int playlistNumber);
    void warn(const char* textId);

    Services services;
};
