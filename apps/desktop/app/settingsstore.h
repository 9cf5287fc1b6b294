#pragma once

// The one per-user settings file ("user.ini") and the application identity that decides
// every per-user folder. Every access opens its own short-lived store; nothing is cached.

#include <QString>

#include <memory>

class QSettings;
class QVariant;

// True when "orvane-distribution.txt" in the directory holds exactly "Orvane" once white
// space is trimmed at both ends (no byte-order mark, case-sensitive). The file is read
// bounded: a marker larger than a few bytes is never "Orvane".
bool isReleaseDistribution(const QString& directory);

// "Orvane" for a release distribution beside the executable, "Orvane-Dev" otherwise.
QString appDataFolderName();

// Empty organisation name and the application name appDataFolderName().
void configureApplicationIdentity();

// Absolute path of "user.ini" in the directory; empty for an empty directory.
QString userIniPath(const QString& directory);

// Sets the application property "plovis.settingsFile" from the writable application data location.
void setSettingsFileProperty();

// The property when set, else computed from the writable application data location.
QString settingsFilePath();

// A new INI store on settingsFilePath(); the caller owns it for one read or one write.
std::unique_ptr<QSettings> openSettingsFile();

// Status-tested write: set, sync, true only when the store reports no error afterwards.
bool writeSettingChecked(const QString& key, const QVariant& value);

// Guarded write with roll-back: refuses an unusable store, writes, and on a failed sync puts
// the previous value back (or removes the key when it had none). True only when written.
bool writeSettingGuarded(const QString& key, const QVariant& value);
