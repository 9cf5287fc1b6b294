#include "addonfiles.h"

#include "addonidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTemporaryNameAttempts = 16;

// Closes the descriptor when it leaves scope.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int value) : fd(value) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

QByteArray temporaryName(const QByteArray& finalName)
{
    return '.' + finalName + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

// Writes, syncs and renames the temporary over the name inside the open folder.
bool replaceInFolder(int folder, const QByteArray& name, const QByteArray& bytes)
{
    struct stat existing {};
    mode_t mode = 0644;
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link would let whoever planted it choose what gets replaced; a folder is no file.
        if (!S_ISREG(existing.st_mode))
            return false;
        mode = existing.st_mode & 0777;
    } else if (errno != ENOENT) {
        return false;
    }

    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && file.fd < 0; ++attempt) {
        temporary = temporaryName(name);
        file.fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST)
            return false;
    }
    if (file.fd < 0)
        return false;

    const bool written = writeAll(file.fd, bytes) && ::fsync(file.fd) == 0 && ::fchmod(file.fd, mode) == 0;
    const bool closed = ::close(file.fd) == 0;
    file.fd = -1;
    if (!written || !closed || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return false;
    }
    // The rename is durable only once the folder entry is on disk.
    ::fsync(folder);
    return true;
}

} // namespace

bool isSymbolicLinkPath(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo info(path);
    const QString folderPath = info.absolutePath();
    if (!QDir().mkpath(folderPath))
        return failWithError(error, QStringLiteral("Could not create the destination directory."));
    const QString couldNotWrite = QStringLiteral("Could not write %1.").arg(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return failWithError(error, couldNotWrite);
    FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0 || !replaceInFolder(folder.fd, name, bytes))
        return failWithError(error, couldNotWrite);
    return true;
}
