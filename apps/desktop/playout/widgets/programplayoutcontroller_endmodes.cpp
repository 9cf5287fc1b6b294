/*
 * Carries the ON AIR clip through its End Mode and shows its timing on the panel. While the clip
 * plays, prepareAutoTarget plans the following clip in programAuto and has it prepared on the
 * standby deck. At the end of a pass handleProgramCompletion sets the mode and marks the plan due,
 * and runAutoTransition takes the target, or runAutoRepeat for a repeat, as soon as the deck is
 * ready. Until then the clip is held and later calls try again. A plan leaves through a take,
 * cancelAutoTransition or failEndMode, and each resets or replaces the shared standby state.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playlist/playlisttimeline.h"
#include "playout/endmodeplan.h"
#include "playout/onairtiming.h"
#include "playout/playoutselection.h"
#include "playout/programtimedisplay.h"
#include "playout/widgets/programpanel.h"
#include "video/levelclamp.h"

#include "playout/widgets/programplayoutcontroller_p.h"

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

// ---- position, duration and end ----

qint64 ProgramPlayoutController::onAirDurationMs()
{
    return context.onAirDurationMs();
}

qint64 ProgramPlayoutController::onAirPositionMs()
{
    return context.onAirPositionMs();
}

qint64 ProgramPlayoutController::effectiveEndMs(qint64 durationMs) const
{
    return effectiveClipEndMs(onAir.clip.loadedClip(), durationMs);
}

// Asks for the coming End Mode without completing the pass. A clip that has left the playlist does
// not repeat, even while it is still loaded.
bool ProgramPlayoutController::isRepeatEndAction()
{
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || !playlistModel || !playlistModel->item(loaded->id))
        return false;
    const std::optional<PlaylistEndMode> action = onAir.clip.endAction();
    return action && *action == PlaylistEndMode::Repeat;
}

// ---- the AUTO plan ----

bool ProgramPlayoutController::prepareAutoTarget(qint64 positionMs, qint64 endMs)
{
    if (!playlistModel)
        return false;
    const bool repeat = isRepeatEndAction();
    const EndModePlanLayer plan{
        programAuto,
        onAir.clip,
        dsk.loadedClipId(),
        repeat,
        pendingManualTakeItemId.has_value(),
        [this, repeat](const PlaylistItem& target) {
            ClipPlayoutRequest request = buildPlayoutRequest(target);
            // A repeat keeps the rate now ON AIR instead of the item's own; a timed still runs by
            // its clock and gets 1.0.
            if (repeat)
                request.rate = onAir.stillClock.isValid() ? 1.0 : onAir.playbackRate;
            return request;
        },
        [this](bool resyncSelection) { cancelAutoTransition(resyncSelection); },
        [this](quint64 itemId) { return applyBeforeOnAirHook(itemId); },
        [this](const PlaylistItem&, const ClipPlayoutRequest& request) {
            // The macro's reservation is failed before the standby deck is given to the plan, so
            // the macro does not wait for a clip that will not come.
            macroRequests.fail(QStringLiteral(
                "Automatic NEXT/GOTO/REPEAT preparation has priority over the macro standby reservation."));
            requestStandby(request, false);
        },
    };
    return planEndModeTarget(*playlistModel, plan, positionMs, endMs);
}

// Must build the request by the same rate rule as prepareAutoTarget. With a repeat running at 1.5,
// a request rebuilt at the item's own rate of 1.0 would not match the one standing by.
std::optional<PlaylistItem> ProgramPlayoutController::preparedAutoItem()
{
    if (standbyPreparing || !playlistModel)
        return std::nullopt;
    return preparedEndModeTarget(*playlistModel, programAuto, preparedStandby, [this](const PlaylistItem& item) {
        ClipPlayoutRequest request = buildPlayoutRequest(item);
        if (programAuto.mode == PlaylistEndMode::Repeat)
            request.rate = onAir.stillClock.isValid() ? 1.0 : onAir.playbackRate;
        return request;
    });
}

// The target is copied before the plan is reset. The standby deck is released only if it holds or
// prepares that target, so a clip cued for another reason stays.
void ProgramPlayoutController::cancelAutoTransition(bool resyncSelection)
{
    const std::optional<quint64> target = programAuto.targetItemId;
    const bool holdsStandby = target
        && ((standbyRequest && standbyRequest->itemId == *target)
            || (preparedStandby && preparedStandby->itemId == *target));
    resetProgramAuto();
    if (holdsStandby)
        requestStandby(std::nullopt, false);
    if (resyncSelection)
        syncStandbyWithSelection();
}

void ProgramPlayoutController::resetProgramAuto()
{
    programAuto = AutoTransitionState{};
}

// Answers false without a hook or with an item id of 0.
bool ProgramPlayoutController::applyBeforeOnAirHook(quint64 itemId)
{
    return beforeOnAirHook && itemId != 0 && beforeOnAirHook(itemId);
}

// ---- AUTO PROGRAM transition and repeat ----

bool ProgramPlayoutController::runAutoTransition()
{
    // A false result covers both waiting and failure, and failures have already been through
    // failEndMode. A pending manual TAKE or a suspended repeat holds the transition back.
    if (programAuto.repeatSuspended || pendingManualTakeItemId || !programAuto.due)
        return false;
    if (!prepareAutoTarget(0, 0))
        return false;
    if (!programAuto.targetItemId || !programAuto.mode || !playlistModel)
        return false;
    const quint64 targetId = *programAuto.targetItemId;
    const QString notPrepared = QStringLiteral("The next playlist clip could not be prepared.");
    // Once the standby holds the target, the deck's own status decides. Before that, only the
    // playlist's CUE state, read further down, can tell that the preparation failed.
    if (preparedStandby && preparedStandby->itemId == targetId) {
        const int status = backend->cueStatus();
        if (status == int(DeckCueState::Failed)) {
            const QString error = backend->lastError();
            failEndMode(error.isEmpty() ? notPrepared : error);
            return false;
        }
        if (status != int(DeckCueState::Ready))
            return false;
        const std::optional<PlaylistItem> item = preparedAutoItem();
        if (!item)
            return false;
        const PlaylistEndMode mode = *programAuto.mode;
        if (mode == PlaylistEndMode::Repeat)
            return runAutoRepeat(*item);
        bool crossfade = false;
        qint64 durationMs = 1000;
        // The outgoing clip's settings decide on the crossfade; if its item is gone, the change is
        // a cut.
        if (const DeckClipSnapshot* loaded = onAir.clip.loadedClip()) {
            if (const auto outgoing = playlistModel->item(loaded->id)) {
                crossfade = outgoing->settings.endCrossfade.enabled;
                durationMs = outgoing->settings.endCrossfade.durationMs;
            }
        }
        qCInfo(lcPlayout, "AUTO PROGRAM transition target=%llu mode=%d crossfade=%s durationMs=%lld",
               static_cast<unsigned long long>(targetId), int(mode), crossfade ? "true" : "false",
               static_cast<long long>(durationMs));
        if (!takeOnAir(*item, crossfade, durationMs)) {
            failEndMode(QStringLiteral("The prepared next playlist clip could not be taken ON AIR."));
            return false;
        }
        // The plan is done with the standby deck: the playlist selection drives it again.
        syncStandbyWithSelection();
        return true;
    }
    // Without this check a target that failed before reaching the standby would be waited for
    // without end.
    if (playlistModel->cueItemId() == targetId && playlistModel->cueState() == PlaylistCueState::Failed) {
        const QString message = playlistModel->cueMessage();
        failEndMode(message.isEmpty() ? notPrepared : message);
    }
    return false;
}

// Repeats by taking the same clip from the other deck, where it stands prepared. The take comes
// first; the pass count, fades, clock and panel follow only once it has succeeded.
bool ProgramPlayoutController::runAutoRepeat(const PlaylistItem& target)
{
    // A crossfade that is still running has to finish before the decks can be taken again; false
    // leaves the plan due.
    if (!programPanel || !isRepeatEndAction() || backend->isCrossfading())
        return false;
    // End and crossfade length are read before the take, while the ending pass is still the one ON
    // AIR.
    const qint64 endMs = effectiveEndMs(onAirDurationMs());
    const qint64 crossfadeMs = endCrossfadeDurationMs(endMs);

    backend->setCueItemDelay(programPanel->itemDelayFrames());
    int errorCode = 0;
    if (!backend->take(crossfadeMs > 0, 1.0F, &errorCode)) {
        failEndMode(QStringLiteral("The prepared repeat could not be taken ON AIR."));
        return false;
    }
    // The deck now ON AIR may last have played another clip: give it this clip's channel gains.
    applyOnAirChannelMatrix();
    const std::optional<PlaylistEndMode> action = onAir.clip.completePass();
    if (!action || *action != PlaylistEndMode::Repeat) {
        failEndMode(QStringLiteral("The repeat state could not be advanced."));
        return false;
    }
    fades.resetItemFades();
    backend->engine().setItemVolume(programPanel->itemGain());
    // A timed still needs only its clock restarted, while media has to be started on the new deck.
    if (onAir.stillClock.isValid()) {
        onAir.stillClock.restart(true);
        onAir.stillClockTimer.restart();
    } else if (!backend->playOnAir()) {
        failEndMode(QStringLiteral("The prepared repeat could not start playback."));
        return false;
    }

    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    const qint64 inMs = loaded ? loaded->inPointMs : 0;
    onAir.stillClockEnded = false;
    // The standby clip is now the one ON AIR, so its records are dropped here directly instead of
    // through a new standby request.
    standbyRequest.reset();
    preparedStandby.reset();
    standbyPreparing = false;
    standbyCueState = 0;
    if (playlistModel)
        playlistModel->clearCue();
    resetProgramAuto();
    // A seek still waiting from the old pass must not land in the new one.
    pendingSeekMs.reset();
    onAir.seekEchoMs = inMs;
    onAir.seekEchoPolls = kSeekEchoPolls;

    programPanel->setPositionMs(inMs);
    // With an in point of 2000 and an end of 10000 the new pass opens with 8000 ms remaining.
    programPanel->setRemainingMs(std::max<qint64>(0, endMs - inMs));
    programPanel->setPlaybackState(true, true);
    refreshRepeatPassDisplay();
    setMetering(!onAir.stillClock.isValid() && backend->onAirDeckHasAudio());
    fades.startCrossfadeAnimation(crossfadeMs);
    refreshOnAirDisplay();
    qCInfo(lcPlayout, "AUTO PROGRAM repeat item=%llu deck=%d count=%d rate=%g crossfadeMs=%lld",
           static_cast<unsigned long long>(target.id), backend->onAirDeckIndex(), onAir.clip.repeatPass(), onAir.playbackRate,
           static_cast<long long>(crossfadeMs));
    return true;
}

// Never more than half a pass, so that a repeat always shows its clip; an audio clip cuts.
qint64 ProgramPlayoutController::endCrossfadeDurationMs(qint64 endMs)
{
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || !playlistModel)
        return 0;
    const std::optional<PlaylistItem> item = playlistModel->item(loaded->id);
    // Zero means a cut; runAutoRepeat asks for a crossfade only above it.
    if (!item || item->mediaType == PlaylistMediaType::Audio || !item->settings.endCrossfade.enabled)
        return 0;
    return repeatEndCrossfadeMs(clampTransitionMs(item->settings.endCrossfade.durationMs), loaded->inPointMs, endMs,
                                onAir.playbackRate);
}

// Ends the plan with an error on the panel and a warning. The mode is read first because
// cancelAutoTransition resets it. Marking the clip completed also tells handleProgramCompletion
// that the failure has been reported.
void ProgramPlayoutController::failEndMode(const QString& reason)
{
    const PlaylistEndMode mode = programAuto.mode.value_or(PlaylistEndMode::Next);
    if (mode == PlaylistEndMode::Repeat) {
        // The repeat may already have been taken or be fading, so the clip is stopped and its item
        // fades are reset.
        backend->pauseOnAir();
        fades.resetItemFades();
    }
    onAir.clip.markCompleted();
    setMetering(false);
    setOnAirError(reason);
    showWarning(QStringLiteral("Could not execute End Mode \"%1\".").arg(endModeLabel(mode)));
    cancelAutoTransition(false);
}

// ---- the end of a pass ----

void ProgramPlayoutController::handleProgramCompletion(qint64 positionMs)
{
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded || !programPanel)
        return;
    // When the row clock takes this end over, the pass must not be advanced here.
    if (rowClock.handleMainClipCompletion(loaded))
        return;
    rowClock.markRowEnded();

    // Repeat is handled before completePass below, because runAutoRepeat completes the pass itself
    // after its take; doing it in both places would count one repeat twice.
    if (isRepeatEndAction()) {
        programAuto.mode = PlaylistEndMode::Repeat;
        programAuto.due = true;
        prepareAutoTarget(positionMs, positionMs);
        if (!runAutoTransition()) {
            // The repeat runs once its deck is ready (the standby poll), or at PLAY after a pause.
            if (onAir.stillClock.isValid())
                onAir.stillClock.finish();
            else
                backend->pauseOnAir();
            if (programPanel) {
                programPanel->setPositionMs(positionMs);
                programPanel->setRemainingMs(0);
                programPanel->setPlaybackState(true, false);
            }
            setMetering(false);
        }
        return;
    }

    // These values are copied now because completing the pass or clearing the air may change the
    // snapshot that loaded points to.
    const quint64 itemId = loaded->id;
    const qint64 inMs = loaded->inPointMs;
    const bool hasOut = loaded->outPointMs.has_value();
    const std::optional<PlaylistItem> item = playlistModel ? playlistModel->item(itemId) : std::nullopt;
    fades.resetItemFadesAfterPass(item && item->settings.fadeOut.enabled);
    const std::optional<PlaylistEndMode> action = onAir.clip.completePass();
    qCInfo(lcPlayout, "AUTO PROGRAM completion item=%llu endMode=%d positionMs=%lld",
           static_cast<unsigned long long>(itemId), action ? int(*action) : -1, static_cast<long long>(positionMs));
    // No End Mode could be worked out for the clip, so it is paused and reported instead of
    // running on.
    if (!action) {
        backend->pauseOnAir();
        setMetering(false);
        const QString message =
            QStringLiteral("Could not retrieve the latest playlist clip information during end processing.");
        setOnAirError(message);
        showWarning(message);
        return;
    }

    armNextStandby(itemId, false);
    refreshRepeatPassDisplay();
    const bool nextOrGoto = *action == PlaylistEndMode::Next || *action == PlaylistEndMode::Goto;
    if (nextOrGoto && playlistModel)
        playlistModel->requestMediaAvailabilityCheck();
    // A GOTO whose destination went missing leaves the air rather than holding a dead end.
    if (*action == PlaylistEndMode::Goto && item && item->settings.gotoTargetItemId != 0 && playlistModel
        && playlistModel->isItemOffline(item->settings.gotoTargetItemId)) {
        clearOnAir();
        return;
    }
    if (*action == PlaylistEndMode::Stop) {
        clearOnAir();
        return;
    }
    if (nextOrGoto) {
        programAuto.mode = *action;
        programAuto.due = true;
        prepareAutoTarget(positionMs, positionMs);
        // A completed phase means that failEndMode already ran inside runAutoTransition, so the
        // operator does not get a second message.
        if (!runAutoTransition() && onAir.clip.phase() != DeckClipPhase::Completed) {
            if (programPanel) {
                programPanel->setPositionMs(positionMs);
                programPanel->setRemainingMs(0);
            }
            setMetering(false);
            // Only a plan that looked and found nothing fails here; one that could not look yet
            // (a manual TAKE pending, staged EDIT settings just applied) waits for the next poll.
            if (programAuto.armed && !programAuto.targetItemId) {
                failEndMode(*action == PlaylistEndMode::Goto
                                ? QStringLiteral("No eligible GOTO destination is selected or available.")
                                : QStringLiteral("No eligible next playlist clip is available."));
            }
        }
        return;
    }

    // Pause (and any other answer): hold the last picture.
    bool paused = true;
    if (onAir.stillClock.isValid()) {
        onAir.stillClock.finish();
    } else {
        paused = backend->pauseOnAir();
        // Without an out point the clip has run to the end of its media, so it is moved back 1 ms,
        // from 10000 to 9999, to a place that still has a picture, though not before the in point.
        // The seek is followed by another pause to keep it held.
        if (paused && !hasOut && inMs < positionMs)
            paused = backend->seekOnAir(std::max(inMs, positionMs - 1)) && backend->pauseOnAir();
    }
    if (paused) {
        if (programPanel) {
            programPanel->setPositionMs(positionMs);
            programPanel->setRemainingMs(0);
        }
        setMetering(false);
        refreshOnAirDisplay();
        return;
    }
    onAir.clip.markCompleted();
    const QString message = QStringLiteral("Could not execute End Mode \"Pause\".");
    setOnAirError(message);
    refreshTimeDisplays();
    showWarning(message);
}

// ---- displays ----

void ProgramPlayoutController::refreshRepeatPassDisplay()
{
    // Gives the playlist row and the panel the same pass number, and clears the panel's End Mode
    // when the item is gone.
    if (!programPanel || !playlistModel)
        return;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    const std::optional<PlaylistItem> item = loaded ? playlistModel->item(loaded->id) : std::nullopt;
    if (!item) {
        programPanel->clearEndMode();
        return;
    }
    const int pass = onAir.clip.repeatPass();
    playlistModel->setItemRepeatPass(item->id, pass);
    programPanel->setEndMode(item->settings, pass);
}

// Publishes the show range within the part that is played, or an invalid range that replaces an
// earlier one when no limit is set, the end is unknown or the clip is a timed still.
void ProgramPlayoutController::publishShowTimeRange(qint64 endMs)
{
    if (!programPanel)
        return;
    ProgramInOutRange range;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (loaded && playlistModel && endMs >= 0 && !onAir.stillClock.isValid()) {
        const std::optional<PlaylistItem> item = playlistModel->item(loaded->id);
        if (item && (item->settings.showStartMs || item->settings.showEndMs)) {
            const qint64 lo = std::max<qint64>(0, loaded->inPointMs);
            // std::clamp needs its upper bound to be no lower than the lower one, so the end is
            // raised to the in point if need be. With a clip from 1000 to 9000, a show start of
            // 500 becomes 1000 and a show end of 12000 becomes 9000.
            const qint64 hi = std::max(endMs, lo);
            range.inMs = std::clamp(item->settings.showStartMs.value_or(lo), lo, hi);
            // The lower bound is the start just computed, so the range cannot turn round when the
            // show end lies before the show start.
            range.outMs = std::clamp(item->settings.showEndMs.value_or(hi), range.inMs, hi);
            range.valid = true;
        }
    }
    programPanel->setInOutRange(range);
}

// Negative durations and positions mean unknown and leave the last shown value in place. The
// remaining time is refreshed only when both position and end are known.
void ProgramPlayoutController::refreshTimeDisplays()
{
    if (!programPanel)
        return;
    const qint64 duration = onAirDurationMs();
    if (duration >= 0)
        programPanel->setDurationMs(duration);
    const qint64 endMs = effectiveEndMs(duration);
    publishShowTimeRange(endMs);
    const qint64 position = onAirPositionMs();
    if (position >= 0)
        programPanel->setPositionMs(position);
    if (onAir.clip.loadedClip() && endMs >= 0 && position >= 0) {
        const qint64 remaining = std::max<qint64>(0, endMs - position);
        programPanel->setRemainingMs(remaining);
        refreshProjectedEnd(remaining);
    }
}

// Asks the playlist for the projected end only if the panel shows it, starting from the time and
// repeat pass of the clip ON AIR.
void ProgramPlayoutController::refreshProjectedEnd(qint64 remainingMs)
{
    if (!programPanel)
        return;
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!programPanel->needsTotalDuration() || !loaded || !playlistModel) {
        programPanel->clearTotalDuration();
        return;
    }
    TimelineProgress progress;
    progress.remainingMs = std::max<qint64>(0, remainingMs);
    // Passes count from 1 here, so a clip state that reports 0 is raised.
    progress.repeatPass = std::max(1, onAir.clip.repeatPass());
    progress.rate = onAir.playbackRate;
    const ProjectedEnd end = playlistModel->projectedEnd(loaded->id, progress);
    // Unlimited is tested first, since such a playlist has no total to show; with neither answer
    // the field is cleared.
    if (end.unlimited)
        programPanel->setTotalInfinite();
    else if (end.remainingMs)
        programPanel->setTotalDurationMs(*end.remainingMs);
    else
        programPanel->clearTotalDuration();
}

