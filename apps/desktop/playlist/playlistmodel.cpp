/*
 * Holds the playlist document in memory and changes it through guarded edits that report by
 * signals. Clip records sit in one hash by ID, and each playlist keeps an ordered list of IDs; a
 * record's playlist number and 1-based row mirror its place in that list, so both sides have to
 * change together. Adding a clip runs in a fixed order: check the arguments, check the document
 * limits, take an ID, store and count the record, then emit, because receivers may change the
 * model. Pending analysis, known durations, repeat passes and locks live in side tables keyed by
 * the same IDs. Timeline projection and file availability are left to two helper objects.
 */
#include "playlist/playlistmodel.h"

#include "playlist/clipids.h"
#include "playlist/macrovalidation.h"
#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistorder.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kDefaultProbeTimeoutMs = 10000;
constexpr int kMaxRepeatPass = 9999;
constexpr qint64 kMinManualCrossfadeMs = 100;
constexpr qint64 kMaxManualCrossfadeMs = 60000;

// A folder does not count as an existing file, and neither does a link whose target is gone, since
// QFileInfo follows links.
bool defaultFileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace

PlaylistModel::PlaylistModel(QObject* parent)
    : PlaylistModel(parent, &defaultFileExists, kDefaultProbeTimeoutMs)
{
}

PlaylistModel::PlaylistModel(QObject* parent, FileCheck fileExists, int probeTimeoutMs)
    : QObject(parent)
    , m_timeline(std::make_unique<PlaylistTimeline>(this))
    , m_availabilityMonitor(
          std::make_unique<MediaAvailabilityMonitor>(this, std::move(fileExists), probeTimeoutMs))
    , m_documentId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    registerPlaylistMetaTypes();
    // A new model starts with one regular playlist, number 1. A playlist is entered in three
    // containers (header, order, clip ID list), and the edits that add or remove one change all
    // three.
    PlaylistInfo first;
    first.number = 1;
    m_playlistInfos.insert(1, first);
    m_playlistOrder.append(1);
    m_playlistItemIds.insert(1, {});
}

// Members go in reverse order: the monitor before the timeline, both before the QObject base.
PlaylistModel::~PlaylistModel() = default;

QString PlaylistModel::documentId() const { return m_documentId; }
QList<MacroDefinition> PlaylistModel::macros() const { return m_macros; }
qint64 PlaylistModel::manualCrossfadeDurationMs() const { return m_manualCrossfadeDurationMs; }
bool PlaylistModel::isBulkUndoAvailable() const { return m_bulkUndo.has_value(); }
int PlaylistModel::activePlaylistNumber() const { return m_activePlaylistNumber; }
quint64 PlaylistModel::onAirItemId() const { return m_onAirItemId; }
QString PlaylistModel::onAirError() const { return m_onAirError; }
quint64 PlaylistModel::cueItemId() const { return m_cueItemId; }
PlaylistCueState PlaylistModel::cueState() const { return m_cueState; }
QString PlaylistModel::cueMessage() const { return m_cueMessage; }
quint64 PlaylistModel::dskItemId() const { return m_dskItemId; }
quint64 PlaylistModel::editItemId() const { return m_editItemId; }

std::optional<quint64> PlaylistModel::issueItemIds(quint64 count)
{
    // Callers check clipIdsLeft before they come here and then use the new IDs without handling a
    // failure. A new caller has to do the same.
    return issueClipIds(m_nextItemId, count);
}

int PlaylistModel::numberForNewPlaylist() const
{
    // The undo record goes along so that the number of a deleted playlist it may bring back is
    // stepped over. 0 means that no number is left.
    return newPlaylistNumber(m_playlistOrder, m_bulkUndo);
}

PlaylistInfo PlaylistModel::headerOrDefault(int playlistNumber) const
{
    // An unknown number gives a default header, the same values createPlaylist starts from. The
    // getters built on this therefore answer for a missing playlist as for an unnamed regular one;
    // use m_playlistInfos.contains where the difference matters.
    return m_playlistInfos.value(playlistNumber);
}

bool PlaylistModel::isUsableItem(quint64 itemId) const
{
    // A clip still under analysis exists but is not usable. The setters for the ON AIR, cue, DSK
    // and edit clip rely on this test and ignore such a clip without a signal.
    return itemId != 0 && m_items.contains(itemId) && !m_analysisStates.contains(itemId);
}

void PlaylistModel::emitCountChangedIfActive(int playlistNumber)
{
    if (playlistNumber == m_activePlaylistNumber)
        emit countChanged(activeItemCount());
}

void PlaylistModel::emitCountChangedIfActive(int firstPlaylistNumber, int secondPlaylistNumber)
{
    // Both ends of a move are tested together, so that countChanged is emitted at most once for
    // it.
    if (firstPlaylistNumber == m_activePlaylistNumber
        || secondPlaylistNumber == m_activePlaylistNumber)
        emit countChanged(activeItemCount());
}

QList<quint64> PlaylistModel::playlistItemIdList(int playlistNumber) const
{
    return m_playlistItemIds.value(playlistNumber);
}

QList<PlaylistInfo> PlaylistModel::playlists() const
{
    QList<PlaylistInfo> result;
    result.reserve(m_playlistOrder.size());
    for (int number : m_playlistOrder)
        result.append(headerOrDefault(number));
    return result;
}

QString PlaylistModel::playlistName(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).name;
}

int PlaylistModel::playlistPosition(int playlistNumber) const
{
    const qsizetype index = m_playlistOrder.indexOf(playlistNumber);
    // Positions count from 1, and an unknown number comes back unchanged. With the order 1, 3, 2,
    // playlist 3 has position 2, while a missing playlist 7 gives 7.
    return index < 0 ? playlistNumber : static_cast<int>(index) + 1;
}

int PlaylistModel::playlistNumberAt(int position) const
{
    // The reverse of playlistPosition for playlists in the order: with 1, 3, 2, position 2 gives
    // 3. 0 stands for a position outside the list.
    if (position < 1 || position > m_playlistOrder.size())
        return 0;
    return m_playlistOrder.at(position - 1);
}

bool PlaylistModel::isManualCrossfadeEnabled(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).manualCrossfadeEnabled;
}

bool PlaylistModel::isLibraryPlaylist(int playlistNumber) const
{
    return playlistNumber > 0 && headerOrDefault(playlistNumber).library;
}

bool PlaylistModel::isDedicatedPlaylist(int playlistNumber) const
{
    if (playlistNumber <= 0)
        return false;
    const PlaylistInfo info = headerOrDefault(playlistNumber);
    // Dedicated means the library or the playlist of an AUX output. Such playlists cannot be
    // chosen with setActivePlaylist, moved by movePlaylist or removed by removePlaylist.
    return info.library || info.auxOutput > 0;
}

int PlaylistModel::libraryPlaylistNumber() const
{
    for (int number : m_playlistOrder) {
        if (headerOrDefault(number).library)
            return number;
    }
    return 0;
}

int PlaylistModel::regularPlaylistCount() const
{
    int count = 0;
    for (int number : m_playlistOrder) {
        const PlaylistInfo info = headerOrDefault(number);
        // The opposite of isDedicatedPlaylist. movePlaylist and removePlaylist use the count as
        // the end of the regular part of the order, which works because the dedicated playlists
        // stand behind the regular ones.
        if (!info.library && info.auxOutput <= 0)
            ++count;
    }
    return count;
}

int PlaylistModel::playlistAuxOutput(int playlistNumber) const
{
    return headerOrDefault(playlistNumber).auxOutput;
}

int PlaylistModel::auxOutputPlaylist(int outputIndex) const
{
    // Without this check index 0 could match a regular playlist, whose auxOutput is not above 0.
    if (outputIndex <= 0)
        return 0;
    for (int number : m_playlistOrder) {
        if (headerOrDefault(number).auxOutput == outputIndex)
            return number;
    }
    return 0;
}

int PlaylistModel::itemCount(int playlistNumber) const
{
    return static_cast<int>(m_playlistItemIds.value(playlistNumber).size());
}

int PlaylistModel::activeItemCount() const
{
    return itemCount(m_activePlaylistNumber);
}

quint64 PlaylistModel::itemIdAt(int playlistNumber, int row) const
{
    const auto it = m_playlistItemIds.constFind(playlistNumber);
    // `row` counts from 0 here, as in the signals and the move calls, whereas the row stored in a
    // clip record counts from 1.
    if (it == m_playlistItemIds.cend() || row < 0 || row >= it->size())
        return 0;
    return it->at(row);
}

quint64 PlaylistModel::activeItemIdAt(int row) const
{
    return itemIdAt(m_activePlaylistNumber, row);
}

std::optional<PlaylistItem> PlaylistModel::item(quint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend())
        return std::nullopt;
    // The caller gets a copy. Changing it does not change the model; that takes one of the
    // setters, which also keep the tallies and signals right.
    return *it;
}

int PlaylistModel::rowOfItem(quint64 itemId) const
{
    const auto it = m_items.constFind(itemId);
    if (it == m_items.cend())
        return -1;
    // Found by searching the playlist's ID list, so the cost grows with its length. The result
    // counts from 0, one less than the row stored in the record, and -1 means that the clip is not
    // there.
    return static_cast<int>(m_playlistItemIds.value(it->playlistNumber).indexOf(itemId));
}

quint64 PlaylistModel::rowItemForOutput(int outputIndex, quint64 rowItemId) const
{
    const int playlistNumber = auxOutputPlaylist(outputIndex);
    // A rowItem of 0 means that a clip is linked to no row, so searching for 0 would return the
    // first unlinked clip of the output's playlist.
    if (playlistNumber == 0 || rowItemId == 0)
        return 0;
    for (quint64 id : m_playlistItemIds.value(playlistNumber)) {
        const auto it = m_items.constFind(id);
        if (it != m_items.cend() && it->rowItem == rowItemId)
            return id;
    }
    return 0;
}

bool PlaylistModel::isItemAnalyzing(quint64 itemId) const
{
    return m_analysisStates.contains(itemId);
}

std::optional<ItemAnalysisState> PlaylistModel::itemAnalysisState(quint64 itemId) const
{
    const auto it = m_analysisStates.constFind(itemId);
    // No state means that the analysis is over or that the clip does not exist; isUsableItem tells
    // the two apart.
    if (it == m_analysisStates.cend())
        return std::nullopt;
    return *it;
}

int PlaylistModel::itemRepeatPass(quint64 itemId) const
{
    return m_repeatPasses.value(itemId, 0);
}

bool PlaylistModel::isItemOffline(quint64 itemId) const
{
    return m_availabilityMonitor->isOffline(itemId);
}

bool PlaylistModel::isItemSettingsLocked(quint64 itemId) const
{
    if (itemId == 0)
        return false;
    if (m_settingsLockedItems.contains(itemId))
        return true;
    const auto it = m_items.constFind(itemId);
    // A clip whose source is not a file counts as locked even without an entry in
    // m_settingsLockedItems, so unlocking it there does not open its settings.
    return it != m_items.cend() && it->sourceType != PlaylistSourceType::File;
}

bool PlaylistModel::areItemPointsLocked(quint64 itemId) const
{
    if (itemId == 0)
        return false;
    // Stricter than the settings lock: while a clip is ON AIR its other settings may still change,
    // but its in and out points may not.
    return itemId == m_onAirItemId || isItemSettingsLocked(itemId);
}

bool PlaylistModel::fitsKnownDuration(quint64 itemId, PlaylistItemSettings settings) const
{
    if (!m_items.contains(itemId))
        return false;
    const auto known = m_knownDurations.constFind(itemId);
    // With no known duration there is nothing to compare, so the points pass.
    if (known == m_knownDurations.cend())
        return true;
    const qint64 durationMs = *known;
    // The in point has to lie before the end, while the out point may sit exactly on it. For a
    // duration of 10000 ms, in 9999 with out 10000 fits, but in 10000 or out 10001 does not.
    if (settings.inPointMs >= durationMs)
        return false;
    return !settings.outPointMs || *settings.outPointMs <= durationMs;
}

TimelineResult PlaylistModel::buildTimeline(quint64 startItemId,
                                            std::optional<TimelineProgress> progress,
                                            bool singleClip) const
{
    return m_timeline->build(startItemId, progress, singleClip);
}

quint64 PlaylistModel::nextItemForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const
{
    return m_timeline->nextForEndMode(itemId, mode, excludedItemId);
}

quint64 PlaylistModel::nextPlayableItem(quint64 itemId, quint64 excludedItemId) const
{
    return m_timeline->nextPlayable(itemId, excludedItemId);
}

quint64 PlaylistModel::nextItemForOwnEndMode(quint64 itemId, quint64 excludedItemId) const
{
    return m_timeline->nextForOwnEndMode(itemId, excludedItemId);
}

ProjectedEnd PlaylistModel::projectedEnd(quint64 itemId, TimelineProgress progress) const
{
    return m_timeline->projectedEnd(itemId, progress);
}

void PlaylistModel::requestMediaAvailabilityCheck()
{
    m_availabilityMonitor->requestCheck();
}

void PlaylistModel::suspendMediaAvailabilityChecks()
{
    m_availabilityMonitor->suspend();
}

bool PlaylistModel::isMediaAvailabilityIdle() const
{
    return m_availabilityMonitor->isIdle();
}

// ---- Adding clips and media analysis -------------------------------------------------------

quint64 PlaylistModel::addPendingItem(const QString& filePath, int playlistNumber)
{
    if (filePath.isEmpty() || !m_playlistInfos.contains(playlistNumber) || clipIdsLeft(m_nextItemId) == 0)
        return 0;

    // The file is not looked at here: the media intake probes it off the GUI thread.
    const QFileInfo file(filePath);
    PlaylistItem record;
    // The next ID is only read here and is taken further down, after the limit check, so that a
    // refused clip uses up no ID.
    record.id = m_nextItemId;
    record.playlistNumber = playlistNumber;
    record.filePath = file.absoluteFilePath();
    record.displayName = file.fileName();
    record.sourceType = PlaylistSourceType::File;
    const DocumentCost cost = m_tally.clipCostOf(record);
    if (!documentLimitRefusal(DocumentLimitChange::addingItem(record, cost)).isEmpty())
        return 0;
    issueItemIds(1);
    QList<quint64>& ids = m_playlistItemIds[playlistNumber];
    // Rows in records count from 1: in a playlist that holds 3 clips the new one gets row 4. The
    // size is read before the ID is appended.
    record.row = static_cast<int>(ids.size()) + 1;

    m_items.insert(record.id, record);
    countAddedItem(record.id, cost, record.id);
    // The entry in this table is what makes the clip pending. It keeps the clip from being played,
    // cued or copied until completeItemAnalysis removes it.
    m_analysisStates.insert(record.id, ItemAnalysisState{});
    ids.append(record.id);

    // Emitted when the record, its place in the playlist and its analysis state are stored, so
    // that a receiver can look the clip up at once.
    emit itemAdded(record.id);
    emitCountChangedIfActive(playlistNumber);
    return record.id;
}

bool PlaylistModel::setItemAnalysisState(quint64 itemId, int stage, int progress)
{
    const auto it = m_analysisStates.find(itemId);
    if (it == m_analysisStates.end())
        return false;
    // Progress is kept within 0 to 1000, so 1200 is stored as 1000 and -5 as 0.
    const ItemAnalysisState next{stage, clampAnalysisProgress(progress)};
    // A repeated report of the same state still succeeds but emits nothing, which spares receivers
    // needless redraws.
    if (*it != next) {
        *it = next;
        emit itemConversionStateChanged(itemId);
    }
    return true;
}

bool PlaylistModel::completeItemAnalysis(quint64 itemId, int mediaType,
                                         const std::optional<qint64>& durationMs)
{
    const auto record = m_items.find(itemId);
    if (record == m_items.end())
        return false;
    const auto analysis = m_analysisStates.constFind(itemId);
    if (analysis == m_analysisStates.cend())
        return false;
    // Compared without sign: a negative stage is no stage.
    if (static_cast<quint32>(analysis->stage) > static_cast<quint32>(ItemAnalysisStage::Analyzing))
        return false;
    if (record->sourceType != PlaylistSourceType::File)
        return false;
    if (mediaType < static_cast<int>(PlaylistMediaType::Video)
        || mediaType > static_cast<int>(PlaylistMediaType::StillImage))
        return false;
    // The duration becomes the out point below, so it has to lie behind the in point: with an in
    // point of 2000 ms, a duration of 2000 is refused and 2001 passes. A missing duration is
    // accepted.
    if (durationMs && *durationMs <= record->settings.inPointMs)
        return false;

    // The media type has to be stored before setKnownDuration runs, because that method reads it
    // from the record and keeps no duration for a still image.
    record->mediaType = static_cast<PlaylistMediaType>(mediaType);
    record->settings.outPointMs = durationMs;
    touchItem(itemId);
    // A missing duration is passed as -1, which makes setKnownDuration drop an earlier entry
    // instead of storing one.
    setKnownDuration(itemId, durationMs.value_or(-1));
    // From here the clip is usable. The entry goes before the signals, so that a receiver may cue
    // the clip or put it ON AIR straight away.
    m_analysisStates.erase(analysis);
    m_availabilityMonitor->setOffline(itemId, false);

    emit itemConversionStateChanged(itemId);
    emit itemReplaced(itemId);
    emit itemChanged(itemId);
    return true;
}

QList<quint64> PlaylistModel::addItems(const QList<PlaylistItemRequest>& requests)
{
    QList<quint64> added;
    QSet<quint64> addedSet;  // a clip of this call is no GOTO target for the requests after it
    bool activeChanged = false;
    // Each request is checked on its own, so that one over a limit is skipped alone; receivers
    // of itemAdded may change the model meanwhile, and the tallies follow their edits too. A
    // check costs the request's clip, not the document.
    for (const PlaylistItemRequest& request : requests) {
        // Both tests are repeated for each request, since a receiver of itemAdded may have used up
        // IDs or removed a GOTO target since the last round. A request that fails is left out, so
        // the result can be shorter than the input.
        if (clipIdsLeft(m_nextItemId) == 0 || !isValidItemRequest(request, m_items, addedSet))
            continue;
        // A request for an unknown playlist, such as the default 0, goes to the playlist that is
        // active at this moment.
        const int playlistNumber = m_playlistInfos.contains(request.playlistNumber)
            ? request.playlistNumber
            : m_activePlaylistNumber;
        PlaylistItem record = itemFromRequest(request, playlistNumber);
        const DocumentCost cost = m_tally.clipCostOf(record);
        if (!documentLimitRefusal(DocumentLimitChange::addingItem(record, cost)).isEmpty())
            continue;
        // The cost was measured while the record held this ID, so it is handed to countAddedItem
        // with the final one. The document writes IDs as decimal strings, and 9 and 10 differ in
        // length.
        const quint64 countedId = record.id;
        // Reading the result unchecked relies on the clipIdsLeft test at the top of the loop; no
        // signal is emitted in between that could use up the last ID.
        record.id = *issueItemIds(1);
        QList<quint64>& ids = m_playlistItemIds[playlistNumber];
        record.row = static_cast<int>(ids.size()) + 1;

        m_items.insert(record.id, record);
        countAddedItem(record.id, cost, countedId);
        if (request.analysisState) {
            m_analysisStates.insert(record.id,
                                    {request.analysisState->stage,
                                     clampAnalysisProgress(request.analysisState->progress)});
        }
        ids.append(record.id);
        added.append(record.id);
        addedSet.insert(record.id);
        // Decided before itemAdded is emitted, because a receiver may make another playlist
        // active. The flag gathers the whole loop, so that countChanged follows once at the end.
        activeChanged = activeChanged || playlistNumber == m_activePlaylistNumber;
        emit itemAdded(record.id);
    }
    if (activeChanged)
        emit countChanged(activeItemCount());
    return added;
}

QList<quint64> PlaylistModel::addItemsAllOrNothing(const QList<PlaylistItemRequest>& requests)
{
    if (requests.isEmpty())
        return {};
    const quint64 count = static_cast<quint64>(requests.size());
    // The IDs have to suffice for the whole list. Comparing the counts first also keeps the
    // addition of m_nextItemId and the index below within the ID range.
    if (count > clipIdsLeft(m_nextItemId))
        return {};

    // Everything is prepared on the side; the model is touched only once every request passed.
    struct Prepared {
        PlaylistItem record;
        // Set when the request wants its clip added as pending; an empty value adds a clip that is
        // usable at once.
        std::optional<ItemAnalysisState> analysis;
    };
    QList<Prepared> prepared;
    prepared.reserve(requests.size());
    QHash<int, int> addedPerPlaylist;
    for (qsizetype index = 0; index < requests.size(); ++index) {
        const PlaylistItemRequest& request = requests.at(index);
        // No set of added clips is needed here. The clips of this call are not in m_items yet, so
        // a GOTO target among them fails the existence test anyway.
        if (!isValidItemRequest(request, m_items))
            return {};
        const int playlistNumber = m_playlistInfos.contains(request.playlistNumber)
            ? request.playlistNumber
            : m_activePlaylistNumber;
        Prepared entry{itemFromRequest(request, playlistNumber), std::nullopt};
        // The IDs are worked out ahead of issueItemIds and have to match what it hands out later.
        // With m_nextItemId at 40, three requests get 40, 41 and 42. This holds because no signal
        // is emitted before the IDs are taken.
        entry.record.id = m_nextItemId + static_cast<quint64>(index);
        int& earlier = addedPerPlaylist[playlistNumber];
        // The clips are not in the playlist yet, so the earlier ones of this call are added by
        // hand. In a playlist of 5 clips, the third request for it gets row 5 + 2 + 1 = 8.
        entry.record.row = itemCount(playlistNumber) + earlier + 1;
        ++earlier;
        if (request.analysisState) {
            entry.analysis = ItemAnalysisState{request.analysisState->stage,
                                               clampAnalysisProgress(request.analysisState->progress)};
        }
        prepared.append(std::move(entry));
    }

    // One check for the whole request.
    DocumentLimitChange change;
    change.addedItems.reserve(prepared.size());
    change.addedItemCosts.reserve(prepared.size());
    for (const Prepared& entry : prepared) {
        // The clips are checked as one sum: one by one each could fit while all of them together
        // go over a limit.
        change.addedItems.append(entry.record);
        change.addedItemCosts.append(m_tally.clipCostOf(entry.record));
    }
    const QString limitProblem = documentLimitRefusal(change);
    if (!limitProblem.isEmpty())
        return {};

    // The point of no return. The steps above only prepared data, so a refusal there leaves the
    // model as it was; from here on nothing refuses.
    issueItemIds(count);
    QList<quint64> added;
    added.reserve(prepared.size());
    for (qsizetype index = 0; index < prepared.size(); ++index) {
        const Prepared& entry = prepared.at(index);
        m_items.insert(entry.record.id, entry.record);
        // Both IDs are the same because the cost was already measured with the final one.
        countAddedItem(entry.record.id, change.addedItemCosts.at(index), entry.record.id);
        if (entry.analysis)
            m_analysisStates.insert(entry.record.id, *entry.analysis);
        m_playlistItemIds[entry.record.playlistNumber].append(entry.record.id);
        added.append(entry.record.id);
    }
    // The signals wait until the whole batch is stored, so that the receiver of the first one
    // already finds all the clips and the final rows.
    for (quint64 id : added)
        emit itemAdded(id);
    if (addedPerPlaylist.contains(m_activePlaylistNumber))
        emit countChanged(activeItemCount());
    return added;
}

// ---- Structural edits ----------------------------------------------------------------------

quint64 PlaylistModel::copyItemToPlaylist(quint64 sourceItemId, int playlistNumber, int row)
{
    const auto source = m_items.constFind(sourceItemId);
    if (source == m_items.cend() || isItemAnalyzing(sourceItemId))
        return 0;
    // A row equal to the clip count is allowed and appends the copy.
    if (!m_playlistInfos.contains(playlistNumber) || row < 0 || row > itemCount(playlistNumber))
        return 0;
    if (clipIdsLeft(m_nextItemId) == 0)
        return 0;
    // Taken by value before anything is inserted, since an insert into m_items may invalidate
    // `source`. Further down the source is named by its ID. The copy keeps the settings, including
    // a GOTO target.
    PlaylistItem copy = *source;
    copy.playlistNumber = playlistNumber;
    copy.row = row + 1;
    const DocumentCost cost = m_tally.clipCostOf(copy);
    if (!documentLimitRefusal(DocumentLimitChange::addingItem(copy, cost)).isEmpty())
        return 0;
    const quint64 countedId = copy.id;
    copy.id = *issueItemIds(1);
    m_items.insert(copy.id, copy);
    countAddedItem(copy.id, cost, countedId);
    // The duration and the offline mark belong to the same media file, so the copy takes them over
    // and does not wait for a probe. The repeat pass and the settings lock stay with the source.
    const auto known = m_knownDurations.constFind(sourceItemId);
    if (known != m_knownDurations.cend())
        m_knownDurations.insert(copy.id, *known);
    if (isItemOffline(sourceItemId))
        m_availabilityMonitor->setOffline(copy.id, true);
    m_playlistItemIds[playlistNumber].insert(row, copy.id);
    // The clips from the insert position on have moved down by one and need new row numbers, as
    // does the copy itself. -1 means to the end of the list.
    renumberRows(playlistNumber, row, -1);

    emit itemAdded(copy.id);
    emit itemCopiedToPlaylist(sourceItemId, copy.id, playlistNumber, row);
    emitCountChangedIfActive(playlistNumber);
    return copy.id;
}

int PlaylistModel::createPlaylist()
{
    const int number = numberForNewPlaylist();
    if (number == 0)
        return 0;
    PlaylistInfo header;
    header.number = number;
    // Checked before the containers are touched, so that a refusal leaves no half-made playlist
    // behind.
    if (!documentLimitRefusal(DocumentLimitChange::addingPlaylist(header)).isEmpty())
        return 0;
    m_playlistInfos.insert(number, header);
    // The last regular playlist: in front of the dedicated ones.
    m_playlistOrder.insert(firstDedicatedPlaylistIndex(m_playlistOrder, m_playlistInfos), number);
    m_playlistItemIds.insert(number, {});
    emit playlistAdded(number);
    return number;
}

bool PlaylistModel::moveItemBy(quint64 itemId, int delta)
{
    if (delta != -1 && delta != 1)
        return false;
    const int row = rowOfItem(itemId);
    if (row < 0)
        return false;
    // Stepping beyond the first or last row is refused by the range check of moveItem.
    return moveItem(itemId, row + delta);
}

bool PlaylistModel::moveItem(quint64 itemId, int targetRow)
{
    const int row = rowOfItem(itemId);
    if (row < 0)
        return false;
    const int playlistNumber = m_items.value(itemId).playlistNumber;
    // The target is the row the clip has after the move, so the clip count itself is out of range.
    // The row it already has gives false, unlike movePlaylist, which reports success for an
    // unchanged position.
    if (targetRow < 0 || targetRow >= itemCount(playlistNumber) || targetRow == row)
        return false;
    m_playlistItemIds[playlistNumber].move(row, targetRow);
    // Only the rows between the two positions shift. A move from row 1 to row 4 renumbers rows 1
    // to 4 and leaves the rest alone.
    renumberRows(playlistNumber, std::min(row, targetRow), std::max(row, targetRow));
    emit itemMoved(itemId, row, targetRow);
    return true;
}

bool PlaylistModel::moveItemToPlaylist(quint64 itemId, int targetPlaylistNumber, int targetRow)
{
    const auto record = m_items.find(itemId);
    if (record == m_items.end() || !m_playlistInfos.contains(targetPlaylistNumber))
        return false;
    const int row = rowOfItem(itemId);
    if (row < 0 || targetRow < 0 || targetRow > itemCount(targetPlaylistNumber))
        return false;
    const int sourcePlaylistNumber = record->playlistNumber;
    // targetRow is an insert position, counted with the clip still in its old place, while
    // moveItem wants the final row. For a clip in row 1, position 4 becomes row 3. Positions 1 and
    // 2 both mean where it already is, so moveItem returns false for them.
    if (sourcePlaylistNumber == targetPlaylistNumber)
        return moveItem(itemId, targetRow <= row ? targetRow : targetRow - 1);

    // Both ID lists and the record's playlist number change before the rows are renumbered and the
    // signal goes out, so that a receiver does not meet a clip in two playlists or in none.
    m_playlistItemIds[sourcePlaylistNumber].removeAt(row);
    m_playlistItemIds[targetPlaylistNumber].insert(targetRow, itemId);
    record->playlistNumber = targetPlaylistNumber;
    renumberRows(sourcePlaylistNumber, row, -1);
    renumberRows(targetPlaylistNumber, targetRow, -1);

    emit itemMovedToPlaylist(itemId, sourcePlaylistNumber, row, targetPlaylistNumber, targetRow);
    emitCountChangedIfActive(sourcePlaylistNumber, targetPlaylistNumber);
    return true;
}

bool PlaylistModel::movePlaylist(int playlistNumber, int targetPosition)
{
    const qsizetype index = m_playlistOrder.indexOf(playlistNumber);
    // targetPosition counts from 0 and has to stay within the regular playlists, so that none
    // lands behind a dedicated one. With 3 regular playlists the last valid position is 2.
    if (index < 0 || targetPosition < 0 || targetPosition >= regularPlaylistCount()
        || isDedicatedPlaylist(playlistNumber))
        return false;
    if (targetPosition == index)
        return true;
    m_playlistOrder.move(index, targetPosition);
    emit playlistOrderChanged();
    return true;
}

bool PlaylistModel::normalizePlaylistOrder()
{
    // Emits nothing, because its callers differ: an import repairs the order silently, while other
    // callers send playlistOrderChanged when this returns true.
    QList<int> normalized = normalizedPlaylistOrder(m_playlistOrder, m_playlistInfos);
    if (normalized == m_playlistOrder)
        return false;
    m_playlistOrder = std::move(normalized);
    return true;
}

bool PlaylistModel::removeItem(quint64 itemId)
{
    const int row = rowOfItem(itemId);
    // The clip ON AIR cannot be removed; playout has to leave it first. Cue, DSK and edit
    // references do not block the removal and are cleared further down.
    if (row < 0 || itemId == m_onAirItemId)
        return false;
    // Read now, as the record is gone by the time the rows are renumbered and the count is
    // announced.
    const int playlistNumber = m_items.value(itemId).playlistNumber;

    m_playlistItemIds[playlistNumber].removeAt(row);
    m_items.remove(itemId);
    // Called after the record has changed or gone, here as in the other edits; keep that order.
    touchItem(itemId);
    m_knownDurations.remove(itemId);
    m_analysisStates.remove(itemId);
    m_repeatPasses.remove(itemId);
    m_availabilityMonitor->setOffline(itemId, false);
    renumberRows(playlistNumber, row, -1);

    // Clips that jumped to the removed one now jump nowhere. Ascending IDs keep it reproducible.
    QList<quint64> jumpers;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it->settings.gotoTargetItemId == itemId)
            jumpers.append(it.key());
    }
    std::sort(jumpers.begin(), jumpers.end());
    // All are cleared before the first signal, and no record is held across one: a receiver may
    // copy, remove or add clips meanwhile.
    for (quint64 jumper : std::as_const(jumpers)) {
        // operator[] would create an empty record for a missing ID. That cannot happen here, since
        // the IDs were just collected from m_items.
        m_items[jumper].settings.gotoTargetItemId = 0;
        touchItem(jumper);
    }
    for (quint64 jumper : std::as_const(jumpers)) {
        const auto record = m_items.constFind(jumper);
        if (record == m_items.cend())
            continue;
        // A copy, because a receiver of itemChanged may remove this clip before the second signal
        // is sent.
        const PlaylistItemSettings settings = record->settings;
        emit itemChanged(jumper);
        emit itemSettingsChanged(jumper, settings);
    }

    // The references go before itemRemoved, so that its receivers no longer find the clip cued, on
    // DSK or in edit. The record is already gone at this point, so isUsableItem refuses a receiver
    // that tries to set it again.
    if (m_cueItemId == itemId)
        clearCue();
    if (m_dskItemId == itemId)
        clearDskItem();
    if (m_editItemId == itemId)
        clearEditItem();

    // The row is the one the clip had before, counted from 0; the rows have been renumbered by
    // now.
    emit itemRemoved(itemId, row);
    emitCountChangedIfActive(playlistNumber);
    return true;
}

bool PlaylistModel::removePlaylist(int playlistNumber)
{
    // Only an empty regular playlist can go, and not the last regular one, so that there is still
    // a playlist that can be active.
    if (regularPlaylistCount() <= 1 || !m_playlistInfos.contains(playlistNumber)
        || itemCount(playlistNumber) > 0 || isDedicatedPlaylist(playlistNumber))
        return false;
    const qsizetype index = m_playlistOrder.indexOf(playlistNumber);
    if (index < 0)
        return false;

    m_playlistOrder.removeAt(index);
    m_playlistInfos.remove(playlistNumber);
    m_playlistItemIds.remove(playlistNumber);
    // Example with regular playlists 1, 2, 3 and a library behind them: after removing 2 at index
    // 1, two regular ones are left and min(1, 1) picks 3. After removing 3 at index 2, min(2, 1)
    // picks 2 and not the library.
    if (playlistNumber == m_activePlaylistNumber) {
        // The next regular playlist takes the place; after the last regular one, the one before.
        int successor = m_playlistOrder.at(std::min<qsizetype>(index, regularPlaylistCount() - 1));
        if (playlistKind(m_playlistInfos, successor) != PlaylistKind::Regular) {
            // Only an order out of shape gets here; any regular playlist beats a dangling one.
            for (int number : std::as_const(m_playlistOrder)) {
                if (playlistKind(m_playlistInfos, number) == PlaylistKind::Regular) {
                    successor = number;
                    break;
                }
            }
        }
        // Done before playlistRemoved, so that its receivers already see an existing active
        // playlist. The removed number still arrives in activePlaylistChanged as the previous one.
        setActivePlaylist(successor);
    }
    emit playlistRemoved(playlistNumber);
    return true;
}

// ---- Dedicated playlists -------------------------------------------------------------------

void PlaylistModel::enableLibraryPlaylist()
{
    // The flag comes first because ensureLibraryPlaylist creates nothing without it. It stays set,
    // so later calls add the library again to a document that has none.
    m_libraryPlaylistEnabled = true;
    ensureLibraryPlaylist(true);
}

void PlaylistModel::ensureLibraryPlaylist(bool emitSignals)
{
    if (m_playlistOrder.isEmpty())
        return;
    if (m_libraryPlaylistEnabled && libraryPlaylistNumber() == 0) {
        // Unlike other new playlists, the library does not step over a deleted playlist of the
        // undo record; that undo then refuses rather than collide.
        const int number = newPlaylistNumber(m_playlistOrder, std::nullopt);
        if (number == 0)
            return;  // no number left: leave everything as it is
        PlaylistInfo header;
        header.number = number;
        header.name = libraryPlaylistName();
        header.library = true;
        // A document at the playlist limit has no room for it: it stays without one.
        if (!documentLimitRefusal(DocumentLimitChange::addingPlaylist(header)).isEmpty())
            return;
        m_playlistInfos.insert(number, header);
        // Appended at the end for now; normalizePlaylistOrder below gives it its proper place
        // among the dedicated playlists.
        m_playlistOrder.append(number);
        m_playlistItemIds.insert(number, {});
        if (emitSignals)
            emit playlistAdded(number);
    }
    // normalizePlaylistOrder has to stand first in the condition: with emitSignals false the order
    // must still be put right, just without a signal.
    if (normalizePlaylistOrder() && emitSignals)
        emit playlistOrderChanged();
    // A dedicated playlist is replaced as the active one by the first regular playlist in the
    // order. If there is none, the active number stays as it is.
    if (isDedicatedPlaylist(m_activePlaylistNumber)) {
        // Silently: this repairs an imported document before the import announces itself.
        for (int number : std::as_const(m_playlistOrder)) {
            if (playlistKind(m_playlistInfos, number) == PlaylistKind::Regular) {
                m_activePlaylistNumber = number;
                break;
            }
        }
    }
}

int PlaylistModel::ensureAuxOutputPlaylist(int output)
{
    if (!isAuxOutputWithPlaylist(output) || m_playlistOrder.isEmpty())
        return 0;
    // Repeated calls for one output return the playlist made by the first, so callers may ask
    // whenever they need it.
    if (const int existing = auxOutputPlaylist(output))
        return existing;
    const int number = numberForNewPlaylist();
    if (number == 0)
        return 0;
    PlaylistInfo header;
    header.number = number;
    header.name = auxOutputPlaylistName(output);
    header.auxOutput = output;
    if (!documentLimitRefusal(DocumentLimitChange::addingPlaylist(header)).isEmpty())
        return 0;
    m_playlistInfos.insert(number, header);
    m_playlistOrder.append(number);
    m_playlistItemIds.insert(number, {});
    // Sent before the order is normalized, so receivers may see the new playlist at the end at
    // first; playlistOrderChanged follows if its place changes.
    emit playlistAdded(number);
    if (normalizePlaylistOrder())
        emit playlistOrderChanged();
    return number;
}

// ---- Playout references --------------------------------------------------------------------

void PlaylistModel::setOnAirItem(quint64 itemId)
{
    if (itemId != 0 && !isUsableItem(itemId))
        return;
    // Setting the same clip again is not a repeat while an error is shown: it goes on, clears the
    // error and signals.
    if (itemId == m_onAirItemId && m_onAirError.isEmpty())
        return;
    const quint64 previous = m_onAirItemId;
    // The repeat pass shown belongs to the clip leaving ON AIR.
    if (previous != 0 && previous != itemId)
        setItemRepeatPass(previous, 0);
    // The pass of the leaving clip was reset first, so the itemChanged it caused was still sent
    // with the old clip as ON AIR.
    m_onAirItemId = itemId;
    m_onAirError.clear();
    emit onAirStateChanged(previous, itemId);
}

void PlaylistModel::clearOnAirItem()
{
    // An error can stand without a clip, so both have to be empty before there is nothing to do.
    if (m_onAirItemId == 0 && m_onAirError.isEmpty())
        return;
    setOnAirItem(0);
}

void PlaylistModel::setOnAirError(const QString& text)
{
    if (text == m_onAirError)
        return;
    m_onAirError = text;
    // The same ID twice tells receivers that the clip stayed and something else, here the error
    // text, changed.
    emit onAirStateChanged(m_onAirItemId, m_onAirItemId);
}

void PlaylistModel::setCueState(quint64 itemId, PlaylistCueState state, const QString& message)
{
    if (itemId != 0 && !isUsableItem(itemId))
        return;
    // State and message are compared too, so a cue that moves on for the same clip is announced,
    // with previous and current ID equal.
    if (itemId == m_cueItemId && state == m_cueState && message == m_cueMessage)
        return;
    const quint64 previous = m_cueItemId;
    m_cueItemId = itemId;
    m_cueState = state;
    m_cueMessage = message;
    emit cueStateChanged(previous, itemId);
}

void PlaylistModel::clearCue()
{
    // All three parts are tested, because setCueState also accepts a state or message without a
    // clip.
    if (m_cueItemId == 0 && m_cueState == PlaylistCueState::None && m_cueMessage.isEmpty())
        return;
    setCueState(0, PlaylistCueState::None, QString());
}

void PlaylistModel::setDskItem(quint64 itemId)
{
    // An unusable clip and an unchanged one are both ignored without a signal, so a caller that
    // needs to know has to read dskItemId afterwards. setEditItem works the same way.
    if ((itemId != 0 && !isUsableItem(itemId)) || itemId == m_dskItemId)
        return;
    const quint64 previous = m_dskItemId;
    m_dskItemId = itemId;
    emit dskStateChanged(previous, itemId);
}

void PlaylistModel::clearDskItem()
{
    if (m_dskItemId != 0)
        setDskItem(0);
}

void PlaylistModel::setEditItem(quint64 itemId)
{
    if ((itemId != 0 && !isUsableItem(itemId)) || itemId == m_editItemId)
        return;
    const quint64 previous = m_editItemId;
    m_editItemId = itemId;
    emit editStateChanged(previous, itemId);
}

void PlaylistModel::clearEditItem()
{
    if (m_editItemId != 0)
        setEditItem(0);
}

void PlaylistModel::markItemMediaOffline(quint64 itemId)
{
    // A copy of the record, so the path stays valid while receivers of the signals below change
    // the model.
    const std::optional<PlaylistItem> failing = item(itemId);
    if (!failing)
        return;
    const QString path = failing->filePath;
    // Another deck playing the same file, or a probe that just found it, makes the failure
    // doubtful: only the failing clip is marked, and a fresh probe decides for the rest.
    const bool doubtful = m_availabilityMonitor->isPathUsedOnAirOrDsk(path, itemId)
        || m_availabilityMonitor->wasRecentlyAvailable(path);

    QList<quint64> marked;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        // The same file may be used by many clips. Those already offline are passed over, so that
        // they are not announced a second time.
        if (it->filePath != path || isItemOffline(it.key()))
            continue;
        if (it.key() == itemId || !doubtful)
            marked.append(it.key());
    }
    if (marked.isEmpty())
        return;
    // Hash order is arbitrary; sorting by ID makes the order of the signals reproducible.
    std::sort(marked.begin(), marked.end());
    // The marks are all set before the first signal, so that a receiver sees the same state for
    // all the clips of this file.
    for (quint64 id : std::as_const(marked))
        m_availabilityMonitor->setOffline(id, true);
    m_availabilityMonitor->invalidateScan();
    for (quint64 id : std::as_const(marked))
        emit itemMediaAvailabilityChanged(id, true);
    if (doubtful)
        m_availabilityMonitor->startScanUnlessSuspended();
}

// ---- Clip fields ---------------------------------------------------------------------------

namespace {

// Stores one field of a clip record when it differs; true when it changed.
template <typename Value>
bool storeIfChanged(PlaylistItem& record, Value PlaylistItem::*field, const Value& value)
{
    if (record.*field == value)
        return false;
    record.*field = value;
    return true;
}

} // namespace

bool PlaylistModel::setItemColor(quint64 itemId, PlaylistItemColor color)
{
    const auto record = m_items.find(itemId);
    if (record == m_items.end() || !isValidItemColorValue(color))
        return false;
    // An unchanged value emits nothing but still returns true: the result says that the clip now
    // has the value, not that it changed. The name, separator and row item setters below follow
    // the same rule.
    if (storeIfChanged(*record, &PlaylistItem::color, color)) {
        touchItem(itemId);
        emit itemChanged(itemId);
    }
    return true;
}

bool PlaylistModel::setItemDisplayName(quint64 itemId, const QString& name)
{
    const auto record = m_items.find(itemId);
    const QString trimmed = name.trimmed();
    // A name of blanks alone is refused after trimming, so a clip cannot lose its name here.
    if (record == m_items.end() || trimmed.isEmpty())
        return false;
    if (trimmed.size() > record->displayName.size()) {
        // The check gets a changed copy, so a refusal leaves the stored record with its old name.
        PlaylistItem renamed = *record;
        renamed.displayName = trimmed;
        const QString problem = documentLimitRefusal(DocumentLimitChange::changingItem(renamed));
        if (!problem.isEmpty())
            return false;
    }
    if (storeIfChanged(*record, &PlaylistItem::displayName, trimmed)) {
        touchItem(itemId);
        emit itemChanged(itemId);
    }
    return true;
}

bool PlaylistModel::setItemSeparatorBelow(quint64 itemId, bool separatorBelow)
{
    const auto record = m_items.find(itemId);
    if (record == m_items.end())
        return false;
    if (storeIfChanged(*record, &PlaylistItem::separatorBelow, separatorBelow)) {
        touchItem(itemId);
        emit itemChanged(itemId);
    }
    return true;
}

bool PlaylistModel::setItemRowItem(quint64 itemId, quint64 rowItemId)
{
    // The row item is stored as given: the multi-output windows own its meaning.
    const auto record = m_items.find(itemId);
    if (record == m_items.end())
        return false;
    if (storeIfChanged(*record, &PlaylistItem::rowItem, rowItemId)) {
        touchItem(itemId);
        emit itemChanged(itemId);
    }
    return true;
}

void PlaylistModel::setItemRepeatPass(quint64 itemId, int pass)
{
    // An out-of-range pass is ignored rather than clamped: 9999 is accepted, 10000 changes
    // nothing.
    if (!m_items.contains(itemId) || pass < 0 || pass > kMaxRepeatPass
        || pass == itemRepeatPass(itemId))
        return;
    // Pass 0 is kept as a missing entry, which is what itemRepeatPass reads back as 0. The clip
    // record itself does not change, so touchItem is not called.
    if (pass == 0)
        m_repeatPasses.remove(itemId);
    else
        m_repeatPasses.insert(itemId, pass);
    emit itemChanged(itemId);
}

void PlaylistModel::setItemSettingsLocked(quint64 itemId, bool locked)
{
    // Comparing the present lock with the wanted one makes a repeated call do nothing, so the
    // signal marks a real change of this table.
    if (itemId == 0 || !m_items.contains(itemId) || m_settingsLockedItems.contains(itemId) == locked)
        return;
    if (locked)
        m_settingsLockedItems.insert(itemId);
    else
        m_settingsLockedItems.remove(itemId);
    emit itemSettingsLockChanged(itemId, locked);
}

void PlaylistModel::setKnownDuration(quint64 itemId, qint64 durationMs)
{
    const auto record = m_items.constFind(itemId);
    if (record == m_items.cend())
        return;
    // Clips without a usable length get no entry, and an old entry is dropped as well.
    // fitsKnownDuration then accepts their points unchecked instead of measuring them against a
    // stale length.
    if (record->sourceType != PlaylistSourceType::File
        || record->mediaType == PlaylistMediaType::StillImage || durationMs <= 0) {
        m_knownDurations.remove(itemId);
        return;
    }
    m_knownDurations.insert(itemId, durationMs);
}

bool PlaylistModel::setItemSettings(quint64 itemId, const PlaylistItemSettings& settings)
{
    if (!isValidItemSettings(settings))
        return false;
    // Unlike in addItems, the target may have been added a moment ago; it just has to exist now.
    if (settings.gotoTargetItemId != 0 && !m_items.contains(settings.gotoTargetItemId))
        return false;
    const auto record = m_items.find(itemId);
    // These conditions come before the comparison below, so even unchanged settings are refused
    // for a clip that is locked or under analysis.
    if (record == m_items.end() || isItemAnalyzing(itemId) || isItemSettingsLocked(itemId)
        || !fitsKnownDuration(itemId, settings) || record->sourceType != PlaylistSourceType::File)
        return false;
    // ON AIR the points are frozen; a change to them refuses the whole call.
    if (areItemPointsLocked(itemId)
        && (settings.inPointMs != record->settings.inPointMs
            || settings.outPointMs != record->settings.outPointMs))
        return false;
    // Nothing to store: success without signals or a call of touchItem.
    if (settings == record->settings)
        return true;
    record->settings = settings;
    touchItem(itemId);
    emit itemChanged(itemId);
    emit itemSettingsChanged(itemId, settings);
    return true;
}

// ---- Playlists and document-wide values ----------------------------------------------------

bool PlaylistModel::setActivePlaylist(int playlistNumber)
{
    // This refusal keeps dedicated playlists from becoming active. Code that has to accept one,
    // such as ensureRegularActivePlaylist, sets the number itself.
    if (!m_playlistInfos.contains(playlistNumber) || isDedicatedPlaylist(playlistNumber))
        return false;
    if (playlistNumber != m_activePlaylistNumber) {
        const int previous = m_activePlaylistNumber;
        // Stored before the signals, so that activeItemCount and the receivers already refer to
        // the new playlist. countChanged follows because the count now belongs to another list.
        m_activePlaylistNumber = playlistNumber;
        emit activePlaylistChanged(previous, playlistNumber);
        emit countChanged(activeItemCount());
    }
    return true;
}

bool PlaylistModel::renamePlaylist(int playlistNumber, const QString& name)
{
    const auto header = m_playlistInfos.find(playlistNumber);
    if (header == m_playlistInfos.end())
        return false;
    // Unlike a clip's name, a playlist name is stored untrimmed and may be empty. The limit check
    // works on a changed copy, so a refusal keeps the old name.
    if (name.size() > header->name.size()) {
        PlaylistInfo renamed = *header;
        renamed.name = name;
        const QString problem = documentLimitRefusal(DocumentLimitChange::changingPlaylist(renamed));
        if (!problem.isEmpty())
            return false;
    }
    if (header->name != name) {
        header->name = name;
        emit playlistNameChanged(playlistNumber, name);
    }
    return true;
}

void PlaylistModel::setPlaylistManualCrossfade(int playlistNumber, bool enabled)
{
    const auto header = m_playlistInfos.find(playlistNumber);
    // Emits no signal and ignores an unknown number, so a view that shows the switch has to be
    // updated by the caller.
    if (header != m_playlistInfos.end())
        header->manualCrossfadeEnabled = enabled;
}

void PlaylistModel::setManualCrossfadeDurationMs(qint64 durationMs)
{
    // Values outside the range are pulled to its ends instead of refused: 50 becomes 100 ms and
    // 90000 becomes 60000 ms.
    m_manualCrossfadeDurationMs = std::clamp(durationMs, kMinManualCrossfadeMs, kMaxManualCrossfadeMs);
}

bool PlaylistModel::setMacros(const QList<MacroDefinition>& macros, QString* errorText)
{
    if (!validateMacros(macros, errorText))
        return false;
    // The raised ID counter is worked out in a local copy and stored at the end, so that a refused
    // macro list does not change m_nextItemId.
    quint64 raised = m_nextItemId;
    if (!raiseNextClipIdForMacros(macros, m_documentId, raised, errorText))
        return false;
    if (const QString problem = documentLimitRefusal(DocumentLimitChange::settingMacros(macros));
        !problem.isEmpty())
        return setErrorText(errorText, problem);
    if (errorText)
        errorText->clear();
    // An equal list succeeds without a signal, and the raised counter is dropped with it.
    if (macros == m_macros)
        return true;
    m_nextItemId = raised;
    m_macros = macros;
    emit macrosChanged();
    return true;
}

void PlaylistModel::renumberRows(int playlistNumber, int firstIndex, int lastIndex)
{
    const QList<quint64> ids = m_playlistItemIds.value(playlistNumber);
    if (ids.isEmpty())
        return;
    const int last = static_cast<int>(ids.size()) - 1;
    // Both ends are clamped to the list, so callers need not treat its end specially. After the
    // last of 5 clips is removed, firstIndex 4 becomes 3 and that row is simply written again.
    const int start = std::clamp(firstIndex, 0, last);
    // A negative lastIndex means to the end. With 5 clips, firstIndex 2 and lastIndex -1, the
    // indexes 2 to 4 get the rows 3 to 5.
    const int end = lastIndex < 0 ? last : std::clamp(lastIndex, start, last);
    for (int index = start; index <= end; ++index) {
        const auto record = m_items.find(ids.at(index));
        if (record != m_items.end())
            record->row = index + 1;
    }
}

// ---- Shared by the whole-document operations -------------------------------------------------

bool PlaylistModel::isItemInUse(quint64 itemId) const
{
    // In use means playing, cued, on DSK, in edit, locked or under analysis. A shown repeat pass,
    // an offline file or being the GOTO target of another clip does not count.
    return itemId == m_onAirItemId || itemId == m_cueItemId || itemId == m_dskItemId
        || itemId == m_editItemId || m_settingsLockedItems.contains(itemId)
        || m_analysisStates.contains(itemId);
}

int PlaylistModel::dropItemRecord(quint64 itemId)
{
    // The bare removal for operations on many clips. Renumbering rows, clearing GOTO targets and
    // references to the clip, and emitting itemRemoved are left to the caller. The result is the
    // former row, counted from 0.
    const auto record = m_items.constFind(itemId);
    if (record == m_items.cend())
        return -1;
    const auto list = m_playlistItemIds.find(record->playlistNumber);
    int row = -1;
    if (list != m_playlistItemIds.end()) {
        // -1 also comes back for a clip that was missing from its playlist's list; its record is
        // dropped all the same.
        row = static_cast<int>(list->indexOf(itemId));
        if (row >= 0)
            list->removeAt(row);
    }
    // The playlist number was read through this iterator above, so the record can be erased only
    // after the list has been updated.
    m_items.erase(record);
    touchItem(itemId);
    m_knownDurations.remove(itemId);
    m_analysisStates.remove(itemId);
    m_repeatPasses.remove(itemId);
    m_availabilityMonitor->setOffline(itemId, false);
    return row;
}

void PlaylistModel::clearDanglingGotoTargets(const QSet<quint64>& exceptItemIds)
{
    QList<quint64> jumpers;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const quint64 target = it->settings.gotoTargetItemId;
        // A jump counts as dangling when its target is not in m_items, so one pass serves any
        // number of removed clips. The excepted clips keep their targets; a caller that passes
        // them has to deal with those itself.
        if (target != 0 && !m_items.contains(target) && !exceptItemIds.contains(it.key()))
            jumpers.append(it.key());
    }
    std::sort(jumpers.begin(), jumpers.end());
    // Every jump is cleared before the first signal: a receiver that copies a clip meanwhile must
    // not copy a jump to a clip that is gone.
    for (quint64 jumper : std::as_const(jumpers)) {
        m_items[jumper].settings.gotoTargetItemId = 0;
        touchItem(jumper);
    }
    for (quint64 jumper : std::as_const(jumpers)) {
        const auto record = m_items.constFind(jumper);  // a slot may have removed it meanwhile
        if (record == m_items.cend())
            continue;
        const PlaylistItemSettings settings = record->settings;
        emit itemChanged(jumper);
        emit itemSettingsChanged(jumper, settings);
    }
}

void PlaylistModel::ensureRegularActivePlaylist()
{
    // The header has to be looked for first, because a number that is gone must not be judged by
    // its kind alone.
    if (m_playlistInfos.contains(m_activePlaylistNumber)
        && playlistKind(m_playlistInfos, m_activePlaylistNumber) == PlaylistKind::Regular)
        return;
    for (int number : std::as_const(m_playlistOrder)) {
        if (m_playlistInfos.contains(number)
            && playlistKind(m_playlistInfos, number) == PlaylistKind::Regular) {
            setActivePlaylist(number);
            return;
        }
    }
    // Only dedicated playlists are left: a dedicated one stays active, as after an import, but
    // the active number never names a playlist that is gone.
    if (!m_playlistInfos.contains(m_activePlaylistNumber) && !m_playlistOrder.isEmpty()) {
        // Set directly because setActivePlaylist refuses dedicated playlists. The same two signals
        // are sent in the same order, so receivers notice no difference.
        const int previous = m_activePlaylistNumber;
        m_activePlaylistNumber = m_playlistOrder.first();
        emit activePlaylistChanged(previous, m_activePlaylistNumber);
        emit countChanged(activeItemCount());
    }
}
