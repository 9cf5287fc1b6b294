#pragma once

// A fully described clip to add in one call (PlaylistModel::addItems and addItemsAllOrNothing),
// and the checks every request passes before a clip is made from it.

#include "playlist/playlisttypes.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct PlaylistItemRequest {
    QString filePath;     // may be relative; the clip stores the absolute path
    QString displayName;  // empty: the file name
    PlaylistSourceType sourceType = PlaylistSourceType::File;
    PlaylistMediaType mediaType = PlaylistMediaType::Unknown;
    PlaylistItemColor color = PlaylistItemColor::Default;
    bool separatorBelow = false;
    PlaylistItemSettings settings;
    int playlistNumber = 0;  // without a header: the active playlist
    std::optional<ItemAnalysisState> analysisState;  // set: the clip is added as pending
};

constexpr bool isValidItemColorValue(PlaylistItemColor color)
{
    return static_cast<qint32>(color) >= 0 && static_cast<qint32>(color) <= 4;
}

constexpr bool isValidMediaTypeValue(PlaylistMediaType type)
{
    return static_cast<qint32>(type) >= 0 && static_cast<qint32>(type) <= 3;
}

constexpr qint32 clampAnalysisProgress(qint32 progress)
{
    return progress < 0 ? 0 : (progress > 1000 ? 1000 : progress);
}

// A file source naming an existing regular file, valid settings, colour and media type in range,
// and a GOTO target that is none or a clip of `items` other than `addedByThisCall` (clips made
// by the same call do not count). Looks at the file system.
bool isValidItemRequest(const PlaylistItemRequest& request,
                        const QHash<quint64, PlaylistItem>& items,
                        const QSet<quint64>& addedByThisCall = {});

// The clip a valid request becomes, without its ID and row.
PlaylistItem itemFromRequest(const PlaylistItemRequest& request, int playlistNumber);
