#pragma once

// EditPlayerAudio: the EDIT sound chain's controls and meters. It holds the chain's level and
// nominal volume elements (found when the audio bin is built), reads the level messages the bus
// drains (per-channel peaks of "edit-bus-level", the stereo pairs before and after the nominal
// volume) and sets the channel trims, the downmix matrix, the nominal delay and volume. Part of
// EditPlayer's private state (editplayer_p.h), created with the player; GUI thread only.

#include "edit/player/editplayer.h"

#include <gst/gst.h>

#include <array>
#include <cstdint>

class EditPlayerAudio
{
public:
    explicit EditPlayerAudio(EditPlayer::Impl& core);

    EditPlayerAudio(const EditPlayerAudio&) = delete;
    EditPlayerAudio& operator=(const EditPlayerAudio&) = delete;

    // The three elements of the audio bin (new references, any may be null); true with all.
    bool attach(GstElement* inputLevel, GstElement* nominalVolume, GstElement* outputLevel);
    bool hasElements() const { return inputLevel && nominalVolume && outputLevel; }
    // Drops the references (only once the pipeline's stop was confirmed).
    void release();

    // One ELEMENT message of the bus while playing.
    void handleLevel(GstMessage* message);
    void resetMeters();

    // Per-channel peaks in dB, all -60 when the last update is over 300 ms old.
    std::array<double, 16> channelLevelsNow() const;
    EditMeterLevels inputLevels() const { return input; }
    EditMeterLevels outputLevels() const { return output; }
    double momentaryLoudness() const;

    bool setChannelTrimGains(const QString& gains);
    bool setDownmixMatrix(const QString& matrix);
    bool setNominalDelayFrames(int frames);
    bool setNominalVolume(double gain);
    int sourceChannelCount() const;

    // The steady clock in ns that dates the per-channel levels; null restores the real one.
    static void setSteadyClock(std::int64_t (*clock)());
    static std::int64_t steadyNanoseconds();

private:
    bool setChildProperty(const char* elementName, const char* property, const QString& value);

    EditPlayer::Impl& core;
    GstElement* inputLevel = nullptr;
    GstElement* nominalVolume = nullptr;
    GstElement* outputLevel = nullptr;
    qint64 channelLevelsTime = 0;  // steady ns of the last per-channel update
    std::array<double, 16> channelLevels{};
    EditMeterLevels input;
    EditMeterLevels output;
};
