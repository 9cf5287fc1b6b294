#include "modules.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

std::atomic<ModuleSnapshotFunction> snapshotOverride{nullptr};

// The path field of one /proc/self/maps line: everything after the fifth field.
// Empty for anonymous and pseudo mappings ("[heap]", "[vdso]").
QByteArray mappedPath(const char* line)
{
    const char* p = line;
    for (int field = 0; field < 5; ++field) {
        while (*p == ' ' || *p == '\t')
            ++p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '/')
        return {};
    QByteArray path(p);
    if (path.endsWith('\n'))
        path.chop(1);
    static constexpr char deleted[] = " (deleted)";
    if (path.endsWith(deleted))
        path.chop(int(sizeof(deleted) - 1));
    return path;
}

ModuleSnapshot readProcMaps()
{
    ModuleSnapshot snapshot;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) {
        snapshot.error = errno;
        return snapshot;
    }
    QSet<QByteArray> seen;
    char* line = nullptr;
    size_t capacity = 0;
    errno = 0;
    while (getline(&line, &capacity, maps) >= 0) {
        const QByteArray path = mappedPath(line);
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        const QString text = QFile::decodeName(path);
        snapshot.modules.append({QFileInfo(text).fileName(), text});
    }
    const int readError = std::ferror(maps) ? errno : 0;
    std::free(line);
    std::fclose(maps);
    if (readError != 0) {
        snapshot.error = readError;
        snapshot.modules.clear();
        return snapshot;
    }
    snapshot.ok = true;
    return snapshot;
}

} // namespace

ModuleSnapshot snapshotLoadedModules()
{
    if (ModuleSnapshotFunction function = snapshotOverride.load())
        return function();
    return readProcMaps();
}

void setModuleSnapshotFunction(ModuleSnapshotFunction function)
{
    snapshotOverride.store(function);
}

OpenedFilePath openedFilePath(int fd)
{
    OpenedFilePath result;
    if (fd < 0) {
        result.error = EBADF;
        return result;
    }
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // The kernel never reports more than PATH_MAX; one byte more tells a cut result apart.
    QByteArray buffer(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t length = readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (length < 0) {
        result.error = errno;
        return result;
    }
    if (length >= buffer.size()) {
        result.error = ENAMETOOLONG;
        return result;
    }
    buffer.truncate(qsizetype(length));
    result.path = QFile::decodeName(buffer);
    return result;
}

std::uint32_t currentOsThreadId()
{
    return std::uint32_t(syscall(SYS_gettid));
}

bool lockFileShared(int fd)
{
    return flock(fd, LOCK_SH | LOCK_NB) == 0;
}

bool removeFileUnlessLocked(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted in the folder must not lead us to lock some other file.
    const int fd = open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool removed = false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = unlink(native.constData()) == 0;
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return removed;
}

} // namespace plovis::platform
