#pragma once

// File operations of job execution that never follow a link: whole-file reads into memory,
// writes and removals below the installation root walked from the root's folder descriptor one
// part at a time, folder syncs and appends to logs. A link planted in a folder the run writes,
// or at a name it reads, makes the operation fail instead of redirecting it. Caller's thread.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class QFile;

namespace addonfiles {

enum class ReadResult {
    Read,    // the whole file is in the buffer
    Missing, // nothing at the path
    Refused  // a link, not a regular file, larger than the limit, or unreadable
};

// Reads the regular file at the path (the last part never through a link) into *bytes.
ReadResult readFileNoFollow(const QString& path, qint64 maxBytes, QByteArray* bytes);

// Reads root + "/" + relativePath, every part opened without following a link.
ReadResult readFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, qint64 maxBytes,
                             QByteArray* bytes);

// SHA-256 of the rest of an open file, read as a stream; empty when a read fails.
QString sha256OfOpenFile(QFile& file);

// True when root + "/" + relativePath is a regular file reached without following a link.
bool isRegularFileBelowRoot(const QString& canonicalRoot, const QString& relativePath);

// SHA-256 (64 lower-case hex digits) of root + "/" + relativePath read as a stream, every part
// opened without following a link; empty when it is missing, a link, not a regular file or
// unreadable.
QString sha256BelowRoot(const QString& canonicalRoot, const QString& relativePath);

// The write(2) every file writer of the core goes through; tests put a file system that fills
// up in its place.
extern ssize_t (*writeSeam)(int fd, const void* data, size_t size);

// mkdir -p of the folder; 0 when it exists afterwards, else the errno of the step that failed.
int makeFolders(const QString& folder);

// The system's reason for an errno of these functions ("No space left on device").
QString fileFailureReason(int code);

// Writes and removes a one-byte file in the folder; 0 when that worked, else the errno that
// tells why nothing can be written there (a full or read-only file system).
int probeFolderWrite(const QString& folder);

// Writes root + "/" + relativePath atomically (temporary, fsync, rename, folder fsync), creating
// missing folders with mkdirat. Messages: "Could not create the destination directory %1: %2.",
// "Could not write %1: %2." (the absolute path and the system's reason).
bool writeFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, const QByteArray& bytes,
                        QString* error = nullptr);

// Removes the file (or a link in its place, never its target); true when nothing is left there.
// Message: "Could not remove %1: %2." (the absolute path and the system's reason).
bool removeFileBelowRoot(const QString& canonicalRoot, const QString& relativePath, QString* error = nullptr);

// Removes the name itself (a link, never its target); true when nothing is left there.
// Message: "Could not remove %1: %2.".
bool removeFile(const QString& path, QString* error = nullptr);

// Removes the folder when it is empty; false otherwise (failures are the caller's to ignore).
bool removeEmptyFolderBelowRoot(const QString& canonicalRoot, const QString& relativePath);

// Renames a file inside one folder reached through its path as given (links on the way are
// followed, the file itself is never followed) and syncs the folder.
bool renameFollowingFolder(const QString& folder, const QString& fromName, const QString& toName);

// Removes what interrupted atomic writes of the name left in the folder: the hidden temporaries
// "." + name + "." + suffix + ".tmp" that writeFileAtomically and writeFileBelowRoot create
// beside it. Entries are removed, never followed.
void removeWriteLeftovers(const QString& folder, const QString& name);

// The same for root + "/" + relativePath, every folder opened without following a link.
void removeWriteLeftoversBelowRoot(const QString& canonicalRoot, const QString& relativePath);

// fsync of a folder, so entries created or renamed in it survive a power loss.
bool syncFolder(const QString& folder);

// Appends the bytes to the file, created 0600 when missing, with O_APPEND|O_NOFOLLOW: a link at
// the name is refused, never followed.
bool appendToFileNoFollow(const QString& path, const QByteArray& bytes);

} // namespace addonfiles
