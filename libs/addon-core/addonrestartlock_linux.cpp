#include "addonrestartlock.h"

#include "addonlog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderLockAttempts = 250;
constexpr unsigned long kFolderLockRetryMs = 20;
constexpr qint64 kMaxLockFileBytes = 4096;

enum class LockState {
    Free,       // nothing at the name
    Held,       // a live process holds it
    Stale,      // anything else at the name: taken over
    Unreadable, // cannot be looked at (permissions)
};

// The state folder locked for one look or takeover; unlocked (and closed) when it leaves scope.
// A folder that cannot be opened gives no lock: the lock file's own operations then fail.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int attempt = 0; m_fd >= 0 && attempt < kFolderLockAttempts; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            QThread::msleep(kFolderLockRetryMs);
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when another process kept the folder locked for seconds (or it has no folder).
    bool isLocked() const { return m_locked || m_fd < 0; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

bool processIsAlive(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Where the file system has no native locks: the holder the file names (its pid and boot, as the
// Qt lock file writes them) must run now, in this boot, and not be this process.
bool namedHolderIsAlive(int fd)
{
    char buffer[kMaxLockFileBytes];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    const QList<QByteArray> lines = QByteArray(buffer, got).split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid == ::getpid() || !processIsAlive(pid))
        return false;
    const QByteArray bootId = lines.value(4);
    return bootId.isEmpty() || bootId == QSysInfo::bootUniqueId();
}

// The pid on the first line of a lock file, as the Qt lock file writes it; 0 when none.
qint64 namedHolderPid(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[64];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    if (got <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, got).split('\n').value(0).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

LockState inspect(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT ? LockState::Free : LockState::Unreadable;
    // Only a regular file can be a lock; a folder or a link in its place is left-over debris.
    if (!S_ISREG(status.st_mode))
        return LockState::Stale;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LockState::Free : LockState::Unreadable;
    LockState state = LockState::Stale;
    if (addonrestartlock::nativeLockSeam(fd, LOCK_SH | LOCK_NB) == 0)
        ::flock(fd, LOCK_UN);
    else if (errno == EWOULDBLOCK)
        state = LockState::Held;
    else if (namedHolderIsAlive(fd))
        state = LockState::Held;
    ::close(fd);
    return state;
}

// A stale lock file (or a link) is removed, never followed; a folder is removed when empty and
// otherwise moved aside, so nothing in it is lost.
bool removeStale(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    if (::rmdir(path.constData()) == 0)
        return true;
    const QByteArray aside = path + ".stale-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return ::rename(path.constData(), aside.constData()) == 0;
}

} // namespace

int (*addonrestartlock::nativeLockSeam)(int fd, int operation) = ::flock;

AddonRestartLock::AddonRestartLock(const QString& root)
    : m_path(addonRestartLockPath(root))
    , m_lock(m_path)
{
    // Age never makes the lock stale; only its holder's end does.
    m_lock.setStaleLockTime(0);
}

bool AddonRestartLock::tryLock()
{
    const FolderLock folder(m_path.section(u'/', 0, -2));
    if (!folder.isLocked()) {
        m_error = QLockFile::UnknownError;
        return false;
    }
    if (m_lock.tryLock(0)) {
        m_error = QLockFile::NoError;
        return true;
    }
    m_error = m_lock.error();
    if (m_error != QLockFile::LockFailedError)
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    switch (inspect(path)) {
    case LockState::Held:
        return false;
    case LockState::Unreadable:
        m_error = QLockFile::PermissionError;
        return false;
    case LockState::Free:
    case LockState::Stale:
        break;
    }
    if (!removeStale(path)) {
        m_error = QLockFile::PermissionError;
        return false;
    }
    const bool locked = m_lock.tryLock(0);
    m_error = locked ? QLockFile::NoError : m_lock.error();
    return locked;
}

bool AddonRestartLock::isHeld(const QString& root)
{
    const QString path = addonRestartLockPath(root);
    const QByteArray encoded = QFile::encodeName(path);
    if (inspect(encoded) == LockState::Free)
        return false;
    const FolderLock folder(path.section(u'/', 0, -2));
    if (!folder.isLocked())
        return true; // someone is taking the lock right now
    switch (inspect(encoded)) {
    case LockState::Held:
        return true;
    case LockState::Stale:
        removeStale(encoded);
        return false;
    case LockState::Free:
    case LockState::Unreadable:
        return false;
    }
    return false;
}

std::optional<qint64> AddonRestartLock::takeAbandoned(const QString& root)
{
    const QString path = addonRestartLockPath(root);
    const QByteArray encoded = QFile::encodeName(path);
    if (inspect(encoded) != LockState::Stale)
        return std::nullopt;
    const FolderLock folder(path.section(u'/', 0, -2));
    if (!folder.isLocked() || inspect(encoded) != LockState::Stale)
        return std::nullopt;
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const qint64 pid = namedHolderPid(encoded);
    if (pid == 0 || !removeStale(encoded))
        return std::nullopt;
    return pid;
}
