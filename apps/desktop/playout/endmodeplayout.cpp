// EndModePlayout: what happens when a pass of the ON AIR clip ends. Next and GOTO take their
// target (prepared on the standby deck in the last second), Repeat plays the clip again from the
// other deck (prepared at once, crossfaded for at most half a pass), Pause holds the last picture
// and Stop goes OFF AIR; the timed-still end and the time displays of the ON AIR panel belong
// here too. The plan's rules are in playout/endmodeplan.h. GUI thread only.

#include "playout/endmodeplayout.h"

#include "playlist/playlistmodel.h"
#include "playlist/playlisttimeline.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/programplayoutcontroller.h"
#include "playout/programtimedisplay.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSeekEchoPolls = 20;

QString endModeLabel(PlaylistEndMode mode)
{
    switch (mode) {
    case PlaylistEndMode::Repeat:
        return QStringLiteral("Repeat");
    case PlaylistEndMode::Goto:
        return QStringLiteral("GOTO");
    default:
        return QStringLiteral("Next");
    }
}

} // namespace

EndModePlayout::EndModePlayout(const PlayoutContext& context_, ProgramPlayoutController& controller_, Hooks hooks_)
    : context(context_)
    , controller(controller_)
    , hooks(std::move(hooks_))
{
}

// ---- the plan's state as the controller's standby and transport see it ----

bool EndModePlayout::plansStandby(const ClipPlayoutRequest& request)
{
    // The ON AIR clip again only for the plan that asked exactly this (Next or GOTO to itself,
    // or the next pass of a repeat).
    return programAuto.armed && programAuto.targetItemId == request.itemId
        && sameRequest(programAuto.request, request) && programAuto.mode
        && (*programAuto.mode == PlaylistEndMode::Next || *programAuto.mode == PlaylistEndMode::Goto
            || (*programAuto.mode == PlaylistEndMode::Repeat && isRepeatEndAction()));
}

void EndModePlayout::leaveEndBehind()
{
    // A seek leaves the end behind: a repeat that was due waits for the end again.
    if (programAuto.mode == PlaylistEndMode::Repeat) {
        programAuto.due = false;
        programAuto.repeatSuspended = false;
    }
}

bool EndModePlayout::resumeRepeat()
{
    if (programAuto.mode != PlaylistEndMode::Repeat)
        return false;
    programAuto.repeatSuspended = false;
    // A repeat that came due while paused runs now instead of a plain play.
    if (!programAuto.due)
        return false;
    runAutoTransition();
    return true;
}

void EndModePlayout::suspendRepeat()
{
    // A repeat that comes due while paused waits for PLAY.
    if (programAuto.mode == PlaylistEndMode::Repeat)
        programAuto.repeatSuspended = true;
}

bool EndModePlayout::runRepeatWindow(qint64 positionMs, qint64 endMs)
{
    if (!isRepeatEndAction() || programAuto.repeatSuspended)
        return false;
    // The end crossfade of a repeat starts while the pass still plays.
    const qint64 windowMs = endCrossfadeDurationMs(endMs);
    if (!programAuto.due && windowMs > 0 && context.isOnAirPlaying() && positionMs >= 0 && positionMs <= endMs
        && double(endMs - positionMs) <= double(windowMs) * context.onAir.playbackRate) {
        programAuto.mode = PlaylistEndMode::Repeat;
        programAuto.due = true;
    }
    return programAuto.due && runAutoTransition();
}

bool EndModePlayout::isRepeatEndAction()
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!loaded || !context.model || !context.model->item(loaded->id))
        return false;
    const std::optional<PlaylistEndMode> action = context.onAir.clip.endAction();
    return action && *action == PlaylistEndMode::Repeat;
}

// ---- the AUTO plan ----

bool EndModePlayout::planTarget(qint64 positionMs, qint64 endMs)
{
    if (!context.model)
        return false;
    const bool repeat = isRepeatEndAction();
    const EndModePlanLayer plan{
        programAuto,
        context.onAir.clip,
        hooks.dskClipId(),
        repeat,
        controller.pendingManualTake().has_value(),
        [this, repeat](const PlaylistItem& target) {
            ClipPlayoutRequest request = buildPlayoutRequest(target);
            if (repeat)
                request.rate = context.onAir.stillClock.isValid() ? 1.0 : context.onAir.playbackRate;
            return request;
        },
        [this](bool resyncSelection) { cancel(resyncSelection); },
        [this](quint64 itemId) { return hooks.beforeOnAir(itemId); },
        [this](const PlaylistItem&, const ClipPlayoutRequest& request) {
            hooks.failMacroRequests(QStringLiteral(
                "Automatic NEXT/GOTO/REPEAT preparation has priority over the macro standby reservation."));
            controller.requestStandby(request, false);
        },
    };
    return planEndModeTarget(*context.model, plan, positionMs, endMs);
}

std::optional<PlaylistItem> EndModePlayout::preparedTarget()
{
    if (hooks.isStandbyPreparing() || !context.model)
        return std::nullopt;
    const auto current = [this](const PlaylistItem& item) {
        ClipPlayoutRequest request = buildPlayoutRequest(item);
        if (programAuto.mode == PlaylistEndMode::Repeat)
            request.rate = context.onAir.stillClock.isValid() ? 1.0 : context.onAir.playbackRate;
        return request;
    };
    return preparedEndModeTarget(*context.model, programAuto, controller.preparedStandbyRequest(), current);
}

void EndModePlayout::cancel(bool resyncSelection)
{
    const std::optional<quint64> target = programAuto.targetItemId;
    const bool holdsStandby = target && hooks.standbyHolds(*target);
    reset();
    if (holdsStandby)
        controller.requestStandby(std::nullopt, false);
    if (resyncSelection)
        controller.syncStandbyWithSelection();
}

void EndModePlayout::reset()
{
    programAuto = AutoTransitionState{};
}

// ---- AUTO PROGRAM transition and repeat ----

bool EndModePlayout::runAutoTransition()
{
    if (programAuto.repeatSuspended || controller.pendingManualTake() || !programAuto.due)
        return false;
    if (!planTarget(0, 0))
        return false;
    if (!programAuto.targetItemId || !programAuto.mode || !context.model)
        return false;
    const quint64 targetId = *programAuto.targetItemId;
    const QString notPrepared = QStringLiteral("The next playlist clip could not be prepared.");
    if (const auto& prepared = controller.preparedStandbyRequest(); prepared && prepared->itemId == targetId) {
        const int status = context.backend.cueStatus();
        if (status == int(DeckCueState::Failed)) {
            const QString error = context.backend.lastError();
            fail(error.isEmpty() ? notPrepared : error);
            return false;
        }
        if (status != int(DeckCueState::Ready))
            return false;
        const std::optional<PlaylistItem> item = preparedTarget();
        if (!item)
            return false;
        const PlaylistEndMode mode = *programAuto.mode;
        if (mode == PlaylistEndMode::Repeat)
            return runRepeat(*item);
        bool crossfade = false;
        qint64 durationMs = 1000;
        if (const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip()) {
            if (const auto outgoing = context.model->item(loaded->id)) {
                crossfade = outgoing->settings.endCrossfade.enabled;
                durationMs = outgoing->settings.endCrossfade.durationMs;
            }
        }
        qCInfo(lcPlayout, "AUTO PROGRAM transition target=%llu mode=%d crossfade=%s durationMs=%lld",
               static_cast<unsigned long long>(targetId), int(mode), crossfade ? "true" : "false",
               static_cast<long long>(durationMs));
        if (!controller.takeOnAir(*item, crossfade, durationMs)) {
            fail(QStringLiteral("The prepared next playlist clip could not be taken ON AIR."));
            return false;
        }
        // The plan is done with the standby deck: the playlist selection drives it again.
        controller.syncStandbyWithSelection();
        return true;
    }
    if (context.model->cueItemId() == targetId && context.model->cueState() == PlaylistCueState::Failed) {
        const QString message = context.model->cueMessage();
        fail(message.isEmpty() ? notPrepared : message);
    }
    return false;
}

bool EndModePlayout::runRepeat(const PlaylistItem& target)
{
    if (!context.panel || !isRepeatEndAction() || context.backend.isCrossfading())
        return false;
    const qint64 endMs = effectiveClipEndMs(context.onAir.clip.loadedClip(), context.onAirDurationMs());
    const qint64 crossfadeMs = endCrossfadeDurationMs(endMs);

    context.backend.setCueItemDelay(context.panel->itemDelayFrames());
    int errorCode = 0;
    if (!context.backend.take(crossfadeMs > 0, 1.0F, &errorCode)) {
        fail(QStringLiteral("The prepared repeat could not be taken ON AIR."));
        return false;
    }
    // The deck now ON AIR may last have played another clip: give it this clip's channel gains.
    controller.applyOnAirChannelMatrix();
    const std::optional<PlaylistEndMode> action = context.onAir.clip.completePass();
    if (!action || *action != PlaylistEndMode::Repeat) {
        fail(QStringLiteral("The repeat state could not be advanced."));
        return false;
    }
    hooks.resetItemFades();
    context.backend.engine().setItemVolume(context.panel->itemGain());
    if (context.onAir.stillClock.isValid()) {
        context.onAir.stillClock.restart(true);
        context.onAir.stillClockTimer.restart();
    } else if (!context.backend.playOnAir()) {
        fail(QStringLiteral("The prepared repeat could not start playback."));
        return false;
    }

    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    const qint64 inMs = loaded ? loaded->inPointMs : 0;
    context.onAir.stillClockEnded = false;
    context.onAir.takenDurationMs = -1;  // the other deck's own length, learnt by the next poll
    context.onAir.takenFileSize.reset();
    context.onAir.laterFileSize.reset();
    context.onAir.fileGrew.reset();
    hooks.releaseStandby();
    if (context.model)
        context.model->clearCue();
    reset();
    hooks.dropPendingSeek();
    context.onAir.seekEchoMs = inMs;
    context.onAir.seekEchoPolls = kSeekEchoPolls;

    context.panel->setPositionMs(inMs);
    context.panel->setRemainingMs(std::max<qint64>(0, endMs - inMs));
    context.panel->setPlaybackState(true, true);
    refreshRepeatPassDisplay();
    hooks.setMetering(!context.onAir.stillClock.isValid() && context.backend.onAirDeckHasAudio());
    hooks.startCrossfade(crossfadeMs);
    controller.refreshOnAirDisplay();
    qCInfo(lcPlayout, "AUTO PROGRAM repeat item=%llu deck=%d count=%d rate=%g crossfadeMs=%lld",
           static_cast<unsigned long long>(target.id), context.backend.onAirDeckIndex(), context.onAir.clip.repeatPass(),
           context.onAir.playbackRate,
           static_cast<long long>(crossfadeMs));
    return true;
}

// Never more than half a pass, so that a repeat always shows its clip; an audio clip cuts.
qint64 EndModePlayout::endCrossfadeDurationMs(qint64 endMs)
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!loaded || !context.model)
        return 0;
    const std::optional<PlaylistItem> item = context.model->item(loaded->id);
    if (!item || item->mediaType == PlaylistMediaType::Audio || !item->settings.endCrossfade.enabled)
        return 0;
    return repeatEndCrossfadeMs(clampTransitionMs(item->settings.endCrossfade.durationMs), loaded->inPointMs, endMs,
                                context.onAir.playbackRate);
}

void EndModePlayout::fail(const QString& reason)
{
    const PlaylistEndMode mode = programAuto.mode.value_or(PlaylistEndMode::Next);
    if (mode == PlaylistEndMode::Repeat) {
        context.backend.pauseOnAir();
        hooks.resetItemFades();
    }
    context.onAir.clip.markCompleted();
    hooks.setMetering(false);
    controller.setOnAirError(reason);
    controller.showWarning(QStringLiteral("Could not execute End Mode \"%1\".").arg(endModeLabel(mode)));
    cancel(false);
}

// ---- the end of a pass ----

void EndModePlayout::handleProgramCompletion(qint64 positionMs)
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!loaded || !context.panel)
        return;
    if (hooks.continueRow(loaded))
        return;
    hooks.endRow();

    if (isRepeatEndAction()) {
        programAuto.mode = PlaylistEndMode::Repeat;
        programAuto.due = true;
        planTarget(positionMs, positionMs);
        if (!runAutoTransition()) {
            // The repeat runs once its deck is ready (the standby poll), or at PLAY after a pause.
            if (context.onAir.stillClock.isValid())
                context.onAir.stillClock.finish();
            else
                context.backend.pauseOnAir();
            if (context.panel) {
                context.panel->setPositionMs(positionMs);
                context.panel->setRemainingMs(0);
                context.panel->setPlaybackState(true, false);
            }
            hooks.setMetering(false);
        }
        return;
    }

    const quint64 itemId = loaded->id;
    const qint64 inMs = loaded->inPointMs;
    const bool hasOut = loaded->outPointMs.has_value();
    const std::optional<PlaylistItem> item = context.model ? context.model->item(itemId) : std::nullopt;
    hooks.resetItemFadesAfterPass(item && item->settings.fadeOut.enabled);
    const std::optional<PlaylistEndMode> action = context.onAir.clip.completePass();
    qCInfo(lcPlayout, "AUTO PROGRAM completion item=%llu endMode=%d positionMs=%lld",
           static_cast<unsigned long long>(itemId), action ? int(*action) : -1, static_cast<long long>(positionMs));
    if (!action) {
        context.backend.pauseOnAir();
        hooks.setMetering(false);
        const QString message =
            QStringLiteral("Could not retrieve the latest playlist clip information during end processing.");
        controller.setOnAirError(message);
        controller.showWarning(message);
        return;
    }

    controller.armNextStandby(itemId, false);
    refreshRepeatPassDisplay();
    const bool nextOrGoto = *action == PlaylistEndMode::Next || *action == PlaylistEndMode::Goto;
    if (nextOrGoto && context.model)
        context.model->requestMediaAvailabilityCheck();
    // A GOTO whose destination went missing leaves the air rather than holding a dead end.
    if (*action == PlaylistEndMode::Goto && item && item->settings.gotoTargetItemId != 0 && context.model
        && context.model->isItemOffline(item->settings.gotoTargetItemId)) {
        controller.clearOnAir();
        return;
    }
    if (*action == PlaylistEndMode::Stop) {
        controller.clearOnAir();
        return;
    }
    if (nextOrGoto) {
        programAuto.mode = *action;
        programAuto.due = true;
        planTarget(positionMs, positionMs);
        if (!runAutoTransition() && context.onAir.clip.phase() != DeckClipPhase::Completed) {
            if (context.panel) {
                context.panel->setPositionMs(positionMs);
                context.panel->setRemainingMs(0);
            }
            hooks.setMetering(false);
            // Only a plan that looked and found nothing fails here; one that could not look yet
            // (a manual TAKE pending, staged EDIT settings just applied) waits for the next poll.
            if (programAuto.armed && !programAuto.targetItemId) {
                fail(*action == PlaylistEndMode::Goto
                                ? QStringLiteral("No eligible GOTO destination is selected or available.")
                                : QStringLiteral("No eligible next playlist clip is available."));
            }
        }
        return;
    }

    // Pause (and any other answer): hold the last picture.
    bool paused = true;
    if (context.onAir.stillClock.isValid()) {
        context.onAir.stillClock.finish();
    } else {
        paused = context.backend.pauseOnAir();
        if (paused && !hasOut && inMs < positionMs)
            paused = context.backend.seekOnAir(std::max(inMs, positionMs - 1)) && context.backend.pauseOnAir();
    }
    if (paused) {
        if (context.panel) {
            context.panel->setPositionMs(positionMs);
            context.panel->setRemainingMs(0);
        }
        hooks.setMetering(false);
        controller.refreshOnAirDisplay();
        return;
    }
    context.onAir.clip.markCompleted();
    const QString message = QStringLiteral("Could not execute End Mode \"Pause\".");
    controller.setOnAirError(message);
    refreshTimeDisplays();
    controller.showWarning(message);
}

// ---- displays ----

void EndModePlayout::refreshRepeatPassDisplay()
{
    if (!context.panel || !context.model)
        return;
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    const std::optional<PlaylistItem> item = loaded ? context.model->item(loaded->id) : std::nullopt;
    if (!item) {
        context.panel->clearEndMode();
        return;
    }
    const int pass = context.onAir.clip.repeatPass();
    context.model->setItemRepeatPass(item->id, pass);
    context.panel->setEndMode(item->settings, pass);
}

void EndModePlayout::publishShowTimeRange(qint64 endMs)
{
    if (!context.panel)
        return;
    ProgramInOutRange range;
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (loaded && context.model && endMs >= 0 && !context.onAir.stillClock.isValid()) {
        const std::optional<PlaylistItem> item = context.model->item(loaded->id);
        if (item && (item->settings.showStartMs || item->settings.showEndMs)) {
            const qint64 lo = std::max<qint64>(0, loaded->inPointMs);
            const qint64 hi = std::max(endMs, lo);
            range.inMs = std::clamp(item->settings.showStartMs.value_or(lo), lo, hi);
            range.outMs = std::clamp(item->settings.showEndMs.value_or(hi), range.inMs, hi);
            range.valid = true;
        }
    }
    context.panel->setInOutRange(range);
}

void EndModePlayout::refreshTimeDisplays()
{
    if (!context.panel)
        return;
    const qint64 duration = context.onAirDurationMs();
    if (duration >= 0)
        context.panel->setDurationMs(duration);
    const qint64 endMs = effectiveClipEndMs(context.onAir.clip.loadedClip(), duration);
    publishShowTimeRange(endMs);
    const qint64 position = context.onAirPositionMs();
    if (position >= 0)
        context.panel->setPositionMs(position);
    if (context.onAir.clip.loadedClip() && endMs >= 0 && position >= 0) {
        const qint64 remaining = std::max<qint64>(0, endMs - position);
        context.panel->setRemainingMs(remaining);
        refreshProjectedEnd(remaining);
    }
}

void EndModePlayout::refreshProjectedEnd(qint64 remainingMs)
{
    if (!context.panel)
        return;
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!context.panel->needsTotalDuration() || !loaded || !context.model) {
        context.panel->clearTotalDuration();
        return;
    }
    TimelineProgress progress;
    progress.remainingMs = std::max<qint64>(0, remainingMs);
    progress.repeatPass = std::max(1, context.onAir.clip.repeatPass());
    progress.rate = context.onAir.playbackRate;
    const ProjectedEnd end = context.model->projectedEnd(loaded->id, progress);
    if (end.unlimited)
        context.panel->setTotalInfinite();
    else if (end.remainingMs)
        context.panel->setTotalDurationMs(*end.remainingMs);
    else
        context.panel->clearTotalDuration();
}

