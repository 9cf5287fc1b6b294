#include "controller/projectsession.h"

#include "controller/controllerlog.h"
#include "controller/playlistrefusals.h"

#include "app/backgroundioqueue.h"
#include "app/localizedtext.h"
#include "app/projectfolders.h"
#include "app/widgets/dialogstylesheet.h"
#include "app/widgets/projectlauncherdialog.h"
#include "app/widgets/userinfocenter.h"
#include "edit/editunloader.h"
#include "playlist/playlistmodel.h"
#include "sync/runtime/syncruntime.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kRestoreRetryMs = 25;
const QString kProjectSource = QStringLiteral("PROJECT");
const QString kPlaylistSource = QStringLiteral("PLAYLIST");
const QString kChangedDuringRead =
    QStringLiteral("The playlist changed while the file was being read. Please import it again.");

const char* failureTextId(PlaylistRestoreSource source)
{
    switch (source) {
    case PlaylistRestoreSource::OpenProject:
    case PlaylistRestoreSource::NewProject:
        return QT_TRID_NOOP("project.open_failed");
    case PlaylistRestoreSource::PreviousSession:
        return QT_TRID_NOOP("playlist.restore_previous.failed");
    case PlaylistRestoreSource::Import:
        break;
    }
    return QT_TRID_NOOP("playlist.import.failed");
}

// The content compared for unsaved changes: switching playlists alone is no change.
PlaylistDocument comparableDocument(const PlaylistModel& model)
{
    PlaylistDocument document = model.toDocument();
    document.activePlaylistNumber = 0;
    return document;
}

// The manual crossfade settings change without a signal of the model; they are few, so they are
// compared as they stand.
QList<qint64> crossfadeSettingsOf(const PlaylistModel& model)
{
    QList<qint64> settings{model.manualCrossfadeDurationMs()};
    for (const PlaylistInfo& playlist : model.playlists())
        settings << playlist.number << (playlist.manualCrossfadeEnabled ? 1 : 0);
    return settings;
}

PlaylistDocument emptyProjectDocument()
{
    PlaylistDocument document;
    PlaylistInfo first;
    first.number = 1;
    document.playlists.append(first);
    document.activePlaylistNumber = 1;
    return document;
}

} // namespace

QString previousSessionFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("previous-session.json"));
}

ProjectSession::ProjectSession(Services services)
    : services(std::move(services))
{
    PlaylistModel* model = this->services.playlistModel;
    if (!model)
        return;
    // Every content change raises the revision; the title follows once per event-loop turn.
    const auto changed = [this] { contentChanged(true); };
    connect(model, &PlaylistModel::itemAdded, this, changed);
    connect(model, &PlaylistModel::itemRemoved, this, changed);
    connect(model, &PlaylistModel::itemMoved, this, changed);
    connect(model, &PlaylistModel::itemMovedToPlaylist, this, changed);
    connect(model, &PlaylistModel::itemChanged, this,
            [this](quint64 itemId) { contentChanged(!itemStandsAsSaved(itemId)); });
    connect(model, &PlaylistModel::playlistAdded, this, changed);
    connect(model, &PlaylistModel::playlistRemoved, this, changed);
    connect(model, &PlaylistModel::playlistNameChanged, this, changed);
    // Saved with the project, but no change of its clips for a read or the other PC.
    connect(model, &PlaylistModel::playlistOrderChanged, this, [this] {
        ++editRevision;
        scheduleTitleUpdate();
    });
    // Switching playlists alone is no unsaved change.
    connect(model, &PlaylistModel::activePlaylistChanged, this, [this] { contentChanged(false); });
    connect(model, &PlaylistModel::modelReset, this, changed);
    connect(model, &PlaylistModel::macrosChanged, this, changed);
    connect(model, &PlaylistModel::bulkUndoAvailableChanged, this, [this](bool available) {
        if (!available)
            recognizeSavedContent();
    });
}

ProjectSession::~ProjectSession()
{
    // A read still running stops early; its completion is dropped with the queue.
    if (restoreCancelFlag)
        restoreCancelFlag->store(true);
}

void ProjectSession::setSyncRuntime(plovis::sync::SyncRuntime* runtime)
{
    sync = runtime;
}

plovis::sync::SyncRuntime* ProjectSession::syncRuntime() const
{
    return sync.data();
}

bool ProjectSession::syncRefusesProjectChange() const
{
    return sync && !sync->allowProjectChange();
}

void ProjectSession::releaseProjectSendHold()
{
    startupRestoreSequence = 0;
    if (sync)
        sync->coordinator().setProjectSendHeld(false);
}

void ProjectSession::forgetProjectPath()
{
    projectPath_.clear();
    updateWindowTitle();
}

void ProjectSession::contentChanged(bool unsaved)
{
    ++playlistRevision;
    if (unsaved)
        ++editRevision;
    if (sync)
        sync->notifyProjectChanged();
    scheduleTitleUpdate();
}

void ProjectSession::scheduleTitleUpdate()
{
    if (titleUpdatePending)
        return;
    titleUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        titleUpdatePending = false;
        updateWindowTitle();
    });
}

QString ProjectSession::displayName() const
{
    if (projectPath_.isEmpty())
        return qtTrId("project.untitled");
    return projectNameFromPath(projectPath_);
}

// Asked after every edit, so it counts edits instead of exporting the document.
bool ProjectSession::hasUnsavedChanges() const
{
    const PlaylistModel* model = services.playlistModel;
    if (!model)
        return false;
    if (savedDocument)
        return editRevision != savedRevision || crossfadeSettingsOf(*model) != savedCrossfadeSettings;
    for (const PlaylistInfo& playlist : model->playlists()) {
        if (!model->isDedicatedPlaylist(playlist.number) && model->itemCount(playlist.number) > 0)
            return true;
    }
    return model->regularPlaylistCount() > 1;
}

void ProjectSession::rememberSavedDocument()
{
    if (!services.playlistModel)
        return;
    savedDocument = comparableDocument(*services.playlistModel);
    savedItemRows.clear();
    savedItemRows.reserve(savedDocument->items.size());
    for (qsizetype row = 0; row < savedDocument->items.size(); ++row)
        savedItemRows.insert(savedDocument->items.at(row).id, row);
    savedRevision = editRevision;
    savedCrossfadeSettings = crossfadeSettingsOf(*services.playlistModel);
}

bool ProjectSession::itemStandsAsSaved(quint64 itemId) const
{
    if (!services.playlistModel || !savedDocument || editRevision != savedRevision)
        return false;
    const auto row = savedItemRows.constFind(itemId);
    if (row == savedItemRows.cend())
        return false;
    const std::optional<PlaylistItem> item = services.playlistModel->item(itemId);
    return item && *item == savedDocument->items.at(*row);
}

// An undo may bring back exactly what was saved: compared once, not at every edit.
void ProjectSession::recognizeSavedContent()
{
    if (!services.playlistModel || !savedDocument || editRevision == savedRevision)
        return;
    if (comparableDocument(*services.playlistModel) == *savedDocument)
        savedRevision = editRevision;
}

void ProjectSession::updateWindowTitle()
{
    QWidget* window = services.controllerWindow;
    if (!window)
        return;
    QString name = projectPath_.isEmpty() ? qtTrId("project.untitled") : projectNameFromPath(projectPath_);
    if (projectAudioOnly_)
        name += QLatin1Char(' ') + qtTrId("project.audio_only_marker");
    const QString mark = hasUnsavedChanges() ? QStringLiteral(" *") : QString();
    window->setWindowTitle(QStringLiteral("%1 — %2%3").arg(qtTrId("window.controller.title"), name, mark));
}

void ProjectSession::setProjectAudioOnly(bool audioOnly)
{
    if (audioOnly == projectAudioOnly_)
        return;
    projectAudioOnly_ = audioOnly;
    qCInfo(lcController).noquote() << "PROJECT audioOnly=" + QString::fromLatin1(audioOnly ? "true" : "false");
    // Everything it suppresses follows through the composition root: the ON AIR panel, the extra
    // outputs, network video, the preview outputs, the View menu, an open settings dialog and the
    // switcher.
    if (services.audioOnlyChanged)
        services.audioOnlyChanged(audioOnly);
    updateWindowTitle();
    if (sync)
        sync->notifyProjectChanged();
}

bool ProjectSession::restorePlaylistFile(const QString& path, PlaylistRestoreSource source)
{
    if (refusedWhileMacroRuns())
        return false;
    if (isShuttingDown() || mediaImportsPending() || !services.ioQueue)
        return false;
    if (restoreCancelFlag)
        restoreCancelFlag->exchange(true);
    restoreCancelFlag = std::make_shared<std::atomic<bool>>(false);

    auto record = std::make_shared<PendingPlaylistRestore>();
    record->path = path;
    record->source = source;
    record->sequence = ++restoreRequestCounter_;
    record->revisionAtRequest = playlistRevision;

    auto work = [record, cancel = restoreCancelFlag] {
        QString error;
        record->loaded = loadPlaylistFile(record->path, &error, cancel.get());
        if (!record->loaded)
            record->error = error.isEmpty() ? QStringLiteral("Playlist import was cancelled.") : error;
    };
    auto completion = [self = QPointer<ProjectSession>(this), record](const QString& queueError) {
        if (!queueError.isEmpty())
            record->error = queueError;
        if (self)
            self->finishPlaylistRestore(record);
    };
    return services.ioQueue->enqueue(std::move(work), std::move(completion));
}

void ProjectSession::abandonPendingRestore()
{
    ++restoreRequestCounter_;
    if (restoreCancelFlag)
        restoreCancelFlag->store(true);
}

void ProjectSession::finishPlaylistRestore(const std::shared_ptr<PendingPlaylistRestore>& record)
{
    if (!record)
        return;
    const bool startupRestore = startupRestoreSequence != 0 && startupRestoreSequence == record->sequence;
    auto releaseHold = qScopeGuard([this, startupRestore] {
        if (startupRestore)
            releaseStartupHold();
    });
    if (isShuttingDown() || record->sequence != restoreRequestCounter_)
        return;
    // Without a sync runtime this PC never follows another one.
    if (startupRestore && sync && sync->isFollowing()) {
        qCInfo(lcController).noquote() << "SYNC startup: this PC follows the other PC; its project is used instead of"
                                       << record->path;
        return;
    }
    // A macro started while the file was read (or the new project was named): its steps name
    // clips of the current document, which must stay.
    if (refusedWhileMacroRuns())
        return;

    const char* failureId = failureTextId(record->source);
    UserInfoCenter* info = services.userInfoCenter;
    PlaylistModel* model = services.playlistModel;
    if (!model)
        return;
    if (!record->loaded || !record->error.isEmpty()) {
        if (info)
            info->showError(kPlaylistSource, LocalizedText(failureId), record->error);
        return;
    }
    if (startupRestore && playlistRevision != record->revisionAtRequest) {
        qCInfo(lcController).noquote() << "SYNC startup: the playlist changed while" << record->path
                                       << "was read (the other PC's project); not opened";
        return;
    }
    if (mediaImportsPending() || playlistRevision != record->revisionAtRequest) {
        if (info)
            info->showError(kPlaylistSource, LocalizedText(failureId), kChangedDuringRead);
        return;
    }
    if (model->onAirItemId() != 0 || model->dskItemId() != 0) {
        if (info) {
            info->showWarning(kPlaylistSource,
                              LocalizedText(record->source == PlaylistRestoreSource::PreviousSession
                                                ? QT_TRID_NOOP("playlist.restore_previous.playout_active")
                                                : QT_TRID_NOOP("playlist.import.playout_active")));
        }
        return;
    }
    // The cued clip's playback reference would make the model refuse the import.
    if (const quint64 cued = model->cueItemId(); cued != 0 && services.releaseCuedClip
        && !services.releaseCuedClip(cued)) {
        return;
    }
    // EDIT lets its clip go first; while its unload runs the completion comes back every 25 ms,
    // checks everything again and still loses to a newer request.
    if (EditUnloader* edit = services.editUnloader) {
        const quint64 editItem = model->editItemId();
        if (edit->requestUnload(editItem, [] {})) {
            releaseHold.dismiss();
            QTimer::singleShot(kRestoreRetryMs, this, [this, record] { finishPlaylistRestore(record); });
            return;
        }
        if (editItem != 0 && !edit->unloadItem(editItem))
            return;
    }
    QString modelError;
    if (!model->importPlaylistDocument(record->loaded->document, &modelError, &record->loaded->offlineItemIds)) {
        if (info)
            info->showError(kPlaylistSource, LocalizedText(failureId), modelError);
        return;
    }
    completeAppliedRestore(*record);
}

void ProjectSession::completeAppliedRestore(const PendingPlaylistRestore& record)
{
    UserInfoCenter* info = services.userInfoCenter;
    const LoadedPlaylistFile& loaded = *record.loaded;
    switch (record.source) {
    case PlaylistRestoreSource::NewProject:
        if (services.contentReplaced)
            services.contentReplaced();
        setProjectAudioOnly(loaded.audioOnly);
        // The model now holds the new, empty project. Unsaved, it must not pass for the project
        // that was open: the next Save would write it over that project's file.
        if (!saveProject(record.path)) {
            clearSavedDocument();
            forgetProjectPath();
        }
        return;
    case PlaylistRestoreSource::OpenProject:
        setProjectAudioOnly(loaded.audioOnly);
        projectPath_ = record.path;
        if (services.projectOpened)
            services.projectOpened();
        rememberSavedDocument();
        setLastProjectPath(record.path);
        updateWindowTitle();
        if (info) {
            info->showSuccess(kProjectSource,
                              LocalizedText("project.opened").arg(projectNameFromPath(record.path)));
        }
        return;
    case PlaylistRestoreSource::Import:
    case PlaylistRestoreSource::PreviousSession:
        break;
    }
    if (info) {
        const char* id = record.source == PlaylistRestoreSource::PreviousSession
            ? QT_TRID_NOOP("playlist.restore_previous.succeeded")
            : QT_TRID_NOOP("playlist.import.succeeded");
        info->showSuccess(kPlaylistSource, LocalizedText(id)
                                               .arg(qint64(loaded.document.playlists.size()))
                                               .arg(qint64(loaded.document.items.size())));
    }
}

void ProjectSession::openProject(const QString& path)
{
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        restorePlaylistFile(path, PlaylistRestoreSource::OpenProject);
        return;
    }
    if (services.userInfoCenter) {
        services.userInfoCenter->showError(kProjectSource, LocalizedText("project.open_failed"),
                                           QDir::toNativeSeparators(path));
    }
}

void ProjectSession::reportNotRegularProject(const QString& path)
{
    if (services.userInfoCenter) {
        services.userInfoCenter->showError(kProjectSource, LocalizedText("project.not_regular_file"),
                                           QDir::toNativeSeparators(path));
    }
}

bool ProjectSession::saveProject(const QString& path)
{
    PlaylistModel* model = services.playlistModel;
    if (!model)
        return false;
    QString error;
    const QString folder = QFileInfo(path).absolutePath();
    const bool written = QDir().mkpath(folder)
        && writePlaylistFile(path, model->toDocument(), &error, projectAudioOnly_);
    if (!written) {
        if (services.userInfoCenter) {
            services.userInfoCenter->showError(kProjectSource, LocalizedText("project.save_failed"),
                                               error.isEmpty() ? QDir::toNativeSeparators(path) : error);
        }
        return false;
    }
    projectPath_ = path;
    if (services.projectSaved)
        services.projectSaved(path);
    rememberSavedDocument();
    setLastProjectPath(path);
    updateWindowTitle();
    if (services.userInfoCenter) {
        services.userInfoCenter->showSuccess(kProjectSource,
                                             LocalizedText("project.saved").arg(projectNameFromPath(path)));
    }
    return true;
}

bool ProjectSession::saveCurrentProject()
{
    if (!services.playlistModel || mediaImportsPending())
        return false;
    if (projectPath_.isEmpty())
        return saveProjectAs();
    return saveProject(projectPath_);
}

bool ProjectSession::saveProjectAs()
{
    if (!services.playlistModel || mediaImportsPending())
        return false;
    const QString title = qtTrId("menu.file.save_project_as");
    const QString name = askProjectName(dialogParent(), title,
                                        projectPath_.isEmpty() ? QString() : projectNameFromPath(projectPath_));
    if (name.isEmpty())
        return false;
    const QString path = projectFilePath(projectsFolder(), name);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && QDir::cleanPath(path) != QDir::cleanPath(projectPath_)) {
        QMessageBox box(QMessageBox::Question, title, qtTrId("project.overwrite").arg(name),
                        QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setTextFormat(Qt::PlainText);
        applyDialogStyleSheet(&box);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    return saveProject(path);
}

void ProjectSession::warn(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, dialogParent());
    box.setTextFormat(Qt::PlainText);
    applyDialogStyleSheet(&box);
    box.exec();
}

bool ProjectSession::askSaveDiscardCancel(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    applyDialogStyleSheet(&box);
    const int answer = box.exec();
    if (answer == QMessageBox::Save)
        return saveCurrentProject();
    return answer == QMessageBox::Discard;
}

bool ProjectSession::refuseNewProjectWhileOnAir()
{
    const PlaylistModel* model = services.playlistModel;
    if (!model || (model->onAirItemId() == 0 && model->dskItemId() == 0))
        return false;
    warn(qtTrId("menu.file.new_project"), qtTrId("project.new_on_air"));
    return true;
}

bool ProjectSession::confirmUnsavedProject()
{
    const PlaylistModel* model = services.playlistModel;
    if (!model || !hasUnsavedChanges())
        return true;
    if (projectPath_.isEmpty() && model->toDocument().items.isEmpty())
        return true;
    return askSaveDiscardCancel(qtTrId("project.unsaved_title"), qtTrId("project.unsaved_question").arg(displayName()));
}

bool ProjectSession::confirmSaveBeforeNewProject()
{
    const PlaylistModel* model = services.playlistModel;
    if (!model)
        return true;
    if (hasUnsavedChanges())
        return confirmUnsavedProject();
    if (projectPath_.isEmpty() && model->toDocument().items.isEmpty())
        return true;
    return askSaveDiscardCancel(qtTrId("menu.file.new_project"),
                                qtTrId("project.new_save_question").arg(displayName()));
}

void ProjectSession::newProject()
{
    if (syncRefusesProjectChange())
        return;
    if (refuseNewProjectWhileOnAir() || !confirmSaveBeforeNewProject())
        return;
    const QString title = qtTrId("menu.file.new_project");
    const std::optional<NewProjectRequest> request = askNewProject(dialogParent(), title);
    if (!request)
        return;
    if (QFileInfo::exists(projectFilePath(projectsFolder(), request->name))) {
        warn(title, qtTrId("project.exists").arg(request->name));
        return;
    }
    createProjectFile(request->name, request->audioOnly);
}

void ProjectSession::createProjectFile(const QString& name, bool audioOnly)
{
    const QString path = projectFilePath(projectsFolder(), name);
    if (path.isEmpty() || isShuttingDown() || mediaImportsPending())
        return;
    auto record = std::make_shared<PendingPlaylistRestore>();
    record->path = path;
    record->source = PlaylistRestoreSource::NewProject;
    record->sequence = ++restoreRequestCounter_;
    record->revisionAtRequest = playlistRevision;
    LoadedPlaylistFile loaded;
    loaded.document = emptyProjectDocument();
    loaded.audioOnly = audioOnly;
    record->loaded = std::move(loaded);
    finishPlaylistRestore(record);
}

void ProjectSession::savePreviousSession()
{
    if (previousSessionSaved || !services.playlistModel || !services.ioQueue)
        return;
    previousSessionSaved = true;
    auto error = std::make_shared<QString>();
    auto work = [error, path = previousSessionFilePath(), snapshot = services.playlistModel->toDocument()] {
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
            *error = QStringLiteral("Could not create the previous-session directory.");
            return;
        }
        writePlaylistFile(path, snapshot, error.get(), false);
    };
    auto completion = [error](const QString& queueError) {
        const QString text = queueError.isEmpty() ? *error : queueError;
        if (!text.isEmpty())
            qCWarning(lcController).noquote() << "Could not save the previous session:" << text;
    };
    services.ioQueue->enqueue(std::move(work), std::move(completion));
}

void ProjectSession::restorePreviousSession()
{
    if (refusedWhileMacroRuns() || syncRefusesProjectChange())
        return;
    if (mediaImportsPending()) {
        notifyPlaylistActionUnavailable(services.userInfoCenter, "menu.file.restore_previous_session");
        return;
    }
    const QString path = previousSessionFilePath();
    if (path.isEmpty()) {
        if (services.userInfoCenter) {
            services.userInfoCenter->showError(kPlaylistSource, LocalizedText("playlist.restore_previous.failed"),
                                               QStringLiteral("The local application data directory is unavailable."));
        }
        return;
    }
    restorePlaylistFile(path, PlaylistRestoreSource::PreviousSession);
}
