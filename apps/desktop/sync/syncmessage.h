#pragma once

// The sync message: the plaintext of every channel frame. A u32 big-endian length J, J bytes of
// compact JSON text holding one object, then an optional byte tail (file chunks of the media
// transfer). Also the channel purposes and their frame types. Re-entrant free functions.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace plovis::sync {

enum class SyncChannelPurpose : int { Control = 0, Media = 1 };

// 'C' for control, 'M' for media.
char syncFrameType(SyncChannelPurpose purpose);
// "control" or "media".
QString syncPurposeName(SyncChannelPurpose purpose);

// The object as compact JSON behind its length, then the tail.
QByteArray encodeSyncMessage(const QJsonObject& message, const QByteArray& tail = {});

// Refuses fewer than 4 bytes, a length beyond the bytes that follow, JSON that does not parse
// and JSON that is not an object; the outputs are untouched then.
bool decodeSyncMessage(const QByteArray& plaintext, QJsonObject* message, QByteArray* tail);

} // namespace plovis::sync
