#pragma once

// The drag format of a clip, shared by the playlist list, its tab bar and the media library list:
// "application/x-plovis-playlist-item" holding the clip ID as decimal ASCII digits (no sign, no
// leading zeros, no terminator) and nothing else. Any thread.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QDropEvent;
class QMimeData;
class QObject;

inline constexpr char kPlaylistItemMimeType[] = "application/x-plovis-playlist-item";

// The payload of a clip ID: QByteArray::number in base 10.
QByteArray playlistItemPayload(quint64 itemId);
// New drag data holding only the clip format; the caller owns it.
QMimeData* createPlaylistItemMimeData(quint64 itemId);
bool hasPlaylistItemFormat(const QMimeData* data);
// The clip ID of the payload; 0 when the format is absent or the payload is anything but 1 to 20
// decimal digits that fit in 64 bits (no sign, no blanks).
quint64 playlistItemIdFromMime(const QMimeData* data);
quint64 playlistItemIdFromPayload(const QByteArray& payload);
// The local path of every URL that is a file of this machine (no host, "localhost" or this
// machine's name; an absolute path), in order; other URLs are skipped.
QStringList localFilesFromMime(const QMimeData* data);

// The object a drop comes from: set only for a drag started in this process, so a clip ID counts
// only then (a clip payload from another program or a second running instance names a clip of
// another document). Tests replace the look-up, since a drop event sent by hand has no running
// drag behind it. GUI thread.
QObject* dropEventSource(const QDropEvent* event);
void setDropEventSourceLookup(std::function<QObject*(const QDropEvent*)> lookup);
