#pragma once

// The playout concern of the composition root: creates the one ProgramPlayoutController, binds
// the ON AIR actions the root owns (TAKE, OFF AIR, play, pause, play/pause, FTB, the three DSK
// actions) to it, carries the ON AIR panel's transport and DSK buttons and the playlist panel's
// ON AIR / OFF AIR button into those actions, installs the before-ON-AIR hook,
// hands the two ON AIR options from the settings to it and reports a backend that did not
// start. It also creates the audio output coordinator on that controller (ON AIR device checks,
// fallback and following, and the operator's messages when the ON AIR output is lost), over the
// EDIT session's PFL when one is given (without one, PFL stays off). Used by MainController::Impl
// on the GUI thread; the controller's and the coordinator's parent is the Impl.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AudioOutputCoordinator;
class EditSessionController;
class ControllerOperations;
class DualDeckBackend;
class PlaylistModel;
class PlaylistPanel;
class PlayoutSelection;
class ProgramPanel;
class ProgramPlayoutController;
class QObject;
class QWidget;
class UserInfoCenter;

class PlayoutWiring
{
public:
    struct Services
    {
        QWidget* programWindow = nullptr;
        ProgramPanel* programPanel = nullptr;  // required
        PlayoutSelection* selection = nullptr;
        PlaylistModel* playlistModel = nullptr;
        UserInfoCenter* userInfoCenter = nullptr;
        ControllerOperations* operations = nullptr;  // required; the panel's operations
        bool programOutput4k = false;
        QObject* parent = nullptr;  // the controller's QObject parent
        // Tests: an engine of their own (the fake) instead of the real one.
        std::function<std::unique_ptr<DualDeckBackend>()> makeBackend;
        // Tests: the device list program (empty: orvane-pfl-output beside the program).
        QString audioDeviceListProgram;
        // The EDIT session whose PFL the audio output coordinator switches; may be null.
        EditSessionController* editSession = nullptr;
    };

    explicit PlayoutWiring(Services services);
    ~PlayoutWiring();

    PlayoutWiring(const PlayoutWiring&) = delete;
    PlayoutWiring& operator=(const PlayoutWiring&) = delete;

    // Null once the parent destroyed it.
    ProgramPlayoutController* controller() const;
    // Null once the parent destroyed it.
    AudioOutputCoordinator* audioOutputs() const;
    bool isBackendStarted() const;

    // The playlist panel's onAirRequested / offAirRequested become TakeSelectedOnAir / OffAir.
    void connectPlaylistPanel(PlaylistPanel* playlistPanel);

    // The staged EDIT settings of a clip before it goes ON AIR (true when applied).
    void setBeforeOnAirHook(std::function<bool(quint64)> hook);
    // "onAir/allowSameItemRetake" and "playlist/autoSelectNextItemAfterOnAir" from the settings.
    void applySettings();
    // Start-up: without a started backend the operator is told and the program window hidden.
    void reportBackendState();
    // One step of the shutdown poll; true once the engine confirmed its stop (or is gone).
    bool shutdownStep();

private:
    void bindActions();
    void connectPanel();

    Services services_;
    QPointer<ProgramPlayoutController> controller_;
    QPointer<AudioOutputCoordinator> audioOutputs_;
};
