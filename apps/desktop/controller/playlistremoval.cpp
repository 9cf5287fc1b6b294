#include "controller/playlistremoval.h"

#include "controller/playlistrefusals.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "edit/editunloader.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"

using Action = ControllerOperations::Action;

namespace {

const QString kPlaylistSource = QStringLiteral("PLAYLIST");

QList<quint64> playlistItemIds(const PlaylistModel& model, int playlistNumber)
{
    QList<quint64> ids;
    const int count = model.itemCount(playlistNumber);
    ids.reserve(count);
    for (int row = 0; row < count; ++row)
        ids.append(model.itemIdAt(playlistNumber, row));
    return ids;
}

std::optional<PlaylistPlaybackPreset> presetOf(PlaylistBulkOperation operation)
{
    switch (operation) {
    case PlaylistBulkOperation::PlayOnce:
        return PlaylistPlaybackPreset::PlayOnce;
    case PlaylistBulkOperation::RepeatAll:
        return PlaylistPlaybackPreset::RepeatAll;
    case PlaylistBulkOperation::Shuffle:
        return PlaylistPlaybackPreset::Shuffle;
    case PlaylistBulkOperation::SetAllStartToPlay:
        return PlaylistPlaybackPreset::StartAllWithPlay;
    case PlaylistBulkOperation::ClearPlaylist:
    case PlaylistBulkOperation::Undo:
    case PlaylistBulkOperation::DeletePlaylist:
        break;
    }
    return std::nullopt;
}

bool isKnownOperation(PlaylistBulkOperation operation)
{
    const auto value = static_cast<qint32>(operation);
    return value >= static_cast<qint32>(PlaylistBulkOperation::PlayOnce)
        && value <= static_cast<qint32>(PlaylistBulkOperation::SetAllStartToPlay);
}

} // namespace

PlaylistRemoval::PlaylistRemoval(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

PlaylistRemoval::~PlaylistRemoval() = default;

void PlaylistRemoval::bindActions()
{
    if (!services.operations)
        return;
    services.operations->bind<qulonglong>(Action::RemoveItem, this,
                                          [this](qulonglong itemId) { return removePlaylistItem(itemId); });
    services.operations->bind<PlaylistBulkOperation>(
        Action::PlaylistBulk, this, [this](PlaylistBulkOperation operation) { applyPlaylistBulkOperation(operation); });
}

bool PlaylistRemoval::servicesPresent() const
{
    return services.model && services.edit && services.playout;
}

bool PlaylistRemoval::importsPending() const
{
    return services.mediaImportsPending && services.mediaImportsPending();
}

void PlaylistRemoval::warn(const char* textId)
{
    if (services.infoCenter)
        services.infoCenter->showWarning(kPlaylistSource, LocalizedText(textId));
}

bool PlaylistRemoval::removePlaylistItem(quint64 itemId)
{
    if (!servicesPresent() || refuseWhileOnAir(services.model, services.infoCenter, "playlist.on_air.no_remove"))
        return false;
    if (!services.playout->canDeleteClip(itemId))
        return false;
    // EDIT still unloading the clip: the removal comes back then, and checks everything again.
    const bool waits = services.edit->requestUnload(itemId, [self = QPointer<PlaylistRemoval>(this), itemId] {
        if (self)
            self->removePlaylistItem(itemId);
    });
    if (waits)
        return false;
    if (!services.edit->unloadItem(itemId) || !services.playout->releaseClipForDeletion(itemId))
        return false;
    return services.model->removeItem(itemId);
}

PlaylistRemoval::RemovalRun PlaylistRemoval::removeAll(int playlistNumber)
{
    RemovalRun run;
    if (!servicesPresent())
        return run;
    // Every check passes for every clip before the first one goes.
    const QList<quint64> ids = playlistItemIds(*services.model, playlistNumber);
    for (quint64 id : ids) {
        if (!services.playout->canDeleteClip(id))
            return run;
    }
    for (quint64 id : ids) {
        if (!services.edit->unloadItem(id))
            return run;
    }
    for (quint64 id : ids) {
        if (!services.playout->releaseClipForDeletion(id))
            return run;
    }
    for (quint64 id : ids) {
        if (!services.model->removeItem(id))
            return run;
        ++run.removed;
    }
    run.complete = true;
    return run;
}

bool PlaylistRemoval::removeAllPlaylistItems(int playlistNumber)
{
    return removeAll(playlistNumber).complete;
}

bool PlaylistRemoval::clearOrDelete(PlaylistBulkOperation operation, int playlistNumber,
                                    const PlaylistDocument& before)
{
    const RemovalRun run = removeAll(playlistNumber);
    bool succeeded = run.complete;
    if (succeeded && operation == PlaylistBulkOperation::DeletePlaylist)
        succeeded = services.model->removePlaylist(playlistNumber);
    // Clips removed before a refusal stay removed; the undo can still bring them back.
    if (succeeded || run.removed > 0)
        services.model->captureBulkUndo(before, playlistNumber);
    return succeeded;
}

void PlaylistRemoval::resumeClearOrDelete(PlaylistBulkOperation operation, int playlistNumber)
{
    if (!servicesPresent() || importsPending())
        return;
    if (operation == PlaylistBulkOperation::DeletePlaylist && services.model->regularPlaylistCount() < 2)
        return;
    clearOrDelete(operation, playlistNumber, services.model->toDocument());
}

void PlaylistRemoval::applyPlaylistBulkOperation(PlaylistBulkOperation operation)
{
    if (!servicesPresent() || !services.panel)
        return;
    if (operation == PlaylistBulkOperation::Undo) {
        undoPlaylistBulkOperation();
        return;
    }
    if (!isKnownOperation(operation)) {
        warn("playlist.bulk.failed");
        return;
    }
    if (importsPending()) {
        warn("playlist.bulk.pending_imports");
        return;
    }
    PlaylistModel* model = services.model;
    const bool removes =
        operation == PlaylistBulkOperation::ClearPlaylist || operation == PlaylistBulkOperation::DeletePlaylist;
    if (removes) {
        if (refuseWhileOnAir(model, services.infoCenter, "playlist.on_air.no_remove"))
            return;
    } else if (operation != PlaylistBulkOperation::SetAllStartToPlay
               && refuseWhileOnAir(model, services.infoCenter, "playlist.on_air.no_bulk")) {
        return;
    }

    const int playlistNumber = model->activePlaylistNumber();
    const PlaylistDocument before = model->toDocument();
    if (operation == PlaylistBulkOperation::DeletePlaylist && model->regularPlaylistCount() < 2)
        return;

    if (removes) {
        const QList<quint64> ids = playlistItemIds(*model, playlistNumber);
        for (quint64 id : ids) {
            if (!services.playout->canDeleteClip(id))
                return;
        }
        const auto resume = [self = QPointer<PlaylistRemoval>(this), operation, playlistNumber] {
            if (self)
                self->resumeClearOrDelete(operation, playlistNumber);
        };
        for (quint64 id : ids) {
            if (services.edit->requestUnload(id, resume))
                return;
        }
        // A failed clear or delete has been reported by the part that refused.
        clearOrDelete(operation, playlistNumber, before);
        return;
    }

    if (model->applyPlaybackPreset(playlistNumber, *presetOf(operation)))
        model->captureBulkUndo(before, playlistNumber);
    else
        warn("playlist.bulk.failed");
}

void PlaylistRemoval::undoPlaylistBulkOperation()
{
    PlaylistModel* model = services.model;
    if (!model)
        return;
    if (!model->isBulkUndoAvailable()) {
        if (services.panel)
            services.panel->setBulkUndoAvailable(false);
        return;
    }
    if (importsPending()) {
        warn("playlist.bulk.pending_imports");
        return;
    }
    if (model->onAirItemId() != 0 || model->dskItemId() != 0) {
        warn("playlist.bulk.undo.playout_active");
        return;
    }
    QString error;
    bool keptLaterChanges = false;
    if (!model->undoBulkOperation(&error, &keptLaterChanges)) {
        if (services.infoCenter)
            services.infoCenter->showError(kPlaylistSource, LocalizedText("playlist.bulk.undo.failed"), error);
        return;
    }
    if (keptLaterChanges && services.infoCenter)
        services.infoCenter->showSuccess(kPlaylistSource, LocalizedText("playlist.bulk.undo.kept_later_changes"));
}
