#pragma once

// ProgramPanelAudio: the audio strip's calls of the ON AIR panel. ProgramPanel inherits them, so
// the ON AIR audio controller, the fades and the master clip limit keep talking to the panel;
// each call hands on to the panel's ProgramAudioStrip, which the panel creates as its child
// before any call can come. The strip's signals stay the panel's own. GUI thread only.

class ProgramAudioStrip;

class ProgramPanelAudio
{
public:
    // The audio strip: faders (tenths of a dB), gains, delays, mutes, limiter and meters.
    int itemFaderValue() const;
    int masterFaderValue() const;
    // 0.0 while CLIP MUTE is on.
    double itemGain() const;
    double masterGain() const;
    bool isItemMuted() const;
    bool isMasterFaderAtMinimum() const;
    int itemDelayFrames() const;
    // Sets the CLIP fader as the clip's own level; answers its linear gain.
    double setItemFaderValue(int value);
    // A fraction of the clip's own level, unless the operator moved the CLIP fader since.
    void applyItemFadeLevel(double fraction);
    void setItemDelayFrames(int frames);
    void setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted);
    void setMasterLimiter(bool enabled, double ceilingDb);
    void setLimiterActive(bool limiting);
    // True while the meter still moves and wants another call.
    bool setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb, double rmsRightDb);
    bool setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb, double rmsRightDb);
    void setMeterLoudness(double itemLoudness, double masterLoudness);
    void resetMeters();
    void setInputSignal(bool active, bool clipped);
    double masterClipCeiling() const;

protected:
    ProgramPanelAudio() = default;
    ~ProgramPanelAudio() = default;
    ProgramPanelAudio(const ProgramPanelAudio&) = delete;
    ProgramPanelAudio& operator=(const ProgramPanelAudio&) = delete;

    // Set once by the panel's constructor; owned by the panel as a child widget.
    ProgramAudioStrip* audioStrip = nullptr;
};
