#include "addonfiles.h"

#include "addonfiles_p.h"
#include "addonidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <dirent.h>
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
        const ssize_t written = addonfiles::writeSeam(fd, data, static_cast<size_t>(left));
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

// The longest 64-bit number in base 36 ("3w5e11264sgsf") has 13 digits.
static_assert(kAtomicTemporaryNameExtraBytes == 1 + 1 + 13 + 4);

QByteArray temporaryName(const QByteArray& finalName)
{
    return '.' + finalName + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
}

// errno-style code of replaceInFolder for a name that holds something other than a regular file.
constexpr int kNotARegularFile = -1;

// The system's reason for a failed file operation, as the operator reads it.
QString failureReason(int code)
{
    if (code == kNotARegularFile)
        return QStringLiteral("a link or a folder is in the file's place");
    return qt_error_string(code);
}

// Writes, syncs and renames the temporary over the name inside the open folder. 0 when done,
// else the errno of the step that failed (kNotARegularFile for a link or folder at the name).
int replaceInFolder(int folder, const QByteArray& name, const QByteArray& bytes)
{
    struct stat existing {};
    mode_t mode = 0644;
    if (::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link would let whoever planted it choose what gets replaced; a folder is no file.
        if (!S_ISREG(existing.st_mode))
            return kNotARegularFile;
        mode = existing.st_mode & 0777;
    } else if (errno != ENOENT) {
        return errno;
    }

    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && file.fd < 0; ++attempt) {
        temporary = temporaryName(name);
        file.fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST)
            return errno;
    }
    if (file.fd < 0)
        return EEXIST;

    int failure = 0;
    if (!writeAll(file.fd, bytes) || ::fsync(file.fd) != 0 || ::fchmod(file.fd, mode) != 0)
        failure = errno;
    // A full file system may report a write it could not keep only at close.
    if (::close(file.fd) != 0 && failure == 0)
        failure = errno;
    file.fd = -1;
    if (failure == 0 && ::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return failure;
    }
    // The rename is durable only once the folder entry is on disk.
    ::fsync(folder);
    return 0;
}

// mkdir -p of an absolute path; 0 when the folder exists afterwards, else the errno.
int makeFolderPath(const QByteArray& path)
{
    if (path.isEmpty() || path == "/")
        return 0;
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    int failure = errno;
    if (failure == ENOENT) {
        const qsizetype slash = path.lastIndexOf('/');
        if (slash > 0) {
            failure = makeFolderPath(path.left(slash));
            if (failure != 0)
                return failure;
            if (::mkdir(path.constData(), 0777) == 0)
                return 0;
            failure = errno;
        }
    }
    struct stat status {};
    if (failure == EEXIST && ::stat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    return failure;
}

QString couldNotCreateFolder(const QString& folder, int code)
{
    return QStringLiteral("Could not create the destination directory %1: %2.").arg(folder, failureReason(code));
}

QString couldNotWrite(const QString& path, int code)
{
    return QStringLiteral("Could not write %1: %2.").arg(path, failureReason(code));
}

// True for "." + name + "." + a base-36 suffix + ".tmp", the names temporaryName gives.
bool isTemporaryOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray prefix = '.' + name + '.';
    if (!entry.startsWith(prefix) || !entry.endsWith(".tmp") || entry.size() <= prefix.size() + 4)
        return false;
    for (qsizetype i = prefix.size(); i < entry.size() - 4; ++i) {
        const char c = entry.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

void removeTemporariesInFolder(int folder, const QByteArray& name)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    QList<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray entryName(entry->d_name);
        if (isTemporaryOf(entryName, name))
            leftovers.append(entryName);
    }
    ::closedir(entries);
    for (const QByteArray& leftover : std::as_const(leftovers))
        ::unlinkat(folder, leftover.constData(), 0);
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
    if (const int failure = makeFolderPath(QFile::encodeName(QDir::cleanPath(folderPath))); failure != 0)
        return failWithError(error, couldNotCreateFolder(folderPath, failure));
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return failWithError(error, couldNotWrite(path, EISDIR));
    FileDescriptor folder(::open(QFile::encodeName(folderPath).constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return failWithError(error, couldNotWrite(path, errno));
    if (const int failure = replaceInFolder(folder.fd, name, bytes); failure != 0)
        return failWithError(error, couldNotWrite(path, failure));
    return true;
}

ssize_t (*addonfiles::writeSeam)(int fd, const void* data, size_t size) = ::write;

int addonfiles::makeFolders(const QString& folder)
{
    return makeFolderPath(QFile::encodeName(QDir::cleanPath(folder)));
}

QString addonfiles::fileFailureReason(int code)
{
    return failureReason(code);
}

int addonfiles::probeFolderWrite(const QString& folder)
{
    FileDescriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd < 0)
        return errno;
    // One byte written and synced: a full file system refuses it even where an empty name fits.
    static const QByteArray probe = ".plovis-addon-write-probe";
    const int failure = replaceInFolder(directory.fd, probe, QByteArray(1, '\0'));
    if (failure == 0)
        ::unlinkat(directory.fd, probe.constData(), 0);
    return failure;
}

namespace addonfiles {
namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Reads an open regular file of at most maxBytes whole; the size is bounded even if it grows.
ReadResult readOpenFile(int fd, qint64 maxBytes, QByteArray* bytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return ReadResult::Refused;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QByteArray data(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Refused;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return ReadResult::Refused;
    data.truncate(filled);
    if (bytes)
        *bytes = std::move(data);
    return ReadResult::Read;
}

// Opens root + "/" + the folder parts, each with O_DIRECTORY|O_NOFOLLOW relative to the one
// before; creates missing parts when asked. -1 with errno set on failure.
int openFolderBelowRoot(const QString& canonicalRoot, const QStringList& folders, bool create)
{
    FileDescriptor folder(::open(encoded(canonicalRoot).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0)
        return -1;
    for (const QString& part : folders) {
        const QByteArray name = encoded(part);
        int next = ::openat(folder.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.fd, name.constData(), 0755) != 0 && errno != EEXIST)
                return -1;
            ::fsync(folder.fd);
            next = ::openat(folder.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return -1;
        folder.reset();
        folder.fd = next;
    }
    const int result = folder.fd;
    folder.fd = -1;
    return result;
}

struct SplitPath {
    QStringList folders;
    QByteArray name;
};

SplitPath splitRelative(const QString& relativePath)
{
    QStringList parts = relativePath.split(u'/');
    SplitPath split;
    split.name = encoded(parts.takeLast());
    split.folders = parts;
    return split;
}

} // namespace

ReadResult readFileNoFollow(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    FileDescriptor file(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
    return readOpenFile(file.fd, maxBytes, bytes);
}

ReadResult readFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, qint64 maxBytes,
                             QByteArray* bytes)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    if (folder.fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
    FileDescriptor file(::openat(folder.fd, split.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Refused;
    return readOpenFile(file.fd, maxBytes, bytes);
}

bool isRegularFileBelowRoot(const QString& canonicalRoot, const QString& relativePath)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    struct stat status {};
    return folder.fd >= 0 && ::fstatat(folder.fd, split.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(status.st_mode);
}

QString sha256BelowRoot(const QString& canonicalRoot, const QString& relativePath)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    if (folder.fd < 0)
        return QString();
    FileDescriptor file(::openat(folder.fd, split.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return QString();
    QFile stream;
    if (!stream.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return QString();
    return sha256OfOpenFile(stream);
}

bool writeFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, const QByteArray& bytes,
                        QString* error)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, true));
    const QString path = canonicalRoot + u'/' + relativePath;
    if (folder.fd < 0)
        return failWithError(error, couldNotCreateFolder(path.section(u'/', 0, -2), errno));
    if (split.name.isEmpty())
        return failWithError(error, couldNotWrite(path, EISDIR));
    if (const int failure = replaceInFolder(folder.fd, split.name, bytes); failure != 0)
        return failWithError(error, couldNotWrite(path, failure));
    return true;
}

bool removeFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, QString* error)
{
    const SplitPath split = splitRelative(relativePath);
    const auto refuse = [&](int code) {
        return failWithError(error, QStringLiteral("Could not remove %1: %2.")
                                        .arg(canonicalRoot + u'/' + relativePath, failureReason(code)));
    };
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    if (folder.fd < 0)
        return errno == ENOENT || refuse(errno);
    if (::unlinkat(folder.fd, split.name.constData(), 0) != 0 && errno != ENOENT)
        return refuse(errno);
    ::fsync(folder.fd);
    return true;
}

bool removeFile(const QString& path, QString* error)
{
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT)
        return true;
    return failWithError(error, QStringLiteral("Could not remove %1: %2.").arg(path, failureReason(errno)));
}

bool removeEmptyFolderBelowRoot(const QString& canonicalRoot, const QString& relativePath)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    return folder.fd >= 0 && ::unlinkat(folder.fd, split.name.constData(), AT_REMOVEDIR) == 0;
}

bool renameFollowingFolder(const QString& folderPath, const QString& fromName, const QString& toName)
{
    FileDescriptor folder(::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0
        || ::renameat(folder.fd, encoded(fromName).constData(), folder.fd, encoded(toName).constData()) != 0)
        return false;
    ::fsync(folder.fd);
    return true;
}

void removeWriteLeftovers(const QString& folderPath, const QString& name)
{
    FileDescriptor folder(::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd >= 0)
        removeTemporariesInFolder(folder.fd, encoded(name));
}

void removeWriteLeftoversBelowRoot(const QString& canonicalRoot, const QString& relativePath)
{
    const SplitPath split = splitRelative(relativePath);
    FileDescriptor folder(openFolderBelowRoot(canonicalRoot, split.folders, false));
    if (folder.fd >= 0)
        removeTemporariesInFolder(folder.fd, split.name);
}

bool syncFolder(const QString& folderPath)
{
    FileDescriptor folder(::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.fd >= 0 && ::fsync(folder.fd) == 0;
}

bool appendToFileNoFollow(const QString& path, const QByteArray& bytes)
{
    FileDescriptor file(::open(encoded(path).constData(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return writeAll(file.fd, bytes);
}

} // namespace addonfiles
