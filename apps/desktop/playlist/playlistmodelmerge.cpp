// PlaylistModel: the merge of a document received from the leading machine over the sync link.
// Playlists are matched by number, clips by ID; what this machine is using survives.

#include "playlist/playlistmodel.h"

#include "playlist/clipids.h"
#include "playlist/documentlimits.h"
#include "playlist/documentvalidation.h"
#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistorder.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

QString absoluteFilePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// A number used on neither side: one above the largest, or, when that is the largest int, the
// smallest free one (a document may use any positive number).
int freePlaylistNumber(const QList<int>& localOrder, const QList<PlaylistInfo>& documentPlaylists)
{
    QSet<int> used(localOrder.cbegin(), localOrder.cend());
    int largest = 0;
    for (int number : localOrder)
        largest = std::max(largest, number);
    for (const PlaylistInfo& info : documentPlaylists) {
        used.insert(info.number);
        largest = std::max(largest, info.number);
    }
    if (largest < std::numeric_limits<int>::max())
        return std::max(1, largest + 1);
    int number = 1;
    while (used.contains(number))
        ++number;
    return number;
}

} // namespace

void PlaylistModel::renumberPlaylist(int oldNumber, int newNumber)
{
    PlaylistInfo header = m_playlistInfos.take(oldNumber);
    header.number = newNumber;
    m_playlistInfos.insert(newNumber, header);
    const QList<quint64> ids = m_playlistItemIds.take(oldNumber);
    for (quint64 id : ids) {
        const auto record = m_items.find(id);
        if (record != m_items.end())
            record->playlistNumber = newNumber;
    }
    m_playlistItemIds.insert(newNumber, ids);
    const qsizetype index = m_playlistOrder.indexOf(oldNumber);
    if (index >= 0)
        m_playlistOrder[index] = newNumber;
    if (m_activePlaylistNumber == oldNumber)
        m_activePlaylistNumber = newNumber;
    emit playlistRemoved(oldNumber);
    emit playlistAdded(newNumber);
}

void PlaylistModel::mergeLibraryPlaylistNumber(const PlaylistDocument& document)
{
    int documentLibrary = 0;
    for (const PlaylistInfo& info : document.playlists) {
        if (info.library)
            documentLibrary = info.number;
    }
    const int localLibrary = libraryPlaylistNumber();
    if (documentLibrary == 0 || localLibrary == 0 || documentLibrary == localLibrary)
        return;
    if (m_playlistInfos.contains(documentLibrary))
        renumberPlaylist(documentLibrary, freePlaylistNumber(m_playlistOrder, document.playlists));
    renumberPlaylist(localLibrary, documentLibrary);
}

void PlaylistModel::mergePlaylistHeaders(const PlaylistDocument& document)
{
    for (const PlaylistInfo& info : document.playlists) {
        const auto header = m_playlistInfos.find(info.number);
        if (header == m_playlistInfos.end()) {
            m_playlistInfos.insert(info.number, info);
            m_playlistOrder.append(info.number);
            m_playlistItemIds.insert(info.number, {});
            emit playlistAdded(info.number);
            continue;
        }
        if (header->name != info.name) {
            header->name = info.name;
            emit playlistNameChanged(info.number, info.name);
        }
        header->manualCrossfadeEnabled = info.manualCrossfadeEnabled;
        header->library = info.library;
        header->auxOutput = info.auxOutput;
    }
}

void PlaylistModel::mergeRemoveItems(const QSet<quint64>& documentItemIds)
{
    // Ascending IDs keep the signal order reproducible.
    QList<quint64> ids = m_items.keys();
    std::sort(ids.begin(), ids.end());
    for (quint64 id : std::as_const(ids)) {
        if (documentItemIds.contains(id) || isItemInUse(id))
            continue;
        const int row = dropItemRecord(id);
        emit itemRemoved(id, row);
    }
}

void PlaylistModel::mergeClips(const PlaylistDocument& document, const QSet<QString>& operatorFiles)
{
    // A file the leader names is the leader's, unless this machine's operator already had it in
    // the project; the leader's own mark says nothing about this machine.
    const auto peerNamed = [&operatorFiles](const PlaylistItem& record) {
        return record.sourceType == PlaylistSourceType::File && !operatorFiles.contains(record.filePath);
    };
    for (const PlaylistItem& incoming : document.items) {
        // A receiver may have removed a (then empty) playlist of the leader: nothing goes into
        // it, so no clip list outlives its playlist.
        const bool playlistExists = m_playlistInfos.contains(incoming.playlistNumber);
        const auto local = m_items.find(incoming.id);
        if (local == m_items.end()) {
            if (!playlistExists)
                continue;
            PlaylistItem record = incoming;
            if (record.sourceType == PlaylistSourceType::File)
                record.filePath = absoluteFilePath(record.filePath);
            record.peerNamed = peerNamed(record);
            m_items.insert(record.id, record);
            touchItem(record.id);
            m_playlistItemIds[record.playlistNumber].append(record.id);
            if (!isClipFilePresent(record))
                m_availabilityMonitor->setOffline(record.id, true);
            emit itemAdded(record.id);
            continue;
        }

        const quint64 id = incoming.id;
        if (local->playlistNumber != incoming.playlistNumber && playlistExists) {
            const int previousPlaylist = local->playlistNumber;
            QList<quint64>& previousList = m_playlistItemIds[previousPlaylist];
            const int previousRow = static_cast<int>(previousList.indexOf(id));
            if (previousRow >= 0)
                previousList.removeAt(previousRow);
            QList<quint64>& list = m_playlistItemIds[incoming.playlistNumber];
            list.append(id);
            local->playlistNumber = incoming.playlistNumber;
            emit itemMovedToPlaylist(id, previousPlaylist, previousRow, incoming.playlistNumber,
                                     static_cast<int>(list.size()) - 1);
        }

        // A slot may have changed the tables; look the record up again.
        const auto record = m_items.find(id);
        if (record == m_items.end())
            continue;
        PlaylistItem candidate = incoming;
        candidate.row = record->row;
        // The record must name the list that holds it, even if a slot moved the clip again.
        candidate.playlistNumber = record->playlistNumber;
        candidate.filePath = absoluteFilePath(incoming.filePath);
        // The mark goes with the file the clip keeps.
        const bool keepsFile = candidate.filePath == record->filePath || isItemInUse(id);
        candidate.peerNamed = keepsFile ? record->peerNamed : peerNamed(candidate);
        if (candidate == *record)
            continue;
        const bool settingsEqual = candidate.settings == record->settings;
        const bool pathsEqual = candidate.filePath == record->filePath;
        if (!pathsEqual && isItemInUse(id))
            candidate.filePath = record->filePath;  // the playout keeps the file it is using
        *record = candidate;
        touchItem(id);
        if (!pathsEqual) {
            m_availabilityMonitor->setOffline(id, !isClipFilePresent(candidate));
            // A scan under way probes the old path for this clip; it must not apply.
            m_availabilityMonitor->invalidateScan();
        }
        emit itemChanged(id);
        if (!settingsEqual)
            emit itemSettingsChanged(id, candidate.settings);
    }
}

void PlaylistModel::mergeClipOrder(const PlaylistDocument& document)
{
    QHash<int, QList<const PlaylistItem*>> byPlaylist;
    for (const PlaylistItem& incoming : document.items)
        byPlaylist[incoming.playlistNumber].append(&incoming);
    for (const PlaylistInfo& info : document.playlists) {
        if (!m_playlistInfos.contains(info.number))
            continue;  // removed by a receiver meanwhile
        QList<const PlaylistItem*> records = byPlaylist.value(info.number);
        std::stable_sort(records.begin(), records.end(),
                         [](const PlaylistItem* a, const PlaylistItem* b) { return a->row < b->row; });
        QList<quint64>* list = &m_playlistItemIds[info.number];
        for (qsizetype i = 0; i < records.size(); ++i) {
            const quint64 id = records.at(i)->id;
            if (i < list->size() && list->at(i) == id)
                continue;  // the usual case: already in place
            // Positions before i hold the leader's earlier clips, so the search starts at i.
            const qsizetype found = list->indexOf(id, i);
            if (found < 0)
                continue;
            list->move(found, i);
            // The rows that shifted get their numbers before the signal: a list row written at once
            // (the CUE or ON AIR clip) shows the number the record holds then, and no later signal
            // writes it again.
            renumberRows(info.number, static_cast<int>(i), static_cast<int>(found));
            emit itemMoved(id, static_cast<int>(found), static_cast<int>(i));
            list = &m_playlistItemIds[info.number];  // a slot may have touched the table
        }
        renumberRows(info.number, 0, -1);
    }
}

void PlaylistModel::mergeRemovePlaylists(const QSet<int>& documentNumbers)
{
    const QList<int> order = m_playlistOrder;
    for (int number : order) {
        if (documentNumbers.contains(number))
            continue;
        const PlaylistInfo header = headerOrDefault(number);
        if (itemCount(number) > 0 || header.library || header.auxOutput > 0) {
            renumberRows(number, 0, -1);
            continue;
        }
        m_playlistOrder.removeAll(number);
        m_playlistInfos.remove(number);
        m_playlistItemIds.remove(number);
        emit playlistRemoved(number);
    }
}

void PlaylistModel::mergePlaylistOrder(const PlaylistDocument& document)
{
    const QList<int> noted = m_playlistOrder;
    QList<int> order;
    order.reserve(noted.size());
    QSet<int> taken;
    for (const PlaylistInfo& info : document.playlists) {
        if (m_playlistInfos.contains(info.number) && !taken.contains(info.number)) {
            order.append(info.number);
            taken.insert(info.number);
        }
    }
    for (int number : noted) {
        if (!taken.contains(number))
            order.append(number);
    }
    m_playlistOrder = std::move(order);
    normalizePlaylistOrder();
    if (m_playlistOrder != noted)
        emit playlistOrderChanged();
}

bool PlaylistModel::applySyncedDocument(const PlaylistDocument& document, QString* error)
{
    if (!validatePlaylistDocument(document, error))
        return false;
    // Counted as the merged model will be written: the leader's clips with absolute paths and
    // names, plus the clips in use here that the merge keeps although the leader dropped them.
    {
        PlaylistDocument prospective = document;
        QSet<quint64> incomingIds;
        for (PlaylistItem& incoming : prospective.items) {
            incomingIds.insert(incoming.id);
            if (incoming.sourceType == PlaylistSourceType::File) {
                const QFileInfo file(incoming.filePath);
                incoming.filePath = file.absoluteFilePath();
                if (incoming.displayName.isEmpty())
                    incoming.displayName = file.fileName();
            }
        }
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (!incomingIds.contains(it.key()) && isItemInUse(it.key()))
                prospective.items.append(*it);
        }
        if (m_libraryPlaylistEnabled
            && std::none_of(prospective.playlists.cbegin(), prospective.playlists.cend(),
                            [](const PlaylistInfo& header) { return header.library; }))
            prospective.playlists.append(PlaylistInfo{0, libraryPlaylistName(), false, true, 0});
        if (const QString problem = documentLimitProblem(prospective); !problem.isEmpty())
            return setErrorText(error, problem);
    }

    QSet<QString> operatorFiles;
    for (const PlaylistItem& item : std::as_const(m_items)) {
        if (item.sourceType == PlaylistSourceType::File && !item.peerNamed)
            operatorFiles.insert(item.filePath);
    }

    QSet<int> documentNumbers;
    for (const PlaylistInfo& info : document.playlists)
        documentNumbers.insert(info.number);
    QSet<quint64> documentItemIds;
    documentItemIds.reserve(document.items.size());
    for (const PlaylistItem& incoming : document.items)
        documentItemIds.insert(incoming.id);

    // Raised before any signal: a receiver that adds a clip meanwhile must not be given the ID
    // of a document clip. Validated above: the counter can be computed.
    m_nextItemId = std::max(m_nextItemId, computeNextClipId(document).value_or(m_nextItemId));

    mergeLibraryPlaylistNumber(document);
    mergePlaylistHeaders(document);
    mergeRemoveItems(documentItemIds);
    // A clip in use that the leader no longer has may jump to a clip just removed; such a jump
    // would refuse its every settings change and make the next saved document unloadable. The
    // leader's own clips take the leader's targets next.
    clearDanglingGotoTargets(documentItemIds);
    mergeClips(document, operatorFiles);
    // A receiver may have removed a leader's clip before the clips jumping to it came in; without
    // receivers that do so this finds nothing and emits nothing.
    clearDanglingGotoTargets({});
    mergeClipOrder(document);
    mergeRemovePlaylists(documentNumbers);
    mergePlaylistOrder(document);

    if (document.manualCrossfadeDurationMs != m_manualCrossfadeDurationMs)
        setManualCrossfadeDurationMs(document.manualCrossfadeDurationMs);
    m_documentId = document.documentId;
    if (document.macros != m_macros) {
        m_macros = document.macros;
        emit macrosChanged();
    }
    if (m_playlistInfos.contains(document.activePlaylistNumber)
        && document.activePlaylistNumber != m_activePlaylistNumber)
        setActivePlaylist(document.activePlaylistNumber);
    // The local active playlist may have been removed or turned dedicated by the leader's headers.
    ensureRegularActivePlaylist();
    emit countChanged(activeItemCount());
    if (error)
        error->clear();
    return true;
}
