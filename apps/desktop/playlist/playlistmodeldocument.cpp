// PlaylistModel: the whole document in and out, and the macro target check.

#include "playlist/playlistmodel.h"

#include "playlist/clipids.h"
#include "playlist/documentlimits.h"
#include "playlist/documentvalidation.h"
#include "playlist/macrovalidation.h"
#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistorder.h"

#include <QDebug>

#include <algorithm>
#include <utility>

// Writes the model out as a PlaylistDocument, measures a proposed edit against the document
// limits, swaps in a whole new document, and checks macro targets. Limit checks run in two stages:
// totals from m_tally usually settle the matter, and only when they cannot is the prospective
// document built and passed to documentLimitProblem. Import follows the same two stages with a
// tally of its own, which it then hands to the model together with the clips it counted. Its
// signals go out last, when every table already holds the new content.
PlaylistDocument PlaylistModel::toDocument() const
{
    PlaylistDocument document;
    document.documentId = m_documentId;
    document.macros = m_macros;
    document.nextItemId = m_nextItemId;
    document.playlists = playlists();
    document.activePlaylistNumber = m_activePlaylistNumber;
    document.manualCrossfadeDurationMs = m_manualCrossfadeDurationMs;
    document.items.reserve(m_items.size());
    // m_items is a hash without a useful order, so clips are written by walking the playlists and
    // their ID lists. An ID without a record is skipped.
    for (int number : m_playlistOrder) {
        for (quint64 id : m_playlistItemIds.value(number)) {
            const auto record = m_items.constFind(id);
            if (record != m_items.cend())
                document.items.append(*record);
        }
    }
    return document;
}

// Starts from the cost of the model as it stands and applies the change as differences, so the
// document need not be built. With 10 clips, one removed and three added, clipCount goes 10, 9,
// 12.
DocumentTotals PlaylistModel::talliedDocumentTotals(const DocumentLimitChange& change) const
{
    DocumentCost clips = m_tally.itemCosts(m_items);
    qint64 clipCount = m_items.size();
    QHash<int, qsizetype> clipsAdded;  // per playlist
    for (quint64 id : change.removedItemIds) {
        const auto record = m_items.constFind(id);
        if (record == m_items.cend())
            continue;
        clips -= m_tally.itemCost(id);
        --clipCount;
        // Goes negative for removals. A playlist whose single clip is removed gives 1 + (-1) = 0
        // below and no longer counts as non-empty.
        --clipsAdded[record->playlistNumber];
    }
    for (const PlaylistItem& item : change.changedItems) {
        if (!m_items.contains(item.id))
            continue;
        clips -= m_tally.itemCost(item.id);
        clips += m_tally.clipCostOf(item);
    }
    // Costs handed in by the caller are used only if there is exactly one per added clip;
    // otherwise each clip is costed here.
    const bool costsGiven = change.addedItemCosts.size() == change.addedItems.size();
    for (qsizetype index = 0; index < change.addedItems.size(); ++index) {
        const PlaylistItem& item = change.addedItems.at(index);
        clips += costsGiven ? change.addedItemCosts.at(index) : m_tally.clipCostOf(item);
        ++clipCount;
        ++clipsAdded[item.playlistNumber];
    }

    DocumentCost headers = m_tally.headerCosts(m_playlistOrder, m_playlistInfos);
    // A header is swapped, old cost out and new cost in, only if its playlist exists; an unknown
    // number leaves the sum alone.
    if (change.changedPlaylist && m_playlistInfos.contains(change.changedPlaylist->number)) {
        headers -= playlistHeaderCost(headerOrDefault(change.changedPlaylist->number));
        headers += playlistHeaderCost(*change.changedPlaylist);
    }
    for (const PlaylistInfo& header : change.addedPlaylists)
        headers += playlistHeaderCost(header);
    qint64 nonEmptyPlaylists = 0;
    for (int number : m_playlistOrder) {
        if (m_playlistItemIds.value(number).size() + clipsAdded.value(number) > 0)
            ++nonEmptyPlaylists;
    }

    const DocumentCost macros = change.macros ? macroSectionCost(*change.macros) : m_tally.macroCost(m_macros);
    const DocumentCost root =
        m_tally.rootCost(m_documentId, m_nextItemId, m_activePlaylistNumber, m_manualCrossfadeDurationMs);
    return documentTotals(root, headers, m_playlistOrder.size() + change.addedPlaylists.size(), clips,
                          clipCount, nonEmptyPlaylists, macros);
}

// Returns an empty string when the edit fits, otherwise the message, which is also logged. It
// changes nothing in the playlists, so callers ask before they touch the model.
QString PlaylistModel::documentLimitRefusal(const DocumentLimitChange& change) const
{
    // Three answers are possible: no value means the totals cannot decide, an empty string means
    // no limit is broken, and a text is the refusal itself.
    std::optional<QString> problem = documentLimitProblemOfTotals(talliedDocumentTotals(change));
    if (!problem) {
        // Which limit the reader names first depends on where the texts and values sit.
        PlaylistDocument prospective = toDocument();
        QHash<quint64, const PlaylistItem*> changed;
        for (const PlaylistItem& item : change.changedItems)
            changed.insert(item.id, &item);
        const QSet<quint64> removed(change.removedItemIds.cbegin(), change.removedItemIds.cend());
        for (PlaylistItem& item : prospective.items) {
            if (const PlaylistItem* replacement = changed.value(item.id))
                item = *replacement;
        }
        // Removal has to come before the append. replaceItem gives its first new record the ID of
        // the removed clip, so the other order would delete that new record too.
        prospective.items.removeIf([&removed](const PlaylistItem& item) { return removed.contains(item.id); });
        prospective.items.append(change.addedItems);
        if (change.changedPlaylist) {
            for (PlaylistInfo& header : prospective.playlists) {
                if (header.number == change.changedPlaylist->number)
                    header = *change.changedPlaylist;
            }
        }
        prospective.playlists.append(change.addedPlaylists);
        if (change.macros)
            prospective.macros = *change.macros;
        problem = documentLimitProblem(prospective);
    }
    if (!problem->isEmpty())
        qWarning().noquote() << "Playlist edit refused:" << *problem;
    return *problem;
}

// Replaces the whole content or, when it returns false, leaves the model as it was. With
// offlineItemIds given, that set decides which file clips are offline; with null, each file is
// looked up on disk.
bool PlaylistModel::importPlaylistDocument(const PlaylistDocument& document, QString* error,
                                           const QSet<quint64>* offlineItemIds)
{
    // The item table is replaced wholesale, so an ID still held by playback, editing or analysis
    // could end up naming a missing or different clip.
    if (m_onAirItemId != 0 || m_cueItemId != 0 || m_dskItemId != 0 || m_editItemId != 0
        || !m_settingsLockedItems.isEmpty() || !m_analysisStates.isEmpty())
        return setErrorText(
            error, QStringLiteral("Playback references must be released before importing a playlist."));
    if (!validatePlaylistDocument(document, error))
        return false;
    // Validated: the counter can be computed.
    const quint64 nextItemId = computeNextClipId(document).value_or(m_nextItemId);

    // Everything is built on the side; the model is touched only once nothing can fail.
    QHash<int, PlaylistInfo> headers;
    QList<int> order;
    QHash<int, QList<quint64>> lists;
    order.reserve(document.playlists.size());
    // Each header gets a list, even if no clip follows, so an empty playlist still has its entry.
    for (const PlaylistInfo& header : document.playlists) {
        headers.insert(header.number, header);
        order.append(header.number);
        lists.insert(header.number, {});
    }
    QHash<quint64, PlaylistItem> items;
    items.reserve(document.items.size());
    QSet<quint64> offline;
    // Clips join their playlist in document order; the row field plays no part in placing them.
    for (const PlaylistItem& source : document.items) {
        // Validated: every ID is new here.
        PlaylistItem& record = *items.insert(source.id, source);
        if (record.sourceType == PlaylistSourceType::File) {
            // The path is made absolute first because the default name and the presence check both
            // work from it. Clips of other source types skip this block and are never marked
            // offline.
            record.filePath = absoluteClipPath(record.filePath);
            if (record.displayName.isEmpty())
                record.displayName = clipFileName(record.filePath);
            const bool missing = offlineItemIds ? offlineItemIds->contains(record.id)
                                                : !isClipFilePresent(record);
            if (missing)
                offline.insert(record.id);
        }
        lists[record.playlistNumber].append(record.id);
    }

    // Counted as it will be written: paths made absolute, names filled in, a library added. The
    // clips are counted into a tally the model then keeps, so its first edit costs the clips it
    // touches, not the document.
    DocumentTally tally;
    {
        const bool hasLibrary = std::any_of(document.playlists.cbegin(), document.playlists.cend(),
                                            [](const PlaylistInfo& header) { return header.library; });
        PlaylistInfo library;
        library.name = libraryPlaylistName();
        library.library = true;
        // ensureLibraryPlaylist runs after the point of no return, so the library it may add is
        // counted here. Three playlists without a library then count as four headers.
        const bool addsLibrary = m_libraryPlaylistEnabled && !hasLibrary;
        // Headers, macros and the root go through the tally too: the first edit finds them counted.
        DocumentCost headerCost = tally.headerCosts(order, headers);
        if (addsLibrary)
            headerCost += playlistHeaderCost(library);
        qint64 nonEmptyPlaylists = 0;
        for (int number : std::as_const(order)) {
            if (!lists.value(number).isEmpty())
                ++nonEmptyPlaylists;
        }
        const DocumentTotals totals = documentTotals(
            tally.rootCost(document.documentId, document.nextItemId, document.activePlaylistNumber,
                           document.manualCrossfadeDurationMs),
            headerCost, order.size() + (addsLibrary ? 1 : 0), tally.itemCosts(items), items.size(),
            nonEmptyPlaylists, tally.macroCost(document.macros));
        std::optional<QString> problem = documentLimitProblemOfTotals(totals);
        if (!problem) {
            // Where two limits break at once the message depends on where: the document tells.
            PlaylistDocument prospective = document;
            // Clips are taken from the side tables, not from the source document, so the check
            // sees the completed paths and names that were tallied.
            prospective.items.clear();
            for (int number : std::as_const(order)) {
                for (quint64 id : lists.value(number))
                    prospective.items.append(items.value(id));
            }
            if (addsLibrary)
                prospective.playlists.append(library);
            problem = documentLimitProblem(prospective);
        }
        if (!problem->isEmpty())
            return setErrorText(error, *problem);
    }

    // From here on nothing returns false. The tally moves together with the items because its
    // stored costs belong to exactly these records.
    m_items = std::move(items);
    m_tally = std::move(tally);
    // Durations are kept by clip ID, and the new document may use the same IDs for other clips.
    m_knownDurations.clear();
    // Kept as written: macro steps name the document by this exact text.
    m_documentId = document.documentId;
    m_macros = document.macros;
    m_availabilityMonitor->setOfflineItems(std::move(offline));
    m_analysisStates.clear();
    m_repeatPasses.clear();
    m_playlistItemIds = std::move(lists);
    m_playlistInfos = std::move(headers);
    m_playlistOrder = std::move(order);
    m_nextItemId = nextItemId;
    m_activePlaylistNumber = document.activePlaylistNumber;
    m_manualCrossfadeDurationMs = document.manualCrossfadeDurationMs;
    // Needs the new playlist tables in place, since it looks for a library among them.
    ensureLibraryPlaylist(false);

    // The check at the top already guarantees that the IDs are zero; the error text, cue state and
    // cue message were not checked and may be left over.
    m_onAirItemId = 0;
    m_onAirError.clear();
    m_cueItemId = 0;
    m_cueState = PlaylistCueState::None;
    m_cueMessage.clear();
    m_dskItemId = 0;
    m_editItemId = 0;
    m_settingsLockedItems.clear();
    // The stored undo describes clips of the previous document.
    m_bulkUndo.reset();

    // Signals come after the last assignment, so a slot that reads the model finds the new
    // document complete.
    emit bulkUndoAvailableChanged(false);
    emit modelReset();
    emit macrosChanged();
    // A text left from an earlier failure must not look like the result of this successful call.
    if (error)
        error->clear();
    return true;
}

// Collects the IDs of all current clips and has checkGotoTarget compare the macros with them. The
// document ID goes along because macro steps also name their document.
QStringList PlaylistModel::macroTargetProblems() const
{
    QSet<quint64> ids;
    ids.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        ids.insert(it.key());
    return checkGotoTarget(m_macros, m_documentId, ids);
}
