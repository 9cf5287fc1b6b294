#pragma once

// "restart.lock" of an installation's state folder, held by the one running restart coordinator
// from the moment it takes over until its process ends. The coordinator takes it and the
// controller's start-up asks whether it is held, both by one rule: the lock is held only while a
// live process holds the lock file's native lock, which ends with its holder (also in a crash or a
// power cut). Anything else at the name (an empty or damaged file, a file its ended holder left, a
// folder, a link) is stale and is taken over. Looking and taking over are serialised through a
// lock on the state folder itself, so nobody sees a lock file half made. Caller's thread.

#include <QLockFile>
#include <QString>

#include <optional>

namespace addonrestartlock {
// flock(2) as the look at a lock file's holder asks it; a test puts a file system without
// native locks (ENOLCK) in its place, where the holder the file names decides.
extern int (*nativeLockSeam)(int fd, int operation);
} // namespace addonrestartlock

class AddonRestartLock {
public:
    explicit AddonRestartLock(const QString& root);
    AddonRestartLock(const AddonRestartLock&) = delete;
    AddonRestartLock& operator=(const AddonRestartLock&) = delete;

    // Takes the lock without waiting, taking over a stale one; held until this object ends.
    bool tryLock();
    // Why tryLock failed: LockFailedError while a live coordinator holds it.
    QLockFile::LockError error() const { return m_error; }

    // True while a live process holds the installation's restart lock. A stale lock is removed;
    // nothing is created when there is none. False also when the lock cannot be inspected.
    static bool isHeld(const QString& root);

    // The hand-over a killed coordinator left unfinished: when "restart.lock" is a lock file that
    // names its holder (a pid) but no live process holds it, it is removed and that pid returned,
    // so the next start can say so once. None for a free or live lock and for debris (an empty
    // file, a folder, a link), which isHeld and tryLock take over silently.
    static std::optional<qint64> takeAbandoned(const QString& root);

private:
    QString m_path;
    QLockFile m_lock;
    QLockFile::LockError m_error = QLockFile::NoError;
};
