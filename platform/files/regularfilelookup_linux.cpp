/*
 * Tells which paths name regular files, either from one listing of a folder or through a folder
 * descriptor kept between calls. The kept folder path and its descriptor change together: a path
 * in another folder closes the old one first, and names are then resolved against the new
 * descriptor. When a folder cannot be opened for a reason other than being absent, the whole path
 * is looked up instead.
 */
#include "platform/files/regularfilelookup.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plovis::platform {

std::optional<QSet<QByteArray>> regularFileNamesIn(const QString& folder, qsizetype maxEntries)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return std::nullopt;
    QSet<QByteArray> names;
    qsizetype entries = 0;
    bool complete = true;
    while (const dirent* entry = ::readdir(listing)) {
        // The entries "." and ".." count too where the file system lists them, so a limit of 3
        // then leaves room for one file.
        if (++entries > maxEntries) {
            complete = false;
            break;
        }
        struct stat status {};
        // With flags 0 fstatat follows the link, so a dangling one fails and is left out.
        const bool regular = entry->d_type == DT_REG
            || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                && ::fstatat(::dirfd(listing), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode));
        if (regular)
            names.insert(QByteArray(entry->d_name));
    }
    ::closedir(listing);
    if (!complete)
        return std::nullopt;
    return names;
}

RegularFileLookup::~RegularFileLookup()
{
    closeFolder();
}

void RegularFileLookup::closeFolder()
{
    if (folderDescriptor_ >= 0)
        ::close(folderDescriptor_);
    folderDescriptor_ = -1;
    folder_.clear();
}

bool RegularFileLookup::isRegularFile(const QString& path)
{
    struct stat status {};
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !path.startsWith(QLatin1Char('/')))
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
    // "/a/b.wav" gives the folder "/a" and the name "b.wav"; "/b.wav" gives "/".
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    if (folder != folder_) {
        closeFolder();
        // O_PATH: the folder is only a starting point; it needs no read permission.
        folderDescriptor_ = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // The remembered folder stays empty here, so the next path tries the open again.
        if (folderDescriptor_ < 0 && errno != ENOENT && errno != ENOTDIR)
            return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
        folder_ = folder;  // a missing folder is remembered too: nothing in it exists
    }
    if (folderDescriptor_ < 0)
        return false;
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    return !name.isEmpty() && ::fstatat(folderDescriptor_, name.constData(), &status, 0) == 0
        && S_ISREG(status.st_mode);
}

} // namespace plovis::platform
