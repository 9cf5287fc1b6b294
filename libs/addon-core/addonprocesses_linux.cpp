#include "addonjob_p.h"
#include "addonjobrun.h"

#include "addonidentity.h"
#include "addonstate.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr useconds_t kPollWithoutPidfdUs = 50000;

bool processExists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

namespace addonjob {

int managerLockTimeoutMs = 30000;
QString procfsRoot = QStringLiteral("/proc");

#ifdef ORVANE_ADDON_TEST_HOOKS
void (*applyStepHook)(const QString& step) = nullptr;
#endif

void waitForProcessEnd(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd >= 0) {
        // Readable once the process has exited, also for a process that is not our child.
        pollfd watched{fd, POLLIN, 0};
        while (::poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(fd);
        return;
    }
    if (errno == ESRCH)
        return;
    // A kernel without pidfd_open: look again until the process is gone.
    while (processExists(static_cast<pid_t>(pid)))
        ::usleep(kPollWithoutPidfdUs);
}

} // namespace addonjob

bool checkRunningControllers(const QString& canonicalRoot, QString* error, const QString& executableName,
                             const AddonProcessWaitNotice& waiting)
{
    for (;;) {
        const QByteArray procfs = QFile::encodeName(addonjob::procfsRoot);
        DIR* proc = ::opendir(procfs.constData());
        if (!proc)
            return failWithError(error, QStringLiteral("Could not check running Orvane copies."));
        qint64 running = 0;
        QString runningPath;
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0' || pid == ::getpid())
                continue;
            const QByteArray procDir = procfs + '/' + entry->d_name;
            char image[PATH_MAX];
            const ssize_t length = ::readlink((procDir + "/exe").constData(), image, sizeof image - 1);
            // Ended, a kernel thread, or a process this user may not inspect (another user's
            // program of the same name): none of them can be a program of this installation
            // that this user started, so none is waited for.
            if (length < 0)
                continue;
            const QFileInfo info(QFile::decodeName(QByteArray(image, length)));
            if (info.fileName() == executableName && installRootPath(info.absolutePath()) == canonicalRoot) {
                running = pid;
                runningPath = info.absoluteFilePath();
                break;
            }
        }
        ::closedir(proc);
        if (running == 0)
            return true;
        if (waiting)
            waiting(running, runningPath);
        addonjob::waitForProcessEnd(running);
    }
}
