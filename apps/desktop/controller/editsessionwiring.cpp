/*
 * Routes edit requests to one EditSessionController. The constructor builds the session over two
 * playlist callbacks. connectEditControls then registers a handler for each EDIT action and hooks
 * up the panel signals: those with an action go through ControllerOperations, so a click takes the
 * same path as another request for that action, and the rest call the session directly. The
 * session belongs to its parent and may die before this object, so the forwarding methods test the
 * QPointer first and give a fixed answer without it.
 */
#include "controller/editsessionwiring.h"

#include "edit/editunloader.h"
#include "edit/session/editsessioncontroller.h"
#include "edit/widgets/editpanel.h"
#include "operations/controlleroperations.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/widgets/playlistpanel.h"

#include <QObject>

namespace {

// The static is built on the first call and lives until the program ends, so the returned
// reference outlasts any EditSessionWiring. Callers share the one instance.
NoEditSessionUnloader& emptyUnloader()
{
    static NoEditSessionUnloader unloader;
    return unloader;
}

} // namespace

// The parameter is moved from in the initialiser, so the body must read services_ and not
// services.
EditSessionWiring::EditSessionWiring(Services services)
    : services_(std::move(services))
{
    // The session stops asking the playlist once its panel is gone.
    QPointer<PlaylistPanel> panel = services_.playlistPanel;
    // Both callbacks capture the QPointer by value and not this, so they stay valid whatever
    // happens to the wiring object, and they see the panel turn null when it is destroyed.
    EditSessionPlaylist playlist;
    playlist.selectedItem = [panel]() -> std::optional<PlaylistItem> {
        return panel ? panel->selectedItemInfo() : std::nullopt;
    };
    // Without a panel the answer is true, so a missing playlist does not hold up a load;
    // selectedItem gives no clip in the same case. With a panel, its own answer decides.
    playlist.ensureReadyForEdit = [panel](quint64 itemId) {
        return !panel || panel->ensureItemReady(itemId, PlaylistItemAction::Edit);
    };
    // The parent owns the new session; session_ only watches it. The playlist callbacks are moved
    // in, so the local is spent after this line.
    session_ = new EditSessionController(services_.editPanel, std::move(playlist), services_.playlistModel,
                                         services_.parent);
}

// Does not delete the session, because a QPointer holds no ownership.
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

// Run this once, after both services exist. A second run would connect the panel signals again,
// and one click would then send its request twice.
void EditSessionWiring::connectEditControls()
{
    using Action = ControllerOperations::Action;
    ControllerOperations* operations = services_.operations;
    // The lambdas below copy this raw pointer. Where the session is the receiver or context of a
    // connect call, Qt drops the connection when the session is destroyed.
    EditSessionController* session = session_;
    // Without operations or session nothing is bound or connected, not even the signals that need
    // only one of them.
    if (!operations || !session)
        return;
    operations->bind<>(Action::EditLoadSelected, session, [session] { session->loadSelectedItem(); });
    // A toggle has nothing to turn while no clip is in EDIT: refused, and the log says why.
    const auto toggle = [session](void (EditSessionController::*change)()) {
        // Builds a handler around a member function pointer. The settings are tested when the
        // request arrives, not when it is bound, so the same handler refuses while EDIT is empty
        // and works once a clip is loaded.
        return [session, change]() -> ControllerOperations::Result {
            if (!session->currentSettings())
                return {ControllerOperations::Status::Rejected, QStringLiteral("no clip in EDIT")};
            (session->*change)();
            return ControllerOperations::Status::Invoked;
        };
    };
    operations->bind<>(Action::EditToggleStartMode, session, toggle(&EditSessionController::toggleStartMode));
    operations->bind<>(Action::EditToggleFadeOut, session, toggle(&EditSessionController::toggleFadeOut));
    // Returns what resetEditor reports, so the session decides the outcome of this action. The
    // transport lambdas that follow return nothing.
    operations->bind<>(Action::EditReset, session, [session] { return session->resetEditor(); });
    operations->bind<>(Action::EditPlay, session, [session] { session->play(); });
    operations->bind<>(Action::EditPause, session, [session] { session->pause(); });
    operations->bind<>(Action::EditStop, session, [session] { session->stopPlayback(); });
    // The template argument is the type of the value a request must bring: a position in
    // milliseconds here, a signed number of frames for the next action.
    operations->bind<qlonglong>(Action::EditSeek, session, [session](qlonglong positionMs) { session->seek(positionMs); });
    operations->bind<int>(Action::EditStepFrames, session, [session](int frames) { session->stepFrames(frames); });
    operations->bind<>(Action::EditJumpStart, session, [session] { session->jumpToStart(); });
    operations->bind<>(Action::EditJumpIn, session, [session] { session->jumpToIn(); });
    operations->bind<>(Action::EditJumpOut, session, [session] { session->jumpToOut(); });
    operations->bind<>(Action::EditJumpEnd, session, [session] { session->jumpToEnd(); });
    operations->bind<>(Action::EditScanBackward, session, [session] { session->startScanBackward(); });
    operations->bind<>(Action::EditScanForward, session, [session] { session->startScanForward(); });
    operations->bind<>(Action::EditScanStop, session, [session] { session->stopScan(); });
    // No value types are listed from here on, because the member pointer carries the setter's
    // signature. Changing a setter's parameters therefore also affects the action and the panel
    // signal that feeds it.
    operations->bindMember(Action::EditSetIn, session, &EditSessionController::setInPoint);
    operations->bindMember(Action::EditSetOut, session, &EditSessionController::setOutPoint);
    operations->bindMember(Action::EditInTime, session, &EditSessionController::setInPointTime);
    operations->bindMember(Action::EditOutTime, session, &EditSessionController::setOutPointTime);
    operations->bindMember(Action::EditStartMode, session, &EditSessionController::setStartMode);
    operations->bindMember(Action::EditEndMode, session, &EditSessionController::setEndMode);
    operations->bindMember(Action::EditGoto, session, &EditSessionController::setGotoTarget);
    operations->bindMember(Action::EditRepeat, session, &EditSessionController::setRepeatOptions);
    operations->bindMember(Action::EditFadeIn, session, &EditSessionController::setFadeIn);
    operations->bindMember(Action::EditFadeOut, session, &EditSessionController::setFadeOut);
    operations->bindMember(Action::EditEndCrossfade, session, &EditSessionController::setEndCrossfade);

    // The signal's arguments go into the request with their own types; the status is not needed.
    const auto request = [operations](Action action) {
        // The parameter pack takes whatever the signal emits: seekRequested with 1500 becomes
        // executeValue(EditSeek, 1500), and a signal without arguments becomes
        // executeValue(action). A signal's argument list must therefore fit the values its action
        // was bound with.
        return [operations, action](auto... values) { operations->executeValue(action, values...); };
    };
    // Each panel is tested on its own, so a missing playlist panel does not keep the EDIT panel
    // from being connected.
    if (PlaylistPanel* playlist = services_.playlistPanel) {
        QObject::connect(playlist, &PlaylistPanel::editRequested, operations, request(Action::EditLoadSelected));
        // EditLoadSelected is bound without a value and cannot carry a clip ID, so a request for
        // one particular clip goes to the session directly.
        QObject::connect(playlist, &PlaylistPanel::editItemRequested, session,
                         [session](quint64 itemId) { session->loadItemById(itemId); });
    }
    if (EditPanel* panel = services_.editPanel) {
        // operations is the context object for these connections, so they end with it or with the
        // panel, whichever is destroyed first.
        QObject::connect(panel, &EditPanel::playRequested, operations, request(Action::EditPlay));
        QObject::connect(panel, &EditPanel::pauseRequested, operations, request(Action::EditPause));
        QObject::connect(panel, &EditPanel::stopRequested, operations, request(Action::EditStop));
        QObject::connect(panel, &EditPanel::jumpToStartRequested, operations, request(Action::EditJumpStart));
        QObject::connect(panel, &EditPanel::jumpToInRequested, operations, request(Action::EditJumpIn));
        QObject::connect(panel, &EditPanel::scanBackwardRequested, operations, request(Action::EditScanBackward));
        QObject::connect(panel, &EditPanel::scanForwardRequested, operations, request(Action::EditScanForward));
        QObject::connect(panel, &EditPanel::scanStopRequested, operations, request(Action::EditScanStop));
        QObject::connect(panel, &EditPanel::jumpToOutRequested, operations, request(Action::EditJumpOut));
        QObject::connect(panel, &EditPanel::jumpToEndRequested, operations, request(Action::EditJumpEnd));
        QObject::connect(panel, &EditPanel::setInRequested, operations, request(Action::EditSetIn));
        QObject::connect(panel, &EditPanel::setOutRequested, operations, request(Action::EditSetOut));
        QObject::connect(panel, &EditPanel::inPointTimeRequested, operations, request(Action::EditInTime));
        QObject::connect(panel, &EditPanel::outPointTimeRequested, operations, request(Action::EditOutTime));
        QObject::connect(panel, &EditPanel::startModeRequested, operations, request(Action::EditStartMode));
        QObject::connect(panel, &EditPanel::endModeRequested, operations, request(Action::EditEndMode));
        QObject::connect(panel, &EditPanel::gotoTargetRequested, operations, request(Action::EditGoto));
        QObject::connect(panel, &EditPanel::repeatOptionsRequested, operations, request(Action::EditRepeat));
        QObject::connect(panel, &EditPanel::fadeInRequested, operations, request(Action::EditFadeIn));
        QObject::connect(panel, &EditPanel::fadeOutRequested, operations, request(Action::EditFadeOut));
        QObject::connect(panel, &EditPanel::endCrossfadeRequested, operations, request(Action::EditEndCrossfade));
        // No action is bound above for the settings from here to the show points, so these signals
        // reach the session without passing through operations.
        QObject::connect(panel, &EditPanel::nominalVolumeRequested, session, &EditSessionController::setNominalVolume);
        QObject::connect(panel, &EditPanel::nominalDelayRequested, session,
                         &EditSessionController::setNominalDelayFrames);
        QObject::connect(panel, &EditPanel::aspectModeRequested, session, &EditSessionController::setAspectMode);
        QObject::connect(panel, &EditPanel::rowTimingRequested, session, &EditSessionController::setRowTiming);
        QObject::connect(panel, &EditPanel::rowStartRequested, session, &EditSessionController::setRowStart);
        QObject::connect(panel, &EditPanel::rowLengthRequested, session, &EditSessionController::setRowLength);
        QObject::connect(panel, &EditPanel::applyRequested, session, &EditSessionController::applySettings);
        QObject::connect(panel, &EditPanel::audioChannelEnabledRequested, session,
                         &EditSessionController::setAudioChannelEnabled);
        QObject::connect(panel, &EditPanel::thumbnailCurrentRequested, session,
                         &EditSessionController::setThumbnailCurrent);
        QObject::connect(panel, &EditPanel::thumbnailPositionRequested, session,
                         &EditSessionController::setThumbnailPosition);
        QObject::connect(panel, &EditPanel::thumbnailAutoRequested, session, &EditSessionController::setThumbnailAuto);
        // Three signals share setShowTimePoint and differ in its last two arguments: no position
        // and false takes the current one, a position and false sets that time, no position and
        // true resets. The start flag is passed on unchanged.
        QObject::connect(panel, &EditPanel::showPointCurrentRequested, session,
                         [session](bool start) { session->setShowTimePoint(start, std::nullopt, false); });
        QObject::connect(panel, &EditPanel::showPointTimeRequested, session,
                         [session](bool start, qlonglong positionMs) { session->setShowTimePoint(start, positionMs, false); });
        QObject::connect(panel, &EditPanel::showPointResetRequested, session,
                         [session](bool start) { session->setShowTimePoint(start, std::nullopt, true); });
        // Seeking and frame steps do have actions, so they take the route through operations
        // again.
        QObject::connect(panel, &EditPanel::seekRequested, operations, request(Action::EditSeek));
        QObject::connect(panel, &EditPanel::frameStepRequested, operations, request(Action::EditStepFrames));
    }
    // The frame step keys request the step action, so its check and log apply to them too.
    QObject* context = services_.parent ? services_.parent : session;
    // EditFrameBack requests a step of -1 and ends in stepFrames(-1); EditFrameForward does the
    // same with 1. The init capture in the lambda makes its own copy of the structured binding,
    // which is gone once the loop ends.
    for (const auto& [action, frames] : {std::pair{Action::EditFrameBack, -1}, std::pair{Action::EditFrameForward, 1}}) {
        operations->bind<>(action, context, [operations, frames = frames]() -> ControllerOperations::Result {
            const ControllerOperations::Result nested = operations->executeValue(Action::EditStepFrames, frames);
            // Success is passed on as it is. Any other nested status becomes a plain Rejected
            // without text, so a frame key reports either done or refused.
            if (nested.status == ControllerOperations::Status::Invoked)
                return nested;
            return ControllerOperations::Status::Rejected;
        });
    }
}

// Without a session the answer is false, the same as when the session applied nothing.
bool EditSessionWiring::applyBeforeOnAir(quint64 itemId)
{
    return session_ && session_->applyBeforeOnAir(itemId);
}

// Does nothing once the session is gone.
void EditSessionWiring::attachVideoWindow()
{
    if (session_)
        session_->attachVideoWindow();
}

void EditSessionWiring::shutdown()
{
    // Only passes the request on; isShutDown tells when it has finished.
    if (session_)
        session_->shutdown();
}

// A destroyed session counts as shut down. Otherwise a caller polling this would wait for an
// object that can no longer answer.
bool EditSessionWiring::isShutDown() const
{
    return !session_ || session_->isShutDown();
}

void EditSessionWiring::finalShutdown()
{
    // Skipped when the parent has already destroyed the session, so teardown may reach this step
    // in either order.
    if (session_)
        session_->finalShutdown();
}
