#pragma once

// The ON AIR audio calls of the dual-deck backend that the ON AIR audio controller uses: the
// level and loudness readings and the panel's faders, mutes and delays. DualDeckBackend
// implements them over its ON AIR audio output; tests use a fake. GUI thread; the readings are
// synchronous and take the backend's own locks.

// One stereo reading in dBFS, -60 being the floor.
struct StereoLevelReading
{
    double peakLeftDb = -60.0;
    double peakRightDb = -60.0;
    double rmsLeftDb = -60.0;
    double rmsRightDb = -60.0;
    bool clipped = false;

    // All five values equal; a NaN makes two readings unequal.
    bool operator==(const StereoLevelReading&) const = default;
};

// The ON AIR deck's own input level, its item level in the ON AIR audio pipeline and the
// master level.
struct AudioLevelSnapshot
{
    StereoLevelReading deckInput;
    StereoLevelReading item;
    StereoLevelReading master;
};

// Momentary loudness of the ON AIR item and of the program, LUFS; -70 when missing.
struct LoudnessReading
{
    double itemLufs = -70.0;
    double programLufs = -70.0;
};

class ProgramAudioBackend
{
public:
    virtual ~ProgramAudioBackend() = default;

    virtual AudioLevelSnapshot pollAudioLevels() = 0;
    virtual LoudnessReading loudness() = 0;
    virtual void setOnAirItemDelay(int frames) = 0;
    virtual void setMasterDelay(int frames) = 0;
    // Linear gains.
    virtual void setMasterVolume(double linearGain) = 0;
    virtual void setItemVolume(double linearGain) = 0;
    virtual void setMasterMuted(bool muted) = 0;
};
