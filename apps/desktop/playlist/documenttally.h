#pragma once

// Belongs to its model's thread.

#include "playlist/documentlimits.h"
#include "playlist/playlisttypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The costs of a model's clips, kept as running totals: an edit's limit check then costs only the
// records it touches. The model names every clip whose record it changes, adds or removes;
// the costs of those are taken again on the next itemCosts(). Headers, macros and the root are
// compared with what was counted, so they need no notice.
class DocumentTally
{
public:
    void touchItem(quint64 itemId);
    // After the whole table was replaced.
    void touchAllItems();
    // A clip whose cost the caller has just taken.
    void countItem(quint64 itemId, const DocumentCost& cost);

    // clipCost, from the costs of clips that differ only in their texts and ID where it can.
    DocumentCost clipCostOf(const PlaylistItem& item);

    // The sum over every record of `items`, brought up to date.
    const DocumentCost& itemCosts(const QHash<quint64, PlaylistItem>& items);
    // The counted cost of one clip; valid after itemCosts, zero for an unknown ID.
    DocumentCost itemCost(quint64 itemId) const;
    // How many clips of a table of `clipCount` the next itemCosts counts again.
    qsizetype clipsToCount(qsizetype clipCount) const { return m_allTouched ? clipCount : m_touched.size(); }

    DocumentCost headerCosts(const QList<int>& order, const QHash<int, PlaylistInfo>& headers);
    DocumentCost macroCost(const QList<MacroDefinition>& macros);
    DocumentCost rootCost(const QString& documentId, quint64 nextItemId, qint32 activePlaylistNumber,
                          qint64 manualCrossfadeDurationMs);

private:
    struct CountedHeader
    {
        PlaylistInfo header;
        DocumentCost cost;
    };
    struct CountedRoot
    {
        QString documentId;
        quint64 nextItemId = 0;
        qint32 activePlaylistNumber = 0;
        qint64 manualCrossfadeDurationMs = 0;
        DocumentCost cost;
    };

    // Clips without texts and ID, by a hash of what is left; the newest per hash.
    QHash<size_t, std::pair<PlaylistItem, DocumentCost>> m_skeletons;
    QHash<quint64, DocumentCost> m_itemCosts;
    DocumentCost m_itemTotal;
    QSet<quint64> m_touched;
    bool m_allTouched = true;
    QHash<int, CountedHeader> m_headers;
    std::optional<std::pair<QList<MacroDefinition>, DocumentCost>> m_macros;
    std::optional<CountedRoot> m_root;
};
