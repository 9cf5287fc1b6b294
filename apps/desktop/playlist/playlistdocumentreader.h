#pragma once

// The reader of the playlist document. It bounds the input (bytes, JSON values, string lengths,
// playlists, clips) before it builds anything, checks the form and range of every key, skips
// removed legacy clip kinds and computes the next clip ID. Whole-document consistency is
// validatePlaylistDocument's. No shared state: any thread; the file reader runs it on a worker,
// the sync link on the GUI thread.

#include "playlist/macrorecords.h"
#include "playlist/playlisttypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <atomic>
#include <optional>

inline constexpr qsizetype kPlaylistJsonMaxBytes = 16777216;
inline constexpr qsizetype kPlaylistJsonMaxValues = 500000;
inline constexpr qsizetype kPlaylistJsonMaxStringLength = 4096;     // UTF-16 code units
inline constexpr qsizetype kPlaylistJsonMaxTotalStringLength = 8388608;
inline constexpr qsizetype kPlaylistDocumentMaxPlaylists = 128;
inline constexpr qsizetype kPlaylistDocumentMaxClips = 10000;        // skipped entries included
inline constexpr qint64 kPlaylistJsonMaxSafeInteger = 9007199254740991;  // 2^53 - 1

// Set by the requester from another thread to end a read early; null means not cancellable.
using PlaylistCancelFlag = std::atomic<bool>;

// Bytes to document. Failure: empty, one message (the first problem), `audioOnly` untouched.
// Success: the error text emptied and `audioOnly` (when given) set.
std::optional<PlaylistDocument> parsePlaylistDocument(const QByteArray& bytes,
                                                      QString* errorText = nullptr,
                                                      const PlaylistCancelFlag* cancelFlag = nullptr,
                                                      bool* audioOnly = nullptr);

// True with "Playlist import was cancelled." when the flag is given and set.
bool checkImportCancelled(const PlaylistCancelFlag* cancelFlag, QString* errorText);

// The value and string limits over the whole tree, walked with an explicit stack.
bool countJsonValues(const QJsonObject& root, QString* errorText,
                     const PlaylistCancelFlag* cancelFlag);

// The per-string and total string limits; adds the string's length to `total`.
bool checkJsonStringLimits(qsizetype& total, const QString& text, QString* errorText);

// A settings object at `path` (e.g. "root.playlists[0].items[3].settings") into `settings`.
bool parseItemSettings(const QJsonValue& value, PlaylistItemSettings& settings,
                       QString* errorText, const QString& path);

// Typed readers of one key of `object` at `path`; each writes its output only on success.
bool readJsonBool(const QJsonObject& object, const QString& key, bool& out, QString* errorText,
                  const QString& path);
bool readJsonString(const QJsonObject& object, const QString& key, QString& out,
                    QString* errorText, const QString& path);
bool readJsonInteger(const QJsonObject& object, const QString& key, qint64 minimum,
                     qint64 maximum, qint64& out, QString* errorText, const QString& path);
bool readJsonInt(const QJsonObject& object, const QString& key, qint32 minimum, qint32 maximum,
                 qint32& out, QString* errorText, const QString& path);
bool readFadeSettings(const QJsonObject& object, const QString& key, PlaylistFadeSettings& out,
                      QString* errorText, const QString& path);
// As readFadeSettings; an absent key leaves `out` as it is and succeeds.
bool readOptionalFadeSettings(const QJsonObject& object, const QString& key,
                              PlaylistFadeSettings& out, QString* errorText,
                              const QString& path);

// Clip kinds the system no longer supports: PowerPoint and PDF sources or media.
bool isRemovedItemKind(const QString& sourceType, const QString& mediaType);
// Legacy playlist modes that are accepted and ignored.
bool isKnownPlaylistMode(const QString& mode);
