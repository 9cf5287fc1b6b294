// Dedicated playlists: the library playlist and the aux-output playlists of OUT2 and OUT3, their
// numbering, names and place in the order, and the active playlist kept off them.

#include "playlist/playlistmodel.h"
#include "playlist/playlistorder.h"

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
using plovis::test::playlistOrderOf;
using plovis::test::testHeader;

namespace {

// The highest number a playlist can have. A new playlist is numbered one above the highest in use,
// so a model that holds this one has no number left to give, and creation must give up rather than
// overflow.
constexpr int kMaxNumber = std::numeric_limits<int>::max();

// The three kinds of playlist differ in two fields: the second argument of testHeader marks the
// library, the third names the aux output, and a regular playlist has neither.
PlaylistInfo regular(int n) { return testHeader(n); }
PlaylistInfo library(int n) { return testHeader(n, true); }
PlaylistInfo aux(int n, int output) { return testHeader(n, false, output); }

// An undo record that holds nothing but one deleted playlist. Its number is all that the numbering
// rows need.
BulkUndoSnapshot deleting(int number)
{
    BulkUndoSnapshot snapshot;
    snapshot.deletedPlaylist = testHeader(number);
    return snapshot;
}

using ModelOp = std::function<void(PlaylistModel&)>;

} // namespace

// The data columns are stored as QVariant, so their types are made known to the meta-type system.
// The macro specializes a template of the global namespace and has to stand outside the anonymous
// one.
Q_DECLARE_METATYPE(ModelOp)
Q_DECLARE_METATYPE(std::optional<BulkUndoSnapshot>)

class TestDedicatedPlaylists : public QObject {
    Q_OBJECT

private slots:
    void libraryPlaylist_data();
    void libraryPlaylist();
    void enableTwiceMakesOne();
    void emptyOrderIsLeftAlone();
    void auxOutputPlaylist_data();
    void auxOutputPlaylist();
    void auxBetweenEarlierAuxAndLibrary();
    void renamedLibraryKeepsItsRules();
    void names();
};

// A libraryNumber of 0 means that the model must have no library playlist afterwards.
void TestDedicatedPlaylists::libraryPlaylist_data()
{
    QTest::addColumn<QList<PlaylistInfo>>("headers");
    QTest::addColumn<int>("active");
    QTest::addColumn<ModelOp>("op");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("activeAfter");
    QTest::addColumn<int>("libraryNumber");

    const ModelOp enable = [](PlaylistModel& m) { m.enableLibraryPlaylist(); };
    // The wish is set directly, without the signals of enableLibraryPlaylist. It has to come
    // first: ensureLibraryPlaylist creates a library only when one is wanted, as the repairOnly
    // row shows.
    const ModelOp quietly = [](PlaylistModel& m) {
        Access::setLibraryPlaylistEnabled(m, true);
        m.ensureLibraryPlaylist(false);  // as the whole-document import calls it
    };
    // The wish stays unset here, so the call may repair but not create. Its argument asks for
    // signals.
    const ModelOp repairOnly = [](PlaylistModel& m) { m.ensureLibraryPlaylist(true); };

    // The new number is the highest plus one, 5 + 1 = 6. The gap at 2 to 4 is not filled.
    QTest::newRow("created last, no order change")
        << QList<PlaylistInfo>{regular(1), regular(5)} << 1 << enable << QStringList{"playlistAdded(6)"}
        << QList<int>{1, 5, 6} << 1 << 6;
    // Appending already puts the library behind the aux playlist, so there is nothing to reorder
    // and playlistOrderChanged must stay out.
    QTest::newRow("created behind an aux-output playlist")
        << QList<PlaylistInfo>{regular(1), aux(2, 2)} << 1 << enable << QStringList{"playlistAdded(3)"}
        << QList<int>{1, 2, 3} << 1 << 3;
    // The library is appended first, which gives 3, 1, 4. The repair then moves the regular
    // playlist to the front, 1, 3, 4, and so the two signals come in this order.
    QTest::newRow("created, and the order repaired")
        << QList<PlaylistInfo>{aux(3, 3), regular(1)} << 1 << enable
        << QStringList{"playlistAdded(4)", "playlistOrderChanged()"} << QList<int>{1, 3, 4} << 1 << 4;
    // The highest playlist in the model is 7, so the library gets 8 although the undo record holds
    // 9. Aux-output playlists do count the record, see auxOutputPlaylist_data.
    QTest::newRow("a deleted playlist of the undo record is not stepped over")
        << QList<PlaylistInfo>{regular(1), regular(7)} << 1
        << ModelOp([](PlaylistModel& m) {
               Access::setBulkUndo(m, deleting(9));
               m.enableLibraryPlaylist();
           })
        << QStringList{"playlistAdded(8)"} << QList<int>{1, 7, 8} << 1 << 8;
    QTest::newRow("silently, as an import does")
        << QList<PlaylistInfo>{aux(3, 2), regular(1)} << 1 << quietly << QStringList{} << QList<int>{1, 3, 4}
        << 1 << 4;
    // Sorting moves the library behind the regular ones, 4, 1, 2. The first regular playlist is
    // taken by position in that order, so 4 becomes active and not the lower number 1.
    QTest::newRow("an imported library active: the first regular one takes over silently")
        << QList<PlaylistInfo>{library(2), regular(4), regular(1)} << 2 << quietly << QStringList{}
        << QList<int>{4, 1, 2} << 4 << 2;
    // Active goes from 3 to 1, yet the expected lines hold the order change alone. The library 2
    // from the headers is used, so nothing is added either.
    QTest::newRow("an imported aux playlist active, with signals")
        << QList<PlaylistInfo>{aux(3, 2), regular(1), library(2)} << 3 << enable
        << QStringList{"playlistOrderChanged()"} << QList<int>{1, 3, 2} << 1 << 2;
    // No regular playlist exists that could take over, so the library 4 stays active. The order is
    // still repaired, with the aux playlist before the library.
    QTest::newRow("all dedicated: the active one stays")
        << QList<PlaylistInfo>{library(4), aux(5, 2)} << 4 << enable << QStringList{"playlistOrderChanged()"}
        << QList<int>{5, 4} << 4 << 4;
    QTest::newRow("not wanted: only the order and the active playlist are repaired")
        << QList<PlaylistInfo>{aux(3, 2), regular(1)} << 3 << repairOnly
        << QStringList{"playlistOrderChanged()"} << QList<int>{1, 3} << 1 << 0;
    // One above the highest number does not fit an int. The call then stops before the order
    // repair too: aux playlist 3 stays in front of the regular one.
    QTest::newRow("no number left: nothing at all")
        << QList<PlaylistInfo>{aux(3, 2), regular(kMaxNumber)} << kMaxNumber << enable << QStringList{}
        << QList<int>{3, kMaxNumber} << kMaxNumber << 0;
    // Dedicated playlists of the same kind keep their relative order, so 9 stays before 3. The
    // library number is that of the first in the order, not of the lowest.
    QTest::newRow("two library playlists: both kept last, the first answers")
        << QList<PlaylistInfo>{library(9), regular(1), library(3)} << 1 << enable
        << QStringList{"playlistOrderChanged()"} << QList<int>{1, 9, 3} << 1 << 9;
}

void TestDedicatedPlaylists::libraryPlaylist()
{
    QFETCH(QList<PlaylistInfo>, headers);
    QFETCH(int, active);
    QFETCH(ModelOp, op);
    QFETCH(QStringList, emitted);
    QFETCH(QList<int>, order);
    QFETCH(int, activeAfter);
    QFETCH(int, libraryNumber);

    auto model = newModelWithPlaylists(headers, active);
    // Attached after the model is set up, so that the lines hold only what the operation itself
    // emits.
    PlaylistSignalRecorder recorder(model.get());
    op(*model);
    QCOMPARE(recorder.takeLines(), emitted);
    QCOMPARE(playlistOrderOf(*model), order);
    QCOMPARE(model->activePlaylistNumber(), activeAfter);
    QCOMPARE(model->libraryPlaylistNumber(), libraryNumber);
    // The library was not among the given headers, so the operation has made it, and its fields
    // must be those of a fresh library: standard name, library flag set, no output, no clips.
    if (libraryNumber != 0 && !headers.contains(library(libraryNumber))) {
        // playlistPosition counts from 1, the list from 0.
        const PlaylistInfo made = model->playlists().at(model->playlistPosition(libraryNumber) - 1);
        QCOMPARE(made, (PlaylistInfo{libraryNumber, QStringLiteral("MAL"), false, true, 0}));
        QCOMPARE(model->itemCount(libraryNumber), 0);
    }
    // "No number left" leaves even the order out of shape; every other row restores it.
    if (QByteArray(QTest::currentDataTag()) == "no number left: nothing at all")
        PLAYLIST_VERIFY_INVARIANTS(*model);
    else
        PLAYLIST_VERIFY_MODEL(*model);
}

// The quiet model starts with playlist 1, so the library becomes 2. The second call finds it and
// adds no line.
void TestDedicatedPlaylists::enableTwiceMakesOne()
{
    auto model = plovis::test::newQuietModel();
    PlaylistSignalRecorder recorder(model.get());
    model->enableLibraryPlaylist();
    model->enableLibraryPlaylist();
    QCOMPARE(recorder.takeLines(), QStringList{"playlistAdded(2)"});
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2}));
    QVERIFY(Access::libraryPlaylistEnabled(*model));
    QVERIFY(model->isLibraryPlaylist(2));
    // Dedicated playlists do not count as regular ones; only playlist 1 does.
    QCOMPARE(model->regularPlaylistCount(), 1);
    PLAYLIST_VERIFY_MODEL(*model);

    // A new regular playlist goes in front of it; the library stays last.
    QCOMPARE(model->createPlaylist(), 3);
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 3, 2}));
    PLAYLIST_VERIFY_MODEL(*model);
}

// With no playlist at all there is nothing to place a dedicated one beside. Both calls leave the
// model empty and silent, and the aux call answers 0 for "none".
void TestDedicatedPlaylists::emptyOrderIsLeftAlone()
{
    auto model = newModelWithPlaylists({}, 1);
    PlaylistSignalRecorder recorder(model.get());
    model->enableLibraryPlaylist();
    QCOMPARE(model->ensureAuxOutputPlaylist(2), 0);
    QVERIFY(recorder.lines().isEmpty());
    QVERIFY(playlistOrderOf(*model).isEmpty());
    QVERIFY(Access::playlistInfos(*model).isEmpty());
}

// The result is the number of the output's playlist, or 0 where none can be given; a refusal emits
// nothing.
void TestDedicatedPlaylists::auxOutputPlaylist_data()
{
    QTest::addColumn<QList<PlaylistInfo>>("headers");
    QTest::addColumn<std::optional<BulkUndoSnapshot>>("snapshot");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QList<int>>("order");

    // A row value must have exactly the type of its column, so the empty optional is spelled out
    // with its type.
    const std::optional<BulkUndoSnapshot> noSnapshot;
    QTest::newRow("output 2") << QList<PlaylistInfo>{regular(1), regular(7)} << noSnapshot << 2 << 8
                              << QStringList{"playlistAdded(8)"} << QList<int>{1, 7, 8};
    // The deleted playlist 9 lies above the highest one present, 7, so the new number is 9 + 1 =
    // 10. While the record is held, its number is not given to another playlist.
    QTest::newRow("above a deleted playlist of the undo record")
        << QList<PlaylistInfo>{regular(1), regular(7)} << std::optional<BulkUndoSnapshot>(deleting(9)) << 3
        << 10 << QStringList{"playlistAdded(10)"} << QList<int>{1, 7, 10};
    // The higher of 7 and 4 decides, so the result is 7 + 1 = 8.
    QTest::newRow("a lower deleted playlist does not count")
        << QList<PlaylistInfo>{regular(1), regular(7)} << std::optional<BulkUndoSnapshot>(deleting(4)) << 3
        << 8 << QStringList{"playlistAdded(8)"} << QList<int>{1, 7, 8};
    // Number 3 is appended behind the library and then moved in front of it, which is why a second
    // signal follows.
    QTest::newRow("placed before the library")
        << QList<PlaylistInfo>{regular(1), library(2)} << noSnapshot << 3 << 3
        << QStringList{"playlistAdded(3)", "playlistOrderChanged()"} << QList<int>{1, 3, 2};
    QTest::newRow("an existing one is reused")
        << QList<PlaylistInfo>{regular(1), aux(4, 2), library(2)} << noSnapshot << 2 << 4 << QStringList{}
        << QList<int>{1, 4, 2};
    // Only outputs 2 and 3 have a playlist of their own. This row and the next two check the
    // numbers just outside that range, and 0.
    QTest::newRow("output 1") << QList<PlaylistInfo>{regular(1)} << noSnapshot << 1 << 0 << QStringList{}
                              << QList<int>{1};
    QTest::newRow("output 4") << QList<PlaylistInfo>{regular(1)} << noSnapshot << 4 << 0 << QStringList{}
                              << QList<int>{1};
    QTest::newRow("output 0") << QList<PlaylistInfo>{regular(1)} << noSnapshot << 0 << 0 << QStringList{}
                              << QList<int>{1};
    QTest::newRow("no number left")
        << QList<PlaylistInfo>{regular(1), regular(kMaxNumber)} << noSnapshot << 2 << 0 << QStringList{}
        << QList<int>{1, kMaxNumber};
}

void TestDedicatedPlaylists::auxOutputPlaylist()
{
    QFETCH(QList<PlaylistInfo>, headers);
    QFETCH(std::optional<BulkUndoSnapshot>, snapshot);
    QFETCH(int, output);
    QFETCH(int, result);
    QFETCH(QStringList, emitted);
    QFETCH(QList<int>, order);

    auto model = newModelWithPlaylists(headers, 1);
    Access::setBulkUndo(*model, snapshot);
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->ensureAuxOutputPlaylist(output), result);
    QCOMPARE(recorder.takeLines(), emitted);
    QCOMPARE(playlistOrderOf(*model), order);
    QCOMPARE(model->activePlaylistNumber(), 1);
    // A dedicated playlist can be found by its output, but it can't be made active, removed or
    // moved.
    if (result != 0) {
        QCOMPARE(model->auxOutputPlaylist(output), result);
        QVERIFY(!model->setActivePlaylist(result));
        QVERIFY(!model->removePlaylist(result));
        QVERIFY(!model->movePlaylist(result, 0));
        // Asked again: the same playlist, nothing changes.
        QCOMPARE(model->ensureAuxOutputPlaylist(output), result);
        // The lines were taken before, so this covers the three refusals and the repeated request
        // together: none of them may emit anything.
        QVERIFY(recorder.lines().isEmpty());
    }
    // Lines were emitted only where a playlist was created. The reused one is left out, since its
    // header came from the row.
    if (!emitted.isEmpty()) {
        const PlaylistInfo made = model->playlists().at(model->playlistPosition(result) - 1);
        QCOMPARE(made, (PlaylistInfo{result, QStringLiteral("OUT%1").arg(output), false, false, output}));
    }
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDedicatedPlaylists::auxBetweenEarlierAuxAndLibrary()
{
    auto model = plovis::test::newQuietModel();
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->ensureAuxOutputPlaylist(2), 2);
    model->enableLibraryPlaylist();
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 3}));
    // The library already has 3, so OUT3 gets 4. It is appended, 1, 2, 3, 4, and then moved
    // between OUT2 and the library. The two earlier ones were in place at once, so only this step
    // changes the order.
    QCOMPARE(model->ensureAuxOutputPlaylist(3), 4);
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 4, 3}));
    QCOMPARE(recorder.takeLines(), (QStringList{"playlistAdded(2)", "playlistAdded(3)", "playlistAdded(4)",
                                                "playlistOrderChanged()"}));
    QCOMPARE(model->regularPlaylistCount(), 1);
    // The only regular playlist cannot go, whatever dedicated ones exist.
    QVERIFY(!model->removePlaylist(1));
    PLAYLIST_VERIFY_MODEL(*model);
}

// What makes a playlist dedicated is its flags, not its name. The test checks this both ways: a
// library with another name, and a regular playlist with the library's name.
void TestDedicatedPlaylists::renamedLibraryKeepsItsRules()
{
    auto model = plovis::test::newQuietModel();
    model->enableLibraryPlaylist();
    QVERIFY(model->renamePlaylist(2, QStringLiteral("Filler")));
    QVERIFY(model->isLibraryPlaylist(2));
    QVERIFY(!model->setActivePlaylist(2));
    QVERIFY(!model->movePlaylist(2, 0));
    QVERIFY(!model->removePlaylist(2));
    // The new playlist still goes in front of the renamed library.
    QCOMPARE(model->createPlaylist(), 3);
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 3, 2}));
    // A regular playlist named like a dedicated one stays regular.
    QVERIFY(model->renamePlaylist(3, QStringLiteral("MAL")));
    QVERIFY(!model->isDedicatedPlaylist(3));
    QVERIFY(model->setActivePlaylist(3));
    // The renamed library 2 is found again, so no second one is made, and playlist 3 is not moved
    // to the end for its name.
    model->enableLibraryPlaylist();
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 3, 2}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDedicatedPlaylists::names()
{
    QCOMPARE(libraryPlaylistName(), QStringLiteral("MAL"));
    QCOMPARE(auxOutputPlaylistName(2), QStringLiteral("OUT2"));
    QCOMPARE(auxOutputPlaylistName(3), QStringLiteral("OUT3"));
    QVERIFY(isAuxOutputWithPlaylist(2) && isAuxOutputWithPlaylist(3));
    QVERIFY(!isAuxOutputWithPlaylist(1) && !isAuxOutputWithPlaylist(4));
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included
// below; without it the meta-object code would be missing at link time.
PLOVIS_TEST_GUILESS_MAIN(TestDedicatedPlaylists)
#include "tst_dedicatedplaylists.moc"
