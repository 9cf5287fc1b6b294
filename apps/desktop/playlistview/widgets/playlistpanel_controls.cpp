// The panel's widget tree, the handlers of its controls, its two timers and the application-wide
// key filter that turns Up/Down/Tab into clip selection.

#include "playlistview/widgets/playlistpanel.h"
#include "playlistview/widgets/playlistpanel_p.h"

#include "controller/actions/controlleractions.h"
#include "operations/controlleroperations.h"
#include "operations/operationsource.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/widgets/multirowheader.h"
#include "playlistview/widgets/playlistcontextmenu.h"
#include "playlistview/widgets/playlistviewcallbacks.h"
#include "playlistview/widgets/playlistitemdelegate.h"
#include "playlistview/widgets/playlistlistwidget.h"
#include "playlistview/widgets/playlistpanelclock.h"
#include "playlistview/widgets/playlistpanelkeyfilter.h"
#include "playlistview/widgets/playlistpanelrowroles.h"
#include "playlistview/widgets/playlisttabbar.h"
#include "playlistview/widgets/rowpainting.h"
#include "media/widgets/scrollhint.h"
#include "app/widgets/uimetrics.h"
#include "app/widgets/userinfobar.h"
#include "edit/widgets/panelstyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace playlist_view;

namespace {

QHBoxLayout* bareRow(int spacing)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        row->setSpacing(spacing);
    return row;
}

void setButtonRoleOff(QPushButton* button)
{
    button->setAutoDefault(false);
    button->setDefault(false);
}

} // namespace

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
    crossfadeDurationSpinBox->setRange(0.1, 60.0);
    crossfadeDurationSpinBox->setSingleStep(0.1);
    crossfadeDurationSpinBox->setValue(model ? double(model->manualCrossfadeDurationMs()) / 1000.0 : 1.0);
    crossfadeDurationSpinBox->setSuffix(QStringLiteral(" s"));
    crossfadeDurationSpinBox->setFixedSize(uiScaledSize(41, 24));
    crossfadeDurationSpinBox->setKeyboardTracking(false);
    const StepControlParts spin = createStepControl(crossfadeDurationSpinBox, QStringLiteral("playlistCrossfadeDuration"), this);
    crossfadeDurationControl = spin.control;
    crossfadeIncreaseButton = spin.increase;
    crossfadeDecreaseButton = spin.decrease;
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
    tabBar->ensurePolished();
    rebuildTabs();
    listViewButton->setObjectName(QStringLiteral("playlistListViewButton"));
    listViewButton->setIcon(viewModeIcon(false));
    tileViewButton->setObjectName(QStringLiteral("playlistTileViewButton"));
    tileViewButton->setIcon(viewModeIcon(true));
    for (QToolButton* button : {listViewButton, tileViewButton}) {
        button->setProperty("playlistViewModeButton", true);
        button->setCheckable(true);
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
    multiRowHeader->hide();
    root->addWidget(multiRowHeader);

    // 8. The clip list.
    list->setObjectName(QStringLiteral("playlistList"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->setDropIndicatorShown(false);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    installScrollHint(list);
    list->setIconSize(QSize(12, 12));
    list->setSpacing(3);
    list->setItemDelegate(createPlaylistItemDelegate(list));
    setTileView(false);
    root->addWidget(list, 1);

    // 9. Bottom row: hidden clip buttons and bulk controls.
    auto* bottomRow = bareRow(uiScaled(3));
    moveUpButton->setObjectName(QStringLiteral("playlistMoveUpButton"));
    moveDownButton->setObjectName(QStringLiteral("playlistMoveDownButton"));
    deleteButton->setObjectName(QStringLiteral("playlistDeleteButton"));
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

    buildMenu();
    setTabOrders();

    connect(bulkCombo, &QComboBox::currentIndexChanged, this, [this] { updateMenuActions(); });
    connect(bulkApplyButton, &QPushButton::clicked, this, [this] {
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
    connect(playlistMenu, &QMenu::aboutToShow, this, [this] { updateMenuActions(); });
    connect(autoNextCheckBox, &QCheckBox::toggled, this, &PlaylistPanel::autoNextToggled);

    clockRow->applySettings();
    clockRow->startTicking();
    repaintTimer = new QTimer(this);
    repaintTimer->setInterval(80);
    connect(repaintTimer, &QTimer::timeout, this, [this] {
        if (takeRepaintRequest() && list)
            list->viewport()->update();
    });
    repaintTimer->start();
    clockRow->update();
}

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
        if (operation == Op::PlayOnce || operation == Op::ClearPlaylist || operation == Op::Undo)
            playlistMenu->addSeparator();
        QAction* action = playlistMenu->addAction(QString());
        action->setData(int(operation));
        connect(action, &QAction::triggered, this, [this, operation] {
            const OperationSourceScope source("Menu");
            emit bulkOperationRequested(operation);
        });
    }
}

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

void PlaylistPanel::handleSelectionChanged()
{
    const quint64 selected = selectedItemId();
    if (!selectingFromOperation && selected != 0 && operations)
        invokeControllerAction(operations, ControllerOperations::Action::SelectItem, selected);
    if (model)
        rememberedSelection.insert(model->activePlaylistNumber(), selected);
    reportSelectedItemError();
    updateActionButtons();
    emit selectionChanged();
    applySelectToEdit(false);
}

void PlaylistPanel::handleItemClicked(QListWidgetItem* item)
{
    Q_UNUSED(item)
    applySelectToEdit(true);
}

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

void PlaylistPanel::handleOnAirClicked()
{
    if (onAirToggleMode && model && model->onAirItemId() != 0)
        emit offAirRequested();
    else
        emit onAirRequested();
}

void PlaylistPanel::handleCrossfadeToggled(bool checked)
{
    crossfadeDurationControl->setEnabled(checked);
    crossfadeDurationSpinBox->setEnabled(checked);
    crossfadeIncreaseButton->setEnabled(checked);
    crossfadeDecreaseButton->setEnabled(checked);
    if (model)
        model->setPlaylistManualCrossfade(model->activePlaylistNumber(), checked);
}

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
    // A refused move puts the tabs back in the model's order.
    if (model && !model->movePlaylist(tabBar->tabData(to).toInt(), to))
        rebuildTabs();
}

bool PlaylistPanel::shouldFollowOnAirItem() const
{
    if (!model || model->onAirItemId() == 0 || model->editItemId() != 0)
        return false;
    const std::optional<PlaylistItem> onAir = model->item(model->onAirItemId());
    return onAir && !model->isLibraryPlaylist(onAir->playlistNumber);
}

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
        list->doItemsLayout();
        list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    });
}

// Runs for every event of the application: the type is tested before anything else, so the
// cost for the events it does not want is one comparison chain.
bool PlaylistPanel::eventFilter(QObject* watched, QEvent* event)
{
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

// Every installed function holds the panel through a guarded pointer: once the panel is gone
// its actions answer Unavailable; from another thread WrongThread.
void PlaylistPanel::bindSelectionOperations()
{
    // Without a model there is nothing to select: the actions stay free for another control.
    if (!operations || !model)
        return;
    using Action = ControllerOperations::Action;
    using Status = ControllerOperations::Status;
    const QPointer<PlaylistPanel> self(this);
    const auto reachable = [self]() -> std::optional<Status> {
        if (!self)
            return Status::Unavailable;
        if (QThread::currentThread() != self->thread())
            return Status::WrongThread;
        return std::nullopt;
    };
    ControllerOperations* ops = operations;

    ops->setGuard<qulonglong>(Action::SelectItem, this, [self, reachable](qulonglong itemId) {
        if (const auto refused = reachable())
            return *refused;
        const std::optional<PlaylistItem> record = self->itemInfo(itemId);
        return record && record->playlistNumber == self->model->activePlaylistNumber() ? Status::Invoked
                                                                                        : Status::Rejected;
    });
    ops->bind<qulonglong>(Action::SelectItem, this, [self, reachable](qulonglong itemId) {
        if (const auto refused = reachable())
            return *refused;
        QListWidgetItem* item = self->listItemsById.value(itemId);
        if (!item)
            return Status::Rejected;
        const bool previous = self->selectingFromOperation;
        self->selectingFromOperation = true;
        self->list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        if (self)
            self->selectingFromOperation = previous;
        return self && self->selectedItemId() == itemId ? Status::Invoked : Status::Rejected;
    });

    ops->setGuard<int>(Action::SelectItemNumber, this, [self, reachable](int number) {
        if (const auto refused = reachable())
            return *refused;
        return number > 0 && number <= self->model->activeItemCount() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<int>(Action::SelectItemNumber, this, [self, reachable, ops](int number) {
        if (const auto refused = reachable())
            return *refused;
        const quint64 id = self->model->itemIdAt(self->model->activePlaylistNumber(), number - 1);
        return invokeControllerAction(ops, Action::SelectItem, id).status;
    });

    ops->setGuard<int>(Action::SelectRelativeItem, this, [self, reachable](int step) {
        if (const auto refused = reachable())
            return *refused;
        const quint64 id = self->relativeItemId(step);
        return id != 0 && id != self->selectedItemId() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<int>(Action::SelectRelativeItem, this, [self, reachable, ops](int step) {
        if (const auto refused = reachable())
            return *refused;
        return invokeControllerAction(ops, Action::SelectItem, self->relativeItemId(step)).status;
    });

    ops->setGuard<>(Action::RemoveSelectedItem, this, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->canRemoveSelectedItem() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<>(Action::RemoveSelectedItem, this, [self, reachable, ops]() {
        if (const auto refused = reachable())
            return *refused;
        return invokeControllerAction(ops, Action::RemoveItem, self->selectedItemId()).status;
    });

    ops->setGuard<PlaylistBulkOperation>(Action::PlaylistBulk, this, [self, reachable](PlaylistBulkOperation operation) {
        if (const auto refused = reachable())
            return *refused;
        return self->isBulkOperationAvailable(operation) ? Status::Invoked : Status::Rejected;
    });

    ops->bind<>(Action::CopySelectedState, this, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->copySelectedItemState() ? Status::Invoked : Status::Rejected;
    });
    ops->bind<>(Action::PasteSelectedState, this, [self, reachable]() {
        if (const auto refused = reachable())
            return *refused;
        return self->pasteSelectedItemState() ? Status::Invoked : Status::Rejected;
    });
}

quint64 PlaylistPanel::relativeItemId(int step) const
{
    if (!model || (step != -2 && step != -1 && step != 1 && step != 2))
        return 0;
    const int active = model->activePlaylistNumber();
    const int count = model->itemCount(active);
    if (count == 0)
        return 0;
    const std::optional<PlaylistItem> selected = itemInfo(selectedItemId());
    int index = 0;
    if (selected && selected->playlistNumber == active) {
        index = model->rowOfItem(selected->id) + (step < 0 ? -1 : 1);
        if (step == 2 || step == -2)
            index = (count + index) % count;
        else
            index = std::clamp(index, 0, count - 1);
    } else if (step == -2) {
        index = count - 1;
    }
    return model->itemIdAt(active, index);
}

bool PlaylistPanel::copySelectedItemState()
{
    const quint64 selected = selectedItemId();
    if (!itemOperations->ensureItemReady(selected, PlaylistItemAction::CopyState))
        return false;
    return itemOperations->copyItemState(selected);
}

bool PlaylistPanel::pasteSelectedItemState()
{
    const quint64 selected = selectedItemId();
    if (!itemOperations->ensureItemReady(selected, PlaylistItemAction::PasteState))
        return false;
    return itemOperations->pasteItemState(selected);
}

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
    callbacks.tileActivate = [this](quint64 itemId) {
        QListWidgetItem* item = listItemsById.value(itemId);
        if (!item)
            return;
        list->setCurrentItem(item);
        if (selectedItemId() == itemId)
            emit onAirRequested();
    };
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
        refreshItemRows(record->row - 1, -1);
        updateActionButtons();
    });
    connect(model, &PlaylistModel::itemRemoved, this, &PlaylistPanel::removeListItem);
    connect(model, &PlaylistModel::itemMoved, this, &PlaylistPanel::moveListItem);
    connect(model, &PlaylistModel::itemMovedToPlaylist, this,
            [this](quint64 itemId, int previousPlaylist, int, int currentPlaylist, int) {
                if (itemId == model->onAirItemId())
                    updateOnAirTab();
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
        updateActionButtons();
        list->viewport()->update();
        if (!model->isItemAnalyzing(itemId) && editActivationMode == 1 && pendingEditItemId == itemId
            && selectedItemId() == itemId)
            QTimer::singleShot(0, this, [this, itemId] { runDeferredEdit(itemId); });
    });
    connect(model, &PlaylistModel::countChanged, this, [this] { updateItemCount(); });
    connect(model, &PlaylistModel::onAirStateChanged, this, [this](quint64 previous, quint64 current) {
        if (previous != current) {
            setItemProgress(previous, 0.0);
            setItemProgress(current, 1.0);
        }
        refreshItemState(previous);
        refreshItemState(current);
        updateOnAirTab();
        reportSelectedItemError();
        updateActionButtons();
        followOnAirItem();
    });
    connect(model, &PlaylistModel::cueStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
        reportSelectedItemError();
        updateActionButtons();
    });
    connect(model, &PlaylistModel::dskStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
    });
    connect(model, &PlaylistModel::editStateChanged, this, [this](quint64 previous, quint64 current) {
        refreshItemState(previous);
        refreshItemState(current);
        if (current == 0)
            followOnAirItem();
    });
    connect(model, &PlaylistModel::playlistAdded, this, [this] {
        rebuildTabs();
        updateMenuActions();
    });
    connect(model, &PlaylistModel::playlistRemoved, this, [this](int playlistNumber) {
        rememberedSelection.remove(playlistNumber);
        rebuildTabs();
        updateMenuActions();
    });
    connect(model, &PlaylistModel::playlistNameChanged, this, &PlaylistPanel::applyPlaylistName);
    connect(model, &PlaylistModel::activePlaylistChanged, this, [this](int previous, int current) {
        rememberedSelection.insert(previous, selectedItemId());
        const int tab = tabIndexOfPlaylist(current);
        if (tab >= 0 && tab != tabBar->currentIndex()) {
            const QSignalBlocker blocker(tabBar);
            tabBar->setCurrentIndex(tab);
        }
        reloadItems();
    });
    connect(model, &PlaylistModel::modelReset, this, [this] {
        rememberedSelection.clear();
        rebuildTabs();
        reloadItems();
    });
}

void PlaylistPanel::followPlaylistOrder()
{
    const QSignalBlocker blocker(tabBar);
    int position = 0;
    for (const PlaylistInfo& info : model->playlists()) {
        if (info.library || info.auxOutput > 0)
            continue;
        const int tab = tabIndexOfPlaylist(info.number);
        if (tab >= 0 && tab != position)
            tabBar->moveTab(tab, position);
        ++position;
    }
    // The tab texts are positions: they follow the new order.
    for (int i = 0; i < tabBar->count(); ++i) {
        if (const int number = tabBar->tabData(i).toInt())
            tabBar->setTabText(i, QString::number(model->playlistPosition(number)));
    }
}

void PlaylistPanel::removeListItem(quint64 itemId, int previousRow)
{
    const quint64 previousSelection = selectedItemId();
    QListWidgetItem* item = listItemsById.take(itemId);
    if (!item)
        return;
    {
        const QSignalBlocker blocker(list);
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
    updateActionButtons();
    if (selectedItemId() != previousSelection) {
        if (model)
            rememberedSelection.insert(model->activePlaylistNumber(), selectedItemId());
        emit selectionChanged();
    }
}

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
            list->insertItem(std::clamp(currentRow, 0, list->count()), item);
        }
        if (QListWidgetItem* selected = listItemsById.value(previousSelection))
            list->setCurrentItem(selected);
    }
    refreshItemRows(std::min(previousRow, currentRow), std::max(previousRow, currentRow));
    updateActionButtons();
    list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void PlaylistPanel::applyPlaylistName(int playlistNumber, const QString& name)
{
    const int tab = tabIndexOfPlaylist(playlistNumber);
    if (tab >= 0) {
        const QString tip = name.isEmpty() ? qtTrId("playlist.default_name").arg(model->playlistPosition(playlistNumber))
                                           : name;
        tabBar->setTabToolTip(tab, plainTooltip(tip));
    }
    if (playlistNumber == model->activePlaylistNumber() && nameEdit->text() != name)
        nameEdit->setText(name);
}
