/*
 * Hands the ON AIR panel's audio calls unchanged to one ProgramAudioStrip and passes its answers
 * straight back; nothing is converted, clamped or cached here, so ranges and units are the
 * strip's. The calls share only the audioStrip pointer, which they follow without a check: it is
 * null until the panel sets it, so even a getter must wait for that.
 */
#include "playout/widgets/programpanelaudio.h"

#include "playout/widgets/programaudiostrip.h"

int ProgramPanelAudio::itemFaderValue() const { return audioStrip->itemFaderValue(); }

int ProgramPanelAudio::masterFaderValue() const { return audioStrip->masterFaderValue(); }

double ProgramPanelAudio::itemGain() const { return audioStrip->itemGain(); }

double ProgramPanelAudio::masterGain() const { return audioStrip->masterGain(); }

bool ProgramPanelAudio::isItemMuted() const { return audioStrip->isItemMuted(); }

bool ProgramPanelAudio::isMasterFaderAtMinimum() const { return audioStrip->isMasterFaderAtMinimum(); }

int ProgramPanelAudio::itemDelayFrames() const { return audioStrip->itemDelayFrames(); }

double ProgramPanelAudio::setItemFaderValue(int value) { return audioStrip->setItemFaderValue(value); }

// Takes a fraction where setItemFaderValue() takes a fader position; the two do not share a unit,
// so tenths of a dB must not be passed here.
void ProgramPanelAudio::applyItemFadeLevel(double fraction) { audioStrip->applyItemFadeLevel(fraction); }

void ProgramPanelAudio::setItemDelayFrames(int frames) { audioStrip->setItemDelayFrames(frames); }

void ProgramPanelAudio::setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted)
{
    audioStrip->setMasterMuteState(explicitlyMuted, effectivelyMuted);
}

void ProgramPanelAudio::setMasterLimiter(bool enabled, double ceilingDb)
{
    audioStrip->setMasterLimiter(enabled, ceilingDb);
}

void ProgramPanelAudio::setLimiterActive(bool limiting) { audioStrip->setLimiterActive(limiting); }

bool ProgramPanelAudio::setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                           double rmsRightDb)
{
    // The result has to reach the caller: dropping it would leave a meter that still moves without
    // its next call.
    return audioStrip->setItemMeterLevels(peakLeftDb, peakRightDb, clip, rmsLeftDb, rmsRightDb);
}

bool ProgramPanelAudio::setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                             double rmsRightDb)
{
    return audioStrip->setMasterMeterLevels(peakLeftDb, peakRightDb, clip, rmsLeftDb, rmsRightDb);
}

void ProgramPanelAudio::setMeterLoudness(double itemLoudness, double masterLoudness)
{
    audioStrip->setMeterLoudness(itemLoudness, masterLoudness);
}

void ProgramPanelAudio::resetMeters() { audioStrip->resetMeters(); }

void ProgramPanelAudio::setInputSignal(bool active, bool clipped) { audioStrip->setInputSignal(active, clipped); }

double ProgramPanelAudio::masterClipCeiling() const { return audioStrip->masterClipCeiling(); }
