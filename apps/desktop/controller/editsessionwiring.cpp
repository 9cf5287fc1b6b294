#include "controller/editsessionwiring.h"

#include "controller/editunloader.h"
#include "edit/session/editsessioncontroller.h"
#include "edit/widgets/editpanel.h"
#include "operations/controlleroperations.h"
#include "playlistview/widgets/playlistpanel.h"

#include <QObject>

namespace {

NoEditSessionUnloader& emptyUnloader()
{
    static NoEditSessionUnloader unloader;
    return unloader;
}

} // namespace

EditSessionWiring::EditSessionWiring(Services services)
    : services_(std::move(services))
{
    session_ = new EditSessionController(services_.editPanel, services_.playlistPanel, services_.playlistModel,
                                         services_.parent);
}

EditSessionWiring::~EditSessionWiring() = default;

EditSessionController* EditSessionWiring::session() const
{
    return session_;
}

EditUnloader* EditSessionWiring::unloader()
{
    if (session_)
        return session_.data();
    return &emptyUnloader();
}

void EditSessionWiring::connectEditControls()
{
    using Action = ControllerOperations::Action;
    ControllerOperations* operations = services_.operations;
    EditSessionController* session = session_;
    if (!operations || !session)
        return;
    operations->bind<>(Action::EditLoadSelected, session, [session] { session->loadSelectedItem(); });
    operations->bind<>(Action::EditReset, session, [session] { return session->resetEditor(); });
    operations->bind<>(Action::EditPlay, session, [session] { session->play(); });
    operations->bind<>(Action::EditPause, session, [session] { session->pause(); });
    operations->bind<>(Action::EditStop, session, [session] { session->stopPlayback(); });
    operations->bind<qlonglong>(Action::EditSeek, session, [session](qlonglong positionMs) { session->seek(positionMs); });
    operations->bind<int>(Action::EditStepFrames, session, [session](int frames) { session->stepFrames(frames); });
    operations->bind<>(Action::EditJumpStart, session, [session] { session->jumpToStart(); });
    operations->bind<>(Action::EditJumpIn, session, [session] { session->jumpToIn(); });
    operations->bind<>(Action::EditJumpOut, session, [session] { session->jumpToOut(); });
    operations->bind<>(Action::EditJumpEnd, session, [session] { session->jumpToEnd(); });
    operations->bind<>(Action::EditScanBackward, session, [session] { session->startScanBackward(); });
    operations->bind<>(Action::EditScanForward, session, [session] { session->startScanForward(); });
    operations->bind<>(Action::EditScanStop, session, [session] { session->stopScan(); });

    const auto request = [operations](Action action) {
        return [operations, action] { operations->execute(action, {}); };
    };
    if (PlaylistPanel* playlist = services_.playlistPanel) {
        QObject::connect(playlist, &PlaylistPanel::editRequested, session, request(Action::EditLoadSelected));
        QObject::connect(playlist, &PlaylistPanel::editItemRequested, session,
                         [session](quint64 itemId) { session->loadItemById(itemId); });
    }
    if (EditPanel* panel = services_.editPanel) {
        QObject::connect(panel, &EditPanel::playRequested, session, request(Action::EditPlay));
        QObject::connect(panel, &EditPanel::pauseRequested, session, request(Action::EditPause));
        QObject::connect(panel, &EditPanel::stopRequested, session, request(Action::EditStop));
        QObject::connect(panel, &EditPanel::jumpToStartRequested, session, request(Action::EditJumpStart));
        QObject::connect(panel, &EditPanel::jumpToInRequested, session, request(Action::EditJumpIn));
        QObject::connect(panel, &EditPanel::scanBackwardRequested, session, request(Action::EditScanBackward));
        QObject::connect(panel, &EditPanel::scanForwardRequested, session, request(Action::EditScanForward));
        QObject::connect(panel, &EditPanel::scanStopRequested, session, request(Action::EditScanStop));
        QObject::connect(panel, &EditPanel::jumpToOutRequested, session, request(Action::EditJumpOut));
        QObject::connect(panel, &EditPanel::jumpToEndRequested, session, request(Action::EditJumpEnd));
        QObject::connect(panel, &EditPanel::applyRequested, session, &EditSessionController::applySettings);
        QObject::connect(panel, &EditPanel::seekRequested, session, [operations](qlonglong positionMs) {
            operations->executeValue(Action::EditSeek, positionMs);
        });
        QObject::connect(panel, &EditPanel::frameStepRequested, session, [operations](int frames) {
            operations->executeValue(Action::EditStepFrames, frames);
        });
    }
    // The frame step keys request the step action, so its check and log apply to them too.
    QObject* context = services_.parent ? services_.parent : session;
    for (const auto& [action, frames] : {std::pair{Action::EditFrameBack, -1}, std::pair{Action::EditFrameForward, 1}}) {
        operations->bind<>(action, context, [operations, frames = frames]() -> ControllerOperations::Result {
            const ControllerOperations::Result nested = operations->executeValue(Action::EditStepFrames, frames);
            if (nested.status == ControllerOperations::Status::Invoked)
                return nested;
            return ControllerOperations::Status::Rejected;
        });
    }
}

bool EditSessionWiring::applyBeforeOnAir(quint64 itemId)
{
    return session_ && session_->applyBeforeOnAir(itemId);
}

void EditSessionWiring::attachVideoWindow()
{
    if (session_)
        session_->attachVideoWindow();
}

void EditSessionWiring::shutdown()
{
    if (session_)
        session_->shutdown();
}

bool EditSessionWiring::isShutDown() const
{
    return !session_ || session_->isShutDown();
}

void EditSessionWiring::finalShutdown()
{
    if (session_)
        session_->finalShutdown();
}
