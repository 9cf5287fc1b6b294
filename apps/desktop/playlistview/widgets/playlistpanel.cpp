// The playlist panel: its construction, public operations, widget tree, control handlers, the
// model following, list items and tabs, texts and displays. Its concerns of their own are child
// objects: the clock row (PlaylistPanelClock), the rows' data roles (PlaylistPanelRowRoles), the
// window-wide keys (PlaylistPanelKeyFilter), the messages (PlaylistPanelMessages), the states of
// the action buttons and menu (PlaylistPanelActionStates), the selection actions it binds
// (PlaylistPanelSelectionOperations), the multi-row input (PlaylistPanelMultiRow) and its column
// header (MultiRowHeader).

#include "playlistview/widgets/playlistpanel.h"

#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "app/widgets/userinfocenter.h"
#include "controller/actions/controlleractions.h"
#include "edit/widgets/panelstyle.h"
#include "hostservices/networktimeclock.h"
#include "media/playlistthumbnailstore.h"
#include "media/widgets/scrollhintoverlay.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/multirowheader.h"
#include "playlistview/widgets/playlistclipitem.h"
#include "playlistview/widgets/playlistcontextmenu.h"
#include "playlistview/widgets/playlistitemdelegate.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanelactionstates.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpanelkeyfilter.h"
#include "playlistview/widgets/playlistpanelmessages.h"
#include "playlistview/widgets/playlistpanelvisiblefirst.h"
#include "playlistview/widgets/playlistpanelrowroles.h"
#include "playlistview/widgets/playlistpanelselectionoperations.h"
#include "playlistview/widgets/playlistpaneltabs.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/playlistviewcallbacks.h"
#include "playlistview/widgets/rowpainting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace playlist_view;

namespace {

// A row without margins of its own. A negative spacing, as the title row passes, keeps the style's
// default; 0 would set a real spacing of nothing.
QHBoxLayout* bareRow(int spacing)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        row->setSpacing(spacing);
    return row;
}

// Without this a push button inside a dialog can become the one that Enter triggers.
void setButtonRoleOff(QPushButton* button)
{
    button->setAutoDefault(false);
    button->setDefault(false);
}

template <typename T>
void setIfDifferent(T* widget, const QString& text)
{
    if (widget->text() != text)
        widget->setText(text);
}

// Builds both texts from the spin box's accessible name, so that name must be set in the current
// language before the call; retranslateUi does so on the line before.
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

} // namespace

// The order matters. The controls come first because the helpers take pointers to them, and
// rowRoles and actionStates must exist before buildUi, which already uses both. The inputs and the
// model are connected after buildUi, so its starting values (tabs, crossfade seconds) do not run
// the handlers that write to the model. The first reloadItems follows once everything it calls is
// in place.
PlaylistPanel::PlaylistPanel(PlaylistModel* model, QWidget* parent, bool createThumbnailer,
                             UserInfoCenter* infoCenter, bool createClock, ControllerOperations* operations)
    : QWidget(parent)
    , model(model)
{
    nameEdit = new QLineEdit(this);
    tabBar = createPlaylistTabBar(this);
    tabs = std::make_unique<PlaylistPanelTabs>(tabBar, model);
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

    // Without operations from outside the panel makes its own as a child, which goes with it. The
    // "this->" is needed here because the parameter has the same name as the member.
    this->operations = operations ? operations : new ControllerOperations(this);

    itemOperations = new PlaylistItemOperations(model, this->operations, this);
    thumbnailStore = new PlaylistThumbnailStore(model, createThumbnailer, this);
    contextMenu = new PlaylistContextMenu(model, itemOperations, this->operations, this);
    // The callback lets the row roles have the row sizing worked out again. updateUniformRowSizes
    // reads rowRoles in turn, so this object has to exist before buildUi sets the first view mode.
    rowRoles = std::make_unique<PlaylistPanelRowRoles>(model, thumbnailStore, [this] { updateUniformRowSizes(); });
    messages = std::make_unique<PlaylistPanelMessages>(infoCenter, model);
    actionStates = std::make_unique<PlaylistPanelActionStates>(
        model, itemOperations,
        PlaylistPanelActionStates::Controls{list, moveUpButton, moveDownButton, deleteButton, editButton, onAirButton,
                                            playlistMenu, bulkCombo, bulkApplyButton},
        PlaylistPanelActionStates::Selection{[this] { return selectedItemId(); },
                                             [this](quint64 itemId) { return rowOfItem(itemId); }});

    buildUi();
    // Must exist before the first reloadItems, which ends by scheduling it.
    visibleFirst = new PlaylistPanelVisibleFirst(list, thumbnailStore);
    multiRowInput = std::make_unique<PlaylistPanelMultiRow>(
        this, list, model, this->operations,
        PlaylistPanelMultiRow::Signals{
            [this](quint64 rowItemId, int column) { emit cellEditRequested(rowItemId, column); },
            [this](quint64 rowItemId, int column, QPoint globalPosition) {
                emit cellContextMenuRequested(rowItemId, column, globalPosition);
            }});
    // Selection by an operation goes through selectFromOperation, not straight to the list, so
    // that it is not reported back as a new operation.
    selectionOperations = std::make_unique<PlaylistPanelSelectionOperations>(
        this->operations, model, itemOperations, actionStates.get(),
        PlaylistPanelSelectionOperations::Panel{this, [this] { return selectedItemId(); },
                                                [this](quint64 itemId) { return selectFromOperation(itemId); }});
    connectInputs();
    connectModel();

    connect(itemOperations, &PlaylistItemOperations::actionBlocked, this,
            [this](PlaylistItemAction action) { messages->reportActionBlocked(action); });
    connect(thumbnailStore, &PlaylistThumbnailStore::thumbnailChanged, this, &PlaylistPanel::refreshItemThumbnail);
    // A row out of view lets its copy of a dropped picture go; back in view it is asked again.
    connect(thumbnailStore, &PlaylistThumbnailStore::thumbnailDropped, this, [this](quint64 itemId) {
        // A row still waiting for its fill is left out, because fillListItem writes its thumbnail
        // anyway.
        QListWidgetItem* item = listItemsById.value(itemId);
        const std::optional<PlaylistItem> record = itemInfo(itemId);
        if (item && record && !isFillPending(item))
            rowRoles->writeThumbnail(item, *record);
    });

    // Without a model reloadItems returns early, so the count and the buttons are brought up to
    // date here as well: an empty panel then shows a count of 0 and not an empty label.
    reloadItems();
    updateItemCount();
    actionStates->updateActionButtons();
    retranslateUi();
    makeButtonsTabFocusOnly(this);

    // A click on one of these combo boxes no longer takes the keyboard focus away; Tab still
    // reaches them. Editable combos, which need a click to place the cursor, and combos in another
    // window keep their policy.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->window() == window() && !combo->isEditable() && combo->focusPolicy() != Qt::NoFocus)
            combo->setFocusPolicy(Qt::TabFocus);
    }

    // Created before the filter is installed on the application, since eventFilter uses keyFilter
    // without testing it and may be called from the next event on.
    keyFilter = std::make_unique<PlaylistPanelKeyFilter>(
        this, [this](int step, Qt::FocusReason reason) { selectRelativeFromKey(step, reason); });
    if (qApp)
        qApp->installEventFilter(this);
}

// The filter comes off before the members are destroyed. Otherwise events sent while the panel is
// torn down could still reach eventFilter and the helpers it uses.
PlaylistPanel::~PlaylistPanel()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PlaylistPanel::ensureItemReady(quint64 itemId, PlaylistItemAction action)
{
    return itemOperations->ensureItemReady(itemId, action);
}

// The spin box holds seconds and the callers get milliseconds: 2.5 gives 2500. Rounding keeps a
// value that binary floating point stores a hair too low from losing a millisecond. Without a spin
// box the result is 1000.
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

// Selects the clip the model names as the next playable one after itemId, not itemId itself.
// Returns false if there is no such clip, if it is the same clip again, or if its row is not in
// the list.
bool PlaylistPanel::selectItem(quint64 itemId)
{
    if (!model || itemId == 0)
        return false;
    const quint64 nextId = model->nextPlayableItem(itemId, 0);
    const std::optional<PlaylistItem> next = model->item(nextId);
    if (!next || next->id == itemId)
        return false;
    // Stored before the switch: setActivePlaylist makes the model report the change, and the
    // reloadItems that follows selects what is remembered for the new playlist. The handler of
    // that change stores the old playlist's selection under the old number, so this entry
    // survives.
    rememberedSelection.insert(next->playlistNumber, next->id);
    if (next->playlistNumber != model->activePlaylistNumber())
        return model->setActivePlaylist(next->playlistNumber);

    QListWidgetItem* listItem = listItemsById.value(next->id);
    if (!listItem)
        return false;
    // True when a clip is on air but the view does not follow it, as during an edit.
    // setCurrentItem scrolls to the new row by itself, so the old scroll position is read before
    // it and put back after it.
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
    // Asks the list again instead of assuming success, because the handlers run by setCurrentItem
    // may have changed the selection.
    return selectedItemId() == next->id;
}

// Reads the selection and not the current item, which can differ: clearSelection leaves a current
// item behind. 0 means that nothing is selected.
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
    // Stops autoNextToggled from going out, so a state set from outside is not reported back as a
    // user's click.
    const QSignalBlocker blocker(autoNextCheckBox);
    autoNextCheckBox->setChecked(checked);
}

void PlaylistPanel::setBulkUndoAvailable(bool available)
{
    actionStates->setBulkUndoAvailable(available);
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

// Multi-row mode needs the list layout, so a tile view is left on entering and restored on
// leaving. The flag is set before setTileView runs, because the row sizing it updates reads the
// flag. Spacing is set after it, since setTileView writes a spacing of its own.
void PlaylistPanel::setMultiRowMode(bool enabled, std::function<QString(int column)> captionProvider)
{
    multiRowHeaderCaption = std::move(captionProvider);
    if (multiRowHeader)
        multiRowHeader->captionProvider = multiRowHeaderCaption;
    // With the mode unchanged only the captions can be new, so a repaint of the header and the
    // rows is enough and the layout is left alone.
    if (enabled == multiRowMode) {
        if (multiRowHeader)
            multiRowHeader->update();
        repaintItems();
        return;
    }
    multiRowMode = enabled;
    if (enabled) {
        // Remembered on entering only. On leaving it decides whether the tiles come back; a panel
        // that was in list view stays there.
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
        // Put off to the next turn of the event loop, after the new layout. The selected clip is
        // looked up again at that time, since its row may be gone or another one selected by then.
        QTimer::singleShot(0, this, [this] {
            if (QListWidgetItem* item = listItemsById.value(selectedItemId()))
                list->scrollToItem(item, QAbstractItemView::EnsureVisible);
        });
    }
}

void PlaylistPanel::setOnAirToggleMode(bool enabled)
{
    actionStates->setOnAirToggleMode(enabled);
    actionStates->updateActionButtons();
}

void PlaylistPanel::setPreferAudioAlbumArt(bool prefer)
{
    thumbnailStore->setAudioThumbnailOption(prefer);
}

// Accepts any number: 1.7 is stored as 1.0, -0.2 as 0.0. A clip without a row in the shown
// playlist is ignored, so callers need not check which playlist is active.
void PlaylistPanel::setItemProgress(quint64 itemId, double progress)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item)
        return;
    // A NaN would pass every clamp unchanged; it and the infinities count as no progress.
    const double value = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    const double current = item->data(ProgressRole).toDouble();
    // Writing a role makes the list lay out and repaint, so a value that differs only by
    // floating-point noise is dropped: 0.5 against 0.5 plus 1e-14 counts as equal.
    if (current == value || qFuzzyCompare(current, value))
        return;
    item->setData(ProgressRole, value);
}

// The edit keys are kept here and the on-air keys in actionStates, because retranslateUi passes
// both back to this method to build the tooltips again in a new language.
void PlaylistPanel::setShortcutTooltips(const QString& editKeys, const QString& onAirKeys)
{
    editShortcutText = editKeys;
    actionStates->setOnAirShortcutText(onAirKeys);
    editButton->setToolTip(qtTrId("playlist.edit.shortcut_tooltip").arg(editKeys));
    onAirButton->setToolTip(qtTrId("playlist.on_air.shortcut_tooltip").arg(onAirKeys));
    actionStates->updateActionButtons();
}

// Gives the message bar away for use in another place. It is taken out of this layout, but the
// panel remains its parent until the new place sets another. A second call returns null.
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

// Adds a row for a clip of the active playlist. An unknown clip, one of another playlist or one
// that already has a row is ignored, so a repeated notice cannot produce a second row.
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
    // Entered in the map before the insertion, because inserting can cause the row to be read, and
    // fillListItem refuses an item the map does not hold under its id.
    listItemsById.insert(itemId, item);
    // The model counts rows from 1 and the list from 0: a record with row 3 goes to index 2. The
    // clamp keeps the index valid if the list is shorter than the record suggests.
    list->insertItem(std::clamp(record->row - 1, 0, list->count()), item);
    refreshItemThumbnail(itemId);
}

// Writes everything a row shows, called by the item itself at the time it is needed.
// refreshItemData and refreshItemState leave out rows whose fill is pending, so they write here
// only if the item no longer reports itself as pending. An item that has been replaced in the map,
// or whose clip is gone, is not touched.
void PlaylistPanel::fillListItem(PlaylistClipItem* item)
{
    const quint64 itemId = item->data(ItemIdRole).toULongLong();
    const std::optional<PlaylistItem> record = itemInfo(itemId);
    if (!record || listItemsById.value(itemId) != item)
        return;
    item->setData(ItemStatusRole, 0);
    // The fill knows two levels, full for the clip on air and empty for the rest. fillAgainLater
    // relies on this when it decides which rows may be filled anew.
    item->setData(ProgressRole, model->onAirItemId() == itemId ? 1.0 : 0.0);
    rowRoles->writeThumbnail(item, *record);
    refreshItemData(itemId);
    refreshItemState(itemId);
}

// Null and items of another class count as filled.
bool PlaylistPanel::isFillPending(const QListWidgetItem* item)
{
    const auto* clip = dynamic_cast<const PlaylistClipItem*>(item);
    return clip && clip->isFillPending();
}

// Puts a filled row back to waiting, so its texts are written when it is next shown or read. False
// means the caller has to write it now, or that it is waiting already and there is nothing to put
// off.
bool PlaylistPanel::fillAgainLater(QListWidgetItem* item, quint64 itemId)
{
    auto* clip = dynamic_cast<PlaylistClipItem*>(item);
    if (!clip || clip->isFillPending() || !model)
        return false;
    // The fill stores status 0 before the state, so another status's icon would stay; and it
    // knows no fade level. Such rows are written at once.
    const double fillProgress = model->onAirItemId() == itemId ? 1.0 : 0.0;
    // Example: a row with status 0 and progress 0.0 that is off air can wait, as the fill would
    // store the same values. A row at 0.4 in a fade cannot, because the fill would reset it to 0.0
    // or 1.0.
    if (clip->data(ItemStatusRole).toInt() != 0 || clip->data(ProgressRole).toDouble() != fillProgress)
        return false;
    clip->fillAgainLater([this](PlaylistClipItem* c) { fillListItem(c); });
    return true;
}

// Lays the controls made by the constructor out from top to bottom; the numbered steps are the
// order on screen. Steps that add to the root layout cannot be swapped without moving the rows:
// clockRow, for one, gets the layout itself and adds its rows at the point where it is created.
void PlaylistPanel::buildUi()
{
    setObjectName(QStringLiteral("playlistPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(uiScaled(664));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* root = new QVBoxLayout(this);
    const int margin = uiScaled(12);
    root->setContentsMargins(margin, margin, margin, margin);
    root->setSpacing(uiScaled(6));

    // 1. Title row.
    auto* titleRow = bareRow(-1);
    auto* title = new QLabel(qtTrId("playlist.title"), this);
    title->setObjectName(QStringLiteral("playlistTitle"));
    itemCountLabel->setObjectName(QStringLiteral("playlistItemCount"));
    itemCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(title);
    titleRow->addStretch(0);
    titleRow->addWidget(itemCountLabel);
    root->addLayout(titleRow);

    // 2. Clock row and 3. hour gauge.
    clockRow = std::make_unique<PlaylistPanelClock>(this, root, clock);

    // 4. Action panel.
    auto* actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("playlistActionPanel"));
    actionPanel->setAttribute(Qt::WA_StyledBackground);
    actionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* actionLayout = new QHBoxLayout(actionPanel);
    actionLayout->setContentsMargins(uiScaled(10), uiScaled(8), uiScaled(10), uiScaled(8));
    actionLayout->setSpacing(uiScaled(8));
    auto* checks = new QVBoxLayout;
    checks->setContentsMargins(0, 0, 0, 0);
    checks->setSpacing(uiScaled(2));
    auto* crossfadeRow = bareRow(uiScaled(8));
    crossfadeCheckBox->setObjectName(QStringLiteral("playlistCrossfadeCheckBox"));
    crossfadeDurationSpinBox->setObjectName(QStringLiteral("playlistCrossfadeDurationSpinBox"));
    crossfadeDurationSpinBox->setDecimals(1);
    // The range is set before the value because setValue clamps to it: with Qt's default range
    // another limit would apply. A stored 1500 ms shows as 1.5, a stored 0 as 0.1. The change
    // handler is not connected yet, so a clamped value is not written back here.
    crossfadeDurationSpinBox->setRange(0.1, 60.0);
    crossfadeDurationSpinBox->setSingleStep(0.1);
    crossfadeDurationSpinBox->setValue(model ? double(model->manualCrossfadeDurationMs()) / 1000.0 : 1.0);
    crossfadeDurationSpinBox->setSuffix(QStringLiteral(" s"));
    // As wide as its widest value with the unit ("60.0 s") in the font it ends up with, which the
    // spin box's own size hint follows (a fixed 41 showed "1.0 :").
    crossfadeDurationSpinBox->setFixedHeight(uiScaled(24));
    crossfadeDurationSpinBox->setMinimumWidth(uiScaled(41));
    crossfadeDurationSpinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // valueChanged then comes when the entry is finished, not for each key: typing "12" does not
    // pass 1 second to the model on the way.
    crossfadeDurationSpinBox->setKeyboardTracking(false);
    const StepControlParts spin = createStepControl(crossfadeDurationSpinBox, QStringLiteral("playlistCrossfadeDuration"), this);
    crossfadeDurationControl = spin.control;
    crossfadeIncreaseButton = spin.increase;
    crossfadeDecreaseButton = spin.decrease;
    // The duration starts out disabled like the unchecked box beside it. reloadItems sets it from
    // the playlist's own crossfade state.
    crossfadeDurationControl->setEnabled(false);
    crossfadeRow->addWidget(crossfadeCheckBox);
    crossfadeRow->addWidget(crossfadeDurationControl);
    checks->addLayout(crossfadeRow);
    autoNextCheckBox = new QCheckBox(qtTrId("playlist.auto_next"), actionPanel);
    autoNextCheckBox->setObjectName(QStringLiteral("playlistAutoNextCheckBox"));
    autoNextCheckBox->setFocusPolicy(Qt::NoFocus);
    checks->addWidget(autoNextCheckBox);
    actionLayout->addLayout(checks);
    onAirButton->setObjectName(QStringLiteral("playlistOnAirButton"));
    onAirButton->setFixedHeight(uiScaled(46));
    onAirButton->setMinimumWidth(uiScaled(220));
    onAirButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actionLayout->addWidget(onAirButton, 1);
    root->addWidget(actionPanel);

    // 5. Name row.
    auto* nameRow = bareRow(uiScaled(6));
    auto* nameLabel = new QLabel(qtTrId("playlist.name.label"), this);
    nameLabel->setObjectName(QStringLiteral("playlistNameLabel"));
    nameEdit->setObjectName(QStringLiteral("playlistNameEdit"));
    nameEdit->setClearButtonEnabled(true);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(nameEdit, 1);
    root->addLayout(nameRow);

    // 6. Tab row.
    auto* tabRow = bareRow(uiScaled(4));
    tabBar->setObjectName(QStringLiteral("playlistTabs"));
    tabBar->setDocumentMode(true);
    tabBar->setDrawBase(false);
    tabBar->setExpanding(false);
    tabBar->setUsesScrollButtons(true);
    tabBar->setElideMode(Qt::ElideNone);
    tabBar->setAcceptDrops(true);
    tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Applies the style to the bar before the tabs are built, so that rebuild already works with
    // the final font and metrics.
    tabBar->ensurePolished();
    tabs->rebuild();
    listViewButton->setObjectName(QStringLiteral("playlistListViewButton"));
    listViewButton->setIcon(viewModeIcon(false));
    tileViewButton->setObjectName(QStringLiteral("playlistTileViewButton"));
    tileViewButton->setIcon(viewModeIcon(true));
    for (QToolButton* button : {listViewButton, tileViewButton}) {
        button->setProperty("playlistViewModeButton", true);
        button->setCheckable(true);
        // Qt keeps exactly one of the two checked, as they share a parent. setTileView depends on
        // this when it switches them.
        button->setAutoExclusive(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(uiScaledSize(30, 23));
        button->setIconSize(uiScaledSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    listViewButton->setChecked(true);
    tabRow->addWidget(tabBar, 1);
    tabRow->addWidget(listViewButton);
    tabRow->addWidget(tileViewButton);
    root->addLayout(tabRow);

    // 7. Multi-row header.
    multiRowHeader = new MultiRowHeader(this, list);
    multiRowHeader->setObjectName(QStringLiteral("playlistMultiRowHeader"));
    multiRowHeader->setFixedHeight(uiScaled(30));
    // Hidden until setMultiRowMode turns it on, which also supplies its captions.
    multiRowHeader->hide();
    root->addWidget(multiRowHeader);

    // 8. The clip list.
    list->setObjectName(QStringLiteral("playlistList"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    // Qt's own drop indicator is off because the list widget draws a marker of its own at the gap.
    list->setDropIndicatorShown(false);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is not shown but still exists and holds the scroll position, which selectItem reads
    // and restores. installScrollHint takes its place for the user.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    installScrollHint(list);
    list->setIconSize(QSize(12, 12));
    list->setSpacing(3);
    list->setItemDelegate(createPlaylistItemDelegate(list));
    // Sets up the list layout through the same path as the view buttons, which also replaces the
    // spacing given above.
    setTileView(false);
    root->addWidget(list, 1);

    // 9. Bottom row: hidden clip buttons and bulk controls.
    auto* bottomRow = bareRow(uiScaled(3));
    moveUpButton->setObjectName(QStringLiteral("playlistMoveUpButton"));
    moveDownButton->setObjectName(QStringLiteral("playlistMoveDownButton"));
    deleteButton->setObjectName(QStringLiteral("playlistDeleteButton"));
    // These buttons stay hidden but remain wired: connectInputs connects their clicks and
    // actionStates is given them as controls.
    for (QPushButton* button : {moveUpButton, moveDownButton, deleteButton}) {
        button->setFixedSize(uiScaledSize(30, 22));
        setButtonRoleOff(button);
        button->hide();
    }
    playlistMenu->setObjectName(QStringLiteral("playlistMenu"));
    bulkCombo->setObjectName(QStringLiteral("playlistBulkOperationComboBox"));
    bulkCombo->setFixedSize(uiScaledSize(210, 24));
    bulkCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bulkCombo->hide();
    bulkApplyButton->setObjectName(QStringLiteral("playlistBulkApplyButton"));
    bulkApplyButton->setFixedSize(uiScaledSize(56, 20));
    setButtonRoleOff(bulkApplyButton);
    bulkApplyButton->setText(qtTrId("common.apply"));
    bulkApplyButton->hide();
    bottomRow->addWidget(moveUpButton);
    bottomRow->addWidget(moveDownButton);
    bottomRow->addWidget(deleteButton);
    bottomRow->addStretch(0);
    bottomRow->addWidget(bulkCombo);
    bottomRow->addWidget(bulkApplyButton);
    root->addLayout(bottomRow);

    editButton->setObjectName(QStringLiteral("playlistEditButton"));
    addButton->setObjectName(QStringLiteral("playlistAddButton"));
    for (QPushButton* button : {editButton, addButton}) {
        button->setFixedSize(uiScaledSize(100, 24));
        button->hide();
    }

    // 10. The message bar, when there is a centre.
    if (infoCenter) {
        userInfoBar = new UserInfoBar(infoCenter, this);
        root->addWidget(userInfoBar);
    }

    // The menu has to be there before retranslateUi, which writes the texts of the bulk actions
    // and fills the bulk combo from them.
    buildMenu();
    // Comes after createStepControl, which makes the two step buttons that the chain names.
    setTabOrders();

    connect(bulkCombo, &QComboBox::currentIndexChanged, this, [this] { actionStates->updateMenuActions(); });
    // The combo carries no logic of its own. It triggers the menu action with the same data, and
    // only if that action is enabled, so both ways obey the same rules. Afterwards it returns to
    // its title entry.
    connect(bulkApplyButton, &QPushButton::clicked, this, [this] {
        // The title and the separators have no data, so Apply does nothing on them.
        const QVariant data = bulkCombo->currentData(Qt::UserRole);
        if (!data.isValid())
            return;
        for (QAction* action : playlistMenu->actions()) {
            if (action->data().isValid() && action->data() == data) {
                if (action->isEnabled())
                    action->trigger();
                break;
            }
        }
        bulkCombo->setCurrentIndex(0);
    });
    connect(playlistMenu, &QMenu::aboutToShow, this, [this] { actionStates->updateMenuActions(); });
    connect(autoNextCheckBox, &QCheckBox::toggled, this, &PlaylistPanel::autoNextToggled);

    clockRow->applySettings();
    clockRow->startTicking();
    repaintTimer = new QTimer(this);
    // Repaint requests are collected and served together: however many arrive, this timer paints
    // at most once in 80 ms, about 12 times a second.
    repaintTimer->setInterval(80);
    connect(repaintTimer, &QTimer::timeout, this, [this] {
        if (takeRepaintRequest() && list)
            list->viewport()->update();
    });
    repaintTimer->start();
    clockRow->update();
}

// The bulk actions get their operation as data and no text. retranslateUi hands out the texts by
// position, so the order of operations here and the order of bulkTexts there must stay the same.
// Copy and paste have no data, which is how the rest of the panel tells them from bulk actions.
void PlaylistPanel::buildMenu()
{
    auto* copyState = playlistMenu->addAction(qtTrId("playlist.context.copy_state"));
    copyState->setObjectName(QStringLiteral("playlistMenuCopyStateAction"));
    auto* pasteState = playlistMenu->addAction(qtTrId("playlist.context.paste_state"));
    pasteState->setObjectName(QStringLiteral("playlistMenuPasteStateAction"));
    connect(copyState, &QAction::triggered, this, [this] {
        if (operations)
            operations->executeFrom("Menu", ControllerOperations::Action::CopySelectedState);
    });
    connect(pasteState, &QAction::triggered, this, [this] {
        if (operations)
            operations->executeFrom("Menu", ControllerOperations::Action::PasteSelectedState);
    });
    playlistMenu->addSeparator();
    using Op = PlaylistBulkOperation;
    for (const Op operation : {Op::SetAllStartToPlay, Op::PlayOnce, Op::RepeatAll, Op::Shuffle, Op::ClearPlaylist,
                               Op::DeletePlaylist, Op::Undo}) {
        // Starts a new group before each of these three, so the menu reads: start mode, playback,
        // clearing and deleting, undo.
        if (operation == Op::PlayOnce || operation == Op::ClearPlaylist || operation == Op::Undo)
            playlistMenu->addSeparator();
        QAction* action = playlistMenu->addAction(QString());
        action->setData(int(operation));
        connect(action, &QAction::triggered, this, [this, operation] {
            // The scope object lives until the lambda ends, so it covers the slots that the emit
            // calls directly. Without it their operations would not carry "Menu" as their source.
            const OperationSourceScope source("Menu");
            emit bulkOperationRequested(operation);
        });
    }
}

// setTabOrder moves the second widget behind the first. editButton and moveUpButton stand in two
// lists, and the later one places them: editButton ends up behind bulkApplyButton and moveUpButton
// behind the list. Changing the order of the three chains therefore changes the result.
void PlaylistPanel::setTabOrders()
{
    const auto chain = [](std::initializer_list<QWidget*> widgets) {
        QWidget* previous = nullptr;
        for (QWidget* widget : widgets) {
            if (previous)
                setTabOrder(previous, widget);
            previous = widget;
        }
    };
    chain({editButton, addButton, crossfadeCheckBox, crossfadeDurationSpinBox, crossfadeIncreaseButton,
           crossfadeDecreaseButton, onAirButton});
    chain({moveUpButton, moveDownButton, deleteButton, bulkCombo, bulkApplyButton, editButton});
    chain({nameEdit, tabBar, listViewButton, tileViewButton, list, moveUpButton});
}

// Runs for a selection by mouse, keyboard or code, unless the list's signals are blocked. It
// reports the choice as a SelectItem operation except when an operation made it, remembers it for
// the playlist, and then updates the error message, the buttons, the listeners and the edit
// request, in that order.
void PlaylistPanel::handleSelectionChanged()
{
    const quint64 selected = selectedItemId();
    // Without the flag an operation that selects a clip would start a second SelectItem operation
    // for the same clip.
    if (!selectingFromOperation && selected != 0 && operations)
        invokeControllerAction(operations, ControllerOperations::Action::SelectItem, selected);
    if (model)
        rememberedSelection.insert(model->activePlaylistNumber(), selected);
    reportSelectedItemError();
    actionStates->updateActionButtons();
    emit selectionChanged();
    applySelectToEdit(false);
}

// Needed for a click on a clip that is already selected, which changes no selection. After a click
// on a new clip 7, handleSelectionChanged has set 7 as pending and asked for the edit; the click
// that follows finds 7 pending and does not ask again.
void PlaylistPanel::handleItemClicked(QListWidgetItem* item)
{
    Q_UNUSED(item)
    applySelectToEdit(true);
}

// Turns a selection into an edit request in activation mode 1, for clips that come from a file,
// and not during a gesture that is meant to select a tile and no more.
void PlaylistPanel::applySelectToEdit(bool requireNotPending)
{
    if (!model || list->property("tileSelectOnlyGesture").toBool() || editActivationMode != 1)
        return;
    const quint64 selected = selectedItemId();
    const std::optional<PlaylistItem> record = itemInfo(selected);
    if (!record || record->sourceType != PlaylistSourceType::File)
        return;
    if (requireNotPending && selected == pendingEditItemId)
        return;
    // Noted even while the clip is still being analyzed. In that case no request goes out now; the
    // handler of itemConversionStateChanged sees the pending id when the analysis ends and posts
    // runDeferredEdit.
    pendingEditItemId = selected;
    if (!model->isItemAnalyzing(selected))
        emit editRequested();
}

// Posted when the pending clip's analysis ended; every condition is checked again when it runs.
void PlaylistPanel::runDeferredEdit(quint64 itemId)
{
    if (editActivationMode != 1 || pendingEditItemId != itemId || !model)
        return;
    const std::optional<PlaylistItem> record = selectedItemInfo();
    if (!record || record->id != itemId || record->sourceType != PlaylistSourceType::File
        || model->isItemAnalyzing(itemId))
        return;
    emit editRequested();
}

// The button takes a clip off air only in toggle mode with something on air; in all other cases it
// asks to go on air, also when a clip is already playing.
void PlaylistPanel::handleOnAirClicked()
{
    if (actionStates->isOnAirToggleMode() && model && model->onAirItemId() != 0)
        emit offAirRequested();
    else
        emit onAirRequested();
}

// Also runs when reloadItems sets the box for another playlist. It then writes back the value just
// read for that playlist, which changes nothing.
void PlaylistPanel::handleCrossfadeToggled(bool checked)
{
    crossfadeDurationControl->setEnabled(checked);
    crossfadeDurationSpinBox->setEnabled(checked);
    crossfadeIncreaseButton->setEnabled(checked);
    crossfadeDecreaseButton->setEnabled(checked);
    if (model)
        model->setPlaylistManualCrossfade(model->activePlaylistNumber(), checked);
}

// The tab's data is a playlist number, while the operation wants a position, hence the conversion.
// Number 0 marks the tab that creates a playlist. The index is -1 when the bar has no tabs.
void PlaylistPanel::handleTabChanged(int index)
{
    if (index < 0 || !operations || !model)
        return;
    const int number = tabBar->tabData(index).toInt();
    if (number != 0)
        operations->executeValue(ControllerOperations::Action::ActivatePlaylist, model->playlistPosition(number));
    else
        operations->executeValue(ControllerOperations::Action::CreatePlaylist);
}

void PlaylistPanel::handleTabMoved(int from, int to)
{
    Q_UNUSED(from)
    tabs->handleMoved(to);
}

// The view follows the clip on air unless a clip is being edited, where jumping would disturb the
// user, or the clip plays from a library playlist.
bool PlaylistPanel::shouldFollowOnAirItem() const
{
    if (!model || model->onAirItemId() == 0 || model->editItemId() != 0)
        return false;
    const std::optional<PlaylistItem> onAir = model->item(model->onAirItemId());
    return onAir && !model->isLibraryPlaylist(onAir->playlistNumber);
}

// Scrolls in the next turn of the event loop and tests the condition again there, since an edit
// may have begun or the clip gone off air in between. A clip of a playlist that is not shown has
// no row, and nothing happens.
void PlaylistPanel::followOnAirItem()
{
    if (!shouldFollowOnAirItem())
        return;
    QTimer::singleShot(0, this, [this] {
        if (!shouldFollowOnAirItem())
            return;
        QListWidgetItem* item = listItemsById.value(model->onAirItemId());
        if (!item)
            return;
        // Rows may have been added or resized since the last layout. Laying out first gives
        // scrollToItem current positions to work with.
        list->doItemsLayout();
        list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    });
}

// Runs for every event of the application: the type is tested before anything else, so the
// cost for the events it does not want is one comparison chain.
bool PlaylistPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, so watched can be any object and is compared with the
    // list's viewport. In multi-row mode the viewport's events go to multiRowInput first, and one
    // it handles goes no further.
    if (multiRowMode && list && watched == list->viewport() && multiRowInput->handleViewportEvent(event))
        return true;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        if (keyFilter->filterKeyPress(watched, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (type == QEvent::ShortcutOverride) {
        if (keyFilter->filterShortcutOverride(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// The operation runs first, because the scroll afterwards looks up whichever clip is selected by
// then.
void PlaylistPanel::selectRelativeFromKey(int step, Qt::FocusReason reason)
{
    if (operations)
        operations->executeFrom("Shortcut", ControllerOperations::Action::SelectRelativeItem, step);
    list->setFocus(reason);
    scrollSelectedIntoView();
}

void PlaylistPanel::scrollSelectedIntoView()
{
    if (QListWidgetItem* item = listItemsById.value(selectedItemId()))
        list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

// Selects a row on behalf of an operation. The flag keeps handleSelectionChanged from starting
// another operation; the rest of that handler runs as usual. Returns whether the clip really is
// the selected one in the end.
bool PlaylistPanel::selectFromOperation(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item)
        return false;
    // Listeners of the selection may delete the panel. The QPointer then reads null, and the
    // method leaves without touching a member.
    const QPointer<PlaylistPanel> self(this);
    const bool previous = selectingFromOperation;
    selectingFromOperation = true;
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    if (!self)
        return false;
    // Puts back the earlier value and not false, so that a nested call does not end the protection
    // of the outer one.
    selectingFromOperation = previous;
    return selectedItemId() == itemId;
}

// The list's own index, counted from 0; -1 for a clip that has no row in the shown playlist.
int PlaylistPanel::rowOfItem(quint64 itemId) const
{
    QListWidgetItem* item = listItemsById.value(itemId);
    return item ? list->row(item) : -1;
}

// Called after buildUi, so that setting up the controls sends nothing to the model. Most handlers
// only pass a request on as a signal and leave the change itself to the receiver.
void PlaylistPanel::connectInputs()
{
    PlaylistViewCallbacks callbacks;
    callbacks.listItemDrop = [this](quint64 itemId, int gap, bool copy) {
        if (model)
            emit itemDropRequested(itemId, model->activePlaylistNumber(), gap, copy);
    };
    callbacks.filesDropped = [this](const QStringList& paths) { emit filesDropped(paths); };
    callbacks.contextMenu = [this](quint64 itemId, const QPoint& globalPos) {
        if (contextMenu)
            contextMenu->showItemContextMenu(itemId, globalPos);
    };
    // The clip goes on air only if it really became the selected one; onAirRequested carries no
    // id, so the receiver could otherwise act on another clip.
    callbacks.tileActivate = [this](quint64 itemId) {
        QListWidgetItem* item = listItemsById.value(itemId);
        if (!item)
            return;
        list->setCurrentItem(item);
        if (selectedItemId() == itemId)
            emit onAirRequested();
    };
    // A drop on a tab has no row to aim at, so the gap is the playlist's clip count, the place
    // behind its last clip: with 4 clips, gap 4.
    callbacks.tabItemDrop = [this](quint64 itemId, int playlistNumber, bool copy) {
        if (model)
            emit itemDropRequested(itemId, playlistNumber, model->itemCount(playlistNumber), copy);
    };
    installPlaylistViewCallbacks(list, tabBar, std::move(callbacks));
    list->setOnAirCallbacks([this] { return model && model->onAirItemId() != 0; },
                            [this](quint64 itemId) { emit editItemRequested(itemId); });

    connect(list, &QListWidget::itemSelectionChanged, this, &PlaylistPanel::handleSelectionChanged);
    connect(list, &QListWidget::itemClicked, this, &PlaylistPanel::handleItemClicked);
    connect(editButton, &QPushButton::clicked, this, &PlaylistPanel::editRequested);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && item == list->currentItem())
            emit editRequested();
    });
    connect(listViewButton, &QToolButton::clicked, this, [this] { setTileView(false); });
    connect(tileViewButton, &QToolButton::clicked, this, [this] { setTileView(true); });
    connect(moveUpButton, &QPushButton::clicked, this, [this] {
        // 0 stands for no selection, and then no request goes out. The buttons below work in the
        // same way.
        if (const quint64 id = selectedItemId())
            emit moveUpRequested(id);
    });
    connect(moveDownButton, &QPushButton::clicked, this, [this] {
        if (const quint64 id = selectedItemId())
            emit moveDownRequested(id);
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        if (const quint64 id = selectedItemId())
            emit removeRequested(id);
    });
    connect(addButton, &QPushButton::clicked, this, &PlaylistPanel::addRequested);
    connect(onAirButton, &QPushButton::clicked, this, &PlaylistPanel::handleOnAirClicked);
    connect(crossfadeCheckBox, &QCheckBox::toggled, this, &PlaylistPanel::handleCrossfadeToggled);
    connect(crossfadeDurationSpinBox, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        if (model && std::isfinite(seconds))
            model->setManualCrossfadeDurationMs(qint64(std::llround(seconds * 1000.0)));
    });
    // textEdited comes from typing alone, not from setText, so syncPlaylistNameEdit and
    // applyPlaylistName can write the field without causing another rename.
    connect(nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!operations || !model)
            return;
        const int active = model->activePlaylistNumber();
        const auto result = operations->executeValue(ControllerOperations::Action::RenamePlaylist, active, text);
        // A refused rename leaves the field showing what the model holds.
        if (result.status != ControllerOperations::Status::Invoked && model)
            syncPlaylistNameEdit();
    });
    connect(tabBar, &QTabBar::tabMoved, this, &PlaylistPanel::handleTabMoved);
    connect(tabBar, &QTabBar::currentChanged, this, &PlaylistPanel::handleTabChanged);
}

// Keeps the rows, tabs and buttons in step with the model. Changes to a single clip touch the rows
// concerned; a clip that changes playlist, a new active playlist and a reset rebuild the whole
// list through reloadItems.
void PlaylistPanel::connectModel()
{
    if (!model)
        return;
    connect(model, &PlaylistModel::playlistOrderChanged, this, &PlaylistPanel::followPlaylistOrder);
    connect(model, &PlaylistModel::itemAdded, this, [this](quint64 itemId) {
        const std::optional<PlaylistItem> record = itemInfo(itemId);
        if (!record || record->playlistNumber != model->activePlaylistNumber())
            return;
        addListItem(itemId);
        // The clips below the new one have moved down by one, so the rows from its index to the
        // end are refreshed: for a clip at row 3 that is index 2 onwards.
        refreshItemRows(record->row - 1, -1);
        actionStates->updateActionButtons();
    });
    connect(model, &PlaylistModel::itemRemoved, this, &PlaylistPanel::removeListItem);
    connect(model, &PlaylistModel::itemMoved, this, &PlaylistPanel::moveListItem);
    connect(model, &PlaylistModel::itemMovedToPlaylist, this,
            [this](quint64 itemId, int previousPlaylist, int, int currentPlaylist, int) {
                // The tab mark follows the clip on air even if neither playlist is the one shown,
                // so this comes before the early return.
                if (itemId == model->onAirItemId())
                    tabs->updateOnAir();
                const int active = model->activePlaylistNumber();
                if (previousPlaylist != active && currentPlaylist != active)
                    return;
                reloadItems();
                if (currentPlaylist == active) {
                    if (QListWidgetItem* item = listItemsById.value(itemId)) {
                        list->setCurrentItem(item);
                        list->scrollToItem(item, QAbstractItemView::EnsureVisible);
                    }
                }
            });
    connect(model, &PlaylistModel::itemCopiedToPlaylist, this, [this](quint64, quint64 copiedId, int playlist, int) {
        if (playlist != model->activePlaylistNumber())
            return;
        // Selects the copy if it has a row by now; adding the row is the task of the itemAdded
        // handler.
        if (QListWidgetItem* item = listItemsById.value(copiedId)) {
            list->setCurrentItem(item);
            list->scrollToItem(item, QAbstractItemView::EnsureVisible);
        }
    });
    connect(model, &PlaylistModel::itemChanged, this, [this](quint64 itemId) {
        refreshItemData(itemId);
        refreshItemState(itemId);
    });
    connect(model, &PlaylistModel::itemConversionStateChanged, this, [this](quint64 itemId) {
        refreshItemData(itemId);
        refreshItemState(itemId);
        actionStates->updateActionButtons();
        list->viewport()->update();
        // The end of an analysis releases an edit that applySelectToEdit held back, provided the
        // clip is still selected. It is posted, so the model finishes its own notices before the
        // edit begins.
        if (!model->isItemAnalyzing(itemId) && editActivationMode == 1 && pendingEditItemId == itemId
            && selectedItemId() == itemId)
            QTimer::singleShot(0, this, [this, itemId] { runDeferredEdit(itemId); });
    });
    connect(model, &PlaylistModel::countChanged, this, [this] { updateItemCount(); });
    connect(model, &PlaylistModel::onAirStateChanged, this, [this](quint64 previous, quint64 current) {
        // If the id stays the same only its state has changed, and the progress must not jump back
        // to full.
        if (previous != current) {
            setItemProgress(previous, 0.0);
            setItemProgress(current, 1.0);
        }
        refreshItemState(previous);
        refreshItemState(current);
        tabs->updateOnAir();
        reportSelectedItemError();
        actionStates->updateActionButtons();
        followOnAirItem();
    });
    connect(model, &PlaylistModel::cueStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
        reportSelectedItemError();
        actionStates->updateActionButtons();
    });
    connect(model, &PlaylistModel::dskStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
    });
    connect(model, &PlaylistModel::editStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
        // During an edit the view does not follow the clip on air; when the edit ends, it catches
        // up here.
        if (current == 0)
            followOnAirItem();
    });
    connect(model, &PlaylistModel::playlistAdded, this, [this] {
        tabs->rebuild();
        actionStates->updateMenuActions();
    });
    connect(model, &PlaylistModel::playlistRemoved, this, [this](int playlistNumber) {
        // A playlist created later under the same number would otherwise inherit this selection.
        rememberedSelection.remove(playlistNumber);
        tabs->rebuild();
        actionStates->updateMenuActions();
    });
    connect(model, &PlaylistModel::playlistNameChanged, this, &PlaylistPanel::applyPlaylistName);
    connect(model, &PlaylistModel::activePlaylistChanged, this, [this](int previous, int current) {
        // The list still holds the rows of the previous playlist here, so its selection can be
        // read. It has to be stored before reloadItems clears them.
        rememberedSelection.insert(previous, selectedItemId());
        const int tab = tabs->indexOfPlaylist(current);
        if (tab >= 0 && tab != tabBar->currentIndex()) {
            // Without the blocker the new tab would reach handleTabChanged, which would ask for
            // the same playlist to be activated once more.
            const QSignalBlocker blocker(tabBar);
            tabBar->setCurrentIndex(tab);
        }
        reloadItems();
    });
    connect(model, &PlaylistModel::modelReset, this, [this] {
        // The remembered ids belong to the old content, so they go before reloadItems looks one
        // up.
        rememberedSelection.clear();
        tabs->rebuild();
        reloadItems();
    });
}

// Moves the tabs into the model's order, one position at a time from the left. With tabs 1, 2, 3
// and the model's order 3, 1, 2, the first step moves tab 3 to the front and the other two are
// then in place. The blocker keeps these moves from reaching handleTabMoved as if the user had
// dragged them.
void PlaylistPanel::followPlaylistOrder()
{
    const QSignalBlocker blocker(tabBar);
    int position = 0;
    for (const PlaylistInfo& info : model->playlists()) {
        // Library playlists and those of an aux output do not count as tab positions; counting
        // them would push the tabs after them too far right.
        if (info.library || info.auxOutput > 0)
            continue;
        const int tab = tabs->indexOfPlaylist(info.number);
        if (tab >= 0 && tab != position)
            tabBar->moveTab(tab, position);
        ++position;
    }
    // The tab texts are positions: they follow the new order.
    for (int i = 0; i < tabBar->count(); ++i) {
        // The tab with number 0, which creates a playlist, keeps its own text.
        if (const int number = tabBar->tabData(i).toInt())
            tabBar->setTabText(i, QString::number(model->playlistPosition(number)));
    }
}

// Signals of the list are blocked while the row goes, so handleSelectionChanged does not run for
// the passing states in between. What it would do is done once at the end, and only if the
// selection really changed; no SelectItem operation is started.
void PlaylistPanel::removeListItem(quint64 itemId, int previousRow)
{
    const quint64 previousSelection = selectedItemId();
    // Taken out of the map first, so that nothing finds the item by its id while it is being
    // deleted.
    QListWidgetItem* item = listItemsById.take(itemId);
    if (!item)
        return;
    {
        const QSignalBlocker blocker(list);
        // takeItem hands the item over to the caller, who must delete it.
        delete list->takeItem(list->row(item));
        rowRoles->forgetRow(itemId);
        updateUniformRowSizes();
        if (previousSelection == itemId) {
            if (list->count() == 0)
                list->clearSelection();
            else
                list->setCurrentItem(list->item(std::min(previousRow, list->count() - 1)));
        }
    }
    refreshItemRows(previousRow, -1);
    reportSelectedItemError();
    actionStates->updateActionButtons();
    if (selectedItemId() != previousSelection) {
        if (model)
            rememberedSelection.insert(model->activePlaylistNumber(), selectedItemId());
        emit selectionChanged();
    }
}

// Moves the existing item and does not make a new one, so its data and its place in the map stay
// valid. Both rows count from 0.
void PlaylistPanel::moveListItem(quint64 itemId, int previousRow, int currentRow)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item)
        return;
    const quint64 previousSelection = selectedItemId();
    {
        const QSignalBlocker blocker(list);
        const int row = list->row(item);
        if (row != currentRow) {
            list->takeItem(row);
            // currentRow is the index after the move, which fits an insertion after the removal:
            // with A, B, C, D and A going to 2, taking A leaves B, C, D, and inserting at 2 gives
            // B, C, A, D.
            list->insertItem(std::clamp(currentRow, 0, list->count()), item);
        }
        // Taking a selected row out makes the list select another one. The earlier selection is
        // restored while signals are still blocked, so nobody hears of the change.
        if (QListWidgetItem* selected = listItemsById.value(previousSelection))
            list->setCurrentItem(selected);
    }
    // Only the rows between the old and the new place have a new number; those outside the span
    // keep theirs.
    refreshItemRows(std::min(previousRow, currentRow), std::max(previousRow, currentRow));
    actionStates->updateActionButtons();
    list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void PlaylistPanel::applyPlaylistName(int playlistNumber, const QString& name)
{
    tabs->applyName(playlistNumber, name);
    // While the user types, the model reports each rename back here. Setting the same text again
    // would move the cursor to the end of the field, so an equal text is left alone.
    if (playlistNumber == model->activePlaylistNumber() && nameEdit->text() != name)
        nameEdit->setText(name);
}

void PlaylistPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Writes every text of the panel, once at the end of construction and again on each language
// change. Widgets without a member are found by object name, so those names must match the ones
// given in buildUi and buildMenu.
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
    // Same order as the operations in buildMenu, from which the actions take their texts by
    // position. An operation added there needs its text at the same place here.
    static const char* const bulkTexts[] = {
        QT_TRID_NOOP("playlist.bulk.start_play_all"), QT_TRID_NOOP("playlist.bulk.play_once"),
        QT_TRID_NOOP("playlist.bulk.repeat_all"),     QT_TRID_NOOP("playlist.bulk.shuffle"),
        QT_TRID_NOOP("playlist.bulk.clear"),          QT_TRID_NOOP("playlist.bulk.delete"),
        QT_TRID_NOOP("playlist.bulk.undo"),
    };
    int next = 0;
    for (QAction* action : playlistMenu->actions()) {
        // Actions without data, which are the separators and the copy and paste actions, use up no
        // text, so they do not shift the ones after them.
        if (action->data().isValid() && next < int(std::size(bulkTexts)))
            action->setText(qtTrId(bulkTexts[next++]));
    }

    // The bulk combo: the title, then the playback operations of the menu, by data.
    {
        // The chosen operation is remembered by its data, since its index and text can both change
        // when the combo is filled again.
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
            // These numbers are values of PlaylistBulkOperation, stored as int in buildMenu.
            // Renumbering that enum changes which operations the combo leaves out.
            if (!data.isValid() || data.toInt() == 3 || data.toInt() == 4 || data.toInt() == 5)
                continue;
            if (pendingSeparator) {
                bulkCombo->insertSeparator(bulkCombo->count());
                pendingSeparator = false;
            }
            // In a menu the part after a tab is the shortcut, which the combo does not show:
            // "Undo" and a tab and "Ctrl+Z" becomes "Undo".
            bulkCombo->addItem(QIcon(), action->text().section(QLatin1Char('\t'), 0, 0), data);
        }
        // If the earlier operation is not among the entries, or there was none, the title at index
        // 0 is selected.
        const int match = remembered.isValid() ? bulkCombo->findData(remembered, Qt::UserRole, Qt::MatchExactly) : -1;
        bulkCombo->setCurrentIndex(match >= 0 ? match : 0);
    }
    bulkCombo->setAccessibleName(qtTrId("playlist.bulk.accessible"));
    bulkCombo->setToolTip(qtTrId("playlist.bulk.tooltip"));
    bulkApplyButton->setText(qtTrId("common.apply"));
    bulkApplyButton->setAccessibleName(qtTrId("playlist.bulk.apply.accessible"));
    bulkApplyButton->setToolTip(qtTrId("playlist.bulk.apply.tooltip"));
    // The combo was filled with its signals blocked, so the update that a changed index normally
    // causes is made up for here.
    actionStates->updateMenuActions();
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
    // Must follow the accessible name of the spin box, from which both button texts are built.
    setDurationStepTexts(crossfadeDurationSpinBox, crossfadeIncreaseButton, crossfadeDecreaseButton);
    if (auto* panel = findChild<QWidget*>(QStringLiteral("playlistActionPanel")))
        panel->setAccessibleName(qtTrId("playlist.actions.accessible"));
    clockRow->retranslate();
    const QString onAirKeys = actionStates->onAirShortcutText();
    // Once shortcuts have been given, their tooltips are built again with the same keys; the plain
    // ones apply only if neither text is set.
    if (!editShortcutText.isEmpty() || !onAirKeys.isEmpty()) {
        setShortcutTooltips(editShortcutText, onAirKeys);
    } else {
        editButton->setToolTip(qtTrId("playlist.edit.tooltip"));
        onAirButton->setToolTip(qtTrId("playlist.on_air.tooltip"));
    }
    tabs->rebuild();
    updateItemCount();
    actionStates->updateActionButtons();
    for (auto it = listItemsById.cbegin(); it != listItemsById.cend(); ++it) {
        if (isFillPending(it.value()))
            continue;  // filled in the new language when first shown
        const std::optional<PlaylistItem> record = itemInfo(it.key());
        // Only rows without a picture get a new placeholder, so a loaded thumbnail is not lost on
        // a language change.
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

// Switches between tiles and list. The mode is set first and the other layout properties after it,
// because QListView changes several of them together with the mode. Painting is off in between, so
// no half-changed layout shows.
void PlaylistPanel::setTileView(bool tile)
{
    {
        const QSignalBlocker listBlocker(listViewButton);
        const QSignalBlocker tileBlocker(tileViewButton);
        // Qt does not let the checked button of an exclusive pair be unchecked directly, so for
        // tiles this line has no effect by itself; checking the other button on the next line
        // unchecks this one.
        listViewButton->setChecked(!tile);
        tileViewButton->setChecked(tile);
    }
    list->setUpdatesEnabled(false);
    list->setViewMode(tile ? QListView::IconMode : QListView::ListMode);
    list->setFlow(tile ? QListView::LeftToRight : QListView::TopToBottom);
    list->setWrapping(tile);
    list->setResizeMode(QListView::Adjust);
    // setViewMode also turns drag and drop on or off to suit the mode, so the panel's own settings
    // are made again after each switch.
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setDropIndicatorShown(false);
    // Tiles sit in fixed cells; the empty size turns the grid off, and list rows then take the
    // size the delegate gives them.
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
        // Keeps the id and not the item pointer, as the row may have been deleted by the time this
        // runs.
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
    // Set only on a real change, since this is called often and most calls leave the value as it
    // is.
    if (list->uniformItemSizes() != uniform)
        list->setUniformItemSizes(uniform);
}

// Builds the list for the active playlist from nothing and restores the selection remembered for
// it. The rows are created empty and fill themselves when needed, so a long playlist costs little
// here. Used at the start and whenever single-row updates would not do.
void PlaylistPanel::reloadItems()
{
    // No edit is pending for the new rows, so a click on the clip selected below asks for an edit
    // again.
    pendingEditItemId = 0;
    if (!model)
        return;
    const int active = model->activePlaylistNumber();
    crossfadeCheckBox->setChecked(model->isManualCrossfadeEnabled(active));
    crossfadeDurationSpinBox->setValue(double(model->manualCrossfadeDurationMs()) / 1000.0);
    // setChecked sends no signal if the box already has the right state, so the duration is set
    // here in either case and not left to handleCrossfadeToggled.
    crossfadeDurationControl->setEnabled(crossfadeCheckBox->isChecked());
    const quint64 remembered = rememberedSelection.value(active, 0);
    {
        // Clearing and selecting would each run handleSelectionChanged, which could overwrite the
        // remembered selection with 0 and start a SelectItem operation. The updates it would make
        // follow once below.
        const QSignalBlocker blocker(list);
        // Deletes the items, so the pointers in the map are dead until the next line clears it.
        // Nothing may look up a row in between.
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
    actionStates->updateActionButtons();
    emit selectionChanged();
    followOnAirItem();
    visibleFirst->schedule();
}

// Shows what the store has for the clip and asks it for the thumbnail. The request is made even
// for a row that waits for its fill; thumbnailChanged leads back here when a picture arrives.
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

    messages->warnInterlaced(*record, thumbnailStore->frameRateText(itemId));
}

void PlaylistPanel::syncPlaylistNameEdit()
{
    if (!model)
        return;
    const QString name = model->playlistName(model->activePlaylistNumber());
    if (nameEdit->text() != name)
        nameEdit->setText(name);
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

// A row waiting for its fill is left out, because fillListItem writes the state itself when the
// row is needed.
void PlaylistPanel::refreshItemState(quint64 itemId)
{
    QListWidgetItem* item = listItemsById.value(itemId);
    if (!item || !model || isFillPending(item))
        return;
    rowRoles->writeState(item, itemId);
}

// Refreshes the rows from firstRow to lastRow, both counted from 0; a negative lastRow means to
// the end. With 10 rows, 3 and -1 give 3 to 9. A first row beyond the end, as after removing the
// last clip, is clamped to the last row.
void PlaylistPanel::refreshItemRows(int firstRow, int lastRow)
{
    const int count = list->count();
    if (count == 0)
        return;
    const int first = std::clamp(firstRow, 0, count - 1);
    const int last = lastRow < 0 ? count - 1 : std::clamp(lastRow, first, count - 1);
    // Once every row has been read (a screen reader reads them all), rewriting each shifted row
    // at once froze the window for 15 s while 2,000 clips were cleared: every removal rewrote all
    // rows below it. They are written when next painted or read instead.
    bool deferred = false;
    for (int row = first; row <= last; ++row) {
        QListWidgetItem* item = list->item(row);
        const quint64 itemId = item->data(ItemIdRole).toULongLong();
        // The call stands before the "||" on purpose: the other way round it would be skipped for
        // all rows after the first one deferred.
        deferred = fillAgainLater(item, itemId) || deferred;
        refreshItemData(itemId);  // a row waiting for its fill takes only its separator
    }
    // Deferring writes nothing, so the visible rows need this repaint to be read and filled; one
    // is enough for the whole range.
    if (deferred)
        list->viewport()->update();
}

void PlaylistPanel::reportSelectedItemError()
{
    messages->reportSelectedItemError(selectedItemId());
}
