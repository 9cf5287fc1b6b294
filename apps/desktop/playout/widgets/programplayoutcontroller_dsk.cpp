// The DSK layer of ProgramPlayoutController: a playlist clip prepared on the DSK CUE deck, shown
// over the program picture (at once or queued until ready), faded in and out with the clip's
// fade settings, played and paused by the operator, carried through its End Mode when it ends
// and turned off or failed cleanly. GUI thread only; pollDsk runs in every ON AIR poll.

#include "playout/widgets/programplayoutcontroller.h"

#include "playlist/playlistmodel.h"
#include "playout/playoutselection.h"
#include "playout/widgets/programpanel.h"
#include "playout/widgets/programplayoutcontroller_p.h"
#include "video/levelclamp.h"

#include <QFileInfo>

namespace {

// DeckClipState phases the DSK checks.
constexpr DeckClipPhase kHeld = DeckClipPhase::Held;
constexpr DeckClipPhase kCompleted = DeckClipPhase::Completed;

// DualDeckBackend::dskState / dskCueStatus.
constexpr int kDskNone = 0;
// Preparing and Ready are tested on the CUE status and Shown on the layer's own state, while
// Failed can come from either.
constexpr int kDskPreparing = 1;
constexpr int kDskReady = 2;
constexpr int kDskShown = 3;
constexpr int kDskFailed = 4;

// DualDeckBackend::takeDskError.
constexpr int kDskEventMediaEnd = 1;
// A CUE error leaves a shown clip on the picture, while an error of the shown clip takes the layer
// down, so pollDsk handles the two apart.
constexpr int kDskEventCueError = 2;
constexpr int kDskEventShownError = 3;

// ProgramPanel::setDskState.
constexpr int kPanelNone = 0;
constexpr int kPanelPreparing = 1;
// One panel state serves both a clip waiting ready on the CUE deck and a shown one; setDskOn tells
// them apart.
constexpr int kPanelReadyOrShown = 2;
constexpr int kPanelFailed = 3;

const char kSelectValidClip[] = "Select a valid playlist clip to send to DSK.";

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Opacity the layer needs on its first picture: 0 when a fade-in follows, otherwise the clip would
// flash at full level before the first animation step.
double startLevelFor(const PlaylistItemSettings& settings)
{
    return settings.fadeIn.enabled ? 0.0 : 1.0;
}

// Acts only on an animation in the matching state. A resume therefore cannot start a stopped fade,
// and Qt is not asked to pause an animation that is not running.
void pauseOrResume(QVariantAnimation& animation, bool pause)
{
    if (pause && animation.state() == QAbstractAnimation::Running)
        animation.pause();
    else if (!pause && animation.state() == QAbstractAnimation::Paused)
        animation.resume();
}

// Restarts the animation from scratch. The stop comes first so that the reports caused by setting
// new values reach the handlers while it is not running and are ignored. The duration is narrowed
// to int, so callers pass clamped values.
void runLinear(QVariantAnimation& animation, double from, double to, qint64 durationMs)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(int(durationMs));
    animation.start();
}

// Next leaves the switch for the final return, so a mode outside the enum gets a text as well. The
// pointer refers to a literal and needs no freeing.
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

// Wires the three animations to the layer: the transition drives the engine's mix, while each fade
// stores its own level and leaves the combined opacity to applyDskOpacity.
void ProgramPlayoutController::constructDsk()
{
    // A stopped animation reports a value when its start or end is set: only a running one moves
    // the layer.
    connect(&dskTransitionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskTransitionAnimation.state() != QAbstractAnimation::Running)
            return;
        // A refused step ends the animation, so the remaining steps are not sent.
        if (!backend->engine().setDskTransitionMix(float(value.toDouble())))
            dskTransitionAnimation.stop();
    });
    connect(&dskTransitionAnimation, &QVariantAnimation::finished, this, [this] {
        // If the engine still holds the transition open after the last step, a mix of 1 completes
        // it.
        if (backend->engine().isDskTransitioning())
            backend->engine().setDskTransitionMix(1.0F);
    });
    connect(&dskFadeInAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskFadeInAnimation.state() != QAbstractAnimation::Running)
            return;
        dskFadeInLevel = value.toDouble();
        applyDskOpacity();
    });
    connect(&dskFadeOutAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (dskFadeOutAnimation.state() != QAbstractAnimation::Running)
            return;
        dskFadeOutLevel = value.toDouble();
        applyDskOpacity();
    });
    // This is where an operator's fade-out finally clears the layer. The automatic fade-out before
    // a clip's end finishes here too, but without dskTurningOff, and is left to
    // handleDskCompletion.
    connect(&dskFadeOutAnimation, &QVariantAnimation::finished, this, [this] {
        // After shutdown the engine is stopping: no late clear and no warning from it.
        if (dskTurningOff && !shuttingDown)
            turnDskOff();
    });
    // The three keep the default duration until a fade or transition sets its own.
    dskTransitionAnimation.setEasingCurve(QEasingCurve::Linear);
    dskFadeInAnimation.setEasingCurve(QEasingCurve::Linear);
    dskFadeOutAnimation.setEasingCurve(QEasingCurve::Linear);
    if (backend->isStarted())
        dskStillClockTimer.start();
}

// ---- operator slots ----

void ProgramPlayoutController::toggleDsk()
{
    // The first case that fits decides the press: a shown layer fades out, a waiting show is
    // cancelled, the selected clip goes on at once if it stands prepared unchanged, and anything
    // else prepares the selection with its show queued.
    if (!programPanel || shuttingDown)
        return;
    if (dskTurningOff) {
        // The fade-out goes on; the button stays lit until it is off.
        programPanel->setDskOn(true);
        return;
    }
    DualDeckBackend& engine = backend->engine();
    if (engine.dskState() == kDskShown) {
        turnDskOffWithFade();
        return;
    }
    const int cue = engine.dskCueStatus();
    // Cancelling also drops the request, so the next press prepares the selection anew instead of
    // showing the old clip.
    if (dskShowQueued && (cue == kDskPreparing || cue == kDskReady)) {
        turnDskOff();
        return;
    }
    if (playlistSelection && dskRequest && cue == kDskReady) {
        // Requests are compared instead of ids, so a clip edited since its preparation goes
        // through prepareSelectedDsk again.
        if (const auto selected = playlistSelection->selectedItemInfo();
            selected && buildDskRequest(*selected) == *dskRequest) {
            setDskShowQueued(true);
            showDsk();
            return;
        }
    }
    prepareSelectedDsk();
}

// Halts the media first, then the still clock and the running fades, so that PLAY can resume all
// of them from the same point. A refused pause fails the whole layer.
void ProgramPlayoutController::pauseDsk()
{
    if (!programPanel || dskTurningOff || shuttingDown)
        return;
    DualDeckBackend& engine = backend->engine();
    if (engine.dskState() != kDskShown || !dskClip.loadedClip())
        return;
    if (!engine.pauseDsk()) {
        onDskFailed(dskErrorDetail(QStringLiteral("Could not pause the DSK media.")));
        return;
    }
    dskPaused = true;
    if (dskStillClock.isValid()) {
        // Time since the last clock reading is booked before the clock stops; otherwise the still
        // would stay up that much longer after PLAY. If this reaches the end, the mark is kept and
        // playDsk starts the clip over.
        const qint64 elapsedMs = std::max<qint64>(0, dskStillClockTimer.restart());
        if (dskStillClock.advance(elapsedMs))
            dskStillClockEnded = true;
        dskStillClock.deactivate();
    }
    pauseDskAnimations(true);
    refreshDskPlayState();
}

// Resumes a clip where it stands, or starts a finished one over with fresh fades and a fresh End
// Mode plan. A clip that is already playing is left alone.
void ProgramPlayoutController::playDsk()
{
    if (!programPanel || !playlistModel || dskTurningOff || shuttingDown)
        return;
    DualDeckBackend& engine = backend->engine();
    const quint64 shownItemId = playlistModel->dskItemId();
    // Servicing and polling first brings in ends and errors that are still waiting. They may take
    // the layer off or put another clip on, so PLAY goes on only if the same item is still shown.
    backend->service();
    pollDsk();
    if (!playlistModel || engine.dskState() != kDskShown || playlistModel->dskItemId() != shownItemId)
        return;
    // The clip has ended and its transition waits for a target, so it must not be replayed. The
    // pause is lifted before the poll because both pollDsk and runAutoDskTransition stand back
    // while dskPaused is set.
    if (dskAuto.due) {
        // The poll runs the waiting AUTO DSK transition.
        dskPaused = false;
        pauseDskAnimations(false);
        pollDsk();
        return;
    }
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded ? playlistModel->item(loaded->id) : std::nullopt;
    const bool clockValid = dskStillClock.isValid();
    // An end shows in several ways: the phase is held after a completed pass, an end mark was set
    // during a pause and not handled yet, or the still clock stands on its end.
    const bool atEnd = dskClip.phase() == kHeld || dskEnded || dskStillClockEnded
        || (clockValid && dskStillClock.position >= dskStillClock.end);
    bool done = false;
    if (atEnd) {
        // True asks for playback after the rewind; the Stop End Mode passes false to stay on the
        // rewound picture.
        done = engine.rewindDsk(true);
    } else {
        const bool playing = clockValid ? dskStillClock.active : engine.isDskPlaying();
        if (!dskPaused && playing)
            return;
        done = engine.playDsk();
    }
    if (!done) {
        onDskFailed(dskErrorDetail(QStringLiteral("Could not play the DSK media.")));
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
    if (atEnd) {
        dskEnded = false;
        dskStillClockEnded = false;
        // The plan belonged to the pass that has ended, and the new pass makes its own.
        resetDskAuto(true);
        resetDskFades();
        // A clip that has left the playlist can still be replayed, then with default settings.
        startDskFadeIn(item ? item->settings : PlaylistItemSettings{});
    }
    dskClip.replay();
    pauseDskAnimations(false);
    refreshDskPlayState();
}

// ---- preparation and show ----

bool ProgramPlayoutController::prepareSelectedDsk()
{
    const auto selected = playlistSelection ? playlistSelection->selectedItemInfo() : std::nullopt;
    if (!selected) {
        showWarning(QString::fromLatin1(kSelectValidClip));
        return false;
    }
    // The selection reports a clip still under analysis itself.
    if (!playlistSelection->ensureItemReady(selected->id, 2))
        return false;
    // The show is queued along with the preparation, so the poll puts the clip on as soon as its
    // CUE is ready.
    return prepareDsk(*selected, true);
}

// Cues the item's file, and showWhenReady decides whether the poll shows it by itself. While
// another clip is shown, the panel keeps that clip's name and state, since only the next one is
// being prepared.
bool ProgramPlayoutController::prepareDsk(const PlaylistItem& item, bool showWhenReady)
{
    if (!programPanel || !playlistModel)
        return false;
    const bool valid = item.sourceType == PlaylistSourceType::File && !item.filePath.isEmpty()
        && !playlistModel->isItemOffline(item.id);
    if (!valid) {
        setDskShowQueued(false);
        showWarning(QString::fromLatin1(kSelectValidClip));
        refreshDskAvailability();
        return false;
    }
    setDskShowQueued(showWhenReady);
    DualDeckBackend& engine = backend->engine();
    if (engine.dskState() != kDskShown) {
        dskStatusText = fileNameOf(item.filePath);
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelPreparing, dskStatusText, QString());
    }
    // An out point of -1 stands for none.
    if (engine.cueDsk(item.filePath, item.settings.inPointMs, item.settings.outPointMs.value_or(-1))) {
        // Stored only once the engine has accepted the clip. showDsk and toggleDsk compare the
        // item with it to notice later edits.
        dskRequest = buildDskRequest(item);
        dskState = engine.dskState();
        return true;
    }
    dskRequest.reset();
    setDskShowQueued(false);
    const QString detail = dskErrorDetail(QStringLiteral("Could not prepare the DSK clip."));
    programPanel->setDskState(kPanelFailed, dskStatusText, detail);
    showWarning(detail);
    return false;
}

// Puts the prepared clip on the picture. It needs a queued show and the request from prepareDsk.
// The clip state and the still clock are set up before the engine is asked, and undone if it
// refuses; the playlist and the panel learn of the clip only after it has agreed.
bool ProgramPlayoutController::showDsk()
{
    if (!dskShowQueued || !dskRequest || !programPanel || !playlistModel)
        return false;
    const auto item = playlistModel->item(dskRequest->itemId);
    if (item && buildDskRequest(*item) != *dskRequest)
        return prepareDsk(*item, true);  // edited since its preparation
    // Stays empty when the item has left the playlist or its clip state cannot be loaded or
    // started; the layer is then turned off and the prepared clip dropped.
    std::optional<PlaylistStartMode> startMode;
    if (item && dskClip.load(item->id))
        startMode = dskClip.start();
    if (!startMode) {
        turnDskOff();
        return false;
    }
    const bool play = *startMode == PlaylistStartMode::Play;
    // While this clock is valid it supplies position, end and playing state for the whole DSK
    // code; otherwise the engine is asked.
    dskStillClock.assign(item->settings.inPointMs, timedStillEndMs(*item), play);
    dskStillClockTimer.restart();
    dskStillClockEnded = false;
    const double startLevel = startLevelFor(item->settings);
    DualDeckBackend& engine = backend->engine();
    // toggleDsk and pollDsk come here only with no clip shown, so there is nothing to crossfade
    // from. The start level goes along so that the first picture already has the fade's opening
    // opacity.
    if (!engine.takeDsk(play, false, float(startLevel))) {
        dskStillClock.reset();
        dskStillClockEnded = false;
        dskClip.markCompleted();
        // Not retried by the poll: a refused show would warn on every poll. Another press
        // shows the still prepared clip.
        setDskShowQueued(false);
        const QString detail = dskErrorDetail(QStringLiteral("Could not display DSK."));
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelFailed, dskStatusText, detail);
        showWarning(detail);
        return false;
    }
    dskRequest.reset();
    setDskShowQueued(false);
    dskPaused = false;
    dskEnded = false;
    playlistModel->setDskItem(item->id);
    dskStatusText = fileNameOf(item->filePath);
    resetDskFades();
    dskFadeInLevel = startLevel;
    // Takes effect only after the take, because applyDskOpacity does nothing until the engine
    // reports the layer as shown.
    applyDskOpacity();
    startDskFadeIn(item->settings);
    programPanel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
    programPanel->setDskOn(true);
    dskState = kDskShown;
    qCInfo(lcPlayout, "DSK ON item=%llu play=%s", static_cast<unsigned long long>(item->id), play ? "true" : "false");
    refreshDskPlayState();
    return true;
}

// ---- off and failure ----

void ProgramPlayoutController::turnDskOffWithFade()
{
    // The order matters: dskTurningOff goes up early so that the poll, PLAY and PAUSE stand back,
    // then an open crossfade is completed so that a single clip is left to fade.
    resetDskAuto(true);
    setDskShowQueued(false);
    dskTurningOff = true;
    refreshDskPlayState();
    dskTransitionAnimation.stop();
    DualDeckBackend& engine = backend->engine();
    if (engine.isDskTransitioning())
        engine.setDskTransitionMix(1.0F);
    if (programPanel)
        programPanel->setDskOn(true);  // lit until off

    const double opacity = clampUnit(dskFadeInLevel * dskFadeOutLevel);
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded && playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
    // With no item, no fade-out setting or an already invisible picture there is nothing to fade,
    // and the layer is cut off.
    if (!item || !item->settings.fadeOut.enabled || opacity <= 0.0) {
        turnDskOff();
        return;
    }
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    // The visible opacity moves wholly into the fade-out level. Pressed halfway through a fade-in,
    // the levels 0.5 and 1.0 become 1.0 and 0.5, so the picture fades from 0.5 without a jump.
    dskFadeInLevel = 1.0;
    dskFadeOutLevel = opacity;
    dskFadeOutStarted = true;
    const qint64 durationMs = clampTransitionMs(item->settings.fadeOut.durationMs);
    qCInfo(lcPlayout, "DSK OFF fade item=%llu from=%.3f durationMs=%lld", static_cast<unsigned long long>(loaded->id),
           opacity, static_cast<long long>(durationMs));
    // The full duration applies from any start level: from 0.5 with 1000 ms, the picture falls at
    // half the usual speed. The finished signal then calls turnDskOff.
    runLinear(dskFadeOutAnimation, opacity, 0.0, durationMs);
}

// Clears the layer without a fade. Flags and fades are reset before the engine is asked, but the
// clip, the clock, the request and the playlist's DSK item go only after it has agreed, so a
// refusal does not lose track of what may still be shown.
void ProgramPlayoutController::turnDskOff()
{
    dskTurningOff = false;
    dskPaused = false;
    dskEnded = false;
    setDskShowQueued(false);
    dskTransitionAnimation.stop();
    resetDskFades();
    if (!backend->engine().clearDsk()) {
        const QString detail = dskErrorDetail(QStringLiteral("Could not turn DSK off."));
        if (programPanel)
            programPanel->setDskState(kPanelFailed, dskStatusText, detail);
        showWarning(detail);
        return;
    }
    dskStillClock.reset();
    dskStillClockEnded = false;
    dskClip.clear();
    dskRequest.reset();
    resetDskAuto(false);  // the CUE deck went with clearDsk
    if (playlistModel)
        playlistModel->clearDskItem();
    dskStatusText.clear();
    dskState = kDskNone;
    if (programPanel) {
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelNone, QString(), QString());
    }
    qCInfo(lcPlayout, "DSK OFF");
}

// Takes the layer down but, unlike turnDskOff, keeps the clip's name for the panel and leaves the
// clip loaded and marked completed, which stops pollDsk from reporting the same failure again.
// Later polls with an empty CUE see dskState as failed and keep the message.
void ProgramPlayoutController::onDskFailed(const QString& detail)
{
    qCWarning(lcPlayout, "DSK failed: %s", qUtf8Printable(detail));
    dskTurningOff = false;
    dskPaused = false;
    dskEnded = false;
    setDskShowQueued(false);
    dskTransitionAnimation.stop();
    resetDskFades();
    resetDskAuto(true);
    backend->engine().clearDsk();  // the failure is reported whether or not the layer went
    dskStillClock.reset();
    dskStillClockEnded = false;
    dskClip.markCompleted();
    if (playlistModel)
        playlistModel->clearDskItem();
    dskState = kDskFailed;
    if (programPanel) {
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelFailed, dskStatusText, detail);
    }
    showWarning(detail);
}

// ---- the poll ----

void ProgramPlayoutController::pollDsk()
{
    // One poll handles the pending event, then a shown layer, then the CUE deck. The shown branch
    // returns before the CUE part, so the state of the next clip does not replace the shown one on
    // the panel.
    if (!programPanel || shuttingDown)
        return;
    DualDeckBackend& engine = backend->engine();
    QString text;
    const int event = engine.takeDskError(&text);
    // An error that came without a text of its own borrows the engine's current message.
    if (text.isEmpty() && (event == kDskEventCueError || event == kDskEventShownError))
        text = engine.dskMessage();
    if (event == kDskEventCueError) {
        if (dskRequest && engine.isDskCueOffline() && playlistModel)
            playlistModel->markItemMediaOffline(dskRequest->itemId);
        if (engine.dskState() == kDskShown) {
            // Only the next clip failed; the shown one stays.
            resetDskAuto(true);
            showWarning(text);
        } else {
            setDskShowQueued(false);
            programPanel->setDskOn(false);
            programPanel->setDskState(kPanelFailed, dskStatusText, text);
            showWarning(text);
        }
    } else if (event == kDskEventShownError) {
        // The item id is read before onDskFailed clears it from the playlist.
        if (engine.isDskOnAirOffline() && playlistModel)
            playlistModel->markItemMediaOffline(playlistModel->dskItemId());
        onDskFailed(text);
        return;
    } else if (event == kDskEventMediaEnd && !dskStillClock.isValid()) {
        dskEnded = true;  // a timed still ends by its own clock
    }

    const int shown = engine.dskState();
    // Handling a failure marks the clip completed, so the phase check keeps one failure from
    // warning on every poll.
    if (shown == kDskFailed && dskClip.loadedClip() && dskClip.phase() != kCompleted) {
        onDskFailed(dskErrorDetail(QStringLiteral("DSK playback failed.")));
        return;
    }
    if (shown == kDskShown) {
        // During a pause or an operator's fade-out no fade, End Mode or transition may start. A
        // media end taken above stays in dskEnded until PLAY, which then starts the clip over.
        if (dskTurningOff || dskPaused) {
            refreshDskPlayState();
            return;
        }
        const bool clockValid = dskStillClock.isValid();
        const qint64 positionMs = clockValid ? dskStillClock.position : engine.dskPositionMs();
        qint64 endMs = clockValid ? dskStillClock.end : engine.dskDurationMs();
        // The clip's out point wins over the length of the media or still: with an out point of
        // 8000 in a file of 10000 ms, the fade-out counts back from 8000.
        if (const DeckClipSnapshot* loaded = dskClip.loadedClip(); loaded && loaded->outPointMs)
            endMs = *loaded->outPointMs;
        startDskFadeOut(positionMs, endMs);
        // Planning while the clip still plays gives the next one time to become ready before the
        // end.
        prepareAutoTarget(PlayoutLayer::Dsk, positionMs, endMs);
        // Both marks go down before the end is handled, so one end leads to one completion even
        // when Repeat starts the next pass at once.
        if (dskStillClockEnded || dskEnded) {
            dskStillClockEnded = false;
            dskEnded = false;
            handleDskCompletion();
            return;
        }
        // A clip that is ready early waits here: due goes up only when handleDskCompletion finds
        // Next or GOTO.
        if (engine.dskCueStatus() == kDskReady && dskAuto.due)
            runAutoDskTransition();
        programPanel->setDskOn(true);
        refreshDskPlayState();
        programPanel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        dskState = kDskShown;
        return;
    }

    const int cue = engine.dskCueStatus();
    if (cue == kDskReady && dskShowQueued) {
        showDsk();
        return;
    }
    if (cue == kDskNone && dskState == kDskFailed)
        return;  // the failure stays shown
    // With no clip shown, this holds the CUE status instead of the layer's state.
    dskState = cue;
    switch (cue) {
    case kDskNone:
        programPanel->setDskOn(false);
        // With a show still queued, the panel keeps its last state instead of going blank.
        if (!dskShowQueued)
            programPanel->setDskState(kPanelNone, QString(), QString());
        break;
    case kDskPreparing:
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelPreparing, dskStatusText, QString());
        break;
    case kDskReady:
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        break;
    case kDskFailed:
        setDskShowQueued(false);
        programPanel->setDskOn(false);
        programPanel->setDskState(kPanelFailed, dskStatusText, engine.dskMessage());
        break;
    default:
        break;
    }
}

// ---- End Modes and the AUTO DSK transition ----

void ProgramPlayoutController::handleDskCompletion()
{
    // Completes the pass in dskClip and carries out the End Mode it answers. Any engine call that
    // is refused on the way fails the layer through onDskFailed.
    if (!programPanel || !playlistModel || dskPaused || dskTurningOff)
        return;
    const std::optional<PlaylistEndMode> action = dskClip.completePass();
    qCInfo(lcPlayout, "AUTO DSK completion item=%llu endMode=%d",
           static_cast<unsigned long long>(playlistModel->dskItemId()), action ? int(*action) : -1);
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded ? playlistModel->item(loaded->id) : std::nullopt;
    if (!action || !item)
        return;
    const bool fadeOut = item->settings.fadeOut.enabled;
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeInLevel = 1.0;
    // A clip with a fade-out ends at exactly 0: its animation may be short of the last step when
    // the end arrives, and Stop or Pause would then hold a faint picture. Without a fade-out the
    // clip holds at full level.
    dskFadeOutLevel = fadeOut ? 0.0 : 1.0;
    dskFadeOutStarted = fadeOut;
    applyDskOpacity();

    DualDeckBackend& engine = backend->engine();
    bool done = false;
    switch (*action) {
    case PlaylistEndMode::Stop:
        // Stop does not take the layer off; the clip is rewound without playing and the DSK button
        // stays lit.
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
                // Restarted with the clock so that time from before the repeat is not booked on
                // the new pass.
                dskStillClockTimer.restart();
            }
            resetDskFades();
            startDskFadeIn(item->settings);
        }
        break;
    case PlaylistEndMode::Next:
    case PlaylistEndMode::Goto: {
        dskAuto.mode = *action;
        dskAuto.due = true;
        const qint64 positionMs = dskStillClock.isValid() ? dskStillClock.end : engine.dskPositionMs();
        // Position and end are passed equal, which tells the plan that no time is left.
        prepareAutoTarget(PlayoutLayer::Dsk, positionMs, positionMs);
        if (runAutoDskTransition())
            return;
        // Paused at the end; a target not yet ready is taken by the poll once its CUE is.
        done = engine.pauseDskAtCompletion();
        // A missing target is no failure: the clip stays paused at its end and the operator is
        // warned once, here.
        if (done && !dskAuto.targetItemId)
            showWarning(*action == PlaylistEndMode::Goto
                            ? QStringLiteral("No eligible DSK GOTO destination is selected or available.")
                            : QStringLiteral("No eligible next DSK playlist item is available."));
        break;
    }
    }
    if (!done) {
        onDskFailed(dskErrorDetail(QString::fromLatin1(endModeFailure(*action))));
        return;
    }
    programPanel->setDskOn(true);
    refreshDskPlayState();
}

// Replaces the ended clip with the prepared target. False before the take just means that
// something is not ready yet; due stays set, so the next poll tries again.
bool ProgramPlayoutController::runAutoDskTransition()
{
    if (dskPaused || dskTurningOff || !dskAuto.due)
        return false;
    if (!prepareAutoTarget(PlayoutLayer::Dsk, 0, 0))
        return false;
    DualDeckBackend& engine = backend->engine();
    if (!dskAuto.targetItemId || !dskAuto.mode || !dskRequest || !playlistModel
        || engine.dskCueStatus() != kDskReady)
        return false;
    const auto target = preparedAutoItem(PlayoutLayer::Dsk);
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto outgoing = loaded ? playlistModel->item(loaded->id) : std::nullopt;
    if (!target || !outgoing)
        return false;

    // The outgoing clip decides on the crossfade, the incoming one on its fade-in and start mode.
    // Both are read before dskClip.load, which replaces the outgoing clip.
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
    playlistModel->setDskItem(target->id);
    dskEnded = false;
    dskStatusText = fileNameOf(target->filePath);
    dskRequest.reset();
    // The target has just moved from the CUE deck to the picture, so the plan is reset without
    // dropping a CUE clip.
    resetDskAuto(false);
    resetDskFades();
    dskFadeInLevel = startLevel;
    applyDskOpacity();
    startDskFadeIn(target->settings);
    startDskTransitionAnimation(crossfadeMs);
    if (programPanel) {
        programPanel->setDskState(kPanelReadyOrShown, dskStatusText, QString());
        programPanel->setDskOn(true);
    }
    refreshDskPlayState();
    return true;
}

// ---- fades, opacity and the transition ----

void ProgramPlayoutController::applyDskOpacity()
{
    // Both levels count, because a fade-out can begin while the fade-in of a short clip is still
    // running: 0.5 and 0.8 give an opacity of 0.4.
    DualDeckBackend& engine = backend->engine();
    if (engine.dskState() == kDskShown)
        engine.setDskOpacity(float(clampUnit(dskFadeInLevel * dskFadeOutLevel)));
}

// The fade-out level and its started mark are reset first. After a pass that faded to 0, a repeat
// would otherwise stay invisible and would not fade out again.
void ProgramPlayoutController::startDskFadeIn(const PlaylistItemSettings& settings)
{
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeOutLevel = 1.0;
    dskFadeOutStarted = false;
    if (!settings.fadeIn.enabled) {
        dskFadeInLevel = 1.0;
        applyDskOpacity();
        return;
    }
    dskFadeInLevel = 0.0;
    applyDskOpacity();
    runLinear(dskFadeInAnimation, 0.0, 1.0, clampTransitionMs(settings.fadeIn.durationMs));
}

// Starts the automatic fade-out once the time left is no longer than the fade. Each poll may call
// it; dskFadeOutStarted allows one start per pass.
void ProgramPlayoutController::startDskFadeOut(qint64 positionMs, qint64 endMs)
{
    if (dskTurningOff || dskPaused)
        return;
    const bool clockValid = dskStillClock.isValid();
    if (!clockValid && !backend->engine().isDskPlaying())
        return;
    // A negative position or an end before the position gives no usable time left.
    if (dskFadeOutStarted || positionMs < 0 || endMs < positionMs)
        return;
    // A still clock that was stopped short of its end is not running towards it, so no fade is
    // due.
    if (clockValid && !dskStillClock.active && !dskStillClockEnded)
        return;
    const DeckClipSnapshot* loaded = dskClip.loadedClip();
    const auto item = loaded && playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
    if (!item || !item->settings.fadeOut.enabled)
        return;
    const qint64 leftMs = endMs - positionMs;
    // With a fade of 1000 ms nothing happens while 1500 ms are left. A poll that finds 980 ms left
    // starts a fade of 980 ms, which reaches 0 together with the clip's end.
    if (clampTransitionMs(item->settings.fadeOut.durationMs) < leftMs)
        return;
    dskFadeOutStarted = true;
    runLinear(dskFadeOutAnimation, dskFadeOutLevel, 0.0, leftMs < 2 ? 1 : leftMs);
}

// Sets the levels without sending them to the engine. Callers then apply an opacity or clear the
// layer, so turning off does not flash the picture back to full.
void ProgramPlayoutController::resetDskFades()
{
    dskFadeInAnimation.stop();
    dskFadeOutAnimation.stop();
    dskFadeOutStarted = false;
    dskFadeInLevel = 1.0;
    dskFadeOutLevel = 1.0;
}

// Animates only a transition that the engine has open; after a cut it returns at once.
void ProgramPlayoutController::startDskTransitionAnimation(qint64 durationMs)
{
    if (!backend->engine().isDskTransitioning())
        return;
    runLinear(dskTransitionAnimation, 0.0, 1.0, clampTransitionMs(durationMs));
}

// All three stop and go on together, so a pause in the middle of a crossfade keeps the mix and the
// fades in step.
void ProgramPlayoutController::pauseDskAnimations(bool pause)
{
    pauseOrResume(dskFadeInAnimation, pause);
    pauseOrResume(dskFadeOutAnimation, pause);
    pauseOrResume(dskTransitionAnimation, pause);
}

// ---- small operations ----

void ProgramPlayoutController::setDskShowQueued(bool queued)
{
    // Changing the flag here keeps the panel's queued mark equal to what the poll will act on.
    dskShowQueued = queued;
    if (programPanel)
        programPanel->setDskQueued(queued);
}

// The second value goes false while the layer is turning off, when PLAY and PAUSE are ignored.
void ProgramPlayoutController::refreshDskPlayState()
{
    if (!programPanel)
        return;
    const bool playing = dskStillClock.isValid() ? dskStillClock.active : backend->engine().isDskPlaying();
    programPanel->setDskTransport(playing && !dskPaused, !dskTurningOff);
}

// Reads the engine's current message, so it belongs directly after the call that was refused.
QString ProgramPlayoutController::dskErrorDetail(const QString& fallback)
{
    const QString text = backend->engine().dskMessage();
    return text.isEmpty() ? fallback : text;
}

// Stored requests and those compared with them both pass through here, so a changed name or rate
// alone does not cause a new preparation.
ClipPlayoutRequest ProgramPlayoutController::buildDskRequest(const PlaylistItem& item)
{
    // The DSK carries no name, rate or aspect of its own: only what identifies the prepared file.
    ClipPlayoutRequest request = buildPlayoutRequest(item);
    request.displayName.clear();
    request.sourceType = 0;
    request.rate = 1.0;
    request.aspectMode = 0;
    return request;
}
