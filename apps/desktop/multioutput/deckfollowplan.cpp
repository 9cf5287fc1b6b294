#include "multioutput/deckfollowplan.h"

#include <algorithm>

namespace plovis {

namespace {

// A clip that ends this close to the row end counts as running up to the end.
constexpr qint64 kRowEndToleranceMs = 40;
// How far before its end a clip that pauses at its end is held, so the frame shown is a real one.
constexpr qint64 kEndHoldBackMs = 40;

} // namespace

DeckFollowPlan computeDeckFollowPlan(const RowTimeline& timeline, int column, qint64 rowPositionMs)
{
    DeckFollowPlan plan;
    if (column < 0 || column >= int(timeline.columns.size())) {
        plan.play = false;
        return plan;
    }
    const RowColumnTiming& clip = timeline.columns[std::size_t(column)];
    if (!clip.present) {
        plan.play = false;
        return plan;
    }
    const qint64 position = std::max<qint64>(rowPositionMs, 0);
    const qint64 lengthMs = clip.lengthMs;
    const qint64 rowLengthMs = timeline.rowLengthMs;

    // The column that sets the row, or one that cannot be placed in it, runs with the row.
    if (column == timeline.longestColumn || rowLengthMs <= 0 || lengthMs <= 0) {
        plan.targetMs = clip.still ? 0 : position;
        plan.endMs = lengthMs;
        plan.rowOffsetMs = position;
        return plan;
    }

    if (clip.repeat) {
        plan.loop = true;
        plan.targetMs = clip.still ? 0 : position % lengthMs;
        plan.endMs = rowLengthMs;
        plan.rowOffsetMs = position;
        return plan;
    }

    // ONCE: the clip is placed so that it fits into the row whenever it can.
    const qint64 startMs = std::clamp<qint64>(clip.rowStartMs, 0, std::max<qint64>(rowLengthMs - lengthMs, 0));
    const qint64 clipEndMs = startMs + lengthMs;  // no overflow: startMs is 0 unless lengthMs < rowLengthMs
    plan.rowOffsetMs = position - startMs;
    plan.endMs = clipEndMs > rowLengthMs ? std::max<qint64>(rowLengthMs - startMs, 0) : lengthMs;

    if (position < startMs) {
        plan.play = false;
        plan.visible = clip.startPaused;
        plan.waiting = true;
        return plan;
    }
    if (position >= clipEndMs && clipEndMs < rowLengthMs - kRowEndToleranceMs) {
        plan.play = false;
        plan.visible = clip.endPaused;
        plan.ended = true;
        if (clip.still)
            plan.targetMs = 0;
        else
            plan.targetMs = clip.endPaused ? std::max<qint64>(lengthMs - kEndHoldBackMs, 0) : lengthMs;
        return plan;
    }
    plan.targetMs = clip.still ? 0 : std::min(position - startMs, lengthMs);
    return plan;
}

} // namespace plovis
