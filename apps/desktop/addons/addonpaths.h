#pragma once

// Add-on identities and the add-on manager state folder: the per-user folder outside the
// installation where queued jobs, error notes, records and locks of one installation live.
// The controller and the add-on manager compute it from the same code, so both find the same
// files. Free functions, reentrant, callable from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Replaces the computed state folder for the calling thread while it is not empty. Empty at
// the start of every thread; only a job run sets it (and clears it on every way out).
extern thread_local QString addonStateDirOverride;

// The known add-on ids, in their fixed order: "orvane-network-video-addon".
QStringList knownAddonIds();

// The add-on's library relative to the installation root; empty for an unknown id
// (ids compare case-sensitively).
QString addonExecutableFor(const QString& id);

// Canonical absolute path of the root (links, "." and ".." resolved); empty when it does not exist.
QString installRootPath(const QString& root);

// The state folder of the installation: the override when set, else the generic data location
// + "/" + appDataFolderName() + "/addon-manager/" + the SHA-256 hex of the case-folded canonical
// root. Does not create the folder.
QString addonManagerStateDir(const QString& root);

// The state folder + "/" + id + ".job.json".
QString addonJobFilePath(const QString& root, const QString& id);

// Job file paths of every known id whose job file exists, in the order of knownAddonIds().
QStringList pendingAddonJobFiles(const QString& root);

// The ids of pendingAddonJobFiles(root): each file name without ".job.json".
QStringList pendingAddonIds(const QString& root);

// SHA-256 of the bytes as 64 lower-case hex digits.
QString sha256Hex(const QByteArray& bytes);

// Stores the message in the error text when one is given; returns false.
bool failWithError(QString* error, const QString& message);
