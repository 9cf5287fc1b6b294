#pragma once

// Guards for the program's own files (settings, distribution marker, project files): a path that
// names a FIFO, a device or a socket (also through a link) is never read or written, since a read
// could block or never end and an atomic save would replace the node with a plain file.

#include <QString>

class QFile;

namespace plovis::platform {

// True when nothing exists at the path (links followed): a dangling link counts as missing.
bool isMissingPath(const QString& path);

// Empty when the path is missing or names a regular file of at most maxBytes bytes (links
// followed); otherwise "Not a regular file" or "Larger than <maxBytes> bytes".
QString unusableFileReason(const QString& path, qint64 maxBytes);

// Opens a regular file for reading without ever blocking on the open: the descriptor is opened
// non-blocking and checked with fstat, so a FIFO swapped in after a check is refused too.
// False with the reason (may be null) when the file is missing, not regular or too large.
bool openRegularFileForReading(QFile& file, const QString& path, qint64 maxBytes, QString* reason);

// The same without a size limit for a file served to another machine, also refusing a link as
// the last component (O_NOFOLLOW) and any node that is not a regular file before opening it, so
// that neither a device nor a FIFO is ever opened.
bool openRegularFileNoFollow(QFile& file, const QString& path, QString* reason);

// Opens a regular file for appending, created when missing, without ever blocking on the open:
// anything else at the path (also through a link) is refused before it is opened, and the
// descriptor is checked again, since opening a FIFO for writing waits for a reader for ever.
bool openRegularFileForAppending(QFile& file, const QString& path, QString* reason);

// Empty when a save may replace the file at the path: nothing is there yet, or a regular file.
// "Not a regular file" otherwise.
QString saveTargetProblem(const QString& path);

} // namespace plovis::platform
