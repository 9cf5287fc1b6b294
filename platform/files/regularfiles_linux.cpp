/*
 * Decides by file type whether a path may be read, appended to or replaced, and opens files on
 * that condition. A check by path holds only for the moment it is made, so the opening functions
 * test the descriptor itself with fstat before handing it over. From then on the QFile owns the
 * descriptor and closes it; on an earlier failure it is closed here.
 */
#include "platform/files/regularfiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString notRegular()
{
    return QStringLiteral("Not a regular file");
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("Larger than %1 bytes").arg(maxBytes);
}

// On failure errno holds the cause, which isMissingPath reads straight after the call.
bool statPath(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Opens non-blocking with the extra flags, then checks the descriptor itself (a FIFO swapped in
// after a check is refused too) and only then lets reads block again.
bool openRegularDescriptor(QFile& file, const QByteArray& name, int extraFlags, qint64 maxBytes, QString* reason)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return failWith(reason, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failWith(reason, notRegular());
    }
    // A file of exactly maxBytes passes: with a limit of 100, 100 bytes are accepted and 101
    // refused.
    if (status.st_size > maxBytes) {
        ::close(fd);
        return failWith(reason, tooLarge(maxBytes));
    }
    // F_SETFL replaces the status flags as a whole, so the current ones are read first and only
    // O_NONBLOCK is taken out.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(reason, file.errorString());
    }
    return true;
}

} // namespace

namespace plovis::platform {

bool isMissingPath(const QString& path)
{
    struct stat status {};
    // ENOTDIR means that a parent in the path is no folder, so nothing can exist below it. Other
    // errors, such as a refused access, do not count as missing.
    return !statPath(path, status) && (errno == ENOENT || errno == ENOTDIR);
}

QString unusableFileReason(const QString& path, qint64 maxBytes)
{
    struct stat status {};
    // Any failed stat ends here, so an empty result does not promise that the file can be opened.
    if (!statPath(path, status))
        return QString();
    if (!S_ISREG(status.st_mode))
        return notRegular();
    if (status.st_size > maxBytes)
        return tooLarge(maxBytes);
    return QString();
}

bool openRegularFileForReading(QFile& file, const QString& path, qint64 maxBytes, QString* reason)
{
    return openRegularDescriptor(file, QFile::encodeName(path), 0, maxBytes, reason);
}

bool openRegularFileNoFollow(QFile& file, const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // lstat looks at the link itself, which is then refused as not regular; O_NOFOLLOW below
    // covers a link put there after this check.
    if (::lstat(name.constData(), &status) != 0)
        return failWith(reason, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return failWith(reason, notRegular());
    return openRegularDescriptor(file, name, O_NOFOLLOW, std::numeric_limits<qint64>::max(), reason);
}

bool openRegularFileForAppending(QFile& file, const QString& path, QString* reason)
{
    struct stat status {};
    // A failed stat goes on to the open, which creates the file or gives the reason.
    if (statPath(path, status) && !S_ISREG(status.st_mode))
        return failWith(reason, notRegular());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWith(reason, QString::fromLocal8Bit(std::strerror(errno)));
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failWith(reason, notRegular());
    }
    // Clearing all flags would drop O_APPEND as well, and writes would no longer be forced to the
    // end.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failWith(reason, file.errorString());
    }
    return true;
}

QString saveTargetProblem(const QString& path)
{
    struct stat status {};
    if (!statPath(path, status) || S_ISREG(status.st_mode))
        return QString();
    return notRegular();
}

} // namespace plovis::platform
