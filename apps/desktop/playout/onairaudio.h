#pragma once

// OnAirAudio: the sound of the clip ON AIR as the playout controller drives it. It holds the
// ON AIR audio controller (meters and the strip's faders over the engine's program sound, built
// by the panel over its audio strip), puts a clip's own level, delay and channel gains on the
// deck at TAKE and keeps them following the clip's settings while it stays ON AIR. Created and
// owned by ProgramPlayoutController after the context, which must hold the panel; GUI thread
// only.

#include "audio/onair/programaudiocontroller.h"
#include "playout/playoutcontext.h"
#include "video/dualdeckprogramaudio.h"

#include <memory>
#include <optional>

struct PlaylistItemSettings;

class OnAirAudio
{
public:
    explicit OnAirAudio(const PlayoutContext& context);

    OnAirAudio(const OnAirAudio&) = delete;
    OnAirAudio& operator=(const OnAirAudio&) = delete;

    ProgramAudioController& controller() { return *audioController; }
    void setMetering(bool on) { audioController->setMetering(on); }

    // Before the decks switch: the delay and channel gains of the clip about to go ON AIR.
    void prepareCue(const PlaylistItemSettings& settings);
    // After the TAKE: the clip's level and delay shown on the CLIP fader and delay control.
    void showTakenClip(const PlaylistItemSettings& settings);
    // OFF AIR: the CLIP column back at 0, nothing shown.
    void clearShownClip();
    // The ON AIR clip's settings changed: only a level or delay that differs from the shown one
    // moves the strip (and the deck's delay).
    void applySettings(const PlaylistItemSettings& settings);
    void applyChannelMatrix();

private:
    struct ShownClipAudio
    {
        int nominalVolume = 0;
        int delayFrames = 0;
    };

    PlayoutContext context;
    DualDeckProgramAudio programAudio;
    std::unique_ptr<ProgramAudioController> audioController;
    std::optional<ShownClipAudio> shown;
};
