// Playlist bulk operations: the playback presets, the capture of the undo record after an
// operation as the main controller drives it, and the undo that keeps later changes, each with
// its exact signal sequence.

#include "playlist/playlistbulkoperations.h"
#include "playlist/playlistmodel.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::playlistItemIdsOf;
using plovis::test::playlistOrderOf;
using plovis::test::testHeader;

namespace {

using ModelOp = std::function<bool(PlaylistModel&)>;
using ModelEdit = std::function<void(PlaylistModel&)>;

// Playlist 1 (active) with clips 1..3, playlist 2 with 4 and 5, playlist 3 with 6.
std::unique_ptr<PlaylistModel> newBulkModel()
{
    // Clip ids run on across the playlists, so 1 to 6 are taken and the next free id is 7. Tests
    // that append more clips start at 7 for that reason.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 3);
    Access::appendPlaylist(*model, testHeader(2));
    plovis::test::appendTestClips(*model, 2, 4, 2);
    Access::appendPlaylist(*model, testHeader(3));
    plovis::test::appendTestClips(*model, 3, 6, 1);
    return model;
}

// As the main controller does it: the document right before, the capture only on success.
bool runBulk(PlaylistModel& model, int playlistNumber, const ModelOp& op)
{
    // The document has to be taken before op runs, because the capture works out the record by
    // comparing it with the model afterwards. When op fails, the function returns without a
    // capture, even if op has already changed part of the model.
    const PlaylistDocument before = model.toDocument();
    if (!op(model))
        return false;
    model.captureBulkUndo(before, playlistNumber);
    return true;
}

// The id list is built once before the loop, so removing clips does not disturb the iteration.
// Clips go from the top, which is why the recorded removals all carry index 0. A refused removal
// ends the loop and leaves the earlier removals in place.
bool clearPlaylist(PlaylistModel& model, int playlistNumber)
{
    for (quint64 id : playlistItemIdsOf(model, playlistNumber)) {
        if (!model.removeItem(id))
            return false;
    }
    return true;
}

// Empties the playlist first and removes it only if every clip could go. If clearing stops early,
// the playlist stays with the clips that are left.
bool deletePlaylist(PlaylistModel& model, int playlistNumber)
{
    return clearPlaylist(model, playlistNumber) && model.removePlaylist(playlistNumber);
}

// The returned function holds the playlist number by value, so a data row can keep it long after
// this call has returned.
ModelOp clearing(int playlistNumber)
{
    return [=](PlaylistModel& m) { return clearPlaylist(m, playlistNumber); };
}

ModelOp deleting(int playlistNumber)
{
    return [=](PlaylistModel& m) { return deletePlaylist(m, playlistNumber); };
}

// Passes the result of applyPlaybackPreset through, so that runBulk captures a record only when
// the model accepted the preset.
ModelOp preset(int playlistNumber, PlaylistPlaybackPreset value)
{
    return [=](PlaylistModel& m) { return m.applyPlaybackPreset(playlistNumber, value); };
}

// Changes a copy of the current settings, so all fields but the end mode and the target stay as
// they were. The clip must exist, as the item is dereferenced unchecked. A failing QVERIFY leaves
// only this helper; the calling test runs on with the failure recorded.
void setGoto(PlaylistModel& model, quint64 itemId, quint64 target)
{
    PlaylistItemSettings settings = model.item(itemId)->settings;
    settings.endMode = PlaylistEndMode::Goto;
    settings.gotoTargetItemId = target;
    QVERIFY(model.setItemSettings(itemId, settings));
}

// The list follows the present playlist order, not the clip ids, so after a shuffle an entry's
// position says nothing about which clip it belongs to.
QList<PlaylistEndMode> endModesOf(const PlaylistModel& model, int playlistNumber)
{
    QList<PlaylistEndMode> modes;
    for (quint64 id : playlistItemIdsOf(model, playlistNumber))
        modes << model.item(id)->settings.endMode;
    return modes;
}

QList<PlaylistStartMode> startModesOf(const PlaylistModel& model, int playlistNumber)
{
    QList<PlaylistStartMode> modes;
    for (quint64 id : playlistItemIdsOf(model, playlistNumber))
        modes << model.item(id)->settings.startMode;
    return modes;
}

// Applies recorded "itemMoved(id,from,to)" lines to `order`.
QList<quint64> replayMoves(QList<quint64> order, const QStringList& lines)
{
    // The lines must be applied in the order they were emitted, because each pair of indices
    // refers to the list as the moves before it left it. Lines of other signals are skipped.
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("itemMoved(")))
            continue;
        // mid(10) cuts off "itemMoved(" and chopped(1) the closing bracket. "itemMoved(5,1,0)"
        // becomes 5, 1 and 0; moving index 1 to index 0 turns {4, 5} into {5, 4}. The id itself is
        // not used.
        const QStringList args = line.mid(10).chopped(1).split(QLatin1Char(','));
        order.move(args.at(1).toInt(), args.at(2).toInt());
    }
    return order;
}

// The expected settings texts name only what differs from a fresh clip. Pause as start or end mode
// is therefore left out, and a clip with untouched settings reads "{}".
const QString kPlayNext = QStringLiteral("{startMode=play,endMode=next}");

} // namespace

// Qt Test stores column values as variants, which needs the function types registered. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ModelOp)
Q_DECLARE_METATYPE(ModelEdit)
Q_DECLARE_METATYPE(PlaylistPlaybackPreset)

class TestBulkUndo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void presets_data();
    void presets();
    void shuffleOfTwoAlwaysSwaps();
    void shuffleIsAPermutationThatMoves();
    void shuffleDrawsFromTheEnd();
    void presetAgainCapturesNothing();
    void clearAddThenUndo();
    void clearStoppedPartWayThenUndo();
    void deletePlaylistThenUndo();
    void deletedPlaylistReturnsBeforeDedicatedOnes();
    void deletedNumberTakenRefusesUndo();
    void createdPlaylistSkipsDeletedNumber();
    void undoKeepsLaterEndMode();
    void undoKeepsLaterMove();
    void undoAfterShuffleRestoresOrder();
    void undoOnceOnly();
    void undoRefusals_data();
    void undoRefusals();
    void undoDropsDanglingRestoredTarget();
    void undoSkipsLockedClip();
    void undoRefusesInvalidResult();
};

// Each row gives a setup, the operation, its result, the exact signals and the end modes of
// playlist 1 afterwards. The end modes are read from playlist 1 even when the row aims at another
// playlist.
void TestBulkUndo::presets_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<ModelOp>("op");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QList<PlaylistEndMode>>("endModes");

    using E = PlaylistEndMode;
    using P = PlaylistPlaybackPreset;
    const ModelEdit none = [](PlaylistModel&) {};
    // Serves the refused presets and also the rows aimed at another playlist, where it shows that
    // playlist 1 was left alone.
    const QList<E> untouched{E::Pause, E::Pause, E::Pause};
    // Clips 1 and 2 get Next, while clip 3 ends with Pause. As Pause is not printed, the line for
    // clip 3 shows the start mode only.
    QTest::newRow("play once") << none << preset(1, P::PlayOnce) << true
                               << QStringList{"itemChanged(1)", "itemSettingsChanged(1," + kPlayNext + ")",
                                              "itemChanged(2)", "itemSettingsChanged(2," + kPlayNext + ")",
                                              "itemChanged(3)", "itemSettingsChanged(3,{startMode=play})"}
                               << QList<E>{E::Next, E::Next, E::Pause};
    // Differs from the row above only in the last clip, which ends with Next here as well.
    QTest::newRow("repeat all") << none << preset(1, P::RepeatAll) << true
                                << QStringList{"itemChanged(1)", "itemSettingsChanged(1," + kPlayNext + ")",
                                               "itemChanged(2)", "itemSettingsChanged(2," + kPlayNext + ")",
                                               "itemChanged(3)", "itemSettingsChanged(3," + kPlayNext + ")"}
                                << QList<E>{E::Next, E::Next, E::Next};
    // Clip 2 enters with a jump to clip 5. Its line still shows both the Goto mode and the target,
    // so only the start mode was written.
    QTest::newRow("start all with play keeps end modes")
        << ModelEdit([](PlaylistModel& m) { setGoto(m, 2, 5); }) << preset(1, P::StartAllWithPlay) << true
        << QStringList{"itemChanged(1)", "itemSettingsChanged(1,{startMode=play})", "itemChanged(2)",
                       "itemSettingsChanged(2,{startMode=play,endMode=goto,gotoTargetItemId=5})",
                       "itemChanged(3)", "itemSettingsChanged(3,{startMode=play})"}
        << QList<E>{E::Pause, E::Goto, E::Pause};
    // A clip ON AIR does not block a preset: the signals equal those of the plain play once row.
    // The undo is stricter and refuses in this state, see undoRefusals.
    QTest::newRow("while ON AIR") << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(2); })
                                  << preset(1, P::PlayOnce) << true
                                  << QStringList{"itemChanged(1)", "itemSettingsChanged(1," + kPlayNext + ")",
                                                 "itemChanged(2)", "itemSettingsChanged(2," + kPlayNext + ")",
                                                 "itemChanged(3)", "itemSettingsChanged(3,{startMode=play})"}
                                  << QList<E>{E::Next, E::Next, E::Pause};
    // The new playlist gets number 4 and has no clips. The preset succeeds without a signal, so an
    // empty playlist counts as done and not as an error.
    QTest::newRow("empty playlist") << ModelEdit([](PlaylistModel& m) { QVERIFY(m.createPlaylist() == 4); })
                                    << preset(4, P::PlayOnce) << true << QStringList() << untouched;
    QTest::newRow("unknown playlist") << none << preset(9, P::PlayOnce) << false << QStringList() << untouched;
    // The two casts make values the model does not accept as presets, one on either side of zero.
    // Both have to be refused without a change.
    QTest::newRow("preset 4") << none << preset(1, static_cast<P>(4)) << false << QStringList() << untouched;
    QTest::newRow("preset -1") << none << preset(1, static_cast<P>(-1)) << false << QStringList() << untouched;
    // Only clip 3 is under analysis, yet clips 1 and 2 before it stay unchanged too. The preset
    // must therefore check the whole playlist before it writes the first clip.
    QTest::newRow("clip under analysis")
        << ModelEdit([](PlaylistModel& m) { Access::setAnalysisState(m, 3, {}); }) << preset(1, P::RepeatAll)
        << false << QStringList() << untouched;
    // One locked clip stops the shuffle for the whole playlist; presets() also checks that the
    // order is unchanged.
    QTest::newRow("locked clip") << ModelEdit([](PlaylistModel& m) { m.setItemSettingsLocked(1, true); })
                                 << preset(1, P::Shuffle) << false << QStringList() << untouched;
}

void TestBulkUndo::presets()
{
    QFETCH(ModelEdit, setup);
    QFETCH(ModelOp, op);
    QFETCH(bool, result);
    QFETCH(QStringList, emitted);
    QFETCH(QList<PlaylistEndMode>, endModes);
    auto model = newBulkModel();
    setup(*model);
    const QList<quint64> order = playlistItemIdsOf(*model, 1);
    // Attached after the setup has run, so signals from the setup cannot show up among the
    // expected ones.
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(op(*model), result);
    QCOMPARE(recorder.takeLines(), emitted);
    QCOMPARE(endModesOf(*model, 1), endModes);
    // Holds for every row: the only shuffle in the table is the refused one, and the other presets
    // never reorder.
    QCOMPARE(playlistItemIdsOf(*model, 1), order);
    // A preset captures nothing by itself.
    QVERIFY(!model->isBulkUndoAvailable());
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::shuffleOfTwoAlwaysSwaps()
{
    // The draw is random, so a single pass could succeed by luck. A fresh model for each attempt
    // makes every one start from {4, 5}.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto model = newBulkModel();
        PlaylistSignalRecorder recorder(model.get());
        QVERIFY(model->applyPlaybackPreset(2, PlaylistPlaybackPreset::Shuffle));
        QCOMPARE(playlistItemIdsOf(*model, 2), (QList<quint64>{5, 4}));
        // The preset writes the modes first, in the new order (5 before 4), and announces the move
        // last. Both clips get Next, so the last one does not end with Pause as it does after play
        // once.
        QCOMPARE(recorder.takeLines(),
                 (QStringList{"itemChanged(5)", "itemSettingsChanged(5," + kPlayNext + ")", "itemChanged(4)",
                              "itemSettingsChanged(4," + kPlayNext + ")", "itemMoved(5,1,0)"}));
        PLAYLIST_VERIFY_MODEL(*model);
    }
    // One clip: only the modes.
    auto model = newBulkModel();
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applyPlaybackPreset(3, PlaylistPlaybackPreset::Shuffle));
    QCOMPARE(recorder.takeLines(), (QStringList{"itemChanged(6)", "itemSettingsChanged(6," + kPlayNext + ")"}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::shuffleIsAPermutationThatMoves()
{
    // The same model is used for all attempts, so each shuffle starts from the order the previous
    // one left.
    auto model = newBulkModel();
    plovis::test::appendTestClips(*model, 1, 7, 3);  // playlist 1: 1, 2, 3, 7, 8, 9
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QList<quint64> before = playlistItemIdsOf(*model, 1);
        PlaylistSignalRecorder recorder(model.get());
        QVERIFY(model->applyPlaybackPreset(1, PlaylistPlaybackPreset::Shuffle));
        const QList<quint64> after = playlistItemIdsOf(*model, 1);
        // Can be demanded of every attempt, because a draw that happens to reproduce the old order
        // is rotated by one place.
        QVERIFY(after != before);
        // Sorted copies are compared to show that no clip was lost or doubled; the originals are
        // still needed for replaying the moves.
        QList<quint64> sortedBefore = before;
        QList<quint64> sortedAfter = after;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(sortedAfter.begin(), sortedAfter.end());
        QCOMPARE(sortedAfter, sortedBefore);
        // The moves announced lead a view from the old order to the new one.
        QCOMPARE(replayMoves(before, recorder.takeLines()), after);
        PLAYLIST_VERIFY_MODEL(*model);
    }
}

void TestBulkUndo::shuffleDrawsFromTheEnd()
{
    // With a fixed seed the draws follow j = (r * (i + 1)) >> 32 from i = size - 1 down to 1.
    QRandomGenerator expected(7);
    // Works out the expected order independently of shuffledClipOrder. The product needs 64 bits,
    // and since r is below 2^32, j never exceeds i. With i = 4 and r = 2147483648, r * 5 is 2.5
    // times 2^32, so j = 2.
    QList<quint64> manual{1, 2, 3, 4, 5};
    for (qsizetype i = manual.size() - 1; i >= 1; --i)
        manual.swapItemsAt(i, static_cast<qsizetype>((quint64(expected.generate()) * quint64(i + 1)) >> 32));
    const QList<quint64> input{1, 2, 3, 4, 5};
    // A second generator with the same seed yields the same draws as the first, which the loop
    // above has already advanced.
    QRandomGenerator random(7);
    const QList<quint64> shuffled = shuffledClipOrder(input, random);
    // The input moved one place to the left, expected only if the draws for this seed leave the
    // list as it was.
    const QList<quint64> rotated{2, 3, 4, 5, 1};
    QCOMPARE(shuffled, manual == input ? rotated : manual);

    // Two clips: a draw of j = 1 keeps the order, which is then rotated; either way they swap.
    for (quint32 seed = 0; seed < 64; ++seed) {
        // With i = 1 the draw is the top bit of r: r = 1000000000 gives j = 0 and swaps, r =
        // 3000000000 gives j = 1 and leads to the rotation. Many seeds are tried so that the
        // result does not hang on one draw.
        QRandomGenerator twoClips(seed);
        QCOMPARE(shuffledClipOrder({10, 20}, twoClips), (QList<quint64>{20, 10}));
    }
    QRandomGenerator one(1);
    // A single clip has no draw and rotates onto itself, so it comes back as it went in.
    QCOMPARE(shuffledClipOrder({10}, one), QList<quint64>{10});
}

void TestBulkUndo::presetAgainCapturesNothing()
{
    auto model = newBulkModel();
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::PlayOnce)));
    // The capture follows the preset, so its availability signal comes after all the settings
    // signals.
    QCOMPARE(recorder.takeLines().last(), QStringLiteral("bulkUndoAvailableChanged(true)"));
    const std::optional<BulkUndoSnapshot> snapshot = Access::bulkUndo(*model);
    QVERIFY(snapshot);
    // Three changes that differ in the start and end modes only.
    QCOMPARE(snapshot->settingsChanges.size(), 3);
    // Putting the old two modes into a copy of the new settings must give the old settings
    // exactly. A difference in any further field would fail here.
    for (const BulkUndoSettingsChange& change : snapshot->settingsChanges) {
        PlaylistItemSettings after = change.after;
        after.startMode = change.before.startMode;
        after.endMode = change.before.endMode;
        QCOMPARE(after, change.before);
        QCOMPARE(change.after.startMode, PlaylistStartMode::Play);
    }
    QVERIFY(!snapshot->deletedPlaylist);
    QVERIFY(snapshot->removedItems.isEmpty());
    QVERIFY(snapshot->orderChanges.isEmpty());

    // The preset succeeds again, so runBulk does call the capture, this time with a document equal
    // to the model. Such a capture must neither signal nor replace the record, or the operator
    // would lose the undo of the first run.
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::PlayOnce)));
    QCOMPARE(recorder.takeLines(), QStringList());
    QCOMPARE(Access::bulkUndo(*model), snapshot);  // the earlier record stays available
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::clearAddThenUndo()
{
    auto model = newBulkModel();
    setGoto(*model, 6, 2);  // a clip of another playlist jumps into the cleared one
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(runBulk(*model, 1, clearing(1)));
    // The jump of clip 6 is cleared just before its target, clip 2, is removed. Its end mode stays
    // Goto but the target is gone, hence the text without gotoTargetItemId.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemRemoved(1,0)", "countChanged(2)", "itemChanged(6)",
                          "itemSettingsChanged(6,{endMode=goto})", "itemRemoved(2,0)", "countChanged(1)",
                          "itemRemoved(3,0)", "countChanged(0)", "bulkUndoAvailableChanged(true)"}));
    // The copy goes to the top of the cleared playlist under a new id. Ids 1 to 3 are not given
    // out again, which lets the undo bring the old clips back under them.
    QCOMPARE(model->copyItemToPlaylist(4, 1, 0), Q_UINT64_C(7));
    recorder.clear();

    // Both outputs start with the opposite of what is expected, so the checks below prove that the
    // undo writes them.
    QString error = QStringLiteral("stale");
    bool kept = true;
    QVERIFY(model->undoBulkOperation(&error, &kept));
    QCOMPARE(error, QString());
    // An added clip does not count as a kept later change, because no recorded value had to be
    // skipped for it.
    QVERIFY(!kept);
    // The count is announced once, after all clips are back, and not per clip as during the clear.
    // Clip 6 regains its target because its settings were still as the clear had left them. The
    // media check is requested since clips returned.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemAdded(1)", "itemAdded(2)", "itemAdded(3)", "itemChanged(6)",
                          "itemSettingsChanged(6,{endMode=goto,gotoTargetItemId=2})", "countChanged(4)",
                          "bulkUndoAvailableChanged(false)", "mediaAvailabilityCheckRequested()"}));
    // The removed clips come back at the top in their old order; the added clip follows.
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{1, 2, 3, 7}));
    QVERIFY(!model->isBulkUndoAvailable());
    PLAYLIST_VERIFY_MODEL(*model);
    // Offline until the requested check has found their files.
    QVERIFY(model->isItemOffline(1) && model->isItemOffline(2) && model->isItemOffline(3));
    QVERIFY(!model->isItemOffline(7));
    // The check runs asynchronously; QTRY_VERIFY keeps the event loop going until the condition
    // holds or its time runs out.
    QTRY_VERIFY(!model->isItemOffline(1) && !model->isItemOffline(2) && !model->isItemOffline(3));
    PLAYLIST_VERIFY_MODEL(*model);
}

// A clear that stopped after two of three clips: both come back into their old places, ahead
// of the clip that stayed, and nothing counts as a later change.
void TestBulkUndo::clearStoppedPartWayThenUndo()
{
    auto model = newBulkModel();
    const PlaylistDocument before = model->toDocument();
    QVERIFY(model->removeItem(1));
    QVERIFY(model->removeItem(2));
    // Captures directly, because runBulk skips the capture when its operation fails and this case
    // needs a record of the partial clear.
    model->captureBulkUndo(before, 1);
    QVERIFY(model->isBulkUndoAvailable());
    bool kept = true;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(!kept);
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{1, 2, 3}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::deletePlaylistThenUndo()
{
    auto model = newBulkModel();
    // An empty playlist behind the deleted one makes its position matter: playlist 3 has to return
    // at index 2 and not simply at the end.
    Access::appendPlaylist(*model, testHeader(4));
    setGoto(*model, 1, 6);
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(runBulk(*model, 3, deleting(3)));
    // No countChanged appears, as the active playlist 1 keeps its three clips. The jump of clip 1
    // is cleared before its target goes.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemChanged(1)", "itemSettingsChanged(1,{endMode=goto})", "itemRemoved(6,0)",
                          "playlistRemoved(3)", "bulkUndoAvailableChanged(true)"}));
    const std::optional<BulkUndoSnapshot> snapshot = Access::bulkUndo(*model);
    QVERIFY(snapshot && snapshot->deletedPlaylist);
    QCOMPARE(*snapshot->deletedPlaylist, testHeader(3));
    QCOMPARE(snapshot->deletedPlaylistIndex, 2);
    QCOMPARE(snapshot->removedItems.size(), 1);
    QCOMPARE(snapshot->removedItems.first().id, Q_UINT64_C(6));
    // The entry gives the playlist number, the order before and the order after, here {6} and an
    // empty list.
    QCOMPARE(snapshot->orderChanges, (QList<BulkUndoOrderChange>{{3, {6}, {}}}));

    QVERIFY(model->undoBulkOperation());
    // The playlist is announced before its clip, and the jump to clip 6 is restored only once that
    // clip exists again. countChanged carries the count of the active playlist, here 3, although
    // it did not change.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"playlistAdded(3)", "itemAdded(6)", "itemChanged(1)",
                          "itemSettingsChanged(1,{endMode=goto,gotoTargetItemId=6})", "countChanged(3)",
                          "bulkUndoAvailableChanged(false)", "mediaAvailabilityCheckRequested()"}));
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(model->playlistName(3), QStringLiteral("P3"));
    QCOMPARE(playlistItemIdsOf(*model, 3), QList<quint64>{6});
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::deletedPlaylistReturnsBeforeDedicatedOnes()
{
    // Playlists 1, 2 (empty), 3, library 9: delete 3 (index 2), then remove 2; index 2 now lies
    // behind the library, so the playlist returns as the last regular one.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 1);
    Access::appendPlaylist(*model, testHeader(2));
    Access::appendPlaylist(*model, testHeader(3));
    plovis::test::appendTestClips(*model, 3, 2, 1);
    Access::appendPlaylist(*model, testHeader(9, true));
    QVERIFY(runBulk(*model, 3, deleting(3)));
    // Leaves {1, 9}. The stored index 2 would put playlist 3 behind the library; the undo places
    // it at index 1 instead, giving {1, 3, 9}. The removal itself does not discard the record.
    QVERIFY(model->removePlaylist(2));
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->undoBulkOperation());
    QCOMPARE(recorder.takeLines(),
             (QStringList{"playlistAdded(3)", "itemAdded(2)", "countChanged(1)",
                          "bulkUndoAvailableChanged(false)", "mediaAvailabilityCheckRequested()"}));
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 3, 9}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::deletedNumberTakenRefusesUndo()
{
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 3, deleting(3)));
    model->enableLibraryPlaylist();  // takes the highest number plus one: the deleted 3
    QVERIFY(model->isLibraryPlaylist(3));
    const PlaylistDocument before = model->toDocument();
    // Taken before the attempt, so that the checks below can show that a refused undo changes
    // neither the playlists nor the record.
    const std::optional<BulkUndoSnapshot> snapshot = Access::bulkUndo(*model);
    PlaylistSignalRecorder recorder(model.get());
    QString error;
    bool kept = true;
    QVERIFY(!model->undoBulkOperation(&error, &kept));
    QCOMPARE(error, QStringLiteral("The deleted playlist number is already in use."));
    QVERIFY(!kept);
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(model->toDocument(), before);
    QCOMPARE(Access::bulkUndo(*model), snapshot);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::createdPlaylistSkipsDeletedNumber()
{
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 3, deleting(3)));
    // The highest number left is 2, yet the new playlist gets 4: the record keeps 3 reserved so
    // that the undo can still use it.
    QCOMPARE(model->createPlaylist(), 4);
    QVERIFY(model->undoBulkOperation());
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(playlistItemIdsOf(*model, 3), QList<quint64>{6});
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoKeepsLaterEndMode()
{
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::RepeatAll)));
    PlaylistItemSettings settings = model->item(2)->settings;
    settings.endMode = PlaylistEndMode::Stop;
    QVERIFY(model->setItemSettings(2, settings));
    PlaylistSignalRecorder recorder(model.get());
    bool kept = false;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(kept);
    // Settings are taken back field by field. For clip 2 the start mode still equals what the
    // preset wrote and returns to Pause; the end mode is Stop instead of the recorded Next and is
    // kept. No media check is requested, as no clip was added.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemChanged(1)", "itemSettingsChanged(1,{})", "itemChanged(2)",
                          "itemSettingsChanged(2,{endMode=stop})", "itemChanged(3)", "itemSettingsChanged(3,{})",
                          "bulkUndoAvailableChanged(false)"}));
    using E = PlaylistEndMode;
    QCOMPARE(endModesOf(*model, 1), (QList<E>{E::Pause, E::Stop, E::Pause}));
    // This list constructor takes a size and a value, so round brackets are needed: three times
    // Pause.
    QCOMPARE(startModesOf(*model, 1), QList<PlaylistStartMode>(3, PlaylistStartMode::Pause));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoKeepsLaterMove()
{
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::Shuffle)));
    // Takes whichever clip the shuffle put on top, so the test does not depend on the draw. The
    // order now differs from the recorded one, and the undo has to leave it alone.
    QVERIFY(model->moveItem(model->itemIdAt(1, 0), 2));
    const QList<quint64> operatorOrder = playlistItemIdsOf(*model, 1);
    PlaylistSignalRecorder recorder(model.get());
    bool kept = false;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(kept);
    QCOMPARE(playlistItemIdsOf(*model, 1), operatorOrder);
    // No itemMoved line is expected. The settings still go back, announced in the original clip
    // order 1, 2, 3 whatever the present order is.
    QStringList expected;
    for (quint64 id : {1, 2, 3})
        expected << QStringLiteral("itemChanged(%1)").arg(id) << QStringLiteral("itemSettingsChanged(%1,{})").arg(id);
    expected << "bulkUndoAvailableChanged(false)";
    QCOMPARE(recorder.takeLines(), expected);
    QCOMPARE(startModesOf(*model, 1), QList<PlaylistStartMode>(3, PlaylistStartMode::Pause));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoAfterShuffleRestoresOrder()
{
    auto model = newBulkModel();
    // Adds clips 7 to 10, seven in all, so that undoing the shuffle generally takes several moves.
    plovis::test::appendTestClips(*model, 1, 7, 4);
    const QList<quint64> original = playlistItemIdsOf(*model, 1);
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::Shuffle)));
    const QList<quint64> shuffled = playlistItemIdsOf(*model, 1);
    PlaylistSignalRecorder recorder(model.get());
    bool kept = true;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(!kept);
    QCOMPARE(playlistItemIdsOf(*model, 1), original);
    const QStringList lines = recorder.takeLines();
    QCOMPARE(replayMoves(shuffled, lines), original);
    // Moves first, then the settings, then the undo entry goes off.
    QVERIFY(lines.first().startsWith(QLatin1String("itemMoved(")));
    QCOMPARE(lines.last(), QStringLiteral("bulkUndoAvailableChanged(false)"));
    // One settings line for each of the seven clips, since the preset changed the modes of all of
    // them.
    QCOMPARE(lines.filter(QStringLiteral("itemSettingsChanged(")).size(), original.size());
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoOnceOnly()
{
    auto model = newBulkModel();
    QString error;
    bool kept = true;
    // With no record the undo fails, gives its reason and also resets the kept flag.
    QVERIFY(!model->undoBulkOperation(&error, &kept));
    QCOMPARE(error, QStringLiteral("There is no playlist bulk operation to undo."));
    QVERIFY(!kept);
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::PlayOnce)));
    QVERIFY(model->undoBulkOperation(&error));
    PlaylistSignalRecorder recorder(model.get());
    // A successful undo uses up the record, so a second call fails like the first one on a fresh
    // model, and without a signal.
    QVERIFY(!model->undoBulkOperation(&error));
    QCOMPARE(error, QStringLiteral("There is no playlist bulk operation to undo."));
    QCOMPARE(recorder.lines(), QStringList());
    PLAYLIST_VERIFY_MODEL(*model);
}

// The edits are made after the operation and before its undo. Clips 4 and 5 are in playlist 2
// while the operation touched playlist 1: the ON AIR and analysis conditions apply to the whole
// model. A cue or EDIT clip does not stand in the way.
void TestBulkUndo::undoRefusals_data()
{
    QTest::addColumn<ModelEdit>("edit");
    QTest::addColumn<bool>("result");
    QTest::newRow("ON AIR") << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(4); }) << false;
    QTest::newRow("DSK") << ModelEdit([](PlaylistModel& m) { m.setDskItem(1); }) << false;
    QTest::newRow("pending analysis") << ModelEdit([](PlaylistModel& m) { Access::setAnalysisState(m, 5, {}); })
                                      << false;
    QTest::newRow("only a cue clip")
        << ModelEdit([](PlaylistModel& m) { m.setCueState(2, PlaylistCueState::Ready, QString()); }) << true;
    QTest::newRow("only an EDIT clip") << ModelEdit([](PlaylistModel& m) { m.setEditItem(1); }) << true;
}

void TestBulkUndo::undoRefusals()
{
    QFETCH(ModelEdit, edit);
    QFETCH(bool, result);
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::RepeatAll)));
    edit(*model);
    // Taken after the edit, so the comparison below covers the undo alone.
    const PlaylistDocument before = model->toDocument();
    PlaylistSignalRecorder recorder(model.get());
    QString error;
    QCOMPARE(model->undoBulkOperation(&error), result);
    if (!result) {
        QCOMPARE(error, QStringLiteral("Stop playout and wait for media imports before undoing."));
        QCOMPARE(recorder.lines(), QStringList());
        QCOMPARE(model->toDocument(), before);
        // The record must outlive the refusal, so that the undo can be tried again once playout
        // has stopped or the import is done.
        QVERIFY(model->isBulkUndoAvailable());
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(endModesOf(*model, 1), QList<PlaylistEndMode>(3, PlaylistEndMode::Pause));
    }
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoDropsDanglingRestoredTarget()
{
    // A cleared clip jumped to a clip of another playlist that is gone by the time of the undo:
    // it comes back without the jump, and the undo says it kept a later change.
    auto model = newBulkModel();
    setGoto(*model, 1, 6);
    QVERIFY(runBulk(*model, 1, clearing(1)));
    QVERIFY(model->removeItem(6));
    bool kept = false;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(kept);
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{1, 2, 3}));
    // Zero means no target. Restoring 6 would leave a jump to a clip that no longer exists.
    QCOMPARE(model->item(1)->settings.gotoTargetItemId, Q_UINT64_C(0));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoSkipsLockedClip()
{
    auto model = newBulkModel();
    QVERIFY(runBulk(*model, 1, preset(1, PlaylistPlaybackPreset::PlayOnce)));
    // Locked only after the capture, so the record still holds a change for clip 2. The undo
    // passes over that clip and restores the others, whereas a preset refuses the whole playlist
    // because of one locked clip.
    model->setItemSettingsLocked(2, true);
    bool kept = false;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(kept);
    QCOMPARE(model->item(2)->settings.startMode, PlaylistStartMode::Play);
    QCOMPARE(model->item(1)->settings.startMode, PlaylistStartMode::Pause);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestBulkUndo::undoRefusesInvalidResult()
{
    // A record whose removed clip no document may carry: the candidate check refuses it and the
    // model stays as it was, record included.
    auto model = newBulkModel();
    // The record is built by hand and set through the test access, because running an operation on
    // this model would not produce a clip with such settings.
    BulkUndoSnapshot snapshot;
    PlaylistItem broken = plovis::test::testClip(40, 3);
    broken.settings.repeatCount = 10000;
    snapshot.removedItems = {broken};
    // The order after, {6}, is what playlist 3 holds now, so the record does not look overtaken by
    // a later move and the undo gets as far as checking its result.
    snapshot.orderChanges = {{3, {40, 6}, {6}}};
    Access::setBulkUndo(*model, snapshot);
    const PlaylistDocument before = model->toDocument();
    PlaylistSignalRecorder recorder(model.get());
    QString error;
    QVERIFY(!model->undoBulkOperation(&error));
    QCOMPARE(error, QStringLiteral("Clip ID 40 contains invalid settings."));
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(model->toDocument(), before);
    QCOMPARE(Access::bulkUndo(*model), std::optional<BulkUndoSnapshot>(snapshot));
    PLAYLIST_VERIFY_MODEL(*model);
}

// The .moc include below is required because the Q_OBJECT class is defined in this source file and
// not in a header.
PLOVIS_TEST_GUILESS_MAIN(TestBulkUndo)
#include "tst_bulkundo.moc"
