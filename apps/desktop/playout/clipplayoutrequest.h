#pragma once

// What a deck holds or shall hold, built from a playlist clip, and the small rules the playout
// controller applies to it: timed stills, the deck's CUE request, the frame step and the
// operator warning texts. Pure functions; any thread.

#include "playlist/playlisttypes.h"

#include <QString>
#include <QtGlobal>

#include <optional>

struct ClipPlayoutRequest
{
    quint64 itemId = 0;
    QString filePath;
    QString displayName;
    qint32 sourceType = 0;
    qint64 inMs = 0;
    std::optional<qint64> outMs;
    double rate = 1.0;
    qint32 aspectMode = 0;

    // Every field; the rate as a double, so NaN never compares equal.
    friend bool operator==(const ClipPlayoutRequest& a, const ClipPlayoutRequest& b)
    {
        return a.itemId == b.itemId && a.filePath == b.filePath && a.displayName == b.displayName
            && a.sourceType == b.sourceType && a.inMs == b.inMs && a.outMs == b.outMs && a.rate == b.rate
            && a.aspectMode == b.aspectMode;
    }
};

// A still image with In >= 0, an Out point and In < Out: it runs on the controller's own clock.
bool isTimedStill(const PlaylistItem& item);
// The Out point of a timed still; none for any other clip.
std::optional<qint64> timedStillEndMs(const PlaylistItem& item);

ClipPlayoutRequest buildPlayoutRequest(const PlaylistItem& item);

// The playout request of an optional clip compared with an optional request.
inline bool sameRequest(const std::optional<ClipPlayoutRequest>& a, const std::optional<ClipPlayoutRequest>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The position after stepping frames: without a plausible rate (0.1 to 1000 frames a second)
// 33 ms a frame; else the nearest frame of the position moved by the count (not below frame 0),
// as the ceiling of its start. Never below 0; saturates at the largest qint64.
qint64 positionAfterFrameStep(qint64 positionMs, int frames, int numerator, int denominator);

// The text ID of a known English operator warning, or null for any other text.
const char* programWarningTextId(const QString& englishText);
