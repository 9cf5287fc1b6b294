// The panel's construction, its public operations and the list-item and tab operations the
// other halves of the panel share. The widget tree and the controls are in
// playlistpanel_controls.cpp, the texts and displays in playlistpanel_texts.cpp.

#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanel_p.h"

#include "hostservices/networktimeclock.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/playlistitemroles.h"
#include "media/playlistthumbnailstore.h"
#include "playlistview/widgets/multirowheader.h"
#include "playlistview/widgets/playlistclipitem.h"
#include "playlistview/widgets/playlistcontextmenu.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpanelkeyfilter.h"
#include "playlistview/widgets/playlistpanelrowroles.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/rowpainting.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "edit/widgets/panelstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace playlist_view;

// Tooltips decide rich text by guessing; text that looks like markup is made literal.
QString plainTooltip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

PlaylistPanel::PlaylistPanel(PlaylistModel* model, QWidget* parent, bool createThumbnailer,
                             UserInfoCenter* infoCenter, bool createClock, ControllerOperations* operations)
    : QWidget(parent)
    , model(model)
{
    nameEdit = new QLineEdit(this);
    tabBar = createPlaylistTabBar(this);
    listViewButton = new QToolButton(this);
    tileViewButton = new QToolButton(this);
    list = createPlaylistListWidget(this);
    itemCountLabel = new QLabel(this);
    moveUpButton = new QPushButton(QStringLiteral("\u25B2"), this);
    moveDownButton = new QPushButton(QStringLiteral("\u25BC"), this);
    deleteButton = new QPushButton(qtTrId("playlist.delete"), this);
    playlistMenu = new QMenu(this);
    bulkCombo = new QComboBox(this);
    bulkApplyButton = new QPushButton(this);
    editButton = new QPushButton(qtTrId("info.source.edit"), this);
    addButton = new QPushButton(qtTrId("playlist.add_files"), this);
    crossfadeCheckBox = new QCheckBox(qtTrId("playlist.crossfade"), this);
    crossfadeDurationSpinBox = new QDoubleSpinBox(this);
    onAirButton = new QPushButton(qtTrId("playlist.on_air"), this);

    this->infoCenter = infoCenter;
    if (createClock)
        clock = new plovis::NetworkTimeClock(this);

    this->operations = operations ? operations : new ControllerOperations(this);

    itemOperations = new PlaylistItemOperations(model, this->operations, this);
    thumbnailStore = new PlaylistThumbnailStore(model, createThumbnailer, this);
    contextMenu = new PlaylistContextMenu(model, itemOperations, this->operations, this);
    rowRoles = std::make_unique<PlaylistPanelRowRoles>(model, thumbnailStore, [this] { updateUniformRowSizes(); });

    buildUi();
    multiRowInput = std::make_unique<PlaylistPanelMultiRow>(
        this, list, model, this->operations,
        PlaylistPanelMultiRow::Signals{
            [this](quint64 rowItemId, int column) { emit cellEditRequested(rowItemId, column); },
            [this](quint64 rowItemId, int column, QPoint globalPosition) {
                emit cellContextMenuRequested(rowItemId, column, globalPosition);
            }});
    bindSelectionOperations();
    connectInputs();
    connectModel();

    connect(itemOperations, &PlaylistItemOperations::actionBlocked, this, &PlaylistPanel::reportActionBlocked);
    connect(thumbnailStore, &PlaylistThumbnailStore::thumbnailChanged, this, &PlaylistPanel::refreshItemThumbnail);

    reloadItems();
    updateItemCount();
    updateActionButtons();
    retranslateUi();
    makeButtonsTabFocusOnly(this);

    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->window() == window() && !combo->isEditable() && combo->focusPolicy() != Qt::NoFocus)
            combo->setFocusPolicy(Qt::TabFocus);
    }

    keyFilter = std::make_unique<PlaylistPanelKeyFilter>(
        this, [this](int step, Qt::FocusReason reason) { selectRelativeFromKey(step, reason); });
    if (qApp)
        qApp->installEventFilter(this);
}

PlaylistPanel::~PlaylistPanel()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PlaylistPanel::ensureItemReady(quint64 itemId, PlaylistItemAction action)
{
    return itemOperations->ensureItemReady(itemId, action);
}

qint64 PlaylistPanel::crossfadeDurationMs() const
{
    if (!crossfadeDurationSpinBox)
        return 1000;
    return qint64(std::llround(crossfadeDurationSpinBox->value() * 1000.0));
}

bool PlaylistPanel::isCrossfadeEnabled() const
{
    return crossfadeCheckBox && crossfadeCheckBox->isChecked();
}

void PlaylistPanel::focusList()
{
    addButton->setFocus(Qt::OtherFocusReason);
}

void PlaylistPanel::repaintItems()
{
    if (list)
        list->viewport()->update();
}

bool PlaylistPanel::selectItem(quint64 itemId)
{
    if (!model || itemId == 0)
        return false;
    const quint64 nextId = model->nextPlayableItem(itemId, 0);
    const std::optional<PlaylistItem> next = model->item(nextId);
    if (!next || next->id == itemId)
        return false;
    rememberedSelection.insert(next->playlistNumber, next->id);
    if (next->playlistNumber != model->activePlaylistNumber())
        return model->setActivePlaylist(next->playlistNumber);

    QListWidgetItem* listItem = listItemsById.value(next->id);
    if (!listItem)
        return false;
    const bool keepScroll = model->onAirItemId() != 0 && !shouldFollowOnAirItem();
    QScrollBar* bar = list->verticalScrollBar();
    const int scroll = bar->value();
    list->setCurrentItem(listItem);
    if (keepScroll)
        bar->setValue(scroll);
    else if (model->onAirItemId() != 0)
        followOnAirItem();
    else
        list->scrollToItem(listItem, QAbstractItemView::EnsureVisible);
    return selectedItemId() == next->id;
}

quint64 PlaylistPanel::selectedItemId() const
{
    if (!list)
        return 0;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return 0;
    return selected.first()->data(ItemIdRole).toULongLong();
}

std::optional<PlaylistItem> PlaylistPanel::selectedItemInfo() const
{
    return itemInfo(selectedItemId());
}

std::optional<PlaylistItem> PlaylistPanel::itemInfo(quint64 itemId) const
{
    if (!model)
        return std::nullopt;
    return model->item(itemId);
}

void PlaylistPanel::setAutoNextChecked(bool checked)
{
    if (!autoNextCheckBox)
        return;
    const QSignalBlocker blocker(autoNextCheckBox);
    autoNextCheckBox->setChecked(checked);
}

void PlaylistPanel::setBulkUndoAvailable(bool available)
{
    if (bulkUndoAvailable == available)
        return;
    bulkUndoAvailable = available;
    updateMenuActions();
}

void PlaylistPanel::setAddToLibraryHandler(std::function<void(QMenu*, quint64)> handler)
{
    if (contextMenu)
        contextMenu->addToLibraryHandler = std::move(handler);
}

void PlaylistPanel::setMultiRowMenuHandler(std::function<void(QMenu*, quint64)> handler)
{
    if (contextMenu)
        contextMenu->multiRowMenuHandler = std::move(handler);
}

void PlaylistPanel::setMultiRowMode(bool enabled, std::function<QString(int column)> captionProvider)
{
    multiRowHeaderCaption = std::move(captionProvider);
    if (multiRowHeader)
        multiRowHeader->captionProvider = multiRowHeaderCaption;
    if (enabled == multiRowMode) {
        if (multiRowHeader)
            multiRowHeader->update();
        repaintItems();
        return;
    }
    multiRowMode = enabled;
    if (enabled) {
        tileViewBeforeMultiRow = list->viewMode() == QListView::IconMode;
        if (tileViewBeforeMultiRow)
            setTileView(false);
    }
    listViewButton->setVisible(!enabled);
    tileViewButton->setVisible(!enabled);
    list->setProperty("multiRowMode", enabled);
    updateUniformRowSizes();
    if (multiRowHeader)
        multiRowHeader->setVisible(enabled);
    list->setSpacing(enabled ? uiScaled(4) : uiScaled(3));
    list->doItemsLayout();
    list->viewport()->update();
    if (!enabled && tileViewBeforeMultiRow)
        setTileView(true);
    if (listItemsById.value(selectedItemId())) {
        QTimer::singleShot(0, this, [this] {
            if (QListWidgetItem* item = listItemsById.value(selectedItemId()))
                list->scrollToItem(item, QAbstractItemView::EnsureVisible);
        });
    }
}

void PlaylistPanel::setOnAirToggleMode(bool enabled)
{
    onAirToggleMode = enabled;
    updateActionButtons();
}

void PlaylistPanel::setPreferAudioAlbumArt(bool prefer)
{
    thumbnailStore->setAudioThumbnailOption(prefer);
}

void PlaylistPanel::setItemProgress(quint64 itemId, double progress)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item)
        return;
    // A NaN would pass every clamp unchanged; it and the infinities count as no progress.
    const double value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    const double current = item->data(ProgressRole).toDouble();
    if (current == value || qFuzzyCompare(current, value))
        return;
    item->setData(ProgressRole, value);
}

void PlaylistPanel::setShortcutTooltips(const QString& editKeys, const QString& onAirKeys)
{
    editShortcutText = editKeys;
    onAirShortcutText = onAirKeys;
    editButton->setToolTip(qtTrId("playlist.edit.shortcut_tooltip").arg(editKeys));
    onAirButton->setToolTip(qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirKeys));
    updateActionButtons();
}

UserInfoBar* PlaylistPanel::takeUserInfoBar()
{
    if (!userInfoBar)
        return nullptr;
    UserInfoBar* bar = userInfoBar;
    if (layout())
        layout()->removeWidget(bar);
    userInfoBar = nullptr;
    return bar;
}

void PlaylistPanel::addListItem(quint64 itemId)
{
    const std::optional<PlaylistItem> record = itemInfo(itemId);
    if (!record || record->playlistNumber != model->activePlaylistNumber() || listItemsById.contains(itemId))
        return;
    // The texts and states are written when the row is first shown or read (fillListItem).
    auto* item = new PlaylistClipItem(statusIcon(0), [this](PlaylistClipItem* clip) { fillListItem(clip); });
    // Stored first so that the relayout, which reads it for every row, finds it at once.
    item->setData(SeparatorBelowRole, record->separatorBelow);
    item->setData(ItemIdRole, qulonglong(itemId));
    // The row sizing follows before the row arrives, so the relayout it causes sees both.
    if (record->separatorBelow)
        rowRoles->addSeparatorRow(itemId);
    listItemsById.insert(itemId, item);
    list->insertItem(std::clamp(record->row - 1, 0, list->count()), item);
    refreshItemThumbnail(itemId);
}

void PlaylistPanel::fillListItem(PlaylistClipItem* item)
{
    const quint64 itemId = item->data(ItemIdRole).toULongLong();
    const std::optional<PlaylistItem> record = itemInfo(itemId);
    if (!record || listItemsById.value(itemId) != item)
        return;
    item->setData(ItemStatusRole, 0);
    item->setData(ProgressRole, model->onAirItemId() == itemId ? 1.0 : 0.0);
    rowRoles->writeThumbnail(item, *record);
    refreshItemData(itemId);
    refreshItemState(itemId);
}

bool PlaylistPanel::isFillPending(const QListWidgetItem* item)
{
    const auto* clip = dynamic_cast<const PlaylistClipItem*>(item);
    return clip && clip->isFillPending();
}

void PlaylistPanel::addPlaylistTab(int playlistNumber)
{
    if (playlistNumber <= 0 || tabIndexOfPlaylist(playlistNumber) >= 0 || !model
        || model->isDedicatedPlaylist(playlistNumber))
        return;
    int index = tabBar->count();
    if (index > 0 && tabBar->tabData(index - 1).toInt() == 0)
        --index;
    const int position = model->playlistPosition(playlistNumber);
    index = tabBar->insertTab(index, QString::number(position));
    tabBar->setTabData(index, playlistNumber);
    const QString name = model->playlistName(playlistNumber);
    // A name is document text: shown as it is, never as markup.
    const QString tip = name.isEmpty() ? qtTrId("playlist.default_name").arg(position) : name;
    tabBar->setTabToolTip(index, plainTooltip(tip));
}

int PlaylistPanel::tabIndexOfPlaylist(int playlistNumber) const
{
    for (int i = 0; i < tabBar->count(); ++i) {
        if (tabBar->tabData(i).toInt() == playlistNumber)
            return i;
    }
    return -1;
}
