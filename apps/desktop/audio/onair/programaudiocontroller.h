#pragma once

// ProgramAudioController connects the audio strip of the ON AIR panel to the dual-deck backend:
// the panel's item and master faders, mutes and delays go to the backend, and while metering is
// on a 16 ms timer reads the ON AIR levels and hands them to the item and master meters and the
// input signal indicator, and (only in the LUFS/LKFS unit, at most every 100 ms) the loudness.
// A meter is pushed only when its reading changed or it asked for another update.
//
// The playout controller holds it as a member object (no parent), created right after the
// backend, and switches metering with the ON AIR state. The backend is not owned and outlives
// the controller; the panel is watched and every use checks that it still exists. The panel is
// any QObject with these signals and calls:
//   signals itemDelayChanged(int), masterDelayChanged(int), masterVolumeChanged(double),
//           itemVolumeChanged(double), itemMuteChanged(bool), masterMuteChanged(bool);
//   double itemGain(), double masterGain(), bool isMasterFaderAtMinimum(),
//   bool setItemMeterLevels / setMasterMeterLevels(peakL, peakR, clipped, rmsL, rmsR),
//   setMeterLoudness(itemLufs, masterLufs), resetMeters(), setInputSignal(active, clipped),
//   setMasterMuteState(explicitlyMuted, effectivelyMuted).
// GUI thread only.

#include "audio/onair/programaudiobackend.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class ProgramAudioController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 16;
    static constexpr int kLoudnessIntervalMs = 100;
    static constexpr int kSignalHoldMs = 250;
    static constexpr int kClipHoldMs = 500;

    // Monotonic milliseconds for the holds and the loudness pace.
    using Clock = std::function<qint64()>;

    // clock: empty means the steady clock.
    template <class Panel>
    ProgramAudioController(ProgramAudioBackend* backend, Panel* panel, QObject* parent = nullptr, Clock clock = {});

    // On starts the poll unless it runs; off stops it and clears the meters (resetMeters).
    void setMetering(bool on);
    // Stops metering and clears the panel's meters and indicators.
    void resetMeters();
    // One meter tick (the timer's slot).
    void poll();
    bool isMetering() const { return pollTimer.isActive(); }

private:
    // What the controller calls on the panel; each use first checks panel.
    struct PanelCalls
    {
        std::function<double()> itemGain;
        std::function<double()> masterGain;
        std::function<bool()> isMasterFaderAtMinimum;
        std::function<bool(const StereoLevelReading&)> setItemMeterLevels;
        std::function<bool(const StereoLevelReading&)> setMasterMeterLevels;
        std::function<void(double itemLufs, double masterLufs)> setMeterLoudness;
        std::function<void()> resetMeters;
        std::function<void(bool active, bool clipped)> setInputSignal;
        std::function<void(bool explicitlyMuted, bool effectivelyMuted)> setMasterMuteState;
    };

    ProgramAudioController(ProgramAudioBackend* backend, QObject* panelObject, PanelCalls calls, QObject* parent,
                           Clock clock);
    template <class Panel>
    static PanelCalls callsOf(Panel* panel);
    // Brings the backend in line with the panel, then clears the meters.
    void finishConstruction();

    void handleMasterVolumeChanged(double linearGain);
    void applyItemVolume();
    void handleMasterMuteChanged(bool muted);
    bool updateIndicators(const StereoLevelReading& reading);
    void refreshMasterButtons();

    ProgramAudioBackend* backend = nullptr;
    QPointer<QObject> panel;
    PanelCalls calls;
    QTimer pollTimer{this};
    std::optional<qint64> loudnessReadMs; // when loudness was last read
    std::optional<qint64> holdStartMs;    // the hold clock's start (first indicator update)
    qint64 signalHoldUntilMs = 0;
    qint64 clipHoldUntilMs = 0;
    StereoLevelReading lastDeckInput;
    StereoLevelReading lastItem;
    StereoLevelReading lastMaster;
    bool firstPollDone = false;
    bool indicatorRefresh = false;
    bool itemMeterRefresh = false;
    bool masterMeterRefresh = false;
    bool indicatorsPushed = false;
    bool clipShown = false;
    bool signalShown = false;
    bool masterMuted = false;
    Clock clock;
};

template <class Panel>
ProgramAudioController::PanelCalls ProgramAudioController::callsOf(Panel* p)
{
    PanelCalls c;
    c.itemGain = [p] { return double(p->itemGain()); };
    c.masterGain = [p] { return double(p->masterGain()); };
    c.isMasterFaderAtMinimum = [p] { return bool(p->isMasterFaderAtMinimum()); };
    c.setItemMeterLevels = [p](const StereoLevelReading& r) {
        return bool(p->setItemMeterLevels(r.peakLeftDb, r.peakRightDb, r.clipped, r.rmsLeftDb, r.rmsRightDb));
    };
    c.setMasterMeterLevels = [p](const StereoLevelReading& r) {
        return bool(p->setMasterMeterLevels(r.peakLeftDb, r.peakRightDb, r.clipped, r.rmsLeftDb, r.rmsRightDb));
    };
    c.setMeterLoudness = [p](double itemLufs, double masterLufs) { p->setMeterLoudness(itemLufs, masterLufs); };
    c.resetMeters = [p] { p->resetMeters(); };
    c.setInputSignal = [p](bool active, bool clipped) { p->setInputSignal(active, clipped); };
    c.setMasterMuteState = [p](bool explicitlyMuted, bool effectivelyMuted) {
        p->setMasterMuteState(explicitlyMuted, effectivelyMuted);
    };
    return c;
}

template <class Panel>
ProgramAudioController::ProgramAudioController(ProgramAudioBackend* audioBackend, Panel* audioPanel, QObject* parent,
                                               Clock clockMs)
    : ProgramAudioController(audioBackend, audioPanel, audioPanel ? callsOf(audioPanel) : PanelCalls{}, parent,
                             std::move(clockMs))
{
    if (audioPanel) {
        connect(audioPanel, &Panel::itemDelayChanged, this, [this](int frames) { backend->setOnAirItemDelay(frames); });
        connect(audioPanel, &Panel::masterDelayChanged, this, [this](int frames) { backend->setMasterDelay(frames); });
        connect(audioPanel, &Panel::masterVolumeChanged, this, &ProgramAudioController::handleMasterVolumeChanged);
        connect(audioPanel, &Panel::itemVolumeChanged, this, [this](double) { applyItemVolume(); });
        connect(audioPanel, &Panel::itemMuteChanged, this, [this](bool) { applyItemVolume(); });
        connect(audioPanel, &Panel::masterMuteChanged, this, &ProgramAudioController::handleMasterMuteChanged);
    }
    connect(&pollTimer, &QTimer::timeout, this, &ProgramAudioController::poll);
    finishConstruction();
}
