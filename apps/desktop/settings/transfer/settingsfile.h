#pragma once

// The settings export file: one JSON object {"format": "plovis-settings", "version": 1,
// "settings": <snapshot>}. The writer commits atomically, so a failed export leaves an existing
// file as it was; the reader takes at most 4 MiB and applies the "settings" object through
// applySettingsSnapshot, so a rejected file leaves the store untouched. Neither shows a message.
// GUI thread.

#include <QString>

class QSettings;
struct SettingsRefusal;

inline constexpr qint64 kSettingsExportMaxBytes = 4 * 1024 * 1024;

// False, with nothing written, when the snapshot is invalid or the store reports an error.
bool exportSettingsFile(QSettings& settings, const QString& path);
// False for anything but a regular file, an unreadable, oversized or malformed one, a wrong
// format or version, or a "settings" object the apply path refuses; a member it refuses is
// described in `refused` (when given).
bool importSettingsFile(QSettings& settings, const QString& path, SettingsRefusal* refused = nullptr);
