#include "audio/onair/programaudiocontroller.h"

#include "audiolevels/leveldisplaynotifier.h"
#include "audiolevels/leveldisplaysettings.h"

#include <algorithm>
#include <chrono>

namespace {

qint64 steadyClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProgramAudioController::ProgramAudioController(ProgramAudioBackend* audioBackend, QObject* panelObject,
                                               PanelCalls panelCalls, QObject* parent, Clock clockMs)
    : QObject(parent)
    , backend(audioBackend)
    , panel(panelObject)
    , calls(std::move(panelCalls))
    , clock(clockMs ? std::move(clockMs) : Clock(&steadyClockMs))
{
    pollTimer.setObjectName(QStringLiteral("programAudioPollTimer"));
    pollTimer.setTimerType(Qt::PreciseTimer);
    pollTimer.setInterval(kPollIntervalMs);
}

void ProgramAudioController::finishConstruction()
{
    if (panel) {
        backend->setItemVolume(calls.itemGain());
        backend->setMasterVolume(calls.masterGain());
    }
    backend->setMasterMuted(false);
    refreshMasterButtons();
    resetMeters();
}

void ProgramAudioController::setMetering(bool on)
{
    if (!on) {
        resetMeters();
        return;
    }
    if (!pollTimer.isActive())
        pollTimer.start();
}

void ProgramAudioController::resetMeters()
{
    pollTimer.stop();
    lastDeckInput = StereoLevelReading();
    lastItem = StereoLevelReading();
    lastMaster = StereoLevelReading();
    signalHoldUntilMs = 0;
    clipHoldUntilMs = 0;
    firstPollDone = false;
    indicatorRefresh = false;
    itemMeterRefresh = false;
    masterMeterRefresh = false;
    indicatorsPushed = false;
    clipShown = false;
    signalShown = false;
    if (panel)
        calls.resetMeters();
}

void ProgramAudioController::poll()
{
    if (!panel) {
        pollTimer.stop();
        return;
    }
    const AudioLevelSnapshot snapshot = backend->pollAudioLevels();
    if (!firstPollDone || indicatorRefresh || !(snapshot.deckInput == lastDeckInput))
        indicatorRefresh = updateIndicators(snapshot.deckInput);
    // A receiver may have deleted the panel meanwhile.
    if (panel && (!firstPollDone || itemMeterRefresh || !(snapshot.item == lastItem)))
        itemMeterRefresh = calls.setItemMeterLevels(snapshot.item);
    if (panel && (!firstPollDone || masterMeterRefresh || !(snapshot.master == lastMaster)))
        masterMeterRefresh = calls.setMasterMeterLevels(snapshot.master);
    if (panel && plovis::LevelDisplayNotifier::instance().settings().unit == MeterUnitLoudness) {
        const qint64 now = clock();
        if (!loudnessReadMs || now - *loudnessReadMs >= kLoudnessIntervalMs) {
            loudnessReadMs = now;
            const LoudnessReading reading = backend->loudness();
            calls.setMeterLoudness(reading.itemLufs, reading.programLufs);
        }
    }
    lastDeckInput = snapshot.deckInput;
    lastItem = snapshot.item;
    lastMaster = snapshot.master;
    firstPollDone = true;
}

bool ProgramAudioController::updateIndicators(const StereoLevelReading& reading)
{
    if (!panel)
        return false;
    if (!holdStartMs)
        holdStartMs = clock();
    const qint64 now = clock() - *holdStartMs;
    if (std::max(reading.peakLeftDb, reading.peakRightDb) > -60.0)
        signalHoldUntilMs = now + kSignalHoldMs;
    if (reading.clipped)
        clipHoldUntilMs = now + kClipHoldMs;
    const bool clipOn = now < clipHoldUntilMs;
    const bool signalOn = now < signalHoldUntilMs;
    if (!indicatorsPushed || clipOn != clipShown || signalOn != signalShown) {
        indicatorsPushed = true;
        clipShown = clipOn;
        signalShown = signalOn;
        calls.setInputSignal(signalOn, clipOn);
    }
    return clipOn || signalOn;
}

void ProgramAudioController::handleMasterVolumeChanged(double linearGain)
{
    backend->setMasterVolume(linearGain);
    refreshMasterButtons();
}

void ProgramAudioController::applyItemVolume()
{
    if (panel)
        backend->setItemVolume(calls.itemGain());
}

void ProgramAudioController::handleMasterMuteChanged(bool muted)
{
    masterMuted = muted;
    backend->setMasterMuted(muted);
    refreshMasterButtons();
}

void ProgramAudioController::refreshMasterButtons()
{
    if (panel)
        calls.setMasterMuteState(masterMuted, masterMuted || calls.isMasterFaderAtMinimum());
}
