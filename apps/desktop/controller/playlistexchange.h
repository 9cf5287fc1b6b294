#pragma once

// Playlist export and import from the File menu. The export writes the whole playlist content
// (a copy taken when the file was chosen) as a playlist document on the background I/O queue;
// the import is one source of the project session's restore pipeline, which reads, checks and
// applies the file and reports the outcome. "fileDialog/lastPlaylistDirectory" remembers the
// folder of the last successful export or started import and opens both dialogs there.
//
// The dialogs open one event-loop turn after the menu entry asks for them, so the request returns
// at once. Special files (FIFO, socket, device, or a link to one) are refused by the playlist file
// layer, never opened or replaced. Owned by MainController::Impl; GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BackgroundIoQueue;
class PlaylistModel;
class ProjectSession;
class QWidget;
class UserInfoCenter;

class PlaylistExchange : public QObject
{
public:
    // Answers a file dialog: (start path or folder) → the chosen path, empty when cancelled.
    using FileQuestion = std::function<QString(const QString& start)>;

    struct Services
    {
        QPointer<QWidget> controllerWindow;
        PlaylistModel* model = nullptr;
        ProjectSession* projects = nullptr;
        BackgroundIoQueue* ioQueue = nullptr;
        UserInfoCenter* infoCenter = nullptr;
        std::function<bool()> mediaImportsPending;
        // Tests answer the dialogs; empty: the real modal file dialogs.
        FileQuestion askExportPath;
        FileQuestion askImportPath;
    };

    explicit PlaylistExchange(Services services, QObject* parent = nullptr);
    ~PlaylistExchange() override;

    // The menu entries: the command runs one turn later.
    void requestExport();
    void requestImport();

    void exportPlaylist();
    void importPlaylistFromDialog();

    // "orvane-export-yyyyMMddHHmm.json" for now.
    static QString defaultExportName();

private:
    QString rememberedFolder() const;
    void rememberFolderOf(const QString& path);
    QString runExportDialog(const QString& start);
    QString runImportDialog(const QString& start);
    bool importsPending() const { return services.mediaImportsPending && services.mediaImportsPending(); }

    Services services;
    bool dialogOpen = false;
};
