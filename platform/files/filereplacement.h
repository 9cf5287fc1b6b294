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
class QSaveFile;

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

// The name a save to `path` should be given: its links followed as the system follows them, a
// relative target taken from the folder the link really lies in. Qt's save file joins such a
// target to the link's path as written, which past a linked folder names another file: the
// save then lands there and the file that was opened stays as it was. `path` itself when it is
// no link, and when its links loop (Qt's save file then replaces the link, as before).
QString saveFileTarget(const QString& path);

// Finishes an open save file: its buffered bytes are written and flushed to disk before the
// rename, and any failure cancels it, so the final name keeps the old file. Qt 6.4's commit
// alone drops an error of its last buffered write and renames the short file over the old one
// as a success: a full disk then leaves an empty project. A name too long for Qt's own temporary
// name beside it (".XXXXXX" appended) is replaced through a short one. False with the reason (may
// be null).
bool commitSaveFile(QSaveFile& file, QString* reason);

// Gives the file at `path` the second name `link` (made beside it, then renamed over `link`), so
// that the file outlives a later replacement of `path`. False with the reason (may be null) where
// the file system has no second names or refuses; `link` is untouched then. Nothing else is left
// beside `link`, also when it named the file already.
bool linkFileAs(const QString& path, const QString& link, QString* reason);

// Puts the closed, flushed file `from` in place of `to` (replacing a file there) and flushes the
// folder of `to`. When the rename crosses file systems, `from` is first copied to a new file in
// the folder of `to` (created exclusively, flushed), which is renamed instead, and `from` is
// removed. False with the reason (may be null); `to` is untouched then.
bool replaceFileDurably(const QString& from, const QString& to, const VolumeCalls& calls, QString* reason);

} // namespace plovis::platform
