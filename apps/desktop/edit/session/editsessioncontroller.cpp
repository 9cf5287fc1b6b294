#include "edit/session/editsessioncontroller.h"

#include "audio/audiooutputdevice.h"
#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"
#include "edit/session/editsessionaudio.h"
#include "edit/session/editsessionpoints.h"
#include "edit/session/editsessiontick.h"
#include "edit/session/editsessiontransport.h"
#include "edit/widgets/editpanel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "playlist/playlistmodel.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

EditSessionController::EditSessionController(EditPanel* editPanel, EditSessionPlaylist playlist, PlaylistModel* model,
                                             QObject* parent, Options options)
    : QObject(parent)
    , editPanel_(editPanel)
    , playlist_(std::move(playlist))
    , model_(model)
{
    std::function<qint64()> clock = std::move(options.clock);
    if (!clock) {
        clock = [timer = std::make_shared<QElapsedTimer>()] {
            if (!timer->isValid())
                timer->start();
            return timer->elapsed();
        };
    }
    player_ = std::make_unique<EditPlayer>(editPanel ? editPanel->videoSurface() : nullptr);
    context_.reset(new EditSessionContext{editPanel_, model_, *player_, clip_, std::move(clock)});
    const auto updatePanel = [this] { this->updatePanel(); };
    settings_ = std::make_unique<EditSessionSettings>(
        *context_, EditSessionSettings::Hooks{updatePanel, [this] { return resetEditor(); }});
    audio_ = std::make_unique<EditSessionAudio>(*context_, *settings_, updatePanel, this, options.pflProgram);
    transport_ = std::make_unique<EditSessionTransport>(
        *context_, *settings_,
        EditSessionTransport::Hooks{[this] { resetMeters(); },
                                    [this](const QString& message) { reportPlayerFailure(message); }});
    points_ = std::make_unique<EditSessionPoints>(*context_, *settings_, *transport_, updatePanel);

    plovis::EditPflOutput* pflOutput = audio_->pflOutput();
    connect(pflOutput, &plovis::EditPflOutput::stateChanged, this,
            [this, pflOutput] { audio_->refreshPflButton(pflOutput->isListening()); });
    if (editPanel_)
        connect(editPanel_, &EditPanel::pflRequested, this, &EditSessionController::pflRequested);
    connect(pflOutput, &plovis::EditPflOutput::outputError, this, [this](const QString& message) {
        if (editPanel_)
            context_->showError(message);
        emit pflOutputError(message);
    });
    pflOutput->setDeviceId(editPflOutputDeviceId());
    audio_->refreshPflButton(false);

    connectModel();

    tick_ = std::make_unique<EditSessionTick>(
        *context_, *transport_, *audio_,
        EditSessionTick::Hooks{updatePanel, [this] { finishPendingUnload(); },
                               [this](const QString& message) { reportPlayerFailure(message); }});

    if (player_->isAvailable())
        context_->showInfo(QStringLiteral("EDIT | Select a clip, then click EDIT to load"));
    else
        context_->showError(QStringLiteral("Could not create the EDIT player (ON AIR will continue)"));
}

EditSessionController::~EditSessionController()
{
    finalShutdown();
    // Continuations still waiting are dropped without running.
    unloadContinuations_.clear();
}

void EditSessionController::connectModel()
{
    if (!model_)
        return;
    PlaylistModel* model = model_;
    const auto updateForEditClip = [this](quint64 itemId) {
        if (itemId == clip_.itemId)
            updatePanel();
    };
    connect(model, &PlaylistModel::itemSettingsChanged, this,
            [updateForEditClip](quint64 itemId, const PlaylistItemSettings&) { updateForEditClip(itemId); });
    connect(model, &PlaylistModel::itemSettingsLockChanged, this,
            [updateForEditClip](quint64 itemId, bool) { updateForEditClip(itemId); });
    connect(model, &PlaylistModel::onAirStateChanged, this, [this](quint64, quint64) {
        if (isEditingOnAirClip() && clip_.pendingUnloadItemId == 0)
            autoApplySettings();
        else
            updatePanel();
    });
    // Clips come and go in bursts (a folder's worth of files dropped at once): one refresh for
    // the burst, as each walks the whole document for the GOTO list.
    connect(model, &PlaylistModel::itemRemoved, this, &EditSessionController::schedulePanelUpdate);
    connect(model, &PlaylistModel::itemAdded, this, &EditSessionController::schedulePanelUpdate);
    connect(model, &PlaylistModel::itemMoved, this, &EditSessionController::schedulePanelUpdate);
    connect(model, &PlaylistModel::itemMovedToPlaylist, this, &EditSessionController::schedulePanelUpdate);
    connect(model, &PlaylistModel::modelReset, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::itemMediaAvailabilityChanged, this, [this](quint64 itemId, bool offline) {
        if (editPanel_)
            editPanel_->setItemOffline(itemId, offline);
    });
}

void EditSessionController::resetMeters()
{
    audio_->resetMeters();
}

// An error or a missing medium after the load: only EDIT playback stops, the clip stays.
void EditSessionController::reportPlayerFailure(const QString& message)
{
    if (editPanel_) {
        editPanel_->setTransportEnabled(player_->isReady());
        updatePanel();
        editPanel_->setMessageDetail(message);
    }
    context_->showError(QStringLiteral("EDIT ERROR | Only EDIT playback was stopped"));
}

// --- Loading ---------------------------------------------------------------------------------

void EditSessionController::loadItem(quint64 itemId, const QString& filePath)
{
    if (clip_.shuttingDown || clip_.pendingUnloadItemId != 0 || !editPanel_)
        return;
    if (!player_->isAvailable()) {
        context_->showError(QStringLiteral("The EDIT player is unavailable (ON AIR will continue)"));
        return;
    }
    if (model_ && itemId != 0 && itemId == model_->onAirItemId()) {
        context_->postError("edit.error.on_air_clip");
        return;
    }
    if (filePath.isEmpty() || (model_ && model_->isItemOffline(itemId))) {
        context_->showError(QStringLiteral("The file to load into EDIT could not be found."));
        return;
    }
    if (model_) {
        int aspect = 0;
        if (const std::optional<PlaylistItem> clip = model_->item(itemId)) {
            const int stored = int(clip->settings.aspectMode);
            if (stored == 1 || stored == 2)
                aspect = stored;
        }
        player_->setAspectMode(aspect);
    }
    if (!player_->load(filePath)) {
        editPanel_->setTransportEnabled(player_->isReady());
        context_->showError(QStringLiteral("Failed to load the file into EDIT."));
        return;
    }
    // A clip that was in EDIT is replaced, and its unapplied edits are dropped.
    settings_->clear();
    tick_->resetOfflineReport();
    clip_.itemId = itemId;
    clip_.fileName = QFileInfo(filePath).fileName();
    if (model_)
        model_->setEditItem(itemId);
    transport_->reset();
    editPanel_->resetTransport();
    editPanel_->setFile(clip_.fileName, QFileInfo(filePath).absoluteFilePath());
    clip_.loading = true;
    context_->showInfo(QStringLiteral("EDIT loading | %1").arg(clip_.fileName));
    refreshPanel(true);
    tick_->start();
}

void EditSessionController::loadItemById(quint64 itemId)
{
    if (!model_)
        return;
    const std::optional<PlaylistItem> clip = model_->item(itemId);
    if (!clip || clip->sourceType != PlaylistSourceType::File)
        return;
    if (playlist_.ensureReadyForEdit && !playlist_.ensureReadyForEdit(itemId))
        return;
    loadItem(itemId, clip->filePath);
}

void EditSessionController::loadSelectedItem()
{
    if (!playlist_.selectedItem)
        return;
    const std::optional<PlaylistItem> clip = playlist_.selectedItem();
    if (!clip || clip->id == 0)
        return;
    if (playlist_.ensureReadyForEdit && !playlist_.ensureReadyForEdit(clip->id))
        return;
    if (clip->sourceType != PlaylistSourceType::File)
        return;
    loadItem(clip->id, clip->filePath);
}

bool EditSessionController::unloadItem(quint64 itemId)
{
    if (itemId == 0 || itemId != clip_.itemId)
        return true;
    if (!player_->unload()) {
        // While the player is busy requestUnload waits for it; only an idle refusal is news.
        if (editPanel_ && !player_->isBusy())
            context_->showError(QStringLiteral("Could not unload the item from EDIT."));
        return false;
    }
    clip_.loading = false;
    tick_->stop();
    transport_->reset();
    transport_->resetEosGrace();
    settings_->clear();
    clip_.itemId = 0;
    clip_.fileName.clear();
    if (model_)
        model_->clearEditItem();
    if (editPanel_) {
        editPanel_->clearFile();
        editPanel_->setTransportEnabled(false);
        editPanel_->setDuration(-1);
        editPanel_->setPosition(0);
        editPanel_->setSessionState(std::nullopt, false, false, {}, {});
        resetMeters();
        context_->showInfo(QStringLiteral("EDIT unloaded."));
    }
    return true;
}

bool EditSessionController::requestUnload(quint64 itemId, std::function<void()> continuation)
{
    if (clip_.shuttingDown || itemId == 0 || itemId != clip_.itemId)
        return false;
    if (clip_.pendingUnloadItemId != 0) {
        unloadContinuations_.push_back(std::move(continuation));
        return true;
    }
    if (unloadItem(itemId))
        return false;
    if (!player_->isBusy())
        return false;
    if (editPanel_)
        editPanel_->setTransportEnabled(false);
    updatePanel();
    clip_.pendingUnloadItemId = itemId;
    unloadContinuations_.push_back(std::move(continuation));
    tick_->start();
    return true;
}

// The tick, once the player is idle: the deferred unload, then its continuations in order
// (one of them may end the session).
void EditSessionController::finishPendingUnload()
{
    const quint64 itemId = std::exchange(clip_.pendingUnloadItemId, 0);
    std::vector<Continuation> continuations = std::exchange(unloadContinuations_, {});
    if (!unloadItem(itemId))
        return;
    QPointer<EditSessionController> alive(this);
    for (Continuation& continuation : continuations) {
        if (continuation)
            continuation();
        if (!alive)
            return;
    }
}

bool EditSessionController::resetEditor()
{
    if (clip_.shuttingDown)
        return false;
    if (requestUnload(clip_.itemId, [this] { resetEditor(); }))
        return true;
    if (!unloadItem(clip_.itemId))
        return false;
    setPflEnabled(false);
    emit pflRequested(false);
    return true;
}

// --- Staging and applying --------------------------------------------------------------------

bool EditSessionController::stageSettings(const PlaylistItemSettings& settings)
{
    return settings_->stage(settings);
}

std::optional<PlaylistItem> EditSessionController::effectiveSettings() const
{
    return settings_->effective();
}

std::optional<PlaylistItemSettings> EditSessionController::currentSettings() const
{
    return settings_->current();
}

bool EditSessionController::hasPendingChanges() const
{
    return settings_->hasPendingChanges();
}

bool EditSessionController::isEditingOnAirClip() const
{
    return context_->isEditingOnAirClip();
}

bool EditSessionController::isEditLocked() const
{
    return context_->isEditLocked();
}

void EditSessionController::applySettings()
{
    settings_->apply();
}

bool EditSessionController::autoApplySettings()
{
    return settings_->autoApply();
}

bool EditSessionController::applyBeforeOnAir(quint64 itemId)
{
    if (clip_.shuttingDown || itemId == 0 || itemId != clip_.itemId || clip_.pendingUnloadItemId != 0)
        return false;
    autoApplySettings();
    return true;
}

// --- Panel refresh ---------------------------------------------------------------------------

void EditSessionController::updatePanel()
{
    if (!clip_.loading)
        refreshPanel(false);
}

void EditSessionController::schedulePanelUpdate()
{
    if (panelUpdateScheduled_)
        return;
    panelUpdateScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        panelUpdateScheduled_ = false;
        updatePanel();
    });
}

void EditSessionController::refreshPanel(bool duringLoad)
{
    if (!editPanel_ || !model_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    const bool ready = player_->isReady();
    const bool active = effective && (duringLoad || ready) && clip_.itemId != 0;
    const bool onAir = isEditingOnAirClip();
    const bool pointsEditable = active && !onAir && !model_->areItemPointsLocked(clip_.itemId);
    const bool settingsEditable = active && !isEditLocked();

    // The GOTO list: every clip outside the dedicated playlists, numbered by playlist position.
    QList<PlaylistItem> candidates;
    QSet<quint64> offline;
    const PlaylistDocument document = model_->toDocument();
    for (const PlaylistItem& clip : document.items) {
        if (model_->isDedicatedPlaylist(clip.playlistNumber))
            continue;
        PlaylistItem candidate = clip;
        candidate.playlistNumber = model_->playlistPosition(clip.playlistNumber);
        if (model_->isItemOffline(clip.id))
            offline.insert(clip.id);
        candidates.append(candidate);
    }
    editPanel_->setSessionState(effective ? std::optional(effective->settings) : std::nullopt, pointsEditable,
                                settingsEditable, candidates, offline);

    if (effective && ready) {
        const PlaylistItemSettings& settings = effective->settings;
        player_->setNominalVolume(nominalVolumeGain(settings.nominalVolumeTenthsDb));
        player_->setNominalDelayFrames(settings.nominalAudioDelayFrames);
        player_->setChannelTrimGains(
            formatInputGains(itemChannelGains(settings.channelTrimTenthsDb, settings.audioChannelMask)));
        const int aspect = int(settings.aspectMode);
        player_->setAspectMode(aspect == 1 || aspect == 2 ? aspect : 0);
    }
    editPanel_->setApplyState(active && !onAir, hasPendingChanges());
    if (!duringLoad) {
        audio_->refreshAudioChannels();
        points_->refreshThumbnailState();
    }
}

// --- Window, PFL, audio ----------------------------------------------------------------------

void EditSessionController::attachVideoWindow()
{
    player_->setWindowHandle();
}

void EditSessionController::setPflEnabled(bool enabled)
{
    audio_->setPflEnabled(enabled);
}

void EditSessionController::setPflDeviceId(const QString& deviceId)
{
    audio_->setPflDeviceId(deviceId);
}

bool EditSessionController::setChannelTrim(int channel, int tenthsDb)
{
    return audio_->setChannelTrim(channel, tenthsDb);
}

QList<int> EditSessionController::channelTrims() const
{
    return audio_->channelTrims();
}

bool EditSessionController::channelTrimsEditable() const
{
    return audio_->channelTrimsEditable();
}

std::array<double, 16> EditSessionController::channelPeaksDb() const
{
    return audio_->channelPeaksDb();
}

int EditSessionController::sourceChannels() const
{
    return audio_->sourceChannels();
}

void EditSessionController::applyAudioRouting(const plovis::AudioRoutingConfig& config)
{
    audio_->applyAudioRouting(config);
}

void EditSessionController::setAudioChannelEnabled(int channel, bool enabled)
{
    audio_->setAudioChannelEnabled(channel, enabled);
}

plovis::EditPflOutput* EditSessionController::pflOutput() const
{
    return audio_->pflOutput();
}

// --- Shutdown --------------------------------------------------------------------------------

void EditSessionController::shutdown()
{
    if (clip_.shuttingDown)
        return;
    clip_.shuttingDown = true;
    qCInfo(lcEditSession, "EDIT session shutting down");
    if (plovis::EditPflOutput* pflOutput = audio_->pflOutput())
        pflOutput->shutdown();
    tick_->stop();
    transport_->reset();
    transport_->resetEosGrace();
    if (model_)
        model_->clearEditItem();
    player_->shutdown();
}

bool EditSessionController::isShutDown() const
{
    const plovis::EditPflOutput* pflOutput = audio_->pflOutput();
    return player_->isShutdownComplete() && (!pflOutput || pflOutput->isShutDown());
}

void EditSessionController::finalShutdown()
{
    shutdown();
    player_->shutdownAndCheck();
}

// --- Transport and the tick ------------------------------------------------------------------

bool EditSessionController::isTickRunning() const { return tick_->isRunning(); }
int EditSessionController::scanDirection() const { return transport_->scanDirection(); }
std::optional<qint64> EditSessionController::heldPositionMs() const { return transport_->heldPositionMs(); }
std::optional<qint64> EditSessionController::pendingSeekMs() const { return transport_->pendingSeekMs(); }

void EditSessionController::play() { transport_->play(); }
void EditSessionController::pause() { transport_->pause(); }
void EditSessionController::stopPlayback() { transport_->stopPlayback(); }
void EditSessionController::jumpToStart() { transport_->jumpToStart(); }
void EditSessionController::jumpToIn() { transport_->jumpToIn(); }
void EditSessionController::jumpToOut() { transport_->jumpToOut(); }
void EditSessionController::jumpToEnd() { transport_->jumpToEnd(); }
void EditSessionController::seek(qlonglong positionMs) { transport_->seek(positionMs); }
void EditSessionController::stepFrames(int frameCount) { transport_->stepFrames(frameCount); }
void EditSessionController::startScanBackward() { transport_->startScan(-1); }
void EditSessionController::startScanForward() { transport_->startScan(1); }
void EditSessionController::stopScan() { transport_->finishScan(false); }
void EditSessionController::handlePlayerEvent() { tick_->run(); }

// --- Clip settings ---------------------------------------------------------------------------

void EditSessionController::setInPoint() { points_->setPoint(true, std::nullopt); }
void EditSessionController::setOutPoint() { points_->setPoint(false, std::nullopt); }
void EditSessionController::setInPointTime(qlonglong positionMs) { points_->setPoint(true, positionMs); }
void EditSessionController::setOutPointTime(qlonglong positionMs) { points_->setPoint(false, positionMs); }

void EditSessionController::setShowTimePoint(bool start, std::optional<qint64> positionMs, bool reset)
{
    points_->setShowTimePoint(start, positionMs, reset);
}

void EditSessionController::setThumbnailCurrent() { points_->setThumbnailCurrent(); }
void EditSessionController::setThumbnailPosition(qlonglong positionMs) { points_->setThumbnailPosition(positionMs); }
void EditSessionController::setThumbnailAuto() { points_->setThumbnailAuto(); }
void EditSessionController::setStartMode(PlaylistStartMode mode) { settings_->setStartMode(mode); }
void EditSessionController::toggleStartMode() { settings_->toggleStartMode(); }
void EditSessionController::setEndMode(PlaylistEndMode mode) { settings_->setEndMode(mode); }
void EditSessionController::setGotoTarget(qulonglong itemId) { settings_->setGotoTarget(itemId); }

void EditSessionController::setRepeatOptions(int count, PlaylistRepeatEndMode endMode)
{
    settings_->setRepeatOptions(count, endMode);
}

void EditSessionController::setFadeIn(bool enabled, qlonglong durationMs) { settings_->setFadeIn(enabled, durationMs); }
void EditSessionController::setFadeOut(bool enabled, qlonglong durationMs) { settings_->setFadeOut(enabled, durationMs); }

void EditSessionController::setEndCrossfade(bool enabled, qlonglong durationMs)
{
    settings_->setEndCrossfade(enabled, durationMs);
}

void EditSessionController::toggleFadeOut() { settings_->toggleFadeOut(); }
void EditSessionController::setNominalVolume(int volumeTenthsDb) { settings_->setNominalVolume(volumeTenthsDb); }
void EditSessionController::setNominalDelayFrames(int frames) { settings_->setNominalDelayFrames(frames); }
void EditSessionController::setAspectMode(PlaylistAspectMode mode) { settings_->setAspectMode(mode); }
void EditSessionController::setRowTiming(PlaylistRowTiming timing) { settings_->setRowTiming(timing); }
void EditSessionController::setRowStart(qlonglong startMs) { settings_->setRowStart(startMs); }
void EditSessionController::setRowLength(PlaylistRowLength length) { settings_->setRowLength(length); }
