#pragma once

// The short description of one clip (points, length, volume, format, audio, file) that the
// multi-row cell menu shows under its title, and the small clip helpers beside it. The store
// answers only what it has already learned of the media; without one (the playlist panel gone)
// its lines are left out. GUI thread; nothing is changed.

#include <QString>
#include <QStringList>

class PlaylistModel;
class PlaylistThumbnailStore;

// The lines in display order; empty without a model or for an unknown clip.
QStringList formatClipInfoPanel(const PlaylistModel* model, const PlaylistThumbnailStore* store, quint64 itemId);
// Out minus In, else the known media duration minus In (0 at least); -1 when it cannot be told.
qint64 clipPlayLengthMs(const PlaylistModel* model, const PlaylistThumbnailStore* store, quint64 itemId);
// "mm:ss" below an hour, "h:mm:ss" from one on; negatives count as 0, seconds truncated.
QString formatShortDuration(qint64 ms);
// The display name, else the file name; empty without a model or for an unknown clip.
QString clipDisplayName(const PlaylistModel* model, quint64 itemId);
