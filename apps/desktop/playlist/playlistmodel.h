#pragma once

// The one in-memory model of the playlist document: playlists and their clip order, clip records,
// macros, the clip ID counter, per-clip side tables and the clips that ON AIR, CUE, DSK and EDIT
// use. Created once by the main controller and shared by pointer. GUI thread only: every
// operation, query and signal runs there. Signals are emitted synchronously after the state has
// changed; a refused operation emits nothing.

#include "playlist/bulkundosnapshot.h"
#include "playlist/macrorecords.h"
#include "playlist/playlisttimeline.h"
#include "playlist/playlisttypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MediaAvailabilityMonitor;

class PlaylistModel : public QObject {
    Q_OBJECT

public:
    using FileCheck = std::function<bool(const QString&)>;

    // The program's model: files are checked with QFileInfo, probes time out after 10000 ms.
    explicit PlaylistModel(QObject* parent = nullptr);
    // For callers that choose the file check (called on probe threads) and the probe time-out.
    PlaylistModel(QObject* parent, FileCheck fileExists, int probeTimeoutMs);
    ~PlaylistModel() override;

    // Document and playout references.
    QString documentId() const;
    QList<MacroDefinition> macros() const;
    qint64 manualCrossfadeDurationMs() const;
    bool isBulkUndoAvailable() const;
    int activePlaylistNumber() const;
    quint64 onAirItemId() const;
    QString onAirError() const;
    quint64 cueItemId() const;
    PlaylistCueState cueState() const;
    QString cueMessage() const;
    quint64 dskItemId() const;
    quint64 editItemId() const;

    // Playlists. Positions are 1-based tab positions, rows 0-based indexes.
    QList<PlaylistInfo> playlists() const;
    QString playlistName(int playlistNumber) const;
    int playlistPosition(int playlistNumber) const;
    int playlistNumberAt(int position) const;
    bool isManualCrossfadeEnabled(int playlistNumber) const;
    bool isLibraryPlaylist(int playlistNumber) const;
    bool isDedicatedPlaylist(int playlistNumber) const;
    int libraryPlaylistNumber() const;
    int regularPlaylistCount() const;
    int playlistAuxOutput(int playlistNumber) const;
    int auxOutputPlaylist(int outputIndex) const;
    int itemCount(int playlistNumber) const;
    int activeItemCount() const;
    quint64 itemIdAt(int playlistNumber, int row) const;
    quint64 activeItemIdAt(int row) const;

    // Clips. An absent ID (0 included) gives the neutral result.
    std::optional<PlaylistItem> item(quint64 itemId) const;
    int rowOfItem(quint64 itemId) const;
    quint64 rowItemForOutput(int outputIndex, quint64 rowItemId) const;
    bool isItemAnalyzing(quint64 itemId) const;
    std::optional<ItemAnalysisState> itemAnalysisState(quint64 itemId) const;
    int itemRepeatPass(quint64 itemId) const;
    bool isItemOffline(quint64 itemId) const;
    bool isItemSettingsLocked(quint64 itemId) const;
    bool areItemPointsLocked(quint64 itemId) const;
    bool fitsKnownDuration(quint64 itemId, PlaylistItemSettings settings) const;

    // Forwarded to the timeline and the availability monitor.
    TimelineResult buildTimeline(quint64 startItemId, std::optional<TimelineProgress> progress,
                                 bool singleClip) const;
    quint64 nextItemForEndMode(quint64 itemId, int mode, quint64 excludedItemId) const;
    quint64 nextPlayableItem(quint64 itemId, quint64 excludedItemId) const;
    quint64 nextItemForOwnEndMode(quint64 itemId, quint64 excludedItemId) const;
    // Const for callers; the timeline keeps a cache of the chain behind the clip.
    ProjectedEnd projectedEnd(quint64 itemId, TimelineProgress progress) const;
    void requestMediaAvailabilityCheck();
    // One-way: afterwards periodic and requested checks do nothing.
    void suspendMediaAvailabilityChecks();
    bool isMediaAvailabilityIdle() const;

signals:
    // Declaration order is the signals' method order; receivers rely on it. Rows are 0-based.
    void mediaAvailabilityCheckRequested();
    void itemAdded(quint64 itemId);
    void itemRemoved(quint64 itemId, int previousRow);
    void itemMoved(quint64 itemId, int previousRow, int currentRow);
    void itemMovedToPlaylist(quint64 itemId, int previousPlaylistNumber, int previousRow,
                             int currentPlaylistNumber, int currentRow);
    void itemCopiedToPlaylist(quint64 sourceItemId, quint64 copiedItemId, int playlistNumber,
                              int currentRow);
    void itemChanged(quint64 itemId);
    void itemMediaAvailabilityChanged(quint64 itemId, bool offline);
    void itemSettingsChanged(quint64 itemId, PlaylistItemSettings settings);
    void itemSettingsLockChanged(quint64 itemId, bool locked);
    void itemConversionStateChanged(quint64 itemId);
    void itemReplaced(quint64 retainedItemId);
    void countChanged(int count);
    void onAirStateChanged(quint64 previousItemId, quint64 currentItemId);
    void cueStateChanged(quint64 previousItemId, quint64 currentItemId);
    void dskStateChanged(quint64 previousItemId, quint64 currentItemId);
    void editStateChanged(quint64 previousItemId, quint64 currentItemId);
    void playlistAdded(int playlistNumber);
    void playlistOrderChanged();
    void playlistRemoved(int playlistNumber);
    void playlistNameChanged(int playlistNumber, QString name);
    void activePlaylistChanged(int previousPlaylistNumber, int currentPlaylistNumber);
    void modelReset();
    void macrosChanged();
    void bulkUndoAvailableChanged(bool available);

private:
    friend class PlaylistTimeline;
    friend class MediaAvailabilityMonitor;
    friend struct PlaylistModelTestAccess;  // the tests' invariant check and state set-up

    // Issuing, shared by every operation that creates clips or playlists. `count` consecutive
    // clip IDs (the first is returned), refused as a whole when fewer remain; the counter never
    // reaches past the all-ones value.
    std::optional<quint64> issueItemIds(quint64 count);
    // One above every number in use and the bulk undo snapshot's deleted playlist; 0 when none.
    int numberForNewPlaylist() const;

    PlaylistInfo headerOrDefault(int playlistNumber) const;
    // The clip IDs of a playlist in row order; empty for an unknown number.
    QList<quint64> playlistItemIdList(int playlistNumber) const;

    // Members in the order their construction depends on.
    std::unique_ptr<PlaylistTimeline> m_timeline;
    std::unique_ptr<MediaAvailabilityMonitor> m_availabilityMonitor;
    std::optional<BulkUndoSnapshot> m_bulkUndo;
    QString m_documentId;  // UUID text without braces
    QList<MacroDefinition> m_macros;
    QHash<quint64, PlaylistItem> m_items;
    QHash<quint64, ItemAnalysisState> m_analysisStates;  // pending media analysis
    QHash<quint64, qint64> m_knownDurations;             // media duration, ms
    QHash<quint64, int> m_repeatPasses;
    QHash<int, QList<quint64>> m_playlistItemIds;        // row order
    QHash<int, PlaylistInfo> m_playlistInfos;
    QList<int> m_playlistOrder;                          // display order
    quint64 m_nextItemId = 1;
    int m_activePlaylistNumber = 1;
    bool m_libraryPlaylistEnabled = false;
    qint64 m_manualCrossfadeDurationMs = 1000;
    quint64 m_onAirItemId = 0;
    QSet<quint64> m_settingsLockedItems;
    QString m_onAirError;
    quint64 m_cueItemId = 0;
    PlaylistCueState m_cueState = PlaylistCueState::None;
    QString m_cueMessage;
    quint64 m_dskItemId = 0;
    quint64 m_editItemId = 0;
};
