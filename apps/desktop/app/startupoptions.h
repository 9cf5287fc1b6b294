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
// add-on jobs and, only when needed, whether the add-on restart lock is held.
enum class AddonRestartStep {
    Continue,           // nothing to do
    WarnThenContinue,   // "--addon-restart-error=" without pending jobs: notice, then start
    WarnThenExit,       // "--addon-restart-error=" with pending jobs: notice, exit code 1
    HandOver,           // jobs pending, or a held lock without "--addon-restart-complete"
};
AddonRestartStep decideAddonRestartStep(const QStringList& arguments, qsizetype pendingJobs,
                                        const std::function<bool()>& isRestartActive);
