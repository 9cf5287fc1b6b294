#pragma once

// The media paths of a playlist document rewritten for the other machine and back: every
// non-empty string member named "filePath", at any depth, becomes a sync path on the way out and
// a local path on the way in. Free function without state; any thread.

#include "sync/syncrole.h"

#include <QByteArray>
#include <QString>

namespace plovis::sync {

// The document in compact JSON with the paths rewritten (toPeer: makeSyncPath, else
// resolveSyncPath); empty when the document does not parse or any one path cannot be placed
// here, so that a project is refused whole rather than played with a file outside the folder.
QByteArray rewriteProjectPaths(const QByteArray& document, bool toPeer, SyncRole role, const QString& root);

} // namespace plovis::sync
