#pragma once

// The dual-deck engine's ON AIR audio as the ON AIR audio controller reaches it. Not owning:
// the engine outlives the adapter. GUI thread only.

#include "audio/onair/programaudiobackend.h"

class DualDeckBackend;

class DualDeckProgramAudio final : public ProgramAudioBackend
{
public:
    explicit DualDeckProgramAudio(DualDeckBackend& engine) : engine_(engine) {}

    AudioLevelSnapshot pollAudioLevels() override;
    LoudnessReading loudness() override;
    void setOnAirItemDelay(int frames) override;
    void setMasterDelay(int frames) override;
    void setMasterVolume(double linearGain) override;
    void setItemVolume(double linearGain) override;
    void setMasterMuted(bool muted) override;

private:
    DualDeckBackend& engine_;
};
