#include "controller/playoutwiring.h"

#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "audio/devices/audiooutputcoordinator.h"
#include "controller/onairoptions.h"
#include "edit/session/editsessioncontroller.h"
#include "multioutput/combinedtiming.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QWidget>

Q_LOGGING_CATEGORY(lcPlayoutWiring, "orvane.controller")

PlayoutWiring::PlayoutWiring(Services services)
    : services_(std::move(services))
{
    // The real engine presents into the program window and the panel's ON AIR monitor.
    std::unique_ptr<DualDeckBackend> engine =
        services_.makeBackend ? services_.makeBackend()
                              : DualDeckEngine::createBackend(services_.programWindow,
                                                              services_.programPanel->onAirMonitorContainer(),
                                                              services_.programOutput4k);
    std::function<void()> repaintProgramWindow;
    if (services_.programWindow) {
        repaintProgramWindow = [window = QPointer<QWidget>(services_.programWindow)] {
            if (window)
                window->update();
        };
    }
    controller_ = new ProgramPlayoutController(std::move(engine), std::move(repaintProgramWindow),
                                               services_.programPanel, services_.selection, services_.playlistModel,
                                               services_.userInfoCenter, services_.parent);
    // MULTI rows: without the multi-output window every row is its main clip alone.
    controller_->setRowTimelineProvider([model = QPointer<PlaylistModel>(services_.playlistModel)](quint64 itemId) {
        return plovis::combinedTiming(model.data(), itemId, plovis::RowTimingContext{});
    });
    bindActions();
    connectPanel();
    AudioOutputCoordinator::Options audioOptions;
    audioOptions.listProgram = services_.audioDeviceListProgram;
    QObject* audioParent = services_.parent ? services_.parent : controller_.data();
    if (services_.editSession) {
        audioOutputs_ = new AudioOutputCoordinator(services_.playlistModel, services_.editSession, controller_.data(),
                                                   services_.userInfoCenter, audioParent, std::move(audioOptions));
    } else {
        audioOutputs_ = new AudioOutputCoordinator(services_.playlistModel, nullptr, controller_.data(),
                                                   services_.userInfoCenter, audioParent, std::move(audioOptions));
    }
}

PlayoutWiring::~PlayoutWiring() = default;

AudioOutputCoordinator* PlayoutWiring::audioOutputs() const
{
    return audioOutputs_;
}

ProgramPlayoutController* PlayoutWiring::controller() const
{
    return controller_;
}

bool PlayoutWiring::isBackendStarted() const
{
    return controller_ && controller_->isBackendStarted();
}

void PlayoutWiring::bindActions()
{
    using Action = ControllerOperations::Action;
    ControllerOperations* operations = services_.operations;
    ProgramPlayoutController* playout = controller_;
    if (!operations || !playout)
        return;
    operations->bind<>(Action::TakeSelectedOnAir, playout, [playout] { playout->takeSelectedPlaylistItemOnAir(); });
    operations->bind<>(Action::OffAir, playout, [playout] { playout->clearOnAir(); });
    operations->bind<>(Action::ProgramPlay, playout, [playout] { playout->playOnAir(); });
    operations->bind<>(Action::ProgramPause, playout, [playout] { playout->pauseOnAir(); });
    operations->bind<>(Action::ProgramTogglePlayback, playout, [playout] { playout->togglePlayback(); });
    operations->bind<>(Action::ToggleFtb, playout, [playout] { playout->toggleFtb(); });
    // The ON AIR panel guards ToggleDsk; the handlers are the controller's.
    operations->bind<>(Action::ToggleDsk, playout, [playout] { playout->toggleDsk(); });
    operations->bind<>(Action::DskPlay, playout, [playout] { playout->playDsk(); });
    operations->bind<>(Action::DskPause, playout, [playout] { playout->pauseDsk(); });
}

// The panel's transport buttons go through the same actions as every other source.
void PlayoutWiring::connectPanel()
{
    using Action = ControllerOperations::Action;
    ControllerOperations* operations = services_.operations;
    ProgramPanel* panel = services_.programPanel;
    if (!operations || !panel)
        return;
    const auto forward = [operations](Action action) { return [operations, action] { operations->execute(action, {}); }; };
    QObject::connect(panel, &ProgramPanel::offAirRequested, operations, forward(Action::OffAir));
    QObject::connect(panel, &ProgramPanel::playRequested, operations, forward(Action::ProgramPlay));
    QObject::connect(panel, &ProgramPanel::pauseRequested, operations, forward(Action::ProgramPause));
    QObject::connect(panel, &ProgramPanel::ftbRequested, operations, forward(Action::ToggleFtb));
    QObject::connect(panel, &ProgramPanel::dskToggleRequested, operations, forward(Action::ToggleDsk));
    QObject::connect(panel, &ProgramPanel::dskPlayRequested, operations, forward(Action::DskPlay));
    QObject::connect(panel, &ProgramPanel::dskPauseRequested, operations, forward(Action::DskPause));
    // The aux tiles of the MULTI monitor darken with the program (the ON AIR monitor already does).
    if (controller_)
        QObject::connect(controller_, &ProgramPlayoutController::ftbCoverageChanged, panel, &ProgramPanel::setFtbCoverage);
}

// The playlist panel's ON AIR button (and OFF AIR in toggle mode) take the same actions as the
// TAKE and OFF AIR keys.
void PlayoutWiring::connectPlaylistPanel(PlaylistPanel* playlistPanel)
{
    using Action = ControllerOperations::Action;
    ControllerOperations* operations = services_.operations;
    if (!operations || !playlistPanel)
        return;
    QObject::connect(playlistPanel, &PlaylistPanel::onAirRequested, operations,
                     [operations] { operations->execute(Action::TakeSelectedOnAir, {}); });
    QObject::connect(playlistPanel, &PlaylistPanel::offAirRequested, operations,
                     [operations] { operations->execute(Action::OffAir, {}); });
}

void PlayoutWiring::setBeforeOnAirHook(std::function<bool(quint64)> hook)
{
    if (controller_)
        controller_->setBeforeOnAirHook(std::move(hook));
}

void PlayoutWiring::applySettings()
{
    if (!controller_)
        return;
    const auto store = openSettingsFile();
    controller_->setAllowSameItemRetake(readAllowSameItemRetake(*store));
    controller_->setAutoSelectNextItemAfterOnAir(
        store->value(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"), false).toBool());
}

void PlayoutWiring::reportBackendState()
{
    if (isBackendStarted())
        return;
    qCWarning(lcPlayoutWiring, "CONTROLLER playout backend did not start; program window hidden");
    if (services_.userInfoCenter) {
        services_.userInfoCenter->post(UserInfoSeverity::Error, QStringLiteral("SYSTEM"),
                                       LocalizedText(QT_TRID_NOOP("startup.playbin_creation_failed")), QString(),
                                       false);
    }
    if (services_.programWindow)
        services_.programWindow->hide();
}

bool PlayoutWiring::shutdownStep()
{
    if (audioOutputs_)
        audioOutputs_->shutdown();
    if (!controller_)
        return true;
    controller_->shutdown();
    return controller_->isShutdownConfirmed();
}
