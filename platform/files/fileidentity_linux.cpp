#include "platform/files/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace plovis::platform {

std::optional<FileIdentity> regularFileIdentity(const QString& path)
{
    // An empty name or one with a NUL would reach stat as some other path.
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace plovis::platform
