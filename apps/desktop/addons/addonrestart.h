#pragma once

// The controller's side of the add-on restart hand-over. The add-on manager's restart form
// ("orvane-addon-manager --restart ...") waits for this controller to end, runs the queued
// add-on jobs and starts the controller again; it confirms that it has taken over by setting
// a named event that the controller creates for each hand-over. Both functions run on the GUI
// thread (start-up and the restart command) with QCoreApplication::applicationDirPath() as root.

#include "app/localizedtext.h"
#include "libs/addon-core/addonlog.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace plovis::platform {
class NamedEvent;
}

// The prefix of every ready event name; a new random UUID (36 characters, lower case, no
// braces) follows it.
inline constexpr char kAddonRestartEventPrefix[] = "Local\\PLOVIS-AddonRestart-";

// A new ready event name: the prefix and a new UUID.
QString newAddonRestartEventName();

// Starts the add-on manager's restart form detached in the working folder and waits at most
// 5000 ms for its ready event or its end. controllerArguments are this program's arguments
// without the program path; "--addon-restart-complete" and every "--addon-restart-error=..."
// among them are not passed on. True only when the manager set the event: the caller must then
// end the controller without delay. False leaves everything as it was and gives the reason.
bool restartWithAddonManager(const QString& root, const QStringList& controllerArguments,
                             const QString& workingFolder, QString* error = nullptr);

// The wait of restartWithAddonManager: at most 5000 ms for the event or the end of the manager
// process. A manager that cannot be watched (pid 0, or no process handle) is waited for through
// its event alone. True when the event is set.
bool waitForAddonManagerReady(plovis::platform::NamedEvent& event, qint64 managerPid);

// True when a live restart coordinator holds "restart.lock" of this installation
// (AddonRestartLock's rule, the coordinator's own). A stale lock (its holder gone, an empty
// file, a folder or a link at the name) does not count and is removed.
bool isAddonRestartActive(const QString& root);

// What the controller says once after a restart that the add-on manager completed without an
// error ("--addon-restart-complete" and no "--addon-restart-error="): each known add-on's state
// as the installation now records it ("settings.addons.restart_installed" with its name and
// version, "settings.addons.restart_removed" when it is not installed). None otherwise.
std::optional<LocalizedText> addonRestartCompletionNotice(const QStringList& arguments, const QString& root);

// What start-up says instead of handing over when the queued jobs cannot run because the disk
// that holds the add-on state folder is full or read-only: which folder, what is free there and
// what the jobs need ("settings.addons.state_disk_full", "settings.addons.state_disk_read_only").
// Orvane then starts without the jobs, which stay queued. None when the jobs can run (or none
// is queued).
std::optional<LocalizedText> addonStateStorageNotice(const QString& root);

// The start after a hand-over that a killed coordinator left unfinished ("restart.lock" naming a
// holder that no longer runs): the lock is removed, and the notice says so once
// ("settings.addons.restart_interrupted_pending" when its jobs are still queued, for the
// hand-over that follows, else "settings.addons.restart_interrupted"). None otherwise.
std::optional<LocalizedText> takeInterruptedAddonRestartNotice(const QString& root);

// True when a queued job was cut short while it changed files (its stage is "applying"), so the
// installation is half changed until a run restores it.
bool isAddonRecoveryPending(const QString& root);
