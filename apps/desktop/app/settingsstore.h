#pragma once

// The one per-user settings file ("user.ini") and the application identity that decides
// every per-user folder. Every access opens its own short-lived store; nothing is cached.

#include "platform/files/filereplacement.h"

#include <QString>
#include <QTimeZone>

#include <memory>

class QSettings;
class QVariant;

// The settings file is read only when it is a regular file of at most this size.
inline constexpr qint64 kSettingsFileMaxBytes = 16 * 1024 * 1024;

// True when "orvane-distribution.txt" in the directory holds exactly "Orvane" once white
// space is trimmed at both ends (no byte-order mark, case-sensitive). The file is read
// bounded: a marker larger than a few bytes is never "Orvane". A marker that is not a regular
// file (a FIFO, a device, a link to one) is not read; `problem` (may be null) then names it.
bool isReleaseDistribution(const QString& directory, QString* problem = nullptr);

// Why the distribution marker beside the executable was not read at the last
// appDataFolderName() call ("<path>: <reason>"); empty when it was read or is missing.
QString distributionMarkerProblem();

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

// Why the settings file cannot be used ("<path>: <reason>"): it exists but is not a regular
// file (also through a link) or is larger than kSettingsFileMaxBytes. Empty when it can be used.
QString settingsFileProblem();

// Puts the last complete settings file back when the one at the path was cut short by a write
// that failed unseen (Qt's store reports no error when the last part of its file does not reach
// the disk): shorter than the last complete one, without its last line feed or empty, on a volume
// without room for the complete one. A second name "<path>.kept" holds each complete file until
// the next one replaces it; behind a link both live where the link leads, and the link stays.
// True when it put a file back. Any thread.
bool restoreCutShortSettingsFile(const QString& path,
                                 const plovis::platform::VolumeCalls& volume = plovis::platform::systemVolumeCalls());

// A new INI store on settingsFilePath(); the caller owns it for one read or one write. When
// settingsFileProblem() is not empty the store has no file: reads give the defaults and writes
// fail, so the file is neither read nor written over. A cut-short file is put back first.
std::unique_ptr<QSettings> openSettingsFile();

// The time zone of the time setting ("time/timeZone", "Asia/Tokyo" unless stored); the system's
// for an unknown id.
QTimeZone timeSettingZone();

// Writes the store through: true only when it reports no error and its file was not cut short
// (the last complete file is back then, and the write is lost). A status alone passes such a write.
bool syncSettingsChecked(QSettings& settings);

// Status-tested write: set, sync, true only when the store reports no error afterwards.
bool writeSettingChecked(const QString& key, const QVariant& value);

// Guarded write with roll-back: refuses an unusable store, writes, and on a failed sync puts
// the previous value back (or removes the key when it had none). True only when written.
bool writeSettingGuarded(const QString& key, const QVariant& value);
