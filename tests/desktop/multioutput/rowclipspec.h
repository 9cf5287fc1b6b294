#pragma once

// The clip settings a MULTI row test sets, and the clip added with them to a real model (an
// empty file at the path stands in for the media). Shared by the row timing and deck follow tests.

#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"

#include <QFile>
#include <QString>

#include <optional>

struct RowClipSpec
{
    std::optional<qint64> outMs;
    qint64 inMs = 0;
    PlaylistRowTiming rowTiming = PlaylistRowTiming::Once;
    qint64 rowStartMs = 0;
    PlaylistStartMode startMode = PlaylistStartMode::Play;
    PlaylistEndMode endMode = PlaylistEndMode::Next;
    PlaylistRowLength rowLength = PlaylistRowLength::Longest;
    PlaylistMediaType mediaType = PlaylistMediaType::Video;
};

// 0 when the model refuses the clip; playlistNumber 0 is the active playlist.
inline quint64 addRowClip(PlaylistModel& model, const QString& path, const RowClipSpec& spec, int playlistNumber)
{
    PlaylistItemRequest request;
    request.filePath = path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    request.mediaType = spec.mediaType;
    request.settings.inPointMs = spec.inMs;
    request.settings.outPointMs = spec.outMs;
    request.settings.rowTiming = spec.rowTiming;
    request.settings.rowStartMs = spec.rowStartMs;
    request.settings.startMode = spec.startMode;
    request.settings.endMode = spec.endMode;
    request.settings.rowLength = spec.rowLength;
    request.playlistNumber = playlistNumber;
    const QList<quint64> ids = model.addItems({request});
    return ids.isEmpty() ? 0 : ids.first();
}
