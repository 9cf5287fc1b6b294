#pragma once

// What the document reader's two ways of reading share: the streaming read of
// playlistdocumentstreamreader.cpp and the read over a QJsonDocument tree.

#include "playlist/playlistdocumentreader.h"

#include <QByteArrayView>
#include <QSet>

// A text read as an unsigned decimal above 0 the way QString::toULongLong reads it; 0 when it
// does not parse.
quint64 positiveIdFromText(const QString& text);
quint64 positiveIdFromUtf8(QByteArrayView utf8);

// The warnings of skipped legacy clips; `path` is the clip's context path.
void warnSkippedLiveInput(quint64 id, const QString& displayName, const QString& path);
void warnSkippedRemovedKind(quint64 id, const QString& filePath, const QString& path);

// The clip's context path, e.g. "root.playlists[0].items[3]".
QString clipPath(qsizetype playlistIndex, qsizetype clipIndex);

// The steps after the playlists: GOTOs to skipped clips cleared, the playlists and the active
// one checked, the next clip ID computed. False with the message at the first failure.
bool finishReadDocument(PlaylistDocument& document, const QSet<quint64>& skippedIds,
                        const QSet<qint32>& playlistNumbers, QString* errorText);

// The read over a QJsonDocument tree, with every check and message in the documented order.
std::optional<PlaylistDocument> parsePlaylistDocumentTree(const QByteArray& bytes,
                                                          QString* errorText,
                                                          const PlaylistCancelFlag* cancelFlag,
                                                          bool* audioOnly);

enum class StreamReadOutcome {
    Read,       // the document and its audioOnly flag are set
    Cancelled,  // the cancel flag was seen set
    NotTaken,   // refused or outside what the streaming read takes: read the tree instead
};

// The streaming read of the whole document (the byte limit already checked). It produces
// exactly what the tree read produces for every document it takes, and no message: anything it
// does not take is left to the tree read, so a refused document keeps its message.
StreamReadOutcome readPlaylistDocumentStream(QByteArrayView bytes,
                                             const PlaylistCancelFlag* cancelFlag,
                                             PlaylistDocument& document, bool& audioOnly);
