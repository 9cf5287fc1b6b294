/*
 * Checks the internal tables of PlaylistModel against each other and gives tests direct access to
 * its fields and to those of MediaAvailabilityMonitor. The checks add a text for each problem and
 * go on, so one run can report several, and an empty string means that none was found. The setters
 * mostly write a field as given, so a test that uses them has to keep the tables in agreement
 * itself or expect checkTables to report the difference.
 */
#include "support/playlistmodeltestaccess.h"

#include "playlist/clipids.h"
#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/uuidtext.h"
#include "support/documentinvariants.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

namespace {

// The order, the headers and the clip lists must hold the same playlist numbers, each once in the
// order. The first loop goes from the order to the two hashes, the later ones back: with order {7,
// 2} and headers 7, 2 and 3, only the second loop notices the 3.
void checkPlaylistTables(const PlaylistModel& m, const QHash<int, PlaylistInfo>& infos,
                         const QHash<int, QList<quint64>>& lists, const QList<int>& order,
                         QStringList& problems)
{
    Q_UNUSED(m);
    QSet<int> seen;
    for (int number : order) {
        if (seen.contains(number))
            problems << QStringLiteral("playlist %1 occurs twice in the order").arg(number);
        seen.insert(number);
        const auto info = infos.constFind(number);
        if (info == infos.cend())
            problems << QStringLiteral("playlist %1 has no header").arg(number);
        else if (info->number != number)
            problems << QStringLiteral("header under %1 holds number %2").arg(number).arg(info->number);
        if (!lists.contains(number))
            problems << QStringLiteral("playlist %1 has no clip list").arg(number);
    }
    for (auto it = infos.cbegin(); it != infos.cend(); ++it) {
        if (!seen.contains(it.key()))
            problems << QStringLiteral("header %1 is not in the order").arg(it.key());
    }
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        if (!seen.contains(it.key()))
            problems << QStringLiteral("clip list %1 is not in the order").arg(it.key());
    }
}

// Lists and records must describe the same placement: a clip is in exactly one list, its record
// names that playlist, and its row is the list index plus one, so index 0 goes with row 1.
void checkClipLists(const QHash<quint64, PlaylistItem>& items,
                    const QHash<int, QList<quint64>>& lists, QStringList& problems)
{
    QHash<quint64, int> listsHolding;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        for (qsizetype index = 0; index < it->size(); ++index) {
            const quint64 id = it->at(index);
            // Counted before the record is looked up and once per entry, so a clip that stands
            // twice in one list gives 2, like one that stands in two lists.
            ++listsHolding[id];
            const auto record = items.constFind(id);
            if (record == items.cend()) {
                problems << QStringLiteral("clip %1 of playlist %2 has no record").arg(id).arg(it.key());
                continue;
            }
            if (record->playlistNumber != it.key())
                problems << QStringLiteral("clip %1 is listed in playlist %2 but names playlist %3")
                                .arg(id).arg(it.key()).arg(record->playlistNumber);
            if (record->row != index + 1)
                problems << QStringLiteral("clip %1 at index %2 has row %3")
                                .arg(id).arg(index).arg(record->row);
        }
    }
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it->id != it.key())
            problems << QStringLiteral("record under %1 holds ID %2").arg(it.key()).arg(it->id);
        const int holding = listsHolding.value(it.key());
        if (holding != 1)
            problems << QStringLiteral("clip %1 occurs in %2 lists").arg(it.key()).arg(holding);
    }
    // 0 stands for no clip in references such as m_onAirItemId, so a clip with that ID could not
    // be referred to.
    if (items.contains(0))
        problems << QStringLiteral("clip ID 0 is in use");
}

// Only the keys are compared, so it fits a table with any value type. It finds entries without a
// clip; a clip without an entry is no problem.
template <typename Value>
void checkSideTable(const QHash<quint64, Value>& table, const QHash<quint64, PlaylistItem>& items,
                    const char* name, QStringList& problems)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!items.contains(it.key()))
            problems << QStringLiteral("%1 holds absent clip %2").arg(QLatin1String(name)).arg(it.key());
    }
}

} // namespace

QString PlaylistModelTestAccess::checkInvariants(const PlaylistModel& m)
{
    QStringList problems;
    const QString tableProblems = checkTables(m);
    if (!tableProblems.isEmpty())
        problems << tableProblems;
    // Every model can be saved and loaded again.
    const QString documentProblem = plovis::test::checkDocumentValid(m);
    if (!documentProblem.isEmpty())
        problems << documentProblem;
    // The limit checks count from running tallies; they must equal a count of the export.
    const QString tallyProblem = checkDocumentTallies(m);
    if (!tallyProblem.isEmpty())
        problems << tallyProblem;
    return problems.join(QLatin1Char('\n'));
}

// The totals are compared as wholes, so a difference in one number is enough; the message then
// gives both sides in full, the tallies first.
QString PlaylistModelTestAccess::checkDocumentTallies(const PlaylistModel& m)
{
    const DocumentTotals tallied = m.talliedDocumentTotals();
    const DocumentTotals counted = countWrittenDocument(m.toDocument());
    if (tallied == counted)
        return QString();
    const auto show = [](const DocumentTotals& t) {
        return QStringLiteral("%1 playlists, %2 clips, %3 values, %4 characters, %5 bytes, %6 over-long strings")
            .arg(t.playlists).arg(t.clips).arg(t.cost.values).arg(t.cost.characters).arg(t.cost.bytes)
            .arg(t.cost.overlongStrings);
    };
    return QStringLiteral("the document tallies (%1) differ from a count of the export (%2)")
        .arg(show(tallied), show(counted));
}

DocumentTotals PlaylistModelTestAccess::talliedDocumentTotals(const PlaylistModel& model)
{
    return model.talliedDocumentTotals();
}

qsizetype PlaylistModelTestAccess::clipsToCount(const PlaylistModel& model)
{
    return model.m_tally.clipsToCount(model.m_items.size());
}

// Makes no export, unlike checkInvariants, so it can look at the tables of a model whose document
// would not pass the validation.
QString PlaylistModelTestAccess::checkTables(const PlaylistModel& m)
{
    QStringList problems;
    checkPlaylistTables(m, m.m_playlistInfos, m.m_playlistItemIds, m.m_playlistOrder, problems);
    checkClipLists(m.m_items, m.m_playlistItemIds, problems);

    // The counter stays above every ID in use or named by this document's macros.
    if (m.m_nextItemId == 0)
        problems << QStringLiteral("nextItemId is 0");
    // An ID equal to the counter is already too high: with clip 12 in use, the counter must be at
    // least 13.
    for (auto it = m.m_items.cbegin(); it != m.m_items.cend(); ++it) {
        if (it.key() >= m.m_nextItemId)
            problems << QStringLiteral("clip %1 is not below nextItemId %2").arg(it.key()).arg(m.m_nextItemId);
    }
    // Works on a copy, as the model is const. Macros that name only lower IDs leave the copy as it
    // was; a copy that moved, or a false result, is reported.
    quint64 raised = m.m_nextItemId;
    if (!raiseNextClipIdForMacros(m.m_macros, m.m_documentId, raised) || raised != m.m_nextItemId)
        problems << QStringLiteral("a macro step names a clip ID at or above nextItemId %1").arg(m.m_nextItemId);

    // 0 means that the slot is empty. A slot in use must name a clip that has a record and no
    // entry in m_analysisStates.
    const struct {
        const char* name;
        quint64 id;
    } references[] = {{"onAirItemId", m.m_onAirItemId}, {"cueItemId", m.m_cueItemId},
                      {"dskItemId", m.m_dskItemId}, {"editItemId", m.m_editItemId}};
    for (const auto& ref : references) {
        if (ref.id != 0 && !m.m_items.contains(ref.id))
            problems << QStringLiteral("%1 names absent clip %2").arg(QLatin1String(ref.name)).arg(ref.id);
        if (ref.id != 0 && m.m_analysisStates.contains(ref.id))
            problems << QStringLiteral("%1 names clip %2 under analysis").arg(QLatin1String(ref.name)).arg(ref.id);
    }

    const auto active = m.m_playlistInfos.constFind(m.m_activePlaylistNumber);
    if (active == m.m_playlistInfos.cend() || !m.m_playlistOrder.contains(m.m_activePlaylistNumber))
        problems << QStringLiteral("active playlist %1 does not exist").arg(m.m_activePlaylistNumber);
    else if ((active->library || active->auxOutput > 0) && m.regularPlaylistCount() > 0)
        // Only a document made of dedicated playlists alone may keep one active.
        problems << QStringLiteral("active playlist %1 is dedicated").arg(m.m_activePlaylistNumber);

    checkSideTable(m.m_analysisStates, m.m_items, "analysisStates", problems);
    checkSideTable(m.m_knownDurations, m.m_items, "knownDurations", problems);
    checkSideTable(m.m_repeatPasses, m.m_items, "repeatPasses", problems);
    // The monitor keeps its own set of clip IDs, so a removed clip has to be dropped there too.
    for (quint64 id : MediaAvailabilityMonitorTestAccess::offlineItemIds(*m.m_availabilityMonitor)) {
        if (!m.m_items.contains(id))
            problems << QStringLiteral("the offline set holds absent clip %1").arg(id);
    }
    // Passes count from 1: a stored 0 is reported just as 10000 is, while 1 and 9999 pass.
    for (auto it = m.m_repeatPasses.cbegin(); it != m.m_repeatPasses.cend(); ++it) {
        if (*it <= 0 || *it > 9999)
            problems << QStringLiteral("clip %1 has repeat pass %2").arg(it.key()).arg(*it);
    }
    // Both ends, 0 and 1000, are allowed.
    for (auto it = m.m_analysisStates.cbegin(); it != m.m_analysisStates.cend(); ++it) {
        if (it->progress < 0 || it->progress > 1000)
            problems << QStringLiteral("clip %1 has analysis progress %2").arg(it.key()).arg(it->progress);
    }

    // A new model's ID has no braces; one taken from a document is kept as written, since its
    // macro steps name the document by that exact text.
    if (!isValidUuidText(m.m_documentId))
        problems << QStringLiteral("documentId \"%1\" is not a UUID text").arg(m.m_documentId);
    return problems.join(QLatin1Char('\n'));
}

quint64 PlaylistModelTestAccess::nextItemId(const PlaylistModel& model) { return model.m_nextItemId; }
void PlaylistModelTestAccess::setNextItemId(PlaylistModel& model, quint64 next) { model.m_nextItemId = next; }
void PlaylistModelTestAccess::setDocumentId(PlaylistModel& model, const QString& documentId)
{
    model.m_documentId = documentId;
}
// Leaves m_nextItemId alone, so a step of this document that names a clip ID at or above it is
// reported by checkTables.
void PlaylistModelTestAccess::setMacrosUnchecked(PlaylistModel& model, const QList<MacroDefinition>& macros)
{
    model.m_macros = macros;
}

// Fills the three tables that checkPlaylistTables compares. The number must be new: a second call
// with 7 would put 7 in the order twice and empty its clip list.
void PlaylistModelTestAccess::appendPlaylist(PlaylistModel& model, const PlaylistInfo& info)
{
    model.m_playlistInfos.insert(info.number, info);
    model.m_playlistOrder.append(info.number);
    model.m_playlistItemIds.insert(info.number, {});
}

// The playlist has to be appended first, or operator[] makes a clip list that has no header. The
// ID must be new as well, since using it again would list one record twice.
void PlaylistModelTestAccess::appendItem(PlaylistModel& model, PlaylistItem item)
{
    QList<quint64>& ids = model.m_playlistItemIds[item.playlistNumber];
    ids.append(item.id);
    // The list size after the append is the 1-based row, whatever row the caller set: the third
    // clip gets 3.
    item.row = static_cast<int>(ids.size());
    model.m_items.insert(item.id, item);
    // The record went into the hash directly, so the model has to be told of it here.
    model.touchItem(item.id);
    raiseNextClipId(item.id, model.m_nextItemId);
}

// Overwrites all four slots together; pass 0 for those that are to be empty.
void PlaylistModelTestAccess::setReferences(PlaylistModel& model, quint64 onAir, quint64 cue,
                                            quint64 dsk, quint64 edit)
{
    model.m_onAirItemId = onAir;
    model.m_cueItemId = cue;
    model.m_dskItemId = dsk;
    model.m_editItemId = edit;
}

void PlaylistModelTestAccess::setActivePlaylistNumber(PlaylistModel& model, int playlistNumber)
{
    model.m_activePlaylistNumber = playlistNumber;
}
void PlaylistModelTestAccess::setAnalysisState(PlaylistModel& model, quint64 itemId, ItemAnalysisState state)
{
    model.m_analysisStates.insert(itemId, state);
}
void PlaylistModelTestAccess::setKnownDuration(PlaylistModel& model, quint64 itemId, qint64 durationMs)
{
    model.m_knownDurations.insert(itemId, durationMs);
}
void PlaylistModelTestAccess::setRepeatPass(PlaylistModel& model, quint64 itemId, int pass)
{
    model.m_repeatPasses.insert(itemId, pass);
}
void PlaylistModelTestAccess::setSettingsLocked(PlaylistModel& model, quint64 itemId, bool locked)
{
    if (locked)
        model.m_settingsLockedItems.insert(itemId);
    else
        model.m_settingsLockedItems.remove(itemId);
}
void PlaylistModelTestAccess::setOffline(PlaylistModel& model, quint64 itemId, bool offline)
{
    model.m_availabilityMonitor->setOffline(itemId, offline);
}
void PlaylistModelTestAccess::setBulkUndo(PlaylistModel& model, std::optional<BulkUndoSnapshot> snapshot)
{
    model.m_bulkUndo = std::move(snapshot);
}

std::optional<BulkUndoSnapshot> PlaylistModelTestAccess::bulkUndo(const PlaylistModel& model)
{
    return model.m_bulkUndo;
}

// Only the pointer is stored, so the generator must stay alive as long as the model may draw from
// it.
void PlaylistModelTestAccess::setShuffleRandom(PlaylistModel& model, QRandomGenerator* random)
{
    model.m_shuffleRandom = random;
}

std::optional<quint64> PlaylistModelTestAccess::issueItemIds(PlaylistModel& model, quint64 count)
{
    return model.issueItemIds(count);
}
int PlaylistModelTestAccess::numberForNewPlaylist(const PlaylistModel& model)
{
    return model.numberForNewPlaylist();
}

// Call it anew for each change: the tally is told at the time of this call, so a change made
// through a kept reference after the totals were read goes unnoticed.
QHash<quint64, PlaylistItem>& PlaylistModelTestAccess::items(PlaylistModel& model)
{
    // The caller may change any record: every cost is taken again.
    model.m_tally.touchAllItems();
    return model.m_items;
}
// Unlike items(), this does not touch the tally. A clip moved here also needs the playlistNumber
// and row of its record changed, or checkClipLists reports it.
QHash<int, QList<quint64>>& PlaylistModelTestAccess::playlistItemIds(PlaylistModel& model)
{
    return model.m_playlistItemIds;
}
QHash<int, PlaylistInfo>& PlaylistModelTestAccess::playlistInfos(PlaylistModel& model)
{
    return model.m_playlistInfos;
}
QList<int>& PlaylistModelTestAccess::playlistOrder(PlaylistModel& model) { return model.m_playlistOrder; }

bool PlaylistModelTestAccess::libraryPlaylistEnabled(const PlaylistModel& model)
{
    return model.m_libraryPlaylistEnabled;
}
void PlaylistModelTestAccess::setLibraryPlaylistEnabled(PlaylistModel& model, bool enabled)
{
    model.m_libraryPlaylistEnabled = enabled;
}
QSet<quint64> PlaylistModelTestAccess::settingsLockedItems(const PlaylistModel& model)
{
    return model.m_settingsLockedItems;
}
// Tells a clip without an entry apart from one with a stored duration of 0.
std::optional<qint64> PlaylistModelTestAccess::knownDuration(const PlaylistModel& model, quint64 itemId)
{
    const auto it = model.m_knownDurations.constFind(itemId);
    if (it == model.m_knownDurations.cend())
        return std::nullopt;
    return *it;
}
MediaAvailabilityMonitor& PlaylistModelTestAccess::monitor(PlaylistModel& model)
{
    return *model.m_availabilityMonitor;
}

QSet<quint64> MediaAvailabilityMonitorTestAccess::offlineItemIds(const MediaAvailabilityMonitor& monitor)
{
    return monitor.offlineItemIds;
}
bool MediaAvailabilityMonitorTestAccess::isScanning(const MediaAvailabilityMonitor& monitor)
{
    return monitor.currentScan != nullptr;
}
bool MediaAvailabilityMonitorTestAccess::isRescanPending(const MediaAvailabilityMonitor& monitor)
{
    return monitor.rescanPending;
}
quint64 MediaAvailabilityMonitorTestAccess::generation(const MediaAvailabilityMonitor& monitor)
{
    return monitor.generation;
}
// Sorted, so that a test can compare with a fixed list whatever order the container gives.
QStringList MediaAvailabilityMonitorTestAccess::trackedProbePaths(const MediaAvailabilityMonitor& monitor)
{
    QStringList paths = monitor.probesByPath.keys();
    paths.sort();
    return paths;
}
// Empty both when no scan is going on and when a scan has no probe running; isScanning tells the
// two apart.
QStringList MediaAvailabilityMonitorTestAccess::runningProbePaths(const MediaAvailabilityMonitor& monitor)
{
    if (!monitor.currentScan)
        return {};
    QStringList paths = monitor.currentScan->runningProbes.keys();
    paths.sort();
    return paths;
}
bool MediaAvailabilityMonitorTestAccess::isStepTimerActive(const MediaAvailabilityMonitor& monitor)
{
    return monitor.stepTimer->isActive();
}
// Makes the path look as if it was last found available agoMs ago, without waiting: with the clock
// at 50000 ms and agoMs 3000, 47000 is stored. The time is on QDeadlineTimer's clock, not the wall
// clock.
void MediaAvailabilityMonitorTestAccess::setLastAvailableAgo(MediaAvailabilityMonitor& monitor,
                                                             const QString& path, qint64 agoMs)
{
    monitor.lastAvailableAtMs.insert(path, QDeadlineTimer::current().deadline() - agoMs);
}
QStringList MediaAvailabilityMonitorTestAccess::lastAvailablePaths(const MediaAvailabilityMonitor& monitor)
{
    QStringList paths = monitor.lastAvailableAtMs.keys();
    paths.sort();
    return paths;
}

namespace plovis::test {

// Compares each playlist only with the one before it: the ranks 2, 0, 1 give one problem, for the
// 0. Between neighbouring aux playlists the output may stay equal but not fall, so outputs 2, 3
// pass and 3, 2 do not.
QString checkPlaylistOrderShape(const PlaylistModel& model)
{
    // Regular, then aux-output by output, then library: each playlist's rank never falls.
    int previousRank = 0;
    int previousOutput = 0;
    QStringList problems;
    for (const PlaylistInfo& info : model.playlists()) {
        const int rank = info.library ? 2 : (info.auxOutput > 0 ? 1 : 0);
        if (rank < previousRank || (rank == 1 && previousRank == 1 && info.auxOutput < previousOutput))
            problems << QStringLiteral("playlist %1 stands out of shape").arg(info.number);
        previousRank = rank;
        previousOutput = rank == 1 ? info.auxOutput : 0;
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace plovis::test
