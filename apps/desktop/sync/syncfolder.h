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

// True when something stands at the path but the folder of one of its parts below `root` lists
// no entry of exactly that part's name: a file system that ignores letter case found the entry
// of another name ("clip.MP4" for "Clip.mp4", "media" for "Media"). What stands there is then not
// what the path names.
bool isNamedOnlyInOtherCase(const QString& path, const QString& root);

// "the folder <folder> cannot be created: <reason>" with native separators.
QString folderNotCreatedText(const QString& folder, const QString& reason);

} // namespace plovis::sync
