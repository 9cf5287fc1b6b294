#include "playout/programplayoutcontroller.h"

#include "app/levelclamp.h"
#include "app/localizedtext.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playout/endmodeplan.h"
#include "playout/onairtiming.h"
#include "playout/playoutlog.h"
#include "playout/playoutselection.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPlayout, "orvane.playout")

namespace {

constexpr qint64 kSeekEchoToleranceMs = 1000;

} // namespace

ProgramPlayoutController::ProgramPlayoutController(std::unique_ptr<DualDeckBackend> engine,
                                                   std::function<void()> repaintProgramWindow_,
                                                   ProgramPlayoutView* programPanel_, PlayoutSelection* selection,
                                                   PlaylistModel* playlistModel_, PlayoutMessages messages_,
                                                   QObject* parent)
    : QObject(parent)
    , repaintProgramWindow(std::move(repaintProgramWindow_))
    , programPanel(programPanel_)
    , playlistSelection(selection)
    , playlistModel(playlistModel_)
    , messages(std::move(messages_))
    , backend(std::make_unique<PlayoutBackend>(std::move(engine)))
    , onAir(playlistModel_)
    , context{*backend, playlistModel_, programPanel_, selection, messages, onAir}
    , audio(context)
    , standby(context, StandbyDeck::Hooks{
                           [this](const QString& message) { showWarning(message); },
                           [this](const PlaylistItem& item) { return takePreparedStandby(item); },
                           [this] { emit libraryStateChanged(); },
                           [this] { return endModes.targetItemId() || macroRequests.reservation(); },
                           [this](const ClipPlayoutRequest& request) { return endModes.plansStandby(request); },
                           [this](quint64 itemId) { return endModes.isDueFor(itemId); },
                           [this] { endModes.runAutoTransition(); },
                           [this](const std::optional<ClipPlayoutRequest>& request) {
                               if (macroRequests.reservation() && !sameRequest(request, macroRequests.reservation()))
                                   macroRequests.release(QStringLiteral("The macro standby reservation was replaced."));
                           },
                           [this] { return macroRequests.hasOnAirRequest(); },
                           [this] { macroRequests.processReservation(); },
                       })
    , nextStandby(context, [this] { return fades.isFtbFading(); })
    , stallWatchdog(context)
    , fades(context, [this] { return endModes.isRepeatEndAction(); })
    , dsk(context, DskPlayout::Hooks{[this](const QString& message) { showWarning(message); },
                                     [this] { return shuttingDown; }})
    , rowClock(context, MultiRowClock::Hooks{
                            [this](const PlaylistItemSettings& settings) { fades.startItemFadeIn(settings); },
                            [this] { fades.resetItemFades(); },
                            [this] { fades.blankItemLevel(); },
                            [this](bool on) { setMetering(on); },
                            [this](const QString& message) {
                                setOnAirError(message);
                                showWarning(message);
                            },
                            [this](qint64 endMs) { endModes.handleProgramCompletion(endMs); },
                        })
    , macroRequests(context, *this, MacroRequests::Hooks{
                                        [this] { return shuttingDown; },
                                        [this] { return standby.allowsSameItemRetake(); },
                                        [this] { return standby.isPreparing(); },
                                        [this] {
                                            endModes.planTarget(onAirPositionMs(), effectiveEndMs(onAirDurationMs()));
                                        },
                                        [this] {
                                            return standby.pendingManualTake() || endModes.isActive();
                                        },
                                        [this](quint64 itemId) { applyBeforeOnAirHook(itemId); },
                                    })
    , endModes(context, *this, EndModePlayout::Hooks{
                                   [this] { return standby.isPreparing(); },
                                   [this](quint64 itemId) { return standby.holds(itemId); },
                                   [this] { standby.forgetPreparation(); },
                                   [this] { transport.clearPendingSeek(); },
                                   [this](bool on) { setMetering(on); },
                                   [this](quint64 itemId) { return applyBeforeOnAirHook(itemId); },
                                   [this](const QString& reason) { macroRequests.fail(reason); },
                                   [this] { return dsk.loadedClipId(); },
                                   [this] { fades.resetItemFades(); },
                                   [this](bool fadeOutEnabled) { fades.resetItemFadesAfterPass(fadeOutEnabled); },
                                   [this](qint64 durationMs) { fades.startCrossfadeAnimation(durationMs); },
                                   [this](const DeckClipSnapshot* clip) {
                                       return rowClock.handleMainClipCompletion(clip);
                                   },
                                   [this] { rowClock.markRowEnded(); },
                               })
    , filler(context, FillerContent::Hooks{
                          [this](const QString& message) { showWarning(message); },
                          [this](quint64 itemId, std::optional<qint64> startMs) {
                              standby.setStartOverride(itemId, startMs);
                              return takeItemDirect(itemId);
                          },
                          [this] { clearOnAir(); },
                          [this] { emit libraryStateChanged(); },
                      })
    , transport(context, *this, OnAirTransport::Hooks{
                                    [this] { return rowClock.play(); },
                                    [this] { return rowClock.pause(); },
                                    [this] { return endModes.resumeRepeat(); },
                                    [this] { endModes.suspendRepeat(); },
                                    [this] { endModes.leaveEndBehind(); },
                                    [this] { endModes.refreshTimeDisplays(); },
                                    [this](const PlaylistItemSettings& settings) { fades.startItemFadeIn(settings); },
                                    [this] { fades.resetItemFades(); },
                                    [this](bool on) { setMetering(on); },
                                })
{
    bindPanelActions();
    connect(&fades, &OnAirFades::ftbChanged, this, &ProgramPlayoutController::ftbChanged);
    connect(&fades, &OnAirFades::ftbCoverageChanged, this, &ProgramPlayoutController::ftbCoverageChanged);
    connect(&macroRequests, &MacroRequests::requestFinished, this, &ProgramPlayoutController::macroRequestFinished);
    connect(&macroRequests, &MacroRequests::intervention, this, &ProgramPlayoutController::macroIntervention);
    connect(&macroRequests, &MacroRequests::reservationFailed, this, &ProgramPlayoutController::macroReservationFailed);

    if (playlistSelection) {
        connect(playlistSelection, &PlayoutSelection::selectionChanged, this,
                &ProgramPlayoutController::onPlaylistSelectionChanged);
        connect(playlistSelection, &PlayoutSelection::selectionChanged, &dsk, &DskPlayout::refreshAvailability);
    }
    if (playlistModel) {
        connect(playlistModel, &PlaylistModel::itemMediaAvailabilityChanged, this,
                &ProgramPlayoutController::onItemMediaAvailabilityChanged);
        connect(playlistModel, &PlaylistModel::itemSettingsChanged, this,
                [this](quint64 itemId, const PlaylistItemSettings&) { onItemSettingsChanged(itemId); });
    }
    connect(&pollTimer, &QTimer::timeout, this, &ProgramPlayoutController::pollOnAir);

    fades.applyFtbCoverage(0.0);
    programPanel->setDskState(0, QString(), QString());
    programPanel->setDskOn(false);
    programPanel->setPlaybackState(false, false);
    dsk.refreshAvailability();

    if (backend->isStarted()) {
        onAir.stillClockTimer.start();
        pollTimer.start(kOnAirPollIntervalMs);
    }
    qCInfo(lcPlayout, "PLAYOUT created backendStarted=%s", backend->isStarted() ? "true" : "false");
}

void ProgramPlayoutController::bindPanelActions()
{
    using Action = ControllerOperations::Action;
    using Status = ControllerOperations::Status;
    ControllerOperations* operations = programPanel->controllerOperations();
    if (!operations)
        return;

    operations->bind<qint64>(Action::ProgramSeek, this, [this](qint64 positionMs) {
        return transport.requestSeek(positionMs) ? Status::Invoked : Status::Rejected;
    });
    operations->bind<int>(Action::OnAirStepFrames, this,
                          [this](int frames) { return stepOnAirFrames(frames) ? Status::Invoked : Status::Rejected; });
    operations->bind<>(Action::OnAirFrameBack, this,
                       [this] { return stepOnAirFrames(-1) ? Status::Invoked : Status::Rejected; });
    operations->bind<>(Action::OnAirFrameForward, this,
                       [this] { return stepOnAirFrames(1) ? Status::Invoked : Status::Rejected; });
    operations->bindMember(Action::ProgramPlaybackRate, this, &ProgramPlayoutController::setPlaybackRate);
    // The panel's own gestures go through the same actions as every other source.
    programPanel->forwardPlayoutRequests(
        operations, [operations](qint64 positionMs) { operations->executeValue(Action::ProgramSeek, positionMs); },
        [operations](int frames) { operations->executeValue(Action::OnAirStepFrames, frames); },
        [operations](double rate) { operations->executeValue(Action::ProgramPlaybackRate, rate); });
}

void ProgramPlayoutController::setRowTimelineProvider(std::function<plovis::RowTimeline(quint64)> provider)
{
    rowClock.setTimelineProvider(std::move(provider));
}

ProgramPlayoutController::~ProgramPlayoutController()
{
    stopPlayout();
}

void ProgramPlayoutController::shutdown()
{
    if (!shuttingDown) {
        shuttingDown = true;
        macroRequests.clear();
        pollTimer.stop();
        fades.shutdown();
        dsk.shutdown();
        setMetering(false);
        if (playlistModel)
            playlistModel->clearDskItem();
    }
    backend->stop();
}

// ---- selection, model and option handlers ----

void ProgramPlayoutController::onPlaylistSelectionChanged()
{
    if (!nextStandby.isSelecting()) {
        const QString reason = QStringLiteral("Playlist selection changed the standby clip.");
        if (macroRequests.hasState())
            macroRequests.release(reason);
        else
            emit macroIntervention(reason);
    }
    syncStandbyWithSelection();
}

void ProgramPlayoutController::onItemMediaAvailabilityChanged(quint64 itemId, bool offline)
{
    if (shuttingDown)
        return;
    if (offline)
        macroRequests.onItemOffline(itemId);
    if (offline)
        standby.onItemOffline(itemId);
    dsk.refreshAvailability();
}

void ProgramPlayoutController::onItemSettingsChanged(quint64 itemId)
{
    macroRequests.onItemSettingsChanged(itemId);
    if (playlistSelection && playlistSelection->selectedItemId() == itemId)
        syncStandbyWithSelection();
    if (const DeckClipSnapshot* loaded = onAir.clip.loadedClip(); loaded && loaded->id == itemId) {
        if (playlistModel) {
            if (const auto item = playlistModel->item(itemId))
                applyOnAirAudioSettings(item->settings);
        }
        applyOnAirChannelMatrix();
    }
}

// ---- standby ----

void ProgramPlayoutController::syncStandbyWithSelection()
{
    standby.syncWithSelection();
}

void ProgramPlayoutController::requestStandby(const std::optional<ClipPlayoutRequest>& request, bool forceRetry,
                                              bool fromMacro)
{
    standby.request(request, forceRetry, fromMacro);
}

void ProgramPlayoutController::pollStandby()
{
    standby.poll();
}

bool ProgramPlayoutController::isSelectedClipStandbyReady() const
{
    return standby.isSelectedClipReady();
}

// ---- TAKE ----

void ProgramPlayoutController::takeSelectedPlaylistItemOnAir()
{
    if (macroRequests.hasState())
        macroRequests.release(QStringLiteral("Manual ON AIR replaced the macro standby reservation."));
    if (!playlistSelection || !playlistModel)
        return;
    auto selected = playlistSelection->selectedItemInfo();
    if (!selected || selected->id == 0 || selected->filePath.isEmpty()) {
        showWarning(QStringLiteral("Select a clip to take ON AIR."));
        return;
    }
    nextStandby.cancel();
    if (beforeOnAirHook && beforeOnAirHook(selected->id)) {
        selected = playlistSelection->selectedItemInfo();
        if (!selected || selected->id == 0 || selected->filePath.isEmpty())
            return;
    }
    const quint64 itemId = selected->id;
    if (!playlistSelection->ensureItemReady(itemId, 0)) {
        standby.dropManualTake();
        return;
    }
    if (!standby.allowsSameItemRetake() && itemId == playlistModel->onAirItemId()) {
        standby.dropManualTake();
        return;
    }
    // An offline file is never prepared, so without a word here the TAKE would end in silence.
    if (selected->sourceType == PlaylistSourceType::File && playlistModel->isItemOffline(itemId)) {
        standby.dropManualTake();
        if (messages)
            messages.showWarning(QStringLiteral("PROGRAM"),
                                 LocalizedText(QT_TRID_NOOP("program.warning.take_media_offline")).arg(selected->filePath),
                                 QString());
        return;
    }
    if (endModes.targetItemId())
        endModes.cancel(false);
    standby.takeWhenReady(*selected);
}

bool ProgramPlayoutController::takePreparedStandby(const PlaylistItem& item)
{
    const qint64 duration = playlistSelection ? playlistSelection->crossfadeDurationMs() : 1000;
    const bool crossfade = playlistSelection && playlistSelection->isCrossfadeEnabled();
    return takeOnAir(item, crossfade, duration);
}

bool ProgramPlayoutController::takeOnAir(const PlaylistItem& item, bool crossfade, qint64 crossfadeDurationMs)
{
    if (!programPanel || !playlistModel)
        return false;
    const ClipPlayoutRequest req = buildPlayoutRequest(item);
    if (!standby.isPrepared(req)) {
        showWarning(QStringLiteral("Could not take the selected clip ON AIR."));
        standby.dropManualTake();
        return false;
    }
    // The clip must still be the model's, with a file, before the decks switch: a clip that
    // vanished must never leave a new picture ON AIR while the model keeps the old clip.
    const std::optional<PlaylistItem> current = playlistModel->item(item.id);
    if (!current || current->filePath.isEmpty()) {
        setOnAirError(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        showWarning(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        standby.dropManualTake();
        return false;
    }
    const quint64 previousOnAir = playlistModel->onAirItemId();
    const double outgoingLevel = fades.itemLevel();
    const double startLevel = item.settings.fadeIn.enabled ? 0.0 : 1.0;
    fades.flushFtbAudio();
    audio.prepareCue(item.settings);
    int errorCode = 0;
    if (!backend->take(crossfade, float(startLevel), &errorCode)) {
        qCWarning(lcPlayout, "TAKE failed item=%llu code=%d error=%s", static_cast<unsigned long long>(item.id),
                  errorCode, qUtf8Printable(backend->lastError()));
        showWarning(QStringLiteral("Could not take the selected clip ON AIR."));
        standby.dropManualTake();
        return false;
    }
    if (!onAir.clip.load(item.id)) {
        if (backend->isCrossfading())
            backend->setCrossfadeMix(1.0F);
        setOnAirError(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        showWarning(QStringLiteral("Could not retrieve the playlist clip to take ON AIR."));
        standby.dropManualTake();
        return false;
    }
    const std::optional<PlaylistStartMode> startMode = onAir.clip.start();
    const DeckClipSnapshot* snapshot = onAir.clip.loadedClip();
    if (!startMode || !snapshot) {
        if (backend->isCrossfading())
            backend->setCrossfadeMix(1.0F);
        onAir.clip.markCompleted();
        setOnAirError(QStringLiteral("Could not retrieve the latest clip information when ON AIR started."));
        showWarning(QStringLiteral("Could not retrieve the latest clip information when ON AIR started."));
        return false;
    }
    const DeckClipSnapshot shot = *snapshot;
    onAir.resumePlayAfterRestore = false;
    onAir.stillClock.assign(shot.inPointMs, timedStillEndMs(*current), *startMode == PlaylistStartMode::Play);
    onAir.stillClockTimer.restart();
    onAir.stillClockEnded = false;

    audio.showTakenClip(item.settings);
    programPanel->setFile(QFileInfo(shot.filePath).fileName(), QFileInfo(shot.filePath).absoluteFilePath());
    onAir.playbackRate = 1.0;
    programPanel->setPlaybackRate(1.0);
    programPanel->setPlaybackRateEnabled(item.sourceType == PlaylistSourceType::File
                                         && item.mediaType != PlaylistMediaType::StillImage);

    onAir.takenDurationMs = -1;
    onAir.takenFileSize.reset();
    onAir.laterFileSize.reset();
    onAir.fileGrew.reset();
    const qint64 duration = onAir.stillClock.isValid() ? onAir.stillClock.end : backend->onAirDurationMs();
    if (!onAir.stillClock.isValid() && duration > 0) {
        onAir.takenDurationMs = duration;
        onAir.takenFileSize.request(shot.filePath);
    }
    programPanel->setDurationMs(duration);
    programPanel->setPositionMs(shot.inPointMs);
    programPanel->setSeekRangeMarkers(shot.inPointMs, shot.outPointMs);
    programPanel->setRemainingMs(shot.outPointMs ? *shot.outPointMs - shot.inPointMs : 0);

    standby.clearAfterTake();
    playlistModel->clearCue();
    playlistModel->setOnAirItem(item.id);
    qCInfo(lcPlayout, "TAKE item=%llu previous=%llu crossfade=%s startMode=%s file=%s",
           static_cast<unsigned long long>(item.id), static_cast<unsigned long long>(previousOnAir),
           backend->isCrossfading() ? "true" : "false", *startMode == PlaylistStartMode::Play ? "play" : "pause",
           qUtf8Printable(shot.filePath));
    emit onAirChanged(true);
    endModes.refreshRepeatPassDisplay();

    const quint64 crossfadeFrom = backend->isCrossfading() && previousOnAir != item.id ? previousOnAir : 0;
    fades.beginTake(crossfadeFrom, outgoingLevel, startLevel);

    bool metering = false;
    bool playFailed = false;
    if (!onAir.stillClock.isValid() && *startMode == PlaylistStartMode::Play) {
        if (!backend->playOnAir()) {
            if (backend->isCrossfading())
                backend->setCrossfadeMix(1.0F);
            fades.finishCrossfade();
            onAir.clip.markCompleted();
            setMetering(false);
            const QString message = QStringLiteral("The clip was taken ON AIR, but Start Mode \"Play\" could not be started.");
            setOnAirError(message);
            showWarning(message);
            playFailed = true;
        } else {
            metering = backend->onAirDeckHasAudio();
        }
    }
    if (!playFailed) {
        setMetering(metering);
        refreshOnAirDisplay();
        fades.startCrossfadeAnimation(crossfadeDurationMs);
        fades.startItemFadeIn(current->settings);
    }
    if (programPanel)
        programPanel->setPlaybackState(true, isOnAirPlaying());
    rowClock.extend(onAir.clip.loadedClip(), shot.inPointMs, effectiveEndMs(duration));
    endModes.reset();
    armNextStandby(item.id, true);
    return true;
}

// ---- NEXT STANDBY ----

void ProgramPlayoutController::armNextStandby(quint64 onAirItemId, bool deferred)
{
    nextStandby.arm(onAirItemId, deferred);
}

// ---- messages and ON AIR display ----

void ProgramPlayoutController::showWarning(const QString& message)
{
    if (!messages)
        return;
    if (const char* textId = programWarningTextId(message))
        messages.showWarning(QStringLiteral("PROGRAM"), LocalizedText(textId), QString());
    else
        messages.showLiteralWarning(QStringLiteral("PROGRAM"), message, QString());
}

void ProgramPlayoutController::setOnAirError(const QString& text)
{
    if (programPanel)
        programPanel->setError(text);
    if (playlistModel && playlistModel->onAirItemId() != 0)
        playlistModel->setOnAirError(text);
}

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
    if (messages)
        messages.showError(QStringLiteral("PROGRAM"), LocalizedText(QT_TRID_NOOP("program.error.gstreamer_playback")),
                           detail);
}

void ProgramPlayoutController::applyOnAirAudioSettings(const PlaylistItemSettings& settings)
{
    audio.applySettings(settings);
}

void ProgramPlayoutController::applyOnAirChannelMatrix()
{
    audio.applyChannelMatrix();
}

// ---- transport ----

bool ProgramPlayoutController::isOnAirPlaying()
{
    return context.isOnAirPlaying();
}

qint64 ProgramPlayoutController::onAirElapsedMs()
{
    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    if (!loaded)
        return -1;
    if (const qint64 rowMs = multiRowDurationMs(); rowMs >= 0)
        return std::clamp<qint64>(multiRowElapsedMs(), 0, rowMs);
    qint64 position = backend->onAirPositionMs();
    if (position < 0 && programPanel)
        position = programPanel->seekBarPositionMs();
    if (position < 0)
        return -1;
    return std::max<qint64>(0, position - std::max<qint64>(0, loaded->inPointMs));
}

bool ProgramPlayoutController::isOnAirRunning()
{
    if (!onAir.clip.loadedClip())
        return false;
    // Outside its main clip the row runs on its own clock; the deck stands still.
    if (rowClock.isOutsideMainClip())
        return rowClock.isClockRunning();
    return isOnAirPlaying();
}

void ProgramPlayoutController::playOnAir()
{
    transport.play();
}

void ProgramPlayoutController::pauseOnAir()
{
    transport.pause();
}

void ProgramPlayoutController::togglePlayback()
{
    if (isOnAirRunning())
        pauseOnAir();
    else
        playOnAir();
}

bool ProgramPlayoutController::stepOnAirFrames(int frameCount)
{
    return transport.stepFrames(frameCount);
}

void ProgramPlayoutController::setPlaybackRate(double rate)
{
    transport.setRate(rate);
}

// ---- OFF AIR ----

void ProgramPlayoutController::clearOnAir()
{
    macroRequests.fail(QStringLiteral("OFF AIR released the macro standby reservation."));
    const quint64 wasOnAir = playlistModel ? playlistModel->onAirItemId() : 0;
    const int cleared = backend->clearOnAir();
    if (cleared != 2) {
        qCWarning(lcPlayout, "OFF AIR refused result=%d", cleared);
        showWarning(QStringLiteral("Failed to switch OFF AIR. The playback state was not changed."));
        return;
    }
    fades.resetFtb();
    fades.resetItemFades(false);
    fades.cancelCrossfade();
    onAir.resumePlayAfterRestore = false;
    onAir.stillClock.reset();
    onAir.stillClockEnded = false;
    transport.clearPendingSeek();
    onAir.seekEchoMs.reset();
    onAir.seekEchoPolls = 0;

    standby.clear();
    endModes.reset();
    onAir.clip.clear();

    if (programPanel) {
        programPanel->setDurationMs(-1);
        programPanel->setPositionMs(0);
        programPanel->clearSeekRangeMarkers();
        programPanel->setRemainingMs(0);
        audio.clearShownClip();
        programPanel->clearFile();
        programPanel->clearEndMode();
        programPanel->setPlaybackRate(1.0);
        programPanel->setPlaybackRateEnabled(false);
        programPanel->setPlaybackState(false, false);
        programPanel->repaintOnAirMonitor();
    }
    if (playlistModel) {
        playlistModel->clearCue();
        playlistModel->clearOnAirItem();
    }
    qCInfo(lcPlayout, "OFF AIR item=%llu", static_cast<unsigned long long>(wasOnAir));
    if (wasOnAir != 0)
        emit onAirChanged(false);
    setMetering(false);
    onAir.playbackRate = 1.0;
    if (repaintProgramWindow)
        repaintProgramWindow();
    armNextStandby(wasOnAir, false);
    syncStandbyWithSelection();
}

// ---- macro requests ----

bool ProgramPlayoutController::reserveMacroStandby(quint64 requestId, quint64 itemId, QString* error)
{
    return macroRequests.reserveStandby(requestId, itemId, error);
}

bool ProgramPlayoutController::requestMacroOnAir(quint64 requestId, quint64 itemId, bool requireReady, bool crossfade,
                                                 quint64 crossfadeDurationMs, QString* error)
{
    return macroRequests.requestOnAir(requestId, itemId, requireReady, crossfade, crossfadeDurationMs, error);
}

bool ProgramPlayoutController::requestMacroTransport(quint64 requestId, const QString& operation, QString* error)
{
    return macroRequests.requestTransport(requestId, operation, error);
}

bool ProgramPlayoutController::setMacroPlaybackRate(double rate, QString* error)
{
    return macroRequests.setPlaybackRate(rate, error);
}

// ---- FTB and DSK ----

void ProgramPlayoutController::toggleFtb()
{
    if (!shuttingDown)
        fades.toggleFtb();
}

void ProgramPlayoutController::toggleDsk()
{
    dsk.toggle();
}

void ProgramPlayoutController::playDsk()
{
    dsk.play();
}

void ProgramPlayoutController::pauseDsk()
{
    dsk.pause();
}

// ---- Filler Content ----

bool ProgramPlayoutController::takeFillerItem(quint64 itemId)
{
    macroRequests.release(QStringLiteral("MAL TAKE replaced the macro standby reservation."));
    if (shuttingDown || !backend->isStarted())
        return false;
    return filler.take(itemId);
}

bool ProgramPlayoutController::returnFromFiller()
{
    return !shuttingDown && filler.returnToInterrupted();
}

bool ProgramPlayoutController::isOnAirFromFillerLibrary() const
{
    return filler.isOnAirFromLibrary();
}

// A library clip (or the clip a RETURN goes back to) straight ON AIR: taken at once when its
// CUE is ready, else cued and taken once it is.
bool ProgramPlayoutController::takeItemDirect(quint64 itemId)
{
    if (beforeOnAirHook && itemId != 0)
        beforeOnAirHook(itemId);
    if (!playlistModel)
        return false;
    const std::optional<PlaylistItem> item = playlistModel->item(itemId);
    if (!item)
        return false;
    if (endModes.targetItemId())
        endModes.cancel(false);
    return standby.takeDirect(*item);
}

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

bool ProgramPlayoutController::applyBeforeOnAirHook(quint64 itemId)
{
    return beforeOnAirHook && itemId != 0 && beforeOnAirHook(itemId);
}

// ---- the stall watchdog's answers ----

bool ProgramPlayoutController::isProgramStalled()
{
    return stallWatchdog.classify(fades.ftbCoverageValue()) != ProgramStallKind::None;
}

bool ProgramPlayoutController::isRenderFresh() const
{
    return stallWatchdog.isRenderFresh();
}

bool ProgramPlayoutController::isOnAirPositionTimed()
{
    // A row outside its main clip runs on the row clock, not on media time.
    return stallWatchdog.isOnAirPositionTimed(rowClock.isOutsideMainClip());
}

qint64 ProgramPlayoutController::presentedPositionMs()
{
    return stallWatchdog.presentedPositionMs();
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
    if (dsk.isClipInUse(itemId)) {
        showWarning(QStringLiteral("A clip currently in DSK cannot be deleted."));
        return false;
    }
    return true;
}

bool ProgramPlayoutController::releaseClipForDeletion(quint64 itemId)
{
    if (!canDeleteClip(itemId))
        return false;
    if (!dsk.releaseClip(itemId))
        return false;
    const bool targetsClip = endModes.targetItemId() == itemId;
    const bool isStandby = standby.holds(itemId) || playlistModel->cueItemId() == itemId;
    if (!isStandby) {
        if (targetsClip)
            endModes.reset();
        return true;
    }
    if (backend->isCrossfading()) {
        requestStandby(std::nullopt, false);
        if (targetsClip)
            endModes.reset();
        return true;
    }
    if (!backend->releaseStandbyPlayer()) {
        showWarning(QStringLiteral("The clip cannot be deleted because its preparation could not be released."));
        return false;
    }
    standby.forgetPreparation();
    if (standby.pendingManualTake() == itemId)
        standby.dropManualTake();
    playlistModel->clearCue();
    if (targetsClip)
        endModes.reset();
    return true;
}

// ---- the ON AIR poll ----

void ProgramPlayoutController::pollOnAir()
{
    if (shuttingDown)
        return;
    // A repeat's crossfade window is found at frame pace, and so is the end of a clip whose Next
    // or GOTO target is armed (its last second).
    const int interval = onAirPollIntervalMs(endModes.isRepeatEndAction(), endModes.isArmedWithTarget());
    if (pollTimer.interval() != interval)
        pollTimer.setInterval(interval);

    const qint64 programElapsed = onAir.stillClockTimer.isValid() ? std::max<qint64>(0, onAir.stillClockTimer.restart()) : 0;
    onAir.stillClockEnded = onAir.stillClock.advance(programElapsed) || onAir.stillClockEnded;
    dsk.advanceStillClock();

    backend->service();
    stallWatchdog.check(fades.ftbCoverageValue(), standby.preparedItemId(), standby.cueState());
    pollStandby();
    dsk.poll();
    if (!programPanel)
        return;

    const DeckClipSnapshot* loaded = onAir.clip.loadedClip();
    // A MULTI row outside its main clip runs on its row clock while the deck stands still.
    programPanel->setPlaybackState(loaded != nullptr, isOnAirRunning());
    const qint64 deckDurationMs = onAir.stillClock.isValid() ? -1 : backend->onAirDurationMs();
    if (loaded && onAir.takenDurationMs <= 0 && deckDurationMs > 0) {
        onAir.takenDurationMs = deckDurationMs;
        onAir.takenFileSize.request(loaded->filePath);
        onAir.laterFileSize.reset();
        onAir.fileGrew.reset();
    }
    const qint64 durationMs = onAirDurationMs();
    if (durationMs >= 0)
        programPanel->setDurationMs(durationMs);
    if (loaded && playlistModel && durationMs > 0) {
        if (const auto item = playlistModel->item(loaded->id); item && item->mediaType != PlaylistMediaType::StillImage)
            playlistModel->setKnownDuration(loaded->id, durationMs);
    }
    if (!loaded)
        programPanel->clearTotalDuration();
    endModes.refreshRepeatPassDisplay();
    const qint64 endMs = effectiveEndMs(durationMs);
    endModes.publishShowTimeRange(endMs);

    transport.applyPendingSeek(loaded, endMs);

    const qint64 positionMs = onAirPositionMs();
    loaded = onAir.clip.loadedClip();
    if (rowClock.extend(loaded, positionMs, endMs))
        return;
    if (endModes.isRepeatEndAction() && !rowClock.isActive())
        endModes.planTarget(positionMs, endMs);
    loaded = onAir.clip.loadedClip();

    // A clip held before its end shows its end.
    const bool held = loaded && !isOnAirPlaying() && onAir.clip.phase() == DeckClipPhase::Held;
    const qint64 shownMs = shownOnAirPositionMs(positionMs, endMs, held);
    if (!programPanel->isSeekBarDragging() && positionMs >= 0) {
        // The commanded position stands while the deck catches up, for at most 20 polls.
        if (onAir.seekEchoMs && std::abs(positionMs - *onAir.seekEchoMs) > kSeekEchoToleranceMs && --onAir.seekEchoPolls >= 1) {
            programPanel->setPositionMs(*onAir.seekEchoMs);
        } else {
            onAir.seekEchoMs.reset();
            onAir.seekEchoPolls = 0;
            programPanel->setPositionMs(shownMs);
        }
    }
    if (loaded && endMs >= 0 && positionMs >= 0) {
        const qint64 shownBarMs = boundedMs(programPanel->seekBarPositionMs(), loaded->inPointMs, endMs);
        programPanel->setRemainingMs(std::max<qint64>(0, endMs - shownBarMs));
        if (rowClock.isActive()) {
            const qint64 leftMs = std::max<qint64>(0, rowClock.durationMs() - rowClock.elapsedMs());
            endModes.refreshProjectedEnd(leftMs);
            if (!rowClock.state().completed)
                endModes.planTarget(endMs - leftMs, endMs);
        } else {
            endModes.refreshProjectedEnd(endMs - shownBarMs);
            fades.startItemFadeOut(positionMs, endMs);
            endModes.planTarget(positionMs, endMs);
        }
    }

    QString text;
    bool fromAudio = false;
    const int event = backend->takePendingError(&text, &fromAudio);
    if (event == int(OnAirEventCode::Error)) {
        if (fromAudio) {
            macroRequests.finishTransport(false, text);
            emit programAudioOutputError(text);
            return;
        }
        qCWarning(lcPlayout, "PROGRAM playback error: %s", qUtf8Printable(text));
        const std::optional<PlaylistItem> item =
            loaded && playlistModel ? playlistModel->item(loaded->id) : std::nullopt;
        if (item && backend->isOnAirDeckOffline()) {
            playlistModel->markItemMediaOffline(item->id);
            clearOnAir();
            showWarning(QStringLiteral("MEDIA OFFLINE\n") + text);
            return;
        }
        // Park the deck on its last frame; the clip stays loaded unless even that failed.
        const bool parked = backend->engine().holdOnAirDeck();
        const QString notStopped = QStringLiteral("\nThe playback pipeline also failed to stop.");
        onAir.resumePlayAfterRestore = false;
        if (onAir.stillClock.isValid()) {
            if (parked)
                onAir.stillClock.deactivate();
            else
                onAir.stillClock.reset();
        }
        onAir.stillClockEnded = false;
        if (parked) {
            if (loaded)
                onAir.clip.hold();
            setMetering(false);
        } else {
            if (loaded)
                onAir.clip.markCompleted();
            text += notStopped;
        }
        if (endModes.isActive())
            endModes.cancel(false);
        endModes.refreshTimeDisplays();
        reportPlaybackError(text);
        macroRequests.finishTransport(false, text);
        return;
    }
    transport.resumeAfterRestore();
    macroRequests.checkTransport();
    if (!rowClock.isActive() && endModes.runRepeatWindow(positionMs, endMs))
        return;
    if (onAir.stillClockEnded) {
        onAir.stillClockEnded = false;
        endModes.handleProgramCompletion(endMs);
    } else if (event == int(OnAirEventCode::EndOfStream) && !onAir.stillClock.isValid()
               && onAir.clip.phase() == DeckClipPhase::Playing) {
        // While a still clock runs, the clock decides the end; a deck that reports its end
        // again while the clip is held there (waiting for its next clip) ends no second pass.
        endModes.handleProgramCompletion(endMs);
    } else if (!onAir.stillClock.isValid() && onAir.clip.phase() == DeckClipPhase::Playing && endMs > 0
               && endMs == onAir.takenDurationMs && deckDurationMs > endMs && positionMs >= endMs && isOnAirPlaying()) {
        // A file still being written plays on past the length it was taken with: the pass ends
        // there, as it would have at the end of that file, its picture held while the End Mode
        // waits for or fails to find its next clip.
        backend->pauseOnAir();
        endModes.handleProgramCompletion(endMs);
    }
}
