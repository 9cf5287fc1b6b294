#include "controller/playlistcontrols.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "controller/actions/controlleractions.h"
#include "controller/playlistrefusals.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/widgets/playlistpanel.h"

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

PlaylistControls::PlaylistControls(const Services& services, QObject* parent)
    : QObject(parent)
    , operations(services.operations)
    , model(services.model)
    , panel(services.panel)
    , infoCenter(services.infoCenter)
{
}

void PlaylistControls::connectPlaylistControls()
{
    if (!operations || !model)
        return;
    bindActions();
    connectPanel();
}

bool PlaylistControls::refuseWhileOnAir(const char* textId) const
{
    return ::refuseWhileOnAir(model, infoCenter, textId);
}

bool PlaylistControls::duplicatePlaylistItem(quint64 itemId)
{
    const std::optional<PlaylistItem> clip = model->item(itemId);
    if (!clip || (panel && !panel->ensureItemReady(itemId, PlaylistItemAction::Copy)))
        return false;
    const quint64 copy = model->copyItemToPlaylist(itemId, clip->playlistNumber, clip->row);
    if (copy == 0)
        return false;
    // The copy keeps the clip's MULTI row: its OUT 2 and OUT 3 clips are copied and bound to it.
    for (int output : {2, 3}) {
        const int outputPlaylist = model->auxOutputPlaylist(output);
        const quint64 rowClip = outputPlaylist != 0 ? model->rowItemForOutput(output, itemId) : 0;
        if (rowClip == 0)
            continue;
        const quint64 rowCopy = model->copyItemToPlaylist(rowClip, outputPlaylist, model->itemCount(outputPlaylist));
        if (rowCopy != 0)
            model->setItemRowItem(rowCopy, copy);
    }
    if (clip->playlistNumber == model->activePlaylistNumber())
        invokeControllerAction(operations, Action::SelectItem, copy);
    return true;
}

void PlaylistControls::bindActions()
{
    operations->bind<qulonglong, int>(Action::MoveItem, this, [this](qulonglong itemId, int delta) {
        if (refuseWhileOnAir(QT_TRID_NOOP("playlist.on_air.no_move")))
            return false;
        return model->moveItemBy(itemId, delta);
    });
    operations->bind<qulonglong, int>(Action::MoveItemToRow, this, [this](qulonglong itemId, int row) {
        if (refuseWhileOnAir(QT_TRID_NOOP("playlist.on_air.no_move")))
            return false;
        return model->moveItem(itemId, row);
    });
    operations->bind<qulonglong, int, int, bool>(
        Action::TransferItem, this, [this](qulonglong itemId, int target, int row, bool copy) {
            // A clip never moves between the library and an ordinary playlist: that is a copy.
            if (const std::optional<PlaylistItem> clip = model->item(itemId)) {
                if (model->isLibraryPlaylist(target) != model->isLibraryPlaylist(clip->playlistNumber))
                    copy = true;
            }
            if (!copy) {
                if (refuseWhileOnAir(QT_TRID_NOOP("playlist.on_air.no_move")))
                    return false;
                return model->moveItemToPlaylist(itemId, target, row);
            }
            if (panel && !panel->ensureItemReady(itemId, PlaylistItemAction::Copy))
                return false;
            return model->copyItemToPlaylist(itemId, target, row) != 0;
        });
    operations->bind<qulonglong>(Action::DuplicateItem, this,
                                 [this](qulonglong itemId) { return duplicatePlaylistItem(itemId); });
    operations->bind<>(Action::DuplicateSelectedItem, this, [this]() {
        const quint64 selected = panel ? panel->selectedItemId() : 0;
        if (selected == 0)
            return Status::Rejected;
        return invokeControllerAction(operations, Action::DuplicateItem, selected).status == Status::Invoked
                   ? Status::Invoked
                   : Status::Rejected;
    });
}

// Each panel gesture becomes a request; its status is the handler's business to report.
void PlaylistControls::connectPanel()
{
    if (!panel)
        return;
    ControllerOperations* ops = operations;
    connect(panel, &PlaylistPanel::addRequested, ops, [ops] { ops->executeValue(Action::AddFilesDialog); });
    connect(panel, &PlaylistPanel::moveUpRequested, ops,
            [ops](quint64 id) { ops->executeValue(Action::MoveItem, qulonglong(id), -1); });
    connect(panel, &PlaylistPanel::moveDownRequested, ops,
            [ops](quint64 id) { ops->executeValue(Action::MoveItem, qulonglong(id), 1); });
    connect(panel, &PlaylistPanel::moveRequested, ops,
            [ops](quint64 id, int row) { ops->executeValue(Action::MoveItemToRow, qulonglong(id), row); });
    connect(panel, &PlaylistPanel::itemDropRequested, ops, [ops](quint64 id, int playlist, int row, bool copy) {
        ops->executeValue(Action::TransferItem, qulonglong(id), playlist, row, copy);
    });
    connect(panel, &PlaylistPanel::filesDropped, ops,
            [ops](const QStringList& paths) { ops->executeValue(Action::AddFiles, paths); });
    connect(panel, &PlaylistPanel::removeRequested, ops,
            [ops](quint64 id) { ops->executeValue(Action::RemoveItem, qulonglong(id)); });
    connect(panel, &PlaylistPanel::bulkOperationRequested, ops,
            [ops](PlaylistBulkOperation operation) { ops->executeValue(Action::PlaylistBulk, operation); });
    connect(model, &PlaylistModel::bulkUndoAvailableChanged, panel.data(), &PlaylistPanel::setBulkUndoAvailable);
}
