#pragma once

// Process services the program needs of the operating system. Linux backing: pidfd_open and
// poll for the wait, fflush and _exit for the immediate end, PR_SET_PDEATHSIG for children.

#include <cstdint>

namespace plovis::platform {

enum class ProcessWaitResult {
    Exited,     // the process ended within the time-out
    TimedOut,   // still running when the time-out passed
    NoProcess,  // no such process, or it cannot be observed (also for refused ids)
};

// Waits at most timeoutMs for the process with this id to end. Refuses (NoProcess) 0,
// negative ids, ids above INT_MAX and this process's own id without waiting.
ProcessWaitResult waitForProcessExit(std::int64_t processId, int timeoutMs);

// Flushes standard output, standard error and every C stream, then ends the process with the
// exit code without running static destructors or exit handlers. Never returns.
[[noreturn]] void terminateProcessNow(int exitCode);

// The id of this process.
std::int64_t currentProcessId();

// Makes failed library loads, critical errors and faults end in an error return or a crash of
// this process, never in a system dialog waiting for an operator. Linux shows no such dialogs,
// so there is nothing to change; the call marks where a Windows backend sets its error mode.
void suppressSystemErrorDialogs();

// Asks the kernel to send SIGTERM to the calling process when its parent ends. Meant for
// helper programs started by the controller; false where unsupported.
bool endWithParentProcess();

} // namespace plovis::platform
