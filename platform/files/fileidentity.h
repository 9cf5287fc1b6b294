#pragma once

// Which file a path names, as the file system tells it: two paths name the same file when their
// device and inode agree. Paths are compared this way where "the same file" matters (a list that
// takes each file once): names may differ in letter case and still be two files, or differ by a
// link and be one. Any thread.

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace plovis::platform {

struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

inline size_t qHash(const FileIdentity& identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

// The identity of the regular file at the path (links followed); none when nothing is there or
// it is not a regular file (a folder, a FIFO, a device, a socket).
std::optional<FileIdentity> regularFileIdentity(const QString& path);

} // namespace plovis::platform
