// PlaylistModel state and queries: a new model, the neutral answers at every edge, the signal
// table, the forwarders, and the test support's recorder and invariant check.

#include "playlist/playlistmodel.h"
#include "playlist/uuidtext.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/testmain.h"

#include <QMetaMethod>
#include <QTest>

#include <functional>
#include <limits>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;

namespace {

// Hands back a raw pointer: the tests either wrap it in a unique_ptr or pass a parent that deletes
// it. The callback answers true for any path, so the invented /media paths of clip() count as
// present.
PlaylistModel* newModel(QObject* parent = nullptr)
{
    // No file system: the tests decide what exists.
    return new PlaylistModel(parent, [](const QString&) { return true; }, 1000);
}

// Leaves row at its default, since Access::appendItem is what places the clip. A clip inserted
// straight into the table, as one invariant row does with clip 60, therefore has a record but no
// place in a list.
PlaylistItem clip(quint64 id, int playlistNumber, const QString& path = QString())
{
    PlaylistItem item;
    item.id = id;
    item.playlistNumber = playlistNumber;
    item.filePath = path.isEmpty() ? QStringLiteral("/media/clip%1.mp4").arg(id) : path;
    return item;
}

// Fields not set here keep their defaults, so a stored header can be compared whole:
// playlistQueries() expects playlists().at(2) to equal header(5, true), name "P5" included.
PlaylistInfo header(int number, bool library = false, int auxOutput = 0)
{
    PlaylistInfo info;
    info.number = number;
    info.name = QStringLiteral("P%1").arg(number);
    info.library = library;
    info.auxOutput = auxOutput;
    return info;
}

// Playlist 1 with clips 1..3, playlist 2 (regular) with clip 4, the library 5 and OUT 2's
// playlist 6 holding clips 7 (row item 1) and 8 (row item 0).
void populate(PlaylistModel& model)
{
    // Playlist 1 needs no appendPlaylist because a new model already has it. The other playlists
    // must be appended before their clips. The resulting order is 1, 2, 5, 6, and many expected
    // values below depend on it and on 8 being the highest clip ID.
    for (quint64 id : {1, 2, 3})
        Access::appendItem(model, clip(id, 1));
    Access::appendPlaylist(model, header(2));
    Access::appendItem(model, clip(4, 2));
    Access::appendPlaylist(model, header(5, true));
    Access::appendPlaylist(model, header(6, false, 2));
    // Clip 7 gets its row item before it is appended, while clip 8 keeps the default 0. That pair
    // lets rowItemForOutput() tell a bound clip from an unbound one.
    PlaylistItem bound = clip(7, 6);
    bound.rowItem = 1;
    Access::appendItem(model, bound);
    Access::appendItem(model, clip(8, 6));
}

using ModelEdit = std::function<void(PlaylistModel&)>;

} // namespace

// Lets a test data column carry an edit function through addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope, after the anonymous namespace is
// closed.
Q_DECLARE_METATYPE(ModelEdit)

class TestPlaylistModel : public QObject {
    Q_OBJECT

private slots:
    void newModelQueries();
    void constructionAndDestructionEmitNothing();
    void signalTable();
    void playlistQueries();
    void headerlessNumberInTheOrder();
    void clipQueriesAtTheEdges();
    void rowItemForOutput();
    void locks();
    // Qt Test finds this slot by the _data suffix and calls it first to fill the table, then runs
    // fitsKnownDuration() once per row. Renaming one of the pair without the other breaks the
    // link.
    void fitsKnownDuration_data();
    void fitsKnownDuration();
    void issuing();
    void forwarders();
    void availabilityForwarders();
    void recorderCoversAndFormats();
    void invariantsHoldOnPopulatedModel();
    void invariantCheckCatches_data();
    void invariantCheckCatches();
};

// Uses the default constructor instead of newModel(), so the constructor's own defaults are under
// test. An ID of 0 stands for "no clip" in the four references, which is why the counter starts at
// 1.
void TestPlaylistModel::newModelQueries()
{
    std::unique_ptr<PlaylistModel> model(new PlaylistModel);
    const QList<PlaylistInfo> playlists = model->playlists();
    QCOMPARE(playlists.size(), 1);
    // Comparing against a header with just its number set also proves that the initial playlist
    // has an empty name and default flags.
    PlaylistInfo first;
    first.number = 1;
    QCOMPARE(playlists.first(), first);
    QCOMPARE(model->activePlaylistNumber(), 1);
    QCOMPARE(model->activeItemCount(), 0);
    QCOMPARE(model->regularPlaylistCount(), 1);
    QCOMPARE(model->libraryPlaylistNumber(), 0);
    // 36 characters is the unbraced UUID form: 32 hex digits plus 4 hyphens. The validity check
    // alone would not settle this, because a braced ID can also be legal in a loaded document.
    QCOMPARE(model->documentId().size(), 36);
    QVERIFY(isValidUuidText(model->documentId()));
    QVERIFY(!model->documentId().contains(QLatin1Char('{')));
    QCOMPARE(model->manualCrossfadeDurationMs(), 1000);
    QCOMPARE(model->onAirItemId(), 0u);
    QCOMPARE(model->cueItemId(), 0u);
    QCOMPARE(model->dskItemId(), 0u);
    QCOMPARE(model->editItemId(), 0u);
    QCOMPARE(model->cueState(), PlaylistCueState::None);
    QVERIFY(model->cueMessage().isEmpty());
    QVERIFY(model->onAirError().isEmpty());
    QVERIFY(!model->isBulkUndoAvailable());
    QVERIFY(model->macros().isEmpty());
    QCOMPARE(Access::nextItemId(*model), 1u);
    QCOMPARE(model->playlistName(1), QString());
    QVERIFY(!model->isDedicatedPlaylist(1));
    QVERIFY(model->isMediaAvailabilityIdle());
    PLAYLIST_VERIFY_INVARIANTS(*model);

    std::unique_ptr<PlaylistModel> other(new PlaylistModel);
    // Each of the two models must generate its own ID. Macro steps carry a document ID, so two new
    // documents sharing one could not be told apart by it.
    QVERIFY(other->documentId() != model->documentId());
}

void TestPlaylistModel::constructionAndDestructionEmitNothing()
{
    // Signals from inside the constructor would reach a receiver connected by a child created
    // there; the check timer's first tick is 5000 ms away, so nothing may be queued either.
    QObject parent;
    // The explicit delete below is safe for the parent, as a QObject leaves its parent's child
    // list when destroyed. If a check fails first, the function returns early and the parent
    // deletes the model instead.
    PlaylistModel* model = newModel(&parent);
    QCOMPARE(model->parent(), &parent);
    PlaylistSignalRecorder recorder(model);
    // The recorder is connected after construction, so it can notice a constructor's signal just
    // when that signal was deferred. Processing events delivers whatever was posted, without
    // waiting for timers that are not yet due.
    QCoreApplication::processEvents();
    QVERIFY(recorder.lines().isEmpty());
    delete model;
    QVERIFY(recorder.lines().isEmpty());
}

// Compares names, argument types and declaration order at once. Adding, removing or reordering a
// signal in PlaylistModel fails here until the table is changed to match.
void TestPlaylistModel::signalTable()
{
    const QList<QByteArray> expected = {
        "mediaAvailabilityCheckRequested()",
        "itemAdded(quint64)",
        "itemRemoved(quint64,int)",
        "itemMoved(quint64,int,int)",
        "itemMovedToPlaylist(quint64,int,int,int,int)",
        "itemCopiedToPlaylist(quint64,quint64,int,int)",
        "itemChanged(quint64)",
        "itemMediaAvailabilityChanged(quint64,bool)",
        "itemSettingsChanged(quint64,PlaylistItemSettings)",
        "itemSettingsLockChanged(quint64,bool)",
        "itemConversionStateChanged(quint64)",
        "itemReplaced(quint64)",
        "countChanged(int)",
        "onAirStateChanged(quint64,quint64)",
        "cueStateChanged(quint64,quint64)",
        "dskStateChanged(quint64,quint64)",
        "editStateChanged(quint64,quint64)",
        "playlistAdded(int)",
        "playlistOrderChanged()",
        "playlistRemoved(int)",
        "playlistNameChanged(int,QString)",
        "activePlaylistChanged(int,int)",
        "modelReset()",
        "macrosChanged()",
        "bulkUndoAvailableChanged(bool)",
    };
    const QMetaObject& meta = PlaylistModel::staticMetaObject;
    QList<QByteArray> actual;
    // Starting at methodOffset() skips the methods inherited from QObject, so the list holds just
    // what PlaylistModel declares itself.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Signal);  // no slots, no invokables
        actual << method.methodSignature();
    }
    QList<QByteArray> normalized;
    // replace() edits in place, hence the copy of the const element. The table can keep the type
    // name used in the sources while the comparison sees the spelling stored in the meta-object.
    for (const QByteArray& signature : expected)
        normalized << QByteArray(signature).replace("quint64", "qulonglong");  // moc's spelling
    QCOMPARE(actual, normalized);
    // propertyCount() includes inherited properties and propertyOffset() is the number of those,
    // so equality means that PlaylistModel declares none of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    // The index in the table is the index in the meta-object.
    QCOMPARE(QMetaMethod::fromSignal(&PlaylistModel::itemSettingsChanged).methodIndex() - meta.methodOffset(), 8);
    QCOMPARE(QMetaMethod::fromSignal(&PlaylistModel::bulkUndoAvailableChanged).methodIndex() - meta.methodOffset(),
             24);
    // A lookup by name succeeds only for a registered type. Code that handles the signal's
    // argument by type name, such as a string-based queued connection, depends on that
    // registration.
    QVERIFY(QMetaType::fromName("PlaylistItemSettings").isValid());
}

void TestPlaylistModel::playlistQueries()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // A second library and a second OUT 2 playlist further right never win.
    Access::appendPlaylist(*model, header(9, true));
    Access::appendPlaylist(*model, header(10, false, 2));
    Access::appendPlaylist(*model, header(11, false, 3));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // The order is now 1, 2, 5, 6, 9, 10, 11. Index 2 of the returned list is zero-based and so
    // names playlist 5.
    QCOMPARE(model->playlists().size(), 7);
    QCOMPARE(model->playlists().at(2), header(5, true));
    QCOMPARE(model->playlistName(2), QStringLiteral("P2"));
    QCOMPARE(model->playlistName(99), QString());
    // Positions count from 1, so playlist 5 is third. A number that is not in the order comes back
    // unchanged, 42 as 42 and -3 as -3, so the result cannot serve as a test of existence.
    QCOMPARE(model->playlistPosition(5), 3);
    QCOMPARE(model->playlistPosition(1), 1);
    QCOMPARE(model->playlistPosition(42), 42);
    QCOMPARE(model->playlistPosition(-3), -3);
    QCOMPARE(model->playlistNumberAt(1), 1);
    // The inverse lookup behaves differently at the edges: valid positions are 1 to 7 here, and
    // anything outside them gives 0 instead of echoing the argument.
    QCOMPARE(model->playlistNumberAt(7), 11);
    QCOMPARE(model->playlistNumberAt(0), 0);
    QCOMPARE(model->playlistNumberAt(8), 0);
    QCOMPARE(model->playlistNumberAt(-1), 0);
    QCOMPARE(model->libraryPlaylistNumber(), 5);
    // The library and playlists tied to an aux output are dedicated and do not count as regular.
    // Of the seven, that leaves 1 and 2.
    QCOMPARE(model->regularPlaylistCount(), 2);
    QVERIFY(model->isLibraryPlaylist(5));
    QVERIFY(!model->isLibraryPlaylist(6));
    QVERIFY(!model->isLibraryPlaylist(0));
    QVERIFY(!model->isLibraryPlaylist(-1));
    QVERIFY(model->isDedicatedPlaylist(5));
    QVERIFY(model->isDedicatedPlaylist(6));
    QVERIFY(!model->isDedicatedPlaylist(2));
    QVERIFY(!model->isDedicatedPlaylist(0));
    QVERIFY(!model->isDedicatedPlaylist(-1));
    QVERIFY(!model->isDedicatedPlaylist(99));
    QCOMPARE(model->playlistAuxOutput(6), 2);
    QCOMPARE(model->playlistAuxOutput(99), 0);
    QCOMPARE(model->auxOutputPlaylist(2), 6);
    QCOMPARE(model->auxOutputPlaylist(3), 11);
    // Playlists 1 and 2 both have auxOutput 0, meaning no output. Asking for output 0 must
    // therefore give 0 and not the first playlist whose field happens to match.
    QCOMPARE(model->auxOutputPlaylist(0), 0);
    QCOMPARE(model->auxOutputPlaylist(-2), 0);
    QCOMPARE(model->auxOutputPlaylist(4), 0);
    QCOMPARE(model->itemCount(1), 3);
    QCOMPARE(model->itemCount(99), 0);
    QCOMPARE(model->activeItemCount(), 3);
    // Indexes passed to itemIdAt() are zero-based, unlike playlist positions and a clip's row
    // field. With three clips, 2 is the last valid index; 3 and -1 give 0.
    QCOMPARE(model->itemIdAt(1, 0), 1u);
    QCOMPARE(model->itemIdAt(1, 2), 3u);
    QCOMPARE(model->itemIdAt(1, 3), 0u);
    QCOMPARE(model->itemIdAt(1, -1), 0u);
    QCOMPARE(model->itemIdAt(99, 0), 0u);
    QCOMPARE(model->activeItemIdAt(1), 2u);
    QCOMPARE(model->activeItemIdAt(3), 0u);
    QVERIFY(!model->isManualCrossfadeEnabled(1));
    QVERIFY(!model->isManualCrossfadeEnabled(99));
    Access::playlistInfos(*model)[2].manualCrossfadeEnabled = true;
    QVERIFY(model->isManualCrossfadeEnabled(2));
}

// A number in the order without a header must still get neutral answers. The order becomes {1, 3},
// so 3 has position 2 and playlists() fills its slot with a default header, keeping the list as
// long as the order.
void TestPlaylistModel::headerlessNumberInTheOrder()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    Access::playlistOrder(*model).append(3);  // breaks the tables on purpose
    QVERIFY(!plovis::test::checkModelInvariants(*model).isEmpty());
    const QList<PlaylistInfo> playlists = model->playlists();
    QCOMPARE(playlists.size(), 2);
    QCOMPARE(playlists.at(1), PlaylistInfo());  // number 0, empty name, no flags
    QCOMPARE(model->regularPlaylistCount(), 2);  // counts as regular
    QCOMPARE(model->playlistPosition(3), 2);
}

void TestPlaylistModel::clipQueriesAtTheEdges()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    QVERIFY(!model->item(0).has_value());
    QVERIFY(!model->item(99).has_value());
    const std::optional<PlaylistItem> second = model->item(2);
    QVERIFY(second.has_value());
    // The row field counts from 1 while rowOfItem() counts from 0. Clip 2 thus has row 2 in its
    // record and gives 1 from rowOfItem() just below.
    QCOMPARE(second->row, 2);
    QCOMPARE(second->playlistNumber, 1);
    QCOMPARE(model->rowOfItem(2), 1);
    QCOMPARE(model->rowOfItem(4), 0);
    QCOMPARE(model->rowOfItem(99), -1);
    QCOMPARE(model->rowOfItem(0), -1);
    // A record whose list does not hold it has no row.
    Access::items(*model)[3].playlistNumber = 2;
    QCOMPARE(model->rowOfItem(3), -1);
    // Puts the tables back in agreement; otherwise the invariant check at the end of this test
    // would fail.
    Access::items(*model)[3].playlistNumber = 1;

    QCOMPARE(model->itemRepeatPass(99), 0);
    QCOMPARE(model->itemRepeatPass(2), 0);
    Access::setRepeatPass(*model, 2, 3);
    QCOMPARE(model->itemRepeatPass(2), 3);
    QVERIFY(!model->isItemAnalyzing(2));
    QVERIFY(!model->itemAnalysisState(2).has_value());
    // Stores the stage as a number. The expected state below spells it as 1, which pins the
    // numeric value of Analyzing as well as the round trip.
    Access::setAnalysisState(*model, 2, {static_cast<qint32>(ItemAnalysisStage::Analyzing), 250});
    QVERIFY(model->isItemAnalyzing(2));
    QCOMPARE(model->itemAnalysisState(2), std::optional<ItemAnalysisState>(ItemAnalysisState{1, 250}));
    QVERIFY(!model->isItemOffline(1));
    Access::setOffline(*model, 1, true);
    QVERIFY(model->isItemOffline(1));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistModel::rowItemForOutput()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // The lookup goes from output 2 to its playlist 6, then to the clip there whose rowItem is 1,
    // which is clip 7.
    QCOMPARE(model->rowItemForOutput(2, 1), 7u);
    // Clip 8 has rowItem 0, yet row item 0 names nothing.
    QCOMPARE(model->rowItemForOutput(2, 0), 0u);
    QCOMPARE(model->rowItemForOutput(2, 2), 0u);
    QCOMPARE(model->rowItemForOutput(3, 1), 0u);  // no OUT 3 playlist
    QCOMPARE(model->rowItemForOutput(0, 1), 0u);
    // IDs missing from the clip table are skipped, the first match in row order wins.
    Access::playlistItemIds(*model)[6].prepend(55);
    PlaylistItem later = clip(9, 6);
    later.rowItem = 1;
    Access::appendItem(*model, later);
    QCOMPARE(model->rowItemForOutput(2, 1), 7u);
}

// Two levels of lock are told apart: a reference can lock a clip's points while its settings stay
// open, whereas a settings lock also locks the points.
void TestPlaylistModel::locks()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // The arguments are the on-air, cue, DSK and edit clip in that order, with 0 for none. Putting
    // clip 2 on air locks its points but not its other settings.
    Access::setReferences(*model, 2, 0, 0, 0);
    QVERIFY(model->areItemPointsLocked(2));
    QVERIFY(!model->isItemSettingsLocked(2));
    QVERIFY(!model->areItemPointsLocked(3));
    Access::setSettingsLocked(*model, 3, true);
    QVERIFY(model->isItemSettingsLocked(3));
    QVERIFY(model->areItemPointsLocked(3));
    // A lock entry alone counts, even for a clip the model no longer holds.
    Access::setSettingsLocked(*model, 77, true);
    QVERIFY(model->isItemSettingsLocked(77));
    QVERIFY(!model->isItemSettingsLocked(0));
    QVERIFY(!model->areItemPointsLocked(0));
    // Anything but a file source is locked.
    Access::items(*model)[4].sourceType = static_cast<PlaylistSourceType>(1);
    QVERIFY(model->isItemSettingsLocked(4));
    QVERIFY(model->areItemPointsLocked(4));
    QVERIFY(!model->isItemSettingsLocked(1));
    QVERIFY(!model->areItemPointsLocked(99));
}

// The rows surround a known duration of 5000 ms for clip 1. An In point must lie below the
// duration, so 4999 fits and 5000 does not; an Out point may equal it, so 5000 fits and 5001 does
// not.
void TestPlaylistModel::fitsKnownDuration_data()
{
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<qint64>("inPointMs");
    QTest::addColumn<qint64>("outPointMs");  // -1 = no Out point
    QTest::addColumn<bool>("fits");
    QTest::newRow("absent clip") << quint64(99) << qint64(0) << qint64(-1) << false;
    QTest::newRow("clip 0") << quint64(0) << qint64(0) << qint64(-1) << false;
    // With no duration to measure against, nothing is rejected, not even an In point of 900000
    // that lies after the Out point of 5. This query does not check how the two points relate.
    QTest::newRow("no known duration, anything") << quint64(2) << qint64(900000) << qint64(5) << true;
    QTest::newRow("in at duration") << quint64(1) << qint64(5000) << qint64(-1) << false;
    QTest::newRow("in just below") << quint64(1) << qint64(4999) << qint64(-1) << true;
    QTest::newRow("out at duration") << quint64(1) << qint64(0) << qint64(5000) << true;
    QTest::newRow("out past duration") << quint64(1) << qint64(0) << qint64(5001) << false;
    QTest::newRow("no out") << quint64(1) << qint64(0) << qint64(-1) << true;
}

void TestPlaylistModel::fitsKnownDuration()
{
    QFETCH(quint64, itemId);
    QFETCH(qint64, inPointMs);
    QFETCH(qint64, outPointMs);
    QFETCH(bool, fits);
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // Clip 1 alone gets a duration. Clip 2 must stay without one, or the row for an unknown
    // duration would test something else.
    Access::setKnownDuration(*model, 1, 5000);
    PlaylistItemSettings settings;
    settings.inPointMs = inPointMs;
    // The sentinel -1 leaves the optional unset. Zero is passed on as a real Out point, so the
    // test must be >= 0 and not > 0.
    if (outPointMs >= 0)
        settings.outPointMs = outPointMs;
    QCOMPARE(model->fitsKnownDuration(itemId, settings), fits);
}

// issueItemIds() reserves a consecutive block and returns its first ID. The first call takes 1,
// the second takes 2 to 4, and the counter then stands at 5.
void TestPlaylistModel::issuing()
{
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    std::unique_ptr<PlaylistModel> model(newModel());
    QCOMPARE(Access::issueItemIds(*model, 1), std::optional<quint64>(1));
    QCOMPARE(Access::issueItemIds(*model, 3), std::optional<quint64>(2));
    QCOMPARE(Access::nextItemId(*model), 5u);
    // Three IDs would need kMax - 2, kMax - 1 and kMax, and the last may not be issued, so the
    // request fails without moving the counter. Two IDs just fit and leave the counter at kMax.
    Access::setNextItemId(*model, kMax - 2);
    QVERIFY(!Access::issueItemIds(*model, 3));  // all or nothing
    QCOMPARE(Access::nextItemId(*model), kMax - 2);
    QCOMPARE(Access::issueItemIds(*model, 2), std::optional<quint64>(kMax - 2));
    QCOMPARE(Access::nextItemId(*model), kMax);  // exhausted: the all-ones value was not issued
    QVERIFY(!Access::issueItemIds(*model, 1));
    QCOMPARE(Access::nextItemId(*model), kMax);

    // Appending 3 before 2 shows that a new number follows the highest one in use, giving 4.
    // Taking the last playlist's number plus one would give 3, a duplicate.
    Access::appendPlaylist(*model, header(3));
    Access::appendPlaylist(*model, header(2));
    QCOMPARE(Access::numberForNewPlaylist(*model), 4);
    BulkUndoSnapshot snapshot;
    // A deleted playlist held for undo still occupies its number: with 7 in the snapshot the next
    // number is 8. Reusing 7 would clash if the undo brought that playlist back.
    snapshot.deletedPlaylist = header(7);
    Access::setBulkUndo(*model, snapshot);
    QCOMPARE(Access::numberForNewPlaylist(*model), 8);
    QVERIFY(model->isBulkUndoAvailable());
}

void TestPlaylistModel::forwarders()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // The first argument is the clip to start after and the second a clip to leave out, 0 for
    // none. Playlist 2 holds just clip 4, so the search returns to 4 itself unless 4 is also the
    // excluded clip.
    QCOMPARE(model->nextPlayableItem(1, 0), 2u);
    QCOMPARE(model->nextPlayableItem(3, 0), 1u);  // wraps
    QCOMPARE(model->nextPlayableItem(4, 0), 4u);  // the only clip follows itself
    QCOMPARE(model->nextPlayableItem(4, 4), 0u);
    QCOMPARE(model->nextPlayableItem(99, 0), 0u);
    Access::setOffline(*model, 2, true);
    QCOMPARE(model->nextPlayableItem(1, 0), 3u);
    // Clip 2 is offline and clip 3 is excluded, so the search from clip 1 wraps round to clip 1
    // itself and does not come back empty.
    QCOMPARE(model->nextItemForEndMode(1, int(PlaylistEndMode::Next), 3), 1u);
    QCOMPARE(model->nextItemForEndMode(1, int(PlaylistEndMode::Stop), 0), 0u);

    Access::items(*model)[1].settings.gotoTargetItemId = 2;  // offline: no fallback to Next
    Access::items(*model)[1].settings.endMode = PlaylistEndMode::Goto;
    QCOMPARE(model->nextItemForEndMode(1, int(PlaylistEndMode::Goto), 0), 0u);
    QCOMPARE(model->nextItemForOwnEndMode(1, 0), 0u);
    // Bringing the target back online is enough to make the jump work again; the stored target was
    // not altered. Excluding clip 2 in the next check blocks a Goto just as being offline did.
    Access::setOffline(*model, 2, false);
    QCOMPARE(model->nextItemForOwnEndMode(1, 0), 2u);
    QCOMPARE(model->nextItemForOwnEndMode(1, 2), 0u);
    QCOMPARE(model->nextItemForOwnEndMode(99, 0), 0u);

    // An absent starting clip gives an empty timeline with no total. The missing total is not a
    // sign of endless playback, since unlimited stays false.
    const TimelineResult absent = model->buildTimeline(0, std::nullopt, false);
    QVERIFY(absent.entries.isEmpty());
    QVERIFY(!absent.totalMs.has_value());
    QVERIFY(!absent.unlimited);
    QCOMPARE(absent.stopReason, TimelineStopReason::DestinationUnavailable);
    const ProjectedEnd none = model->projectedEnd(99, TimelineProgress{});
    QVERIFY(!none.remainingMs.has_value());
    QVERIFY(!none.unlimited);
}

void TestPlaylistModel::availabilityForwarders()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    PlaylistSignalRecorder recorder(model.get());
    model->requestMediaAvailabilityCheck();
    // takeLines() also empties the recorder, so the later check for no lines sees just what
    // happened after this point.
    QCOMPARE(recorder.takeLines(), QStringList{QStringLiteral("mediaAvailabilityCheckRequested()")});
    QVERIFY(model->isMediaAvailabilityIdle());
    model->suspendMediaAvailabilityChecks();
    QVERIFY(model->isMediaAvailabilityIdle());
    // Once checks are suspended, a request is dropped without a signal, and the model still
    // reports itself idle.
    model->requestMediaAvailabilityCheck();
    QVERIFY(recorder.lines().isEmpty());
    Access::setOffline(*model, 5, true);  // the offline set still answers after suspension
    QVERIFY(model->isItemOffline(5));
}

// The signals are emitted by hand, so the model's state does not change and the IDs need not
// exist. This tests the recorder alone, on whose text other checks rely.
void TestPlaylistModel::recorderCoversAndFormats()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(recorder.coversEverySignal());

    // Settings are written as their differences from a default object, in the recorder's own field
    // order: outPointMs comes before endMode although it is set second here. Untouched settings
    // give {}.
    PlaylistItemSettings settings;
    settings.endMode = PlaylistEndMode::Next;
    settings.outPointMs = 4000;
    emit model->itemAdded(3);
    emit model->itemMovedToPlaylist(3, 1, 0, 2, 4);
    emit model->itemSettingsChanged(3, settings);
    emit model->itemSettingsChanged(4, PlaylistItemSettings{});
    emit model->itemMediaAvailabilityChanged(3, true);
    emit model->playlistNameChanged(2, QStringLiteral("Opening"));
    emit model->onAirStateChanged(0, 3);
    emit model->bulkUndoAvailableChanged(false);
    emit model->modelReset();
    const QStringList expected = {
        "itemAdded(3)",
        "itemMovedToPlaylist(3,1,0,2,4)",
        "itemSettingsChanged(3,{outPointMs=4000,endMode=next})",
        "itemSettingsChanged(4,{})",
        "itemMediaAvailabilityChanged(3,true)",
        "playlistNameChanged(2,\"Opening\")",
        "onAirStateChanged(0,3)",
        "bulkUndoAvailableChanged(false)",
        "modelReset()",
    };
    QCOMPARE(recorder.takeLines(), expected);
    QVERIFY(recorder.lines().isEmpty());
}

void TestPlaylistModel::invariantsHoldOnPopulatedModel()
{
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // Each reference names an existing clip, and the cue clip 2 is not the one under analysis. The
    // analysis entry goes to clip 8, since a cue clip under analysis would break an invariant.
    Access::setReferences(*model, 1, 2, 7, 4);
    Access::setKnownDuration(*model, 3, 1000);
    Access::setAnalysisState(*model, 8, {});
    // The step names this document and clip 8, which lies below nextItemId, as the check demands
    // of clip IDs in macros.
    MacroStep step;
    step.documentId = model->documentId();
    step.itemId = 8;
    MacroDefinition macro;
    macro.steps = {step};
    Access::setMacrosUnchecked(*model, {macro});
    PLAYLIST_VERIFY_INVARIANTS(*model);
    // The exhausted counter is a legal state.
    Access::setNextItemId(*model, std::numeric_limits<quint64>::max());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlaylistModel::invariantCheckCatches_data()
{
    QTest::addColumn<ModelEdit>("edit");
    QTest::addColumn<QString>("problem");  // a fragment of the report
    // Each row is one edit to a freshly populated model and a fragment expected in the report. A
    // fragment suffices because one edit can break several rules: removing the list of playlist 2
    // also leaves clip 4 in no list.
    const auto row = [](const char* name, ModelEdit edit, const char* problem) {
        QTest::newRow(name) << edit << QString::fromLatin1(problem);
    };
    row("number twice in the order", [](PlaylistModel& m) { Access::playlistOrder(m).append(1); },
        "occurs twice in the order");
    row("header under another key", [](PlaylistModel& m) { Access::playlistInfos(m)[2].number = 3; },
        "header under 2 holds number 3");
    row("header not in the order", [](PlaylistModel& m) { Access::playlistInfos(m).insert(40, header(40)); },
        "header 40 is not in the order");
    row("list without playlist", [](PlaylistModel& m) { Access::playlistItemIds(m).insert(41, {}); },
        "clip list 41 is not in the order");
    row("order without list", [](PlaylistModel& m) { Access::playlistItemIds(m).remove(2); },
        "playlist 2 has no clip list");
    row("listed ID without record", [](PlaylistModel& m) { Access::playlistItemIds(m)[1].append(50); },
        "clip 50 of playlist 1 has no record");
    row("record names another playlist", [](PlaylistModel& m) { Access::items(m)[2].playlistNumber = 2; },
        "clip 2 is listed in playlist 1 but names playlist 2");
    // A row must equal the zero-based list index plus one, so clip 3 at index 2 needs row 3.
    row("row off by one", [](PlaylistModel& m) { Access::items(m)[3].row = 2; }, "clip 3 at index 2 has row 2");
    row("clip in two lists", [](PlaylistModel& m) { Access::playlistItemIds(m)[2].append(1); },
        "clip 1 occurs in 2 lists");
    row("record in no list", [](PlaylistModel& m) { Access::items(m).insert(60, clip(60, 1)); },
        "clip 60 occurs in 0 lists");
    // The counter must be strictly above the highest clip ID. With clip 8 present, a value of 8
    // would issue that ID a second time.
    row("counter not above a clip", [](PlaylistModel& m) { Access::setNextItemId(m, 8); },
        "clip 8 is not below nextItemId 8");
    row("counter zero", [](PlaylistModel& m) { Access::setNextItemId(m, 0); }, "nextItemId is 0");
    row("macro names a later ID", [](PlaylistModel& m) {
        MacroStep step;
        step.documentId = m.documentId();
        // The clip ID sits as text inside the settings patch, not in the step's itemId, so the
        // check has to look into patches as well.
        step.settingsPatch = {{QStringLiteral("gotoTargetItemId"), QStringLiteral("900")}};
        MacroDefinition macro;
        macro.steps = {step};
        Access::setMacrosUnchecked(m, {macro});
    }, "a macro step names a clip ID at or above nextItemId");
    row("on-air clip absent", [](PlaylistModel& m) { Access::setReferences(m, 99, 0, 0, 0); },
        "onAirItemId names absent clip 99");
    row("edit clip absent", [](PlaylistModel& m) { Access::setReferences(m, 0, 0, 0, 98); },
        "editItemId names absent clip 98");
    row("cue clip under analysis", [](PlaylistModel& m) {
        // A default analysis state is enough: the presence of an entry marks the clip as under
        // analysis. Clip 2 does exist, so the report is about the analysis and not an absent clip.
        Access::setAnalysisState(m, 2, {});
        Access::setReferences(m, 0, 2, 0, 0);
    }, "cueItemId names clip 2 under analysis");
    row("active playlist absent", [](PlaylistModel& m) { Access::setActivePlaylistNumber(m, 77); },
        "active playlist 77 does not exist");
    row("active playlist dedicated", [](PlaylistModel& m) { Access::setActivePlaylistNumber(m, 5); },
        "active playlist 5 is dedicated");
    row("duration of absent clip", [](PlaylistModel& m) { Access::setKnownDuration(m, 70, 1); },
        "knownDurations holds absent clip 70");
    row("analysis of absent clip", [](PlaylistModel& m) { Access::setAnalysisState(m, 71, {}); },
        "analysisStates holds absent clip 71");
    row("repeat pass of absent clip", [](PlaylistModel& m) { Access::setRepeatPass(m, 72, 1); },
        "repeatPasses holds absent clip 72");
    // A braced ID is kept as a loaded document wrote it; a malformed or nil one never is.
    row("malformed document ID", [](PlaylistModel& m) {
        // Dropping the final character leaves 35 of the 36, so the text no longer has the length
        // of a UUID.
        Access::setDocumentId(m, m.documentId().chopped(1));
    }, "is not a UUID text");
    row("nil document ID", [](PlaylistModel& m) {
        Access::setDocumentId(m, QStringLiteral("00000000-0000-0000-0000-000000000000"));
    }, "is not a UUID text");
}

void TestPlaylistModel::invariantCheckCatches()
{
    QFETCH(ModelEdit, edit);
    QFETCH(QString, problem);
    std::unique_ptr<PlaylistModel> model(newModel());
    populate(*model);
    // Checking before the edit ensures that a problem found afterwards comes from the edit and not
    // from populate().
    PLAYLIST_VERIFY_INVARIANTS(*model);
    edit(*model);
    const QString report = plovis::test::checkModelInvariants(*model);
    // Passes the whole report as the failure message, so a mismatch shows what the check did find.
    QVERIFY2(report.contains(problem), qPrintable(report));
}

// The .moc include after this line is needed because a Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistModel)
#include "tst_playlistmodel.moc"
