/*
 * Creates special files in a folder and checks later that they are still there as such. The direct
 * nodes come first and symbolic links to them are then derived from that list, so a node that
 * could not be made has no link either. The name given to each entry also carries its kind, which
 * the later check takes as its argument.
 */
#include "support/hostilefiles.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace plovis::test {

namespace {

bool makeSocket(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    // The name must leave room for a terminating zero, which the zeroed address supplies. With the
    // 108 bytes of Linux, a name of 107 bytes still fits.
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd); // the socket file stays
    return bound;
}

} // namespace

QList<HostileFile> makeHostileFiles(const QString& folder)
{
    const QDir dir(folder);
    QList<HostileFile> files;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0)
        files.append({QStringLiteral("fifo"), fifo, fifo});
    // Socket paths are short; the temporary folder may be deep, so fall back to a short name.
    const QString socket = dir.filePath(QStringLiteral("s"));
    if (makeSocket(socket))
        files.append({QStringLiteral("socket"), socket, socket});
    // A private node with the numbers of the null device: harmless wherever it is written.
    const QString device = dir.filePath(QStringLiteral("device"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        files.append({QStringLiteral("device"), device, device});
    // Fixed before links are appended, so the loop does not make links to links: three direct
    // files give six entries.
    const qsizetype direct = files.size();
    for (qsizetype i = 0; i < direct; ++i) {
        // A copy, because the append below may move the list's storage.
        const HostileFile target = files.at(i);
        const QString link = dir.filePath(QStringLiteral("link-to-") + target.name);
        if (QFile::link(target.node, link))
            files.append({QStringLiteral("link to ") + target.name, link, target.node});
    }
    return files;
}

HostileFile hostileFileNamed(const QString& folder, const QString& name)
{
    HostileFile chosen;
    // Creates the whole set on each call. A second call in the same folder finds the names taken
    // and yields an empty result, so use a fresh folder each time.
    for (const HostileFile& file : makeHostileFiles(folder)) {
        if (file.name == name)
            chosen = file;
    }
    return chosen;
}

QString hostileKind(const HostileFile& file)
{
    // The last word is the kind: "link to fifo" and "fifo" both give "fifo".
    return file.name.section(QLatin1Char(' '), -1);
}

bool isSameSpecialFile(const QString& node, const QString& kind)
{
    struct stat status {};
    // lstat does not follow links, so a link put in the node's place counts as a change.
    if (::lstat(QFile::encodeName(node).constData(), &status) != 0)
        return false;
    if (kind == QLatin1String("fifo"))
        return S_ISFIFO(status.st_mode);
    if (kind == QLatin1String("socket"))
        return S_ISSOCK(status.st_mode);
    if (kind == QLatin1String("device"))
        return S_ISCHR(status.st_mode);
    return false;
}

} // namespace plovis::test
