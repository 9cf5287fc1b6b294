#include "video/dualdeckprogramaudio.h"

#include "video/dualdeckbackend.h"

AudioLevelSnapshot DualDeckProgramAudio::pollAudioLevels() { return engine_.pollAudioLevels(); }
LoudnessReading DualDeckProgramAudio::loudness() { return engine_.loudness(); }
void DualDeckProgramAudio::setOnAirItemDelay(int frames) { engine_.setOnAirItemDelay(frames); }
void DualDeckProgramAudio::setMasterDelay(int frames) { engine_.setMasterDelay(frames); }
void DualDeckProgramAudio::setMasterVolume(double linearGain) { engine_.setMasterVolume(linearGain); }
void DualDeckProgramAudio::setItemVolume(double linearGain) { engine_.setItemVolume(linearGain); }
void DualDeckProgramAudio::setMasterMuted(bool muted) { engine_.setMasterMuted(muted); }
