#pragma once

// Clip ID bookkeeping: issuing, never reusing, and raising the next-ID counter of a document.
// IDs in use lie in 1 .. 2^64-2; a counter of 2^64-1 means no clip can be created any more.

#include "playlist/bulkundosnapshot.h"
#include "playlist/macrorecords.h"
#include "playlist/playlisttypes.h"

#include <QList>
#include <QString>

#include <limits>
#include <optional>

inline constexpr quint64 kExhaustedClipId = std::numeric_limits<quint64>::max();

// next = max(next, clipId + 1). False, next unchanged and "The playlist clip ID range is
// exhausted." when clipId is the all-ones value.
bool raiseNextClipId(quint64 clipId, quint64& next, QString* errorText = nullptr);

// Raises next above the itemId and the patch's "gotoTargetItemId" text of every step, enabled or
// not, whose documentId equals `documentId` exactly. The error text is untouched on success.
bool raiseNextClipIdForMacros(const QList<MacroDefinition>& macros, const QString& documentId,
                              quint64& next, QString* errorText = nullptr);

// The document's nextItemId raised above every ID it uses or names; never below the stored
// counter. Empty on failure (a zero counter or an exhausted range) with the reason.
std::optional<quint64> computeNextClipId(const PlaylistDocument& document,
                                         QString* errorText = nullptr);

// How many IDs can still be issued from `next`. Counts down from the top so it cannot overflow.
constexpr quint64 clipIdsLeft(quint64 next)
{
    return kExhaustedClipId - next;
}

// Issues `count` consecutive IDs: returns the first and advances next, or empty (next unchanged)
// when fewer than `count` remain. A count of 0 issues nothing and returns next.
std::optional<quint64> issueClipIds(quint64& next, quint64 count);

// Number for a new playlist: one above the largest number in `order`, also above the snapshot's
// deleted playlist so an undo can restore it. 0 when `order` is empty or the numbers are used up.
int newPlaylistNumber(const QList<int>& order, const std::optional<BulkUndoSnapshot>& bulkUndo);
