#pragma once

// Controller values of volume bindings become levels (tenths of a dB, -960 off, 60 = +6 dB):
// absolute positions along the on-screen fader law, so a hardware fader and the screen fader
// line up, with an optional pickup that waits until the control has caught the current level;
// relative controllers move the level by 1 dB a step. GUI thread, within the MIDI dispatch.

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

struct MidiPickupState {
    bool pickedUp = false;
    std::optional<int> lastPosition;
    std::optional<int> lastOutput;
};
using MidiPickupStates = QHash<QString, MidiPickupState>;

// The step 0..127 of a level on a travel minimum..maximum: 0 for off, 1..127 along the fader law.
int volumeToMidiStep(int level, int minimum, int maximum);
// The level for a controller value 0..127 of the binding, or none (nothing to execute: a zero
// relative step, or a pickup still waiting). rangeMinimum/rangeMaximum are the lowest and
// highest value an absolute controller sent since the last drain, -1 without a range.
std::optional<int> midiValueToVolume(MidiPickupStates& states, const QString& actionId, int value,
                                     const QJsonObject& binding, int currentLevel, int rangeMinimum,
                                     int rangeMaximum);
