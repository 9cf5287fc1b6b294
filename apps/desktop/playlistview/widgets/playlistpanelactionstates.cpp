#include "playlistview/widgets/playlistpanelactionstates.h"

#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemoperations.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <optional>

PlaylistPanelActionStates::PlaylistPanelActionStates(PlaylistModel* model, PlaylistItemOperations* itemOperations,
                                                     Controls controls, Selection selection)
    : model(model)
    , itemOperations(itemOperations)
    , controls(controls)
    , selection(std::move(selection))
{
}

void PlaylistPanelActionStates::updateActionButtons()
{
    const quint64 selected = selection.selectedItemId();
    const int row = selected != 0 ? selection.rowOf(selected) : -1;
    controls.moveUpButton->setEnabled(row > 0);
    controls.moveDownButton->setEnabled(row >= 0 && row + 1 < controls.list->count());
    controls.deleteButton->setEnabled(canRemoveSelectedItem());
    const std::optional<PlaylistItem> record = model ? model->item(selected) : std::nullopt;
    controls.editButton->setEnabled(row >= 0 && record && record->sourceType == PlaylistSourceType::File
                                    && !model->isItemAnalyzing(selected));
    QPushButton* onAirButton = controls.onAirButton;
    const quint64 onAir = model ? model->onAirItemId() : 0;
    const bool offMode = onAirToggle && onAir != 0;
    onAirButton->setEnabled(row >= 0 || offMode);
    if (const QString text = qtTrId("playlist.on_air"); onAirButton->text() != text)
        onAirButton->setText(text);
    onAirButton->setAccessibleName(offMode ? qtTrId("program.off_air.accessible")
                                           : qtTrId("playlist.on_air.accessible"));
    QString tip;
    if (onAirToggle)
        tip = onAir != 0 ? qtTrId("program.off_air.accessible") : qtTrId("playlist.on_air.tooltip");
    else
        tip = onAirKeys.isEmpty() ? qtTrId("playlist.on_air.tooltip")
                                  : qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirKeys);
    if (onAirButton->toolTip() != tip)
        onAirButton->setToolTip(tip);
    const bool active = onAir != 0;
    if (onAirButton->property("onAirActive").toBool() != active || !onAirButton->property("onAirActive").isValid()) {
        onAirButton->setProperty("onAirActive", active);
        onAirButton->style()->unpolish(onAirButton);
        onAirButton->style()->polish(onAirButton);
        onAirButton->update();
    }
    onAirButton->setAccessibleDescription(active ? qtTrId("playlist.program.on_air")
                                                 : qtTrId("playlist.program.off_air"));
    updateMenuActions();
}

void PlaylistPanelActionStates::updateMenuActions()
{
    controls.bulkApplyButton->setEnabled(false);
    const quint64 selected = selection.selectedItemId();
    const std::optional<PlaylistItem> record = model ? model->item(selected) : std::nullopt;
    QMenu* menu = controls.playlistMenu;
    if (auto* action = menu->findChild<QAction*>(QStringLiteral("playlistMenuCopyStateAction")))
        action->setEnabled(record.has_value());
    if (auto* action = menu->findChild<QAction*>(QStringLiteral("playlistMenuPasteStateAction")))
        action->setEnabled(record && itemOperations->hasCopiedState() && !model->isItemSettingsLocked(selected)
                           && record->sourceType == PlaylistSourceType::File);
    const QVariant current = controls.bulkCombo->currentData(Qt::UserRole);
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid())
            continue;
        const bool available = isBulkOperationAvailable(PlaylistBulkOperation(action->data().toInt()));
        action->setEnabled(available);
        if (current.isValid() && action->data() == current)
            controls.bulkApplyButton->setEnabled(available);
    }
}

bool PlaylistPanelActionStates::isBulkOperationAvailable(PlaylistBulkOperation operation) const
{
    if (!model)
        return false;
    switch (operation) {
    case PlaylistBulkOperation::Undo:
        return bulkUndoAvailable;
    case PlaylistBulkOperation::DeletePlaylist:
        return model->regularPlaylistCount() > 1;
    case PlaylistBulkOperation::PlayOnce:
    case PlaylistBulkOperation::RepeatAll:
    case PlaylistBulkOperation::Shuffle:
    case PlaylistBulkOperation::ClearPlaylist:
    case PlaylistBulkOperation::SetAllStartToPlay:
        return model->activeItemCount() > 0;
    }
    return false;
}

bool PlaylistPanelActionStates::canRemoveSelectedItem() const
{
    const quint64 selected = selection.selectedItemId();
    return model && model->item(selected) && selected != model->onAirItemId();
}

void PlaylistPanelActionStates::setBulkUndoAvailable(bool available)
{
    if (bulkUndoAvailable == available)
        return;
    bulkUndoAvailable = available;
    updateMenuActions();
}
