#include "controller/midicontrol.h"

#include "edit/widgets/editpanel.h"
#include "midi/midicontrolinput.h"
#include "operations/widgets/controllershortcuts.h"
#include "playout/widgets/programpanel.h"

#include <cmath>

MidiControl::MidiControl(Services services) : services_(std::move(services))
{
    input_ = std::make_unique<plovis::MidiControlInput>(
        services_.operations, [this](const QString& actionId) { triggerMidiAction(actionId); });
    input_->setVolumeProvider([this](const QString& actionId) { return midiVolumeLevel(actionId); });
}

MidiControl::~MidiControl()
{
    stop();
}

void MidiControl::reloadSettings()
{
    if (input_)
        input_->reloadSettings();
}

void MidiControl::setSettingsMode(bool on)
{
    if (input_)
        input_->setSettingsMode(on);
}

void MidiControl::stop()
{
    if (input_)
        input_->shutdown();
}

void MidiControl::triggerMidiAction(const QString& actionId)
{
    if (services_.shutdownStarted && services_.shutdownStarted())
        return;
    if (ControllerShortcuts* shortcuts = services_.shortcuts ? services_.shortcuts() : nullptr)
        shortcuts->trigger(actionId, "MIDI");
}

int MidiControl::midiVolumeLevel(const QString& actionId) const
{
    if (actionId == QLatin1String("SetEditVolume"))
        return services_.editPanel ? services_.editPanel->nominalFaderValue() : -960;
    // A panel that is gone reads as off: nothing is picked up against a stale level.
    ProgramPanel* panel = services_.programPanel.data();
    if (!panel)
        return -960;
    const double gain = actionId == QLatin1String("SetItemVolume") ? panel->itemGain() : panel->masterGain();
    if (!(gain > 0.0) || !std::isfinite(gain))
        return -960;
    return static_cast<int>(std::lround(200.0 * std::log10(gain)));
}
