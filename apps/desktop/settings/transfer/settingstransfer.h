#pragma once

// The transferable settings: one fixed table of keys with their defaults, the snapshot of their
// current values, the check of a snapshot and the one apply path. Every writer that stores one
// of the object-valued keys (Stream Deck, MIDI, shortcuts) or the background colour takes a
// snapshot, replaces its own key and applies the whole object, so a save rewrites every
// transferable key. Keys outside the table (audio routing, sync) are never read or touched; the
// one exception is the switcher's sealed passwords: a password in an incoming switcher profile is
// sealed there (or dropped, with a log line, when sealing fails) and never stored in the
// profiles map. GUI thread.

#include "app/localizedtext.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class QSettings;

// Key (group/name) to default; the JSON type of the default is the key's type in a snapshot.
const QJsonObject& settingsTransferKeys();
// Retired keys: dropped from incoming objects and removed from the store by an apply.
bool isExcludedFromTransfer(const QString& key);
// Removes every transferable and retired key and "player/fadeToBackground"; does not sync.
void removeTransferManagedKeys(QSettings& settings);

// The current value of every transferable key, the default where the store has none. Never writes.
QJsonObject settingsSnapshot(QSettings& settings);
// Why a settings object was refused: the member, the operator's text naming it and the reason,
// and the same reason in English for the log.
struct SettingsRefusal
{
    QString key;
    LocalizedText message;
    QString detail;
};

// True when every member is a transferable key of the right type that passes its own rule.
bool validateSettingsSnapshot(const QJsonObject& snapshot);
// The first member, in member order, that breaks its rule; none when the object is valid.
std::optional<SettingsRefusal> settingsSnapshotRefusal(const QJsonObject& snapshot);
bool validateTestPatternEntries(const QJsonValue& value);
// Replaces every managed key by the members of the checked copy of `incoming`. False without
// writing for an invalid copy or an unusable store; false with the previous values put back
// when the store reports an error after the write.
bool applySettingsSnapshot(QSettings& settings, const QJsonObject& incoming);
// The same; a member that breaks its rule is described in `refused` (when given).
bool applySettingsSnapshot(QSettings& settings, const QJsonObject& incoming, SettingsRefusal* refused);

// Tests: consulted after the write's sync; returning true makes that sync count as failed.
void setSettingsApplyFaultForTests(std::function<bool()> fault);
