#pragma once

// The add-on manager state folder: the per-user folder outside the installation where queued
// jobs, error notes, installed records, staged packages, backups, locks and logs of one
// installation live. The controller and the add-on manager compute it from the same code, so
// both find the same files. Free functions, reentrant, callable from any thread.

#include <QString>
#include <QStringList>

// Replaces the computed state folder for the calling thread while it is not empty. Empty at
// the start of every thread; only a job run sets it (and clears it on every way out).
extern thread_local QString addonStateDirOverride;

// Canonical absolute path of the root (links, "." and ".." resolved); empty when it does not exist.
QString installRootPath(const QString& root);

// The state folder of the installation: the override when set, else the generic data location
// + "/" + appDataFolderName() + "/addon-manager/" + the SHA-256 hex of the case-folded canonical
// root. Does not create the folder.
QString addonManagerStateDir(const QString& root);

// The state folder + "/" + id + ".job.json".
QString addonJobFilePath(const QString& root, const QString& id);

// The state folder + "/" + id + ".json": the installed record.
QString addonRecordFilePath(const QString& root, const QString& id);

// Job file paths of every known id whose job file exists, in the order of knownAddonIds().
QStringList pendingAddonJobFiles(const QString& root);

// The ids of pendingAddonJobFiles(root): each file name without ".job.json".
QStringList pendingAddonIds(const QString& root);
