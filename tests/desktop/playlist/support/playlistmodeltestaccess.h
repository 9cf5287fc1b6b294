#pragma once

// Test-only access to PlaylistModel's private state: the invariant check, and direct set-up of
// states that the operations under test need (no signals are emitted by any of these).

#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistmodel.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

struct PlaylistModelTestAccess {
    // Empty when every invariant of the model holds, else one line per broken invariant; the
    // last is that its export passes the document validation.
    static QString checkInvariants(const PlaylistModel& model);
    // The invariants of the tables alone, for tests that hold clip records no document may carry
    // (an empty path, invalid settings) on purpose.
    static QString checkTables(const PlaylistModel& model);
    // The running tallies of the limit checks against a count of the export; empty when equal.
    static QString checkDocumentTallies(const PlaylistModel& model);
    static DocumentTotals talliedDocumentTotals(const PlaylistModel& model);
    // How many clips the next limit check counts again (every clip: the whole document).
    static qsizetype clipsToCount(const PlaylistModel& model);

    static quint64 nextItemId(const PlaylistModel& model);
    static void setNextItemId(PlaylistModel& model, quint64 next);
    static void setDocumentId(PlaylistModel& model, const QString& documentId);
    static void setMacrosUnchecked(PlaylistModel& model, const QList<MacroDefinition>& macros);
    // Appends a playlist header to the display order with an empty clip list.
    static void appendPlaylist(PlaylistModel& model, const PlaylistInfo& info);
    // Appends a clip to its playlist (item.playlistNumber), fixing its row; raises the counter.
    static void appendItem(PlaylistModel& model, PlaylistItem item);
    static void setReferences(PlaylistModel& model, quint64 onAir, quint64 cue, quint64 dsk,
                              quint64 edit);
    static void setActivePlaylistNumber(PlaylistModel& model, int playlistNumber);
    static void setAnalysisState(PlaylistModel& model, quint64 itemId, ItemAnalysisState state);
    static void setKnownDuration(PlaylistModel& model, quint64 itemId, qint64 durationMs);
    static void setRepeatPass(PlaylistModel& model, quint64 itemId, int pass);
    static void setSettingsLocked(PlaylistModel& model, quint64 itemId, bool locked);
    static void setOffline(PlaylistModel& model, quint64 itemId, bool offline);
    static void setBulkUndo(PlaylistModel& model, std::optional<BulkUndoSnapshot> snapshot);
    static std::optional<BulkUndoSnapshot> bulkUndo(const PlaylistModel& model);
    // Seeded shuffles (the generator outlives the model's use of it); null: the global one.
    static void setShuffleRandom(PlaylistModel& model, QRandomGenerator* random);

    static std::optional<quint64> issueItemIds(PlaylistModel& model, quint64 count);
    static int numberForNewPlaylist(const PlaylistModel& model);

    // Raw tables, for tests that break an invariant on purpose.
    static QHash<quint64, PlaylistItem>& items(PlaylistModel& model);
    static QHash<int, QList<quint64>>& playlistItemIds(PlaylistModel& model);
    static QHash<int, PlaylistInfo>& playlistInfos(PlaylistModel& model);
    static QList<int>& playlistOrder(PlaylistModel& model);

    static bool libraryPlaylistEnabled(const PlaylistModel& model);
    static void setLibraryPlaylistEnabled(PlaylistModel& model, bool enabled);
    static QSet<quint64> settingsLockedItems(const PlaylistModel& model);
    static std::optional<qint64> knownDuration(const PlaylistModel& model, quint64 itemId);
    static MediaAvailabilityMonitor& monitor(PlaylistModel& model);
};

// Test-only view of the availability monitor's scan and probe bookkeeping.
struct MediaAvailabilityMonitorTestAccess {
    static QSet<quint64> offlineItemIds(const MediaAvailabilityMonitor& monitor);
    static bool isScanning(const MediaAvailabilityMonitor& monitor);
    static bool isRescanPending(const MediaAvailabilityMonitor& monitor);
    static quint64 generation(const MediaAvailabilityMonitor& monitor);
    // Sorted paths of every probe not yet seen to end, across scans.
    static QStringList trackedProbePaths(const MediaAvailabilityMonitor& monitor);
    // Sorted paths the current scan awaits; empty without a scan.
    static QStringList runningProbePaths(const MediaAvailabilityMonitor& monitor);
    static bool isStepTimerActive(const MediaAvailabilityMonitor& monitor);
    // Records that a probe found `path` `agoMs` milliseconds ago.
    static void setLastAvailableAgo(MediaAvailabilityMonitor& monitor, const QString& path,
                                    qint64 agoMs);
    static QStringList lastAvailablePaths(const MediaAvailabilityMonitor& monitor);
};

namespace plovis::test {

// The model's invariants; empty when they all hold.
inline QString checkModelInvariants(const PlaylistModel& model)
{
    return PlaylistModelTestAccess::checkInvariants(model);
}

// Regular playlists, then aux-output ones by output, then library ones; empty when it holds.
// Kept apart from the invariants: tests may set up an order out of shape on purpose.
QString checkPlaylistOrderShape(const PlaylistModel& model);

} // namespace plovis::test

// The invariants of the tables, without the document check.
inline QString checkModelTables(const PlaylistModel& model)
{
    return PlaylistModelTestAccess::checkTables(model);
}

// QVERIFY with the broken invariants as the failure message.
#define PLAYLIST_VERIFY_INVARIANTS(model)                                                \
    do {                                                                                 \
        const QString playlistInvariantProblems_ = plovis::test::checkModelInvariants(model); \
        QVERIFY2(playlistInvariantProblems_.isEmpty(), qPrintable(playlistInvariantProblems_)); \
    } while (false)

// The table invariants only (see checkTables).
#define PLAYLIST_VERIFY_TABLES(model)                                                    \
    do {                                                                                 \
        const QString playlistTableProblems_ = plovis::test::checkModelTables(model);    \
        QVERIFY2(playlistTableProblems_.isEmpty(), qPrintable(playlistTableProblems_));  \
    } while (false)

// The invariants and the shape of the playlist order.
#define PLAYLIST_VERIFY_MODEL(model)                                                     \
    do {                                                                                 \
        PLAYLIST_VERIFY_INVARIANTS(model);                                               \
        const QString playlistOrderProblems_ = plovis::test::checkPlaylistOrderShape(model); \
        QVERIFY2(playlistOrderProblems_.isEmpty(), qPrintable(playlistOrderProblems_));  \
    } while (false)
