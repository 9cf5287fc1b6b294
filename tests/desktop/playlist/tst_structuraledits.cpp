// Structural edits: copying, moving and removing clips, creating, moving and removing playlists,
// and the shape of the playlist order; each with its refusals and its exact signal sequence.

#include "playlist/playlistmodel.h"
#include "playlist/playlistorder.h"

#include "support/documentinvariants.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>
#include <limits>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::newModelWithPlaylists;
using plovis::test::playlistItemIdsOf;
using plovis::test::playlistOrderOf;
using plovis::test::testHeader;

namespace {

// Playlist 1 (active) with clips 1..4, playlist 2 with clips 5 and 6, playlist 3 empty,
// OUT2's playlist 7 and the library 8, both empty.
std::unique_ptr<PlaylistModel> newModel()
{
    // Clips go into playlist 1 before any header is appended, so the quiet model already has that
    // playlist. The helper's numbers are playlist, first id and count: 2, 5, 2 puts clips 5 and 6
    // into playlist 2. The highest id is then 6, and the copy rows rely on 7 being the next one;
    // another clip here would shift the ids they expect.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 4);
    Access::appendPlaylist(*model, testHeader(2));
    plovis::test::appendTestClips(*model, 2, 5, 2);
    // The append order gives 1, 2, 3, 7, 8: regular playlists first, then the aux output, then the
    // library. The expected orders further down start from exactly this list, and 8 being the
    // highest number is why a created playlist becomes 9.
    Access::appendPlaylist(*model, testHeader(3));
    Access::appendPlaylist(*model, testHeader(7, false, 2));
    Access::appendPlaylist(*model, testHeader(8, true));
    return model;
}

using ModelOp = std::function<bool(PlaylistModel&)>;
using ModelEdit = std::function<void(PlaylistModel&)>;

} // namespace

// Needed for QTest::addColumn and QFETCH to carry the std::function types. The macro specializes a
// Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ModelOp)
Q_DECLARE_METATYPE(ModelEdit)

class TestStructuralEdits : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and feeds it the rows of the slot with the same
    // name plus _data. The tests build their own model, so they do not depend on the order of
    // these declarations.
    void moveItems_data();
    void moveItems();
    void moveKeepsClipState();
    void copyItem_data();
    void copyItem();
    void copyCarriesDurationAndOffline();
    void createPlaylist_data();
    void createPlaylist();
    void movePlaylist_data();
    void movePlaylist();
    void normalizeOrder_data();
    void normalizeOrder();
    void removeItem_data();
    void removeItem();
    void removeItemClearsSideTables();
    void removeItemSurvivesReentrantSlot();
    void removeItemClearsEveryJumpBeforeSignals();
    void removePlaylist_data();
    void removePlaylist();

private:
    // Runs `op` on a fresh model, checks its result and signals, and the invariants.
    static void check(std::unique_ptr<PlaylistModel>& model, const ModelOp& op, bool result,
                      const QStringList& emitted)
    {
        // The recorder attaches here, after the caller's setup has run, so signals from the setup
        // never reach the expected list.
        PlaylistSignalRecorder recorder(model.get());
        // A failing QCOMPARE returns from this helper only. The calling test is marked as failed
        // but still goes on to its own comparisons, so those must cope with a model in an
        // unexpected state.
        QCOMPARE(op(*model), result);
        // The whole list is compared, so an extra, missing or reordered signal fails just as a
        // wrong argument does.
        QCOMPARE(recorder.takeLines(), emitted);
        PLAYLIST_VERIFY_MODEL(*model);
    }
};

// Two row conventions meet in these rows. moveItem takes the row the clip ends on, while
// moveItemToPlaylist takes an insertion row counted before the clip is taken out. Rows in calls
// and signals count from 0. Refused moves return false, emit nothing and leave both lists as they
// were.
void TestStructuralEdits::moveItems_data()
{
    QTest::addColumn<ModelOp>("op");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QList<quint64>>("playlist1");
    QTest::addColumn<QList<quint64>>("playlist2");

    const QList<quint64> p1{1, 2, 3, 4};
    const QList<quint64> p2{5, 6};
    // The typed parameters turn lambdas into ModelOp and braced lists into Qt containers, which
    // could not be streamed into a test row directly. The streaming order has to match the columns
    // above.
    const auto row = [](const char* name, ModelOp op, bool result, QStringList emitted,
                        QList<quint64> one, QList<quint64> two) {
        QTest::newRow(name) << op << result << emitted << one << two;
    };
    // The signal carries the clip id, the old row and the new row.
    row("by +1", [](PlaylistModel& m) { return m.moveItemBy(1, 1); }, true, {"itemMoved(1,0,1)"},
        {2, 1, 3, 4}, p2);
    row("by -1", [](PlaylistModel& m) { return m.moveItemBy(3, -1); }, true, {"itemMoved(3,2,1)"},
        {1, 3, 2, 4}, p2);
    // Row 2 exists, so this refusal comes from the size of the step and not from the target.
    row("by 2", [](PlaylistModel& m) { return m.moveItemBy(1, 2); }, false, {}, p1, p2);
    row("by 0", [](PlaylistModel& m) { return m.moveItemBy(1, 0); }, false, {}, p1, p2);
    row("by -1 on the first row", [](PlaylistModel& m) { return m.moveItemBy(1, -1); }, false, {}, p1, p2);
    row("by +1 on the last row", [](PlaylistModel& m) { return m.moveItemBy(4, 1); }, false, {}, p1, p2);
    row("by of an unknown clip", [](PlaylistModel& m) { return m.moveItemBy(40, 1); }, false, {}, p1, p2);
    // With four clips the last valid target is 3; 4 is refused below, although moveItemToPlaylist
    // accepts 4 as the insertion row at the end.
    row("to the end", [](PlaylistModel& m) { return m.moveItem(1, 3); }, true, {"itemMoved(1,0,3)"},
        {2, 3, 4, 1}, p2);
    row("to the front", [](PlaylistModel& m) { return m.moveItem(4, 0); }, true, {"itemMoved(4,3,0)"},
        {4, 1, 2, 3}, p2);
    // A move that changes nothing counts as a refusal here. movePlaylist differs: it returns true
    // for a playlist's own place.
    row("to its own row", [](PlaylistModel& m) { return m.moveItem(2, 1); }, false, {}, p1, p2);
    row("beyond the end", [](PlaylistModel& m) { return m.moveItem(2, 4); }, false, {}, p1, p2);
    row("to -1", [](PlaylistModel& m) { return m.moveItem(2, -1); }, false, {}, p1, p2);
    // Clip 2 stands on row 1 and is inserted before old row 3. Taking it out shifts the later rows
    // up by one, so it lands on 3 - 1 = 2, and the signal reports that final row.
    row("own playlist, later row", [](PlaylistModel& m) { return m.moveItemToPlaylist(2, 1, 3); }, true,
        {"itemMoved(2,1,2)"}, {1, 3, 2, 4}, p2);
    // Moving towards the front needs no correction, because the removed clip stood behind the
    // insertion row.
    row("own playlist, earlier row", [](PlaylistModel& m) { return m.moveItemToPlaylist(3, 1, 0); }, true,
        {"itemMoved(3,2,0)"}, {3, 1, 2, 4}, p2);
    row("own playlist, the end", [](PlaylistModel& m) { return m.moveItemToPlaylist(1, 1, 4); }, true,
        {"itemMoved(1,0,3)"}, {2, 3, 4, 1}, p2);
    // Insertion row 2 is directly behind clip 2 on row 1. After the shift it would land on 2 - 1 =
    // 1, its own row, so nothing moves and the call returns false.
    row("own playlist, same place", [](PlaylistModel& m) { return m.moveItemToPlaylist(2, 1, 2); }, false,
        {}, p1, p2);
    // The arguments are clip, old playlist, old row, new playlist, new row. countChanged follows
    // with the new size of the active playlist, here 4 - 1 = 3.
    row("out of the active playlist", [](PlaylistModel& m) { return m.moveItemToPlaylist(2, 2, 1); }, true,
        {"itemMovedToPlaylist(2,1,1,2,1)", "countChanged(3)"}, {1, 3, 4}, {5, 2, 6});
    row("into the active playlist", [](PlaylistModel& m) { return m.moveItemToPlaylist(6, 1, 0); }, true,
        {"itemMovedToPlaylist(6,2,1,1,0)", "countChanged(5)"}, {6, 1, 2, 3, 4}, {5});
    // Row 2 equals the size of playlist 2 and therefore appends. No shift applies, since the clip
    // leaves a different playlist; the next row shows that 3 is already too far.
    row("appended", [](PlaylistModel& m) { return m.moveItemToPlaylist(1, 2, 2); }, true,
        {"itemMovedToPlaylist(1,1,0,2,2)", "countChanged(3)"}, {2, 3, 4}, {5, 6, 1});
    row("one beyond the end", [](PlaylistModel& m) { return m.moveItemToPlaylist(1, 2, 3); }, false, {},
        p1, p2);
    // Neither playlist is active, so no countChanged may appear.
    row("between inactive playlists", [](PlaylistModel& m) { return m.moveItemToPlaylist(5, 3, 0); }, true,
        {"itemMovedToPlaylist(5,2,0,3,0)"}, p1, {6});
    // Playlists tied to an output accept clips like regular ones, even though they can be neither
    // reordered nor removed.
    row("into a dedicated playlist", [](PlaylistModel& m) { return m.moveItemToPlaylist(5, 7, 0); }, true,
        {"itemMovedToPlaylist(5,2,0,7,0)"}, p1, {6});
    row("to a missing playlist", [](PlaylistModel& m) { return m.moveItemToPlaylist(1, 9, 0); }, false, {},
        p1, p2);
    row("to a negative row", [](PlaylistModel& m) { return m.moveItemToPlaylist(1, 2, -1); }, false, {},
        p1, p2);
    row("an unknown clip", [](PlaylistModel& m) { return m.moveItemToPlaylist(99, 2, 0); }, false, {},
        p1, p2);
}

void TestStructuralEdits::moveItems()
{
    QFETCH(ModelOp, op);
    QFETCH(bool, result);
    QFETCH(QStringList, emitted);
    QFETCH(QList<quint64>, playlist1);
    QFETCH(QList<quint64>, playlist2);
    auto model = newModel();
    check(model, op, result, emitted);
    QCOMPARE(playlistItemIdsOf(*model, 1), playlist1);
    QCOMPARE(playlistItemIdsOf(*model, 2), playlist2);
}

// A move to another playlist may change the clip's playlist number and row and nothing else,
// neither in the record itself nor in the state the model keeps for its id.
void TestStructuralEdits::moveKeepsClipState()
{
    auto model = newModel();
    Access::items(*model)[2].rowItem = 6;
    Access::items(*model)[2].settings.endMode = PlaylistEndMode::Repeat;
    Access::setAnalysisState(*model, 2, {1, 300});
    Access::setOffline(*model, 2, true);
    // Copied by value before the move, so it keeps the old field values for the comparison below.
    const PlaylistItem before = *model->item(2);
    QVERIFY(model->moveItemToPlaylist(2, 3, 0));
    PlaylistItem after = *model->item(2);
    QCOMPARE(after.playlistNumber, 3);
    // The row stored in a clip counts from 1, unlike the row passed to the move: insertion row 0
    // becomes 1.
    QCOMPARE(after.row, 1);
    // Putting back the two fields that are meant to differ allows one comparison of the whole
    // record, which catches a loss in any field its equality covers.
    after.playlistNumber = before.playlistNumber;
    after.row = before.row;
    QCOMPARE(after, before);
    // Analysis state and offline mark are asked from the model by id and are not part of the
    // comparison above. The analysis also does not block the move, whereas it does block a copy.
    QVERIFY(model->isItemAnalyzing(2));
    QVERIFY(model->isItemOffline(2));
    PLAYLIST_VERIFY_MODEL(*model);
}

// The result column holds the id of the new clip, with 0 for a refusal. A refused copy emits
// nothing and leaves the target playlist as it was.
void TestStructuralEdits::copyItem_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<quint64>("source");
    QTest::addColumn<int>("playlistNumber");
    QTest::addColumn<int>("row");
    QTest::addColumn<quint64>("result");
    QTest::addColumn<QStringList>("emitted");

    const ModelEdit none = [](PlaylistModel&) {};
    // itemAdded comes first, then itemCopiedToPlaylist with source, new clip, playlist and row,
    // and countChanged last. The last one appears only where the copy lands in the active
    // playlist, as the rows below show.
    QTest::newRow("append to the active playlist") << none << quint64(2) << 1 << 4 << quint64(7)
        << QStringList{"itemAdded(7)", "itemCopiedToPlaylist(2,7,1,4)", "countChanged(5)"};
    QTest::newRow("insert at the front") << none << quint64(2) << 1 << 0 << quint64(7)
        << QStringList{"itemAdded(7)", "itemCopiedToPlaylist(2,7,1,0)", "countChanged(5)"};
    QTest::newRow("into another playlist") << none << quint64(1) << 2 << 1 << quint64(7)
        << QStringList{"itemAdded(7)", "itemCopiedToPlaylist(1,7,2,1)"};
    QTest::newRow("into the library") << none << quint64(1) << 8 << 0 << quint64(7)
        << QStringList{"itemAdded(7)", "itemCopiedToPlaylist(1,7,8,0)"};
    // Playlist 2 holds two clips, so 2 would be the last insertion row allowed.
    QTest::newRow("row beyond the end") << none << quint64(1) << 2 << 3 << quint64(0) << QStringList{};
    QTest::newRow("negative row") << none << quint64(1) << 2 << -1 << quint64(0) << QStringList{};
    QTest::newRow("missing playlist") << none << quint64(1) << 4 << 0 << quint64(0) << QStringList{};
    QTest::newRow("unknown source") << none << quint64(70) << 1 << 0 << quint64(0) << QStringList{};
    // An empty analysis state is enough to refuse the copy: what counts is that clip 1 has an
    // entry, not its progress.
    QTest::newRow("source under analysis")
        << ModelEdit([](PlaylistModel& m) { Access::setAnalysisState(m, 1, {}); }) << quint64(1) << 1 << 0
        << quint64(0) << QStringList{};
    // Going past the largest quint64 would wrap to 0, the value that stands for a refusal here and
    // for no target in a jump. The copy is refused instead.
    QTest::newRow("ID range exhausted")
        << ModelEdit([](PlaylistModel& m) { Access::setNextItemId(m, std::numeric_limits<quint64>::max()); })
        << quint64(1) << 1 << 0 << quint64(0) << QStringList{};
}

void TestStructuralEdits::copyItem()
{
    QFETCH(ModelEdit, setup);
    QFETCH(quint64, source);
    QFETCH(int, playlistNumber);
    QFETCH(int, row);
    QFETCH(quint64, result);
    QFETCH(QStringList, emitted);

    auto model = newModel();
    setup(*model);
    // Taken after the setup and before the call, as the base for both outcomes.
    const QList<quint64> before = playlistItemIdsOf(*model, playlistNumber);
    // The lambda compares the id itself and hands check a bool, so check expects true even for
    // refused copies. A wrong id therefore shows up as false against true.
    check(model, [&](PlaylistModel& m) { return m.copyItemToPlaylist(source, playlistNumber, row) == result; },
          true, emitted);
    // Stopping here matters: no clip has id 0, and the code below dereferences the looked-up clip
    // without a test.
    if (result == 0) {
        QCOMPARE(playlistItemIdsOf(*model, playlistNumber), before);
        return;
    }
    QList<quint64> expected = before;
    expected.insert(row, result);
    QCOMPARE(playlistItemIdsOf(*model, playlistNumber), expected);
    PlaylistItem copy = *model->item(result);
    // The stored row counts from 1, so a copy inserted at 0 must carry row 1.
    QCOMPARE(copy.row, row + 1);
    QCOMPARE(copy.playlistNumber, playlistNumber);
    copy.id = source;
    // The source is looked up again after the copy, because an insertion in front of it moves it.
    // Copying clip 2 to row 0 of its own playlist changes the source's row from 2 to 3.
    copy.row = model->item(source)->row;
    copy.playlistNumber = model->item(source)->playlistNumber;
    QCOMPARE(copy, *model->item(source));
}

// Row item, colour, known duration and offline mark go with the copy. The repeat pass and the
// settings lock stay with the source, so the copy starts at pass 0 and unlocked.
void TestStructuralEdits::copyCarriesDurationAndOffline()
{
    auto model = newModel();
    Access::items(*model)[3].rowItem = 5;
    Access::items(*model)[3].color = PlaylistItemColor::Yellow;
    Access::setKnownDuration(*model, 3, 9000);
    Access::setOffline(*model, 3, true);
    Access::setRepeatPass(*model, 3, 2);
    Access::setSettingsLocked(*model, 3, true);
    // Created after the state is seeded, so that only the signals of the copy are recorded.
    PlaylistSignalRecorder recorder(model.get());
    const quint64 copy = model->copyItemToPlaylist(3, 2, 0);
    QCOMPARE(copy, quint64(7));
    // The offline mark travels without an availability signal.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemAdded(7)", "itemCopiedToPlaylist(3,7,2,0)"}));
    QCOMPARE(Access::knownDuration(*model, copy), std::optional<qint64>(9000));
    QVERIFY(model->isItemOffline(copy));
    QCOMPARE(model->itemRepeatPass(copy), 0);
    QVERIFY(!model->isItemSettingsLocked(copy));
    QCOMPARE(model->item(copy)->rowItem, quint64(5));
    QCOMPARE(model->item(copy)->color, PlaylistItemColor::Yellow);
    // The copy went in at row 0 of playlist 2, which pushes clip 5 from row 1 to row 2.
    QCOMPARE(model->item(5)->row, 2);
    // One copy uses up exactly one id: 7 was given out, 8 is next.
    QCOMPARE(Access::nextItemId(*model), quint64(8));
    PLAYLIST_VERIFY_MODEL(*model);
}

// New numbers come from the highest one known plus one and not from the first gap: 4 is free in
// this model, yet the first row expects 9. The new playlist goes behind the last regular one.
void TestStructuralEdits::createPlaylist_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("before the dedicated ones") << ModelEdit([](PlaylistModel&) {}) << 9
                                               << QList<int>{1, 2, 3, 9, 7, 8};
    // The number in the undo record counts as taken although no playlist has it now, so the result
    // is 20 + 1 = 21. Reusing 20 would give two playlists the same number if the deleted one came
    // back.
    QTest::newRow("above a deleted playlist of the undo record") << ModelEdit([](PlaylistModel& m) {
        BulkUndoSnapshot snapshot;
        snapshot.deletedPlaylist = testHeader(20);
        Access::setBulkUndo(m, snapshot);
    }) << 21 << QList<int>{1, 2, 3, 21, 7, 8};
    // With the largest int in use there is no higher number, so the call returns 0 and leaves the
    // order alone, even though lower numbers are free.
    QTest::newRow("no number left") << ModelEdit([](PlaylistModel& m) {
        Access::appendPlaylist(m, testHeader(std::numeric_limits<int>::max()));
        // Keep the shape: the new regular playlist stands in front of the dedicated ones.
        Access::playlistOrder(m) = {1, 2, 3, std::numeric_limits<int>::max(), 7, 8};
    }) << 0 << QList<int>{1, 2, 3, std::numeric_limits<int>::max(), 7, 8};
}

void TestStructuralEdits::createPlaylist()
{
    QFETCH(ModelEdit, setup);
    QFETCH(int, result);
    QFETCH(QList<int>, order);
    auto model = newModel();
    setup(*model);
    // playlistAdded is the only signal expected; the insertion into the order is not announced
    // separately.
    const QStringList emitted = result ? QStringList{QStringLiteral("playlistAdded(%1)").arg(result)}
                                       : QStringList{};
    check(model, [&](PlaylistModel& m) { return m.createPlaylist() == result; }, true, emitted);
    QCOMPARE(playlistOrderOf(*model), order);
    // Creating a playlist does not make it active.
    QCOMPARE(model->activePlaylistNumber(), 1);
    if (result) {
        // playlistPosition counts from 1, hence the - 1 for the list index.
        const PlaylistInfo info = model->playlists().at(model->playlistPosition(result) - 1);
        QCOMPARE(info, (PlaylistInfo{result, QString(), false, false, 0}));
        QCOMPARE(model->itemCount(result), 0);
    }
}

// Result and changed are separate columns because a playlist moved to its own place succeeds
// without a signal. The position is the final index, counted from 0, and not an insertion point:
// moving 1 to position 2 gives 2, 3, 1.
void TestStructuralEdits::movePlaylist_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<int>>("order");
    const QList<int> unchanged{1, 2, 3, 7, 8};
    QTest::newRow("to the front") << 3 << 0 << true << true << QList<int>{3, 1, 2, 7, 8};
    QTest::newRow("to the last regular place") << 1 << 2 << true << true << QList<int>{2, 3, 1, 7, 8};
    QTest::newRow("to its own place") << 2 << 1 << true << false << unchanged;
    // The three regular playlists occupy positions 0 to 2. Position 3 belongs to playlist 7, so a
    // regular playlist may not go there.
    QTest::newRow("onto the first dedicated place") << 1 << 3 << false << false << unchanged;
    QTest::newRow("behind the dedicated ones") << 1 << 4 << false << false << unchanged;
    QTest::newRow("negative") << 1 << -1 << false << false << unchanged;
    // Dedicated playlists keep their place even when the target position itself would be valid for
    // a regular one.
    QTest::newRow("a dedicated playlist") << 7 << 0 << false << false << unchanged;
    QTest::newRow("the library") << 8 << 0 << false << false << unchanged;
    QTest::newRow("unknown") << 5 << 0 << false << false << unchanged;
}

void TestStructuralEdits::movePlaylist()
{
    QFETCH(int, number);
    QFETCH(int, position);
    QFETCH(bool, result);
    QFETCH(bool, changed);
    QFETCH(QList<int>, order);
    auto model = newModel();
    check(model, [&](PlaylistModel& m) { return m.movePlaylist(number, position); }, result,
          changed ? QStringList{"playlistOrderChanged()"} : QStringList{});
    QCOMPARE(playlistOrderOf(*model), order);
}

// The rule under test puts regular playlists first in the order given, then the aux ones by rising
// output, then the libraries in the order given. Playlist numbers play no part in the sorting.
void TestStructuralEdits::normalizeOrder_data()
{
    QTest::addColumn<QList<PlaylistInfo>>("headers");  // in the order given
    QTest::addColumn<QList<int>>("order");             // afterwards
    QTest::addColumn<bool>("changed");

    const auto regular = [](int n) { return testHeader(n); };
    const auto library = [](int n) { return testHeader(n, true); };
    const auto aux = [](int n, int output) { return testHeader(n, false, output); };
    // Regular 1 and 2 come first; 5 on output 2 goes before 7 on output 3; library 4 moves from
    // the front to the end.
    QTest::newRow("mixed") << QList<PlaylistInfo>{library(4), regular(1), aux(7, 3), aux(5, 2), regular(2)}
                           << QList<int>{1, 2, 5, 7, 4} << true;
    // 3 stays in front of 1, since regular playlists are not sorted by number.
    QTest::newRow("already in shape") << QList<PlaylistInfo>{regular(3), regular(1), aux(5, 2), library(4)}
                                      << QList<int>{3, 1, 5, 4} << false;
    // Output 1 puts 5 ahead. 9 and 6 share output 2 and stay as given, so the sort by output has
    // to be stable.
    QTest::newRow("equal outputs keep their order")
        << QList<PlaylistInfo>{aux(9, 2), regular(1), aux(6, 2), aux(5, 1)} << QList<int>{1, 5, 9, 6} << true;
    QTest::newRow("every library playlist is kept, last, in order")
        << QList<PlaylistInfo>{library(8), regular(1), library(3), aux(2, 2), library(6)}
        << QList<int>{1, 2, 8, 3, 6} << true;
    QTest::newRow("library flag wins over an aux output")
        << QList<PlaylistInfo>{testHeader(2, true, 3), regular(1), aux(3, 3)} << QList<int>{1, 3, 2} << true;
    // An output of -1 does not make a playlist dedicated, so 3 moves in front of 2, which is on
    // output 2.
    QTest::newRow("negative aux output is regular")
        << QList<PlaylistInfo>{aux(2, 2), aux(3, -1)} << QList<int>{3, 2} << true;
}

void TestStructuralEdits::normalizeOrder()
{
    QFETCH(QList<PlaylistInfo>, headers);
    QFETCH(QList<int>, order);
    QFETCH(bool, changed);

    // The first entry of the expected order becomes the active playlist. In these rows it is a
    // regular one.
    auto model = newModelWithPlaylists(headers, order.first());
    PLAYLIST_VERIFY_INVARIANTS(*model);

    PlaylistSignalRecorder recorder(model.get());
    // The return value tells whether the order changed.
    QCOMPARE(model->normalizePlaylistOrder(), changed);
    QCOMPARE(playlistOrderOf(*model), order);
    // A second run finds nothing to do, so normalizing is idempotent.
    QVERIFY(!model->normalizePlaylistOrder());
    // No signal comes from either call, even where the first one changed the order. Code that
    // relies on playlistOrderChanged will not notice this change.
    QVERIFY(recorder.lines().isEmpty());
    PLAYLIST_VERIFY_MODEL(*model);
    // The first library playlist of the order is the one the model answers for.
    const qsizetype firstLibrary = std::find_if(headers.cbegin(), headers.cend(),
                                                [](const PlaylistInfo& h) { return h.library; })
        - headers.cbegin();
    // Without a library find_if returns the end, so the index equals the list size and the
    // expected number is 0.
    QCOMPARE(model->libraryPlaylistNumber(), firstLibrary < headers.size() ? headers.at(firstLibrary).number : 0);

    // The pure rule gives the same answer, also for a number without a header (regular).
    QHash<int, PlaylistInfo> byNumber;
    for (const PlaylistInfo& header : headers)
        byNumber.insert(header.number, header);
    QList<int> given;
    for (const PlaylistInfo& header : headers)
        given << header.number;
    // Headers are looked up by number here, so the function needs just the order and the map, and
    // no model.
    QCOMPARE(normalizedPlaylistOrder(given, byNumber), order);
    given.append(99);
    QList<int> withHeaderless = order;
    // 99 was given last and counts as regular, so it belongs behind the other regular playlists,
    // at the first dedicated index. For the "mixed" row that makes 1, 2, 99, 5, 7, 4.
    withHeaderless.insert(firstDedicatedPlaylistIndex(order, byNumber), 99);
    QCOMPARE(normalizedPlaylistOrder(given, byNumber), withHeaderless);
}

// Being on air blocks a removal, while the cue, DSK and edit roles and jumps to the clip are
// cleared. The signals for the cleared references come before itemRemoved, which carries the clip
// id and its old row counted from 0.
void TestStructuralEdits::removeItem_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("emitted");

    const ModelEdit none = [](PlaylistModel&) {};
    QTest::newRow("plain") << none << quint64(2) << true
                           << QStringList{"itemRemoved(2,1)", "countChanged(3)"};
    QTest::newRow("outside the active playlist") << none << quint64(5) << true
                                                 << QStringList{"itemRemoved(5,0)"};
    QTest::newRow("unknown") << none << quint64(50) << false << QStringList{};
    QTest::newRow("on air") << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(2); }) << quint64(2) << false
                            << QStringList{};
    QTest::newRow("cue") << ModelEdit([](PlaylistModel& m) {
        m.setCueState(2, PlaylistCueState::Ready, QStringLiteral("ready"));
    }) << quint64(2) << true << QStringList{"cueStateChanged(2,0)", "itemRemoved(2,1)", "countChanged(3)"};
    QTest::newRow("dsk") << ModelEdit([](PlaylistModel& m) { m.setDskItem(5); }) << quint64(5) << true
                         << QStringList{"dskStateChanged(5,0)", "itemRemoved(5,0)"};
    QTest::newRow("edit") << ModelEdit([](PlaylistModel& m) { m.setEditItem(4); }) << quint64(4) << true
                          << QStringList{"editStateChanged(4,0)", "itemRemoved(4,3)", "countChanged(3)"};
    // Clip 6 gets its jump first, yet clip 1 is announced first, so the signals do not follow the
    // order in which the jumps were set. The end mode stays goto; only the target is cleared.
    QTest::newRow("goto target of two clips") << ModelEdit([](PlaylistModel& m) {
        for (quint64 id : {6, 1}) {
            PlaylistItemSettings s;
            s.endMode = PlaylistEndMode::Goto;
            s.gotoTargetItemId = 3;
            QVERIFY(m.setItemSettings(id, s));
        }
    }) << quint64(3) << true
       << QStringList{"itemChanged(1)", "itemSettingsChanged(1,{endMode=goto})", "itemChanged(6)",
                      "itemSettingsChanged(6,{endMode=goto})", "itemRemoved(3,2)", "countChanged(3)"};
    // Fixes the full sequence: jumps, cue, DSK, edit, removal, count. Clip 5 has a target without
    // the Goto end mode, and it is cleared all the same. Another clip being on air does not stop
    // the removal.
    QTest::newRow("every reference at once") << ModelEdit([](PlaylistModel& m) {
        PlaylistItemSettings s;
        s.gotoTargetItemId = 3;
        QVERIFY(m.setItemSettings(5, s));
        m.setCueState(3, PlaylistCueState::Preparing, QString());
        m.setDskItem(3);
        m.setEditItem(3);
        m.setOnAirItem(1);
    }) << quint64(3) << true
       << QStringList{"itemChanged(5)", "itemSettingsChanged(5,{})", "cueStateChanged(3,0)",
                      "dskStateChanged(3,0)", "editStateChanged(3,0)", "itemRemoved(3,2)", "countChanged(3)"};
}

void TestStructuralEdits::removeItem()
{
    QFETCH(ModelEdit, setup);
    QFETCH(quint64, itemId);
    QFETCH(bool, result);
    QFETCH(QStringList, emitted);
    auto model = newModel();
    setup(*model);
    // Checking the model before the removal separates a broken setup from a broken removal.
    PLAYLIST_VERIFY_MODEL(*model);
    // Read before the call, because a removed clip can no longer name its playlist. An unknown
    // clip gives 0.
    const int playlistNumber = model->item(itemId) ? model->item(itemId)->playlistNumber : 0;
    QList<quint64> expected = playlistItemIdsOf(*model, playlistNumber);
    check(model, [&](PlaylistModel& m) { return m.removeItem(itemId); }, result, emitted);
    if (result)
        expected.removeOne(itemId);
    QCOMPARE(playlistItemIdsOf(*model, playlistNumber), expected);
    // The clip must still exist after a refusal, except for id 50, which was never in the model.
    QCOMPARE(model->item(itemId).has_value(), !result && itemId != 50);
    if (result) {
        QVERIFY(model->cueItemId() != itemId && model->dskItemId() != itemId && model->editItemId() != itemId);
        // No remaining clip in any playlist may still jump to the removed one.
        for (quint64 id : Access::items(*model).keys())
            QVERIFY(model->item(id)->settings.gotoTargetItemId != itemId);
    }
}

// State kept under the clip's id must go with the clip, or it would remain for an id without a
// record.
void TestStructuralEdits::removeItemClearsSideTables()
{
    auto model = newModel();
    Access::setKnownDuration(*model, 2, 5000);
    Access::setRepeatPass(*model, 2, 4);
    Access::setAnalysisState(*model, 2, {1, 10});
    Access::setOffline(*model, 2, true);
    Access::setSettingsLocked(*model, 2, true);
    Access::items(*model)[5].rowItem = 2;
    // A running analysis and a settings lock do not prevent the removal.
    QVERIFY(model->removeItem(2));
    QVERIFY(!model->isItemAnalyzing(2));
    QVERIFY(!model->isItemOffline(2));
    QVERIFY(!Access::knownDuration(*model, 2));
    QCOMPARE(model->itemRepeatPass(2), 0);
    // Left alone: row item references and the lock set.
    QCOMPARE(model->item(5)->rowItem, quint64(2));
    QVERIFY(Access::settingsLockedItems(*model).contains(2));
    // The rows behind the gap close up: clip 3 goes from 3 to 2 and clip 4 from 4 to 3.
    QCOMPARE(model->item(3)->row, 2);
    QCOMPARE(model->item(4)->row, 3);
    PLAYLIST_VERIFY_MODEL(*model);
}

// A receiver of the first cleared jump removes the other jumper and adds clips (growing the
// table): the removal neither revives the removed jumper nor touches a stale record.
void TestStructuralEdits::removeItemSurvivesReentrantSlot()
{
    auto model = newModel();
    for (quint64 id : {6, 1}) {
        PlaylistItemSettings s;
        s.endMode = PlaylistEndMode::Goto;
        s.gotoTargetItemId = 3;
        QVERIFY(model->setItemSettings(id, s));
    }
    // Connected after the jumps are set, so the list holds only what the removal announces. The
    // settings are copied, as the referenced object need not outlive the signal.
    QList<PlaylistItemSettings> announced;
    QObject::connect(model.get(), &PlaylistModel::itemSettingsChanged, model.get(),
                     [&](quint64, const PlaylistItemSettings& settings) { announced.append(settings); });
    // itemChanged for clip 1 comes before the signals for clip 6, so this slot removes 6 while its
    // announcement is still outstanding. The test on the id keeps the slot from acting on other
    // clips.
    QObject::connect(model.get(), &PlaylistModel::itemChanged, model.get(), [&](quint64 id) {
        if (id != 1)
            return;
        QVERIFY(model->removeItem(6));
        for (int i = 0; i < 200; ++i)
            QVERIFY(model->addPendingItem(QStringLiteral("/media/grow.mov"), 2) != 0);
    });
    QVERIFY(model->removeItem(3));
    QVERIFY(!model->item(6).has_value());
    // Playlist 2 began with clips 5 and 6. Clip 6 is gone, which leaves 1, plus the 200 added
    // ones.
    QCOMPARE(model->itemCount(2), 1 + 200);
    QCOMPARE(model->item(1)->settings.gotoTargetItemId, quint64(0));
    // Clip 1 alone is announced; nothing may be sent for clip 6, which no longer exists by then.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first().gotoTargetItemId, quint64(0));
    QCOMPARE(announced.first().endMode, PlaylistEndMode::Goto);
    PLAYLIST_VERIFY_MODEL(*model);
}

// A receiver of the first cleared jump copies the other jumper: the copy must not carry a jump
// to the removed clip.
void TestStructuralEdits::removeItemClearsEveryJumpBeforeSignals()
{
    auto model = newModel();
    for (quint64 id : {6, 1}) {
        PlaylistItemSettings s;
        s.endMode = PlaylistEndMode::Goto;
        s.gotoTargetItemId = 3;
        QVERIFY(model->setItemSettings(id, s));
    }
    quint64 copy = 0;
    // Runs inside removeItem, before clip 6 has been announced. If jumps were cleared one at a
    // time, each followed by its signal, 6 would still point to clip 3 here and the copy would
    // inherit that target. The copy == 0 test limits the slot to one copy.
    QObject::connect(model.get(), &PlaylistModel::itemChanged, model.get(), [&](quint64 id) {
        if (id == 1 && copy == 0)
            copy = model->copyItemToPlaylist(6, 2, 0);
    });
    QVERIFY(model->removeItem(3));
    // Proves that the slot ran and the copy was accepted; otherwise the checks below would say
    // nothing about it.
    QVERIFY(copy != 0);
    QCOMPARE(model->item(copy)->settings.gotoTargetItemId, quint64(0));
    QCOMPARE(model->item(6)->settings.gotoTargetItemId, quint64(0));
    QCOMPARE(plovis::test::checkDocumentValid(model->toDocument()), QString());
    PLAYLIST_VERIFY_MODEL(*model);
}

// A playlist can go only if it is regular, empty and not the last regular one. The active one may
// be removed too, and then another regular playlist takes over first.
void TestStructuralEdits::removePlaylist_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<int>("active");

    const ModelEdit none = [](PlaylistModel&) {};
    // Clips 5 and 6 are removed so that playlist 2 is empty and can itself be deleted. The inner
    // lambda captures n by value because it runs later, when this call has long returned.
    const auto activate = [](int n) {
        return ModelEdit([n](PlaylistModel& m) {
            for (quint64 id : {5, 6})
                QVERIFY(m.removeItem(id));
            QVERIFY(m.setActivePlaylist(n));
        });
    };
    QTest::newRow("an empty playlist") << none << 3 << true << QStringList{"playlistRemoved(3)"} << 1;
    QTest::newRow("a playlist with clips") << none << 2 << false << QStringList{} << 1;
    QTest::newRow("the library") << none << 8 << false << QStringList{} << 1;
    QTest::newRow("an aux-output playlist") << none << 7 << false << QStringList{} << 1;
    QTest::newRow("a missing playlist") << none << 5 << false << QStringList{} << 1;
    // No regular playlist follows 3, so the one before it, 2, becomes active. The switch and the
    // new count are announced before playlistRemoved, so receivers never see a removed playlist as
    // the active one.
    QTest::newRow("the active last regular one") << activate(3) << 3 << true
        << QStringList{"activePlaylistChanged(3,2)", "countChanged(0)", "playlistRemoved(3)"} << 2;
    // Here a regular playlist follows, and 3 is chosen rather than 1 in front.
    QTest::newRow("the active middle one") << activate(2) << 2 << true
        << QStringList{"activePlaylistChanged(2,3)", "countChanged(0)", "playlistRemoved(2)"} << 3;
    // Playlist 1 is empty by now, yet it stays: 7 and 8 remain, but dedicated playlists do not
    // count as a replacement.
    QTest::newRow("the only regular one") << ModelEdit([](PlaylistModel& m) {
        for (quint64 id : {1, 2, 3, 4, 5, 6})
            QVERIFY(m.removeItem(id));
        QVERIFY(m.removePlaylist(2));
        QVERIFY(m.removePlaylist(3));
    }) << 1 << false << QStringList{} << 1;
}

void TestStructuralEdits::removePlaylist()
{
    QFETCH(ModelEdit, setup);
    QFETCH(int, number);
    QFETCH(bool, result);
    QFETCH(QStringList, emitted);
    QFETCH(int, active);
    auto model = newModel();
    setup(*model);
    // Read after the setup, since the last row already removes two playlists there.
    const QList<int> before = playlistOrderOf(*model);
    check(model, [&](PlaylistModel& m) { return m.removePlaylist(number); }, result, emitted);
    QCOMPARE(model->activePlaylistNumber(), active);
    QList<int> expected = before;
    if (result)
        expected.removeOne(number);
    QCOMPARE(playlistOrderOf(*model), expected);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class definition.
PLOVIS_TEST_GUILESS_MAIN(TestStructuralEdits)
#include "tst_structuraledits.moc"
