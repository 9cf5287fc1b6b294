#pragma once

// The "midi/control" settings value: whether MIDI control is on, the chosen input device and
// one binding (a note or a controller on one channel) per bound action. Stored as the settings
// store's variant map, read back as a JSON object, migrated, then checked as a whole: a value
// that fails is replaced by the defaults as a whole. Plain functions, any thread.

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>

class QSettings;

inline constexpr char kMidiSettingsKey[] = "midi/control";
inline constexpr int kMidiDeviceIdMaximum = 512;
inline constexpr int kMidiControllerCount = 2048;  // 16 channels x 128 controllers

enum class MidiControllerKind : std::uint8_t { Absolute = 0, Button = 1, Relative = 2 };
using MidiControllerKinds = std::array<MidiControllerKind, kMidiControllerCount>;

// {"enabled": false, "device": "", "bindings": {}}
QJsonObject defaultMidiControlConfig();
// "type/channel/number", e.g. "cc/1/7".
QString midiBindingKey(const QString& type, int channel, int number);
// True for the five controller modes.
bool isMidiControllerMode(const QString& mode);
// The signed step count of a relative controller value, 0 for "absolute" or an unknown mode.
int midiRelativeSteps(const QString& mode, int value);
// Older contents brought up to date: dropped and retired ids removed, volume bindings without a
// "scale" moved to the fader law. A config whose "bindings" is not an object comes back as is.
QJsonObject normalizeMidiBindings(const QJsonObject& config);
// "" when acceptable, else "configuration", the first bad binding's id, or "B / A" when binding
// B uses the same input as the earlier binding A. Reports only the first problem.
QString normalizeMidiControlConfig(const QJsonObject& config);
// The stored value, migrated; the defaults when it is missing or fails the check (a warning
// with the check's text). Never writes.
QJsonObject loadMidiControlSettings(QSettings& settings);
// Index (channel - 1) x 128 + controller: Button for the "cc" binding of a button action,
// Relative for a volume binding in a relative mode, everything else Absolute.
MidiControllerKinds midiControllerKinds(const QJsonObject& config);
