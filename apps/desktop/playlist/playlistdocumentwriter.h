#pragma once

// The writer of the playlist document ("format" "plovis-playlist", "version" 1): project files,
// playlist exports, the previous session and the sync link. Plain functions on a document the
// caller owns; any thread.

#include "playlist/playlisttypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QStringView>

// The document as indented UTF-8 JSON; "audioOnly" is written only when set. Clip IDs are
// decimal strings. Clips whose playlist is not in `playlists` are not written. Cannot fail.
QByteArray serializePlaylistDocument(const PlaylistDocument& document, bool audioOnly);

// The root object that serializePlaylistDocument writes out, for callers that check it first.
QJsonObject playlistDocumentJson(const PlaylistDocument& document, bool audioOnly);

// The text form of a root object from playlistDocumentJson.
QByteArray playlistDocumentText(const QJsonObject& root);

// The calls serializePlaylistDocument makes as it writes, for a caller that takes the values
// without the text (the limit check counts them). Members come in the order they are written.
class PlaylistDocumentSink
{
public:
    virtual ~PlaylistDocumentSink() = default;
    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    virtual void beginArray() = 0;
    virtual void endArray() = 0;
    virtual void key(QLatin1StringView name) = 0;
    virtual void string(QStringView text) = 0;
    virtual void string(QLatin1StringView text) = 0;
    virtual void integer(qint64 value) = 0;
    // Written as JsonStreamWriter::floating writes it.
    virtual void floating(double value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void null() = 0;
    // The value of "macros": the array of serializeMacros.
    virtual void macros(const QList<MacroDefinition>& macros) = 0;
};

void writePlaylistDocument(PlaylistDocumentSink& sink, const PlaylistDocument& document, bool audioOnly);

// One clip's object as the document holds it in its playlist's "items".
QJsonObject playlistItemJson(const PlaylistItem& item);

// One clip's settings object; keys with a default-meaning absence are written only when needed.
QJsonObject serializeItemSettings(const PlaylistItemSettings& settings);

QJsonObject fadeSettingsToJson(bool enabled, qint64 durationMs);
