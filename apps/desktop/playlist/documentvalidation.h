#pragma once

// The consistency check every whole PlaylistDocument passes before the model takes it over:
// after loading, on import, on a synced merge and on bulk undo. Reads only its arguments; any
// thread.

#include "playlist/playlisttypes.h"

#include <QString>

// The rules in their fixed order; the first broken one gives the one message and ends the check.
// Success empties the error text. The document is never changed.
bool validatePlaylistDocument(const PlaylistDocument& document, QString* errorText = nullptr);

// True when the clip's filePath, taken as it is, names an existing regular file.
bool isClipFilePresent(const PlaylistItem& item);

// A clip's path made absolute against the working directory and clean, as QFileInfo's
// absoluteFilePath gives it, without looking at the file system for a path already absolute.
QString absoluteClipPath(const QString& path);
// The file name part of an absolute clip path (empty for the root).
QString clipFileName(const QString& absolutePath);
