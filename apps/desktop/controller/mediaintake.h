#pragma once

// The controller's way of adding media files: the Add File dialog, files dropped on a panel and
// the multi-output window's file cells all end here. Each file becomes a pending clip through the
// media import queue; PNG and JPEG pictures first get a display duration from the still-image
// question (or the answer the operator asked to remember for the rest of the run). Files the
// queue refuses, and files that fail their analysis later, reach the operator as one warning
// "Some files could not be added." with one line per file.
//
// The file dialog and the still-image question open one event-loop turn after the request that
// asks for them, so the request itself answers at once and requests made meanwhile are not
// nested inside it. Owned by MainController::Impl; GUI thread only.

#include "media/widgets/imageadddialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class ControllerOperations;
class MediaImportQueue;
class PlaylistModel;
class UserInfoCenter;
class QWidget;

class MediaIntake : public QObject
{
public:
    using StillImageQuestion = std::function<std::optional<ImageAddDialog::Result>(const QString& path)>;
    // caption: the dialog's title, already translated.
    using FileQuestion = std::function<QStringList(const QString& startFolder, const QString& caption)>;

    struct Services
    {
        ControllerOperations* operations = nullptr;
        PlaylistModel* model = nullptr;
        MediaImportQueue* importQueue = nullptr;
        UserInfoCenter* infoCenter = nullptr;
        QPointer<QWidget> controllerWindow;
        // Tests answer the dialogs; empty: the real modal dialogs.
        StillImageQuestion askStillImage;
        FileQuestion askFiles;
    };

    explicit MediaIntake(Services services, QObject* parent = nullptr);
    ~MediaIntake() override;

    // Binds AddFilesDialog and AddFiles, and reports the queue's failures.
    void connectIntake();

    void showAddFilesDialog();
    // The same dialog for one playlist (the macro editor's "Add files to this playlist"); the
    // files are dropped when that playlist is gone once the dialog has closed.
    void showAddFilesDialogFor(int playlistNumber);
    // The same dialog for the Filler Content library: the files go to the library playlist as
    // it stands once the dialog has closed (nothing when there is none).
    void showLibraryAddFilesDialog();
    // Queues the files in order as clips of the playlist (below 1: the active one). Returns at
    // once; a still picture's question, when one is needed, comes one turn later.
    void addMediaFiles(const QStringList& paths, bool rememberFolder, int playlistNumber);
    // Decides a file's display duration; false when the operator cancelled (the file is skipped).
    bool askStillImageDuration(const QString& path, std::optional<qint64>& durationMs);
    // The multi-output window's file cell: one file, synchronously (the question, when asked, is
    // modal). A still picture added without asking shows for the remembered or 5000 ms.
    quint64 addMediaItem(const QString& path, int playlistNumber, bool interactive);

    // True until the last queued add of addMediaFiles has been handed to the queue.
    bool isAdding() const { return !batches.isEmpty(); }

private:
    struct Batch
    {
        QStringList paths;
        int playlistNumber = 0;
        QStringList refusedLines;
    };

    // targetPlaylist: 0 the active playlist, none: the files are dropped.
    // captionId: the text ID of the dialog's title.
    void askForFiles(const char* captionId, const std::function<std::optional<int>()>& targetPlaylist);
    void continueAdding(bool questionTurn = false);
    void queueFile(Batch& batch, const QString& path, std::optional<qint64> durationMs);
    void finishBatch(Batch& batch);
    std::optional<ImageAddDialog::Result> runStillImageDialog(const QString& path);
    QStringList runFileDialog(const QString& startFolder, const QString& caption);
    void scheduleContinue();

    Services services;
    std::optional<ImageAddDialog::Result> rememberedStillDuration;
    QList<Batch> batches;
    bool continueScheduled = false;
    bool dialogOpen = false;
};
