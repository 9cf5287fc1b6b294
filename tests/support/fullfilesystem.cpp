/*
 * Makes writes fail on demand, either by using up a file system's space or by lowering this
 * process's soft file size limit. The limit object undoes its change when destroyed, while a mount
 * lasts until it is detached.
 */
#include "support/fullfilesystem.h"

#include <QByteArray>
#include <QFile>

#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>

bool fillFileSystemOf(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so a refused write shows in the return value at once and not at a later flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

bool mountSmallFileSystem(const QString& folder)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
}

void unmountFileSystem(const QString& folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    struct rlimit limit {};
    if (bytes < 0 || ::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousSoft_ = limit.rlim_cur;
    limit.rlim_cur = rlim_t(bytes);
    // Ignored before the limit drops, since the signal's default action ends the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!set_)
        std::signal(SIGXFSZ, previousHandler_);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!set_)
        return;
    // Read again so that the hard limit goes back as it stands now; only the soft one is restored.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previousSoft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}
