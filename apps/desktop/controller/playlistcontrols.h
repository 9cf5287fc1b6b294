#pragma once

// The main controller's playlist half of the panel wiring: the clip actions it handles itself
// (MoveItem, MoveItemToRow, TransferItem, DuplicateItem, DuplicateSelectedItem) and the playlist
// panel's request signals joined to ControllerOperations requests, so a gesture in the panel takes
// the same road as a key or a MIDI note. Clips are not moved while a clip is ON AIR (the operator
// is told why); copies are allowed. Removal and the bulk operations are PlaylistRemoval's.
// Owned by MainController::Impl; model, panel, centre and operations stay the controller's.
// GUI thread only.

#include <QObject>
#include <QPointer>

class ControllerOperations;
class PlaylistModel;
class PlaylistPanel;
class UserInfoCenter;

class PlaylistControls : public QObject
{
public:
    struct Services {
        ControllerOperations* operations = nullptr;
        PlaylistModel* model = nullptr;
        PlaylistPanel* panel = nullptr;
        UserInfoCenter* infoCenter = nullptr;
    };

    explicit PlaylistControls(const Services& services, QObject* parent = nullptr);

    // Binds the actions and connects the panel; call once, before the keyboard shortcuts.
    void connectPlaylistControls();

    // True, after warning the operator with the text id, while any clip is ON AIR.
    bool refuseWhileOnAir(const char* textId) const;
    bool duplicatePlaylistItem(quint64 itemId);

private:
    void bindActions();
    void connectPanel();

    ControllerOperations* operations = nullptr;
    PlaylistModel* model = nullptr;
    QPointer<PlaylistPanel> panel;
    UserInfoCenter* infoCenter = nullptr;
};
