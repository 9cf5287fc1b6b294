#pragma once

// The selection actions of the playlist panel on the shared ControllerOperations: SelectItem
// and SelectItemNumber in the active playlist, SelectRelativeItem (steps ±1 stop at the ends,
// ±2 wrap around), RemoveSelectedItem, the PlaylistBulk guard, Copy/PasteSelectedState. Each
// holds the panel (the context) through a guarded pointer: once the panel is gone its actions
// answer Unavailable, from another thread WrongThread. Without operations or a model it binds
// none, leaving the actions free for another control.
//
// Owned by PlaylistPanel, which creates it once its list exists; the operations, the model, the
// item operations and the action states belong to the panel and outlive this object. GUI thread
// only.

#include <QtGlobal>

#include <functional>

class ControllerOperations;
class PlaylistItemOperations;
class PlaylistModel;
class PlaylistPanelActionStates;
class QObject;

class PlaylistPanelSelectionOperations
{
public:
    struct Panel
    {
        QObject* context = nullptr;              // the bindings' owner, the panel
        std::function<quint64()> selectedItemId; // 0: none
        // Selects the clip's row as an operation does (no new SelectItem request); true when the
        // clip is selected afterwards. May destroy the panel (then false).
        std::function<bool(quint64 itemId)> selectFromOperation;
    };

    // Binds the actions at once.
    PlaylistPanelSelectionOperations(ControllerOperations* operations, PlaylistModel* model,
                                     PlaylistItemOperations* itemOperations,
                                     const PlaylistPanelActionStates* actionStates, Panel panel);
    PlaylistPanelSelectionOperations(const PlaylistPanelSelectionOperations&) = delete;
    PlaylistPanelSelectionOperations& operator=(const PlaylistPanelSelectionOperations&) = delete;

    // The clip `step` rows from the selected one in the active playlist: -1/+1 clamped at the
    // ends, -2/+2 wrapping; from no selection (or one in another playlist) the first clip, or
    // the last for -2. 0 for another step, an empty playlist or without a model.
    quint64 relativeItemId(int step) const;

private:
    void bind(ControllerOperations* operations);
    bool copySelectedItemState();
    bool pasteSelectedItemState();

    PlaylistModel* model = nullptr;
    PlaylistItemOperations* itemOperations = nullptr;
    const PlaylistPanelActionStates* actionStates = nullptr;
    Panel panel;
};
