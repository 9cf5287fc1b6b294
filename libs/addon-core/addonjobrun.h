#pragma once

// Job execution: applies one queued add-on job to the installation folder (install a staged
// package, remove a managed installation, remove a manually installed add-on). The only code
// that changes files below the installation root; only the add-on manager program calls it.
// Synchronous on the caller's thread, under "manager.lock" in the state folder; no elevation:
// an installation the user cannot write is refused before anything changes.
//
// Result codes: 0 done (or nothing to do), 1 failed (the error text says why; the add-on's
// error note holds it), 2 not applied now (the lock is busy, the queued job changed, an
// interrupted job could not be restored, or the file system refused a write: the job stays
// queued; in the last case the error note names the file and the system's reason).

#include <QString>
#include <QtGlobal>

#include <functional>

// Runs the job file: checks that it lies in a state folder of its own root, points the thread's
// state folder at it for the run, waits for the parent process (pid > 0) and the controllers of
// the installation, applies the job and does the bookkeeping (error note, job file, staged
// package, backups). A job file that is not one JSON object is set aside as
// "<id>.job.json.invalid" with an error note, so it does not fail every later start.
int runAddonJobFile(const QString& jobPath, qint64 parentPid, QString* error = nullptr);

// One run of the job without the bookkeeping; *jobVanished is set when the job file was gone
// once the lock was held (another run finished it), *keptForRetry (may be null) when the result
// 2 means that the file system refused a write (full, read-only) and the installation was left
// or put back as it was. Called by runAddonJobFile.
int runAddonOperation(const QString& jobPath, qint64 parentPid, QString* error, bool* jobVanished,
                      bool* keptForRetry = nullptr);

// Waits until no other process whose executable file is named executableName runs from the
// canonical root. Only processes this user can inspect count: another user's program of the same
// name is never one of this installation's. Message: "Could not check running Orvane copies.".
// waiting (may be empty) hears of each process, with its executable path, before it is waited
// for, so a caller can log why it hangs.
using AddonProcessWaitNotice = std::function<void(qint64 pid, const QString& executablePath)>;
bool checkRunningControllers(const QString& canonicalRoot, QString* error, const QString& executableName,
                             const AddonProcessWaitNotice& waiting = {});
