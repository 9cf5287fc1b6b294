// The slots that change the settings of the clip in EDIT. Almost all stage a copy of the
// effective settings until Apply; channel trims go to the model at once, and the routing and
// PFL operations concern the EDIT audio output rather than the clip.

#include "edit/session/editsessioncontroller.h"

#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"
#include "edit/edittime.h"
#include "edit/widgets/editpanel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "playlist/playlistmodel.h"

#include <algorithm>

namespace {

QString startModeLabel(PlaylistStartMode mode)
{
    return mode == PlaylistStartMode::Play ? QStringLiteral("Play") : QStringLiteral("Pause");
}

QString endModeLabel(PlaylistEndMode mode)
{
    switch (mode) {
    case PlaylistEndMode::Stop: return QStringLiteral("Stop");
    case PlaylistEndMode::Pause: return QStringLiteral("Pause");
    case PlaylistEndMode::Repeat: return QStringLiteral("Repeat");
    case PlaylistEndMode::Next: return QStringLiteral("Next");
    case PlaylistEndMode::Goto: return QStringLiteral("GOTO");
    }
    return {};
}

QString repeatEndModeLabel(PlaylistRepeatEndMode mode)
{
    switch (mode) {
    case PlaylistRepeatEndMode::Stop: return QStringLiteral("Stop");
    case PlaylistRepeatEndMode::Pause: return QStringLiteral("Pause");
    case PlaylistRepeatEndMode::Next: return QStringLiteral("Next");
    case PlaylistRepeatEndMode::Goto: return QStringLiteral("GOTO");
    }
    return {};
}

QString fadeText(const PlaylistFadeSettings& fade)
{
    return QStringLiteral("%1 (%2 s)")
        .arg(fade.enabled ? QStringLiteral("ON") : QStringLiteral("OFF"))
        .arg(double(fade.durationMs) / 1000.0, 0, 'f', 1);
}

constexpr int kTrimMinTenthsDb = -600;
constexpr int kTrimMaxTenthsDb = 120;

} // namespace

// The shared staging steps: condition and change on a copy of the effective settings, then
// stageSettings; the report follows from the slot.
bool EditSessionController::stageEdit(const std::function<bool(const PlaylistItemSettings&)>& condition,
                                      const std::function<void(PlaylistItemSettings&)>& change,
                                      const std::function<void(const PlaylistItemSettings&)>& onSuccess,
                                      const QString& failureText, bool refreshOnFailure)
{
    if (!editPanel_ || !model_)
        return false;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (!effective || !player_->isReady() || isEditLocked() || (condition && !condition(effective->settings))) {
        updatePanel();
        return false;
    }
    PlaylistItemSettings settings = effective->settings;
    change(settings);
    if (!stageSettings(settings)) {
        if (!failureText.isEmpty())
            showError(failureText);
        if (refreshOnFailure)
            updatePanel();
        return false;
    }
    if (onSuccess)
        onSuccess(settings);
    return true;
}

void EditSessionController::setStartMode(PlaylistStartMode mode)
{
    stageEdit(
        {}, [mode](PlaylistItemSettings& s) { s.startMode = mode; },
        [this, mode](const PlaylistItemSettings&) {
            showInfo(QStringLiteral("EDIT Start Mode: %1 | %2").arg(startModeLabel(mode), fileName_));
        },
        QStringLiteral("Could not save the Start Mode."), false);
}

void EditSessionController::toggleStartMode()
{
    if (const std::optional<PlaylistItemSettings> settings = currentSettings())
        setStartMode(settings->startMode == PlaylistStartMode::Pause ? PlaylistStartMode::Play
                                                                      : PlaylistStartMode::Pause);
}

void EditSessionController::setEndMode(PlaylistEndMode mode)
{
    stageEdit(
        {}, [mode](PlaylistItemSettings& s) { s.endMode = mode; },
        [this, mode](const PlaylistItemSettings&) {
            showInfo(QStringLiteral("EDIT End Mode: %1 | %2").arg(endModeLabel(mode), fileName_));
        },
        QStringLiteral("Could not save the End Mode."), false);
}

void EditSessionController::setFade(PlaylistFadeSettings PlaylistItemSettings::*member, const QString& label,
                                    const QString& failureText, bool enabled, qlonglong durationMs,
                                    bool crossfade)
{
    const auto condition = [crossfade](const PlaylistItemSettings& s) {
        return !crossfade || s.endMode == PlaylistEndMode::Repeat || s.endMode == PlaylistEndMode::Next
               || s.endMode == PlaylistEndMode::Goto;
    };
    stageEdit(
        condition,
        [member, enabled, durationMs](PlaylistItemSettings& s) {
            (s.*member).enabled = enabled;
            (s.*member).durationMs = durationMs;
        },
        [this, member, label](const PlaylistItemSettings& s) {
            showInfo(QStringLiteral("EDIT %1: %2 | %3").arg(label, fadeText(s.*member), fileName_));
        },
        failureText, true);
}

void EditSessionController::setFadeIn(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::fadeIn, QStringLiteral("Fade In"),
            QStringLiteral("Could not save the fade-in settings."), enabled, durationMs, false);
}

void EditSessionController::setFadeOut(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::fadeOut, QStringLiteral("Fade Out"),
            QStringLiteral("Could not save the fade-out settings."), enabled, durationMs, false);
}

void EditSessionController::setEndCrossfade(bool enabled, qlonglong durationMs)
{
    setFade(&PlaylistItemSettings::endCrossfade, QStringLiteral("End Crossfade"),
            QStringLiteral("Could not save the end crossfade settings."), enabled, durationMs, true);
}

void EditSessionController::toggleFadeOut()
{
    if (const std::optional<PlaylistItemSettings> settings = currentSettings())
        setFadeOut(!settings->fadeOut.enabled, settings->fadeOut.durationMs);
}

void EditSessionController::setRepeatOptions(int count, PlaylistRepeatEndMode endMode)
{
    stageEdit(
        [](const PlaylistItemSettings& s) { return s.endMode == PlaylistEndMode::Repeat; },
        [count, endMode](PlaylistItemSettings& s) {
            s.repeatCount = count;
            s.repeatEndMode = endMode;
        },
        [this, count, endMode](const PlaylistItemSettings&) {
            const QString times = count == 0 ? QStringLiteral("∞") : QString::number(count);
            showInfo(QStringLiteral("EDIT Repeat: %1 | After: %2 | %3")
                         .arg(times, repeatEndModeLabel(endMode), fileName_));
        },
        QStringLiteral("Could not save the repeat options."), true);
}

void EditSessionController::setGotoTarget(qulonglong itemId)
{
    PlaylistModel* model = model_;
    const auto condition = [model, itemId](const PlaylistItemSettings& s) {
        const bool gotoEnd = s.endMode == PlaylistEndMode::Goto
                             || (s.endMode == PlaylistEndMode::Repeat && s.repeatEndMode == PlaylistRepeatEndMode::Goto);
        if (!gotoEnd)
            return false;
        return itemId == 0 || (model->item(itemId).has_value() && !model->isItemOffline(itemId));
    };
    stageEdit(
        condition, [itemId](PlaylistItemSettings& s) { s.gotoTargetItemId = itemId; },
        [this, itemId](const PlaylistItemSettings&) {
            QString target = QStringLiteral("None");
            if (const std::optional<PlaylistItem> clip = itemId != 0 ? model_->item(itemId) : std::nullopt) {
                target = QStringLiteral("P%1-%2 | %3")
                             .arg(clip->playlistNumber)
                             .arg(clip->row, 3, 10, QLatin1Char('0'))
                             .arg(clip->displayName);
            }
            showInfo(QStringLiteral("EDIT GOTO: %1 | %2").arg(target, fileName_));
        },
        QStringLiteral("Could not save the GOTO destination."), true);
}

void EditSessionController::setNominalVolume(int volumeTenthsDb)
{
    stageEdit(
        {}, [volumeTenthsDb](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = volumeTenthsDb; },
        [this, volumeTenthsDb](const PlaylistItemSettings&) {
            player_->setNominalVolume(nominalVolumeGain(volumeTenthsDb));
            const QString value = volumeTenthsDb == -960
                                      ? QStringLiteral("\u2212\u221E")
                                      : QStringLiteral("%1 dB").arg(double(volumeTenthsDb) / 10.0, 0, 'f', 1);
            showInfo(QStringLiteral("EDIT Nominal Volume: %1 | %2").arg(value, fileName_));
        },
        QStringLiteral("Could not save the nominal volume."), true);
}

void EditSessionController::setNominalDelayFrames(int frames)
{
    stageEdit(
        {}, [frames](PlaylistItemSettings& s) { s.nominalAudioDelayFrames = frames; },
        [this, frames](const PlaylistItemSettings&) { player_->setNominalDelayFrames(frames); }, QString(), false);
    updatePanel();
}

void EditSessionController::setAspectMode(PlaylistAspectMode mode)
{
    const int value = int(mode);
    if (value < 0 || value > 2) {
        updatePanel();
        return;
    }
    stageEdit([](const PlaylistItemSettings&) { return true; },
              [mode](PlaylistItemSettings& s) { s.aspectMode = mode; }, {},
              QStringLiteral("Could not save the aspect ratio."), false);
    updatePanel();
}

void EditSessionController::setRowTiming(PlaylistRowTiming timing)
{
    stageEdit({}, [timing](PlaylistItemSettings& s) { s.rowTiming = timing; }, {}, QString(), false);
    updatePanel();
}

void EditSessionController::setRowStart(qlonglong startMs)
{
    stageEdit({}, [startMs](PlaylistItemSettings& s) { s.rowStartMs = std::max<qlonglong>(startMs, 0); }, {},
              QString(), false);
    updatePanel();
}

void EditSessionController::setRowLength(PlaylistRowLength length)
{
    stageEdit({}, [length](PlaylistItemSettings& s) { s.rowLength = length; }, {}, QString(), false);
    updatePanel();
}

// --- In and Out points -----------------------------------------------------------------------

void EditSessionController::setInPoint()
{
    setPoint(true, std::nullopt);
}

void EditSessionController::setOutPoint()
{
    setPoint(false, std::nullopt);
}

void EditSessionController::setInPointTime(qlonglong positionMs)
{
    setPoint(true, positionMs);
}

void EditSessionController::setOutPointTime(qlonglong positionMs)
{
    setPoint(false, positionMs);
}

void EditSessionController::setPoint(bool isIn, std::optional<qint64> positionMs)
{
    if (!editPanel_ || !model_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (!effective) {
        postError("edit.error.media_not_loaded");
        updatePanel();
        return;
    }
    if (model_->areItemPointsLocked(editItemId_)) {
        postError(isEditingOnAirClip() ? "edit.error.points_locked" : "edit.error.points_settings_locked");
        updatePanel();
        return;
    }
    if (!player_->isReady()) {
        postError("edit.error.media_not_loaded");
        return;
    }
    const qint64 p = positionMs ? *positionMs : player_->positionMs();
    const qint64 d = player_->durationMs();
    if (p < 0) {
        showError(QStringLiteral("Could not determine the current EDIT position."));
        return;
    }
    const auto refuse = [this](const QString& text) {
        showError(text);
        updatePanel();
    };
    if (positionMs && d >= 0 && p > d)
        return refuse(QStringLiteral("Set the In/Out point within the media duration."));
    PlaylistItemSettings settings = effective->settings;
    qint64 stored = p;
    if (isIn) {
        if ((d >= 0 && p >= d) || (settings.outPointMs && p >= *settings.outPointMs))
            return refuse(QStringLiteral("Set the In point before the Out point and the end of the media."));
        settings.inPointMs = p;
    } else {
        if (p <= settings.inPointMs)
            return refuse(QStringLiteral("Set the Out point after the In point."));
        if (d >= 0 && d < p)
            stored = d;
        settings.outPointMs = stored;
    }
    if (!stageSettings(settings))
        return refuse(QStringLiteral("Could not save the In/Out point."));
    showInfo(QStringLiteral("EDIT %1 %2 | %3")
                 .arg(isIn ? QStringLiteral("In") : QStringLiteral("Out"), formatEditTime(stored), fileName_));
}

// --- ShowTime points -------------------------------------------------------------------------

void EditSessionController::setShowTimePoint(bool start, std::optional<qint64> positionMs, bool reset)
{
    if (!editPanel_ || !model_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (!effective || !player_->isReady() || isEditLocked() || effective->sourceType != PlaylistSourceType::File
        || effective->mediaType == PlaylistMediaType::StillImage) {
        updatePanel();
        return;
    }
    PlaylistItemSettings settings = effective->settings;
    const qint64 in = std::max<qint64>(settings.inPointMs, 0);
    const qint64 out = settings.outPointMs ? *settings.outPointMs : std::max<qint64>(player_->durationMs(), 0);
    const qint64 top = std::max(in, out);
    const qint64 startBound = std::clamp(settings.showStartMs.value_or(in), in, top);
    const qint64 endBound = std::clamp(settings.showEndMs.value_or(top), startBound, top);

    std::optional<qint64> value;
    if (!reset) {
        const qint64 a = positionMs ? *positionMs : heldPositionMs_ ? *heldPositionMs_ : player_->positionMs();
        const bool valid = a >= 0
                           && (start ? (settings.inPointMs <= a && a < endBound) : (startBound < a && a <= out));
        if (!valid) {
            postError(start ? "edit.show_time.error.start" : "edit.show_time.error.end");
            updatePanel();
            return;
        }
        if (a != (start ? settings.inPointMs : out))
            value = a;
    }
    (start ? settings.showStartMs : settings.showEndMs) = value;
    if (settings == effective->settings) {
        updatePanel();
        return;
    }
    if (!stageSettings(settings)) {
        showError(QStringLiteral("Could not save the ShowTime point."));
        updatePanel();
        return;
    }
    showInfo(QStringLiteral("EDIT ShowTime %1 %2 | %3")
                 .arg(start ? QStringLiteral("Start") : QStringLiteral("End"),
                      value ? formatEditTime(*value) : QStringLiteral("= IN/OUT"), fileName_));
}

// --- Thumbnail -------------------------------------------------------------------------------

void EditSessionController::setThumbnailCurrent()
{
    saveThumbnailFrame(heldPositionMs_ ? *heldPositionMs_ : player_->positionMs());
}

void EditSessionController::setThumbnailPosition(qlonglong positionMs)
{
    saveThumbnailFrame(positionMs);
}

void EditSessionController::setThumbnailAuto()
{
    saveThumbnailFrame(std::nullopt);
}

void EditSessionController::saveThumbnailFrame(std::optional<qint64> positionMs)
{
    if (!model_)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (effective && effective->sourceType == PlaylistSourceType::File
        && effective->mediaType == PlaylistMediaType::Video && player_->isReady() && !isEditLocked()) {
        if (positionMs) {
            const qint64 duration = player_->durationMs();
            if (duration >= 1)
                positionMs = std::clamp<qint64>(*positionMs, 0, duration);
            else if (*positionMs < 1)
                positionMs = 0;
        }
        PlaylistItemSettings settings = effective->settings;
        settings.thumbnailPositionMs = positionMs;
        if (!(settings == effective->settings) && !stageSettings(settings) && editPanel_)
            showError(QStringLiteral("Could not save the thumbnail frame."));
    }
    refreshThumbnailState();
}

// --- Audio channels and trims ----------------------------------------------------------------

void EditSessionController::setAudioChannelEnabled(int channel, bool enabled)
{
    if (!model_ || channel < 0 || channel > 15)
        return;
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (effective && player_->isReady() && !isEditLocked()) {
        std::uint16_t mask = effectiveChannelMask(effective->settings.audioChannelMask, loadAudioRouting().multichannel);
        const auto apply = [&mask, enabled](int bit) {
            mask = enabled ? std::uint16_t(mask | (1u << bit)) : std::uint16_t(mask & ~(1u << bit));
        };
        apply(channel);
        if (channel == 0 && player_->sourceChannelCount() == 1)
            apply(1);
        PlaylistItemSettings settings = effective->settings;
        settings.audioChannelMask = int(mask);
        if (stageSettings(settings))
            player_->setChannelTrimGains(
                formatInputGains(itemChannelGains(settings.channelTrimTenthsDb, settings.audioChannelMask)));
    }
    refreshAudioChannels();
}

bool EditSessionController::setChannelTrim(int channel, int tenthsDb)
{
    if (!editPanel_ || !model_ || channel < 0 || channel > 15)
        return false;
    std::optional<PlaylistItem> stored = model_->item(editItemId_);
    if (!stored || !player_->isReady() || model_->isItemSettingsLocked(editItemId_)) {
        updatePanel();
        return false;
    }
    PlaylistItemSettings settings = stored->settings;
    settings.channelTrimTenthsDb[std::size_t(channel)] = std::clamp(tenthsDb, kTrimMinTenthsDb, kTrimMaxTenthsDb);
    const bool accepted = model_->setItemSettings(editItemId_, settings);
    if (accepted)
        player_->setChannelTrimGains(
            formatInputGains(itemChannelGains(settings.channelTrimTenthsDb, settings.audioChannelMask)));
    updatePanel();
    return accepted;
}

QList<int> EditSessionController::channelTrims() const
{
    QList<int> trims;
    if (const std::optional<PlaylistItem> effective = model_ ? effectiveSettings() : std::nullopt;
        effective && player_->isReady())
        trims = QList<int>(effective->settings.channelTrimTenthsDb.begin(), effective->settings.channelTrimTenthsDb.end());
    return trims;
}

bool EditSessionController::channelTrimsEditable() const
{
    return model_ && player_->isReady() && editItemId_ != 0 && !model_->isItemSettingsLocked(editItemId_);
}

std::array<double, 16> EditSessionController::channelPeaksDb() const
{
    return player_->channelLevels();
}

int EditSessionController::sourceChannels() const
{
    return player_->sourceChannelCount();
}

// --- Routing ---------------------------------------------------------------------------------

void EditSessionController::applyAudioRouting(const plovis::AudioRoutingConfig& config)
{
    player_->setDownmixMatrix(formatChannelMatrix(effectiveMainMatrix(config)));
    if (model_ && player_->isReady()) {
        if (const std::optional<PlaylistItem> effective = effectiveSettings())
            player_->setChannelTrimGains(formatInputGains(maskedChannelGains(
                effective->settings.channelTrimTenthsDb, effective->settings.audioChannelMask, config.multichannel)));
    }
    refreshAudioChannels();
    if (pflOutput_ && quint32(config.pflChannelOffset) != pflChannelOffset_) {
        pflChannelOffset_ = quint32(config.pflChannelOffset);
        pflOutput_->restart();
    }
}
