#pragma once

// The Filler Content library of the composition root: turns the model's library playlist on,
// puts the one library panel into the ON AIR panel's side column and answers its requests: TAKE
// and RETURN to the playout controller, files and playlist clips dropped on it into the library
// playlist, removal after the Filler Content question through the RemoveItem checks. It pushes
// the ON AIR and pending-TAKE markers whenever they may have changed, and adds "Add to Filler
// Content" (after the multi-output submenu) to the playlist's clip menu. Owned by
// MainController::Impl; GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class ControllerOperations;
class MediaIntake;
class PlaylistModel;
class PlaylistPanel;
class ProgramPanel;
class ProgramPlayoutController;
class QMenu;
class QWidget;

namespace plovis {
class MediaLibraryPanel;
class MultiOutputWindow;
namespace sync {
class SyncRuntime;
}
}

class MediaLibraryIntegration : public QObject
{
public:
    struct Services
    {
        ControllerOperations* operations = nullptr;
        PlaylistModel* model = nullptr;
        QPointer<PlaylistPanel> playlistPanel;
        QPointer<ProgramPanel> programPanel;
        QPointer<QWidget> controllerWindow;
        std::function<ProgramPlayoutController*()> playout;
        MediaIntake* intake = nullptr;
        std::function<plovis::MultiOutputWindow*()> multiOutputWindow;
        // Tests answer the removal question; empty: the modal question.
        std::function<bool(const QString& clipName)> confirmRemoval;
        // Loads a clip into EDIT (the EDIT session's load by clip ID); empty: EDIT is absent.
        std::function<void(quint64 itemId)> loadInEdit;
        // The sync runtime, through which TAKE and RETURN obey the follower lock and are
        // mirrored; empty or null: straight to the playout controller.
        std::function<plovis::sync::SyncRuntime*()> syncRuntime;
    };

    explicit MediaLibraryIntegration(Services services, QObject* parent = nullptr);
    ~MediaLibraryIntegration() override;

    void setupMediaLibrary();
    void updateLibraryState();
    void showLibraryAddFilesDialog();
    void extendPlaylistContextMenu(QMenu* menu, quint64 itemId);
    void retranslate();

    plovis::MediaLibraryPanel* panel() const;

private:
    void loadInEdit(quint64 itemId);
    void copyToLibrary(quint64 itemId);
    void removeFromLibrary(quint64 itemId);

    Services services;
    QPointer<plovis::MediaLibraryPanel> mediaLibraryPanel;
};

// TAKE (a clip ID) or RETURN (0) of the library without a sync peer: straight to the playout
// controller's Filler Content operations. False when refused or without a controller.
bool runLibraryRequestWithoutSync(ProgramPlayoutController* controller, quint64 itemId);
