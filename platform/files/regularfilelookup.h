#pragma once

// Many existence checks in a row, as opening a project makes one per clip: whether each absolute
// path names a regular file (links followed), as QFileInfo::isFile answers. The folder of the
// last path stays open, so paths of one folder are looked up by their names alone instead of
// walking the whole folder path again for each. One object per thread.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace plovis::platform {

// The names in one folder that are regular files (links followed), from one listing of the
// folder: only links and entries of file systems that give no type are looked at one by one.
// Empty when the folder cannot be read or holds more than maxEntries entries.
std::optional<QSet<QByteArray>> regularFileNamesIn(const QString& folder, qsizetype maxEntries);

class RegularFileLookup
{
public:
    RegularFileLookup() = default;
    ~RegularFileLookup();
    RegularFileLookup(const RegularFileLookup&) = delete;
    RegularFileLookup& operator=(const RegularFileLookup&) = delete;

    // path: absolute and clean (QDir::cleanPath); another path is looked up whole.
    bool isRegularFile(const QString& path);

private:
    void closeFolder();

    QString folder_;
    int folderDescriptor_ = -1;
};

} // namespace plovis::platform
