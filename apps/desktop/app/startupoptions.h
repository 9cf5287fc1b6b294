#pragma once

// Options that start-up reads from the raw argument list before the command-line parser exists.

#include <QStringList>

#include <functional>

// The process id after the first "--wait-pid" when it parses as a non-zero decimal number;
// 0 when there is none to wait for.
quint64 waitPidFromArguments(const QStringList& arguments);

// The text after the last argument that starts with "--addon-restart-error="; empty when none.
QString addonRestartErrorDetail(const QStringList& arguments);

// What start-up does about an add-on restart, decided from the arguments, the number of pending
// add-on jobs, whether one of them was cut short while it changed files (recoveryPending) and,
// only when needed, whether the add-on restart lock is held. A relayed error with jobs still
// queued ends start-up only while the installation is half changed; jobs that could not run
// and left it as it was stay queued while the show starts.
enum class AddonRestartStep {
    Continue,           // nothing to do
    WarnThenContinue,   // "--addon-restart-error=" without pending jobs: notice, then start
    WarnThenExit,       // "--addon-restart-error=" with a job cut short: notice, exit code 1
    HandOver,           // jobs pending, or a held lock without "--addon-restart-complete"
};
AddonRestartStep decideAddonRestartStep(const QStringList& arguments, qsizetype pendingJobs,
                                        const std::function<bool()>& isRestartActive, bool recoveryPending = true);
