#include "controller/mediaintake.h"

#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "controller/controllerlog.h"
#include "media/mediaimportqueue.h"
#include "media/stillimagefile.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr qint64 kUnaskedStillDurationMs = 5000;
const char* const kMediaDirectoryKey = "fileDialog/lastMediaDirectory";

void reportFailures(UserInfoCenter* infoCenter, const QStringList& lines)
{
    if (infoCenter && !lines.isEmpty()) {
        infoCenter->showWarning(QStringLiteral("PLAYLIST"), LocalizedText("playlist.add_media.some_failed"),
                                lines.join(QLatin1Char('\n')));
    }
}

QString refusedLine(const QString& path)
{
    return QStringLiteral("%1: The media item could not be queued.").arg(QFileInfo(path).fileName());
}

} // namespace

MediaIntake::MediaIntake(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

MediaIntake::~MediaIntake() = default;

void MediaIntake::connectIntake()
{
    using Action = ControllerOperations::Action;
    if (services.operations) {
        // The dialog opens one turn later: the request answers at once.
        services.operations->bind<>(Action::AddFilesDialog, this, [this] {
            QTimer::singleShot(0, this, [this] { showAddFilesDialog(); });
        });
        services.operations->bind<QStringList>(Action::AddFiles, this,
                                               [this](const QStringList& paths) { addMediaFiles(paths, true, 0); });
    }
    if (services.importQueue) {
        connect(services.importQueue, &MediaImportQueue::importsFailed, this,
                [this](const QStringList& details) { reportFailures(services.infoCenter, details); });
    }
}

void MediaIntake::showAddFilesDialog()
{
    askForFiles("file_dialog.add_files.title", []() -> std::optional<int> { return 0; });
}

void MediaIntake::showAddFilesDialogFor(int playlistNumber)
{
    askForFiles("file_dialog.add_files.title", [this, playlistNumber]() -> std::optional<int> {
        if (!services.model)
            return std::nullopt;
        for (const PlaylistInfo& info : services.model->playlists()) {
            if (info.number == playlistNumber)
                return playlistNumber;
        }
        return std::nullopt;
    });
}

void MediaIntake::showLibraryAddFilesDialog()
{
    if (!services.model || services.model->libraryPlaylistNumber() == 0)
        return;
    // Titled for the library: these files do not go to the playlist on screen.
    askForFiles("file_dialog.add_library_files.title", [this]() -> std::optional<int> {
        const int library = services.model ? services.model->libraryPlaylistNumber() : 0;
        return library != 0 ? std::optional<int>(library) : std::nullopt;
    });
}

void MediaIntake::askForFiles(const char* captionId, const std::function<std::optional<int>()>& targetPlaylist)
{
    if (dialogOpen) {
        qCInfo(lcController, "MEDIA add files dialog already open; request ignored");
        return;
    }
    const QString folder = openSettingsFile()->value(QLatin1String(kMediaDirectoryKey)).toString();
    dialogOpen = true;
    const QString caption = qtTrId(captionId);
    const QStringList files = services.askFiles ? services.askFiles(folder, caption) : runFileDialog(folder, caption);
    dialogOpen = false;
    // The target is read after the dialog: the document may have changed while it was open.
    const std::optional<int> target = targetPlaylist();
    if (!files.isEmpty() && target)
        addMediaFiles(files, true, *target);
    else if (!batches.isEmpty())
        scheduleContinue();
}

QStringList MediaIntake::runFileDialog(const QString& startFolder, const QString& caption)
{
    return QFileDialog::getOpenFileNames(services.controllerWindow.data(), caption,
                                         startFolder, qtTrId("file_dialog.media.filter"));
}

void MediaIntake::addMediaFiles(const QStringList& paths, bool rememberFolder, int playlistNumber)
{
    if (!services.model || paths.isEmpty())
        return;
    if (playlistNumber < 1)
        playlistNumber = services.model->activePlaylistNumber();
    // Remembered even when every file is refused later.
    if (rememberFolder)
        openSettingsFile()->setValue(QLatin1String(kMediaDirectoryKey), QFileInfo(paths.first()).absolutePath());
    batches.append(Batch{paths, playlistNumber, {}});
    continueAdding();
}

void MediaIntake::scheduleContinue()
{
    if (continueScheduled)
        return;
    continueScheduled = true;
    QTimer::singleShot(0, this, [this] {
        continueScheduled = false;
        continueAdding(true);
    });
}

void MediaIntake::continueAdding(bool questionTurn)
{
    // A request made while a question is open waits for it: the files keep their order.
    if (dialogOpen)
        return;
    while (!batches.isEmpty()) {
        while (!batches.first().paths.isEmpty()) {
            const QString path = batches.first().paths.first();
            const bool asks = isImageFile(path) && !rememberedStillDuration;
            if (asks && !questionTurn) {
                scheduleContinue();
                return;
            }
            questionTurn = false;
            batches.first().paths.removeFirst();
            std::optional<qint64> durationMs;
            dialogOpen = true;
            const bool accepted = askStillImageDuration(path, durationMs);
            dialogOpen = false;
            // Cancel skips this file only, without a report.
            if (accepted)
                queueFile(batches.first(), path, durationMs);
        }
        finishBatch(batches.first());
        batches.removeFirst();
    }
}

void MediaIntake::queueFile(Batch& batch, const QString& path, std::optional<qint64> durationMs)
{
    const quint64 added =
        services.importQueue ? services.importQueue->enqueue(path, batch.playlistNumber, durationMs) : 0;
    if (added == 0)
        batch.refusedLines.append(refusedLine(path));
}

void MediaIntake::finishBatch(Batch& batch)
{
    reportFailures(services.infoCenter, batch.refusedLines);
}

bool MediaIntake::askStillImageDuration(const QString& path, std::optional<qint64>& durationMs)
{
    durationMs.reset();
    if (!isImageFile(path))
        return true;
    if (rememberedStillDuration) {
        durationMs = rememberedStillDuration->displayDurationMs;
        return true;
    }
    const std::optional<ImageAddDialog::Result> answer =
        services.askStillImage ? services.askStillImage(path) : runStillImageDialog(path);
    if (!answer)
        return false;
    if (answer->rememberForSession)
        rememberedStillDuration = answer;
    durationMs = answer->displayDurationMs;
    return true;
}

std::optional<ImageAddDialog::Result> MediaIntake::runStillImageDialog(const QString&)
{
    ImageAddDialog dialog;
    if (QWidget* window = services.controllerWindow ? services.controllerWindow->window() : nullptr) {
        dialog.winId();
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(window->windowHandle());
        dialog.adjustSize();
        dialog.move(window->frameGeometry().center() - dialog.rect().center());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

quint64 MediaIntake::addMediaItem(const QString& path, int playlistNumber, bool interactive)
{
    if (!services.model || !services.importQueue)
        return 0;
    std::optional<qint64> durationMs;
    if (isImageFile(path) && !interactive) {
        durationMs = rememberedStillDuration ? rememberedStillDuration->displayDurationMs : kUnaskedStillDurationMs;
    } else {
        dialogOpen = true;
        const bool accepted = askStillImageDuration(path, durationMs);
        dialogOpen = false;
        if (!accepted)
            return 0;
    }
    const quint64 added = services.importQueue->enqueue(path, playlistNumber, durationMs);
    if (added == 0 && interactive)
        reportFailures(services.infoCenter, {refusedLine(path)});
    // Requests that waited for this question go on now.
    if (!batches.isEmpty())
        scheduleContinue();
    return added;
}
