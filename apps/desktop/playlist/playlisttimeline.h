#pragma once

// Playback-order questions over the playlists: the next clip by End Mode, the next playable clip,
// the chain of clips that follow each other automatically and when it ends. Owned by
// PlaylistModel and reached through its forwarders; GUI thread only.

#include "playlist/playlisttypes.h"

#include <QList>
#include <QString>

#include <optional>

class PlaylistModel;

// Where the first clip of a chain stands now; applies to the first clip only.
struct TimelineProgress {
    qint64 remainingMs = 0;  // media time left in the pass now playing
    int repeatPass = 1;      // 1-based pass now playing
    double rate = 1.0;       // playback rate
};

struct TimelineEntry {
    int sequenceNumber = 0;  // 1-based place in the chain
    quint64 itemId = 0;
    int playlistNumber = 0;
    int row = 0;             // 1-based
    QString name;            // display name, else the file name of the path
    PlaylistItemSettings settings;
    qint64 durationMs = 0;   // 0 when unlimited
    bool unlimited = false;
};

enum class TimelineStopReason : int {
    None = 0,
    StartPause = 1,
    DestinationPause = 2,
    LiveOrUnknown = 3,
    InfiniteRepeat = 4,
    Loop = 5,
    DestinationUnavailable = 6,
};

struct TimelineResult {
    QList<TimelineEntry> entries;
    std::optional<qint64> totalMs;
    qint64 firstClipMs = 0;
    bool unlimited = false;
    TimelineStopReason stopReason = TimelineStopReason::None;
};

// Three outcomes: a value; no value and unlimited; no value and not unlimited (no such clip).
struct ProjectedEnd {
    std::optional<qint64> remainingMs;  // wall-clock ms until the chain ends
    bool unlimited = false;
};

class PlaylistTimeline {
public:
    // Connects the model's clip-set and clip-content signals to invalidate().
    explicit PlaylistTimeline(PlaylistModel* model);

    PlaylistTimeline(const PlaylistTimeline&) = delete;
    PlaylistTimeline& operator=(const PlaylistTimeline&) = delete;

    // Drops the projected-end cache.
    void invalidate();

    // The chain of clips that follow `startItemId` automatically, each started by the End Mode
    // of the one before, with each clip's time and why the chain stops. `progress` applies to the
    // start clip only; `singleClip` evaluates the start clip alone. Reads the model afresh and
    // leaves the cache alone. Arithmetic never overflows: a time that does not fit in qint64
    // ends the chain as LiveOrUnknown.
    TimelineResult build(quint64 startItemId, std::optional<TimelineProgress> progress,
                         bool singleClip) const;
    // The clip `mode` (a PlaylistEndMode value) leads to from `itemId`, never `excludedItemId`;
    // 0 for none.
    quint64 nextForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const;
    // The next playable clip after `itemId` in its playlist, wrapping; 0 for none.
    quint64 nextPlayable(quint64 itemId, quint64 excludedItemId) const;
    quint64 nextForOwnEndMode(quint64 itemId, quint64 excludedItemId) const;
    // Wall-clock ms until the chain from `itemId` ends: the current clip's remaining time at
    // `progress.rate` plus the following clips at normal speed. The following part is cached per
    // clip and rate until invalidate(), so the 100 ms ON AIR poll evaluates the current clip only.
    ProjectedEnd projectedEnd(quint64 itemId, const TimelineProgress& progress);

private:
    bool isPlayable(quint64 itemId, quint64 excludedItemId) const;

    PlaylistModel* model;  // the owner; not owned
    bool cacheValid = false;
    quint64 cachedItemId = 0;
    double cachedRate = 1.0;
    std::optional<qint64> cachedTotalMs;
    bool cachedUnlimited = false;
};

Q_DECLARE_METATYPE(TimelineProgress)
Q_DECLARE_METATYPE(TimelineStopReason)
Q_DECLARE_METATYPE(TimelineResult)
Q_DECLARE_METATYPE(ProjectedEnd)
