#include "controller/playlistexchange.h"

#include "controller/controllerlog.h"
#include "controller/playlistrefusals.h"
#include "controller/projectsession.h"

#include "app/backgroundioqueue.h"
#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {

const char* const kPlaylistDirectoryKey = "fileDialog/lastPlaylistDirectory";
const QString kPlaylistSource = QStringLiteral("PLAYLIST");

} // namespace

PlaylistExchange::PlaylistExchange(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
{
}

PlaylistExchange::~PlaylistExchange() = default;

QString PlaylistExchange::defaultExportName()
{
    return QStringLiteral("orvane-export-%1.json")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm")));
}

void PlaylistExchange::requestExport()
{
    QTimer::singleShot(0, this, [this] { exportPlaylist(); });
}

void PlaylistExchange::requestImport()
{
    QTimer::singleShot(0, this, [this] { importPlaylistFromDialog(); });
}

QString PlaylistExchange::rememberedFolder() const
{
    return openSettingsFile()->value(QLatin1String(kPlaylistDirectoryKey)).toString();
}

void PlaylistExchange::rememberFolderOf(const QString& path)
{
    openSettingsFile()->setValue(QLatin1String(kPlaylistDirectoryKey), QFileInfo(path).absolutePath());
}

QString PlaylistExchange::runExportDialog(const QString& start)
{
    return QFileDialog::getSaveFileName(services.controllerWindow.data(), qtTrId("file_dialog.export_playlist.title"),
                                        start, qtTrId("file_dialog.playlist.filter"));
}

QString PlaylistExchange::runImportDialog(const QString& start)
{
    return QFileDialog::getOpenFileName(services.controllerWindow.data(), qtTrId("file_dialog.import_playlist.title"),
                                        start, qtTrId("file_dialog.playlist.filter"));
}

void PlaylistExchange::exportPlaylist()
{
    PlaylistModel* model = services.model;
    if (!model || !services.ioQueue)
        return;
    if (importsPending()) {
        notifyPlaylistActionUnavailable(services.infoCenter, "menu.file.export_playlist");
        return;
    }
    if (dialogOpen) {
        qCInfo(lcController, "PLAYLIST export dialog already open; request ignored");
        return;
    }
    const QString folder = rememberedFolder();
    const QString start = folder.isEmpty() ? defaultExportName() : QDir(folder).filePath(defaultExportName());
    QString path;
    {
        QScopedValueRollback<bool> open(dialogOpen, true);
        path = services.askExportPath ? services.askExportPath(start) : runExportDialog(start);
    }
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".json");

    // The file holds the content as it was when chosen; later edits are not in it.
    auto document = std::make_shared<const PlaylistDocument>(model->toDocument());
    auto error = std::make_shared<QString>();
    auto work = [path, document, error] { writePlaylistFile(path, *document, error.get(), false); };
    auto completion = [self = QPointer<PlaylistExchange>(this), path, document, error](const QString& queueError) {
        if (!self)
            return;
        const QString text = queueError.isEmpty() ? *error : queueError;
        UserInfoCenter* info = self->services.infoCenter;
        if (!text.isEmpty()) {
            if (info)
                info->showError(kPlaylistSource, LocalizedText("playlist.export.failed"), text);
            return;
        }
        self->rememberFolderOf(path);
        if (info) {
            info->showSuccess(kPlaylistSource, LocalizedText("playlist.export.succeeded")
                                                   .arg(qint64(document->playlists.size()))
                                                   .arg(qint64(document->items.size())));
        }
    };
    if (!services.ioQueue->enqueue(std::move(work), std::move(completion)))
        qCInfo(lcController, "PLAYLIST export not queued: the file queue is closed");
}

void PlaylistExchange::importPlaylistFromDialog()
{
    if (!services.model || !services.projects)
        return;
    if (services.projects->refusedWhileMacroRuns() || services.projects->syncRefusesProjectChange())
        return;
    if (importsPending()) {
        notifyPlaylistActionUnavailable(services.infoCenter, "menu.file.import_playlist");
        return;
    }
    if (dialogOpen) {
        qCInfo(lcController, "PLAYLIST import dialog already open; request ignored");
        return;
    }
    QString path;
    {
        QScopedValueRollback<bool> open(dialogOpen, true);
        const QString folder = rememberedFolder();
        path = services.askImportPath ? services.askImportPath(folder) : runImportDialog(folder);
    }
    if (path.isEmpty())
        return;
    if (services.projects->restorePlaylistFile(path, PlaylistRestoreSource::Import))
        rememberFolderOf(path);
}
