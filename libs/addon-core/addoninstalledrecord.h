#pragma once

// The installed record (`AddonInstalledRecord`): one JSON file per add-on in the state folder
// (addonRecordFilePath) listing the installed package and the digest of every file it brought.
// It tells a managed installation from a manual, missing or damaged one. Written only by job
// execution and recovery; read by them, the requests and the management page. Caller's thread.

#include "addonpackage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The record of an install of the verified package below the canonical root with the job's
// "consent": "root", "manifest", "sha256", "files" ({"path", "sha256"} per payload file),
// "readme" (UTF-8), "agreements" ({"path", "sha256", "contentsBase64"}), "consent" and
// "notices" ({"path", "contentsBase64"}).
QJsonObject buildInstalledAddonRecord(const QString& canonicalRoot, const AddonPackageInfo& package,
                                      const QJsonObject& consent);

// The largest installed record read, in bytes (as the largest job file, which carries one).
inline constexpr qint64 kMaxInstalledRecordBytes = 16 * 1024 * 1024;

// The valid installed record of the id (known id, the file is a JSON object, its "root" equals
// installRootPath(root) and its manifest's "id" equals the id), or an empty object. A file that
// is a link or larger than kMaxInstalledRecordBytes counts as no record.
QJsonObject readInstalledAddonRecord(const QString& root, const QString& id);

// True when the valid installed record lists a file that does not exist below the root.
bool isInstalledAddonIncomplete(const QString& root, const QString& id);

// What a reader of the settings shows of the installed record, without its large parts (README,
// agreement and notice texts, file list): whether there is a valid record, its version and
// whether a file it lists is missing.
struct InstalledAddonSummary {
    bool installed = false;
    QString version;
    bool incomplete = false;
};
// Reads and checks the whole record (up to kMaxInstalledRecordBytes) once: slow for a large one,
// so callers with a user interface call it off the GUI thread.
InstalledAddonSummary readInstalledAddonSummary(const QString& root, const QString& id);

// Checks a "manualFiles" list: each element exactly {"path", "sha256"}, the path one of
// knownAddonFiles(id) and not repeated, the digest lower-case hex, and the executable among
// them. Messages: "No manual add-on files were selected.", "Invalid manual add-on file list.",
// "The manually installed add-on is missing.".
bool checkManualUninstallFiles(const QString& id, const QJsonArray& files, QString* error = nullptr);
