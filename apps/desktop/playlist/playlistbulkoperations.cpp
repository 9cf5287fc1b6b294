#include "playlist/playlistbulkoperations.h"

#include <QRandomGenerator>

#include <optional>

PlaylistItemSettings presetSettings(PlaylistItemSettings settings, PlaylistPlaybackPreset preset,
                                    qsizetype index, qsizetype count)
{
    settings.startMode = PlaylistStartMode::Play;
    switch (preset) {
    case PlaylistPlaybackPreset::PlayOnce:
        settings.endMode = index == count - 1 ? PlaylistEndMode::Pause : PlaylistEndMode::Next;
        break;
    case PlaylistPlaybackPreset::RepeatAll:
    case PlaylistPlaybackPreset::Shuffle:
        // The last clip leads back to the first.
        settings.endMode = PlaylistEndMode::Next;
        break;
    case PlaylistPlaybackPreset::StartAllWithPlay:
        break;
    }
    return settings;
}

QList<quint64> shuffledClipOrder(const QList<quint64>& ids, QRandomGenerator& random)
{
    QList<quint64> shuffled = ids;
    if (shuffled.size() < 2)
        return shuffled;
    for (qsizetype i = shuffled.size() - 1; i >= 1; --i) {
        const quint64 r = random.generate();
        const auto j = static_cast<qsizetype>((r * static_cast<quint64>(i + 1)) >> 32);
        shuffled.swapItemsAt(i, j);
    }
    if (shuffled == ids)
        shuffled.append(shuffled.takeFirst());
    return shuffled;
}

namespace {

// One field: back to `before` while it still holds `after`; otherwise a later change stays.
template <typename Value>
void undoField(Value& current, const Value& before, const Value& after, bool& keptChange)
{
    if (before == after)
        return;
    if (current == after)
        current = before;
    else
        keptChange = true;
}

} // namespace

PlaylistItemSettings undoneSettings(const PlaylistItemSettings& current,
                                    const BulkUndoSettingsChange& change, bool targetExists,
                                    bool& keptChange)
{
    PlaylistItemSettings result = current;
    undoField(result.startMode, change.before.startMode, change.after.startMode, keptChange);
    undoField(result.endMode, change.before.endMode, change.after.endMode, keptChange);
    const quint64 beforeTarget = change.before.gotoTargetItemId;
    if (beforeTarget != 0 && !targetExists) {
        // The old target is gone for good: jumping to it cannot be put back.
        if (beforeTarget != change.after.gotoTargetItemId)
            keptChange = true;
    } else {
        undoField(result.gotoTargetItemId, beforeTarget, change.after.gotoTargetItemId,
                  keptChange);
    }
    return result;
}

std::optional<QList<quint64>> restoredClipOrder(const QList<quint64>& list,
                                                const QList<quint64>& before)
{
    const QSet<quint64> wanted(before.cbegin(), before.cend());
    QList<qsizetype> positions;
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (wanted.contains(list.at(index)))
            positions.append(index);
    }
    if (positions.size() != before.size() || wanted.size() != before.size())
        return std::nullopt;
    QList<quint64> result = list;
    for (qsizetype k = 0; k < positions.size(); ++k)
        result[positions.at(k)] = before.at(k);
    return result;
}

QList<ClipMove> clipMovesBetween(QList<quint64> from, const QList<quint64>& to)
{
    QList<ClipMove> moves;
    for (qsizetype i = 0; i < to.size() && i < from.size(); ++i) {
        const qsizetype p = from.indexOf(to.at(i));
        if (p < 0 || p == i)
            continue;
        from.move(p, i);
        moves.append({to.at(i), static_cast<int>(p), static_cast<int>(i)});
    }
    return moves;
}
