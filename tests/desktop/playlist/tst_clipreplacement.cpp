// Replacing one clip by one or more clips in its place: the retained ID, the new IDs, what a
// pending clip hands on, the refusals that change nothing, and the mark left in a held bulk
// undo record.

#include "playlist/playlistmodel.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::playlistItemIdsOf;
using plovis::test::testClip;
using plovis::test::testHeader;

namespace {

using ModelEdit = std::function<void(PlaylistModel&)>;
using RequestEdit = std::function<void(PlaylistItemRequest&)>;

} // namespace

// The test table stores its cells by meta type, so both function types are declared for use in
// addColumn and QFETCH. The macro specialises a Qt template and must stand at global scope,
// outside the unnamed namespace above.
Q_DECLARE_METATYPE(ModelEdit)
Q_DECLARE_METATYPE(RequestEdit)

class TestClipReplacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneRequestKeepsIdAndRow();
    void threeRequestsTakeNewIds();
    void otherPlaylistEmitsNoCount();
    void refusals_data();
    void refusals();
    void lockedClipCanBeReplaced();
    void pendingClipHandsOn();
    void pendingClipWithFileName();
    void marksHeldBulkUndo();

private:
    // The display name is left unset, so a clip made from this request takes its file name unless
    // the test or a pending clip supplies another. Only names created in initTestCase point to an
    // existing file.
    PlaylistItemRequest request(const QString& name) const
    {
        PlaylistItemRequest r;
        r.filePath = dir.filePath(name);
        r.mediaType = PlaylistMediaType::Video;
        return r;
    }

    // Playlist 1 (active) with clips 1..6, playlist 2 with clip 7; clip 5 has a known duration,
    // a repeat pass and an offline mark.
    std::unique_ptr<PlaylistModel> newModel() const
    {
        // Clips 1 to 7 are in use afterwards, so the next free ID is 8, and the tests count on
        // that. The values on clip 5 exist so that a test can see them vanish when the clip is
        // replaced.
        auto model = plovis::test::newQuietModel();
        plovis::test::appendTestClips(*model, 1, 1, 6);
        Access::appendPlaylist(*model, testHeader(2));
        plovis::test::appendTestClips(*model, 2, 7, 1);
        Access::setKnownDuration(*model, 5, 8000);
        Access::setRepeatPass(*model, 5, 2);
        Access::setOffline(*model, 5, true);
        return model;
    }

    // All tests share this folder, and it is removed together with the test object.
    QTemporaryDir dir;
};

void TestClipReplacement::initTestCase()
{
    QVERIFY(dir.isValid());
    // The files must exist because a replacement naming a missing file is refused. Their content
    // does not matter here, so empty ones are enough.
    for (const char* name : {"a.mov", "b.wav", "c.png"})
        QVERIFY(plovis::test::createEmptyFile(dir.filePath(QString::fromLatin1(name))));
}

void TestClipReplacement::oneRequestKeepsIdAndRow()
{
    auto model = newModel();
    PlaylistItemRequest r = request(QStringLiteral("a.mov"));
    r.color = PlaylistItemColor::Blue;
    r.separatorBelow = true;
    r.settings.inPointMs = 200;
    r.playlistNumber = 2;  // not used: the replacement stays in the clip's playlist
    // The recorder is attached after the model is set up, so the lines it returns come from the
    // replacement alone.
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->replaceItem(5, {r}), QList<quint64>{5});
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemConversionStateChanged(5)", "itemReplaced(5)", "itemChanged(5)"}));
    // A single replacement reuses ID 5 and issues none, so the counter stays at 8.
    QCOMPARE(Access::nextItemId(*model), Q_UINT64_C(8));
    const PlaylistItem item = *model->item(5);
    QCOMPARE(item.row, 5);
    QCOMPARE(item.playlistNumber, 1);
    QCOMPARE(item.filePath, dir.filePath(QStringLiteral("a.mov")));
    QCOMPARE(item.displayName, QStringLiteral("a.mov"));
    QCOMPARE(item.color, PlaylistItemColor::Blue);
    QVERIFY(item.separatorBelow);
    QCOMPARE(item.settings.inPointMs, qint64(200));
    // The replaced clip's side-table entries and offline mark end with it.
    QVERIFY(!Access::knownDuration(*model, 5));
    QCOMPARE(model->itemRepeatPass(5), 0);
    QVERIFY(!model->isItemOffline(5));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestClipReplacement::threeRequestsTakeNewIds()
{
    auto model = newModel();
    // Moving the counter away from 8 shows that new IDs come from the counter and not from the
    // largest clip ID plus one. Two are issued, 40 and 41, which leaves 42.
    Access::setNextItemId(*model, 40);
    PlaylistItemRequest named = request(QStringLiteral("b.wav"));
    named.displayName = QStringLiteral("Applause");
    named.mediaType = PlaylistMediaType::Audio;
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->replaceItem(5, {request(QStringLiteral("a.mov")), named, request(QStringLiteral("c.png"))}),
             (QList<quint64>{5, 40, 41}));
    // The retained clip is reported first, then each added clip in row order, and the count once
    // at the end: 6 clips of the active playlist plus 2 make 8.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemConversionStateChanged(5)", "itemReplaced(5)", "itemChanged(5)", "itemAdded(40)",
                          "itemAdded(41)", "countChanged(8)"}));
    // The new clips go directly below the retained one, so clip 6 moves from row 6 to row 8.
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{1, 2, 3, 4, 5, 40, 41, 6}));
    QCOMPARE(model->item(41)->row, 7);
    QCOMPARE(model->item(6)->row, 8);
    QCOMPARE(model->item(40)->displayName, QStringLiteral("Applause"));
    QCOMPARE(Access::nextItemId(*model), Q_UINT64_C(42));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestClipReplacement::otherPlaylistEmitsNoCount()
{
    auto model = newModel();
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->replaceItem(7, {request(QStringLiteral("a.mov")), request(QStringLiteral("a.mov"))}),
             (QList<quint64>{7, 8}));
    // The playlist grows from one clip to two, yet countChanged is absent because playlist 2 is
    // not the active one. The same file may also be named twice in one call.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemConversionStateChanged(7)", "itemReplaced(7)",
                                                "itemChanged(7)", "itemAdded(8)"}));
    QCOMPARE(playlistItemIdsOf(*model, 2), (QList<quint64>{7, 8}));
    PLAYLIST_VERIFY_MODEL(*model);
}

// Each row combines a clip ID, a change to the model made beforehand, a change to the last
// request, and the number of requests. With more than one request the earlier ones are valid, so
// these rows also test that nothing is applied before all requests are checked.
void TestClipReplacement::refusals_data()
{
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<RequestEdit>("edit");
    QTest::addColumn<int>("count");

    const ModelEdit none = [](PlaylistModel&) {};
    const RequestEdit keep = [](PlaylistItemRequest&) {};
    QTest::newRow("unknown clip") << quint64(99) << none << keep << 1;
    QTest::newRow("no requests") << quint64(5) << none << keep << 0;
    // This row and the next three give clip 5 a role in use: ON AIR, CUE, DSK or EDIT. Any one of
    // them blocks the replacement although the request itself is valid.
    QTest::newRow("ON AIR") << quint64(5) << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(5); }) << keep << 1;
    QTest::newRow("CUE") << quint64(5)
                         << ModelEdit([](PlaylistModel& m) { m.setCueState(5, PlaylistCueState::Ready, {}); })
                         << keep << 1;
    QTest::newRow("DSK") << quint64(5) << ModelEdit([](PlaylistModel& m) { m.setDskItem(5); }) << keep << 1;
    QTest::newRow("EDIT") << quint64(5) << ModelEdit([](PlaylistModel& m) { m.setEditItem(5); }) << keep << 1;
    QTest::newRow("missing file") << quint64(5) << none
                                  << RequestEdit([](PlaylistItemRequest& r) { r.filePath += QStringLiteral(".gone"); })
                                  << 3;
    QTest::newRow("a folder") << quint64(5) << none
                              << RequestEdit([](PlaylistItemRequest& r) { r.filePath = QFileInfo(r.filePath).path(); })
                              << 2;
    QTest::newRow("analysis state") << quint64(5) << none
                                    << RequestEdit([](PlaylistItemRequest& r) { r.analysisState = ItemAnalysisState{}; })
                                    << 1;
    QTest::newRow("invalid settings") << quint64(5) << none
                                      << RequestEdit([](PlaylistItemRequest& r) { r.settings.repeatCount = 10000; })
                                      << 2;
    QTest::newRow("colour 5") << quint64(5) << none
                              << RequestEdit([](PlaylistItemRequest& r) { r.color = static_cast<PlaylistItemColor>(5); })
                              << 1;
    QTest::newRow("media type 4")
        << quint64(5) << none
        << RequestEdit([](PlaylistItemRequest& r) { r.mediaType = static_cast<PlaylistMediaType>(4); }) << 1;
    // The model holds clips 1 to 7, so 77 names nothing. A target equal to the replaced clip is
    // accepted, as lockedClipCanBeReplaced shows.
    QTest::newRow("GOTO target no clip")
        << quint64(5) << none << RequestEdit([](PlaylistItemRequest& r) { r.settings.gotoTargetItemId = 77; }) << 2;
    // Two requests are needed here, because the first keeps ID 5 and only the second has to draw
    // on the exhausted counter.
    QTest::newRow("no IDs left for the second clip")
        << quint64(5)
        << ModelEdit([](PlaylistModel& m) { Access::setNextItemId(m, std::numeric_limits<quint64>::max()); })
        << keep << 2;
}

void TestClipReplacement::refusals()
{
    QFETCH(quint64, itemId);
    QFETCH(ModelEdit, setup);
    QFETCH(RequestEdit, edit);
    QFETCH(int, count);
    auto model = newModel();
    // The setup runs before the document is captured and the recorder attached, so its own changes
    // and signals are not mistaken for effects of the refused call.
    setup(*model);
    QList<PlaylistItemRequest> requests;
    for (int i = 0; i < count; ++i)
        requests << request(QStringLiteral("a.mov"));
    if (!requests.isEmpty())
        edit(requests.last());  // the last one is bad: nothing of the earlier ones is kept either
    const PlaylistDocument before = model->toDocument();
    const quint64 next = Access::nextItemId(*model);
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->replaceItem(itemId, requests), QList<quint64>());
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(model->toDocument(), before);
    // A refusal must not use up IDs either. The counter is read directly, in addition to the
    // comparison of the documents.
    QCOMPARE(Access::nextItemId(*model), next);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestClipReplacement::lockedClipCanBeReplaced()
{
    auto model = newModel();
    // The lock covers the settings of a clip, not its replacement, and it stays with the retained
    // ID afterwards.
    model->setItemSettingsLocked(5, true);
    PlaylistItemRequest jump = request(QStringLiteral("a.mov"));
    // Naming the replaced clip as the GOTO target is fine: its ID is retained.
    jump.settings.endMode = PlaylistEndMode::Goto;
    jump.settings.gotoTargetItemId = 5;
    QCOMPARE(model->replaceItem(5, {request(QStringLiteral("a.mov")), jump}), (QList<quint64>{5, 8}));
    QVERIFY(model->isItemSettingsLocked(5));
    QCOMPARE(model->item(8)->settings.gotoTargetItemId, Q_UINT64_C(5));
    PLAYLIST_VERIFY_MODEL(*model);
}

// What the user set on a pending clip is divided among its replacements: the name goes to the
// first, the colour to all, and the separator to the last. The IDs run on from the pending one,
// which keeps its own.
void TestClipReplacement::pendingClipHandsOn()
{
    auto model = newModel();
    const quint64 pending = model->addPendingItem(dir.filePath(QStringLiteral("clip01.mov")), 1);
    QVERIFY(model->setItemDisplayName(pending, QStringLiteral("Opening")));
    QVERIFY(model->setItemColor(pending, PlaylistItemColor::Red));
    QVERIFY(model->setItemSeparatorBelow(pending, true));
    PlaylistItemRequest video = request(QStringLiteral("a.mov"));
    video.settings.outPointMs = 12000;
    PlaylistItemRequest audio = request(QStringLiteral("b.wav"));
    audio.mediaType = PlaylistMediaType::Audio;
    audio.displayName = QStringLiteral("Applause");
    audio.settings.outPointMs = 3000;
    // The middle clip asks for a separator of its own, which must be dropped: the pending clip's
    // single separator belongs below the whole group.
    audio.separatorBelow = true;
    PlaylistItemRequest still = request(QStringLiteral("c.png"));
    still.mediaType = PlaylistMediaType::StillImage;
    still.settings.outPointMs = 5000;

    const QList<quint64> ids = model->replaceItem(pending, {video, audio, still});
    QCOMPARE(ids, (QList<quint64>{pending, pending + 1, pending + 2}));
    // The retained ID now names an ordinary clip, so the analysis state has to end with the
    // replacement.
    QVERIFY(!model->isItemAnalyzing(pending));
    QCOMPARE(model->item(pending)->displayName, QStringLiteral("Opening"));
    QCOMPARE(model->item(pending + 1)->displayName, QStringLiteral("Applause"));
    for (quint64 id : ids)
        QCOMPARE(model->item(id)->color, PlaylistItemColor::Red);
    QCOMPARE(model->item(pending)->separatorBelow, false);
    QCOMPARE(model->item(pending + 1)->separatorBelow, false);
    QCOMPARE(model->item(pending + 2)->separatorBelow, true);
    // The Out points of the video and audio clips are their known durations; a still has none.
    QCOMPARE(Access::knownDuration(*model, pending), std::optional<qint64>(12000));
    QCOMPARE(Access::knownDuration(*model, pending + 1), std::optional<qint64>(3000));
    QVERIFY(!Access::knownDuration(*model, pending + 2));
    PLAYLIST_VERIFY_MODEL(*model);
}

// The pending clip was never renamed, so its name is just the file name and must not override the
// "Walk-in" of the request. In pendingClipHandsOn the name had been set by hand and won.
void TestClipReplacement::pendingClipWithFileName()
{
    auto model = newModel();
    const quint64 pending = model->addPendingItem(dir.filePath(QStringLiteral("clip01.mov")), 1);
    PlaylistItemRequest named = request(QStringLiteral("a.mov"));
    named.displayName = QStringLiteral("Walk-in");
    QCOMPARE(model->replaceItem(pending, {named}), QList<quint64>{pending});
    QCOMPARE(model->item(pending)->displayName, QStringLiteral("Walk-in"));
    // Not pending: no Out point becomes a known duration, and the request's colour stays.
    PlaylistItemRequest plain = request(QStringLiteral("a.mov"));
    plain.settings.outPointMs = 4000;
    plain.color = PlaylistItemColor::Green;
    // The first replacement ended the pending state, so this second call on the same ID follows
    // the rules for an ordinary clip.
    QCOMPARE(model->replaceItem(pending, {plain}), QList<quint64>{pending});
    QVERIFY(!Access::knownDuration(*model, pending));
    QCOMPARE(model->item(pending)->color, PlaylistItemColor::Green);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestClipReplacement::marksHeldBulkUndo()
{
    auto model = newModel();
    // The document has to be taken before the preset is applied, because it is the state that the
    // undo goes back to.
    const PlaylistDocument before = model->toDocument();
    QVERIFY(model->applyPlaybackPreset(1, PlaylistPlaybackPreset::RepeatAll));
    model->captureBulkUndo(before, 1);
    // Clip 7 is in playlist 2, which the preset for playlist 1 did not touch, so its replacement
    // leaves no mark in the undo record.
    QCOMPARE(model->replaceItem(7, {request(QStringLiteral("a.mov"))}), QList<quint64>{7});  // not named
    QVERIFY(Access::bulkUndo(*model)->replacedItemIds.isEmpty());
    PlaylistItemRequest again = request(QStringLiteral("a.mov"));
    // The new clip takes over the settings that the preset gave clip 2. Its end mode is then Next,
    // which differs from the Pause an undo would restore, so the check at the end can tell the two
    // apart.
    again.settings = model->item(2)->settings;
    QCOMPARE(model->replaceItem(2, {again}), QList<quint64>{2});
    QCOMPARE(Access::bulkUndo(*model)->replacedItemIds, QSet<quint64>{2});

    // The undo still succeeds when a marked clip is skipped, and the flag is how the caller learns
    // that something was kept. It starts as false so that the check proves it was set.
    bool kept = false;
    QVERIFY(model->undoBulkOperation(nullptr, &kept));
    QVERIFY(kept);
    // The replaced clip keeps the preset's modes; the others go back.
    QCOMPARE(model->item(2)->settings.endMode, PlaylistEndMode::Next);
    QCOMPARE(model->item(1)->settings.endMode, PlaylistEndMode::Pause);
    PLAYLIST_VERIFY_MODEL(*model);
}

PLOVIS_TEST_GUILESS_MAIN(TestClipReplacement)
#include "tst_clipreplacement.moc"
