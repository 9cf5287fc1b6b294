#include "media/widgets/medialibrarypanel.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "media/playlistthumbnailstore.h"
#include "media/widgets/librarylist.h"
#include "media/widgets/scrollhintoverlay.h"
#include "playlist/playlistmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace plovis {

namespace {

constexpr char kViewModeKey[] = "mal/viewMode";

QIcon makeViewModeIcon(bool tiles)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD8, 0xDE, 0xE4));
    if (tiles) {
        for (const QPoint& corner : {QPoint(4, 4), QPoint(17, 4), QPoint(4, 17), QPoint(17, 17)})
            painter.drawRoundedRect(QRect(corner, QSize(11, 11)), 2, 2);
    } else {
        for (const int y : {6, 15, 24}) {
            painter.drawRect(QRect(4, y - 1, 5, 5));
            painter.drawRect(QRect(12, y, 16, 3));
        }
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QString formatLibraryDuration(qint64 ms)
{
    if (ms <= 0)
        return {};
    const qint64 s = ms / 1000;
    const qint64 m = s / 60;
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(m).arg(s - 60 * m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000)
        .arg(m % 60, 2, 10, QLatin1Char('0'))
        .arg(s - 60 * m, 2, 10, QLatin1Char('0'));
}

MediaLibraryPanel::MediaLibraryPanel(PlaylistModel* model_, PlaylistThumbnailStore* thumbnailStore_, QWidget* parent)
    : QWidget(parent)
    , model(model_)
    , thumbnailStore(thumbnailStore_)
{
    setObjectName(QStringLiteral("mediaLibraryPanel"));
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(uiScaled(8), uiScaled(6), uiScaled(8), uiScaled(6));
    layout->setSpacing(uiScaled(4));

    auto* header = new QHBoxLayout;
    header->setSpacing(uiScaled(4));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("mediaLibraryTitle"));
    // A fixed product label, never markup.
    titleLabel->setTextFormat(Qt::PlainText);
    thumbnailsButton = new QToolButton(this);
    thumbnailsButton->setObjectName(QStringLiteral("mediaLibraryThumbnails"));
    listButton = new QToolButton(this);
    listButton->setObjectName(QStringLiteral("mediaLibraryList"));
    addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("mediaLibraryAdd"));
    addButton->setText(QStringLiteral("+"));
    for (QToolButton* button : {thumbnailsButton, listButton, addButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
    thumbnailsButton->setIcon(makeViewModeIcon(true));
    listButton->setIcon(makeViewModeIcon(false));
    for (QToolButton* button : {thumbnailsButton, listButton}) {
        button->setIconSize(uiScaledSize(14, 14));
        button->setCheckable(true);
    }
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(thumbnailsButton);
    header->addWidget(listButton);
    header->addWidget(addButton);
    layout->addLayout(header);

    list = new LibraryList(this);
    list->setObjectName(QStringLiteral("mediaLibraryList"));
    list->setItemDelegate(new LibraryDelegate(list));
    new LibraryGridFitter(list);
    list->setMouseTracking(true);
    list->setStyleSheet(QStringLiteral(
        "QListWidget { background: #15191E; border: 1px solid #2A3038; } "
        "QListWidget::item { padding: 0px; margin: 0px; border: none; background: transparent; }"));
    list->setMinimumHeight(uiScaled(120));
    installScrollHint(list);
    layout->addWidget(list, 1);

    emptyLabel = new QLabel(list->viewport());
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyLabel->setStyleSheet(QStringLiteral("color: #7D8590;"));

    takeButton = new QPushButton(QStringLiteral("TAKE"), this);
    takeButton->setObjectName(QStringLiteral("mediaLibraryTakeButton"));
    takeButton->setFocusPolicy(Qt::NoFocus);
    takeButton->setMinimumHeight(uiScaled(30));
    layout->addWidget(takeButton);

    list->itemDropHandler = [this](quint64 itemId) { emit playlistItemDropped(itemId); };
    list->filesDropHandler = [this](const QStringList& paths) { emit filesDropped(paths); };
    list->contextMenuHandler = [this](const QPoint& globalPos) { showContextMenu(globalPos); };

    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item)
            emit editRequested(item->data(LibraryItemIdRole).toULongLong());
    });
    connect(list, &QListWidget::currentItemChanged, this, [this] { updateTakeButton(); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { updateTakeButton(); });
    connect(thumbnailsButton, &QToolButton::clicked, this, [this] { setViewMode(0); });
    connect(listButton, &QToolButton::clicked, this, [this] { setViewMode(1); });
    connect(addButton, &QToolButton::clicked, this, [this] { emit addFilesRequested(); });
    connect(takeButton, &QPushButton::clicked, this, [this] { onTakeClicked(); });

    if (model) {
        const auto schedule = [this] { scheduleRebuild(); };
        connect(model, &PlaylistModel::itemAdded, this, schedule);
        connect(model, &PlaylistModel::itemRemoved, this, schedule);
        connect(model, &PlaylistModel::itemMoved, this, schedule);
        connect(model, &PlaylistModel::itemMovedToPlaylist, this, schedule);
        connect(model, &PlaylistModel::itemCopiedToPlaylist, this, schedule);
        connect(model, &PlaylistModel::itemReplaced, this, schedule);
        connect(model, &PlaylistModel::modelReset, this, schedule);
        connect(model, &PlaylistModel::playlistAdded, this, schedule);
        connect(model, &PlaylistModel::itemChanged, this, schedule);
        connect(model, &PlaylistModel::itemSettingsChanged, this, schedule);
        connect(model, &PlaylistModel::itemConversionStateChanged, this, schedule);
    }
    if (thumbnailStore) {
        connect(thumbnailStore, &PlaylistThumbnailStore::thumbnailChanged, this, [this](quint64 itemId) {
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem* item = list->item(row);
                if (item->data(LibraryItemIdRole).toULongLong() == itemId)
                    updateItem(item);
            }
        });
    }

    const QVariant stored = openSettingsFile()->value(QLatin1String(kViewModeKey));
    setViewMode(stored.toString() == QLatin1String("list") ? 1 : 0);
    retranslateUi();
    rebuildList();
}

MediaLibraryPanel::~MediaLibraryPanel() = default;

void MediaLibraryPanel::scheduleRebuild()
{
    if (refreshPending)
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending = false;
        rebuildList();
    });
}

void MediaLibraryPanel::rebuildList()
{
    const quint64 currentId = list->currentItem() ? list->currentItem()->data(LibraryItemIdRole).toULongLong() : 0;
    QListWidgetItem* remembered = nullptr;
    {
        const QSignalBlocker blocker(list);
        list->clear();
        const int library = model ? model->libraryPlaylistNumber() : 0;
        if (library != 0) {
            for (int row = 0; row < model->itemCount(library); ++row) {
                auto* item = new QListWidgetItem(list);
                const quint64 itemId = model->itemIdAt(library, row);
                item->setData(LibraryItemIdRole, QVariant::fromValue<quint64>(itemId));
                updateItem(item);
                if (currentId != 0 && itemId == currentId)
                    remembered = item;
            }
        }
        if (remembered) {
            list->setCurrentItem(remembered);
            remembered->setSelected(true);
        }
    }
    placeEmptyLabel();
    updateTakeButton();
}

void MediaLibraryPanel::placeEmptyLabel()
{
    emptyLabel->setVisible(list->count() == 0);
    emptyLabel->setGeometry(list->viewport()->rect().adjusted(uiScaled(8), 0, -uiScaled(8), 0));
}

void MediaLibraryPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEmptyLabel();
}

void MediaLibraryPanel::updateItem(QListWidgetItem* row)
{
    const quint64 itemId = row->data(LibraryItemIdRole).toULongLong();
    const std::optional<PlaylistItem> clip = model ? model->item(itemId) : std::nullopt;
    if (!clip)
        return;
    QString name = clip->displayName;
    if (name.isEmpty())
        name = QFileInfo(clip->filePath).fileName();
    QString duration;
    if (clip->settings.outPointMs) {
        duration = formatLibraryDuration(*clip->settings.outPointMs - clip->settings.inPointMs);
    } else if (thumbnailStore) {
        if (const std::optional<qint64> media = thumbnailStore->mediaDuration(itemId))
            duration = formatLibraryDuration(*media - clip->settings.inPointMs);
    }
    const bool offline = model->isItemOffline(itemId);
    const bool tiles = viewMode == 0;

    // Item texts are plain: a name from a document never reads as markup in the row or tooltip.
    row->setText(name);
    row->setData(LibraryDurationRole, duration);
    row->setData(LibraryThumbnailModeRole, tiles);
    row->setSizeHint(tiles ? uiScaledSize(124, 96) : QSize(uiScaled(200), uiScaled(34)));
    const QString tooltip = QStringLiteral("%1%2\n%3")
                                .arg(name, duration.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(duration),
                                     QDir::toNativeSeparators(clip->filePath));
    row->setToolTip(Qt::convertFromPlainText(tooltip, Qt::WhiteSpaceNormal));
    if (thumbnailStore) {
        // Every row of the library is shown: a thumbnail the store dropped is asked again.
        thumbnailStore->showThumbnail(itemId);
        const QPixmap thumbnail = thumbnailStore->thumbnail(itemId);
        if (!thumbnail.isNull())
            row->setIcon(QIcon(thumbnail));
    }
    row->setForeground(offline ? QBrush(QColor(0xE5, 0x48, 0x4D)) : QBrush());
    row->setData(LibraryOnAirRole, itemId != 0 && itemId == onAirItemId);
    row->setData(LibraryCueRole, itemId != 0 && itemId == pendingTakeItemId);
}

void MediaLibraryPanel::setViewMode(int mode)
{
    viewMode = mode;
    thumbnailsButton->setChecked(mode == 0);
    listButton->setChecked(mode == 1);
    if (mode != 0) {
        list->setViewMode(QListView::ListMode);
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(false);
        list->setMovement(QListView::Static);
        list->setGridSize(QSize());
        list->setUniformItemSizes(true);
        list->setSpacing(0);
    } else {
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        list->setSpacing(0);
        list->setUniformItemSizes(true);
        list->setGridSize(uiScaledSize(124, 96));
        fitLibraryGrid(list);
    }
    // setViewMode of QListView turns dragging and dropping back to its own defaults.
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    openSettingsFile()->setValue(QLatin1String(kViewModeKey),
                                 mode == 1 ? QStringLiteral("list") : QStringLiteral("thumbnails"));
    for (int row = 0; row < list->count(); ++row)
        updateItem(list->item(row));
}

void MediaLibraryPanel::setLibraryState(bool libraryOnAir_, quint64 onAirItemId_, quint64 pendingTakeItemId_)
{
    libraryOnAir = libraryOnAir_;
    onAirItemId = onAirItemId_;
    pendingTakeItemId = pendingTakeItemId_;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const quint64 itemId = item->data(LibraryItemIdRole).toULongLong();
        item->setData(LibraryOnAirRole, itemId == onAirItemId);
        item->setData(LibraryCueRole, itemId != 0 && itemId == pendingTakeItemId);
    }
    updateTakeButton();
}

quint64 MediaLibraryPanel::selectedItemId() const
{
    QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->data(LibraryItemIdRole).toULongLong() : 0;
}

void MediaLibraryPanel::updateTakeButton()
{
    const quint64 sel = selectedItemId();
    bool returnMode = false;
    bool enabled = false;
    if (libraryOnAir && (sel == 0 || sel == onAirItemId)) {
        returnMode = true;
        enabled = true;
    } else if (libraryOnAir) {
        enabled = pendingTakeItemId == 0;
    } else {
        enabled = sel != 0 && sel != onAirItemId && pendingTakeItemId == 0;
    }
    takeButton->setEnabled(enabled);
    takeButton->setText(returnMode ? QStringLiteral("RETURN") : QStringLiteral("TAKE"));
    takeButton->setToolTip(returnMode ? qtTrId("mal.return.tooltip") : qtTrId("mal.take.tooltip"));
    const QString state = returnMode ? QStringLiteral("return") : QStringLiteral("take");
    if (takeButton->property("malState").toString() != state) {
        takeButton->setProperty("malState", state);
        takeButton->setStyleSheet(returnMode
                                      ? QStringLiteral("QPushButton { background: #8E1F24; color: white; font-weight: bold; }")
                                      : QStringLiteral("QPushButton:enabled { background: #1F6F4A; color: white; font-weight: bold; }"));
        takeButton->style()->unpolish(takeButton);
        takeButton->style()->polish(takeButton);
    }
}

void MediaLibraryPanel::onTakeClicked()
{
    const quint64 sel = selectedItemId();
    if (libraryOnAir && (sel == 0 || sel == onAirItemId))
        emit returnRequested();
    else if (sel != 0)
        emit takeRequested(sel);
}

void MediaLibraryPanel::showContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mediaLibraryContextMenu"));
    const quint64 sel = selectedItemId();
    QAction* take = menu.addAction(QStringLiteral("TAKE"));
    take->setObjectName(QStringLiteral("mediaLibraryTakeAction"));
    take->setEnabled(sel != 0 && sel != onAirItemId);
    QAction* edit = menu.addAction(qtTrId("mal.context.edit"));
    edit->setObjectName(QStringLiteral("mediaLibraryEditAction"));
    edit->setEnabled(sel != 0);
    menu.addSeparator();
    QAction* add = menu.addAction(qtTrId("mal.context.add"));
    add->setObjectName(QStringLiteral("mediaLibraryAddAction"));
    QAction* remove = menu.addAction(qtTrId("mal.context.remove"));
    remove->setObjectName(QStringLiteral("mediaLibraryRemoveAction"));
    remove->setEnabled(sel != 0 && onAirItemId == 0);
    QAction* chosen = menu.exec(globalPos);
    if (chosen == take)
        emit takeRequested(sel);
    else if (chosen == edit)
        emit editRequested(sel);
    else if (chosen == add)
        emit addFilesRequested();
    else if (chosen == remove)
        emit removeRequested(sel);
}

void MediaLibraryPanel::retranslateUi()
{
    titleLabel->setText(QStringLiteral("Filler Content"));
    titleLabel->setToolTip(qtTrId("mal.title.tooltip"));
    thumbnailsButton->setToolTip(qtTrId("mal.view.thumbnails"));
    listButton->setToolTip(qtTrId("mal.view.list"));
    addButton->setToolTip(qtTrId("mal.context.add"));
    emptyLabel->setText(qtTrId("mal.empty"));
    updateTakeButton();
}

} // namespace plovis
