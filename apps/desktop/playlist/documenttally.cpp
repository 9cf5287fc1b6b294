/*
 * Keeps the size of a playlist document as sums that can be corrected piece by piece, so a small
 * edit does not recount the whole. Clips are marked by touchItem or touchAllItems, and the next
 * itemCosts settles the marks; countItem enters a known cost at once. Between calls m_itemTotal
 * equals the sum of m_itemCosts, so each change must alter both. Headers, macros and the root
 * carry no marks: their last input is kept beside its cost and compared.
 */
#include "playlist/documenttally.h"

#include <QHashFunctions>

#include <limits>

namespace {

// The hash only picks a slot in m_skeletons; clipCostOf compares the whole record afterwards. A
// field missing here would cost extra recounts, never a wrong cost.
size_t skeletonHash(const PlaylistItem& item)
{
    const PlaylistItemSettings& s = item.settings;
    const auto optional = [](const PlaylistOptionalMs& value) { return value ? *value : std::numeric_limits<qint64>::min(); };
    size_t seed = qHashMulti(0, int(item.sourceType), int(item.mediaType), int(item.color), item.separatorBelow,
                             item.rowItem, s.inPointMs, optional(s.outPointMs), int(s.startMode), int(s.endMode));
    seed = qHashMulti(seed, s.fadeIn.enabled, s.fadeIn.durationMs, s.fadeOut.enabled, s.fadeOut.durationMs,
                      s.endCrossfade.enabled, s.endCrossfade.durationMs, s.gotoTargetItemId, s.repeatCount,
                      int(s.repeatEndMode), s.nominalVolumeTenthsDb, s.nominalAudioDelayFrames);
    seed = qHashRange(s.channelTrimTenthsDb.cbegin(), s.channelTrimTenthsDb.cend(), seed);
    return qHashMulti(seed, s.audioChannelMask, int(s.aspectMode), optional(s.thumbnailPositionMs),
                      optional(s.showStartMs), optional(s.showEndMs), int(s.rowTiming), s.rowStartMs,
                      int(s.rowLength));
}

} // namespace

void DocumentTally::touchItem(quint64 itemId)
{
    if (!m_allTouched)
        m_touched.insert(itemId);
}

void DocumentTally::touchAllItems()
{
    m_allTouched = true;
    m_touched.clear();
}

// Keeps the sum right by taking the old cost out before the new one goes in: from 900 to 950 bytes
// the total drops by 900, then rises by 950. An unknown ID only adds.
void DocumentTally::countItem(quint64 itemId, const DocumentCost& cost)
{
    if (m_allTouched)
        return;  // everything is counted again anyway
    // Without this the next itemCosts would count the clip a second time for nothing.
    m_touched.remove(itemId);
    const auto counted = m_itemCosts.find(itemId);
    if (counted != m_itemCosts.end()) {
        m_itemTotal -= *counted;
        *counted = cost;
    } else {
        m_itemCosts.insert(itemId, cost);
    }
    m_itemTotal += cost;
}

// The cost is put together from a skeleton with ID 0 and empty texts, plus what the real ID and
// texts add. ID 1234 has three digits more than 0, so it adds three characters and three bytes.
DocumentCost DocumentTally::clipCostOf(const PlaylistItem& item)
{
    // Clips mostly differ in their texts and IDs alone: the rest is counted once per kind.
    PlaylistItem skeleton = item;
    skeleton.id = 0;
    // Row and playlist number are cleared so that clips in different places share a skeleton; this
    // needs a clip's cost to be independent of both.
    skeleton.row = 0;
    skeleton.playlistNumber = 0;
    skeleton.filePath = QString();
    skeleton.displayName = QString();
    const size_t hash = skeletonHash(skeleton);
    auto counted = m_skeletons.find(hash);
    if (counted == m_skeletons.end() || !(counted->first == skeleton)) {
        // Bounds the cache. Clearing comes before the insert, whose result replaces the iterator
        // that clearing made invalid.
        if (m_skeletons.size() >= 4096)
            m_skeletons.clear();
        counted = m_skeletons.insert(hash, {skeleton, clipCost(skeleton)});
    }
    DocumentCost cost = costUnderDecimalId(counted->second, 0, item.id);
    cost += documentTextCost(item.filePath);
    cost += documentTextCost(item.displayName);
    return cost;
}

// The returned reference is to the running total itself, so a caller that wants to compare before
// and after an edit must copy it.
const DocumentCost& DocumentTally::itemCosts(const QHash<quint64, PlaylistItem>& items)
{
    if (m_allTouched) {
        m_itemCosts.clear();
        m_itemCosts.reserve(items.size());
        m_itemTotal = {};
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const DocumentCost cost = clipCostOf(*it);
            m_itemCosts.insert(it.key(), cost);
            m_itemTotal += cost;
        }
        m_allTouched = false;
        m_touched.clear();
        return m_itemTotal;
    }
    // The old cost leaves first, and a new one enters only if the clip still exists. One path thus
    // serves all edits: a removed clip only subtracts, an added one only adds, a changed one does
    // both.
    for (quint64 id : std::as_const(m_touched)) {
        const auto counted = m_itemCosts.constFind(id);
        if (counted != m_itemCosts.cend()) {
            m_itemTotal -= *counted;
            m_itemCosts.erase(counted);
        }
        const auto record = items.constFind(id);
        if (record != items.cend()) {
            const DocumentCost cost = clipCostOf(*record);
            m_itemCosts.insert(id, cost);
            m_itemTotal += cost;
        }
    }
    m_touched.clear();
    return m_itemTotal;
}

DocumentCost DocumentTally::itemCost(quint64 itemId) const
{
    return m_itemCosts.value(itemId);
}

DocumentCost DocumentTally::headerCosts(const QList<int>& order, const QHash<int, PlaylistInfo>& headers)
{
    DocumentCost total;
    for (int number : order) {
        const PlaylistInfo header = headers.value(number);
        auto counted = m_headers.find(number);
        if (counted == m_headers.end())
            counted = m_headers.insert(number, {header, playlistHeaderCost(header)});
        else if (!(counted->header == header))
            *counted = {header, playlistHeaderCost(header)};
        total += counted->cost;
    }
    // Playlists come and go rarely; forget the counts of those gone.
    if (m_headers.size() > order.size() * 2 + 16) {
        // With 3 playlists this waits until more than 22 headers are held, so the linear search in
        // the order runs seldom.
        for (auto it = m_headers.begin(); it != m_headers.end();)
            it = order.contains(it.key()) ? std::next(it) : m_headers.erase(it);
    }
    return total;
}

DocumentCost DocumentTally::macroCost(const QList<MacroDefinition>& macros)
{
    // Compared cheaply while the model's list is shared with the counted copy.
    if (!m_macros || !(m_macros->first == macros))
        m_macros = std::make_pair(macros, macroSectionCost(macros));
    return m_macros->second;
}

DocumentCost DocumentTally::rootCost(const QString& documentId, quint64 nextItemId, qint32 activePlaylistNumber,
                                     qint64 manualCrossfadeDurationMs)
{
    // The counter grows with every added clip; it is written as a decimal string, so only its
    // digits count.
    if (!m_root || m_root->documentId != documentId || m_root->activePlaylistNumber != activePlaylistNumber
        || m_root->manualCrossfadeDurationMs != manualCrossfadeDurationMs) {
        // The counter is stored with its cost because the adjustment below starts from it.
        m_root = CountedRoot{documentId, nextItemId, activePlaylistNumber, manualCrossfadeDurationMs,
                             documentRootCost(documentId, nextItemId, activePlaylistNumber,
                                              manualCrossfadeDurationMs)};
    }
    // Counted at 998 and asked for at 1000, the root gains one digit without a recount; m_root
    // keeps 998 as its base.
    return costUnderDecimalId(m_root->cost, m_root->nextItemId, nextItemId);
}
