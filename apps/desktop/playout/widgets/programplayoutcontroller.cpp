/*
 * Cues playlist clips on a standby deck, switches them ON AIR and runs them until they end or go
 * OFF AIR. A selection becomes standbyRequest (wanted), then preparedStandby (what the cue deck
 * holds), and takeOnAir() turns that into the loaded programClip. The deck's progress is not
 * signalled but read by pollOnAir(), which also carries out seeks and TAKEs that had to wait. The
 * standby is shared by the selection, End Mode, the library and macros, so the pending ids and the
 * reservation decide who may use it. Timed still images run on programStillClock instead of the
 * deck's clock.
 */
#include "playout/widgets/programplayoutcontroller.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "audio/audioroutingconfig.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "media/sourcetimecode.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playout/playoutselection.h"
#include "playout/widgets/programpanel.h"
#include "playout/widgets/programplayoutcontroller_p.h"
#include "video/levelclamp.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayout, "orvane.playout")

namespace {

constexpr int kPollIntervalMs = 100;
// Attempts come from the poll, so 50 of them at 100 ms give a busy standby player about 5 s before
// the CUE is shown as failed.
constexpr int kMaxStandbyRetries = 50;
// Limits for selecting the next clip after a TAKE: not before 300 ms, at the latest from 5000 ms
// on, and in between only once the picture has advanced 500 ms and the deck key has stayed the
// same for 400 ms.
constexpr int kNextStandbyEarliestMs = 300;
constexpr int kNextStandbyLatestMs = 5000;
constexpr qint64 kNextStandbyAdvanceMs = 500;
constexpr qint64 kNextStandbySteadyMs = 400;
constexpr qint64 kStartOverrideMarginMs = 200;

// Used for both the cue deck and the ON AIR deck, so a clip gets the same gains text whether its
// settings were made before or after its TAKE. The trims are in tenths of a dB; the channel mask
// is applied together with them.
QString channelGainsText(const PlaylistItemSettings& settings)
{
    std::array<int, 16> trims{};
    for (int i = 0; i < 16; ++i)
        trims[std::size_t(i)] = settings.channelTrimTenthsDb[std::size_t(i)];
    return formatInputGains(itemChannelGains(trims, settings.audioChannelMask));
}


} // namespace

// The panel must exist already, as its monitor container is handed to the decks as the second
// output.
ProgramPlayoutController::ProgramPlayoutController(QWidget* programVideoWindow_, ProgramPanel* programPanel_,
                                                   PlayoutSelection* selection, PlaylistModel* playlistModel_,
                                                   UserInfoCenter* userInfoCenter_, bool programOutput4k,
                                                   QObject* parent)
    : ProgramPlayoutController(
          DualDeckBackend::create(programVideoWindow_, programPanel_->onAirMonitorContainer(), programOutput4k),
          programVideoWindow_, programPanel_, selection, playlistModel_, userInfoCenter_, parent)
{
}

// Members are initialised in the order of their declaration, so backend has to be declared before
// programAudio, which reads its engine here, and programAudio before audioController, which keeps
// a pointer to it.
ProgramPlayoutController::ProgramPlayoutController(std::unique_ptr<DualDeckBackend> engine,
                                                   QWidget* programVideoWindow_, ProgramPanel* programPanel_,
                                                   PlayoutSelection* selection, PlaylistModel* playlistModel_,
                                                   UserInfoCenter* userInfoCenter_, QObject* parent)
    : QObject(parent)
    , programVideoWindow(programVideoWindow_)
    , programPanel(programPanel_)
    , playlistSelection(selection)
    , playlistModel(playlistModel_)
    , userInfoCenter(userInfoCenter_)
    , programClip(playlistModel_)
    , dskClip(playlistModel_)
    , backend(std::make_unique<PlayoutBackend>(std::move(engine)))
    , programAudio(backend->engine())
    , audioController(&programAudio, programPanel_)
{
    construct();
}

void ProgramPlayoutController::construct()
{
    bindPanelActions();

    if (playlistSelection) {
        connect(playlistSelection, &PlayoutSelection::selectionChanged, this,
                &ProgramPlayoutController::onPlaylistSelectionChanged);
        connect(playlistSelection, &PlayoutSelection::selectionChanged, this,
                &ProgramPlayoutController::refreshDskAvailability);
    }
    if (playlistModel) {
        connect(playlistModel, &PlaylistModel::itemMediaAvailabilityChanged, this,
                &ProgramPlayoutController::onItemMediaAvailabilityChanged);
        connect(playlistModel, &PlaylistModel::itemSettingsChanged, this,
                [this](quint64 itemId, const PlaylistItemSettings&) { onItemSettingsChanged(itemId); });
    }
    connect(&pollTimer, &QTimer::timeout, this, &ProgramPlayoutController::pollOnAir);
    constructEndModes();
    constructDsk();
    constructMultiRow();

    // The value signal moves the coverage during the fade. At the end the exact target is set from
    // ftbActive, the blinking stops, and the button shows the state that was reached instead of
    // the last blink phase.
    connect(&ftbAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyFtbCoverage(value.toDouble()); });
    connect(&ftbAnimation, &QVariantAnimation::finished, this, [this] {
        applyFtbCoverage(ftbActive ? 1.0 : 0.0);
        ftbBlinkTimer.stop();
        if (programPanel)
            programPanel->setFtbActive(ftbActive);
    });
    connect(&ftbBlinkTimer, &QTimer::timeout, this, [this] {
        ftbBlinkOn = !ftbBlinkOn;
        if (programPanel)
            programPanel->setFtbActive(ftbBlinkOn);
    });
    // The sound level is updated from the same mix as the picture. When the backend refuses the
    // mix, the crossfade is over on its side; stop() does not emit finished(), so
    // finishCrossfade() has to be called by hand here.
    connect(&crossfadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        crossfadeMix = clampUnit(value.toDouble());
        applyItemLevel();
        if (!backend->setCrossfadeMix(float(crossfadeMix))) {
            crossfadeAnimation.stop();
            finishCrossfade();
        }
    });
    // Closes the backend's crossfade with a full mix if it is still open, so that the outgoing
    // deck cannot stay in use and block the next standby.
    connect(&crossfadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (backend->isCrossfading())
            backend->setCrossfadeMix(1.0F);
        finishCrossfade();
    });
    connect(&itemFadeInAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        itemFadeInLevel = value.toDouble();
        applyItemLevel();
    });

    ftbAnimation.setDuration(1000);
    crossfadeAnimation.setDuration(1000);
    crossfadeAnimation.setEasingCurve(QEasingCurve::Linear);
    itemFadeInAnimation.setEasingCurve(QEasingCurve::Linear);
    ftbBlinkTimer.setInterval(200);
    // Single shot: when it fires, it passes on the coverage of that moment, not the one from when
    // it was started. takeOnAir() does this early if the timer is still waiting.
    ftbAudioTimer.setSingleShot(true);
    ftbAudioTimer.setInterval(300);
    connect(&ftbAudioTimer, &QTimer::timeout, this, [this] { backend->setFtbAudioCoverage(ftbCoverage); });
    connect(&nextStandbyTimer, &QTimer::timeout, this, &ProgramPlayoutController::scheduleNextStandby,
            Qt::UniqueConnection);

    applyFtbCoverage(0.0);
    programPanel->setDskState(0, QString(), QString());
    programPanel->setDskOn(false);
    programPanel->setPlaybackState(false, false);
    refreshDskAvailability();

    // Without a started backend the poll never runs, so no CUE status is followed and no pending
    // seek is carried out.
    if (backend->isStarted()) {
        programStillClockTimer.start();
        pollTimer.start(kPollIntervalMs);
    }
    qCInfo(lcPlayout, "PLAYOUT created backendStarted=%s", backend->isStarted() ? "true" : "false");
}

// Routes the panel's transport signals through ControllerOperations, so a button on the panel and
// another caller of the same action meet the same checks. Without an operations object nothing is
// bound and these panel signals stay unconnected.
void ProgramPlayoutController::bindPanelActions()
{
    using Action = ControllerOperations::Action;
    using Status = ControllerOperations::Status;
    ControllerOperations* operations = programPanel->controllerOperations();
    if (!operations)
        return;

    // Only stores the target; pollOnAir() does the seek. Targets that arrive between two polls
    // replace each other, so dragging a slider through 1000, 1500 and 2000 ms within 100 ms makes
    // one seek, to 2000. Invoked therefore means accepted, not yet done.
    operations->bind<qint64>(Action::ProgramSeek, this, [this](qint64 positionMs) {
        if (positionMs < 0 || !programClip.loadedClip())
            return Status::Rejected;
        pendingSeekMs = positionMs;
        return Status::Invoked;
    });
    connect(programPanel, &ProgramPanel::seekRequested, operations,
            [operations](qint64 positionMs) { operations->executeValue(Action::ProgramSeek, positionMs); });
    operations->bind<int>(Action::OnAirStepFrames, this,
                          [this](int frames) { return stepOnAirFrames(frames) ? Status::Invoked : Status::Rejected; });
    connect(programPanel, &ProgramPanel::frameStepRequested, operations,
            [operations](int frames) { operations->executeValue(Action::OnAirStepFrames, frames); });
    operations->bind<>(Action::OnAirFrameBack, this,
                       [this] { return stepOnAirFrames(-1) ? Status::Invoked : Status::Rejected; });
    operations->bind<>(Action::OnAirFrameForward, this,
                       [this] { return stepOnAirFrames(1) ? Status::Invoked : Status::Rejected; });
    operations->bindMember(Action::ProgramPlaybackRate, this, &ProgramPlayoutController::setPlaybackRate);
    connect(programPanel, &ProgramPanel::playbackRateRequested, operations,
            [operations](double rate) { operations->executeValue(Action::ProgramPlaybackRate, rate); });
}

ProgramPlayoutController::~ProgramPlayoutController()
{
    stopPlayout();
}

// May be called more than once: the flag lets the first part run a single time, while
// backend->stop() is repeated. The flag is set first because the poll and the media handler test
// it, and the timers and animations stop before the backend that their slots call.
void ProgramPlayoutController::shutdown()
{
    if (!shuttingDown) {
        shuttingDown = true;
        failMacroRequests(QString());
        pollTimer.stop();
        ftbBlinkTimer.stop();
        ftbAnimation.stop();
        crossfadeAnimation.stop();
        itemFadeInAnimation.stop();
        setMetering(false);
        if (playlistModel)
            playlistModel->clearDskItem();
    }
    backend->stop();
}

// ---- selection, model and option handlers ----

void ProgramPlayoutController::onPlaylistSelectionChanged()
{
    // A selection made by selectNextAfter() leaves a macro's reservation alone; any other one ends
    // it. The release has to come before the sync, which does nothing while a reservation stands.
    if (!selectingProgrammatically)
        releaseMacroReservation(QStringLiteral("Playlist selection changed the standby clip."));
    syncStandbyWithSelection();
}

// A clip still being analysed counts as selectable for the DSK; otherwise it must be a file with a
// path that is not offline.
void ProgramPlayoutController::refreshDskAvailability()
{
    if (!programPanel || !playlistSelection)
        return;
    bool selectable = false;
    if (const auto item = playlistSelection->selectedItemInfo(); item && playlistModel) {
        selectable = playlistModel->isItemAnalyzing(item->id)
            || (item->sourceType == PlaylistSourceType::File && !item->filePath.isEmpty()
                && !playlistModel->isItemOffline(item->id));
    }
    programPanel->setDskSelectable(selectable);
}

void ProgramPlayoutController::onItemMediaAvailabilityChanged(quint64 itemId, bool offline)
{
    if (shuttingDown)
        return;
    // A standby clip whose file went away is prepared again, so that its CUE shows the missing
    // file and a TAKE can no longer put it ON AIR from the deck that still holds it open.
    const bool isStandby = (standbyRequest && standbyRequest->itemId == itemId)
        || (preparedStandby && preparedStandby->itemId == itemId);
    if (offline && isStandby && playlistModel) {
        if (const auto item = playlistModel->item(itemId)) {
            qCWarning(lcPlayout, "CUE standby clip went offline item=%llu", static_cast<unsigned long long>(itemId));
            // Cleared first, since requestStandby() keeps a deck whose prepared request equals the
            // new one unless its CUE has failed. With it gone, the request goes on to
            // cueStandby(), which finds the file offline and marks the CUE as failed.
            preparedStandby.reset();
            requestStandby(buildPlayoutRequest(*item), true);
        }
    }
    refreshDskAvailability();
}

// A clip can be selected and ON AIR at once, so both parts may run. For the standby a changed
// setting matters only if it changes the playout request; for the ON AIR clip the audio values go
// straight to the running deck.
void ProgramPlayoutController::onItemSettingsChanged(quint64 itemId)
{
    if (playlistSelection && playlistSelection->selectedItemId() == itemId)
        syncStandbyWithSelection();
    if (const DeckClipSnapshot* loaded = programClip.loadedClip(); loaded && loaded->id == itemId) {
        if (playlistModel) {
            if (const auto item = playlistModel->item(itemId))
                applyOnAirAudioSettings(item->settings);
        }
        applyOnAirChannelMatrix();
    }
}

void ProgramPlayoutController::setAllowSameItemRetake(bool allow)
{
    if (allowSameItemRetake == allow)
        return;
    allowSameItemRetake = allow;
    // The switch decides whether the clip ON AIR may also be the standby, so the present selection
    // has to be judged again at once.
    syncStandbyWithSelection();
}

void ProgramPlayoutController::setPendingLibraryTake(std::optional<quint64> itemId)
{
    if (pendingLibraryTakeItemId == itemId)
        return;
    pendingLibraryTakeItemId = itemId;
    emit libraryStateChanged();
}

// ---- standby ----

void ProgramPlayoutController::setCue(quint64 itemId, PlaylistCueState state, const QString& message)
{
    if (playlistModel)
        playlistModel->setCueState(itemId, state, message);
}

// Cues the selected clip, or clears the standby when there is none to cue: nothing selected, still
// being analysed, offline, or already ON AIR without retakes allowed. It stands back while an End
// Mode target or a macro reservation holds the standby, so those must be released before a call
// that is meant to take effect.
void ProgramPlayoutController::syncStandbyWithSelection()
{
    if (!playlistSelection || !playlistModel || programAuto.targetItemId || macroReservation)
        return;
    std::optional<ClipPlayoutRequest> wanted;
    if (const auto item = playlistSelection->selectedItemInfo(); item && item->id != 0) {
        const bool unusable = playlistModel->isItemAnalyzing(item->id) || playlistModel->isItemOffline(item->id);
        const bool sameAsOnAir = !allowSameItemRetake && item->id == playlistModel->onAirItemId();
        if (!unusable && !sameAsOnAir)
            wanted = buildPlayoutRequest(*item);
    }
    requestStandby(wanted, false);
}

// Makes request the wanted standby, with nullopt meaning none. It returns before any deck is
// ready; the result shows through cueStatus() in the poll. forceRetry cues an equal request again,
// but only if its CUE has failed, and fromMacro keeps a macro from ending its own reservation.
void ProgramPlayoutController::requestStandby(const std::optional<ClipPlayoutRequest>& request, bool forceRetry,
                                              bool fromMacro)
{
    if (!playlistModel)
        return;
    if (macroReservation && !fromMacro && !sameRequest(request, macroReservation))
        releaseMacroReservation(QStringLiteral("The macro standby reservation was replaced."));
    // The deck already holds this clip with the same settings, so it is kept as it is. A different
    // request that was still waiting is dropped.
    if (request && sameRequest(request, preparedStandby)
        && (!forceRetry || backend->cueStatus() != int(DeckCueState::Failed))) {
        standbyRequest.reset();
        // The cue state shown may belong to the dropped request. With 0 stored, the next poll sees
        // a deck status other than 0 as a change and publishes it again for the clip that is kept.
        if (standbyPreparing)
            standbyCueState = 0;
        standbyPreparing = false;
        if (pendingManualTakeItemId && *pendingManualTakeItemId != request->itemId)
            pendingManualTakeItemId.reset();
        return;
    }
    standbyRequest = request;
    // What was waiting for another clip lapses here: a TAKE meant for item 7 must not fire when
    // item 9 becomes ready. Without a request the id is 0, which drops them all.
    const quint64 wantedId = request ? request->itemId : 0;
    if (pendingManualTakeItemId && *pendingManualTakeItemId != wantedId)
        pendingManualTakeItemId.reset();
    if (pendingLibraryTakeItemId && *pendingLibraryTakeItemId != wantedId)
        setPendingLibraryTake(std::nullopt);
    if (standbyStartOverride && standbyStartOverride->itemId != wantedId)
        standbyStartOverride.reset();
    standbyPreparing = true;
    // During a crossfade the other deck still plays the outgoing clip and cannot be released.
    // standbyPreparing stays set, and pollStandby() carries on once the crossfade has ended.
    if (backend->isCrossfading()) {
        if (request)
            setCue(request->itemId, PlaylistCueState::Requested);
        else
            playlistModel->clearCue();
        return;
    }
    prepareStandby();
}

// Frees the standby player and cues standbyRequest on it, or leaves it empty if there is none.
// When the player cannot be freed, standbyPreparing is set again so that the next poll retries,
// until kMaxStandbyRetries is used up.
void ProgramPlayoutController::prepareStandby()
{
    standbyPreparing = false;
    if (backend->releaseStandbyPlayer()) {
        standbyRetryCount = 0;
        preparedStandby.reset();
        standbyCueState = 0;
        if (!standbyRequest) {
            if (playlistModel)
                playlistModel->clearCue();
            return;
        }
        // Checked again although the selection was checked before: while the request waited for a
        // crossfade, the same clip may have gone ON AIR. The target of an End Mode is let through.
        if (!allowSameItemRetake && playlistModel && standbyRequest->itemId == playlistModel->onAirItemId()
            && programAuto.targetItemId != standbyRequest->itemId) {
            standbyRequest.reset();
            playlistModel->clearCue();
            return;
        }
        setCue(standbyRequest->itemId, PlaylistCueState::Requested);
        cueStandby();
        return;
    }
    // Nothing new is wanted, but the old clip could not be let go, so its CUE is shown as failed
    // with the backend's reason. No retry is planned here.
    if (!standbyRequest) {
        standbyRetryCount = 0;
        pendingManualTakeItemId.reset();
        standbyCueState = 3;
        if (preparedStandby)
            setCue(preparedStandby->itemId, PlaylistCueState::Failed, backend->lastError());
        return;
    }
    // The counter goes back to 0 when the player is released or the attempts run out, so a later
    // request starts with the full number again.
    if (standbyRetryCount < kMaxStandbyRetries) {
        ++standbyRetryCount;
        standbyPreparing = true;
        setCue(standbyRequest->itemId, PlaylistCueState::Requested);
        return;
    }
    qCWarning(lcPlayout, "CUE standby player could not be freed item=%llu error=%s",
              static_cast<unsigned long long>(standbyRequest->itemId), qUtf8Printable(backend->lastError()));
    standbyRetryCount = 0;
    pendingManualTakeItemId.reset();
    standbyCueState = 3;
    setCue(standbyRequest->itemId, PlaylistCueState::Failed, backend->lastError());
}

// Hands the wanted clip to the cue deck. preparedStandby is set only if the deck accepts it, and
// acceptance means preparing: whether the clip can be shown is learnt later from cueStatus().
void ProgramPlayoutController::cueStandby()
{
    if (!standbyRequest || !playlistModel)
        return;
    const ClipPlayoutRequest& req = *standbyRequest;
    if (req.sourceType == 0 && playlistModel->isItemOffline(req.itemId)) {
        pendingManualTakeItemId.reset();
        setCue(req.itemId, PlaylistCueState::Failed,
               QStringLiteral("The registered file could not be found.\n") + req.filePath);
        return;
    }
    DeckCueRequest cue;
    cue.sourceKind = 0;
    cue.filePath = req.filePath;
    cue.inMs = req.inMs;
    // -1 stands for a clip without an Out point.
    cue.outMs = req.outMs ? *req.outMs : -1;
    cue.rate = req.rate;
    // A mode outside 0 to 2 falls back to 0 before the cast, so no undefined enum value reaches
    // the deck.
    cue.aspectMode = PlaylistAspectMode((req.aspectMode >= 0 && req.aspectMode <= 2) ? req.aspectMode : 0);
    if (standbyStartOverride && standbyStartOverride->itemId == req.itemId) {
        const qint64 start = standbyStartOverride->startMs;
        // The override must lie after the In point and more than 200 ms before the Out point. With
        // In 0 and Out 10000, a start of 9700 is used, while 9900 is ignored and the clip starts
        // at its In point.
        if (req.inMs < start && (!req.outMs || start < *req.outMs - kStartOverrideMarginMs))
            cue.inMs = start;
    }
    // Good for one CUE only, whether it was used or not; cueing the same clip again starts at its
    // In point.
    standbyStartOverride.reset();
    if (backend->cueFile(cue)) {
        qCInfo(lcPlayout, "CUE item=%llu in=%lld out=%lld file=%s", static_cast<unsigned long long>(req.itemId),
               static_cast<long long>(cue.inMs), static_cast<long long>(cue.outMs), qUtf8Printable(req.filePath));
        preparedStandby = req;
        standbyCueState = 1;
        setCue(req.itemId, PlaylistCueState::Preparing);
    } else {
        qCWarning(lcPlayout, "CUE refused item=%llu error=%s", static_cast<unsigned long long>(req.itemId),
                  qUtf8Printable(backend->lastError()));
        pendingManualTakeItemId.reset();
        setCue(req.itemId, PlaylistCueState::Failed, backend->lastError());
    }
}

// Continues a standby that had to wait and then reacts to changes of the deck's status, not to the
// status itself, so a ready clip is announced once. After a TAKE or another change that used up
// the standby, the macro step is left out for this poll.
void ProgramPlayoutController::pollStandby()
{
    if (standbyPreparing) {
        if (backend->isCrossfading())
            return;
        prepareStandby();
    }
    if (preparedStandby && playlistModel) {
        const int status = backend->cueStatus();
        if (status != standbyCueState && !followStandbyStatus(status))
            return;
    }
    processMacroReservation();
}

// One change of the standby deck's CUE status; false after a TAKE or End Mode it started.
bool ProgramPlayoutController::followStandbyStatus(int status)
{
    standbyCueState = status;
    // Copied because a TAKE below resets preparedStandby, and the id is still needed afterwards.
    const quint64 itemId = preparedStandby->itemId;
    if (status == int(DeckCueState::Ready)) {
        qCInfo(lcPlayout, "CUE ready item=%llu", static_cast<unsigned long long>(itemId));
        setCue(itemId, PlaylistCueState::Ready);
        // End Mode comes before the library and manual TAKEs. The target is cleared first, so that
        // the standby is open to the selection again whatever the outcome. The crossfade comes
        // from the clip's own settings here, not from the playlist's crossfade option as in
        // takePreparedStandby().
        if (programAuto.targetItemId == itemId) {
            programAuto.targetItemId.reset();
            if (const auto item = playlistModel->item(itemId)) {
                if (!takeOnAir(*item, item->settings.endCrossfade.enabled, item->settings.endCrossfade.durationMs))
                    showWarning(QStringLiteral("Could not execute End Mode \"Next\"."));
            }
            return false;
        }
        // The request is built again from the model and compared, so a clip whose settings changed
        // since its CUE does not go ON AIR in the old form. The pending id is cleared either way,
        // and a macro's own ON AIR request goes first.
        if (!macroOnAirRequest && pendingLibraryTakeItemId == itemId) {
            setPendingLibraryTake(std::nullopt);
            if (const auto item = playlistModel->item(itemId); item && buildPlayoutRequest(*item) == *preparedStandby) {
                if (takePreparedStandby(*item)) {
                    syncStandbyWithSelection();
                    emit libraryStateChanged();
                }
            }
            return false;
        }
        // A TAKE pressed before the deck was ready is done now, provided that the same clip is
        // still selected and still gives the same request.
        if (pendingManualTakeItemId == itemId && playlistSelection) {
            const auto selected = playlistSelection->selectedItemInfo();
            if (selected && buildPlayoutRequest(*selected) == *preparedStandby) {
                qCInfo(lcPlayout, "TAKE pending item=%llu performed at ready", static_cast<unsigned long long>(itemId));
                takePreparedStandby(*selected);
            }
        }
    } else if (status == int(DeckCueState::Failed)) {
        if (backend->isCueDeckOffline())
            playlistModel->markItemMediaOffline(itemId);
        // Marking the clip offline can come back through onItemMediaAvailabilityChanged(), which
        // resets the standby and requests it again. If that happened, the rest would describe a
        // standby that no longer exists.
        if (!preparedStandby || preparedStandby->itemId != itemId)
            return false;
        qCWarning(lcPlayout, "CUE failed item=%llu error=%s", static_cast<unsigned long long>(itemId),
                  qUtf8Printable(backend->lastError()));
        setCue(itemId, PlaylistCueState::Failed, backend->lastError());
        pendingManualTakeItemId.reset();
        if (pendingLibraryTakeItemId == itemId) {
            setPendingLibraryTake(std::nullopt);
            showWarning(backend->lastError());
        }
        if (programAuto.targetItemId == itemId) {
            programAuto.targetItemId.reset();
            showWarning(QStringLiteral("Could not execute End Mode \"Next\"."));
        }
    } else if (status == int(DeckCueState::Preparing)) {
        setCue(itemId, PlaylistCueState::Preparing);
    }
    return true;
}

// All three must hold: a selected clip, a deck prepared from exactly its present settings, and the
// deck reporting ready. A clip edited after its CUE is therefore not ready until it has been cued
// again.
bool ProgramPlayoutController::isSelectedClipStandbyReady() const
{
    if (!playlistSelection || !preparedStandby)
        return false;
    const auto selected = playlistSelection->selectedItemInfo();
    return selected && selected->id != 0 && buildPlayoutRequest(*selected) == *preparedStandby
        && backend->cueStatus() == int(DeckCueState::Ready);
}

// ---- TAKE ----

void ProgramPlayoutController::takeSelectedPlaylistItemOnAir()
{
    releaseMacroReservation(QString());
    if (!playlistSelection || !playlistModel)
        return;
    auto selected = playlistSelection->selectedItemInfo();
    if (!selected || selected->id == 0 || selected->filePath.isEmpty()) {
        showWarning(QStringLiteral("Select a clip to take ON AIR."));
        return;
    }
    // Stopped before anything else can happen to the selection, as an automatic step to the next
    // clip would change what this TAKE refers to.
    nextStandbyTimer.stop();
    // The hook can change the selection, so when it answers true the clip is read again. If
    // nothing usable is selected by then, the TAKE ends without a warning.
    if (beforeOnAirHook && beforeOnAirHook(selected->id)) {
        selected = playlistSelection->selectedItemInfo();
        if (!selected || selected->id == 0 || selected->filePath.isEmpty())
            return;
    }
    const quint64 itemId = selected->id;
    if (!playlistSelection->ensureItemReady(itemId, 0)) {
        pendingManualTakeItemId.reset();
        return;
    }
    if (!allowSameItemRetake && itemId == playlistModel->onAirItemId()) {
        pendingManualTakeItemId.reset();
        return;
    }
    // A TAKE by hand overrides a waiting End Mode. The target has to go first, because
    // syncStandbyWithSelection() returns at once while it is set and the selected clip would not
    // be cued.
    programAuto.targetItemId.reset();
    const ClipPlayoutRequest req = buildPlayoutRequest(*selected);
    // Brings the deck in line with the selected clip before its status is judged. A failed CUE of
    // the very same request needs the forced retry, since an equal request would otherwise be left
    // as it is.
    if (!preparedStandby) {
        syncStandbyWithSelection();
    } else if (!(*preparedStandby == req) || backend->cueStatus() == int(DeckCueState::Failed)) {
        if (*preparedStandby == req && req.sourceType == 0 && backend->cueStatus() == int(DeckCueState::Failed))
            requestStandby(req, true);
        else
            syncStandbyWithSelection();
    }
    qCInfo(lcPlayout, "TAKE requested item=%llu", static_cast<unsigned long long>(itemId));
    // The TAKE happens now if the deck is ready and is remembered by id if it is still preparing;
    // followStandbyStatus() then completes it. A CUE that has failed again ends the wish with the
    // backend's message.
    if (preparedStandby && *preparedStandby == req) {
        const int status = backend->cueStatus();
        if (status == int(DeckCueState::Ready)) {
            takePreparedStandby(*selected);
        } else if (status == int(DeckCueState::Failed)) {
            pendingManualTakeItemId.reset();
            showWarning(backend->lastError());
        } else {
            pendingManualTakeItemId = itemId;
        }
    } else if (standbyPreparing && standbyRequest && *standbyRequest == req) {
        pendingManualTakeItemId = itemId;
    } else {
        pendingManualTakeItemId.reset();
    }
}

// Takes the standby with the playlist's crossfade option and duration. Without a selection object
// the TAKE is a cut.
bool ProgramPlayoutController::takePreparedStandby(const PlaylistItem& item)
{
    const qint64 duration = playlistSelection ? playlistSelection->crossfadeDurationMs() : 1000;
    const bool crossfade = playlistSelection && playlistSelection->isCrossfadeEnabled();
    return takeOnAir(item, crossfade, duration);
}

// Switches the prepared deck ON AIR and brings programClip, the panel and the model in line with
// it. Up to backend->take() a failure leaves the old clip running; after it the new picture is out
// and cannot be taken back here. True means the clip was switched, even if its playback could not
// be started, which is reported as an ON AIR error.
bool ProgramPlayoutController::takeOnAir(const PlaylistItem& item, bool crossfade, qint64 crossfadeDurationMs)
{
    if (!programPanel || !playlistModel)
        return false;
    const ClipPlayoutRequest req = buildPlayoutRequest(item);
    if (!preparedStandby || !(*preparedStandby == req)) {
        showWarning(QStringLiteral("Could not take the selected clip ON AIR."));
        pendingManualTakeItemId.reset();
        return false;
    }
    // The clip must still be the model's, with a file, before the decks switch: a clip that
    // vanished must never leave a new picture ON AIR while the model keeps the old clip.
    const std::optional<PlaylistItem> current = playlistModel->item(item.id);
    if (!current || current->filePath.isEmpty()) {
        setOnAirError(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        showWarning(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        pendingManualTakeItemId.reset();
        return false;
    }
    const quint64 previousOnAir = playlistModel->onAirItemId();
    // Read before the fade levels are set for the new clip: it is the level at which the old clip
    // leaves. An old clip halfway through its fade-in, 0.5 times 1.0, goes out from 0.5 and does
    // not jump to full level.
    const double outgoingLevel = clampUnit(itemFadeInLevel * itemFadeOutLevel);
    const double startLevel = item.settings.fadeIn.enabled ? 0.0 : 1.0;
    // A delayed coverage for FADE TO BLACK sound is passed on now, so that the new clip does not
    // start with the outdated value.
    if (ftbAudioTimer.isActive()) {
        ftbAudioTimer.stop();
        backend->setFtbAudioCoverage(ftbCoverage);
    }
    // Delay and channel gains are set through the cue calls and so must come before take(), which
    // turns the cue deck into the ON AIR deck. Afterwards these calls would address the other
    // deck.
    backend->setCueItemDelay(item.settings.nominalAudioDelayFrames);
    backend->setCueChannelMatrix(channelGainsText(item.settings));
    int errorCode = 0;
    if (!backend->take(crossfade, float(startLevel), &errorCode)) {
        qCWarning(lcPlayout, "TAKE failed item=%llu code=%d error=%s", static_cast<unsigned long long>(item.id),
                  errorCode, qUtf8Printable(backend->lastError()));
        showWarning(QStringLiteral("Could not take the selected clip ON AIR."));
        pendingManualTakeItemId.reset();
        return false;
    }
    // The decks have switched by now, so on failure a running crossfade is brought to its end at
    // once instead of staying open without an animation to drive it.
    if (!programClip.load(item.id)) {
        if (backend->isCrossfading())
            backend->setCrossfadeMix(1.0F);
        setOnAirError(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        showWarning(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        pendingManualTakeItemId.reset();
        return false;
    }
    const std::optional<PlaylistStartMode> startMode = programClip.start();
    const DeckClipSnapshot* snapshot = programClip.loadedClip();
    if (!startMode || !snapshot) {
        if (backend->isCrossfading())
            backend->setCrossfadeMix(1.0F);
        programClip.markCompleted();
        setOnAirError(QStringLiteral("Could not retrieve the latest clip information when ON AIR started."));
        showWarning(QStringLiteral("Could not retrieve the latest clip information when ON AIR started."));
        return false;
    }
    const DeckClipSnapshot shot = *snapshot;
    resumePlayAfterRestore = false;
    programStillClock.reset();
    // A timed still gets a clock of its own, running from the In point to the computed end. It
    // runs only with Start Mode "Play"; otherwise it stands at the In point until playOnAir()
    // starts it.
    if (const auto stillEnd = timedStillEndMs(*current)) {
        programStillClock.start = shot.inPointMs;
        programStillClock.end = *stillEnd;
        programStillClock.position = shot.inPointMs;
        programStillClock.active = *startMode == PlaylistStartMode::Play;
    }
    programStillClockTimer.restart();
    programStillClockEnded = false;

    programPanel->setItemFaderValue(item.settings.nominalVolumeTenthsDb);
    programPanel->setItemDelayFrames(item.settings.nominalAudioDelayFrames);
    // Remembers which nominal values were applied, so that applyOnAirAudioSettings() can tell a
    // real change of them from an edit of another setting.
    shownItemAudio = ShownItemAudio{item.settings.nominalVolumeTenthsDb, item.settings.nominalAudioDelayFrames};
    programPanel->setFile(QFileInfo(shot.filePath).fileName(), QFileInfo(shot.filePath).absoluteFilePath());
    playbackRate = 1.0;
    programPanel->setPlaybackRate(1.0);
    programPanel->setPlaybackRateEnabled(item.sourceType == PlaylistSourceType::File
                                         && item.mediaType != PlaylistMediaType::StillImage);

    const qint64 duration = programStillClock.isValid() ? programStillClock.end : backend->onAirDurationMs();
    programPanel->setDurationMs(duration);
    programPanel->setPositionMs(shot.inPointMs);
    programPanel->setSeekRangeMarkers(shot.inPointMs, shot.outPointMs);
    // In 2000 and Out 10000 show 8000 ms remaining; without an Out point 0 is shown at first.
    programPanel->setRemainingMs(shot.outPointMs ? *shot.outPointMs - shot.inPointMs : 0);

    // The standby deck is now the ON AIR deck, so all that was known of the standby lapses. If
    // preparedStandby were kept, the next poll would take the other deck's status for this clip's.
    standbyRequest.reset();
    standbyPreparing = false;
    preparedStandby.reset();
    pendingManualTakeItemId.reset();
    standbyCueState = 0;
    playlistModel->clearCue();
    playlistModel->setOnAirItem(item.id);
    qCInfo(lcPlayout, "TAKE item=%llu previous=%llu crossfade=%s startMode=%s file=%s",
           static_cast<unsigned long long>(item.id), static_cast<unsigned long long>(previousOnAir),
           backend->isCrossfading() ? "true" : "false", *startMode == PlaylistStartMode::Play ? "play" : "pause",
           qUtf8Printable(shot.filePath));
    emit onAirChanged(true);
    if (programPanel)
        programPanel->setEndMode(current->settings, programClip.repeatPass());

    // The old clip gets a share of the fade only if there was one and it is a different item. The
    // mix then starts at 0.0 from the outgoing level; with nothing ON AIR before, or a retake of
    // the same item, the new clip counts in full from the start.
    if (backend->isCrossfading() && previousOnAir != item.id) {
        crossfadeOutgoingItemId = previousOnAir;
        crossfadeMix = previousOnAir != 0 ? 0.0 : 1.0;
        crossfadeOutgoingLevel = previousOnAir != 0 ? outgoingLevel : 0.0;
    } else {
        crossfadeOutgoingItemId = 0;
        crossfadeMix = 1.0;
        crossfadeOutgoingLevel = 0.0;
    }
    itemFadeInLevel = startLevel;
    itemFadeOutLevel = 1.0;
    applyItemLevel();

    bool metering = false;
    bool playFailed = false;
    // A clip on the still clock has no deck playback to start, and Start Mode "Pause" leaves the
    // deck on its first picture. In both cases metering stays off.
    if (!programStillClock.isValid() && *startMode == PlaylistStartMode::Play) {
        if (!backend->playOnAir()) {
            if (backend->isCrossfading())
                backend->setCrossfadeMix(1.0F);
            finishCrossfade();
            programClip.markCompleted();
            setMetering(false);
            const QString message = QStringLiteral("The clip was taken ON AIR, but Start Mode \"Play\" could not be started.");
            setOnAirError(message);
            showWarning(message);
            playFailed = true;
        } else {
            metering = backend->onAirDeckHasAudio();
        }
    }
    // Left out after a failed start, because refreshOnAirDisplay() clears the ON AIR error that
    // was just set.
    if (!playFailed) {
        setMetering(metering);
        refreshOnAirDisplay();
        startCrossfadeAnimation(crossfadeDurationMs);
        startItemFadeIn(current->settings);
    }
    if (programPanel)
        programPanel->setPlaybackState(true, isOnAirPlaying());
    // Deferred, so that cueing the next clip does not load the machine while this one is still
    // starting.
    armNextStandby(item.id, true);
    return true;
}

// ---- NEXT STANDBY ----

void ProgramPlayoutController::armNextStandby(quint64 onAirItemId, bool deferred)
{
    // Makes a call that is already queued by singleShot() out of date: it compares its own number
    // with this one and does nothing if they differ.
    ++nextStandbyGeneration;
    nextStandbyTimer.stop();
    if (!autoSelectNextItemAfterOnAir || !playlistSelection || onAirItemId == 0)
        return;
    // Clips of a library playlist do not move the selection on.
    if (playlistModel) {
        if (const auto item = playlistModel->item(onAirItemId); item && playlistModel->isLibraryPlaylist(item->playlistNumber))
            return;
    }
    if (deferred) {
        // Notes the clip and the selection at this moment; scheduleNextStandby() gives up if
        // either has changed. -1 marks a position and a time not measured yet.
        nextStandbyItemId = onAirItemId;
        nextStandbySelectionAtArm = playlistSelection->selectedItemId();
        nextStandbyFirstPositionMs = -1;
        nextStandbyFrameKeySinceMs = -1;
        nextStandbyFrameKey = {quint64(backend->onAirDeckIndex() + 1), backend->epoch()};
        nextStandbyClock.start();
        nextStandbyTimer.setInterval(kPollIntervalMs);
        nextStandbyTimer.start();
        return;
    }
    const quint64 generation = nextStandbyGeneration;
    // Runs after the present call has returned, so clearOnAir() can finish its own standby sync
    // before the selection moves.
    QTimer::singleShot(0, this, [this, generation, onAirItemId] {
        if (generation == nextStandbyGeneration && playlistSelection)
            selectNextAfter(onAirItemId);
    });
}

void ProgramPlayoutController::selectNextAfter(quint64 itemId)
{
    // The former value is restored instead of false, so that a nested call does not end the mark
    // of the outer one.
    const bool previous = selectingProgrammatically;
    selectingProgrammatically = true;
    if (playlistSelection)
        playlistSelection->selectNextItemAfter(itemId);
    selectingProgrammatically = previous;
}

// Selects the next clip once the ON AIR clip runs steadily. At normal speed with a first position
// of 2000 read at 300 ms, the position is 2400 at 700 ms, too little; at 800 ms it is 2500, which
// gives the 500 ms advance, and the key has been steady for 500 ms. A paused clip needs no
// advance, and from 5000 ms on neither rule nor a running FADE TO BLACK holds it back.
void ProgramPlayoutController::scheduleNextStandby()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    // Another clip ON AIR or another selection since the TAKE cancels the step, so a choice made
    // by the operator is not overwritten.
    if (!playlistSelection || !loaded || loaded->id != nextStandbyItemId
        || playlistSelection->selectedItemId() != nextStandbySelectionAtArm) {
        nextStandbyTimer.stop();
        return;
    }
    const qint64 t = nextStandbyClock.elapsed();
    if (t < kNextStandbyLatestMs) {
        if (t < kNextStandbyEarliestMs || ftbAnimation.state() == QAbstractAnimation::Running)
            return;
        if (isOnAirPlaying()) {
            const qint64 pos = backend->onAirPositionMs();
            if (nextStandbyFirstPositionMs < 0 && pos >= 0)
                nextStandbyFirstPositionMs = pos;
            const std::pair<quint64, quint64> key{quint64(backend->onAirDeckIndex() + 1), backend->epoch()};
            // A change of deck or of the backend's epoch starts the steady time again.
            if (key != nextStandbyFrameKey) {
                nextStandbyFrameKey = key;
                nextStandbyFrameKeySinceMs = t;
            } else if (nextStandbyFrameKeySinceMs < 0) {
                nextStandbyFrameKeySinceMs = t;
            }
            if (nextStandbyFirstPositionMs < 0 || pos - nextStandbyFirstPositionMs < kNextStandbyAdvanceMs
                || t - nextStandbyFrameKeySinceMs < kNextStandbySteadyMs)
                return;
        }
    }
    nextStandbyTimer.stop();
    qCInfo(lcPlayout, "NEXT STANDBY after %lld ms (item=%llu)", static_cast<long long>(t),
           static_cast<unsigned long long>(nextStandbyItemId));
    selectNextAfter(nextStandbyItemId);
}

// ---- messages and ON AIR display ----

void ProgramPlayoutController::showWarning(const QString& message)
{
    if (!userInfoCenter)
        return;
    // The text itself is the key to the translated message. A warning reworded at its call alone
    // may lose its text id and then appears untranslated, as written.
    if (const char* textId = programWarningTextId(message))
        userInfoCenter->showWarning(QStringLiteral("PROGRAM"), LocalizedText(textId), QString());
    else
        userInfoCenter->showWarning(QStringLiteral("PROGRAM"), message, QString());
}

void ProgramPlayoutController::setOnAirError(const QString& text)
{
    if (programPanel)
        programPanel->setError(text);
    // The model keeps the error with the clip ON AIR, so without one only the panel shows it.
    if (playlistModel && playlistModel->onAirItemId() != 0)
        playlistModel->setOnAirError(text);
}

// Clears the error on the panel and the model. It must not follow setOnAirError() on the same
// path, or the message would be gone at once.
void ProgramPlayoutController::refreshOnAirDisplay()
{
    if (programPanel)
        programPanel->clearError();
    if (playlistModel && playlistModel->onAirItemId() != 0 && !playlistModel->onAirError().isEmpty())
        playlistModel->setOnAirError(QString());
}

void ProgramPlayoutController::reportPlaybackError(const QString& detail)
{
    setOnAirError(detail);
    if (userInfoCenter)
        userInfoCenter->showError(QStringLiteral("PROGRAM"), LocalizedText(QT_TRID_NOOP("program.error.gstreamer_playback")),
                                  detail);
}

// Compares with the nominal values applied last, not with the fader's position. If the operator
// pulled the fader from -60 to -100, an edit of some other setting leaves it at -100; only a new
// nominal volume moves it. Without a clip ON AIR nothing has been applied and the call does
// nothing.
void ProgramPlayoutController::applyOnAirAudioSettings(const PlaylistItemSettings& settings)
{
    if (!programPanel || !shownItemAudio)
        return;
    if (settings.nominalVolumeTenthsDb != shownItemAudio->nominalVolume) {
        shownItemAudio->nominalVolume = settings.nominalVolumeTenthsDb;
        programPanel->setItemFaderValue(settings.nominalVolumeTenthsDb);
    }
    if (settings.nominalAudioDelayFrames != shownItemAudio->delayFrames) {
        shownItemAudio->delayFrames = settings.nominalAudioDelayFrames;
        programPanel->setItemDelayFrames(settings.nominalAudioDelayFrames);
        backend->setOnAirItemDelay(settings.nominalAudioDelayFrames);
    }
}

void ProgramPlayoutController::applyOnAirChannelMatrix()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded || !playlistModel)
        return;
    if (const auto item = playlistModel->item(loaded->id))
        backend->setOnAirChannelMatrix(channelGainsText(item->settings));
}

// ---- transport ----

bool ProgramPlayoutController::isOnAirPlaying()
{
    // For a timed still the clock decides, as the deck itself only holds a picture.
    return programStillClock.isValid() ? programStillClock.active : backend->isOnAirPlaying();
}

// Time since the In point, or -1 without a clip or a known position. With In 2000, a position of
// 5000 gives 3000; a position of 1980, just before the In point, gives 0.
qint64 ProgramPlayoutController::onAirElapsedMs()
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded)
        return -1;
    qint64 position = backend->onAirPositionMs();
    if (position < 0)
        return -1;
    return std::max<qint64>(0, position - loaded->inPointMs);
}

// Starts or resumes the ON AIR clip, after the multi row clock has had the chance to take the
// call. A timed still restarts its own clock; another clip plays on its deck, first going back to
// the In point if its pass has ended.
void ProgramPlayoutController::playOnAir()
{
    if (playMultiRowClock())
        return;
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (loaded && programStillClock.isValid()) {
        const int restored = backend->restoreOnAirFrame();
        if (restored == 2) {
            resumePlayAfterRestore = false;
            const QString message = QStringLiteral("Could not restore the still image for playback.");
            setOnAirError(message);
            showWarning(message);
            return;
        }
        // The picture is not back yet. The wish to play is remembered and the panel shows a pause
        // until it can be met.
        if (restored == 1) {
            resumePlayAfterRestore = true;
            if (programPanel)
                programPanel->setPlaybackState(true, false);
            return;
        }
        resumePlayAfterRestore = false;
        ++epoch;
        // A pass that has ended starts over with its fade-in; a clock paused midway goes on from
        // its position without one.
        if (programClip.phase() == DeckClipPhase::Held || programStillClock.position >= programStillClock.end) {
            programStillClock.position = programStillClock.start;
            programStillClockEnded = false;
            if (playlistModel) {
                if (const auto item = playlistModel->item(loaded->id))
                    startItemFadeIn(item->settings);
            }
        }
        programStillClock.active = true;
        programStillClockTimer.restart();
        programClip.replay();
        setMetering(false);
        if (programPanel)
            programPanel->setPlaybackState(true, true);
        refreshOnAirDisplay();
        return;
    }
    bool restarted = false;
    // A held clip, or one standing at its Out point, goes back to the In point first. Played from
    // there without the seek, it would still be past its Out point and the poll would end the pass
    // again.
    if (loaded
        && (programClip.phase() == DeckClipPhase::Held
            || (loaded->outPointMs && backend->onAirPositionMs() >= *loaded->outPointMs))) {
        if (!backend->seekOnAir(loaded->inPointMs)) {
            const QString message = QStringLiteral("Failed to seek to the In point before playback.");
            setOnAirError(message);
            showWarning(message);
            refreshTimeDisplays();
            return;
        }
        restarted = true;
        // The deck may report its old position for a while after a seek, so the target is kept for
        // 20 polls, about 2 s, as the position to go by.
        seekEchoMs = loaded->inPointMs;
        seekEchoPolls = 20;
        if (programPanel) {
            programPanel->setPositionMs(loaded->inPointMs);
            if (loaded->outPointMs)
                programPanel->setRemainingMs(*loaded->outPointMs - loaded->inPointMs);
        }
        const auto item = playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
        if (item)
            startItemFadeIn(item->settings);
        else
            resetItemFades();
    }
    if (!backend->playOnAir()) {
        // The fade-in may have been started for the restart. It is undone, so that the clip that
        // did not start is not left at a lowered level.
        if (restarted)
            resetItemFades();
        const QString message = QStringLiteral("Playback failed.");
        setOnAirError(message);
        showWarning(message);
        return;
    }
    loaded = programClip.loadedClip();
    if (loaded) {
        programClip.replay();
        setMetering(backend->onAirDeckHasAudio());
    } else {
        setMetering(false);
    }
    qCInfo(lcPlayout, "PLAY item=%llu", static_cast<unsigned long long>(loaded ? loaded->id : 0));
    if (programPanel)
        programPanel->setPlaybackState(loaded != nullptr, true);
    refreshOnAirDisplay();
}

void ProgramPlayoutController::pauseOnAir()
{
    if (pauseMultiRowClock())
        return;
    if (programStillClock.isValid()) {
        resumePlayAfterRestore = false;
        if (programStillClock.active) {
            // Adds the time run since the last restart of the timer before the clock stops, capped
            // at the end. From 3000 with an end of 5000, 2500 ms more give 5000, and the pass
            // counts as ended.
            const qint64 elapsed = std::max<qint64>(0, programStillClockTimer.restart());
            programStillClock.position = std::min(programStillClock.end, programStillClock.position + elapsed);
            if (programStillClock.position >= programStillClock.end)
                programStillClockEnded = true;
        }
        programStillClock.active = false;
        ++epoch;
        setMetering(false);
        if (programPanel)
            programPanel->setPlaybackState(programClip.loadedClip() != nullptr, false);
        refreshOnAirDisplay();
        return;
    }
    if (!backend->pauseOnAir()) {
        const QString message = QStringLiteral("Pause failed.");
        setOnAirError(message);
        showWarning(message);
        return;
    }
    qCInfo(lcPlayout, "PAUSE");
    setMetering(false);
    if (programPanel)
        programPanel->setPlaybackState(programClip.loadedClip() != nullptr, false);
    refreshOnAirDisplay();
}

void ProgramPlayoutController::togglePlayback()
{
    if (isOnAirRunning())
        pauseOnAir();
    else
        playOnAir();
}

// Moves a paused clip by frames, backwards if negative. It is refused while the deck plays, for a
// timed still and for 0 frames. The step becomes a pending seek that the poll carries out; the
// panel shows the new position at once.
bool ProgramPlayoutController::stepOnAirFrames(int frameCount)
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded || frameCount == 0 || programStillClock.isValid() || backend->isOnAirPlaying())
        return false;
    // The newest known target wins: the deck's position, over it a seek that was just made, over
    // that one still waiting. Three quick steps therefore add up instead of all starting from the
    // same old position.
    qint64 position = backend->onAirPositionMs();
    if (seekEchoMs)
        position = *seekEchoMs;
    if (pendingSeekMs)
        position = *pendingSeekMs;
    if (position < 0)
        return false;
    // 0/1 is passed on when no source timecode information is cached for the file.
    int numerator = 0;
    int denominator = 1;
    if (const auto info = cachedSourceTimecodeInfo(loaded->filePath)) {
        numerator = info->fpsNum;
        denominator = info->fpsDen;
    }
    pendingSeekMs = positionAfterFrameStep(position, frameCount, numerator, denominator);
    if (programPanel)
        programPanel->setPositionMs(*pendingSeekMs);
    return true;
}

// The panel is set in each outcome. A click has already checked the button of the wanted speed, so
// after a refusal the panel gets the last valid rate back to show the true one.
void ProgramPlayoutController::setPlaybackRate(double rate)
{
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    const auto item = loaded && playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
    // Written as a negated comparison so that NaN, which is not greater than 0, is refused too.
    if (!item || item->sourceType != PlaylistSourceType::File || int(item->mediaType) > 2 || !(rate > 0.0)) {
        if (programPanel)
            programPanel->setPlaybackRate(playbackRate);
        return;
    }
    if (backend->setOnAirRate(rate)) {
        playbackRate = rate;
        if (programPanel)
            programPanel->setPlaybackRate(rate);
        refreshOnAirDisplay();
    } else {
        if (programPanel)
            programPanel->setPlaybackRate(playbackRate);
        showWarning(QStringLiteral("Playback rate change failed."));
    }
}

// ---- OFF AIR ----

void ProgramPlayoutController::clearOnAir()
{
    failMacroRequests(QStringLiteral("OFF AIR released the macro standby reservation."));
    // Read before the model is cleared, as it is needed at the end for the signal and for finding
    // the next clip.
    const quint64 wasOnAir = playlistModel ? playlistModel->onAirItemId() : 0;
    const int cleared = backend->clearOnAir();
    // Only 2 counts as switched off. With another result the clip, the standby and the display
    // stay as they are; the macro requests have been ended already.
    if (cleared != 2) {
        qCWarning(lcPlayout, "OFF AIR refused result=%d", cleared);
        showWarning(QStringLiteral("Failed to switch OFF AIR. The playback state was not changed."));
        return;
    }
    resetFtb();
    resetItemFades();
    crossfadeAnimation.stop();
    resumePlayAfterRestore = false;
    programStillClock.reset();
    programStillClockEnded = false;
    // The poll gives a pending seek to whichever clip is loaded, so one left here would hit the
    // next clip taken ON AIR.
    pendingSeekMs.reset();
    seekEchoMs.reset();
    seekEchoPolls = 0;

    standbyRequest.reset();
    preparedStandby.reset();
    pendingManualTakeItemId.reset();
    standbyPreparing = false;
    setPendingLibraryTake(std::nullopt);
    standbyStartOverride.reset();
    // Has to be empty before the sync at the end, which does nothing while an End Mode target is
    // set.
    programAuto.targetItemId.reset();
    programClip.clear();
    standbyCueState = 0;

    if (programPanel) {
        programPanel->setDurationMs(-1);
        programPanel->setPositionMs(0);
        programPanel->clearSeekRangeMarkers();
        programPanel->setRemainingMs(0);
        programPanel->setItemFaderValue(0);
        programPanel->setItemDelayFrames(0);
        programPanel->clearFile();
        programPanel->clearEndMode();
        programPanel->setPlaybackRate(1.0);
        programPanel->setPlaybackRateEnabled(false);
        programPanel->setPlaybackState(false, false);
        if (QWidget* monitor = programPanel->onAirMonitorContainer())
            monitor->update();
    }
    shownItemAudio.reset();
    if (playlistModel) {
        playlistModel->clearCue();
        playlistModel->clearOnAirItem();
    }
    qCInfo(lcPlayout, "OFF AIR item=%llu", static_cast<unsigned long long>(wasOnAir));
    // Sent only if a clip was ON AIR, and after the model has been cleared, so listeners find it
    // already OFF AIR.
    if (wasOnAir != 0)
        emit onAirChanged(false);
    setMetering(false);
    playbackRate = 1.0;
    if (programVideoWindow)
        programVideoWindow->update();
    // The sync below cues the present selection right away. The step to the next clip comes later
    // from the event loop and then replaces that standby.
    armNextStandby(wasOnAir, false);
    syncStandbyWithSelection();
}

// ---- deletion guards ----

bool ProgramPlayoutController::canDeleteClip(quint64 itemId)
{
    if (!playlistModel || itemId == 0)
        return false;
    if (itemId == playlistModel->onAirItemId()) {
        showWarning(QStringLiteral("A clip currently ON AIR cannot be deleted."));
        return false;
    }
    return true;
}

// Frees what the playout holds of a clip so that it can be deleted; false means it must stay. A
// clip that is neither wanted, prepared nor shown as CUE needs only its End Mode target dropped.
bool ProgramPlayoutController::releaseClipForDeletion(quint64 itemId)
{
    if (!canDeleteClip(itemId))
        return false;
    const bool isStandby = (standbyRequest && standbyRequest->itemId == itemId)
        || (preparedStandby && preparedStandby->itemId == itemId) || playlistModel->cueItemId() == itemId;
    if (!isStandby) {
        if (programAuto.targetItemId == itemId)
            programAuto.targetItemId.reset();
        return true;
    }
    // The decks are busy, so an empty request is left for the poll, which releases the standby
    // player after the crossfade. The deletion may go on meanwhile.
    if (backend->isCrossfading()) {
        requestStandby(std::nullopt, false);
        if (programAuto.targetItemId == itemId)
            programAuto.targetItemId.reset();
        return true;
    }
    // If the deck will not let go, the clip is kept and the standby state stays untouched, still
    // matching what the deck holds.
    if (!backend->releaseStandbyPlayer()) {
        showWarning(QStringLiteral("The clip cannot be deleted because its preparation could not be released."));
        return false;
    }
    standbyRequest.reset();
    preparedStandby.reset();
    standbyPreparing = false;
    if (pendingManualTakeItemId == itemId)
        pendingManualTakeItemId.reset();
    standbyCueState = 0;
    playlistModel->clearCue();
    if (programAuto.targetItemId == itemId)
        programAuto.targetItemId.reset();
    return true;
}

// ---- the ON AIR poll ----

// The part of the poll this build carries: the standby, pending seeks, events of the ON AIR
// deck, the Out point, the time display and the End Mode at the end of a pass.
void ProgramPlayoutController::pollOnAir()
{
    if (shuttingDown)
        return;
    // Comes first, so that the statuses, events and positions read below are those of this round.
    backend->service();
    checkProgramStall();
    pollStandby();
    pollDsk();
    QString text;
    bool fromAudio = false;
    // Fetched even without a loaded clip, so an error is reported and does not wait for the next
    // clip. Sound output errors go out as a signal; others become the ON AIR error.
    const int event = backend->takePendingError(&text, &fromAudio);
    if (event == int(OnAirEventCode::Error)) {
        if (fromAudio) {
            emit programAudioOutputError(text);
        } else {
            qCWarning(lcPlayout, "PROGRAM playback error: %s", qUtf8Printable(text));
            reportPlaybackError(text);
        }
    }
    // Read only after pollStandby(), which may have taken another clip ON AIR.
    const DeckClipSnapshot* loaded = programClip.loadedClip();
    if (!loaded)
        return;
    if (pendingSeekMs) {
        const qint64 target = *pendingSeekMs;
        // Cleared before the attempt, so a seek that fails is reported once and not repeated at
        // each poll.
        pendingSeekMs.reset();
        if (backend->seekOnAir(target)) {
            seekEchoMs = target;
            seekEchoPolls = 20;
        } else {
            showWarning(QStringLiteral("ON AIR seek failed."));
        }
    }
    // Counts down from 20 and then forgets the target, after which the deck's own position is used
    // again even if it never reached it.
    if (seekEchoPolls > 0 && --seekEchoPolls == 0)
        seekEchoMs.reset();
    if (extendMultiRow(loaded, onAirPositionMs(), effectiveEndMs(onAirDurationMs())))
        return;
    checkMacroTransport();
    refreshTimeDisplays();
    // A held or completed clip stops here; without this its end would be handled again at each
    // poll while it stands there.
    if (programClip.phase() != DeckClipPhase::Playing)
        return;
    // The Out point is tested once per poll: with Out 10000, a position of 9950 passes and 10050
    // at the next poll ends the pass, so the end is noticed up to about 100 ms late. A paused clip
    // standing past its Out point does not end.
    const bool pastOut = loaded->outPointMs && backend->isOnAirPlaying()
        && backend->onAirPositionMs() >= *loaded->outPointMs;
    if (event == int(OnAirEventCode::EndOfStream) || pastOut)
        handleProgramCompletion(backend->onAirPositionMs());
}


