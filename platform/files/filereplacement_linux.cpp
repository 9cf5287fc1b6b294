#include "platform/files/filereplacement.h"

#include "platform/files/regularfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

constexpr qint64 kCopyBlockBytes = 1 << 20;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

std::optional<qint64> statvfsAvailable(const QString& folder)
{
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0)
        return std::nullopt;
    // Both factors come from the kernel but may be large; the product is kept within qint64.
    const unsigned long long blockBytes = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
    const unsigned long long blocks = volume.f_bavail;
    const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<qint64>::max());
    if (blockBytes != 0 && blocks > limit / blockBytes)
        return std::numeric_limits<qint64>::max();
    return qint64(blocks * blockBytes);
}

int systemRename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

// A rename is durable only once the folder entry is on disk.
void flushFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool copyInto(QFile& source, QFile& target, QString* reason)
{
    QByteArray block;
    for (;;) {
        block = source.read(kCopyBlockBytes);
        if (block.isEmpty())
            return source.error() == QFileDevice::NoError || failWith(reason, source.errorString());
        if (target.write(block) != block.size())
            return failWith(reason, target.errorString());
    }
}

// The copy of a rename across file systems: a new file beside the target, then a rename there.
bool copyThenRename(const QString& from, const QString& to, const VolumeCalls& calls, QString* reason)
{
    const QFileInfo target(to);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.'
        + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".part");
    QFile source;
    if (!openRegularFileNoFollow(source, from, reason))
        return false;
    QFile copy;
    if (!createNewFile(copy, temporary, reason))
        return false;
    const bool copied = copyInto(source, copy, reason) && flushFileToDisk(copy, reason);
    copy.close();
    if (!copied) {
        QFile::remove(temporary);
        return false;
    }
    if (const int error = calls.renameFile(temporary, to)) {
        QFile::remove(temporary);
        return failWith(reason, errnoText(error));
    }
    flushFolder(target.absolutePath());
    QFile::remove(from);
    return true;
}

// Qt's commit over an existing file first gives the new content the final name with ".XXXXXX"
// appended, and renames that over the final name.
constexpr qsizetype kSaveFileSuffixBytes = 7;

// The name Qt's save file replaces: links followed, as its open does.
QString finalSaveName(const QString& name)
{
    QFileInfo existing(name);
    int depth = 128;
    while (--depth && existing.isSymLink())
        existing.setFile(existing.symLinkTarget());
    return depth > 0 ? existing.filePath() : name;
}

bool nameLeavesNoRoomForSuffix(const QString& path)
{
    const QFileInfo info(path);
    const long limit = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    const qsizetype nameMax = limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
    return QFile::encodeName(info.fileName()).size() + kSaveFileSuffixBytes > nameMax;
}

// The flushed save file gets a short second name beside the target, which is renamed over it;
// the save file itself is then discarded. Its descriptor names the content also when the file
// has no name of its own (O_TMPFILE).
bool commitUnderShortName(QSaveFile& file, const QString& target, QString* reason)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString temporary = folder + QStringLiteral("/.")
        + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".part");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray content = "/proc/self/fd/" + QByteArray::number(file.handle());
    int error = 0;
    if (::linkat(AT_FDCWD, content.constData(), AT_FDCWD, temporaryName.constData(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
    } else if ((error = systemRename(temporary, target)) != 0) {
        ::unlink(temporaryName.constData());
    }
    file.cancelWriting();
    if (error != 0)
        return failWith(reason, errnoText(error));
    flushFolder(folder);
    return true;
}

} // namespace

VolumeCalls systemVolumeCalls()
{
    return VolumeCalls{statvfsAvailable, systemRename};
}

bool createNewFile(QFile& file, const QString& path, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return failWith(reason, errnoText(errno));
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return failWith(reason, file.errorString());
    }
    return true;
}

QString saveFileTarget(const QString& path)
{
    // Qt's save file follows at most this many links.
    constexpr int kMaxLinks = 127;
    QByteArray current = QFile::encodeName(path);
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (size < 0 || size >= target.size())
            return followed == 0 ? path : QFile::decodeName(current);
        target.truncate(size);
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray("./") : current.left(slash + 1));
        }
        // The folder by realpath, so that "..", also after a linked folder, goes where the system
        // goes; a missing folder stays as written and the save's open reports it.
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
        if (char* real = ::realpath(folder.constData(), nullptr)) {
            const QByteArray resolved(real);
            std::free(real);
            target = (resolved == "/" ? QByteArray() : resolved) + target.mid(slash);
        }
        current = target;
    }
    return path;
}

bool flushFileToDisk(QFile& file, QString* reason)
{
    if (!file.flush())
        return failWith(reason, file.errorString());
    if (::fsync(file.handle()) != 0)
        return failWith(reason, errnoText(errno));
    return true;
}

bool commitSaveFile(QSaveFile& file, QString* reason)
{
    const auto cancel = [&file, reason](const QString& why) {
        file.cancelWriting();
        return failWith(reason, why.isEmpty() ? QStringLiteral("The file could not be written.") : why);
    };
    if (!file.isOpen())
        return failWith(reason, QStringLiteral("The file is not open for writing."));
    // An earlier write that failed leaves its error standing.
    if (file.error() != QFileDevice::NoError)
        return cancel(file.errorString());
    // A short write (a file size limit, a volume that filled part way) leaves the save file no
    // error text of its own; the failed write's errno names the cause.
    errno = 0;
    if (!file.flush()) {
        const int error = errno;
        return cancel(error != 0 ? errnoText(error) : file.errorString());
    }
    // Some file systems report a full volume only when the data goes to disk. EINVAL: a node
    // that cannot be synced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return cancel(errnoText(errno));
    // A network share or a failing disk may report lost data only at the close, which Qt's
    // commit does not check before the rename: closing a duplicate asks while the old file stands.
    if (const int duplicate = ::dup(file.handle()); duplicate >= 0 && ::close(duplicate) != 0 && errno != EINTR)
        return cancel(errnoText(errno));
    // Such a name could be written once but never replaced: the commit failed with no reason.
    if (!file.directWriteFallback()) {
        const QString target = finalSaveName(file.fileName());
        if (QFileInfo::exists(target) && nameLeavesNoRoomForSuffix(target))
            return commitUnderShortName(file, target, reason);
    }
    if (!file.commit())
        return failWith(reason, file.errorString());
    return true;
}

bool linkFileAs(const QString& path, const QString& link, QString* reason)
{
    const QFileInfo target(link);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.'
        + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".part");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    if (::link(QFile::encodeName(path).constData(), temporaryName.constData()) != 0)
        return failWith(reason, errnoText(errno));
    if (const int error = systemRename(temporary, link)) {
        ::unlink(temporaryName.constData());
        return failWith(reason, errnoText(error));
    }
    // Where `link` already named the file (another program sharing the folder gave it the name
    // first), rename(2) moves nothing and the temporary name stays behind.
    ::unlink(temporaryName.constData());
    return true;
}

bool replaceFileDurably(const QString& from, const QString& to, const VolumeCalls& calls, QString* reason)
{
    const int error = calls.renameFile(from, to);
    if (error == EXDEV)
        return copyThenRename(from, to, calls, reason);
    if (error != 0)
        return failWith(reason, errnoText(error));
    flushFolder(QFileInfo(to).absolutePath());
    return true;
}

} // namespace plovis::platform
