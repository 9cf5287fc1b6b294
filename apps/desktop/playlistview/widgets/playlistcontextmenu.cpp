#include "playlistview/widgets/playlistcontextmenu.h"

#include "controller/actions/controlleractions.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/widgets/playlistmapdialog.h"
#include "playlistview/widgets/rowpainting.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>

#include <memory>

using Action = ControllerOperations::Action;

namespace {

QVariant clipArgument(quint64 itemId)
{
    return QVariant::fromValue<qulonglong>(itemId);
}

QAction* addCheckable(QMenu* menu, const QString& text, const QString& objectName, bool checked)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

PlaylistContextMenu::PlaylistContextMenu(PlaylistModel* model, PlaylistItemOperations* itemOperations,
                                         ControllerOperations* operations, QWidget* panel)
    : QObject(panel)
    , model(model)
    , itemOperations(itemOperations)
    , operations(operations)
    , panel(panel)
{
}

void PlaylistContextMenu::addModeMenus(QMenu* menu, quint64 itemId, bool enabled)
{
    const PlaylistItemSettings settings = model->item(itemId)->settings;
    const auto request = [this](Action action, QVariantList arguments) {
        if (operations)
            operations->execute(action, arguments);
    };

    QMenu* start = menu->addMenu(qtTrId("playlist.map.start_mode"));
    start->setObjectName(QStringLiteral("playlistItemStartModeMenu"));
    start->setEnabled(enabled);
    auto* startGroup = new QActionGroup(start);
    for (int mode = 0; mode <= 1; ++mode) {
        QAction* action = addCheckable(start, playlist_view::startModeName(mode),
                                       QStringLiteral("playlistItemStartModeAction%1").arg(mode),
                                       static_cast<int>(settings.startMode) == mode);
        startGroup->addAction(action);
        connect(action, &QAction::triggered, this, [request, itemId, mode] {
            request(Action::SetItemStartMode, {clipArgument(itemId), QVariant::fromValue(PlaylistStartMode(mode))});
        });
    }
    start->addSeparator();
    QAction* fadeIn = addCheckable(start, qtTrId("edit.fade_in"), QStringLiteral("playlistItemFadeInAction"),
                                   settings.fadeIn.enabled);
    connect(fadeIn, &QAction::triggered, this, [request, itemId](bool on) {
        request(Action::SetItemFadeInEnabled, {clipArgument(itemId), on});
    });

    QMenu* end = menu->addMenu(qtTrId("playlist.map.end_mode"));
    end->setObjectName(QStringLiteral("playlistItemEndModeMenu"));
    end->setEnabled(enabled);
    auto* endGroup = new QActionGroup(end);
    // GOTO and its target are set in EDIT only.
    for (int mode = 0; mode <= 3; ++mode) {
        QAction* action = addCheckable(end, playlist_view::endModeName(mode),
                                       QStringLiteral("playlistItemEndModeAction%1").arg(mode),
                                       static_cast<int>(settings.endMode) == mode);
        endGroup->addAction(action);
        connect(action, &QAction::triggered, this, [request, itemId, mode] {
            request(Action::SetItemEndMode, {clipArgument(itemId), QVariant::fromValue(PlaylistEndMode(mode))});
        });
    }
    end->addSeparator();
    QAction* fadeOut = addCheckable(end, qtTrId("edit.fade_out"), QStringLiteral("playlistItemFadeOutAction"),
                                    settings.fadeOut.enabled);
    connect(fadeOut, &QAction::triggered, this, [request, itemId](bool on) {
        request(Action::SetItemFadeOutEnabled, {clipArgument(itemId), on});
    });
    QAction* crossfade = addCheckable(end, qtTrId("edit.end_crossfade"), QStringLiteral("playlistItemEndCrossfadeAction"),
                                      settings.endCrossfade.enabled);
    connect(crossfade, &QAction::triggered, this, [request, itemId](bool on) {
        request(Action::SetItemEndCrossfadeEnabled, {clipArgument(itemId), on});
    });
}

void PlaylistContextMenu::showItemContextMenu(quint64 itemId, const QPoint& globalPos)
{
    const std::optional<PlaylistItem> item = model ? model->item(itemId) : std::nullopt;
    if (!item)
        return;
    const std::unique_ptr<QMenu> menu = std::make_unique<QMenu>(panel);
    menu->setObjectName(QStringLiteral("playlistItemContextMenu"));
    if (multiRowMenuHandler)
        multiRowMenuHandler(menu.get(), itemId);

    const bool locked = model->isItemSettingsLocked(itemId);
    addModeMenus(menu.get(), itemId, !locked && !model->isItemAnalyzing(itemId));
    menu->addSeparator();

    QAction* copy = menu->addAction(qtTrId("playlist.context.copy_state"));
    copy->setObjectName(QStringLiteral("playlistItemCopyStateAction"));
    connect(copy, &QAction::triggered, this, [this, itemId] { invokeControllerAction(operations, Action::CopyItemState, itemId); });
    QAction* paste = menu->addAction(qtTrId("playlist.context.paste_state"));
    paste->setObjectName(QStringLiteral("playlistItemPasteStateAction"));
    paste->setEnabled(itemOperations && itemOperations->hasCopiedState() && !locked);
    connect(paste, &QAction::triggered, this,
            [this, itemId] { invokeControllerAction(operations, Action::PasteItemState, itemId); });
    QAction* duplicate = menu->addAction(qtTrId("playlist.context.duplicate"));
    duplicate->setObjectName(QStringLiteral("playlistItemDuplicateAction"));
    connect(duplicate, &QAction::triggered, this,
            [this, itemId] { invokeControllerAction(operations, Action::DuplicateItem, itemId); });
    QAction* remove = menu->addAction(qtTrId("playlist.context.remove"));
    remove->setObjectName(QStringLiteral("playlistItemRemoveAction"));
    remove->setEnabled(model->onAirItemId() == 0);
    connect(remove, &QAction::triggered, this, [this, itemId] { confirmAndRemove(itemId); });
    menu->addSeparator();

    QAction* rename = menu->addAction(qtTrId("playlist.context.rename"));
    rename->setObjectName(QStringLiteral("playlistItemRenameAction"));
    QMenu* colours = menu->addMenu(qtTrId("playlist.context.color"));
    colours->setObjectName(QStringLiteral("playlistItemColorMenu"));
    for (int colour = 0; colour <= 4; ++colour) {
        QAction* action = addCheckable(colours, playlist_view::itemColorDisplayText(colour),
                                       QStringLiteral("playlistItemColorAction%1").arg(colour),
                                       static_cast<int>(item->color) == colour);
        action->setIcon(playlist_view::itemColorIcon(colour));
        action->setProperty("playlistItemColor", colour);
    }
    menu->addSeparator();
    QAction* separator = addCheckable(menu.get(), qtTrId("playlist.context.separator_below"),
                                      QStringLiteral("playlistItemSeparatorBelowAction"), item->separatorBelow);
    menu->addSeparator();
    QAction* map = menu->addAction(qtTrId("playlist.context.map"));
    map->setObjectName(QStringLiteral("playlistItemMapAction"));
    if (addToLibraryHandler)
        addToLibraryHandler(menu.get(), itemId);

    QAction* chosen = menuRunner ? menuRunner(menu.get(), globalPos) : menu->exec(globalPos);
    carryOut(chosen, itemId, rename, separator, map);
}

void PlaylistContextMenu::carryOut(QAction* chosen, quint64 itemId, QAction* rename, QAction* separator, QAction* map)
{
    if (!chosen)
        return;
    if (chosen == rename) {
        showRenameDialog(itemId);
    } else if (chosen == separator) {
        if (operations)
            operations->execute(Action::SetItemSeparatorBelow, {clipArgument(itemId), separator->isChecked()});
    } else if (chosen == map) {
        showPlaylistMapDialog(itemId);
    } else if (const QVariant colour = chosen->property("playlistItemColor"); colour.isValid()) {
        if (operations)
            operations->execute(Action::SetItemColor,
                                {clipArgument(itemId), QVariant::fromValue(PlaylistItemColor(colour.toInt()))});
    }
}

void PlaylistContextMenu::confirmAndRemove(quint64 itemId)
{
    // The menu ran a nested event loop: the clip may have changed or gone meanwhile.
    const std::optional<PlaylistItem> item = model->item(itemId);
    QString name;
    if (item)
        name = item->displayName.isEmpty() ? QFileInfo(item->filePath).fileName() : item->displayName;
    if (confirmClipRemoval(panel, name, false))
        invokeControllerAction(operations, Action::RemoveItem, itemId);
}

void PlaylistContextMenu::showRenameDialog(quint64 itemId)
{
    const std::optional<PlaylistItem> item = model ? model->item(itemId) : std::nullopt;
    if (!item)
        return;
    bool accepted = false;
    const QString text = QInputDialog::getText(panel, qtTrId("playlist.rename.title"), qtTrId("playlist.rename.label"),
                                               QLineEdit::Normal, item->displayName, &accepted);
    if (accepted && operations)
        operations->execute(Action::SetItemDisplayName, {clipArgument(itemId), text});
}

void PlaylistContextMenu::showPlaylistMapDialog(quint64 itemId)
{
    runPlaylistMapDialog(panel, model, itemId);
}
