#include "playlist/clipids.h"

#include <QJsonValue>

#include <algorithm>

bool raiseNextClipId(quint64 clipId, quint64& next, QString* errorText)
{
    if (clipId == kExhaustedClipId)
        return setErrorText(errorText, QStringLiteral("The playlist clip ID range is exhausted."));
    next = std::max(next, clipId + 1);
    return true;
}

bool raiseNextClipIdForMacros(const QList<MacroDefinition>& macros, const QString& documentId,
                              quint64& next, QString* errorText)
{
    for (const MacroDefinition& macro : macros) {
        for (const MacroStep& step : macro.steps) {
            if (step.documentId != documentId)
                continue;
            if (!raiseNextClipId(step.itemId, next, errorText))
                return false;
            // A missing, non-text or malformed target names no clip and reads as 0.
            const QString targetText = step.settingsPatch.value(QLatin1String("gotoTargetItemId"))
                                           .toString();
            bool ok = false;
            quint64 target = targetText.toULongLong(&ok, 10);
            if (!ok)
                target = 0;
            if (!raiseNextClipId(target, next, errorText))
                return false;
        }
    }
    return true;
}

std::optional<quint64> computeNextClipId(const PlaylistDocument& document, QString* errorText)
{
    if (document.nextItemId == 0) {
        setErrorText(errorText, QStringLiteral("The next playlist clip ID must be positive."));
        return std::nullopt;
    }
    quint64 next = document.nextItemId;
    for (const PlaylistItem& item : document.items) {
        if (!raiseNextClipId(item.id, next, errorText))
            return std::nullopt;
    }
    if (!raiseNextClipIdForMacros(document.macros, document.documentId, next, errorText))
        return std::nullopt;
    if (errorText)
        errorText->clear();
    return next;
}

std::optional<quint64> issueClipIds(quint64& next, quint64 count)
{
    if (count > clipIdsLeft(next))
        return std::nullopt;
    const quint64 first = next;
    next += count;
    return first;
}

int newPlaylistNumber(const QList<int>& order, const std::optional<BulkUndoSnapshot>& bulkUndo)
{
    if (order.isEmpty())
        return 0;
    int largest = *std::max_element(order.cbegin(), order.cend());
    if (bulkUndo && bulkUndo->deletedPlaylist)
        largest = std::max(largest, bulkUndo->deletedPlaylist->number);
    if (largest == std::numeric_limits<int>::max())
        return 0;
    return largest + 1;
}
