#pragma once

// The ON AIR audio calls of the dual-deck backend that the ON AIR audio controller uses: the
// level and loudness readings and the panel's faders, mutes and delays. DualDeckBackend
// answers them through DualDeckProgramAudio (video/); tests use a fake. GUI thread; the readings are
// synchronous and take the backend's own locks.

#include "audio/onair/programaudiolevels.h"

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
