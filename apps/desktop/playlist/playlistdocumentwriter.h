#pragma once

// The writer of the playlist document ("format" "plovis-playlist", "version" 1): project files,
// playlist exports, the previous session and the sync link. Plain functions on a document the
// caller owns; any thread.

#include "playlist/playlisttypes.h"

#include <QByteArray>
#include <QJsonObject>

// The document as indented UTF-8 JSON; "audioOnly" is written only when set. Clip IDs are
// decimal strings. Clips whose playlist is not in `playlists` are not written. Cannot fail.
QByteArray serializePlaylistDocument(const PlaylistDocument& document, bool audioOnly);

// The root object that serializePlaylistDocument writes out, for callers that check it first.
QJsonObject playlistDocumentJson(const PlaylistDocument& document, bool audioOnly);

// The text form of a root object from playlistDocumentJson.
QByteArray playlistDocumentText(const QJsonObject& root);

// One clip's settings object; keys with a default-meaning absence are written only when needed.
QJsonObject serializeItemSettings(const PlaylistItemSettings& settings);

QJsonObject fadeSettingsToJson(bool enabled, qint64 durationMs);
