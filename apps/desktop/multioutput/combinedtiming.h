#pragma once

// The row timing of a MULTI row, computed from the playlist model: the main clip (OUT1) and the
// clips of the aux-output playlists bound to it (OUT2, OUT3, through their rowItem). The
// multi-output window supplies what only it knows (its mode, the decks' settings and open files)
// in a RowTimingContext; the composition root installs the result as the playout controller's
// row timeline provider. Pure functions over a const model; GUI thread (the model's thread).

#include "multioutput/rowtimeline.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

class PlaylistModel;
struct PlaylistItem;

namespace plovis {

// One extra output's deck as the row timing sees it.
struct RowTimingDeck
{
    bool follows = false;     // the output is enabled and synced with ON AIR
    QString sourcePath;       // the file the deck has open; empty for none
    qint64 durationMs = -1;   // that file's duration; unknown when <= 0
};

struct RowTimingContext
{
    bool multiDeckActive = false;            // multi-deck mode on and the window not suspended
    std::array<RowTimingDeck, 2> decks{};    // 0 = OUT2, 1 = OUT3
    // Playable length of a clip in ms (Out or media duration, minus In); negative when unknown.
    // Empty: every length is unknown unless a deck reports its file's duration.
    std::function<qint64(quint64 itemId)> playableMs;
};

// The clip bound to `mainItemId` for the extra output deck (0 = OUT2, 1 = OUT3): the first clip
// of that output's aux-output playlist whose rowItem names the main clip; 0 when there is none,
// the deck index is out of range or the main clip is missing or lies in a dedicated playlist.
quint64 assignedRowClip(const PlaylistModel& model, int deck, quint64 mainItemId);

// Playable length from a clip record and the media duration (<= 0 when unknown): Out − In when
// the clip has an Out point, else duration − In, never below 0; -1 when neither is known.
qint64 playableLengthMs(const PlaylistItem& item, qint64 mediaDurationMs);

// The timing of the row whose main clip is `mainItemId`; the default RowTimeline when the ID is
// 0, the model is absent, multi-deck mode is not active or the main clip does not exist.
RowTimeline combinedTiming(const PlaylistModel* model, quint64 mainItemId, const RowTimingContext& context);

} // namespace plovis
