#pragma once

// The EDIT concern of the composition root: creates the one EditSessionController on the EDIT
// panel, the playlist panel and the model, binds the EDIT load, reset and transport actions to
// its slots (and EditFrameBack / EditFrameForward, which request EditStepFrames), carries the
// panels' requests into those actions, and connects Apply and the playlist's EDIT of one clip
// straight to the session. The session is also the controller's EditUnloader. Owned by
// MainController::Impl on the GUI thread; the session's parent is the Impl.

#include <QPointer>

class ControllerOperations;
class EditPanel;
class EditSessionController;
class EditUnloader;
class PlaylistModel;
class PlaylistPanel;
class QObject;

class EditSessionWiring
{
public:
    struct Services
    {
        ControllerOperations* operations = nullptr;  // required
        QPointer<EditPanel> editPanel;
        QPointer<PlaylistPanel> playlistPanel;
        PlaylistModel* playlistModel = nullptr;
        QObject* parent = nullptr;  // the session's parent and the context of the frame steps
    };

    explicit EditSessionWiring(Services services);
    ~EditSessionWiring();

    EditSessionWiring(const EditSessionWiring&) = delete;
    EditSessionWiring& operator=(const EditSessionWiring&) = delete;

    // Null once the parent destroyed it.
    EditSessionController* session() const;
    // The session as the removal's and the restore's unloader; a stand-in that holds nothing
    // once the session is gone.
    EditUnloader* unloader();

    // Binds the actions and connects both panels' requests.
    void connectEditControls();
    // The clip's staged settings before it goes ON AIR (true when applied).
    bool applyBeforeOnAir(quint64 itemId);
    // Hands the EDIT panel's native video window to the player, once the window exists.
    void attachVideoWindow();

    // The orderly shutdown: told once on the first poll tick, then waited for.
    void shutdown();
    bool isShutDown() const;
    // The last teardown step: shutdown, then the player released.
    void finalShutdown();

private:
    Services services_;
    QPointer<EditSessionController> session_;
};
