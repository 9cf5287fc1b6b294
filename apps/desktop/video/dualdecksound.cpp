#include "video/dualdecksound.h"

#include "gst/audio/audio_channel_map.h"
#include "gst/audio/audio_loudness.h"

DualDeckSound::DualDeckSound(ProgramAudioOutput& output)
    : audio(output)
{
}

void DualDeckSound::handleLevelMessage(GstMessage* message, const GstStructure* structure)
{
    const char* source = GST_MESSAGE_SRC(message) ? GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) : nullptr;
    int deck = -1;
    if (g_strcmp0(source, "deck-a-bus-level") == 0)
        deck = 0;
    else if (g_strcmp0(source, "deck-b-bus-level") == 0)
        deck = 1;
    if (deck < 0) {
        tap.handleLevelMessage(message);
    } else {
        double peaks[16];
        if (readLevelPeaks16(structure, peaks) > 0)
            busLevels.store(deck, peaks, DeckBusLevels::Clock::now());
    }
}

void DualDeckSound::setMasterDelay(int frames)
{
    masterDelayFrames = frames;
    audio.setMasterDelayFrames(frames);
}

void DualDeckSound::setItemDelay(int deck, int frames)
{
    itemDelayFrames[deck] = frames;
    audio.setItemDelayFrames(deck, frames);
}

int DualDeckSound::delayFrames(int deck) const
{
    return masterDelayFrames + (deck == 0 || deck == 1 ? itemDelayFrames[deck] : 0);
}

LoudnessReading DualDeckSound::loudness(int onAirDeck) const
{
    GstElement* pipeline = audio.pipelineElement();
    LoudnessReading reading;
    reading.itemLufs = readMomentaryLoudness(pipeline, onAirDeck == 1 ? "deck-b-item-loudness"
                                                                      : "deck-a-item-loudness");
    reading.programLufs = readMomentaryLoudness(pipeline, "program-audio-loudness");
    return reading;
}

ChannelLevels DualDeckSound::channelLevels(int deck) const
{
    return busLevels.read(deck, DeckBusLevels::Clock::now());
}

AudioLevelSnapshot DualDeckSound::pollLevels(std::int64_t deckTimeNs)
{
    const std::int64_t programTime = elementRunningTimeNs(audio.pipelineElement());
    return tap.advance(deckTimeNs, programTime);
}
