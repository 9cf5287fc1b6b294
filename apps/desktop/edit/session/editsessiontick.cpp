// The EDIT panel refresh, the reactions to the playlist model and the 33 ms tick that polls the
// EDIT player.

#include "edit/session/editsessioncontroller.h"

#include "audio/audioroutingconfig.h"
#include "audiolevels/leveldisplaysettings.h"
#include "edit/widgets/editpanel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "playlist/playlistmodel.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

void EditSessionController::connectModel()
{
    if (!model_)
        return;
    PlaylistModel* model = model_;
    const auto updateForEditClip = [this](quint64 itemId) {
        if (itemId == editItemId_)
            updatePanel();
    };
    connect(model, &PlaylistModel::itemSettingsChanged, this,
            [updateForEditClip](quint64 itemId, const PlaylistItemSettings&) { updateForEditClip(itemId); });
    connect(model, &PlaylistModel::itemSettingsLockChanged, this,
            [updateForEditClip](quint64 itemId, bool) { updateForEditClip(itemId); });
    connect(model, &PlaylistModel::onAirStateChanged, this, [this](quint64, quint64) {
        if (isEditingOnAirClip() && pendingUnloadItemId_ == 0)
            autoApplySettings();
        else
            updatePanel();
    });
    connect(model, &PlaylistModel::itemRemoved, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::itemAdded, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::itemMoved, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::itemMovedToPlaylist, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::modelReset, this, [this] { updatePanel(); });
    connect(model, &PlaylistModel::itemMediaAvailabilityChanged, this, [this](quint64 itemId, bool offline) {
        if (editPanel_)
            editPanel_->setItemOffline(itemId, offline);
    });
}

// --- Panel refresh ---------------------------------------------------------------------------

void EditSessionController::updatePanel()
{
    if (!loading_)
        refreshPanel(false);
}

void EditSessionController::refreshPanel(bool duringLoad)
{
    if (!editPanel_ || !model_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    const bool ready = player_->isReady();
    const bool active = effective && (duringLoad || ready) && editItemId_ != 0;
    const bool onAir = isEditingOnAirClip();
    const bool pointsEditable = active && !onAir && !model_->areItemPointsLocked(editItemId_);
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
        refreshAudioChannels();
        refreshThumbnailState();
    }
}

void EditSessionController::refreshAudioChannels()
{
    if (!editPanel_)
        return;
    const std::optional<PlaylistItem> effective =
        model_ && editItemId_ != 0 ? effectiveSettings() : std::optional<PlaylistItem>();
    const bool ready = player_->isReady();
    const int channels = effective && ready ? player_->sourceChannelCount() : 0;
    shownSourceChannels_ = channels;
    const int mask =
        effective ? int(effectiveChannelMask(effective->settings.audioChannelMask, loadAudioRouting().multichannel)) : 0;
    const bool editable = ready && effective && channels > 0 && !isEditLocked();
    editPanel_->setAudioChannels(channels, mask, editable);
}

void EditSessionController::refreshThumbnailState()
{
    if (!editPanel_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (effective && player_->isReady() && effective->sourceType == PlaylistSourceType::File
        && effective->mediaType == PlaylistMediaType::Video) {
        editPanel_->setThumbnailState(effective->settings.thumbnailPositionMs, !isEditLocked());
    } else {
        editPanel_->setThumbnailState(std::nullopt, false);
    }
}

void EditSessionController::updateInputSignal(const EditMeterLevels& levels)
{
    if (!editPanel_)
        return;
    if (!meterClockStartMs_)
        meterClockStartMs_ = nowMs();
    const qint64 now = nowMs() - *meterClockStartMs_;
    if (std::max(levels.peakLeftDb, levels.peakRightDb) > -60.0)
        signalHoldUntil_ = now + 250;
    if (levels.clipped)
        clipHoldUntil_ = now + 500;
    editPanel_->setInputSignal(now < signalHoldUntil_, now < clipHoldUntil_);
}

void EditSessionController::resetMeters()
{
    signalHoldUntil_ = 0;
    clipHoldUntil_ = 0;
    if (editPanel_)
        editPanel_->resetMeters();
}

// An error or a missing medium after the load: only EDIT playback stops, the clip stays.
void EditSessionController::reportPlayerFailure(const QString& message)
{
    if (editPanel_) {
        editPanel_->setTransportEnabled(player_->isReady());
        updatePanel();
        editPanel_->setMessageDetail(message);
    }
    showError(QStringLiteral("EDIT ERROR | Only EDIT playback was stopped"));
}

// --- The tick --------------------------------------------------------------------------------

void EditSessionController::handlePlayerEvent()
{
    if (!editPanel_ || !player_->isAvailable())
        return;
    player_->poll();
    if (!loading_ && player_->sourceChannelCount() != shownSourceChannels_)
        refreshAudioChannels();

    if (pendingUnloadItemId_ == 0 && player_->isOffline()) {
        if (!offlineReported_) {
            loading_ = false;
            offlineReported_ = true;
            pendingSeekMs_.reset();
            heldPositionMs_.reset();
            if (model_)
                model_->markItemMediaOffline(editItemId_);
            editPanel_->setTransportEnabled(false);
            showError(QStringLiteral("MEDIA OFFLINE"));
        }
        return;
    }
    offlineReported_ = false;

    if (pendingUnloadItemId_ != 0) {
        if (player_->isBusy())
            return;
        const quint64 itemId = std::exchange(pendingUnloadItemId_, 0);
        std::vector<Continuation> continuations = std::exchange(unloadContinuations_, {});
        if (unloadItem(itemId)) {
            QPointer<EditSessionController> alive(this);
            for (Continuation& continuation : continuations) {
                if (continuation)
                    continuation();
                if (!alive)
                    return;
            }
        }
        return;
    }

    if (loading_) {
        if (player_->isBusy()) {
            QString message;
            if (player_->takeStatus(&message) == EditPlayerStatusError) {
                loading_ = false;
                editPanel_->setTransportEnabled(false);
                showError(message);
            }
            return;
        }
        loading_ = false;
        editPanel_->setTransportEnabled(player_->isReady());
        updatePanel();
        if (player_->isReady())
            showInfo(QStringLiteral("EDIT loaded | %1").arg(fileName_));
    }

    editPanel_->setPlaying(scanDirection_ != 0 || player_->isPlaying());

    if (pendingSeekMs_) {
        const qint64 target = *std::exchange(pendingSeekMs_, std::nullopt);
        const bool accurate = std::exchange(pendingSeekAccurate_, false);
        if (accurate ? player_->seekAccurate(target) : player_->seekKeyUnit(target)) {
            heldPositionMs_ = target;
            heldPositionTicks_ = accurate ? 60 : 10;
            heldPositionToleranceMs_ = accurate ? std::max<qint64>(2, player_->frameDurationMs() / 3) : 1000;
        } else {
            showError(QStringLiteral("EDIT seek failed."));
        }
    }

    const qint64 durationMs = player_->durationMs();
    if (durationMs >= 0) {
        if (model_)
            model_->setKnownDuration(editItemId_, durationMs);
        editPanel_->setDuration(durationMs);
    }

    if (scanDirection_ == -1) {
        rewindStep();
        return;
    }
    if (scanDirection_ == 1) {
        fastForwardStep(durationMs);
        return;
    }

    const qint64 position = player_->positionMs();
    if (!editPanel_->isSeekBarDown() && position >= 0) {
        qint64 shown = position;
        if (heldPositionMs_) {
            if (std::llabs(position - *heldPositionMs_) <= heldPositionToleranceMs_) {
                heldPositionMs_.reset();
            } else if (--heldPositionTicks_ <= 0) {
                heldPositionMs_.reset();
            } else {
                shown = *heldPositionMs_;
            }
        }
        editPanel_->setPosition(shown);
    }

    const EditMeterLevels output = player_->outputLevels();
    editPanel_->setLevels(output.peakLeftDb, output.peakRightDb, output.clipped, output.rmsLeftDb, output.rmsRightDb);
    if (plovis::LevelDisplayNotifier::instance().settings().unit == MeterUnitLoudness)
        editPanel_->setLoudness(player_->momentaryLoudness());
    updateInputSignal(player_->inputLevels());

    QString message;
    const int status = player_->takeStatus(&message);
    if (status == EditPlayerStatusError || status == EditPlayerStatusOffline) {
        pendingSeekMs_.reset();
        heldPositionMs_.reset();
        heldPositionTicks_ = 0;
        reportPlayerFailure(message);
    } else if (status == EditPlayerStatusEndOfStream) {
        const qint64 p = player_->positionMs();
        const qint64 d = player_->durationMs();
        if (p >= 0 && d >= 1 && p < d - 1000) {
            appendEditScanLog(QStringLiteral("ignore stale eos pos=%1 duration=%2").arg(p).arg(d));
            eosGraceTicks_ = 0;
            return;
        }
        if (eosGraceTicks_ > 0) {
            --eosGraceTicks_;
            return;
        }
        stopPlayback();
    }
    if (eosGraceTicks_ > 0)
        --eosGraceTicks_;
}
