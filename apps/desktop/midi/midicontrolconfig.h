#pragma once

// The "midi/control" settings value: whether MIDI control is on, the chosen input device and
// the binding of each action to a note or controller on one channel. Stored as the settings
// store's variant map, read back as a JSON object, migrated, then checked as a whole: a value
// that fails is replaced by the defaults as a whole. Plain functions; the action ids come from
// the controller action catalogue.

#include <QJsonObject>
#include <QString>

class QSettings;

inline constexpr char kMidiControlSettingsKey[] = "midi/control";

// {"enabled": false, "device": "", "bindings": {}}
QJsonObject defaultMidiControlConfig();
// The config with its bindings migrated (legacy and retired ids dropped, old volume ranges
// widened, "scale": "fader" added to volume bindings); other members untouched; a config whose
// "bindings" is not an object comes back unchanged.
QJsonObject normalizeMidiBindings(const QJsonObject& config);
// "" when acceptable; "configuration" for a wrong top level; the id of the first bad binding;
// "<id> / <earlier id>" for two bindings on the same input.
QString normalizeMidiControlConfig(const QJsonObject& config);
// The stored value, migrated; the defaults when it is missing or fails the check. Never writes.
QJsonObject loadMidiControlSettings(QSettings& settings);
