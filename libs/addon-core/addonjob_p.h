#pragma once

// Seams of job execution for its tests and benchmark.

#include <QString>

namespace addonjob {

// How long a run waits for "manager.lock", in ms (30000); tests shorten it.
extern int managerLockTimeoutMs;

// The process file system the running programs are found in ("/proc"); tests give a fake one.
extern QString procfsRoot;

// Blocks until the process has ended (a process that cannot be watched counts as ended).
void waitForProcessEnd(qint64 pid);

#ifdef ORVANE_ADDON_TEST_HOOKS
// Called before the lock is taken ("lock"), after a restored interrupted run ("restored") and
// after each step of the apply ("backups", "applying", "removed", "written <path>", "record",
// "job removed"); the crash test ends the process there, other tests change the job under a
// waiting run. Only in test builds of the core.
extern void (*applyStepHook)(const QString& step);
#endif

inline void reachedApplyStep([[maybe_unused]] const QString& step)
{
#ifdef ORVANE_ADDON_TEST_HOOKS
    if (applyStepHook)
        applyStepHook(step);
#endif
}

} // namespace addonjob
