/*
 * Turns a deck position into counter text. The ShowTime points are first clamped into a range,
 * then the position is counted against that range or, without one, against the Out point, the
 * duration or the media start. Nothing is kept between calls, so the text depends on the passed
 * state alone.
 */
#include "edit/editdecktime.h"

#include <algorithm>

std::pair<qint64, qint64> showTimeRangeFor(const PlaylistItemSettings& settings, qint64 endLimitMs)
{
    const qint64 in = std::max<qint64>(settings.inPointMs, 0);
    // std::clamp needs low <= high, so a limit before In is raised to In and the range becomes
    // empty.
    const qint64 limit = std::max(endLimitMs, in);
    const qint64 start = std::clamp(settings.showStartMs.value_or(in), in, limit);
    // Clamped against the final start: with In 1000, limit 5000, start 7000 and end 2000, both
    // become 5000.
    const qint64 end = std::clamp(settings.showEndMs.value_or(limit), start, limit);
    return {start, end};
}

std::optional<std::pair<qint64, qint64>> editShowTimeRange(const EditDeckTimeState& state)
{
    if (!state.settings || state.durationMs < 0)
        return std::nullopt;
    const PlaylistItemSettings& settings = *state.settings;
    if (!settings.showStartMs && !settings.showEndMs)
        return std::nullopt;
    return showTimeRangeFor(settings, settings.outPointMs.value_or(state.durationMs));
}

EditDeckTimeText editDeckTimeText(const EditDeckTimeState& state)
{
    if (state.filePath.isEmpty() || state.durationMs < 0)
        return {QStringLiteral("--:--:--:--"), false};
    const qint64 position = std::max<qint64>(state.positionMs, 0);
    const auto range = editShowTimeRange(state);
    const bool remaining = state.mode == DeckTimeRemaining;
    if (range && (remaining || state.mode == DeckTimeElapsed)) {
        const TimecodeDisplayValue value = timecodeDisplayValue(position, range->first, range->second, remaining);
        const QString prefix = value.beforeStart             ? QStringLiteral("-")
                               : value.pastEnd && remaining ? QStringLiteral("+")
                                                            : QString();
        return {prefix + formatSmpteTimecode(value.valueMs, state.sourceTimecode, false), value.pastEnd};
    }
    if (remaining) {
        qint64 end = state.durationMs;
        if (state.settings && state.settings->outPointMs)
            end = std::min(*state.settings->outPointMs, state.durationMs);
        return {formatSmpteTimecode(std::max<qint64>(end - position, 0), state.sourceTimecode, false), false};
    }
    // With a range only the source timecode mode gets here; its text ignores the range, but
    // pastEnd is still reported.
    return {formatSmpteTimecode(position, state.sourceTimecode, state.mode == DeckTimeSourceTimecode),
            range && position > range->second};
}
