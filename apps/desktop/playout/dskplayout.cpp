// DskPlayout: a playlist clip prepared on the DSK CUE deck, shown over the program picture (at
// once or queued until ready), faded in and out with the clip's fade settings, played and paused
// by the operator, carried through its End Mode when it ends and turned off or failed cleanly.
// GUI thread only; poll runs in every ON AIR poll.

#include "playout/dskplayout.h"

#include "app/levelclamp.h"
#include "playlist/playlistmodel.h"
#include "playout/onairtiming.h"
#include "playout/playoutbackend.h"
#include "playout/playoutlog.h"
#include "playout/playoutselection.h"

#include <QFileInfo>

namespace {

// DeckClipState phases the DSK checks.
constexpr DeckClipPhase kHeld = DeckClipPhase::Held;
constexpr DeckClipPhase kCompleted = DeckClipPhase::Completed;

// DualDeckBackend::dskState / dskCueStatus.
constexpr int kDskNone = 0;
constexpr int kDskPreparing = 1;
constexpr int kDskReady = 2;
constexpr int kDskShown = 3;
constexpr int kDskFailed = 4;

// DualDeckBackend::takeDskError.
constexpr int kDskEventMediaEnd = 1;
constexpr int kDskEventCueError = 2;
constexpr int kDskEventShownError = 3;

// ProgramPanel::setDskState.
constexpr int kPanelNone = 0;
constexpr int kPanelPreparing = 1;
constexpr int kPanelReadyOrShown = 2;
constexpr int kPanelFailed = 3;

// Worded exactly as its row in kWarnings, because programWarningTextId matches the full text.
const char kSelectValidClip[] = "Select a valid playlist clip to send to DSK.";

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The level a clip opens with: 0.0 when it fades in, so that it is not visible at full strength
// before the first animation step.
double startLevelFor(const PlaylistItemSettings& settings)
{
    return settings.fadeIn.enabled ? 0.0 : 1.0;
}

// Acts only on a running animation when pausing and on a paused one when resuming, so a finished
// or never started fade is not set off by a resume.
void pauseOrResume(QVariantAnimation& animation, bool pause)
{
    if (pause && animation.state() == QAbstractAnimation::Running)
        animation.pause();
    else if (!pause && animation.state() == QAbstractAnimation::Paused)
        animation.resume();
}

// The animation is stopped before its ends are changed, so the valueChanged handlers, which ignore
// an animation that is not running, do not send those intermediate values to the engine.
void runLinear(QVariantAnimation& animation, double from, double to, qint64 durationMs)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(int(durationMs));
    animation.start();
}

// Next leaves the switch and shares the final return, so a value outside the enumeration also gets
// a text instead of running off the end of the function.
const char* endModeFailure(PlaylistEndMode mode)
{
    switch (mode) {
    case PlaylistEndMode::Stop:
        return "Could not execute DSK End Mode \"Stop\".";
    case PlaylistEndMode::Pause:
        return "Could not execute DSK End Mode \"Pause\".";
    case PlaylistEndMode::Repeat:
        return "Could not execute DSK End Mode \"Repeat\".";
    case PlaylistEndMode::Goto:
        return "Could not execute DSK End Mode \"GOTO\".";
    case PlaylistEndMode::Next:
        break;
    }
    return "Could not execute DSK End Mode \"Next\".";
}

} // namespace


DskPlayout::DskPlayout(const PlayoutContext& context_, Hooks hooks_, QObject* parent)
    : QObject(parent)
    , context(context_)
    , hooks(std::move(hooks_))
    , dskClip(context_.model)
{
    // A stopped animation reports a value when its start or end is set: only a running one moves
    // the layer.
    connect(&dskTransitionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskTransitionAnimation.state() != QAbstractAnimation::Running)
            return;
        // When the engine refuses a mix the animation ends here, rather than trying again on each
        // further step.
        if (!context.backend.engine().setDskTransitionMix(float(value.toDouble())))
            dskTransitionAnimation.stop();
    });
    // Qt emits finished only when an animation reaches its end, not on an early stop(). Code that
    // stops the transition early must therefore complete the mix itself, as turnOffWithFade does.
    connect(&dskTransitionAnimation, &QVariantAnimation::finished, this, [this] {
        if (context.backend.engine().isDskTransitioning())
            context.backend.engine().setDskTransitionMix(1.0F);
    });
    connect(&dskFadeInAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskFadeInAnimation.state() != QAbstractAnimation::Running)
            return;
        dskFadeInLevel = value.toDouble();
        applyOpacity();
    });
    connect(&dskFadeOutAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskFadeOutAnimation.state() != QAbstractAnimation::Running)
            return;
        dskFadeOutLevel = value.toDouble();
        applyOpacity();
    });
    // Two kinds of fade-out end here. One begun by turnOffWithFade has dskTurningOff set and now
    // clears the layer; one begun by startFadeOut near the clip's end leaves it loaded for
    // handleCompletion.
    connect(&dskFadeOutAnimation, &QVariantAnimation::finished, this, [this] {
        // After shutdown the engine is stopping: no late clear and no warning from it.
        if (dskTurningOff && !hooks.isShuttingDown())
            turnOff();
    });
    // The three keep the default duration until a fade or transition sets its own.
    dskTransitionAnimation.setEasingCurve(QEasingCurve::Linear);
    dskFadeInAnimation.setEasingCurve(QEasingCurve::Linear);
    dskFadeOutAnimation.setEasingCurve(QEasingCurve::Linear);
    if (context.backend.isStarted())
        dskStillClockTimer.start();
}

// ---- operator slots ----

void DskPlayout::toggle()
{
    // One press is read in this order: ignored during a fade-out, off if a clip is shown,
    // cancelled if a show is queued, shown at once if the selected clip is already prepared, and
    // otherwise a new preparation. The order matters, because a shown layer and a prepared CUE can
    // exist together.
    if (!context.panel || hooks.isShuttingDown())
        return;
    if (dskTurningOff) {
        // The fade-out goes on; the button stays lit until it is off.
        context.panel->setDskOn(true);
        return;
    }
    DualDeckBackend& engine = context.backend.engine();
    if (engine.dskState() == kDskShown) {
        turnOffWithFade();
        return;
    }
    const int cue = engine.dskCueStatus();
    // A second press while the clip is waiting withdraws the show; turnOff also drops the prepared
    // request.
    if (dskShowQueued && (cue == kDskPreparing || cue == kDskReady)) {
        turnOff();
        return;
    }
    if (context.selection && dskRequest && cue == kDskReady) {
        // Whole requests are compared, not only the IDs. If the In point was moved from 0 to 500
        // since the preparation, they differ and the clip is prepared again below.
        if (const auto selected = context.selection->selectedItemInfo();
            selected && buildDskRequest(*selected) == *dskRequest) {
            // show returns at once unless a show is queued, so the flag has to be raised first.
            setShowQueued(true);
            show();
            return;
        }
    }
    prepareSelected();
}

// Freezes the media, the still's clock and the animations together, so that play can continue all
// of them from the same point. A refusal by the engine goes to fail, which takes the layer off.
void DskPlayout::pause()
{
    if (!context.panel || dskTurningOff || hooks.isShuttingDown())
        return;
    DualDeckBackend& engine = context.backend.engine();
    if (engine.dskState() != kDskShown || !dskClip.loadedClip())
        return;
    if (!engine.pauseDsk()) {
        fail(errorDetail(QStringLiteral("Could not pause the DSK media.")));
        return;
    }
    dskPaused = true;
    if (dskStillClock.isValid()) {
        // The time since the last tick is credited before the clock stops; with 40 ms passed, the
        // position still moves on by 40. If that reaches the end, dskStillClockEnded stays set
        // through the pause and play starts the clip again.
        const qint64 elapsedMs = std::max<qint64>(0, dskStillClockTimer.restart());
        if (dskStillClock.advance(elapsedMs))
            dskStillClockEnded = true;
        dskStillClock.deactivate();
    }
    pauseAnimations(true);
    refreshPlayState();
}

// Resumes a paused clip or starts an ended one from its beginning. The state is brought up to date
// first, because the clip may have ended or been replaced since the last poll.
void DskPlayout::play()
{
    if (!context.panel || !context.model || dskTurningOff || hooks.isShuttingDown())
        return;
    DualDeckBackend& engine = context.backend.engine();
    const quint64 shownItemId = context.model->dskItemId();
    context.backend.service();
    poll();
    // The poll above can fail the layer or move to the next clip. The press was meant for the clip
    // shown before it, so it is dropped when that one is no longer shown.
    if (!context.model || engine.dskState() != kDskShown || context.model->dskItemId() != shownItemId)
        return;
    // The clip has ended and its successor is still awaited. dskPaused must be cleared before
    // polling, since both poll and runAutoTransition hold back while it is set.
    if (dskAuto.due) {
        // The poll runs the waiting AUTO DSK transition.
        dskPaused = false;
        pauseAnimations(false);
        poll();
        return;
    }
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded ? context.model->item(loaded->id) : std::nullopt;
    const bool clockValid = dskStillClock.isValid();
    // Four signs of an end count, because media and timed stills report theirs differently and an
    // end reached during a pause has not been handled yet.
    const bool atEnd = dskClip.phase() == kHeld || dskEnded || dskStillClockEnded
        || (clockValid && dskStillClock.position >= dskStillClock.end);
    bool done = false;
    if (atEnd) {
        done = engine.rewindDsk(true);
    } else {
        // A clip that is already running is left alone; a timed still is judged by its clock, as
        // the engine's playing state does not describe it.
        const bool playing = clockValid ? dskStillClock.active : engine.isDskPlaying();
        if (!dskPaused && playing)
            return;
        done = engine.playDsk();
    }
    if (!done) {
        fail(errorDetail(QStringLiteral("Could not play the DSK media.")));
        return;
    }
    dskPaused = false;
    if (clockValid) {
        if (atEnd)
            dskStillClock.restart(true);
        else
            dskStillClock.activate();
        dskStillClockTimer.restart();
    }
    // A new pass begins: stale end flags would complete it at once, and the plan made for the last
    // pass is released so that it is made afresh. If the clip has left the playlist, default
    // settings decide the fade.
    if (atEnd) {
        dskEnded = false;
        dskStillClockEnded = false;
        resetAuto(true);
        resetFades();
        startFadeIn(item ? item->settings : PlaylistItemSettings{});
    }
    dskClip.replay();
    pauseAnimations(false);
    refreshPlayState();
}

// ---- preparation and show ----

bool DskPlayout::prepareSelected()
{
    // Only asks for the preparation. The clip appears later, when poll finds the CUE ready and the
    // show still queued.
    const auto selected = context.selection ? context.selection->selectedItemInfo() : std::nullopt;
    if (!selected) {
        hooks.showWarning(QString::fromLatin1(kSelectValidClip));
        return false;
    }
    // The selection reports a clip still under analysis itself.
    if (!context.selection->ensureItemReady(selected->id, 2))
        return false;
    return prepare(*selected, true);
}

// Cues one file and remembers what was cued. With showWhenReady the poll shows it once ready;
// planEndMode passes false, so the next clip waits on the CUE deck until runAutoTransition takes
// it.
bool DskPlayout::prepare(const PlaylistItem& item, bool showWhenReady)
{
    if (!context.panel || !context.model)
        return false;
    const bool valid = item.sourceType == PlaylistSourceType::File && !item.filePath.isEmpty()
        && !context.model->isItemOffline(item.id);
    if (!valid) {
        setShowQueued(false);
        hooks.showWarning(QString::fromLatin1(kSelectValidClip));
        refreshAvailability();
        return false;
    }
    setShowQueued(showWhenReady);
    DualDeckBackend& engine = context.backend.engine();
    // While a clip is shown the panel keeps that clip's name and state, so preparing its successor
    // does not look like a change on air.
    if (engine.dskState() != kDskShown) {
        dskStatusText = fileNameOf(item.filePath);
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelPreparing, dskStatusText, QString());
    }
    // A clip without an Out point is passed as -1. The request is stored only after the engine has
    // accepted the clip, since later comparisons take it as a description of the CUE deck.
    if (engine.cueDsk(item.filePath, item.settings.inPointMs, item.settings.outPointMs.value_or(-1))) {
        dskRequest = buildDskRequest(item);
        dskState = engine.dskState();
        return true;
    }
    // Nothing usable is prepared now, so the old request must go as well; otherwise toggle could
    // match it against the selected clip.
    dskRequest.reset();
    setShowQueued(false);
    const QString detail = errorDetail(QStringLiteral("Could not prepare the DSK clip."));
    context.panel->setDskState(kPanelFailed, dskStatusText, detail);
    hooks.showWarning(detail);
    return false;
}

// Puts the prepared clip on air with a hard cut. It needs both the queued flag and dskRequest.
// True can also mean that an edited clip was sent back to prepare, where the show stays queued for
// a later poll.
bool DskPlayout::show()
{
    if (!dskShowQueued || !dskRequest || !context.panel || !context.model)
        return false;
    const auto item = context.model->item(dskRequest->itemId);
    if (item && buildDskRequest(*item) != *dskRequest)
        return prepare(*item, true);  // edited since its preparation
    std::optional<PlaylistStartMode> startMode;
    if (item && dskClip.load(item->id))
        startMode = dskClip.start();
    // No start mode was obtained, for instance because the clip was removed from the playlist
    // while it was being prepared, so the layer and its CUE are cleared.
    if (!startMode) {
        turnOff();
        return false;
    }
    const bool play = *startMode == PlaylistStartMode::Play;
    dskStillClock.assign(item->settings.inPointMs, timedStillEndMs(*item), play);
    dskStillClockTimer.restart();
    dskStillClockEnded = false;
    const double startLevel = startLevelFor(item->settings);
    DualDeckBackend& engine = context.backend.engine();
    // The start level goes along with the take, so a clip that fades in is already at 0.0 when the
    // layer appears.
    if (!engine.takeDsk(play, false, float(startLevel))) {
        dskStillClock.reset();
        dskStillClockEnded = false;
        dskClip.markCompleted();
        // Not retried by the poll: a refused show would warn on every poll. Another press
        // shows the still prepared clip.
        setShowQueued(false);
        const QString detail = errorDetail(QStringLiteral("Could not display DSK."));
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelFailed, dskStatusText, detail);
        hooks.showWarning(detail);
        return false;
    }
    // The CUE has become the shown layer. Dropping the request keeps a later resetAuto(true) from
    // releasing a CUE on its behalf.
    dskRequest.reset();
    setShowQueued(false);
    dskPaused = false;
    dskEnded = false;
    context.model->setDskItem(item->id);
    dskStatusText = fileNameOf(item->filePath);
    // resetFades sets both levels to 1.0, so the start level has to be put back after it and
    // before applyOpacity, or a clip with a fade-in would be sent at full opacity for a moment.
    resetFades();
    dskFadeInLevel = startLevel;
    applyOpacity();
    startFadeIn(item->settings);
    context.panel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
    context.panel->setDskOn(true);
    dskState = kDskShown;
    qCInfo(lcPlayout, "DSK ON item=%llu play=%s", static_cast<unsigned long long>(item->id), play ? "true" : "false");
    refreshPlayState();
    return true;
}

// ---- off and failure ----

void DskPlayout::turnOffWithFade()
{
    // The operator's way off: plans and queued shows are dropped first, then the layer fades from
    // its present opacity, or goes at once when there is nothing to fade.
    resetAuto(true);
    setShowQueued(false);
    // Raised before the fade starts: it blocks toggle, pause, play and the End Mode handling
    // meanwhile, and the finished handler calls turnOff only while it is set.
    dskTurningOff = true;
    refreshPlayState();
    dskTransitionAnimation.stop();
    DualDeckBackend& engine = context.backend.engine();
    // Stopping the animation left a crossfade partway, so the mix is completed here before the
    // layer is faded out as a whole.
    if (engine.isDskTransitioning())
        engine.setDskTransitionMix(1.0F);
    if (context.panel)
        context.panel->setDskOn(true);  // lit until off

    // The opacity now visible is the product of both levels. Halfway through a fade-in, 0.5 times
    // 1.0 gives 0.5; the fade-in level is then set to 1.0 and the fade-out starts at 0.5, so the
    // picture does not jump.
    const double opacity = clampUnit(dskFadeInLevel * dskFadeOutLevel);
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded && context.model ? context.model->item(loaded->id) : std::nullopt;
    if (!item || !item->settings.fadeOut.enabled || opacity <= 0.0) {
        turnOff();
        return;
    }
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeInLevel = 1.0;
    dskFadeOutLevel = opacity;
    dskFadeOutStarted = true;
    // The duration is not shortened for a partly visible layer: starting from 0.5 takes as long as
    // starting from 1.0.
    const qint64 durationMs = clampTransitionMs(item->settings.fadeOut.durationMs);
    qCInfo(lcPlayout, "DSK OFF fade item=%llu from=%.3f durationMs=%lld", static_cast<unsigned long long>(loaded->id),
           opacity, static_cast<long long>(durationMs));
    runLinear(dskFadeOutAnimation, opacity, 0.0, durationMs);
}

// What turning off and a failure both end first: the fades, the transition, a queued show.
void DskPlayout::stopActivity()
{
    // This changes only the object's own state and the queue display. The levels return to 1.0
    // without being sent to the engine, so the callers clear the layer next.
    dskTurningOff = false;
    dskPaused = false;
    dskEnded = false;
    setShowQueued(false);
    dskTransitionAnimation.stop();
    resetFades();
}

// Clears the layer at once and then forgets the clip. The clip, its request and the model's mark
// are dropped only after the engine has agreed; on a refusal they are kept, matching a layer that
// may still be up.
void DskPlayout::turnOff()
{
    stopActivity();
    if (!context.backend.engine().clearDsk()) {
        const QString detail = errorDetail(QStringLiteral("Could not turn DSK off."));
        if (context.panel)
            context.panel->setDskState(kPanelFailed, dskStatusText, detail);
        hooks.showWarning(detail);
        return;
    }
    dskStillClock.reset();
    dskStillClockEnded = false;
    dskClip.clear();
    dskRequest.reset();
    resetAuto(false);  // the CUE deck went with clearDsk
    if (context.model)
        context.model->clearDskItem();
    dskStatusText.clear();
    dskState = kDskNone;
    if (context.panel) {
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelNone, QString(), QString());
    }
    qCInfo(lcPlayout, "DSK OFF");
}

// Unlike turnOff, it continues whatever clearDsk returns, and it marks the clip completed instead
// of clearing it. The panel keeps the clip's name beside the error text.
void DskPlayout::fail(const QString& detail)
{
    qCWarning(lcPlayout, "DSK failed: %s", qUtf8Printable(detail));
    stopActivity();
    // Runs before clearDsk and while dskRequest is still set, as resetAuto releases the CUE only
    // when there is a request.
    resetAuto(true);
    context.backend.engine().clearDsk();  // the failure is reported whether or not the layer went
    dskStillClock.reset();
    dskStillClockEnded = false;
    dskClip.markCompleted();
    if (context.model)
        context.model->clearDskItem();
    // With this value poll leaves the panel alone while the CUE deck is empty, so the error stays
    // readable until something new is prepared.
    dskState = kDskFailed;
    if (context.panel) {
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelFailed, dskStatusText, detail);
    }
    hooks.showWarning(detail);
}

// ---- the poll ----

void DskPlayout::poll()
{
    // Works in three stages: it takes a pending engine event, then looks after a shown clip
    // (fade-out, next clip, end), and only without one follows the CUE deck. The early returns
    // matter, since a step such as fail or show has already updated the panel.
    if (!context.panel || hooks.isShuttingDown())
        return;
    DualDeckBackend& engine = context.backend.engine();
    QString text;
    const int event = engine.takeDskError(&text);
    if (text.isEmpty() && (event == kDskEventCueError || event == kDskEventShownError))
        text = engine.dskMessage();
    if (event == kDskEventCueError) {
        // The item must be marked before resetAuto, which empties dskRequest and with it the ID.
        if (dskRequest && engine.isDskCueOffline() && context.model)
            context.model->markItemMediaOffline(dskRequest->itemId);
        if (engine.dskState() == kDskShown) {
            // Only the next clip failed; the shown one stays.
            resetAuto(true);
            hooks.showWarning(text);
        } else {
            setShowQueued(false);
            context.panel->setDskOn(false);
            context.panel->setDskState(kPanelFailed, dskStatusText, text);
            hooks.showWarning(text);
        }
    } else if (event == kDskEventShownError) {
        // Marked before fail, which clears the model's DSK item and would leave no ID to mark.
        if (engine.isDskOnAirOffline() && context.model)
            context.model->markItemMediaOffline(context.model->dskItemId());
        fail(text);
        return;
    } else if (event == kDskEventMediaEnd && !dskStillClock.isValid()) {
        dskEnded = true;  // a timed still ends by its own clock
    }

    const int shown = engine.dskState();
    // The phase check keeps a clip that is already completed from being failed, with a new
    // warning, on each following poll.
    if (shown == kDskFailed && dskClip.loadedClip() && dskClip.phase() != kCompleted) {
        fail(errorDetail(QStringLiteral("DSK playback failed.")));
        return;
    }
    if (shown == kDskShown) {
        // End flags are deliberately not consumed here: an end noticed during a pause stays set,
        // and play then starts the clip again.
        if (dskTurningOff || dskPaused) {
            refreshPlayState();
            return;
        }
        const bool clockValid = dskStillClock.isValid();
        const qint64 positionMs = clockValid ? dskStillClock.position : engine.dskPositionMs();
        qint64 endMs = clockValid ? dskStillClock.end : engine.dskDurationMs();
        // The clip's Out point takes precedence over the media length: with a file of 60000 ms and
        // an Out point of 20000, the fade-out and the End Mode are planned towards 20000.
        if (const DeckClipSnapshot* loaded = dskClip.loadedClip(); loaded && loaded->outPointMs)
            endMs = *loaded->outPointMs;
        startFadeOut(positionMs, endMs);
        // Called on each poll of a running clip, so that the next clip can be on the CUE deck
        // before this one ends.
        planEndMode(positionMs, endMs);
        if (dskStillClockEnded || dskEnded) {
            // Both flags are lowered before the end is handled, so one end is handled once and a
            // repeated clip does not complete again on the next poll.
            dskStillClockEnded = false;
            dskEnded = false;
            handleCompletion();
            return;
        }
        // Serves an end handled earlier whose target was not ready then: the old clip waits paused
        // until the CUE deck reports ready.
        if (engine.dskCueStatus() == kDskReady && dskAuto.due)
            runAutoTransition();
        context.panel->setDskOn(true);
        refreshPlayState();
        context.panel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        dskState = kDskShown;
        return;
    }

    const int cue = engine.dskCueStatus();
    if (cue == kDskReady && dskShowQueued) {
        show();
        return;
    }
    if (cue == kDskNone && dskState == kDskFailed)
        return;  // the failure stays shown
    dskState = cue;
    switch (cue) {
    case kDskNone:
        context.panel->setDskOn(false);
        // While a show is queued the panel keeps its present text instead of being blanked.
        if (!dskShowQueued)
            context.panel->setDskState(kPanelNone, QString(), QString());
        break;
    case kDskPreparing:
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelPreparing, dskStatusText, QString());
        break;
    case kDskReady:
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        break;
    case kDskFailed:
        setShowQueued(false);
        context.panel->setDskOn(false);
        context.panel->setDskState(kPanelFailed, dskStatusText, engine.dskMessage());
        break;
    default:
        break;
    }
}

// ---- End Modes and the AUTO DSK transition ----

void DskPlayout::handleCompletion()
{
    // Runs the End Mode after one pass of the clip. Except when a transition succeeds, the layer
    // stays up afterwards, and a step refused by the engine ends in fail.
    if (!context.panel || !context.model || dskPaused || dskTurningOff)
        return;
    const std::optional<PlaylistEndMode> action = dskClip.completePass();
    qCInfo(lcPlayout, "AUTO DSK completion item=%llu endMode=%d",
           static_cast<unsigned long long>(context.model->dskItemId()), action ? int(*action) : -1);
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded ? context.model->item(loaded->id) : std::nullopt;
    if (!action || !item)
        return;
    const bool fadeOut = item->settings.fadeOut.enabled;
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeInLevel = 1.0;
    // The levels jump to where the fades should have ended. A clip with a fade-out is held at 0.0,
    // so Stop and Pause leave it loaded but invisible; without one it stays at full level.
    dskFadeOutLevel = fadeOut ? 0.0 : 1.0;
    // Marks the fade-out as done, so a later poll does not start it a second time for the same
    // pass.
    dskFadeOutStarted = fadeOut;
    applyOpacity();

    DualDeckBackend& engine = context.backend.engine();
    bool done = false;
    switch (*action) {
    case PlaylistEndMode::Stop:
        done = engine.rewindDsk(false);
        if (done)
            dskStillClock.restartInactive();
        break;
    case PlaylistEndMode::Pause:
        done = engine.pauseDskAtCompletion();
        if (done)
            dskStillClock.finish();
        break;
    case PlaylistEndMode::Repeat:
        done = engine.rewindDsk(true);
        if (done) {
            if (dskStillClock.isValid()) {
                dskStillClock.restart(true);
                dskStillClockTimer.restart();
            }
            // The fade-out has left the level at 0.0, so it must be restored for the new pass to
            // be visible.
            resetFades();
            startFadeIn(item->settings);
        }
        break;
    case PlaylistEndMode::Next:
    case PlaylistEndMode::Goto: {
        dskAuto.mode = *action;
        // From here on planEndMode skips its position check, and poll keeps trying the transition
        // until it succeeds or the plan is reset.
        dskAuto.due = true;
        const qint64 positionMs = dskStillClock.isValid() ? dskStillClock.end : engine.dskPositionMs();
        // Plans once more with the position equal to the end, in case no target was chosen
        // earlier, for example because the clip was very short.
        planEndMode(positionMs, positionMs);
        if (runAutoTransition())
            return;
        // Paused at the end; a target not yet ready is taken by the poll once its CUE is.
        done = engine.pauseDskAtCompletion();
        if (done && !dskAuto.targetItemId)
            hooks.showWarning(*action == PlaylistEndMode::Goto
                            ? QStringLiteral("No eligible DSK GOTO destination is selected or available.")
                            : QStringLiteral("No eligible next DSK playlist item is available."));
        break;
    }
    }
    if (!done) {
        fail(errorDetail(QString::fromLatin1(endModeFailure(*action))));
        return;
    }
    context.panel->setDskOn(true);
    refreshPlayState();
}

// Takes the prepared target on air in place of the ended clip. False means that no transition was
// completed; handleCompletion then pauses the clip at its end.
bool DskPlayout::runAutoTransition()
{
    if (dskPaused || dskTurningOff || !dskAuto.due)
        return false;
    // The plan is renewed right before the take. The zeros do not matter to planEndMode's own
    // check, because due is set here.
    if (!planEndMode(0, 0))
        return false;
    DualDeckBackend& engine = context.backend.engine();
    if (!dskAuto.targetItemId || !dskAuto.mode || !dskRequest || !context.model
        || engine.dskCueStatus() != kDskReady)
        return false;
    const auto target = preparedAutoTarget();
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    // The outgoing clip is looked up before dskClip.load replaces it, because the crossfade
    // settings come from the clip that ends and not from the one that starts.
    const auto outgoing = loaded ? context.model->item(loaded->id) : std::nullopt;
    if (!target || !outgoing)
        return false;

    const bool crossfade = outgoing->settings.endCrossfade.enabled;
    const qint64 crossfadeMs = outgoing->settings.endCrossfade.durationMs;
    const double startLevel = startLevelFor(target->settings);
    qCInfo(lcPlayout, "AUTO DSK transition target=%llu crossfade=%s", static_cast<unsigned long long>(target->id),
           crossfade ? "true" : "false");
    const bool play = target->settings.startMode == PlaylistStartMode::Play;
    if (!engine.takeDsk(play, crossfade, float(startLevel)))
        return false;
    if (!dskClip.load(target->id) || !dskClip.start()) {
        dskClip.markCompleted();
        return false;
    }
    dskStillClock.assign(target->settings.inPointMs, timedStillEndMs(*target), play);
    dskStillClockTimer.restart();
    dskStillClockEnded = false;
    context.model->setDskItem(target->id);
    dskEnded = false;
    dskStatusText = fileNameOf(target->filePath);
    dskRequest.reset();
    // Passes false because the prepared clip is now the shown one and there is no CUE left to
    // release.
    resetAuto(false);
    resetFades();
    dskFadeInLevel = startLevel;
    applyOpacity();
    startFadeIn(target->settings);
    // Has no effect after a hard cut, since it returns when the engine reports no transition.
    startTransitionAnimation(crossfadeMs);
    if (context.panel) {
        context.panel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        context.panel->setDskOn(true);
    }
    refreshPlayState();
    return true;
}

// ---- fades, opacity and the transition ----

void DskPlayout::applyOpacity()
{
    // The two fades are independent factors: a fade-in at 0.5 and a fade-out at 0.4 give an
    // opacity of 0.2. Nothing is sent unless a clip is shown.
    DualDeckBackend& engine = context.backend.engine();
    if (engine.dskState() == kDskShown)
        engine.setDskOpacity(float(clampUnit(dskFadeInLevel * dskFadeOutLevel)));
}

// Starts a new pass: it also cancels a fade-out and clears dskFadeOutStarted, so that startFadeOut
// can act again towards the next end. Without a fade-in the level goes straight to 1.0.
void DskPlayout::startFadeIn(const PlaylistItemSettings& settings)
{
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeOutLevel = 1.0;
    dskFadeOutStarted = false;
    if (!settings.fadeIn.enabled) {
        dskFadeInLevel = 1.0;
        applyOpacity();
        return;
    }
    dskFadeInLevel = 0.0;
    applyOpacity();
    runLinear(dskFadeInAnimation, 0.0, 1.0, clampTransitionMs(settings.fadeIn.durationMs));
}

// Called by poll and starts at most one fade-out per pass, once the time left is no longer than
// the fade. With a 1000 ms fade and the end at 10000, position 8990 is too early; at 9010 the fade
// runs for the remaining 990 ms and ends with the clip.
void DskPlayout::startFadeOut(qint64 positionMs, qint64 endMs)
{
    if (dskTurningOff || dskPaused)
        return;
    const bool clockValid = dskStillClock.isValid();
    if (!clockValid && !context.backend.engine().isDskPlaying())
        return;
    if (dskFadeOutStarted || positionMs < 0 || endMs < positionMs)
        return;
    // A still whose clock is stopped does not approach its end, unless it has just reached it and
    // the completion is still to be handled.
    if (clockValid && !dskStillClock.active && !dskStillClockEnded)
        return;
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded && context.model ? context.model->item(loaded->id) : std::nullopt;
    if (!item || !item->settings.fadeOut.enabled)
        return;
    const qint64 leftMs = endMs - positionMs;
    if (clampTransitionMs(item->settings.fadeOut.durationMs) < leftMs)
        return;
    dskFadeOutStarted = true;
    // Only the fade-out factor is animated, so a fade-in still in progress continues beside it.
    // With 0 ms left the duration is 1, so the animation still runs.
    runLinear(dskFadeOutAnimation, dskFadeOutLevel, 0.0, leftMs < 2 ? 1 : leftMs);
}

// Changes the stored levels only; a caller that keeps the layer visible has to follow with
// applyOpacity or startFadeIn.
void DskPlayout::resetFades()
{
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeOutStarted = false;
    dskFadeInLevel = 1.0;
    dskFadeOutLevel = 1.0;
}

void DskPlayout::startTransitionAnimation(qint64 durationMs)
{
    if (!context.backend.engine().isDskTransitioning())
        return;
    runLinear(dskTransitionAnimation, 0.0, 1.0, clampTransitionMs(durationMs));
}

void DskPlayout::pauseAnimations(bool pause)
{
    pauseOrResume(dskFadeInAnimation, pause);
    pauseOrResume(dskFadeOutAnimation, pause);
    pauseOrResume(dskTransitionAnimation, pause);
}

// ---- small operations ----

void DskPlayout::setShowQueued(bool queued)
{
    // Changing the flag through this method keeps the panel's queue display in step with it.
    dskShowQueued = queued;
    if (context.panel)
        context.panel->setDskQueued(queued);
}

// A timed still counts as playing while its clock is active, and media while the engine plays it.
// The second argument is false during the fade-out, when pause and play return without acting.
void DskPlayout::refreshPlayState()
{
    if (!context.panel)
        return;
    const bool playing = dskStillClock.isValid() ? dskStillClock.active : context.backend.engine().isDskPlaying();
    context.panel->setDskTransport(playing && !dskPaused, !dskTurningOff);
}

// Prefers the engine's own message, so it should be asked right after the failed call; the
// fallback serves an empty message.
QString DskPlayout::errorDetail(const QString& fallback)
{
    const QString text = context.backend.engine().dskMessage();
    return text.isEmpty() ? fallback : text;
}

// Both sides of a comparison with dskRequest must be built here, since a plain playout request
// would differ by its name alone. Renaming a prepared clip therefore does not cue it again, while
// a new path does.
ClipPlayoutRequest DskPlayout::buildDskRequest(const PlaylistItem& item)
{
    // The DSK carries no name, rate or aspect of its own: only what identifies the prepared file.
    ClipPlayoutRequest request = buildPlayoutRequest(item);
    request.displayName.clear();
    request.sourceType = 0;
    request.rate = 1.0;
    request.aspectMode = 0;
    return request;
}

// ---- the End Mode plan ----

bool DskPlayout::planEndMode(qint64 positionMs, qint64 endMs)
{
    if (!context.model)
        return false;
    // Asked in this order: the engine is not queried for a plan that is not due.
    if (!dskAuto.due && (positionMs < 0 || endMs < positionMs))
        return false;
    DualDeckBackend& engine = context.backend.engine();
    // One step at a time: while a crossfade runs or the CUE deck is still loading, no other target
    // is chosen, and the next poll asks again.
    if (engine.isDskTransitioning() || engine.dskCueStatus() == kDskPreparing)
        return false;
    const DeckClipSnapshot* programLoaded = context.onAir.clip.loadedClip();
    // Hands the shared planner the DSK's state and operations. The clip loaded on the programme
    // side is passed by ID, with 0 for none. A chosen target is prepared without queuing a show,
    // so it goes on air only through runAutoTransition.
    const EndModePlanLayer plan{
        dskAuto,
        dskClip,
        programLoaded ? programLoaded->id : 0,
        false,
        false,
        &DskPlayout::buildDskRequest,
        [this](bool) { resetAuto(true); },
        {},
        [this](const PlaylistItem& target, const ClipPlayoutRequest&) { prepare(target, false); },
    };
    return planEndModeTarget(*context.model, plan, positionMs, endMs);
}

// Yields a target only from the current plan and dskRequest, compared in the DSK's reduced form of
// a request. There is none without a model.
std::optional<PlaylistItem> DskPlayout::preparedAutoTarget() const
{
    if (!context.model)
        return std::nullopt;
    return preparedEndModeTarget(*context.model, dskAuto, dskRequest, &DskPlayout::buildDskRequest);
}

// Drops the plan together with the prepared request, whichever of the two ways it came about. Pass
// true while the CUE deck may still hold the clip, and false once it was taken on air or cleared.
void DskPlayout::resetAuto(bool releaseDskCue)
{
    if (releaseDskCue && dskRequest)
        context.backend.engine().releaseDskCue();
    dskRequest.reset();
    dskAuto = AutoTransitionState{};
}

// ---- the controller's other operations ----

void DskPlayout::advanceStillClock()
{
    const qint64 elapsedMs = dskStillClockTimer.isValid() ? std::max<qint64>(0, dskStillClockTimer.restart()) : 0;
    // advance stands on the left so that it runs even when the flag is already set; the other way
    // round, short-circuit evaluation would skip it. The flag stays raised until poll, play or a
    // new clip lowers it.
    dskStillClockEnded = dskStillClock.advance(elapsedMs) || dskStillClockEnded;
}

void DskPlayout::refreshAvailability()
{
    if (!context.panel || !context.selection)
        return;
    bool selectable = false;
    if (const auto item = context.selection->selectedItemInfo(); item && context.model) {
        // A clip still under analysis can be chosen as well; prepareSelected then asks the
        // selection whether it is ready.
        selectable = context.model->isItemAnalyzing(item->id)
            || (item->sourceType == PlaylistSourceType::File && !item->filePath.isEmpty()
                && !context.model->isItemOffline(item->id));
    }
    context.panel->setDskSelectable(selectable);
}

// Stops the animations without clearing the layer. An interrupted fade-out emits no finished
// signal, so turnOff does not follow from it.
void DskPlayout::shutdown()
{
    dskTransitionAnimation.stop();
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
}

quint64 DskPlayout::loadedClipId() const
{
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    return loaded ? loaded->id : 0;
}

// A clip counts as in use while it is shown, queued to be shown or still being prepared. One that
// is merely ready on the CUE deck does not, since releaseClip can free it.
bool DskPlayout::isClipInUse(quint64 itemId)
{
    DualDeckBackend& engine = context.backend.engine();
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const bool shown = loaded && loaded->id == itemId && engine.dskState() == kDskShown;
    const bool pending = dskRequest && dskRequest->itemId == itemId
        && (dskShowQueued || engine.dskCueStatus() == kDskPreparing);
    return shown || pending;
}

bool DskPlayout::releaseClip(quint64 itemId)
{
    if (dskRequest && dskRequest->itemId == itemId) {
        DualDeckBackend& engine = context.backend.engine();
        const int cue = engine.dskCueStatus();
        // Only a finished preparation, good or failed, is released here. If the engine refuses,
        // the request is kept and false tells the caller that the clip is still held.
        if (cue == kDskReady || cue == kDskFailed) {
            if (!engine.releaseDskCue()) {
                hooks.showWarning(QStringLiteral("The clip cannot be deleted because DSK could not be turned off."));
                return false;
            }
            dskRequest.reset();
            dskShowQueued = false;
            dskState = engine.dskState();
        }
    }
    // The clip may also be the planned successor. If its CUE was released above, dskRequest is
    // already empty and resetAuto does not release it a second time.
    if (dskAuto.targetItemId == itemId)
        resetAuto(true);
    return true;
}
