#pragma once

// The ON AIR poll's timing rules as pure functions (target orvane_playout, no widget): the poll
// interval, the effective end of a clip, the position the seek bar shows and the length of a
// repeat's end crossfade. The playout controller calls them from its poll; tests call them
// directly. Times in ms, -1 unknown unless said otherwise.

#include <QtGlobal>

#include <algorithm>
#include <optional>

struct DeckClipSnapshot;

inline constexpr int kOnAirPollIntervalMs = 100;
inline constexpr int kOnAirFramePollIntervalMs = 16;

// Frame pace while the next end action is Repeat or a Next/GOTO target is armed (the end is then
// taken without up to a whole poll of dead air), else the 100 ms poll.
int onAirPollIntervalMs(bool repeatEndAction, bool armedEndTarget);

// Fade, crossfade and transition lengths.
inline qint64 clampTransitionMs(qint64 ms)
{
    return std::clamp<qint64>(ms, 100, 60000);
}

// Clamp that never asks std::clamp for an empty range: lo wins when hi < lo.
qint64 boundedMs(qint64 value, qint64 lo, qint64 hi);

// The Out point when the duration is unknown, else the earlier of Out point and duration; the
// duration itself without a loaded clip.
qint64 effectiveClipEndMs(const DeckClipSnapshot* loaded, qint64 durationMs);

// Where a seek from outside (MIDI, macros, frame steps) lands: inside what the engine can
// express, and inside the clip when its end is known.
qint64 onAirSeekTargetMs(qint64 requestedMs, const DeckClipSnapshot* loaded, qint64 endMs);

// A clip held before its end shows its end; otherwise the position itself.
qint64 shownOnAirPositionMs(qint64 positionMs, qint64 endMs, bool held);

// The end crossfade of a repeat: the configured length (already clamped to the transition
// range), never more than half a pass at the rate, whole ms, and 0 (a cut) below 100 ms, for an
// empty pass or a rate that is not a positive finite number.
qint64 repeatEndCrossfadeMs(qint64 configuredMs, qint64 inPointMs, qint64 endMs, double rate);
