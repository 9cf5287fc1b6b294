#include "controller/medialibraryintegration.h"

#include "controller/actions/controlleractions.h"
#include "controller/clipinfopanel.h"
#include "controller/controllerlog.h"
#include "controller/mediaintake.h"
#include "media/widgets/medialibrarypanel.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "sync/runtime/syncruntime.h"

#include <QAction>
#include <QMenu>

using Action = ControllerOperations::Action;

bool runLibraryRequestWithoutSync(ProgramPlayoutController* controller, quint64 itemId)
{
    if (!controller)
        return false;
    return itemId != 0 ? controller->takeFillerItem(itemId) : controller->returnFromFiller();
}

MediaLibraryIntegration::MediaLibraryIntegration(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

MediaLibraryIntegration::~MediaLibraryIntegration() = default;

plovis::MediaLibraryPanel* MediaLibraryIntegration::panel() const
{
    return mediaLibraryPanel;
}

void MediaLibraryIntegration::setupMediaLibrary()
{
    PlaylistModel* model = services.model;
    if (!model || mediaLibraryPanel)
        return;
    model->enableLibraryPlaylist();
    mediaLibraryPanel = new plovis::MediaLibraryPanel(
        model, services.playlistPanel ? services.playlistPanel->thumbnails() : nullptr, services.programPanel.data());
    plovis::MediaLibraryPanel* panel = mediaLibraryPanel;
    if (services.programPanel)
        services.programPanel->setMediaLibraryPanel(panel);

    // Through the sync runtime when there is one; otherwise straight to the playout controller.
    connect(panel, &plovis::MediaLibraryPanel::takeRequested, this, [this](quint64 itemId) {
        if (plovis::sync::SyncRuntime* sync = services.syncRuntime ? services.syncRuntime() : nullptr)
            sync->libraryTake(itemId);
        else
            runLibraryRequestWithoutSync(services.playout ? services.playout() : nullptr, itemId);
    });
    connect(panel, &plovis::MediaLibraryPanel::returnRequested, this, [this] {
        if (plovis::sync::SyncRuntime* sync = services.syncRuntime ? services.syncRuntime() : nullptr)
            sync->libraryReturn();
        else
            runLibraryRequestWithoutSync(services.playout ? services.playout() : nullptr, 0);
    });
    connect(panel, &plovis::MediaLibraryPanel::editRequested, this, [this](quint64 itemId) { loadInEdit(itemId); });
    connect(panel, &plovis::MediaLibraryPanel::filesDropped, this, [this](const QStringList& paths) {
        const int library = services.model ? services.model->libraryPlaylistNumber() : 0;
        if (library != 0 && services.intake)
            services.intake->addMediaFiles(paths, true, library);
    });
    connect(panel, &plovis::MediaLibraryPanel::addFilesRequested, this, [this] { showLibraryAddFilesDialog(); });
    connect(panel, &plovis::MediaLibraryPanel::playlistItemDropped, this,
            [this](quint64 itemId) { copyToLibrary(itemId); });
    if (services.playlistPanel) {
        services.playlistPanel->setAddToLibraryHandler(
            [this](QMenu* menu, quint64 itemId) { extendPlaylistContextMenu(menu, itemId); });
    }
    connect(panel, &plovis::MediaLibraryPanel::removeRequested, this,
            [this](quint64 itemId) { removeFromLibrary(itemId); });

    if (ProgramPlayoutController* controller = services.playout ? services.playout() : nullptr)
        connect(controller, &ProgramPlayoutController::libraryStateChanged, this, [this] { updateLibraryState(); });
    connect(model, &PlaylistModel::onAirStateChanged, this, [this] { updateLibraryState(); });
    connect(model, &PlaylistModel::modelReset, this, [this] { updateLibraryState(); });
    updateLibraryState();
}

void MediaLibraryIntegration::updateLibraryState()
{
    if (!mediaLibraryPanel || !services.model)
        return;
    ProgramPlayoutController* controller = services.playout ? services.playout() : nullptr;
    mediaLibraryPanel->setLibraryState(controller && controller->isOnAirFromFillerLibrary(),
                                       services.model->onAirItemId(),
                                       controller ? controller->pendingLibraryTakeItemId() : 0);
}

void MediaLibraryIntegration::showLibraryAddFilesDialog()
{
    if (services.intake)
        services.intake->showLibraryAddFilesDialog();
}

void MediaLibraryIntegration::extendPlaylistContextMenu(QMenu* menu, quint64 itemId)
{
    if (!menu || !services.model)
        return;
    if (plovis::MultiOutputWindow* window = services.multiOutputWindow ? services.multiOutputWindow() : nullptr)
        window->buildPlaylistMultiOutputMenu(menu, itemId);
    const std::optional<PlaylistItem> item = services.model->item(itemId);
    if (!item || services.model->libraryPlaylistNumber() == 0 || item->sourceType != PlaylistSourceType::File)
        return;
    menu->addSeparator();
    QAction* add = menu->addAction(qtTrId("mal.context.add_row"));
    add->setObjectName(QStringLiteral("playlistAddToMalAction"));
    connect(add, &QAction::triggered, this, [this, itemId] { copyToLibrary(itemId); });
}

void MediaLibraryIntegration::copyToLibrary(quint64 itemId)
{
    const int library = services.model ? services.model->libraryPlaylistNumber() : 0;
    if (library == 0 || !services.operations)
        return;
    services.operations->executeValue(Action::TransferItem, qulonglong(itemId), library,
                                      services.model->itemCount(library), true);
}

void MediaLibraryIntegration::removeFromLibrary(quint64 itemId)
{
    const QString name = clipDisplayName(services.model, itemId);
    const bool confirmed = services.confirmRemoval ? services.confirmRemoval(name)
                                                   : confirmClipRemoval(services.controllerWindow.data(), name, true);
    if (confirmed)
        invokeControllerAction(services.operations, Action::RemoveItem, itemId);
}

void MediaLibraryIntegration::loadInEdit(quint64 itemId)
{
    qCInfo(lcController, "MAL EDIT requested item=%llu", qulonglong(itemId));
    if (services.loadInEdit)
        services.loadInEdit(itemId);
}

void MediaLibraryIntegration::retranslate()
{
    if (mediaLibraryPanel)
        mediaLibraryPanel->retranslateUi();
}
