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

const QString kDash = QStringLiteral("\u2014");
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

// The generating placeholder depends only on the media type, the scale and the language; one
// picture per combination is shared by every clip (a list of 10,000 clips draws it once).
QPixmap placeholderFor(const PlaylistItem& item)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(item.mediaType))
                            .arg(uiScaled(120))
                            .arg(mediaTypeDisplayText(int(item.mediaType)), qtTrId("media.generating"));
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(key, generatingThumbnailPixmap(item));
    }
    return it.value();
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
            it.value()->setData(ThumbnailRole, placeholderFor(*record));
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
    const bool uniform = list->viewMode() == QListView::IconMode || multiRowMode || separatorItemIds.isEmpty();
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
        separatorItemIds.clear();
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
        setItemThumbnailRoles(item, *record);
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

void PlaylistPanel::setItemThumbnailRoles(QListWidgetItem* item, const PlaylistItem& record)
{
    item->setData(ThumbnailRole, thumbnailStore->hasThumbnail(record.id) ? thumbnailStore->thumbnail(record.id)
                                                                         : placeholderFor(record));
    item->setData(ThumbnailErrorRole, thumbnailStore->thumbnailError(record.id));
}

void PlaylistPanel::setItemSeparator(QListWidgetItem* item, quint64 itemId, bool separatorBelow)
{
    // The row sizing follows before the role changes, so the relayout it causes sees both.
    if (separatorBelow)
        separatorItemIds.insert(itemId);
    else
        separatorItemIds.remove(itemId);
    updateUniformRowSizes();
    item->setData(SeparatorBelowRole, separatorBelow);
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
        setItemSeparator(item, itemId, rec->separatorBelow);
        return;
    }
    const PlaylistItemSettings& s = rec->settings;
    const std::optional<ItemAnalysisState> analysis = model->itemAnalysisState(itemId);
    const bool analysing = analysis.has_value();
    const bool offline = model->isItemOffline(itemId);
    const int pass = model->itemRepeatPass(itemId);

    const QString name = rec->displayName.isEmpty() ? fileNameOf(rec->filePath) : rec->displayName;
    const QString points = analysing ? kDash : itemPointsText(s);
    const QString modes = analysing ? analysisStateText(*analysis) : itemModesText(s, pass);
    const QString text = QStringLiteral("%1  %2\n%3\n%4").arg(QString::number(rec->row)).arg(name, points, modes);
    item->setText(text);
    item->setData(RowNumberRole, rec->row);
    item->setData(DisplayNameRole, name);
    item->setData(InPointTextRole, analysing ? kDash : formatTimecode(s.inPointMs));

    const QString suffix = QFileInfo(rec->filePath).suffix().toUpper();
    const QString typeBase = suffix.isEmpty() ? kDash : suffix;
    const QString codec = analysing ? QString() : thumbnailStore->codecText(itemId);
    const QString typeText = codec.isEmpty() ? typeBase : QStringLiteral("%1 (%2)").arg(typeBase, codec);
    item->setData(TypeTextRole, typeText);

    const QSize size = thumbnailStore->videoSize(itemId);
    const std::optional<qint64> duration = s.outPointMs ? s.outPointMs : thumbnailStore->mediaDuration(itemId);
    QString outText = kDash;
    QString rate;
    if (!analysing) {
        outText = duration ? formatTimecode(*duration) : kDash;
        rate = thumbnailStore->frameRateText(itemId);
    }
    item->setData(OutPointTextRole, outText);

    QString resolution = kDash;
    if (!analysing && size.width() > 0 && size.height() > 0) {
        if (rate.isEmpty())
            resolution = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        else
            resolution = QStringLiteral("%1x%2 %3%4")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(rate)
                             .arg(rate.endsWith(QLatin1Char('i')) ? QStringLiteral(" \u26A0") : QString());
    }
    item->setData(ResolutionTextRole, resolution);

    QString audio;
    if (rec->sourceType == PlaylistSourceType::File) {
        const int channels = analysing ? -1 : thumbnailStore->audioChannelCount(itemId);
        if (channels >= 1)
            audio = QStringLiteral("%1 ch").arg(channels);
        else if (channels == 0)
            audio = qtTrId("playlist.item.audio_none");
        else
            audio = kDash;
    }
    item->setData(AudioTextRole, audio);

    QString durationText = kDash;
    if (!analysing && duration) {
        const qint64 in = std::max<qint64>(s.inPointMs, 0);
        const qint64 end = std::max(*duration, in);
        qint64 length = 0;
        if (s.showStartMs || s.showEndMs) {
            const qint64 start = std::clamp(s.showStartMs.value_or(in), in, end);
            const qint64 stop = std::clamp(s.showEndMs.value_or(end), start, end);
            length = stop - start;
        } else {
            // Both are range-checked times of the document; the difference cannot overflow.
            length = std::max<qint64>(*duration - s.inPointMs, 0);
        }
        durationText = formatTimecode(length);
    }
    item->setData(DurationTextRole, durationText);

    QString volume = kDash;
    if (!analysing) {
        if (s.nominalVolumeTenthsDb == -960)
            volume = QStringLiteral("\u2212\u221E dB");
        else
            volume = QStringLiteral("%1%2 dB")
                         .arg(s.nominalVolumeTenthsDb >= 0 ? QStringLiteral("+") : QString())
                         .arg(s.nominalVolumeTenthsDb / 10.0, 0, 'f', 2);
    }
    item->setData(VolumeTextRole, volume);
    item->setData(StartModeTextRole, analysing ? kDash : startModeSummary(s).toUpper());
    item->setData(EndModeTextRole, analysing ? kDash : endModeSummary(s, pass).toUpper());
    item->setData(StartModeRole, int(s.startMode));
    item->setData(EndModeRole, int(s.endMode));
    item->setData(AnalyzingRole, analysing);
    item->setData(ItemColorRole, int(rec->color));
    setItemSeparator(item, itemId, rec->separatorBelow);
    item->setData(OfflineRole, offline);
    item->setData(ThumbnailLoadingRole, !offline && !analysing && thumbnailStore->isThumbnailLoading(itemId));
    item->setData(AnalysisOverlayRole, analysing);
    item->setData(AnalysisPermilleRole, analysing ? -1 : 0);
    item->setData(AnalysisTextRole, analysing ? analysisStateText(*analysis) : QString());

    QString accessible = text + QStringLiteral("\nRES %1  DUR %2  VOL %3  TYPE %4")
                                    .arg(resolution, durationText, volume, typeText);
    if (offline)
        accessible += QStringLiteral("\nMEDIA OFFLINE");
    item->setData(Qt::AccessibleTextRole, accessible);
}

void PlaylistPanel::refreshItemState(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item || !model || isFillPending(item))
        return;
    const bool onAir = itemId == model->onAirItemId();
    const bool dsk = itemId == model->dskItemId();
    const bool edit = itemId == model->editItemId();
    const int flags = (onAir ? ItemOnAirFlag : 0) | (dsk ? ItemDskFlag : 0) | (edit ? ItemEditFlag : 0);
    if (item->data(ItemStateFlagsRole).toInt() != flags)
        item->setData(ItemStateFlagsRole, flags);
    int status = 0;
    if (onAir) {
        status = 4;
    } else if (itemId == model->cueItemId()) {
        switch (model->cueState()) {
        case PlaylistCueState::Ready: status = 2; break;
        case PlaylistCueState::Failed: status = 3; break;
        case PlaylistCueState::Requested:
        case PlaylistCueState::Preparing: status = 1; break;
        default: status = 0; break;
        }
    }
    if (item->data(ItemStatusRole).toInt() != status) {
        item->setData(ItemStatusRole, status);
        item->setIcon(statusIcon(status));
    }
    QFont font = item->font();
    font.setWeight(onAir || dsk || edit || status == 2 ? QFont::Bold : QFont::Normal);
    item->setFont(font);

    const std::optional<PlaylistItem> rec = model->item(itemId);
    const std::optional<ItemAnalysisState> analysis = model->itemAnalysisState(itemId);
    QString description = analysis ? analysisStateText(*analysis) : qtTrId("playlist.item.description");
    if (onAir)
        description = qtTrId("playlist.state.on_air");
    else if (status == 2)
        description = qtTrId("playlist.state.cue_ready");
    else if (status == 1)
        description = qtTrId("playlist.state.cue_pending");
    else if (status == 3)
        description = qtTrId("playlist.state.cue_failed");
    QStringList states;
    if (onAir)
        states << qtTrId("playlist.on_air");
    if (dsk)
        states << QStringLiteral("DSK");
    if (edit)
        states << QStringLiteral("EDIT");
    if (!states.isEmpty())
        description += qtTrId("playlist.item.state_suffix").arg(states.join(QStringLiteral(", ")));
    if (rec) {
        if (!analysis)
            description += QLatin1Char(' ') + itemPointsText(rec->settings) + QLatin1Char(' ')
                           + itemModesText(rec->settings, model->itemRepeatPass(itemId));
        if (rec->color != PlaylistItemColor::Default)
            description += qtTrId("playlist.item.color_suffix").arg(itemColorDisplayText(int(rec->color)));
        if (rec->separatorBelow)
            description += qtTrId("playlist.item.separator_below_suffix");
    }
    item->setData(Qt::AccessibleDescriptionRole, description);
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
