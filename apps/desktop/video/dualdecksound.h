#pragma once

// The sound side of the ON AIR engine that is not the pipeline itself: the level tap that
// follows the ON AIR deck, the decks' 16-channel bus meters, loudness, and the master and item
// delays. Owned by DualDeckEngine and told the ON AIR audio output (which the engine owns) at
// construction. GUI thread, except handleLevelMessage (streaming threads; it touches only the
// tap and the bus meters, which lock).

#include "video/deckleveltap.h"
#include "video/dualdeckbackend.h"

#include "audio/programaudiooutput.h"

#include <cstdint>

class DualDeckSound
{
public:
    explicit DualDeckSound(ProgramAudioOutput& output);
    DualDeckSound(const DualDeckSound&) = delete;
    DualDeckSound& operator=(const DualDeckSound&) = delete;

    // A "level" message: the decks' bus meters go to the bus levels, the rest to the tap.
    void handleLevelMessage(GstMessage* message, const GstStructure* structure);
    DeckLevelTap& levelTap() { return tap; }

    void setMasterDelay(int frames);
    // deck 0 or 1.
    void setItemDelay(int deck, int frames);
    // The master delay plus the item delay of deck (none for another value), in frames.
    int delayFrames(int deck) const;

    LoudnessReading loudness(int onAirDeck) const;
    ChannelLevels channelLevels(int deck) const;
    // deckTimeNs: the ON AIR deck's running time (-1 unknown).
    AudioLevelSnapshot pollLevels(std::int64_t deckTimeNs);

private:
    ProgramAudioOutput& audio;
    DeckLevelTap tap;
    DeckBusLevels busLevels;
    int masterDelayFrames = 0;
    int itemDelayFrames[2] = {0, 0};
};
