#pragma once

// The enabled states of the playlist panel's action buttons (▲, ▼, Delete, EDIT, ON AIR) and of
// its "Playlist" menu entries and bulk Apply button, with the rules behind them: which bulk
// operations the playlist allows, whether the selected clip may be removed. It keeps the inputs
// the panel is told from outside: the bulk undo's availability, the ON AIR toggle mode and the
// ON AIR key text of the button's tooltip.
//
// Owned by PlaylistPanel, which creates the controls and hands them over before it builds its
// tree; the controls, the model and the item operations belong to the panel (the model may be
// null). Reads the selection through the panel's two functions, as it is when asked. GUI thread
// only.

#include "playlist/playlistbulkoperation.h"

#include <QString>

#include <functional>

class PlaylistItemOperations;
class PlaylistModel;
class QComboBox;
class QListWidget;
class QMenu;
class QPushButton;

class PlaylistPanelActionStates
{
public:
    struct Controls
    {
        QListWidget* list = nullptr;
        QPushButton* moveUpButton = nullptr;
        QPushButton* moveDownButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* onAirButton = nullptr;
        QMenu* playlistMenu = nullptr;
        QComboBox* bulkCombo = nullptr;
        QPushButton* bulkApplyButton = nullptr;
    };
    struct Selection
    {
        std::function<quint64()> selectedItemId;  // 0: none
        std::function<int(quint64 itemId)> rowOf; // the clip's list row, -1 when it has none
    };

    PlaylistPanelActionStates(PlaylistModel* model, PlaylistItemOperations* itemOperations, Controls controls,
                              Selection selection);
    PlaylistPanelActionStates(const PlaylistPanelActionStates&) = delete;
    PlaylistPanelActionStates& operator=(const PlaylistPanelActionStates&) = delete;

    // The buttons' states, the ON AIR button's texts and "onAirActive" look, then the menu's.
    void updateActionButtons();
    // The menu entries (copy and paste state, the bulk operations) and the bulk Apply button.
    void updateMenuActions();

    bool isBulkOperationAvailable(PlaylistBulkOperation operation) const;
    // A selected clip of the model that is not ON AIR.
    bool canRemoveSelectedItem() const;

    // The menu follows at once when the availability changes.
    void setBulkUndoAvailable(bool available);
    // In toggle mode the ON AIR button asks for OFF AIR while a clip is ON AIR. The caller
    // updates the buttons.
    void setOnAirToggleMode(bool enabled) { onAirToggle = enabled; }
    bool isOnAirToggleMode() const { return onAirToggle; }
    // The keys of "TakeOnAir" for the ON AIR button's tooltip (empty: the plain tooltip).
    void setOnAirShortcutText(const QString& keys) { onAirKeys = keys; }
    QString onAirShortcutText() const { return onAirKeys; }

private:
    PlaylistModel* model = nullptr;
    PlaylistItemOperations* itemOperations = nullptr;
    Controls controls;
    Selection selection;
    bool bulkUndoAvailable = false;
    bool onAirToggle = false;
    QString onAirKeys;
};
