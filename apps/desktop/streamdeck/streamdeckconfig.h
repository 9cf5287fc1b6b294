#pragma once

// The "streamDeck/control" settings value: whether control is on, the panel brightness and a
// layout of key pages (and dials on the plus) per family. Stored as the settings store's
// variant map, read back as a JSON object, migrated, then checked as a whole: a value that fails
// is replaced by the defaults as a whole, never repaired member by member. Plain functions, GUI
// thread; every action id list comes from the controller action catalogue.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

class QSettings;

inline constexpr char kStreamDeckSettingsKey[] = "streamDeck/control";

// {"enabled": false, "brightness": 70, "layouts": {}}
QJsonObject defaultStreamDeckConfig();
// {"pages": [[...], ...]} plus "dials" on the plus; {} for an unknown family number.
QJsonObject defaultStreamDeckLayout(int family);
// "None", "PagePrevious", "PageNext", then the bindable actions without the three volume ids.
QStringList streamDeckKeyActionIds();
// "None", "ItemVolume", "MasterVolume", "EditVolume".
QStringList streamDeckDialActionIds();
// A finite whole number within minimum..maximum.
bool isIntegerInRange(const QJsonValue& value, int minimum, int maximum);
// "" for a valid layout of the family, else the family's id.
QString normalizeStreamDeckLayout(int family, const QJsonValue& value);
// "" when valid, "configuration" for wrong top-level members, else the first bad family's name.
QString normalizeStreamDeckConfig(const QJsonObject& config);
// The migrated copy: texts of "enabled" and "brightness" turned into their types, retired ids
// into "None". Nothing else is changed.
QJsonObject normalizeImportedStreamDeckConfig(const QJsonObject& config);
// The stored value, migrated; the defaults when it is missing or fails the check (logged once
// per read with the check's text). Never writes.
QJsonObject readStreamDeckConfig(QSettings& settings);
// The layout a device of the family uses: the stored one when valid, else the default, with the
// default dials added where the family has dials and the layout none.
QJsonObject streamDeckLayoutFor(const QJsonObject& config, int family);
