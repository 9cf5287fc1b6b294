#pragma once

// The middle step of a restart: once the controller has gone, every queued job of the
// installation runs, and the answer says whether the add-ons the controller asked for are now in
// their requested state. Only the add-on manager's restart coordinator calls it. Synchronous on
// the caller's thread; it waits without a time limit for the parent, the controllers and the
// other managers of the installation. Holds no lock itself (each job run takes "manager.lock").

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// root: the installation root; parentPid <= 0 waits for nobody; pendingIds: the ids the
// controller queued. True when every job ran, no requested add-on has an error note and no job
// file is left. On false *error holds the message of the last failure that had one (a job's text,
// then a requested add-on's error note), or is left as it was. Messages of its own:
// "The Orvane installation was not found.", "Invalid pending add-on ID.".
// notice (may be empty) hears of each program waited for and each job path before it runs.
struct AddonPendingNotices {
    std::function<void(qint64 pid, const QString& executablePath)> waitingForProcess;
    std::function<void(const QString& jobPath)> applyingJob;
};
bool applyPendingAddonOperations(const QString& root, qint64 parentPid, const QStringList& pendingIds,
                                 QString* error = nullptr, const AddonPendingNotices& notices = {});
