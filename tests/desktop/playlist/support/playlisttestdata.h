#pragma once

// Small builders shared by the playlist model tests: models that never touch the file system,
// clip records and playlist headers.

#include "playlist/playlistmodel.h"
#include "support/playlistmodeltestaccess.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace plovis::test {

// A model whose file check answers true for every path without touching the file system.
inline std::unique_ptr<PlaylistModel> newQuietModel()
{
    return std::make_unique<PlaylistModel>(nullptr, [](const QString&) { return true; }, 1000);
}

inline PlaylistItem testClip(quint64 id, int playlistNumber, const QString& path = QString())
{
    PlaylistItem item;
    item.id = id;
    item.playlistNumber = playlistNumber;
    item.filePath = path.isEmpty() ? QStringLiteral("/media/clip%1.mp4").arg(id) : path;
    item.displayName = QStringLiteral("clip%1").arg(id);
    item.mediaType = PlaylistMediaType::Video;
    return item;
}

inline PlaylistInfo testHeader(int number, bool library = false, int auxOutput = 0)
{
    PlaylistInfo info;
    info.number = number;
    info.name = QStringLiteral("P%1").arg(number);
    info.library = library;
    info.auxOutput = auxOutput;
    return info;
}

// Appends clips `firstId`.. `firstId + count - 1` to a playlist that exists.
inline void appendTestClips(PlaylistModel& model, int playlistNumber, quint64 firstId, int count)
{
    for (int i = 0; i < count; ++i)
        PlaylistModelTestAccess::appendItem(model, testClip(firstId + i, playlistNumber));
}

// A quiet model whose playlists are exactly `headers`, in that order, all empty, with `active`
// active (not checked: tests may set up what an imported document could hold).
inline std::unique_ptr<PlaylistModel> newModelWithPlaylists(const QList<PlaylistInfo>& headers,
                                                            int active)
{
    auto model = newQuietModel();
    PlaylistModelTestAccess::playlistOrder(*model).clear();
    PlaylistModelTestAccess::playlistInfos(*model).clear();
    PlaylistModelTestAccess::playlistItemIds(*model).clear();
    for (const PlaylistInfo& header : headers)
        PlaylistModelTestAccess::appendPlaylist(*model, header);
    PlaylistModelTestAccess::setActivePlaylistNumber(*model, active);
    return model;
}

// An empty regular file at `path`, for the checks that look at the file system; false when it
// cannot be made.
inline bool createEmptyFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The playlist numbers in display order.
inline QList<int> playlistOrderOf(const PlaylistModel& model)
{
    QList<int> order;
    for (const PlaylistInfo& info : model.playlists())
        order << info.number;
    return order;
}

// The clip IDs of a playlist in row order.
inline QList<quint64> playlistItemIdsOf(const PlaylistModel& model, int playlistNumber)
{
    QList<quint64> ids;
    for (int row = 0; row < model.itemCount(playlistNumber); ++row)
        ids << model.itemIdAt(playlistNumber, row);
    return ids;
}

} // namespace plovis::test
