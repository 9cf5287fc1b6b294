#include "edit/session/editsessionaudio.h"

#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"
#include "edit/player/editplayer.h"
#include "edit/session/editsessionsettings.h"
#include "edit/widgets/editpanel.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "playlist/playlistmodel.h"

#include <algorithm>

namespace {

constexpr int kTrimMinTenthsDb = -600;
constexpr int kTrimMaxTenthsDb = 120;
constexpr qint64 kSignalHoldMs = 250;
constexpr qint64 kClipHoldMs = 500;

} // namespace

EditSessionAudio::EditSessionAudio(const EditSessionContext& context_, EditSessionSettings& settings_,
                                   std::function<void()> updatePanel_, QObject* outputParent,
                                   const QString& pflProgram)
    : context(context_)
    , settings(settings_)
    , updatePanel(std::move(updatePanel_))
{
    pflChannelOffset = quint32(loadAudioRouting().pflChannelOffset);
    output = new plovis::EditPflOutput(context.player.pflFeed(), outputParent, pflProgram);
}

// --- PFL and routing -------------------------------------------------------------------------

void EditSessionAudio::refreshPflButton(bool listening)
{
    if (!context.panel || !output)
        return;
    // The state's text ID, so that the panel shows it in a new language without a state change.
    context.panel->setPflState(listening, output->canListen() || output->deviceId().isEmpty(),
                               LocalizedText(output->stateKey().toLatin1().constData()));
}

void EditSessionAudio::setPflEnabled(bool enabled)
{
    if (!context.clip.shuttingDown && output)
        output->setEnabled(enabled);
}

void EditSessionAudio::setPflDeviceId(const QString& deviceId)
{
    if (!context.clip.shuttingDown && output)
        output->setDeviceId(deviceId);
}

void EditSessionAudio::applyAudioRouting(const plovis::AudioRoutingConfig& config)
{
    EditPlayer& player = context.player;
    player.setDownmixMatrix(formatChannelMatrix(effectiveMainMatrix(config)));
    if (context.model && player.isReady()) {
        if (const std::optional<PlaylistItem> effective = settings.effective())
            player.setChannelTrimGains(formatInputGains(maskedChannelGains(
                effective->settings.channelTrimTenthsDb, effective->settings.audioChannelMask, config.multichannel)));
    }
    refreshAudioChannels();
    if (output && quint32(config.pflChannelOffset) != pflChannelOffset) {
        pflChannelOffset = quint32(config.pflChannelOffset);
        output->restart();
    }
}

// --- Channels and trims ----------------------------------------------------------------------

void EditSessionAudio::setAudioChannelEnabled(int channel, bool enabled)
{
    EditPlayer& player = context.player;
    if (!context.model || channel < 0 || channel > 15)
        return;
    const std::optional<PlaylistItem> effective = settings.effective();
    if (effective && player.isReady() && !context.isEditLocked()) {
        std::uint16_t mask = effectiveChannelMask(effective->settings.audioChannelMask, loadAudioRouting().multichannel);
        const auto apply = [&mask, enabled](int bit) {
            mask = enabled ? std::uint16_t(mask | (1u << bit)) : std::uint16_t(mask & ~(1u << bit));
        };
        apply(channel);
        if (channel == 0 && player.sourceChannelCount() == 1)
            apply(1);
        PlaylistItemSettings staged = effective->settings;
        staged.audioChannelMask = int(mask);
        if (settings.stage(staged))
            player.setChannelTrimGains(
                formatInputGains(itemChannelGains(staged.channelTrimTenthsDb, staged.audioChannelMask)));
    }
    refreshAudioChannels();
}

bool EditSessionAudio::setChannelTrim(int channel, int tenthsDb)
{
    PlaylistModel* model = context.model;
    EditPlayer& player = context.player;
    const quint64 itemId = context.clip.itemId;
    if (!context.panel || !model || channel < 0 || channel > 15)
        return false;
    std::optional<PlaylistItem> stored = model->item(itemId);
    if (!stored || !player.isReady() || model->isItemSettingsLocked(itemId)) {
        updatePanel();
        return false;
    }
    PlaylistItemSettings trimmed = stored->settings;
    trimmed.channelTrimTenthsDb[std::size_t(channel)] = std::clamp(tenthsDb, kTrimMinTenthsDb, kTrimMaxTenthsDb);
    const bool accepted = model->setItemSettings(itemId, trimmed);
    if (accepted)
        player.setChannelTrimGains(
            formatInputGains(itemChannelGains(trimmed.channelTrimTenthsDb, trimmed.audioChannelMask)));
    updatePanel();
    return accepted;
}

QList<int> EditSessionAudio::channelTrims() const
{
    QList<int> trims;
    if (const std::optional<PlaylistItem> effective = context.model ? settings.effective() : std::nullopt;
        effective && context.player.isReady())
        trims = QList<int>(effective->settings.channelTrimTenthsDb.begin(), effective->settings.channelTrimTenthsDb.end());
    return trims;
}

bool EditSessionAudio::channelTrimsEditable() const
{
    const quint64 itemId = context.clip.itemId;
    return context.model && context.player.isReady() && itemId != 0 && !context.model->isItemSettingsLocked(itemId);
}

std::array<double, 16> EditSessionAudio::channelPeaksDb() const
{
    return context.player.channelLevels();
}

int EditSessionAudio::sourceChannels() const
{
    return context.player.sourceChannelCount();
}

void EditSessionAudio::refreshAudioChannels()
{
    EditPanel* panel = context.panel;
    if (!panel)
        return;
    const std::optional<PlaylistItem> effective =
        context.model && context.clip.itemId != 0 ? settings.effective() : std::optional<PlaylistItem>();
    const bool ready = context.player.isReady();
    const int channels = effective && ready ? context.player.sourceChannelCount() : 0;
    shownSourceChannels = channels;
    const int mask =
        effective ? int(effectiveChannelMask(effective->settings.audioChannelMask, loadAudioRouting().multichannel)) : 0;
    const bool editable = ready && effective && channels > 0 && !context.isEditLocked();
    panel->setAudioChannels(channels, mask, editable);
}

bool EditSessionAudio::sourceChannelsChanged() const
{
    return context.player.sourceChannelCount() != shownSourceChannels;
}

// --- Meters ----------------------------------------------------------------------------------

void EditSessionAudio::updateInputSignal(const EditMeterLevels& levels)
{
    if (!context.panel)
        return;
    if (!meterClockStartMs)
        meterClockStartMs = context.nowMs();
    const qint64 now = context.nowMs() - *meterClockStartMs;
    if (std::max(levels.peakLeftDb, levels.peakRightDb) > -60.0)
        signalHoldUntil = now + kSignalHoldMs;
    if (levels.clipped)
        clipHoldUntil = now + kClipHoldMs;
    context.panel->setInputSignal(now < signalHoldUntil, now < clipHoldUntil);
}

void EditSessionAudio::resetMeters()
{
    signalHoldUntil = 0;
    clipHoldUntil = 0;
    if (context.panel)
        context.panel->resetMeters();
}
