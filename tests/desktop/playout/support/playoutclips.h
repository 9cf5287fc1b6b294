#pragma once

// Clips for the playout tests: empty files in a test folder, added to the model as the requests
// say (media type, settings, playlist), and their settings edited in place. The fake engine
// never opens the files; they exist so that the model's file checks find them. GUI thread only.

#include "playlist/playlistitemrequest.h"

#include <QList>
#include <QString>

#include <functional>

class PlaylistModel;

// A clip of this media type with these Start and End Modes, every other setting at its default.
PlaylistItemRequest playoutClip(PlaylistMediaType mediaType, PlaylistStartMode startMode, PlaylistEndMode endMode);

// Adds one clip a request, "<stem>1.mp4".. in folder, each file created empty and the request
// added with its path; answers their ids (fewer when the model refused some).
QList<quint64> addPlayoutClips(PlaylistModel& model, const QString& folder, const QList<PlaylistItemRequest>& requests,
                               const QString& stem = QStringLiteral("clip"));
// count clips as pattern says, the same way.
QList<quint64> addPlayoutClips(PlaylistModel& model, const QString& folder, int count,
                               const PlaylistItemRequest& pattern, const QString& stem = QStringLiteral("clip"));

// Changes the clip's settings through the model; false when the model refused them.
bool editPlayoutClip(PlaylistModel& model, quint64 itemId, const std::function<void(PlaylistItemSettings&)>& change);
