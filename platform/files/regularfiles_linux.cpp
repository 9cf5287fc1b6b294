#include "platform/files/regularfiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>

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

bool statPath(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace

namespace plovis::platform {

bool isMissingPath(const QString& path)
{
    struct stat status {};
    return !statPath(path, status) && (errno == ENOENT || errno == ENOTDIR);
}

QString unusableFileReason(const QString& path, qint64 maxBytes)
{
    struct stat status {};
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
    const auto fail = [reason](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(notRegular());
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return fail(tooLarge(maxBytes));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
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
