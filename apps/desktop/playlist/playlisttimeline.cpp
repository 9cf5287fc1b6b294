#include "playlist/playlisttimeline.h"

#include "playlist/deckclipstate.h"
#include "playlist/playlistmodel.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMaxMs = std::numeric_limits<qint64>::max();
constexpr qint64 kMinEndCrossfadeMs = 100;
constexpr qint64 kMaxEndCrossfadeMs = 60000;
// Slower rates (0 and negative ones included) count as this when projecting wall-clock time.
constexpr double kMinProjectionRate = 0.01;
// 2^63, exact as a double: the first value that no longer fits in qint64.
constexpr double kQint64Limit = 9223372036854775808.0;

// A finite, non-negative double truncated toward zero, when it fits in qint64.
std::optional<qint64> truncatedMs(double value)
{
    if (!(value >= 0.0 && value < kQint64Limit))  // NaN fails too
        return std::nullopt;
    return static_cast<qint64>(value);
}

enum class ClipTimeKind { Finite, Unknown, EndlessRepeat };

struct ClipTime {
    ClipTimeKind kind = ClipTimeKind::Unknown;
    qint64 ms = 0;
};

ClipTime finiteTime(qint64 ms) { return {ClipTimeKind::Finite, ms}; }

// Out - In for a file clip with an Out point; the media's own duration is not consulted.
std::optional<qint64> durationFromPoints(const PlaylistItem& item)
{
    const PlaylistItemSettings& settings = item.settings;
    if (item.sourceType != PlaylistSourceType::File || !settings.outPointMs
        || *settings.outPointMs < settings.inPointMs)
        return std::nullopt;
    qint64 durationMs = 0;
    if (__builtin_sub_overflow(*settings.outPointMs, settings.inPointMs, &durationMs))
        return std::nullopt;
    return durationMs;
}

// The end crossfade in media ms: the configured length, at most half a pass in wall-clock time,
// and none when that comes out below the shortest crossfade.
qint64 endCrossfadeMediaMs(const PlaylistItem& item, qint64 durationMs, double rate)
{
    const PlaylistFadeSettings& crossfade = item.settings.endCrossfade;
    if (item.sourceType != PlaylistSourceType::File || item.mediaType == PlaylistMediaType::Audio
        || !crossfade.enabled || durationMs <= 0)
        return 0;
    const qint64 configuredMs =
        std::clamp(crossfade.durationMs, kMinEndCrossfadeMs, kMaxEndCrossfadeMs);
    // rate is finite and positive, so the half pass is a number (possibly infinite).
    const double wallMs =
        std::trunc(std::min(double(configuredMs), double(durationMs) / rate * 0.5));
    if (wallMs < double(kMinEndCrossfadeMs))
        return 0;
    // At most half the duration up to rounding; clamped so a pass never gets a negative step.
    return std::min(truncatedMs(wallMs * rate).value_or(durationMs), durationMs);
}

// Time of a clip with End Mode Repeat and n > 0 passes that overlap by the crossfade.
ClipTime repeatTime(const PlaylistItem& item, qint64 durationMs, double rate,
                    const TimelineProgress* progress)
{
    const qint64 passes = item.settings.repeatCount;
    if (passes < 0)
        return {};  // not a count: no end can be projected
    const qint64 crossfadeMs = endCrossfadeMediaMs(item, durationMs, rate);
    qint64 timeMs = 0;
    if (progress) {
        const qint64 pass = std::clamp<qint64>(progress->repeatPass, 1, passes);
        const qint64 passesLeft = passes - pass;
        qint64 positionMs = std::clamp<qint64>(progress->remainingMs, 0, durationMs);
        if (passesLeft > 0)
            positionMs = std::max(positionMs, crossfadeMs);
        const qint64 stepMs = durationMs - crossfadeMs;
        qint64 restMs = 0;
        if (__builtin_mul_overflow(stepMs, passesLeft, &restMs)
            || __builtin_add_overflow(positionMs, restMs, &timeMs))
            return {};
        return finiteTime(timeMs);
    }
    qint64 fullMs = 0;
    qint64 overlapMs = 0;
    if (__builtin_mul_overflow(durationMs, passes, &fullMs)
        || __builtin_mul_overflow(crossfadeMs, passes - 1, &overlapMs)
        || __builtin_sub_overflow(fullMs, overlapMs, &timeMs))
        return {};
    return finiteTime(timeMs);
}

// The time a clip adds to a chain. `progress` is given for the chain's first clip only.
ClipTime clipTime(const PlaylistItem& item, const TimelineProgress* progress)
{
    const std::optional<qint64> durationMs = durationFromPoints(item);
    if (!durationMs)
        return {};
    const bool repeats = item.settings.endMode == PlaylistEndMode::Repeat;
    if (repeats && item.settings.repeatCount == 0)
        return {ClipTimeKind::EndlessRepeat, 0};
    const double rate = (progress && std::isfinite(progress->rate) && progress->rate > 0.0)
        ? progress->rate
        : 1.0;
    if (repeats)
        return repeatTime(item, *durationMs, rate, progress);
    if (progress)
        return finiteTime(std::clamp<qint64>(progress->remainingMs, 0, *durationMs));
    return finiteTime(*durationMs);
}

// The End Mode that starts the next clip, or none when the chain ends with this clip.
std::optional<PlaylistEndMode> leadingEndMode(const PlaylistItemSettings& settings)
{
    PlaylistEndMode mode = settings.endMode;
    if (mode == PlaylistEndMode::Repeat) {
        mode = endActionAfterRepeats(settings.repeatEndMode);
        if (mode != PlaylistEndMode::Next && mode != PlaylistEndMode::Goto)
            return std::nullopt;
    }
    if (mode == PlaylistEndMode::Stop || mode == PlaylistEndMode::Pause)
        return std::nullopt;
    return mode;  // Next, Goto, or a stray value that leads nowhere
}

TimelineEntry entryFor(const PlaylistItem& item, qsizetype sequenceNumber)
{
    TimelineEntry entry;
    entry.sequenceNumber = int(sequenceNumber);
    entry.itemId = item.id;
    entry.playlistNumber = item.playlistNumber;
    entry.row = item.row;
    entry.name =
        item.displayName.isEmpty() ? QFileInfo(item.filePath).fileName() : item.displayName;
    entry.settings = item.settings;
    return entry;
}

TimelineResult& endWithoutTotal(TimelineResult& result, TimelineStopReason reason)
{
    result.totalMs.reset();
    result.unlimited = true;
    result.stopReason = reason;
    return result;
}

TimelineResult& endWith(TimelineResult& result, TimelineStopReason reason)
{
    result.stopReason = reason;
    return result;
}

} // namespace

PlaylistTimeline::PlaylistTimeline(PlaylistModel* model)
    : model(model)
{
    // Only changes that can alter a chain drop the cache; state references do not.
    const auto drop = [this] { invalidate(); };
    QObject::connect(model, &PlaylistModel::itemAdded, model, drop);
    QObject::connect(model, &PlaylistModel::itemRemoved, model, drop);
    QObject::connect(model, &PlaylistModel::itemMoved, model, drop);
    QObject::connect(model, &PlaylistModel::itemMovedToPlaylist, model, drop);
    QObject::connect(model, &PlaylistModel::itemChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemMediaAvailabilityChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemConversionStateChanged, model, drop);
    QObject::connect(model, &PlaylistModel::itemReplaced, model, drop);
    QObject::connect(model, &PlaylistModel::playlistRemoved, model, drop);
    QObject::connect(model, &PlaylistModel::modelReset, model, drop);
}

void PlaylistTimeline::invalidate()
{
    cacheValid = false;
}

TimelineResult PlaylistTimeline::build(quint64 startItemId, std::optional<TimelineProgress> progress,
                                       bool singleClip) const
{
    TimelineResult result;
    std::optional<PlaylistItem> current =
        startItemId != 0 ? model->item(startItemId) : std::optional<PlaylistItem>();
    if (!current)
        return endWith(result, TimelineStopReason::DestinationUnavailable);
    result.totalMs = 0;
    // Each clip enters the chain at most once, which bounds every walk.
    QSet<quint64> visited;
    bool first = true;
    for (;;) {
        if (visited.contains(current->id))
            return endWithoutTotal(result, TimelineStopReason::Loop);
        visited.insert(current->id);

        TimelineEntry entry = entryFor(*current, result.entries.size() + 1);
        const ClipTime time = clipTime(*current, first && progress ? &*progress : nullptr);
        if (time.kind != ClipTimeKind::Finite) {
            entry.unlimited = true;
            result.entries.append(entry);
            return endWithoutTotal(result, time.kind == ClipTimeKind::EndlessRepeat
                                               ? TimelineStopReason::InfiniteRepeat
                                               : TimelineStopReason::LiveOrUnknown);
        }
        entry.durationMs = time.ms;
        result.entries.append(entry);
        if (first)
            result.firstClipMs = time.ms;
        qint64 totalMs = 0;
        if (time.ms < 0 || __builtin_add_overflow(*result.totalMs, time.ms, &totalMs)) {
            result.entries.last().unlimited = true;
            return endWithoutTotal(result, TimelineStopReason::LiveOrUnknown);
        }
        result.totalMs = totalMs;

        if (singleClip)
            return result;
        if (first && current->settings.startMode == PlaylistStartMode::Pause)
            return endWith(result, TimelineStopReason::StartPause);
        const std::optional<PlaylistEndMode> mode = leadingEndMode(current->settings);
        if (!mode)
            return result;
        const quint64 nextId = nextForEndMode(current->id, static_cast<int>(*mode), 0);
        std::optional<PlaylistItem> next =
            nextId != 0 ? model->item(nextId) : std::optional<PlaylistItem>();
        if (!next)
            return endWith(result, TimelineStopReason::DestinationUnavailable);
        if (next->settings.startMode == PlaylistStartMode::Pause)
            return endWith(result, TimelineStopReason::DestinationPause);
        current = std::move(next);
        first = false;
    }
}

bool PlaylistTimeline::isPlayable(quint64 itemId, quint64 excludedItemId) const
{
    return itemId != 0 && itemId != excludedItemId && model->m_items.contains(itemId)
        && !model->isItemOffline(itemId) && !model->isItemAnalyzing(itemId);
}

quint64 PlaylistTimeline::nextForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    if (mode == static_cast<int>(PlaylistEndMode::Next))
        return nextPlayable(itemId, excludedItemId);
    if (mode == static_cast<int>(PlaylistEndMode::Goto)) {
        const quint64 target = current->settings.gotoTargetItemId;
        return isPlayable(target, excludedItemId) ? target : 0;
    }
    return 0;
}

quint64 PlaylistTimeline::nextPlayable(quint64 itemId, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    const QList<quint64> ids = model->playlistItemIdList(current->playlistNumber);
    qsizetype index = current->row - 1;
    if (index < 0 || index >= ids.size() || ids.at(index) != itemId)
        index = ids.indexOf(itemId);
    if (index < 0)
        return 0;
    // The last candidate is the clip itself: a clip without playable neighbours follows itself.
    for (qsizetype step = 1; step <= ids.size(); ++step) {
        const quint64 candidate = ids.at((index + step) % ids.size());
        if (isPlayable(candidate, excludedItemId))
            return candidate;
    }
    return 0;
}

quint64 PlaylistTimeline::nextForOwnEndMode(quint64 itemId, quint64 excludedItemId) const
{
    const std::optional<PlaylistItem> current = model->item(itemId);
    if (!current)
        return 0;
    return nextForEndMode(itemId, static_cast<int>(current->settings.endMode), excludedItemId);
}

ProjectedEnd PlaylistTimeline::projectedEnd(quint64 itemId, const TimelineProgress& progress)
{
    // A NaN rate never equals itself, so it never matches and rebuilds every time.
    if (!cacheValid || cachedItemId != itemId || !(cachedRate == progress.rate)) {
        // Starting at the clip's last pass with nothing left, the clip itself adds 0 and the
        // chain's total is the time of the clips that follow it.
        int passes = 1;
        if (const std::optional<PlaylistItem> item = model->item(itemId);
            item && item->settings.endMode == PlaylistEndMode::Repeat)
            passes = std::max(item->settings.repeatCount, 1);
        const TimelineResult following =
            build(itemId, TimelineProgress{0, passes, progress.rate}, false);
        cachedItemId = itemId;
        cachedRate = progress.rate;
        cachedTotalMs = following.totalMs;
        cachedUnlimited = following.unlimited;
        cacheValid = true;
    }

    ProjectedEnd result;
    const TimelineResult current = build(itemId, progress, true);
    if (current.unlimited || cachedUnlimited) {
        result.unlimited = true;
        return result;
    }
    if (!current.totalMs || !cachedTotalMs)
        return result;  // no such clip

    // Only the current clip plays at the given rate; the clips after it run at normal speed.
    qint64 marginMs = 0;
    if (*cachedTotalMs < 0 || __builtin_sub_overflow(kMaxMs, *cachedTotalMs, &marginMs)
        || current.firstClipMs > marginMs) {
        result.unlimited = true;
        return result;
    }
    const double rate = progress.rate >= kMinProjectionRate ? progress.rate : kMinProjectionRate;
    const std::optional<qint64> wallMs = truncatedMs(std::ceil(double(current.firstClipMs) / rate));
    if (!wallMs || *wallMs > marginMs) {
        result.unlimited = true;
        return result;
    }
    result.remainingMs = *cachedTotalMs + *wallMs;
    return result;
}
