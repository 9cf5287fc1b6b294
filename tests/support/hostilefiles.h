#pragma once

// Special files that stand where the program expects one of its own: a FIFO, a Unix socket and,
// where mknod is allowed (root), a private character device, each also reached through a link.
// All live in the caller's temporary folder; no node under /dev is ever used.

#include <QList>
#include <QString>

namespace plovis::test {

struct HostileFile
{
    QString name; // row name for data tables: "fifo", "socket", "device", "link to fifo", ...
    QString path; // what the program is given
    QString node; // the special file itself (the link's target for links)
};

// Creates the special files in `folder` (which must exist) and returns them, links included.
// The device is left out where mknod is refused.
QList<HostileFile> makeHostileFiles(const QString& folder);
// The one of makeHostileFiles(folder) of that name; empty (no path) when it cannot be made here.
HostileFile hostileFileNamed(const QString& folder, const QString& name);

// True while the node is still the same kind of special file (not replaced by a plain file).
bool isSameSpecialFile(const QString& node, const QString& kindFromName);

// The special kind of a table row's node: "fifo", "socket" or "device".
QString hostileKind(const HostileFile& file);

} // namespace plovis::test
