#include "playout/onairaudio.h"

#include "audio/audioroutingconfig.h"
#include "gst/audio/kernels/channelroutingtext.h"
#include "playlist/playlistmodel.h"
#include "playout/playoutbackend.h"

#include <array>

namespace {

QString channelGainsText(const PlaylistItemSettings& settings)
{
    std::array<int, 16> trims{};
    for (int i = 0; i < 16; ++i)
        trims[std::size_t(i)] = settings.channelTrimTenthsDb[std::size_t(i)];
    return formatInputGains(itemChannelGains(trims, settings.audioChannelMask));
}

} // namespace

OnAirAudio::OnAirAudio(const PlayoutContext& context_)
    : context(context_)
    , programAudio(context_.backend.engine())
    , audioController(context_.panel->createAudioController(&programAudio))
{
}

void OnAirAudio::prepareCue(const PlaylistItemSettings& settings)
{
    context.backend.setCueItemDelay(settings.nominalAudioDelayFrames);
    context.backend.setCueChannelMatrix(channelGainsText(settings));
}

void OnAirAudio::showTakenClip(const PlaylistItemSettings& settings)
{
    if (context.panel) {
        context.panel->setItemFaderValue(settings.nominalVolumeTenthsDb);
        context.panel->setItemDelayFrames(settings.nominalAudioDelayFrames);
    }
    shown = ShownClipAudio{settings.nominalVolumeTenthsDb, settings.nominalAudioDelayFrames};
}

void OnAirAudio::clearShownClip()
{
    if (context.panel) {
        context.panel->setItemFaderValue(0);
        context.panel->setItemDelayFrames(0);
    }
    shown.reset();
}

void OnAirAudio::applySettings(const PlaylistItemSettings& settings)
{
    if (!context.panel || !shown)
        return;
    if (settings.nominalVolumeTenthsDb != shown->nominalVolume) {
        shown->nominalVolume = settings.nominalVolumeTenthsDb;
        context.panel->setItemFaderValue(settings.nominalVolumeTenthsDb);
    }
    if (settings.nominalAudioDelayFrames != shown->delayFrames) {
        shown->delayFrames = settings.nominalAudioDelayFrames;
        context.panel->setItemDelayFrames(settings.nominalAudioDelayFrames);
        context.backend.setOnAirItemDelay(settings.nominalAudioDelayFrames);
    }
}

void OnAirAudio::applyChannelMatrix()
{
    const DeckClipSnapshot* loaded = context.onAir.clip.loadedClip();
    if (!loaded || !context.model)
        return;
    if (const auto item = context.model->item(loaded->id))
        context.backend.setOnAirChannelMatrix(channelGainsText(item->settings));
}
