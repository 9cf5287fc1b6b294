#pragma once

// The one in-memory model of the playlist document: playlists and their clip order, clip records,
// macros, the clip ID counter, per-clip side tables and the clips that ON AIR, CUE, DSK and EDIT
// use. Created once by the main controller and shared by pointer. GUI thread only: every
// operation, query and signal runs there. Signals are emitted synchronously after the state has
// changed; a refused operation emits nothing.

#include "playlist/bulkundosnapshot.h"
#include "playlist/documentlimits.h"
#include "playlist/documenttally.h"
#include "playlist/macrorecords.h"
#include "playlist/playlistbulkoperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlisttimeline.h"
#include "playlist/playlisttypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MediaAvailabilityMonitor;
class QRandomGenerator;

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

    // Adding clips. A pending clip exists at once and waits for its media analysis; until
    // completeItemAnalysis it cannot be used by the playout, EDIT or a settings change.
    quint64 addPendingItem(const QString& filePath, int playlistNumber);
    bool setItemAnalysisState(quint64 itemId, int stage, int progress);
    bool completeItemAnalysis(quint64 itemId, int mediaType, const std::optional<qint64>& durationMs);
    // Adds the clip of every valid request, skipping the others.
    QList<quint64> addItems(const QList<PlaylistItemRequest>& requests);
    // One ID per request, or empty and no change at all when any request is invalid.
    QList<quint64> addItemsAllOrNothing(const QList<PlaylistItemRequest>& requests);

    // Structural edits. Rows are 0-based; a refusal changes nothing and emits nothing.
    quint64 copyItemToPlaylist(quint64 sourceItemId, int playlistNumber, int row);
    int createPlaylist();
    bool moveItemBy(quint64 itemId, int delta);
    bool moveItem(quint64 itemId, int targetRow);
    // targetRow counts positions before the clip leaves its list.
    bool moveItemToPlaylist(quint64 itemId, int targetPlaylistNumber, int targetRow);
    // Positions address the regular part of the order only.
    bool movePlaylist(int playlistNumber, int targetPosition);
    // Regular, then aux-output by output, then library playlists; true when the order changed.
    // Emits nothing: callers announce the change.
    bool normalizePlaylistOrder();
    bool removeItem(quint64 itemId);
    bool removePlaylist(int playlistNumber);

    // Dedicated playlists: the library (once enabled, never disabled) and OUT2/OUT3.
    void enableLibraryPlaylist();
    void ensureLibraryPlaylist(bool emitSignals);
    // The playlist of output 2 or 3, created when missing; 0 when none can be given.
    int ensureAuxOutputPlaylist(int output);

    // Playout references. A reference names no clip (0) or a usable clip: present and not
    // under media analysis.
    void setOnAirItem(quint64 itemId);
    void clearOnAirItem();
    void setOnAirError(const QString& text);
    void setCueState(quint64 itemId, PlaylistCueState state, const QString& message);
    void clearCue();
    void setDskItem(quint64 itemId);
    void clearDskItem();
    void setEditItem(quint64 itemId);
    void clearEditItem();
    // A deck or the EDIT player failed to open the clip's file.
    void markItemMediaOffline(quint64 itemId);

    // Single fields of a clip.
    bool setItemColor(quint64 itemId, PlaylistItemColor color);
    bool setItemDisplayName(quint64 itemId, const QString& name);
    bool setItemSeparatorBelow(quint64 itemId, bool separatorBelow);
    bool setItemRowItem(quint64 itemId, quint64 rowItemId);
    void setItemRepeatPass(quint64 itemId, int pass);
    void setItemSettingsLocked(quint64 itemId, bool locked);
    // Kept only for file clips that are not still images and only when positive.
    void setKnownDuration(quint64 itemId, qint64 durationMs);
    // The In and Out points of the ON AIR clip are frozen; its other settings may change.
    bool setItemSettings(quint64 itemId, const PlaylistItemSettings& settings);

    // Whole documents. The export is a snapshot of everything the document carries (no playout
    // state). The import replaces the whole content and is refused while anything is in use
    // (a playout reference, a locked clip, a pending analysis); with `offlineItemIds` null it
    // tests every clip's file itself. The document ID is kept exactly as written.
    PlaylistDocument toDocument() const;
    bool importPlaylistDocument(const PlaylistDocument& document, QString* error = nullptr,
                                const QSet<quint64>* offlineItemIds = nullptr);
    // Issues of the macro steps whose target clips this model does not hold; empty when all
    // resolve.
    QStringList macroTargetProblems() const;

    // Merges a document from the leading machine: playlists by number, clips by ID, with
    // fine-grained signals. Clips in use here are never removed and keep their file. False only
    // for an invalid document, and then nothing has changed.
    bool applySyncedDocument(const PlaylistDocument& document, QString* error = nullptr);

    // Swaps a clip for the clips of `requests` in its place; the first keeps the clip's ID.
    // Empty when refused, and then nothing changed.
    QList<quint64> replaceItem(quint64 itemId, const QList<PlaylistItemRequest>& requests);

    // Bulk operations. A preset sets the start and end modes of every clip of a playlist (and
    // may shuffle it); it captures nothing itself. The caller takes toDocument() before the
    // operation and hands it to captureBulkUndo after a successful one. The undo puts back only
    // what still holds the value the operation left; `keptLaterChanges` tells when it kept
    // something.
    bool applyPlaybackPreset(int playlistNumber, PlaylistPlaybackPreset preset);
    void captureBulkUndo(const PlaylistDocument& before, int playlistNumber);
    bool undoBulkOperation(QString* error = nullptr, bool* keptLaterChanges = nullptr);

    // Playlists and document-wide values.
    bool setActivePlaylist(int playlistNumber);
    bool renamePlaylist(int playlistNumber, const QString& name);
    void setPlaylistManualCrossfade(int playlistNumber, bool enabled);
    void setManualCrossfadeDurationMs(qint64 durationMs);
    bool setMacros(const QList<MacroDefinition>& macros, QString* errorText = nullptr);
    // Sets row = index + 1 from `firstIndex` to `lastIndex` (-1: the end), both clamped.
    void renumberRows(int playlistNumber, int firstIndex, int lastIndex);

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

    // An edit as the limit check sees it: what it adds to or changes in the exported document.
    struct DocumentLimitChange {
        QList<PlaylistItem> addedItems;       // appended to their playlists
        QList<DocumentCost> addedItemCosts;   // their clipCost, when the caller has it
        QList<PlaylistItem> changedItems;     // each in place of the clip with its ID
        QList<quint64> removedItemIds;
        QList<PlaylistInfo> addedPlaylists;   // appended, without clips
        std::optional<PlaylistInfo> changedPlaylist;  // in place of the header with its number
        std::optional<QList<MacroDefinition>> macros;

        static DocumentLimitChange addingItems(QList<PlaylistItem> items, QList<quint64> removedIds = {})
        {
            DocumentLimitChange change;
            change.addedItems = std::move(items);
            change.removedItemIds = std::move(removedIds);
            return change;
        }
        static DocumentLimitChange addingItem(const PlaylistItem& item, const DocumentCost& cost)
        {
            DocumentLimitChange change;
            change.addedItems = {item};
            change.addedItemCosts = {cost};
            return change;
        }
        static DocumentLimitChange changingItem(const PlaylistItem& item)
        {
            DocumentLimitChange change;
            change.changedItems = {item};
            return change;
        }
        static DocumentLimitChange addingPlaylist(const PlaylistInfo& header)
        {
            DocumentLimitChange change;
            change.addedPlaylists = {header};
            return change;
        }
        static DocumentLimitChange changingPlaylist(const PlaylistInfo& header)
        {
            DocumentLimitChange change;
            change.changedPlaylist = header;
            return change;
        }
        static DocumentLimitChange settingMacros(const QList<MacroDefinition>& macros)
        {
            DocumentLimitChange change;
            change.macros = macros;
            return change;
        }
    };

    // The reader's message when the document, changed by `change`, would break a limit of the
    // reader once written (a project that could never be saved again); logged as a warning that
    // names the limit. Empty when it fits. Every edit that adds playlists, clips or text asks.
    // Counted from the running tallies; only a change that breaks several limits of the value
    // walk at once builds the document, for the message the reader would give.
    QString documentLimitRefusal(const DocumentLimitChange& change) const;
    // The totals of the exported document after `change`, from the tallies.
    DocumentTotals talliedDocumentTotals(const DocumentLimitChange& change = DocumentLimitChange()) const;
    // A clip's record changed, came or went: its cost is taken again at the next check.
    void touchItem(quint64 itemId) { m_tally.touchItem(itemId); }
    // A clip just stored whose cost the check took under `countedId`.
    void countAddedItem(quint64 itemId, const DocumentCost& cost, quint64 countedId)
    {
        m_tally.countItem(itemId, costUnderDecimalId(cost, countedId, itemId));
    }

    // Issuing, shared by every operation that creates clips or playlists. `count` consecutive
    // clip IDs (the first is returned), refused as a whole when fewer remain; the counter never
    // reaches past the all-ones value.
    std::optional<quint64> issueItemIds(quint64 count);
    // One above every number in use and the bulk undo snapshot's deleted playlist; 0 when none.
    int numberForNewPlaylist() const;

    PlaylistInfo headerOrDefault(int playlistNumber) const;
    // Present and not under media analysis.
    bool isUsableItem(quint64 itemId) const;
    void emitCountChangedIfActive(int playlistNumber);
    void emitCountChangedIfActive(int firstPlaylistNumber, int secondPlaylistNumber);
    // The clip IDs of a playlist in row order; empty for an unknown number.
    QList<quint64> playlistItemIdList(int playlistNumber) const;
    // ON AIR, CUE, DSK or EDIT, settings locked, or media analysis pending.
    bool isItemInUse(quint64 itemId) const;
    // Removes a clip from its list, `items`, the side tables and the offline set; rows are left
    // to the caller and nothing is emitted. Its former row, -1 when it had none.
    int dropItemRecord(quint64 itemId);
    // Sets gotoTargetItemId to 0 in every clip (ascending IDs, except `exceptItemIds`) whose
    // target is not a clip any more, with itemChanged and itemSettingsChanged for each.
    void clearDanglingGotoTargets(const QSet<quint64>& exceptItemIds);
    // Holds the active playlist on a regular playlist that exists, through setActivePlaylist;
    // with dedicated playlists alone, on the first of them (activePlaylistChanged, countChanged).
    void ensureRegularActivePlaylist();

    // Steps of the synced merge (playlistmodelmerge.cpp).
    void renumberPlaylist(int oldNumber, int newNumber);
    void mergeLibraryPlaylistNumber(const PlaylistDocument& document);
    void mergePlaylistHeaders(const PlaylistDocument& document);
    void mergeRemoveItems(const QSet<quint64>& documentItemIds);
    // operatorFiles: the files of clips this machine's operator brought, before the merge.
    void mergeClips(const PlaylistDocument& document, const QSet<QString>& operatorFiles);
    void mergeClipOrder(const PlaylistDocument& document);
    void mergeRemovePlaylists(const QSet<int>& documentNumbers);
    void mergePlaylistOrder(const PlaylistDocument& document);

    // Members in the order their construction depends on.
    std::unique_ptr<PlaylistTimeline> m_timeline;
    std::unique_ptr<MediaAvailabilityMonitor> m_availabilityMonitor;
    std::optional<BulkUndoSnapshot> m_bulkUndo;
    QString m_documentId;  // UUID text: a new model's has no braces, a loaded one is kept as written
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
    // The written document's costs; brought up to date by the checks, which are const.
    mutable DocumentTally m_tally;
    // The shuffle's draws; null: QRandomGenerator64::global(). Tests set a seeded one.
    QRandomGenerator* m_shuffleRandom = nullptr;
};
