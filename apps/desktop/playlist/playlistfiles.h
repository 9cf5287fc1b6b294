#pragma once

// Playlist documents on disk: reading, loading for use and atomic writing. No state; any thread
// (the main controller runs reads as background file jobs with a cancel flag).

#include "playlist/playlistdocumentreader.h"
#include "playlist/playlisttypes.h"

#include <QSet>
#include <QString>

#include <optional>

inline constexpr qint64 kPlaylistFileMaxBytes = kPlaylistJsonMaxBytes;
inline constexpr qint64 kPlaylistFileReadChunkBytes = 65536;

struct LoadedPlaylistFile {
    PlaylistDocument document;     // validated; absolute file paths, display names filled
    QSet<quint64> offlineItemIds;  // clips whose media file was missing or not a regular file
    bool audioOnly = false;
};

// Reads and parses the file. A path that is not a regular file (a folder, a FIFO, a device) is
// refused before it is opened, so a read never blocks on it. Files above the size limit are
// refused before any byte is read.
std::optional<PlaylistDocument> readPlaylistFile(const QString& path, QString* errorText = nullptr,
                                                 const PlaylistCancelFlag* cancelFlag = nullptr,
                                                 bool* audioOnly = nullptr);

// readPlaylistFile, validatePlaylistDocument, then each clip's path made absolute against the
// current working directory, an empty display name set to the file name, and the offline set.
// The result is refused with the reader's message when, written again, it would break a limit
// of the reader (a path that grew past the string limit when made absolute, for example).
std::optional<LoadedPlaylistFile> loadPlaylistFile(const QString& path,
                                                   QString* errorText = nullptr,
                                                   const PlaylistCancelFlag* cancelFlag = nullptr);

// Writes through a save file: the target is replaced only when the whole document was written
// and committed, so a failed or interrupted write leaves the former file as it was. A document
// whose text would break the reader's size, value or string limits is not written at all, since
// it could not be opened again. Creates no folders.
bool writePlaylistFile(const QString& path, const PlaylistDocument& document,
                       QString* errorText = nullptr, bool audioOnly = false);
