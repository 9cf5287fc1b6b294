#pragma once

// Whether the state folder's file system can take the queued jobs of an installation. A job
// writes its backups, the job itself (twice), the installed record, "restart.lock" and the logs
// there before it changes anything; on a full or read-only file system none of that can happen,
// and a start-up that hands over anyway would only see its coordinator fail. The controller's
// start-up asks this before it hands over, so that the show starts without the jobs instead.
// Caller's thread.

#include <QString>
#include <QtGlobal>

#include <optional>

struct AddonFolderSpace {
    bool known = false;    // false when the file system could not be asked
    qint64 freeBytes = 0;  // what an unprivileged writer may still use
    bool readOnly = false; // mounted read-only
};

namespace addonstorage {
// statvfs of the folder; tests put a file system of their own size in its place.
extern AddonFolderSpace (*folderSpaceSeam)(const QString& folder);
} // namespace addonstorage

struct AddonStateStorageProblem {
    QString folder;         // the state folder
    qint64 freeBytes = 0;   // free on its file system (0 when unknown)
    qint64 neededBytes = 0; // what the queued jobs need there at least
    bool readOnly = false;  // its file system cannot be written at all
    QString reason;         // the system's reason from a write that was tried ("No space left on device")
};

// What the queued jobs of the installation need in the state folder at least: for each job its
// file twice (queued and "applying"), the installed record twice (the old one kept in the job,
// the new one), the staged package and a copy of every installed file it changes, each rounded
// up to a 4 KiB block, and 64 KiB for the locks and logs. 0 without a queued job.
qint64 addonStateBytesNeeded(const QString& root);

// None when no job is queued or the state folder can take them; otherwise why not: its file
// system is read-only, has less free space than addonStateBytesNeeded, or refuses a one-byte
// write (full, read-only or over quota).
std::optional<AddonStateStorageProblem> addonStateStorageProblem(const QString& root);
