#include "process.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ProcessWaitResult waitForProcessExit(std::int64_t processId, int timeoutMs)
{
    if (processId <= 0 || processId > INT_MAX || processId == currentProcessId())
        return ProcessWaitResult::NoProcess;
    const int fd = openProcessDescriptor(pid_t(processId));
    if (fd < 0)
        return ProcessWaitResult::NoProcess;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    ProcessWaitResult result = ProcessWaitResult::TimedOut;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, int(left.count() > 0 ? left.count() : 0));
        if (ready > 0) {
            result = ProcessWaitResult::Exited;
            break;
        }
        if (ready == 0)
            break;
        if (errno != EINTR) {
            result = ProcessWaitResult::NoProcess;
            break;
        }
    }
    close(fd);
    return result;
}

void terminateProcessNow(int exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::fflush(nullptr);
    _exit(exitCode);
}

std::int64_t currentProcessId()
{
    return std::int64_t(getpid());
}

void suppressSystemErrorDialogs()
{
}

bool endWithParentProcess()
{
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0;
}

} // namespace plovis::platform
