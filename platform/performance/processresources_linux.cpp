#include "processresources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace plovis::platform {

namespace {

constexpr int kRaisedNice = -10;
constexpr int kNormalNice = 0;
constexpr unsigned long kRaisedTimerSlackNs = 1;

std::vector<pid_t> processThreads()
{
    std::vector<pid_t> threads;
    DIR* folder = opendir("/proc/self/task");
    if (!folder)
        return threads;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id > 0)
            threads.push_back(pid_t(id));
    }
    closedir(folder);
    return threads;
}

// The other threads' slack through procfs: best effort, the calling thread's prctl decides.
void setOtherThreadsTimerSlack(unsigned long slackNs)
{
    const pid_t self = pid_t(syscall(SYS_gettid));
    char value[32];
    const int length = std::snprintf(value, sizeof value, "%lu", slackNs);
    for (const pid_t thread : processThreads()) {
        if (thread == self)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/timerslack_ns", int(thread));
        const int file = open(path, O_WRONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        [[maybe_unused]] const ssize_t written = write(file, value, std::size_t(length));
        close(file);
    }
}

class LinuxProcessResources final : public ProcessResources
{
public:
    bool setCpuPriority(bool high) override
    {
        // Linux keeps a nice value per thread: every existing thread is set, later threads
        // inherit it from the thread that creates them.
        const std::vector<pid_t> threads = processThreads();
        if (threads.empty())
            return false;
        bool ok = true;
        for (const pid_t thread : threads) {
            if (setpriority(PRIO_PROCESS, id_t(thread), high ? kRaisedNice : kNormalNice) != 0 && errno != ESRCH)
                ok = false;
        }
        return ok;
    }

    bool disablePowerThrottling() override { return false; }
    void restorePowerThrottling() override {}

    bool raiseTimer() override
    {
        if (prctl(PR_SET_TIMERSLACK, kRaisedTimerSlackNs, 0, 0, 0) != 0)
            return false;
        setOtherThreadsTimerSlack(kRaisedTimerSlackNs);
        return true;
    }

    void restoreTimer() override
    {
        // 0 gives the calling thread its default slack back; procfs takes 0 the same way.
        prctl(PR_SET_TIMERSLACK, 0UL, 0, 0, 0);
        setOtherThreadsTimerSlack(0);
    }

    bool setGpuPriority(bool) override { return false; }

    std::optional<std::uint64_t> totalPhysicalMemory() override
    {
        struct sysinfo info {};
        if (sysinfo(&info) != 0 || info.mem_unit == 0)
            return std::nullopt;
        return std::uint64_t(info.totalram) * info.mem_unit;
    }

    bool setResidentMemoryFloor(std::uint64_t, std::uint64_t) override { return false; }
    void clearResidentMemoryLimits() override {}

    bool hasPowerThrottling() const override { return false; }
    bool hasGpuPriority() const override { return false; }
    bool hasResidentMemoryFloor() const override { return false; }
};

} // namespace

ProcessResources& systemProcessResources()
{
    static LinuxProcessResources resources;
    return resources;
}

} // namespace plovis::platform
