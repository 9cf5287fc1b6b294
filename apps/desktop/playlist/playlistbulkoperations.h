#pragma once

// The playback presets of the playlist bulk operations and the pure steps of their undo, over
// plain lists; PlaylistModel applies them to its tables.

#include "playlist/bulkundosnapshot.h"
#include "playlist/playlisttypes.h"

#include <QList>
#include <QSet>
#include <QtGlobal>

#include <optional>

class QRandomGenerator;

enum class PlaylistPlaybackPreset : qint32 {
    PlayOnce = 0,          // Play, Next; the last clip Pause
    RepeatAll = 1,         // Play, Next for every clip
    Shuffle = 2,           // as RepeatAll, after shuffling the order
    StartAllWithPlay = 3,  // Play; end modes unchanged
};

constexpr bool isValidPlaybackPreset(PlaylistPlaybackPreset preset)
{
    return static_cast<qint32>(preset) >= 0 && static_cast<qint32>(preset) <= 3;
}

// The settings a preset gives the clip at `index` of `count` clips.
PlaylistItemSettings presetSettings(PlaylistItemSettings settings, PlaylistPlaybackPreset preset,
                                    qsizetype index, qsizetype count);

// Fisher-Yates from the end; each draw takes one 32-bit value r and picks (r * (i + 1)) >> 32.
// An order that comes out unchanged is rotated left by one, so two or more clips never keep it.
QList<quint64> shuffledClipOrder(const QList<quint64>& ids, QRandomGenerator& random);

// Field by field, what an undo may put back of one settings change on `current`: a field takes
// `before` only while it still holds `after`. `keptChange` is set when a recorded change was
// overridden later. `targetExists` tells whether the recorded GOTO target is still a clip.
PlaylistItemSettings undoneSettings(const PlaylistItemSettings& current,
                                    const BulkUndoSettingsChange& change, bool targetExists,
                                    bool& keptChange);

// `list` with the IDs of `before` written, in order, into the positions that hold them: clips
// added since the operation keep their positions. Empty when `list` does not hold exactly the
// IDs of `before` (then nothing can be put back).
std::optional<QList<quint64>> restoredClipOrder(const QList<quint64>& list,
                                                const QList<quint64>& before);

// The moves (ID, from, to) that turn `from` into `to`, applied front to back; both lists hold
// the same IDs.
struct ClipMove {
    quint64 itemId = 0;
    int previousRow = 0;
    int currentRow = 0;
};
QList<ClipMove> clipMovesBetween(QList<quint64> from, const QList<quint64>& to);
