#pragma once

// Folder creation for the sync folder and the transfer's destinations, with the reason when a
// folder cannot be made: the operator is told which folder and why, not just that it failed.
// Free functions without state; any thread.

#include <QString>

namespace plovis::sync {

// Makes the folder and its missing parents. False with the reason when one of them cannot be
// made: "<path> is not a folder" when something else stands where a folder must go, else
// "<path>: " and the system's error text for the first folder that could not be created.
bool makeSyncFolder(const QString& folder, QString* reason);

// Makes one folder inside an existing parent; the same reasons as makeSyncFolder.
bool makeSyncSubfolder(const QString& parent, const QString& name, QString* reason);

// "the folder <folder> cannot be created: <reason>" with native separators.
QString folderNotCreatedText(const QString& folder, const QString& reason);

} // namespace plovis::sync
