#pragma once

// The right-click menu of a clip in the playlist list, its rename dialog and the entry to the
// playlist map. Built afresh from the model on every call; every choice becomes a request on
// ControllerOperations, so it takes the road of the same operation from any other control. Owned
// by the panel (QObject child); model, item operations and operations stay the panel's. GUI thread.

#include <QObject>
#include <QPoint>

#include <functional>

class ControllerOperations;
class PlaylistItemOperations;
class PlaylistModel;
class QAction;
class QMenu;
class QWidget;

class PlaylistContextMenu : public QObject
{
public:
    using MenuHandler = std::function<void(QMenu* menu, quint64 itemId)>;
    // Runs a built menu and answers the chosen action; the default is QMenu::exec. Tests drive
    // the menu here.
    using MenuRunner = std::function<QAction*(QMenu* menu, const QPoint& globalPos)>;

    PlaylistContextMenu(PlaylistModel* model, PlaylistItemOperations* itemOperations, ControllerOperations* operations,
                        QWidget* panel);

    // Builds the clip's menu, runs it at the position and carries out the choice; nothing for a
    // clip the model does not hold.
    void showItemContextMenu(quint64 itemId, const QPoint& globalPos);
    void showRenameDialog(quint64 itemId);
    void showPlaylistMapDialog(quint64 itemId);

    void setMenuRunner(MenuRunner runner) { menuRunner = std::move(runner); }

    MenuHandler addToLibraryHandler;  // run last, below "Map"
    MenuHandler multiRowMenuHandler;  // run first, above "Start Mode"

private:
    void addModeMenus(QMenu* menu, quint64 itemId, bool enabled);
    void confirmAndRemove(quint64 itemId);
    void carryOut(QAction* chosen, quint64 itemId, QAction* rename, QAction* separator, QAction* map);

    PlaylistModel* model = nullptr;
    PlaylistItemOperations* itemOperations = nullptr;
    ControllerOperations* operations = nullptr;
    QWidget* panel = nullptr;
    MenuRunner menuRunner;
};
