#pragma once

// Backups and recovery of a running add-on job. Before job execution changes an installed file
// it saves the previous bytes in the backup folder (the state folder + "/" + id + ".backup",
// files "0", "1", ...) and lists the paths in the job's "backups"; restoreAddonRecovery puts an
// interrupted or failed job's changes back from there. Called only under "manager.lock";
// caller's thread.

#include "addonjobfile.h"

#include <QString>

// The backup folder path (not created).
QString addonBackupDirPath(const QString& root, const QString& id);

// Removes the backup files "0" .. n-1, what interrupted writes of backups left, and the folder
// when it is then empty; failures ignored.
void removeAddonBackups(const QString& root, const QString& id, qsizetype count);

// Removes every backup copy and write leftover in the backup folder, and the folder when it is
// then empty: before a run saves its own copies, no earlier copy is needed any more.
void clearAddonBackups(const QString& root, const QString& id);

// What an interrupted run or request of an add-on without a queued job left in the state
// folder: its staged package, its backups and the temporaries of interrupted writes. Only while
// no controller or other manager of the installation runs (the restart coordinator's middle step).
void removeAddonRunLeftovers(const QString& root, const QString& id);

// The backups of every known add-on without a queued job: what a run killed after it removed
// its job file, while it removed its copies, left in the state folder. Taken only while
// "manager.lock" is free (it is held from before the first copy until the last is removed, so no
// run is then between its job and its copies); otherwise nothing is removed. The controller's
// start-up calls it, so an uninstalled add-on's bytes do not wait for a later job.
void removeUnreferencedAddonBackups(const QString& root);

// Undoes the job's changes below the canonical root: removes its "newFiles", writes each saved
// copy back when its bytes match the old record's (or manual list's) digest, restores or removes
// the installed record, and writes the job back with "stage": "prepared". False at the first
// failure, with its message where it has one; the job's stage on disk then stays as it was.
bool restoreAddonRecovery(const QString& root, const QString& id, AddonJobFile* job, QString* error = nullptr);
