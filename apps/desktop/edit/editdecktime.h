#pragma once

// The EDIT deck's time counter as pure rules: what the time display shows for a position in the
// loaded clip in each display mode (REMAIN, ELAPSED, SRC TC), counting from the clip's ShowTime
// points when it has them. The panel keeps the state and calls these; tests call them directly.
// Any thread.

#include "media/sourcetimecode.h"
#include "playlist/playlisttypes.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// The counted range of a clip: start and end follow In and endLimitMs (the Out point or the
// duration) unless the clip sets its own ShowTime points, which are clamped into In..limit.
// Always a range with start <= end.
std::pair<qint64, qint64> showTimeRangeFor(const PlaylistItemSettings& settings, qint64 endLimitMs);

// Everything the counter depends on.
struct EditDeckTimeState
{
    int mode = DeckTimeElapsed; // DeckTimeMode
    QString filePath;           // empty: no file shown
    qint64 durationMs = -1;     // -1 while unknown
    qint64 positionMs = 0;
    std::optional<PlaylistItemSettings> settings; // the loaded clip's effective settings
    plovis::SourceTimecodeInfo sourceTimecode;
};

// The ShowTime range of the state: only with a clip that sets at least one ShowTime point and a
// known duration; up to the Out point when the clip has one, else the duration.
std::optional<std::pair<qint64, qint64>> editShowTimeRange(const EditDeckTimeState& state);

struct EditDeckTimeText
{
    QString text;
    bool pastEnd = false; // the counter runs past the ShowTime End
};

// "--:--:--:--" without a file or a known duration. With a ShowTime range REMAIN and ELAPSED
// count against it ("-" before the start, "+" past the end in REMAIN); otherwise REMAIN counts
// down to the Out point (or the end) and ELAPSED up from the media start; SRC TC shows the
// source timecode of the position.
EditDeckTimeText editDeckTimeText(const EditDeckTimeState& state);
