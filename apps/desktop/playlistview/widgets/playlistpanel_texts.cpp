// The texts, the clock, the counts, the tab strip, the list rebuild, the action buttons, the
// messages to the operator, and the texts and roles of each clip row. Everything that runs
// often compares before it writes, so an unchanged value causes no repaint.

#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanel_p.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "hostservices/networktimeclock.h"
#include "app/localizedtext.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/playlistitemroles.h"
#include "media/playlistthumbnailstore.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpanelrowroles.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/rowpainting.h"
#include "settings/clockfont.h"
#include "app/widgets/userinfocenter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace playlist_view;

namespace {

const char* const kPlaylistSource = "PLAYLIST";

template <typename T>
void setIfDifferent(T* widget, const QString& text)
{
    if (widget->text() != text)
        widget->setText(text);
}

void setDurationStepTexts(QAbstractSpinBox* spin, QWidget* increase, QWidget* decrease)
{
    const QString name = spin->accessibleName();
    const QString up = qtTrId("edit.duration.increase.accessible").arg(name);
    const QString down = qtTrId("edit.duration.decrease.accessible").arg(name);
    increase->setAccessibleName(up);
    increase->setToolTip(up);
    decrease->setAccessibleName(down);
    decrease->setToolTip(down);
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

void PlaylistPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PlaylistPanel::retranslateUi()
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("playlistTitle")))
        label->setText(qtTrId("playlist.title"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("playlistNameLabel")))
        label->setText(qtTrId("playlist.name.label"));
    nameEdit->setAccessibleName(qtTrId("playlist.name.accessible"));
    nameEdit->setPlaceholderText(qtTrId("playlist.name.placeholder"));
    tabBar->setAccessibleName(qtTrId("playlist.tabs.accessible"));
    listViewButton->setAccessibleName(qtTrId("playlist.view.list"));
    listViewButton->setToolTip(qtTrId("playlist.view.list"));
    tileViewButton->setAccessibleName(qtTrId("playlist.view.tiles"));
    tileViewButton->setToolTip(qtTrId("playlist.view.tiles.tooltip"));
    list->setAccessibleName(qtTrId("playlist.items.accessible"));
    list->setAccessibleDescription(list->viewMode() == QListView::IconMode ? qtTrId("playlist.tiles.description")
                                                                           : qtTrId("playlist.list.description"));
    moveUpButton->setAccessibleName(qtTrId("playlist.move_up.accessible"));
    moveUpButton->setToolTip(qtTrId("playlist.move_up.tooltip"));
    moveDownButton->setAccessibleName(qtTrId("playlist.move_down.accessible"));
    moveDownButton->setToolTip(qtTrId("playlist.move_down.tooltip"));
    deleteButton->setText(qtTrId("playlist.delete"));
    deleteButton->setAccessibleName(qtTrId("playlist.delete.accessible"));
    deleteButton->setToolTip(qtTrId("playlist.delete.tooltip"));
    playlistMenu->setTitle(qtTrId("menu.playlist"));
    if (auto* action = playlistMenu->findChild<QAction*>(QStringLiteral("playlistMenuCopyStateAction")))
        action->setText(qtTrId("playlist.context.copy_state"));
    if (auto* action = playlistMenu->findChild<QAction*>(QStringLiteral("playlistMenuPasteStateAction")))
        action->setText(qtTrId("playlist.context.paste_state"));
    static const char* const bulkTexts[] = {
        QT_TRID_NOOP("playlist.bulk.start_play_all"), QT_TRID_NOOP("playlist.bulk.play_once"),
        QT_TRID_NOOP("playlist.bulk.repeat_all"),     QT_TRID_NOOP("playlist.bulk.shuffle"),
        QT_TRID_NOOP("playlist.bulk.clear"),          QT_TRID_NOOP("playlist.bulk.delete"),
        QT_TRID_NOOP("playlist.bulk.undo"),
    };
    int next = 0;
    for (QAction* action : playlistMenu->actions()) {
        if (action->data().isValid() && next < int(std::size(bulkTexts)))
            action->setText(qtTrId(bulkTexts[next++]));
    }

    // The bulk combo: the title, then the playback operations of the menu, by data.
    {
        const QVariant remembered = bulkCombo->currentData(Qt::UserRole);
        const QSignalBlocker blocker(bulkCombo);
        bulkCombo->clear();
        bulkCombo->insertItem(0, QIcon(), qtTrId("playlist.bulk.title"));
        bulkCombo->insertSeparator(1);
        bool pendingSeparator = false;
        for (QAction* action : playlistMenu->actions()) {
            if (action->isSeparator()) {
                pendingSeparator = bulkCombo->count() > 1;
                continue;
            }
            const QVariant data = action->data();
            if (!data.isValid() || data.toInt() == 3 || data.toInt() == 4 || data.toInt() == 5)
                continue;
            if (pendingSeparator) {
                bulkCombo->insertSeparator(bulkCombo->count());
                pendingSeparator = false;
            }
            bulkCombo->addItem(QIcon(), action->text().section(QLatin1Char('\t'), 0, 0), data);
        }
        const int match = remembered.isValid() ? bulkCombo->findData(remembered, Qt::UserRole, Qt::MatchExactly) : -1;
        bulkCombo->setCurrentIndex(match >= 0 ? match : 0);
    }
    bulkCombo->setAccessibleName(qtTrId("playlist.bulk.accessible"));
    bulkCombo->setToolTip(qtTrId("playlist.bulk.tooltip"));
    bulkApplyButton->setText(qtTrId("common.apply"));
    bulkApplyButton->setAccessibleName(qtTrId("playlist.bulk.apply.accessible"));
    bulkApplyButton->setToolTip(qtTrId("playlist.bulk.apply.tooltip"));
    updateMenuActions();
    editButton->setText(qtTrId("info.source.edit"));
    editButton->setAccessibleName(qtTrId("playlist.edit.accessible"));
    addButton->setText(qtTrId("playlist.add_files"));
    addButton->setAccessibleName(qtTrId("playlist.add.accessible"));
    addButton->setToolTip(qtTrId("playlist.add.tooltip"));
    onAirButton->setText(qtTrId("playlist.on_air"));
    onAirButton->setAccessibleName(qtTrId("playlist.on_air.accessible"));
    crossfadeCheckBox->setText(qtTrId("playlist.crossfade"));
    if (autoNextCheckBox) {
        autoNextCheckBox->setText(qtTrId("playlist.auto_next"));
        autoNextCheckBox->setToolTip(qtTrId("playlist.auto_next.tooltip"));
    }
    crossfadeCheckBox->setAccessibleName(qtTrId("playlist.crossfade.accessible"));
    crossfadeCheckBox->setToolTip(qtTrId("playlist.crossfade.tooltip"));
    crossfadeDurationSpinBox->setAccessibleName(qtTrId("playlist.crossfade_duration.accessible"));
    setDurationStepTexts(crossfadeDurationSpinBox, crossfadeIncreaseButton, crossfadeDecreaseButton);
    if (auto* panel = findChild<QWidget*>(QStringLiteral("playlistActionPanel")))
        panel->setAccessibleName(qtTrId("playlist.actions.accessible"));
    clockRow->retranslate();
    if (!editShortcutText.isEmpty() || !onAirShortcutText.isEmpty()) {
        setShortcutTooltips(editShortcutText, onAirShortcutText);
    } else {
        editButton->setToolTip(qtTrId("playlist.edit.tooltip"));
        onAirButton->setToolTip(qtTrId("playlist.on_air.tooltip"));
    }
    rebuildTabs();
    updateItemCount();
    updateActionButtons();
    for (auto it = listItemsById.cbegin(); it != listItemsById.cend(); ++it) {
        if (isFillPending(it.value()))
            continue;  // filled in the new language when first shown
        const std::optional<PlaylistItem> record = itemInfo(it.key());
        if (record && !thumbnailStore->hasThumbnail(it.key()))
            it.value()->setData(ThumbnailRole, PlaylistPanelRowRoles::placeholderFor(*record));
        refreshItemData(it.key());
        refreshItemState(it.key());
    }
    list->viewport()->update();
}

void PlaylistPanel::applyClockSettings()
{
    clockRow->applySettings();
}

void PlaylistPanel::updateItemCount()
{
    setIfDifferent(itemCountLabel, qtTrId("playlist.item_count").arg(model ? model->activeItemCount() : 0));
}

void PlaylistPanel::setTileView(bool tile)
{
    {
        const QSignalBlocker listBlocker(listViewButton);
        const QSignalBlocker tileBlocker(tileViewButton);
        listViewButton->setChecked(!tile);
        tileViewButton->setChecked(tile);
    }
    list->setUpdatesEnabled(false);
    list->setViewMode(tile ? QListView::IconMode : QListView::ListMode);
    list->setFlow(tile ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(tile);
    list->setResizeMode(QListView::Adjust);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setDropIndicatorShown(false);
    list->setGridSize(tile ? uiScaledSize(150, 120) : QSize());
    list->setSpacing(tile ? uiScaled(4) : uiScaled(3));
    updateUniformRowSizes();
    list->setProperty("tileView", tile);
    list->viewport()->setCursor(tile ? Qt::PointingHandCursor : Qt::ArrowCursor);
    list->setAccessibleDescription(tile ? qtTrId("playlist.tiles.description") : qtTrId("playlist.list.description"));
    list->setUpdatesEnabled(true);
    list->doItemsLayout();
    list->viewport()->update();
    if (const quint64 selected = selectedItemId()) {
        QTimer::singleShot(0, this, [this, selected] {
            if (QListWidgetItem* item = listItemsById.value(selected))
                list->scrollToItem(item, QAbstractItemView::EnsureVisible);
        });
    }
}

// Qt asks the delegate for the size of every row on each relayout, and one follows every insert,
// removal, move and data change: reading each row's data is what made a drag move over 10,000
// clips cost about 12 ms. Tiles and multi-row strips are all alike, and list rows differ only by
// the separator gap, so while no clip of the list has one a single sample sizes every row.
void PlaylistPanel::updateUniformRowSizes()
{
    const bool uniform = list->viewMode() == QListView::IconMode || multiRowMode || !rowRoles->hasSeparatorRows();
    if (list->uniformItemSizes() != uniform)
        list->setUniformItemSizes(uniform);
}

void PlaylistPanel::rebuildTabs()
{
    const QSignalBlocker blocker(tabBar);
    for (int i = tabBar->count() - 1; i >= 0; --i)
        tabBar->removeTab(i);
    if (model) {
        for (const PlaylistInfo& info : model->playlists())
            addPlaylistTab(info.number);
    }
    const int plus = tabBar->addTab(QStringLiteral("+"));
    tabBar->setTabData(plus, 0);
    tabBar->setTabToolTip(plus, qtTrId("playlist.add_tab.tooltip"));
    if (model)
        tabBar->setCurrentIndex(tabIndexOfPlaylist(model->activePlaylistNumber()));
    updateOnAirTab();
}

void PlaylistPanel::reloadItems()
{
    pendingEditItemId = 0;
    if (!model)
        return;
    const int active = model->activePlaylistNumber();
    crossfadeCheckBox->setChecked(model->isManualCrossfadeEnabled(active));
    crossfadeDurationSpinBox->setValue(double(model->manualCrossfadeDurationMs()) / 1000.0);
    crossfadeDurationControl->setEnabled(crossfadeCheckBox->isChecked());
    const quint64 remembered = rememberedSelection.value(active, 0);
    {
        const QSignalBlocker blocker(list);
        list->clear();
        listItemsById.clear();
        rowRoles->forgetAllRows();
        const int count = model->activeItemCount();
        for (int row = 0; row < count; ++row)
            addListItem(model->activeItemIdAt(row));
        if (QListWidgetItem* item = listItemsById.value(remembered))
            list->setCurrentItem(item);
        else
            list->clearSelection();
    }
    syncPlaylistNameEdit();
    updateItemCount();
    reportSelectedItemError();
    updateActionButtons();
    emit selectionChanged();
    followOnAirItem();
}

void PlaylistPanel::refreshItemThumbnail(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    const std::optional<PlaylistItem> record = itemInfo(itemId);
    if (!item || !record)
        return;
    if (!isFillPending(item))
        rowRoles->writeThumbnail(item, *record);
    thumbnailStore->requestThumbnail(itemId);
    refreshItemData(itemId);
    // The item's own rectangle would force the list's pending layout of every row (per item of
    // a rebuild, quadratic); one viewport update is coalesced into the next paint instead.
    list->viewport()->update();

    const QString rate = thumbnailStore->frameRateText(itemId);
    if (!infoCenter || !rate.endsWith(QLatin1Char('i')) || record->filePath.isEmpty())
        return;
    static QSet<QString> warnedInterlacedPaths;
    const QString key = QFileInfo(record->filePath).absoluteFilePath().toLower();
    if (warnedInterlacedPaths.contains(key))
        return;
    warnedInterlacedPaths.insert(key);
    infoCenter->showWarning(QString::fromLatin1(kPlaylistSource),
                            LocalizedText("playlist.interlaced_warning").arg(fileNameOf(record->filePath)).arg(rate),
                            QString());
}

void PlaylistPanel::updateOnAirTab()
{
    int number = 0;
    if (model && model->onAirItemId() != 0) {
        if (const std::optional<PlaylistItem> onAir = model->item(model->onAirItemId()))
            number = onAir->playlistNumber;
    }
    tabBar->setOnAirPlaylistNumber(number);
}

void PlaylistPanel::syncPlaylistNameEdit()
{
    if (!model)
        return;
    const QString name = model->playlistName(model->activePlaylistNumber());
    if (nameEdit->text() != name)
        nameEdit->setText(name);
}

void PlaylistPanel::updateActionButtons()
{
    const quint64 selected = selectedItemId();
    QListWidgetItem* item = listItemsById.value(selected);
    const int row = selected != 0 && item ? list->row(item) : -1;
    moveUpButton->setEnabled(row > 0);
    moveDownButton->setEnabled(row >= 0 && row + 1 < list->count());
    deleteButton->setEnabled(canRemoveSelectedItem());
    const std::optional<PlaylistItem> record = itemInfo(selected);
    editButton->setEnabled(row >= 0 && record && record->sourceType == PlaylistSourceType::File
                           && !model->isItemAnalyzing(selected));
    const quint64 onAir = model ? model->onAirItemId() : 0;
    const bool offMode = onAirToggleMode && onAir != 0;
    onAirButton->setEnabled(row >= 0 || offMode);
    setIfDifferent(onAirButton, qtTrId("playlist.on_air"));
    onAirButton->setAccessibleName(offMode ? qtTrId("program.off_air.accessible") : qtTrId("playlist.on_air.accessible"));
    QString tip;
    if (onAirToggleMode)
        tip = onAir != 0 ? qtTrId("program.off_air.accessible") : qtTrId("playlist.on_air.tooltip");
    else
        tip = onAirShortcutText.isEmpty() ? qtTrId("playlist.on_air.tooltip")
                                          : qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirShortcutText);
    if (onAirButton->toolTip() != tip)
        onAirButton->setToolTip(tip);
    const bool active = onAir != 0;
    if (onAirButton->property("onAirActive").toBool() != active || !onAirButton->property("onAirActive").isValid()) {
        onAirButton->setProperty("onAirActive", active);
        onAirButton->style()->unpolish(onAirButton);
        onAirButton->style()->polish(onAirButton);
        onAirButton->update();
    }
    onAirButton->setAccessibleDescription(active ? qtTrId("playlist.program.on_air") : qtTrId("playlist.program.off_air"));
    updateMenuActions();
}

void PlaylistPanel::updateMenuActions()
{
    bulkApplyButton->setEnabled(false);
    const quint64 selected = selectedItemId();
    const std::optional<PlaylistItem> record = itemInfo(selected);
    if (auto* action = playlistMenu->findChild<QAction*>(QStringLiteral("playlistMenuCopyStateAction")))
        action->setEnabled(record.has_value());
    if (auto* action = playlistMenu->findChild<QAction*>(QStringLiteral("playlistMenuPasteStateAction")))
        action->setEnabled(record && itemOperations->hasCopiedState() && !model->isItemSettingsLocked(selected)
                           && record->sourceType == PlaylistSourceType::File);
    const QVariant current = bulkCombo->currentData(Qt::UserRole);
    for (QAction* action : playlistMenu->actions()) {
        if (!action->data().isValid())
            continue;
        const bool available = isBulkOperationAvailable(PlaylistBulkOperation(action->data().toInt()));
        action->setEnabled(available);
        if (current.isValid() && action->data() == current)
            bulkApplyButton->setEnabled(available);
    }
}

bool PlaylistPanel::isBulkOperationAvailable(PlaylistBulkOperation operation) const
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

bool PlaylistPanel::canRemoveSelectedItem() const
{
    const quint64 selected = selectedItemId();
    return model && itemInfo(selected) && selected != model->onAirItemId();
}

void PlaylistPanel::reportSelectedItemError()
{
    if (!infoCenter || !model)
        return;
    const quint64 selected = selectedItemId();
    QString message;
    const char* id = nullptr;
    if (selected != 0 && selected == model->onAirItemId()) {
        message = model->onAirError();
        if (!message.isEmpty())
            id = QT_TRID_NOOP("playlist.error.on_air");
    } else if (model->cueItemId() != 0 && model->cueItemId() == selected) {
        message = model->cueMessage();
        if (model->cueState() == PlaylistCueState::Failed)
            id = QT_TRID_NOOP("playlist.error.cue");
    }
    if (!id) {
        lastErrorKey.clear();
        return;
    }
    const QString key = QStringLiteral("%1\n%2\n%3").arg(QString::number(selected), QString::fromLatin1(id), message);
    if (key == lastErrorKey)
        return;
    lastErrorKey = key;
    infoCenter->showError(QString::fromLatin1(kPlaylistSource), LocalizedText(id), message);
}

void PlaylistPanel::reportActionBlocked(PlaylistItemAction action)
{
    if (!infoCenter)
        return;
    QString name;
    switch (action) {
    case PlaylistItemAction::OnAir: name = qtTrId("playlist.on_air"); break;
    case PlaylistItemAction::Edit: name = qtTrId("info.source.edit"); break;
    case PlaylistItemAction::Dsk: name = QStringLiteral("DSK"); break;
    case PlaylistItemAction::Copy: name = qtTrId("playlist.conversion.copy_item_action"); break;
    case PlaylistItemAction::CopyState: name = qtTrId("playlist.context.copy_state"); break;
    case PlaylistItemAction::PasteState: name = qtTrId("playlist.context.paste_state"); break;
    }
    infoCenter->showWarning(QString::fromLatin1(kPlaylistSource),
                            LocalizedText("playlist.conversion.action_unavailable").arg(name), QString());
}

void PlaylistPanel::refreshItemData(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    const std::optional<PlaylistItem> rec = itemInfo(itemId);
    if (!item || !rec)
        return;
    if (isFillPending(item)) {
        // Only what every relayout reads; the rest waits for the fill.
        rowRoles->setSeparator(item, itemId, rec->separatorBelow);
        return;
    }
    rowRoles->writeData(item, itemId, *rec);
}

void PlaylistPanel::refreshItemState(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item || !model || isFillPending(item))
        return;
    rowRoles->writeState(item, itemId);
}

void PlaylistPanel::refreshItemRows(int firstRow, int lastRow)
{
    const int count = list->count();
    if (count == 0)
        return;
    const int first = std::clamp(firstRow, 0, count - 1);
    const int last = lastRow < 0 ? count - 1 : std::clamp(lastRow, first, count - 1);
    for (int row = first; row <= last; ++row)
        refreshItemData(list->item(row)->data(ItemIdRole).toULongLong());
}
