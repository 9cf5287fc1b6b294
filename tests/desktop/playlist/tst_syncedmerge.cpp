// The merge of a document received from the leading machine: playlists matched by number, clips
// by ID, clips in use here kept, and the exact signal sequence of every phase.

#include "playlist/playlistmodel.h"

#include "support/documentinvariants.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::playlistItemIdsOf;
using plovis::test::playlistOrderOf;
using plovis::test::testClip;
using plovis::test::testHeader;

namespace {

using ModelEdit = std::function<void(PlaylistModel&)>;
using DocumentEdit = std::function<void(PlaylistDocument&)>;

// Playlist 1 (active) with clips 1..3, playlist 2 with 4 and 5.
std::unique_ptr<PlaylistModel> newMergeModel()
{
    // The new model already holds playlist 1, so just playlist 2 is appended here, before the
    // clips that go into it. The result is the item list 1, 2, 3, 4, 5, which the index arithmetic
    // of the rows in merge_data() relies on.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 3);
    Access::appendPlaylist(*model, testHeader(2));
    plovis::test::appendTestClips(*model, 2, 4, 2);
    return model;
}

// Rows rewritten from the list order, playlist by playlist, as a leader's export has them.
void fixRows(PlaylistDocument& document)
{
    // Counting starts at 0 for a playlist not met yet and is raised before use, so rows begin at
    // 1. Items of playlists 1, 2, 1, 2 in list order get rows 1, 1, 2, 2; the list itself is not
    // reordered.
    QHash<int, int> rows;
    for (PlaylistItem& item : document.items)
        item.row = ++rows[item.playlistNumber];
}

void removeClip(PlaylistDocument& document, quint64 id)
{
    // An ID the document does not hold removes nothing. The rows are rewritten afterwards because
    // a removal in the middle leaves a gap: without clip 2, clip 3 goes from row 3 to row 2.
    document.items.removeIf([id](const PlaylistItem& item) { return item.id == id; });
    fixRows(document);
}

// Returns a reference into document.items, so it is good only until the list is next changed. Use
// it within one statement, or copy the clip as moveClip() does.
PlaylistItem& clipOf(PlaylistDocument& document, quint64 id)
{
    for (PlaylistItem& item : document.items) {
        if (item.id == id)
            return item;
    }
    // qFatal() ends the program and does not return, hence no return statement after it. A
    // mistyped ID in a test stops the run here instead of editing some other clip.
    qFatal("no clip %llu in the document", static_cast<unsigned long long>(id));
}

// Moves a clip of the document to `index` of the item list under another playlist.
void moveClip(PlaylistDocument& document, quint64 id, int playlistNumber, int index)
{
    // Copied by value, since the removal on the next line would leave a reference into the list
    // dangling.
    PlaylistItem item = clipOf(document, id);
    removeClip(document, id);
    item.playlistNumber = playlistNumber;
    // The index counts in the whole item list, all playlists together, after the clip has been
    // taken out. Moving clip 1 to playlist 2 at index 2 turns 1, 2, 3, 4, 5 into 2, 3, 1, 4, 5,
    // which makes playlist 2 read 1, 4, 5.
    document.items.insert(index, item);
    fixRows(document);
}

// Edits a copy of the clip's settings and hands the whole set back through the model's own setter.
// The clip must exist, as the pointer from item() is used unchecked.
void setSettings(PlaylistModel& model, quint64 id, const std::function<void(PlaylistItemSettings&)>& edit)
{
    PlaylistItemSettings settings = model.item(id)->settings;
    edit(settings);
    // A failing QVERIFY returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(model.setItemSettings(id, settings));
}

} // namespace

// Qt Test keeps column values by their meta type, so both function types are declared as such. The
// macro specializes a Qt template and therefore has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(ModelEdit)
Q_DECLARE_METATYPE(DocumentEdit)

class TestSyncedMerge : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills the
    // table, then the test slot runs once for each row.
    void merge_data();
    void merge();
    void inUseClipKeepsItsFile();
    void filesTheLeaderBringsAreMarked();
    void addedClipsAreAbsoluteAndTested();
    void libraryPlaylistTakesLeadersNumber();
    void invalidDocumentChangesNothing();
    void documentValuesAreTakenOver();
    void survivorDropsRemovedGotoTarget();
    void clipAddedDuringMergeGetsFreshId();
    void receiverEditsKeepModelWhole_data();
    void receiverEditsKeepModelWhole();
};

void TestSyncedMerge::merge_data()
{
    // "setup" changes the receiving model before the merge, "edit" changes the leader's document.
    // "emitted" is the complete signal sequence in order, and the last three columns give the
    // playlist order and the clip IDs of playlists 1 and 2 after the merge.
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<DocumentEdit>("edit");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<quint64>>("playlist1");
    QTest::addColumn<QList<quint64>>("playlist2");

    const ModelEdit none = [](PlaylistModel&) {};
    const QList<int> order{1, 2};
    const QList<quint64> p1{1, 2, 3};
    const QList<quint64> p2{4, 5};
    // Even a document that changes nothing ends the merge with one countChanged, carrying the
    // number of clips in the active playlist, here 3.
    QTest::newRow("own content") << none << DocumentEdit([](PlaylistDocument&) {})
                                 << QStringList{"countChanged(3)"} << order << p1 << p2;
    QTest::newRow("display name") << none
                                  << DocumentEdit([](PlaylistDocument& d) { clipOf(d, 2).displayName = "Opening"; })
                                  << QStringList{"itemChanged(2)", "countChanged(3)"} << order << p1 << p2;
    // A changed setting is announced twice: itemChanged first, then itemSettingsChanged with just
    // the fields that differ. A display name, as in the row before, is no setting and brings
    // itemChanged alone.
    QTest::newRow("In point") << none
                              << DocumentEdit([](PlaylistDocument& d) { clipOf(d, 2).settings.inPointMs = 500; })
                              << QStringList{"itemChanged(2)", "itemSettingsChanged(2,{inPointMs=500})",
                                             "countChanged(3)"}
                              << order << p1 << p2;
    // Clip 4 is not in use and goes, while clip 2 is ON AIR and stays. Playlist 1 takes the
    // leader's order 1, 3 first and keeps the survivor behind it, so clip 3 moves from index 2 to
    // 1 and the result is 1, 3, 2.
    QTest::newRow("ON AIR clip deleted by the leader stays behind")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(2); })
        << DocumentEdit([](PlaylistDocument& d) {
               removeClip(d, 2);
               removeClip(d, 4);
           })
        << QStringList{"itemRemoved(4,0)", "itemMoved(3,2,1)", "countChanged(3)"} << order
        << QList<quint64>{1, 3, 2} << QList<quint64>{5};
    // Being ON AIR keeps a clip from being removed, not from being moved. The move takes two
    // steps: from playlist 1, index 0, to the end of playlist 2 at index 2, then within that list
    // from 2 to 0. The active playlist is left with 2 clips.
    QTest::newRow("ON AIR clip moved to row 0 of another playlist")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); })
        << DocumentEdit([](PlaylistDocument& d) { moveClip(d, 1, 2, 2); })
        << QStringList{"itemMovedToPlaylist(1,1,0,2,2)", "itemMoved(1,2,0)", "countChanged(2)"} << order
        << QList<quint64>{2, 3} << QList<quint64>{1, 4, 5};
    // The lock set on the receiver does not hold off the merge: the leader's repeat count replaces
    // the local one.
    QTest::newRow("locked clip takes the leader's settings")
        << ModelEdit([](PlaylistModel& m) { m.setItemSettingsLocked(3, true); })
        << DocumentEdit([](PlaylistDocument& d) { clipOf(d, 3).settings.repeatCount = 3; })
        << QStringList{"itemChanged(3)", "itemSettingsChanged(3,{repeatCount=3})", "countChanged(3)"} << order
        << p1 << p2;
    QTest::newRow("new playlist at the end")
        << none << DocumentEdit([](PlaylistDocument& d) { d.playlists.append(testHeader(9)); })
        << QStringList{"playlistAdded(9)", "countChanged(3)"} << QList<int>{1, 2, 9} << p1 << p2;
    // A new playlist is appended first and put in its place afterwards, so a position other than
    // the end costs an additional playlistOrderChanged.
    QTest::newRow("new playlist in front")
        << none << DocumentEdit([](PlaylistDocument& d) { d.playlists.prepend(testHeader(9)); })
        << QStringList{"playlistAdded(9)", "playlistOrderChanged()", "countChanged(3)"} << QList<int>{9, 1, 2}
        << p1 << p2;
    QTest::newRow("renamed playlist") << none
                                      << DocumentEdit([](PlaylistDocument& d) { d.playlists[1].name = "Encore"; })
                                      << QStringList{"playlistNameChanged(2,\"Encore\")", "countChanged(3)"}
                                      << order << p1 << p2;
    // Playlists 3 and 7 exist on the receiver alone, because the setup does not touch the leader's
    // model. The empty regular one is removed; the one with an aux output stays, behind the
    // playlists of the document.
    QTest::newRow("empty regular playlist removed, empty aux playlist kept")
        << ModelEdit([](PlaylistModel& m) {
               Access::appendPlaylist(m, testHeader(3));
               Access::appendPlaylist(m, testHeader(7, false, 2));
           })
        << DocumentEdit([](PlaylistDocument& d) { d.playlists = {d.playlists.at(0), d.playlists.at(1)}; })
        << QStringList{"playlistRemoved(3)", "countChanged(3)"} << QList<int>{1, 2, 7} << p1 << p2;
    // Index 0 of the item list is also the top of playlist 1, so the leader's order becomes 3, 1,
    // 2. One move of clip 3 from index 2 to 0 is enough; clips 1 and 2 shift without a signal of
    // their own.
    QTest::newRow("clips reordered")
        << none << DocumentEdit([](PlaylistDocument& d) { moveClip(d, 3, 1, 0); })
        << QStringList{"itemMoved(3,2,0)", "countChanged(3)"} << order << QList<quint64>{3, 1, 2} << p2;
    // The change of the active playlist brings a countChanged in addition to the one that ends the
    // merge. Both carry 2, the size of playlist 2.
    QTest::newRow("active playlist follows the leader")
        << none << DocumentEdit([](PlaylistDocument& d) { d.activePlaylistNumber = 2; })
        << QStringList{"activePlaylistChanged(1,2)", "countChanged(2)", "countChanged(2)"} << order << p1 << p2;
    // Playlist 8 itself is taken over, but it is not a regular playlist and so cannot become the
    // active one here; the receiver stays on playlist 1.
    QTest::newRow("dedicated active playlist is not taken")
        << none << DocumentEdit([](PlaylistDocument& d) {
               d.playlists.append(testHeader(8, true));
               d.activePlaylistNumber = 8;
           })
        << QStringList{"playlistAdded(8)", "countChanged(3)"} << QList<int>{1, 2, 8} << p1 << p2;
    // The local active playlist goes, the leader's is dedicated: the first regular one takes over.
    QTest::newRow("removed active playlist is replaced")
        << ModelEdit([](PlaylistModel& m) {
               // Playlist 3 is added and made active on the receiver only. The expected sequence
               // has the new playlist announced before the old one is removed, and the switch from
               // 3 to 1 after both.
               Access::appendPlaylist(m, testHeader(3));
               QVERIFY(m.setActivePlaylist(3));
           })
        << DocumentEdit([](PlaylistDocument& d) {
               d.playlists = {d.playlists.at(0), d.playlists.at(1), testHeader(8, true)};
               d.activePlaylistNumber = 8;
           })
        << QStringList{"playlistAdded(8)", "playlistRemoved(3)", "activePlaylistChanged(3,1)", "countChanged(3)",
                       "countChanged(3)"}
        << QList<int>{1, 2, 8} << p1 << p2;
    // The leader turns the local active playlist into an aux-output one.
    QTest::newRow("active playlist turned dedicated is replaced")
        << ModelEdit([](PlaylistModel& m) { QVERIFY(m.setActivePlaylist(2)); })
        << DocumentEdit([](PlaylistDocument& d) {
               // The playlist keeps its number and its clips and only gains an aux output. That
               // alone bars it from being active, even though the document names it, so playlist 1
               // with its 3 clips takes over. The output change adds no line to the sequence.
               d.playlists[1].auxOutput = 2;
               d.activePlaylistNumber = 2;
           })
        << QStringList{"activePlaylistChanged(2,1)", "countChanged(3)", "countChanged(3)"} << order << p1 << p2;
}

void TestSyncedMerge::merge()
{
    QFETCH(ModelEdit, setup);
    QFETCH(DocumentEdit, edit);
    QFETCH(QStringList, emitted);
    QFETCH(QList<int>, order);
    QFETCH(QList<quint64>, playlist1);
    QFETCH(QList<quint64>, playlist2);
    // The leader's document is this machine's own content, edited.
    auto leader = newMergeModel();
    PlaylistDocument document = leader->toDocument();
    edit(document);
    // An empty string means no problem found. The check makes sure the row's edit yields a valid
    // document, so that a refusal further down cannot come from a badly written row.
    QCOMPARE(plovis::test::checkDocumentValid(document), QString());

    auto model = newMergeModel();
    // Gives both sides the same document ID, so that the receiver differs from the document by the
    // row's setup and edit alone.
    Access::setDocumentId(*model, document.documentId);
    setup(*model);
    // Created after setup() on purpose: signals from preparing the model must not show up in the
    // expected sequence.
    PlaylistSignalRecorder recorder(model.get());
    // Starts out filled to prove that a successful merge empties the error text instead of leaving
    // it as it was.
    QString error = QStringLiteral("stale");
    QVERIFY(model->applySyncedDocument(document, &error));
    QCOMPARE(error, QString());
    QCOMPARE(recorder.takeLines(), emitted);
    QCOMPARE(playlistOrderOf(*model), order);
    QCOMPARE(playlistItemIdsOf(*model, 1), playlist1);
    QCOMPARE(playlistItemIdsOf(*model, 2), playlist2);
    PLAYLIST_VERIFY_MODEL(*model);

    // Merging the same document again changes nothing more.
    QVERIFY(model->applySyncedDocument(document, &error));
    // takeLines() above has emptied the recorder, so this covers the second merge alone. It also
    // holds for rows where something local survived: a clip kept behind the leader's clips must
    // not be moved again by the next merge.
    QCOMPARE(recorder.takeLines(), QStringList{QStringLiteral("countChanged(%1)").arg(model->activeItemCount())});
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::inUseClipKeepsItsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto model = plovis::test::newQuietModel();
    for (quint64 id = 1; id <= 3; ++id) {
        const QString path = dir.filePath(QStringLiteral("clip%1.mov").arg(id));
        QVERIFY(plovis::test::createEmptyFile(path));
        Access::appendItem(*model, testClip(id, 1, path));
    }
    const QString other = dir.filePath(QStringLiteral("other.mov"));
    QVERIFY(plovis::test::createEmptyFile(other));
    // A cued clip counts as in use. Its file is deleted right after this, so the model holds a
    // path that no longer exists when the merge starts.
    model->setCueState(2, PlaylistCueState::Ready, QString());
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("clip2.mov"))));

    PlaylistDocument document = model->toDocument();
    clipOf(document, 2).filePath = other;                                 // exists
    clipOf(document, 3).filePath = dir.filePath(QStringLiteral("gone.mov"));  // does not
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applySyncedDocument(document));
    // Clip 2 is announced although its path stays the same. Clip 3, not in use, takes the leader's
    // path.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemChanged(2)", "itemChanged(3)", "countChanged(3)"}));
    // The CUE clip keeps the file the playout prepares, tested again on that path.
    QCOMPARE(model->item(2)->filePath, dir.filePath(QStringLiteral("clip2.mov")));
    // This tells the two paths apart: other.mov exists and clip2.mov does not. Had the clip been
    // tested on the leader's path, it would count as online.
    QVERIFY(model->isItemOffline(2));
    QCOMPARE(model->item(3)->filePath, dir.filePath(QStringLiteral("gone.mov")));
    QVERIFY(model->isItemOffline(3));
    QVERIFY(!model->isItemOffline(1));
    PLAYLIST_VERIFY_MODEL(*model);
}

namespace {

// Each clip's mark that its file came in a peer's document, by clip ID.
QMap<quint64, bool> peerMarks(const PlaylistModel& model)
{
    // Read from an exported document rather than from the clips one by one, so the map holds
    // exactly the clips the model has and a missing or surplus clip fails the comparison too.
    QMap<quint64, bool> marks;
    for (const PlaylistItem& item : model.toDocument().items)
        marks.insert(item.id, item.peerNamed);
    return marks;
}

} // namespace

// A file the leader's document brings is marked as the peer's; a file this machine's operator
// had keeps no mark, also where the leader names it in another clip; a clip in use keeps its
// mark with its file; the leader's own marks count for nothing here. A refused merge leaves
// every mark; a document that replaces the project's clips replaces their marks.
void TestSyncedMerge::filesTheLeaderBringsAreMarked()
{
    auto model = plovis::test::newQuietModel();
    for (quint64 id = 1; id <= 3; ++id)
        Access::appendItem(*model, testClip(id, 1));
    // Puts clip 3 in use, so the other path the document gives it below is not taken and its mark
    // stays unset.
    model->setCueState(3, PlaylistCueState::Ready, QString());

    PlaylistDocument document = model->toDocument();
    clipOf(document, 1).peerNamed = true;                         // the leader's mark
    clipOf(document, 2).filePath = QStringLiteral("/etc/passwd");  // another file
    clipOf(document, 3).filePath = QStringLiteral("/media/elsewhere.mp4");  // in use here
    document.items.append(testClip(10, 1, QStringLiteral("/media/clip1.mp4")));  // the operator's
    document.items.append(testClip(11, 1, QStringLiteral("/home/op/.config/user.ini")));
    fixRows(document);
    QVERIFY(model->applySyncedDocument(document));
    // Clip 10 is new but names the file clip 1 already had here, hence no mark. Clips 2 and 11
    // name files this machine did not have.
    const QMap<quint64, bool> merged{{1, false}, {2, true}, {3, false}, {10, false}, {11, true}};
    QCOMPARE(peerMarks(*model), merged);

    // Refused: every mark stays, whatever the document says.
    PlaylistDocument refused = model->toDocument();
    // All marks are cleared in the document before it is made invalid. If the refused merge took
    // over anything, clips 2 and 11 would lose their marks and the comparison below would fail.
    for (PlaylistItem& item : refused.items)
        item.peerNamed = false;
    clipOf(refused, 11).id = 10;  // duplicated
    QVERIFY(!model->applySyncedDocument(refused));
    QCOMPARE(peerMarks(*model), merged);

    // The next document gives clip 2 the operator's file and drops clip 11: their marks go.
    PlaylistDocument next = model->toDocument();
    clipOf(next, 2).filePath = QStringLiteral("/media/clip1.mp4");
    removeClip(next, 11);
    QVERIFY(model->applySyncedDocument(next));
    QCOMPARE(peerMarks(*model), (QMap<quint64, bool>{{1, false}, {2, false}, {3, false}, {10, false}}));
    // Brought again, the file is the peer's again.
    next.items.append(testClip(11, 1, QStringLiteral("/home/op/.config/user.ini")));
    fixRows(next);
    QVERIFY(model->applySyncedDocument(next));
    QVERIFY(model->item(11)->peerNamed);

    // A project opened here replaces the clips and their marks by the file's.
    model->clearCue();
    // Importing takes the marks as the document has them, unlike a merge. Both are turned round
    // here: clip 11 loses its mark and clip 1 gains one, which the merge at the top of this test
    // had ignored.
    PlaylistDocument opened = model->toDocument();
    clipOf(opened, 11).peerNamed = false;
    clipOf(opened, 1).peerNamed = true;
    QString error;
    QVERIFY2(model->importPlaylistDocument(opened, &error), qPrintable(error));
    QVERIFY(!model->item(11)->peerNamed);
    QVERIFY(model->item(1)->peerNamed);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::addedClipsAreAbsoluteAndTested()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(plovis::test::createEmptyFile(dir.filePath(QStringLiteral("new.mov"))));
    auto model = newMergeModel();
    // Known duration and repeat pass are kept beside the clips under their IDs. They are set on
    // clip 1, which the document leaves alone, to show that the merge does not rebuild these
    // tables.
    Access::setKnownDuration(*model, 1, 9000);
    Access::setRepeatPass(*model, 1, 2);
    PlaylistDocument document = model->toDocument();
    document.playlists.append(testHeader(9));
    PlaylistItem present = testClip(50, 9, dir.filePath(QStringLiteral("new.mov")));
    // Rows are set by hand since both clips go into the new playlist 9, where they are the first
    // two. A fixRows() call would give the same values.
    present.row = 1;
    PlaylistItem relative = testClip(51, 9, QStringLiteral("relative/missing.mov"));
    relative.row = 2;
    document.items << present << relative;
    document.nextItemId = 3;  // lower than the model's: the model keeps its counter

    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applySyncedDocument(document));
    QCOMPARE(recorder.takeLines(),
             (QStringList{"playlistAdded(9)", "itemAdded(50)", "itemAdded(51)", "countChanged(3)"}));
    QVERIFY(!model->isItemOffline(50));
    QVERIFY(model->isItemOffline(51));
    // A relative path is resolved against the current directory of the receiving process before it
    // is stored.
    QCOMPARE(model->item(51)->filePath, QDir::current().absoluteFilePath(QStringLiteral("relative/missing.mov")));
    // The counter has to pass every ID the merge brought in: the largest is 51, so the next is 52.
    // The document's own value of 3 would hand out IDs that are in use.
    QCOMPARE(Access::nextItemId(*model), Q_UINT64_C(52));
    // A clip that stays keeps its side-table entries.
    QCOMPARE(Access::knownDuration(*model, 1), std::optional<qint64>(9000));
    QCOMPARE(model->itemRepeatPass(1), 2);

    // The counter does not go back either: 100 lies above all IDs of the document and stays.
    Access::setNextItemId(*model, 100);
    QVERIFY(model->applySyncedDocument(document));
    QCOMPARE(Access::nextItemId(*model), Q_UINT64_C(100));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::libraryPlaylistTakesLeadersNumber()
{
    // Local: 1 (clips 1, 2), regular 6 (clip 3, in EDIT), library 4 (clip 4).
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 2);
    Access::appendPlaylist(*model, testHeader(6));
    plovis::test::appendTestClips(*model, 6, 3, 1);
    Access::appendPlaylist(*model, testHeader(4, true));
    plovis::test::appendTestClips(*model, 4, 4, 1);
    // The clip in EDIT is in use, so neither it nor its playlist can go, although the leader has
    // deleted both. That is what makes the number 6 contested.
    model->setEditItem(3);
    // Leader: 1 (clips 1, 2) and library 6 (clip 4).
    PlaylistDocument document = model->toDocument();
    // The same library playlist under another number. Library playlists are therefore paired by
    // their kind, where regular ones are paired by number.
    PlaylistInfo library = testHeader(4, true);
    library.number = 6;
    document.playlists = {document.playlists.at(0), library};
    removeClip(document, 3);
    // No further fixRows() is needed: clip 4 is the only clip of its playlist and keeps row 1
    // under the new number.
    clipOf(document, 4).playlistNumber = 6;

    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applySyncedDocument(document));
    // Regular 6 moves to one above the largest number on both sides, then 4 becomes 6.
    QCOMPARE(recorder.takeLines(), (QStringList{"playlistRemoved(6)", "playlistAdded(7)", "playlistRemoved(4)",
                                                "playlistAdded(6)", "countChanged(2)"}));
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 7, 6}));
    QVERIFY(model->isLibraryPlaylist(6));
    QCOMPARE(playlistItemIdsOf(*model, 6), QList<quint64>{4});
    QCOMPARE(playlistItemIdsOf(*model, 7), QList<quint64>{3});
    // The clip's own playlist number must follow the renumbering, not just the list that holds it.
    QCOMPARE(model->item(3)->playlistNumber, 7);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::invalidDocumentChangesNothing()
{
    auto model = newMergeModel();
    PlaylistDocument document = model->toDocument();
    // A valid change sent along with the invalid one. A merge that applied playlists before
    // checking the clips would leave playlist 9 behind and be caught by the comparison below.
    document.playlists.append(testHeader(9));
    clipOf(document, 5).id = 4;  // duplicated
    const PlaylistDocument before = model->toDocument();
    PlaylistSignalRecorder recorder(model.get());
    QString error;
    QVERIFY(!model->applySyncedDocument(document, &error));
    QCOMPARE(error, QStringLiteral("Playlist clip ID 4 is duplicated."));
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(model->toDocument(), before);
    // The error pointer may be null; the document is refused all the same.
    QVERIFY(!model->applySyncedDocument(document, nullptr));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::documentValuesAreTakenOver()
{
    auto model = newMergeModel();
    PlaylistDocument document = model->toDocument();
    document.documentId = QStringLiteral("{0b7c4f7e-1d2a-4c3b-9e8f-7a6b5c4d3e2f}");
    MacroStep step;
    step.type = MacroStepType::Take;
    step.itemId = 2;
    // The step names its target by document ID and clip ID together, so it has to carry the ID the
    // receiver is about to take over.
    step.documentId = document.documentId;
    MacroDefinition macro;
    macro.name = QStringLiteral("Open");
    macro.steps = {step};
    document.macros = {macro};
    document.manualCrossfadeDurationMs = 3000;
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applySyncedDocument(document));
    // The new document ID and the crossfade duration are taken over as well but add no line to the
    // sequence.
    QCOMPARE(recorder.takeLines(), (QStringList{"macrosChanged()", "countChanged(3)"}));
    QCOMPARE(model->documentId(), document.documentId);
    QCOMPARE(model->macros(), document.macros);
    QCOMPARE(model->manualCrossfadeDurationMs(), qint64(3000));
    // No problems means the step to clip 2 resolves, which needs the new document ID and the
    // macros to arrive together.
    QCOMPARE(model->macroTargetProblems(), QStringList());
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestSyncedMerge::survivorDropsRemovedGotoTarget()
{
    // The ON AIR clip 1 jumps to clip 3; the leader has deleted both. Clip 1 stays, clip 3 goes,
    // and the jump to it goes with it, announced as removing a clip announces it.
    auto model = newMergeModel();
    setSettings(*model, 1, [](PlaylistItemSettings& s) {
        s.endMode = PlaylistEndMode::Goto;
        s.gotoTargetItemId = 3;
    });
    model->setOnAirItem(1);
    PlaylistDocument document = model->toDocument();
    removeClip(document, 1);
    removeClip(document, 3);

    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->applySyncedDocument(document));
    // Clip 3 goes first, at index 2. Losing its target changes clip 1, whose end mode stays Goto
    // with target 0. Then clip 2 moves ahead of the survivor, and the active playlist ends with 2
    // clips.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemRemoved(3,2)", "itemChanged(1)", "itemSettingsChanged(1,{endMode=goto})",
                          "itemMoved(2,1,0)", "countChanged(2)"}));
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{2, 1}));
    QCOMPARE(model->item(1)->settings.gotoTargetItemId, Q_UINT64_C(0));
    PLAYLIST_VERIFY_MODEL(*model);

    // The clip's settings can still change, a bulk undo still works, the session can be saved
    // and loaded again.
    setSettings(*model, 1, [](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = -30; });
    const PlaylistDocument before = model->toDocument();
    QCOMPARE(plovis::test::checkDocumentValid(before), QString());
    QVERIFY(model->applyPlaybackPreset(1, PlaylistPlaybackPreset::RepeatAll));
    // The state to return to is the document taken before the preset was applied, not the present
    // one. The ON AIR clip is released before the undo runs.
    model->captureBulkUndo(before, 1);
    model->clearOnAirItem();
    QString error;
    QVERIFY2(model->undoBulkOperation(&error), qPrintable(error));
    auto reloaded = plovis::test::newQuietModel();
    const QSet<quint64> noneOffline;
    QVERIFY2(reloaded->importPlaylistDocument(model->toDocument(), &error, &noneOffline), qPrintable(error));
    PLAYLIST_VERIFY_MODEL(*model);
    PLAYLIST_VERIFY_MODEL(*reloaded);
}

// A receiver that adds a clip while the merge announces the leader's new clips gets an ID that
// no clip of the document holds.
void TestSyncedMerge::clipAddedDuringMergeGetsFreshId()
{
    auto model = newMergeModel();
    PlaylistDocument document = model->toDocument();
    PlaylistItem first = testClip(6, 2, QStringLiteral("/media/six.mov"));
    PlaylistItem second = testClip(7, 2, QStringLiteral("/media/seven.mov"));
    document.items << first << second;
    fixRows(document);

    quint64 added = 0;
    // The connection is direct, so the lambda runs in the middle of the merge, when clip 6 has
    // been announced and clip 7 is still to come. The conditions let it add one clip and keep it
    // from reacting to the clip it adds itself.
    QObject::connect(model.get(), &PlaylistModel::itemAdded, model.get(), [&](quint64 id) {
        if (id == 6 && added == 0)
            added = model->addPendingItem(QStringLiteral("/media/local.mov"), 1);
    });
    QVERIFY(model->applySyncedDocument(document));
    QVERIFY(added != 0);
    // The document holds IDs up to 7. The counter must be past them before the first announcement;
    // otherwise the local clip could get 7 and collide with the leader's next clip.
    QVERIFY(added > 7);
    QCOMPARE(model->item(added)->filePath, QStringLiteral("/media/local.mov"));
    QCOMPARE(model->item(added)->playlistNumber, 1);
    QCOMPARE(model->item(7)->filePath, QStringLiteral("/media/seven.mov"));
    QCOMPARE(model->item(7)->playlistNumber, 2);
    PLAYLIST_VERIFY_MODEL(*model);
}

// Receivers that change the playlists or move a clip while the merge runs: whatever the merge
// does afterwards, no clip list outlives its playlist and every clip names the list holding it.
void TestSyncedMerge::receiverEditsKeepModelWhole_data()
{
    QTest::addColumn<DocumentEdit>("edit");
    QTest::addColumn<ModelEdit>("receiver");

    // Clip 50 belongs to playlist 9, which is already gone again when the clips are due. The merge
    // must not put the clip into a list without a playlist.
    QTest::newRow("new playlist removed on its announcement")
        << DocumentEdit([](PlaylistDocument& d) {
               d.playlists.append(testHeader(9));
               d.items.append(testClip(50, 9));
               fixRows(d);
           })
        << ModelEdit([](PlaylistModel& m) {
               QObject::connect(&m, &PlaylistModel::playlistAdded, &m, [&m](int number) {
                   if (number == 9)
                       QVERIFY(m.removePlaylist(9));
               });
           });
    // Clip 50 stands before clip 51 in the list, so clip 3 is removed while the jumper that names
    // it has yet to arrive. The document was valid when checked, but its jump target no longer
    // exists by then.
    QTest::newRow("jump target removed before its jumper arrives")
        << DocumentEdit([](PlaylistDocument& d) {
               PlaylistItem jumper = testClip(51, 1);
               jumper.settings.endMode = PlaylistEndMode::Goto;
               jumper.settings.gotoTargetItemId = 3;
               d.items << testClip(50, 1) << jumper;
               fixRows(d);
           })
        << ModelEdit([](PlaylistModel& m) {
               QObject::connect(&m, &PlaylistModel::itemAdded, &m, [&m](quint64 id) {
                   if (id == 50)
                       QVERIFY(m.removeItem(3));
               });
           });
    // The index is worked out before the clip is taken out: 5 clips give 4, the end of the 4 that
    // remain, so playlist 2 reads 4, 5, 2.
    QTest::newRow("moved clip moved back on its announcement")
        << DocumentEdit([](PlaylistDocument& d) { moveClip(d, 2, 2, int(d.items.size()) - 1); })
        << ModelEdit([](PlaylistModel& m) {
               QObject::connect(&m, &PlaylistModel::itemMovedToPlaylist, &m, [&m](quint64 id, int, int, int target) {
                   // The receiver's own move sends the same signal with playlist 1 as target.
                   // Checking for target 2 keeps it from calling itself again.
                   if (id == 2 && target == 2)
                       QVERIFY(m.moveItemToPlaylist(2, 1, 0));
               });
           });
}

void TestSyncedMerge::receiverEditsKeepModelWhole()
{
    QFETCH(DocumentEdit, edit);
    QFETCH(ModelEdit, receiver);
    auto model = newMergeModel();
    PlaylistDocument document = model->toDocument();
    edit(document);
    QCOMPARE(plovis::test::checkDocumentValid(document), QString());
    // Connected once the document is finished, so the receiver reacts to the merge alone.
    receiver(*model);
    QVERIFY(model->applySyncedDocument(document));
    // No particular outcome is expected, as the receiver and the leader want different things.
    // What must hold is that the model is consistent and that what it exports passes as a valid
    // document.
    PLAYLIST_VERIFY_MODEL(*model);
    QCOMPARE(plovis::test::checkDocumentValid(model->toDocument()), QString());
}

// The test class with its Q_OBJECT macro is defined in this source file, so the generated moc code
// has to be included after it.
PLOVIS_TEST_GUILESS_MAIN(TestSyncedMerge)
#include "tst_syncedmerge.moc"
