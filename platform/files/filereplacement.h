#pragma once

// Files that other code reads by their final name, written so that the name holds either the old
// file or the whole new one, also after a crash: the new content goes to a file of its own,
// created exclusively, flushed to disk and renamed over the final name, then the folder is
// flushed. The free space of a volume and the rename are calls that tests replace (a full
// volume, a rename across file systems). Any thread.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QFile;

namespace plovis::platform {

struct VolumeCalls
{
    // Bytes this user may still write on the volume that holds the folder; none when unknown.
    std::function<std::optional<qint64>(const QString& folder)> availableBytes;
    // Renames a file over another: 0, or the errno it failed with (EXDEV across file systems).
    std::function<int(const QString& from, const QString& to)> renameFile;
};

// statvfs and rename(2).
VolumeCalls systemVolumeCalls();

// Creates a new file at the path and opens it write-only and unbuffered, so that a short write
// shows at once: never an existing file, never through a link as the last component (O_EXCL,
// O_NOFOLLOW). False with the reason (may be null).
bool createNewFile(QFile& file, const QString& path, QString* reason);

// Flushes the open file's data to disk (fsync). False with the reason (may be null).
bool flushFileToDisk(QFile& file, QString* reason);

// Puts the closed, flushed file `from` in place of `to` (replacing a file there) and flushes the
// folder of `to`. When the rename crosses file systems, `from` is first copied to a new file in
// the folder of `to` (created exclusively, flushed), which is renamed instead, and `from` is
// removed. False with the reason (may be null); `to` is untouched then.
bool replaceFileDurably(const QString& from, const QString& to, const VolumeCalls& calls, QString* reason);

} // namespace plovis::platform
