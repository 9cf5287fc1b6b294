#pragma once

// Projects and the playlist restore. A project is one playlist document "<name>.orvane" in the
// projects folder. This object keeps at most one project open, remembers the content last saved
// or opened (the " *" mark of the window title), asks before that content would be lost, and
// carries the one pipeline that replaces the whole playlist content from a file: the file is
// read as a BackgroundIoQueue job and completed on the GUI thread by finishPlaylistRestore; a
// new project is completed through the same function from a document made in memory. Only the
// newest request is ever applied. The previous session (the content at the end of a run) is
// written once per run and restored only on request.
//
// Created by MainController::Impl after the model, the message centre and the queue, which all
// outlive it. GUI thread only, except the read and write jobs, which touch only their records.

#include "playlist/playlistfiles.h"
#include "playlist/playlisttypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackgroundIoQueue;
namespace plovis::sync {
class SyncRuntime;
}
class EditUnloader;
class PlaylistModel;
class QWidget;
class UserInfoCenter;

enum class PlaylistRestoreSource : int {
    Import = 0,
    PreviousSession = 1,
    OpenProject = 2,
    NewProject = 3,
};

// "previous-session.json" in the writable local application data location; empty when unknown.
QString previousSessionFilePath();

class ProjectSession : public QObject
{
public:
    // One restore request, shared by the request, its read job and its completion.
    struct PendingPlaylistRestore
    {
        QString path;
        PlaylistRestoreSource source = PlaylistRestoreSource::Import;
        quint64 sequence = 0;
        quint64 revisionAtRequest = 0;
        std::optional<LoadedPlaylistFile> loaded; // written by the job, read by the completion
        QString error;
    };

    struct Services
    {
        QPointer<QWidget> controllerWindow;
        PlaylistModel* playlistModel = nullptr;
        UserInfoCenter* userInfoCenter = nullptr;
        BackgroundIoQueue* ioQueue = nullptr;
        std::function<bool()> shutdownStarted; // the orderly shutdown has begun
        std::function<void(bool audioOnly)> audioOnlyChanged; // the project's output kind changed
        std::function<void()> contentReplaced;                 // a new project replaced the content
        std::function<void()> projectOpened;                   // after the path of an opened project is set
        std::function<void(const QString& path)> projectSaved;  // after a successful project save
        // Frees the cued clip before its playlist is replaced; false when the playout keeps it
        // (it reports why). Empty: nothing holds a cued clip.
        std::function<bool(quint64 itemId)> releaseCuedClip;
        // Clips still under media analysis: no restore, save or new project meanwhile.
        std::function<bool()> mediaImportsPending;
        // The EDIT clip is unloaded before the content is replaced; null: nothing is in EDIT.
        EditUnloader* editUnloader = nullptr;
    };

    explicit ProjectSession(Services services);
    ~ProjectSession() override;

    // The restore pipeline. restorePlaylistFile answers whether the read was queued.
    bool restorePlaylistFile(const QString& path, PlaylistRestoreSource source);
    // Asked first by every restore (and so every open): true refuses it, the refusal warns itself.
    void setMacroRefusal(std::function<bool()> refuse) { refuseWhileMacroRuns = std::move(refuse); }
    // The sync runtime, when sync is built in; without it this PC never follows another one and
    // nothing refuses a project change.
    void setSyncRuntime(plovis::sync::SyncRuntime* runtime);
    plovis::sync::SyncRuntime* syncRuntime() const;
    // True (the runtime reported it) while the sync link forbids changing the project here.
    bool syncRefusesProjectChange() const;
    // Releases the start-up hold and the sync coordinator's project-send hold.
    void releaseProjectSendHold();
    // The other PC's project replaced this one: its file is no longer the open project.
    void forgetProjectPath();
    // That refusal on its own, for the commands that ask it before anything else (the import's
    // file dialog, the previous session's pending-import check); true = refused, it warned.
    bool refusedWhileMacroRuns() const { return refuseWhileMacroRuns && refuseWhileMacroRuns(); }
    void finishPlaylistRestore(const std::shared_ptr<PendingPlaylistRestore>& record);
    // Raises the generation and cancels the running read: no pending restore can apply any more.
    void abandonPendingRestore();
    quint64 restoreRequestCounter() const { return restoreRequestCounter_; }
    // Raised by every content change of the model; a restore applies only over the revision it read against.
    quint64 contentRevision() const { return playlistRevision; }

    // Start-up open (start-up project choice): the restore with this sequence number is the one
    // the start-up decision started; 0 = none. Cleared when that restore completes.
    void setStartupRestoreSequence(quint64 sequence) { startupRestoreSequence = sequence; }
    quint64 startupRestore() const { return startupRestoreSequence; }

    // Commands of the File menu and the launcher.
    void openProject(const QString& path);
    // The footer's error for a project path that names something other than a regular file (a
    // FIFO, a device, a folder), which is never opened.
    void reportNotRegularProject(const QString& path);
    void newProject();
    void createProjectFile(const QString& name, bool audioOnly);
    bool saveProject(const QString& path);
    bool saveCurrentProject();
    bool saveProjectAs();
    void restorePreviousSession();
    void savePreviousSession();

    // Questions before the content would be lost; true = go on.
    bool confirmUnsavedProject();
    bool confirmSaveBeforeNewProject();
    // True (and a warning box) while a clip is ON AIR or DSK is active.
    bool refuseNewProjectWhileOnAir();

    bool hasUnsavedChanges() const;
    void rememberSavedDocument();
    void clearSavedDocument()
    {
        savedDocument.reset();
        savedItemRows.clear();
    }
    void setProjectAudioOnly(bool audioOnly);
    void updateWindowTitle();

    QString projectPath() const { return projectPath_; }
    bool projectAudioOnly() const { return projectAudioOnly_; }
    // The project's name, or the "Untitled" text without a project.
    QString displayName() const;

private:
    // unsaved: the change counts against the saved content (a switch of playlist does not).
    void contentChanged(bool unsaved);
    // A clip reported changed whose record is still the saved one: its repeat pass, which the
    // ON AIR clip shows and the document does not hold, changed.
    bool itemStandsAsSaved(quint64 itemId) const;
    void recognizeSavedContent();
    void scheduleTitleUpdate();
    bool mediaImportsPending() const { return services.mediaImportsPending && services.mediaImportsPending(); }
    bool isShuttingDown() const { return services.shutdownStarted && services.shutdownStarted(); }
    void releaseStartupHold() { releaseProjectSendHold(); }
    QWidget* dialogParent() const { return services.controllerWindow.data(); }
    // The Save / Discard / Cancel question; Save saves. True = go on.
    bool askSaveDiscardCancel(const QString& title, const QString& text);
    void warn(const QString& title, const QString& text);
    void completeAppliedRestore(const PendingPlaylistRestore& record);

    Services services;
    quint64 playlistRevision = 0;
    // Raised by the changes that count as unsaved; savedRevision is its value at the last save
    // or open, so an edit costs no comparison of the whole document.
    quint64 editRevision = 0;
    quint64 savedRevision = 0;
    QList<qint64> savedCrossfadeSettings;
    QString projectPath_;
    bool projectAudioOnly_ = false;
    std::optional<PlaylistDocument> savedDocument;
    QHash<quint64, qsizetype> savedItemRows;  // clip ID -> its index in savedDocument->items
    bool titleUpdatePending = false;
    quint64 restoreRequestCounter_ = 0;
    std::function<bool()> refuseWhileMacroRuns;
    std::shared_ptr<std::atomic<bool>> restoreCancelFlag;
    quint64 startupRestoreSequence = 0;
    QPointer<plovis::sync::SyncRuntime> sync;
    bool previousSessionSaved = false;
};
