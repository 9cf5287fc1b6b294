// Adding clips: pending clips and their media analysis, and the two list operations (skip the
// invalid requests, or all-or-nothing), with the exact signals and the IDs they issue.

#include "playlist/playlistmodel.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>

using Access = PlaylistModelTestAccess;
using plovis::test::PlaylistSignalRecorder;

namespace {

// The ID counter stops at this value: the highest ID ever issued is kAllOnes - 1, and with the
// counter here every add is refused.
constexpr quint64 kAllOnes = std::numeric_limits<quint64>::max();

// Playlist 1 (active) with clips 1 and 2, playlist 2 with clip 3, the library playlist 4.
std::unique_ptr<PlaylistModel> newModel()
{
    // Playlist 1 comes with the fresh model; the others must be appended before clips can go into
    // them. Clips 1 to 3 raise the ID counter to 4, which is where the expected IDs in the tests
    // below start.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 2);
    Access::appendPlaylist(*model, plovis::test::testHeader(2));
    plovis::test::appendTestClips(*model, 2, 3, 1);
    Access::appendPlaylist(*model, plovis::test::testHeader(4, true));
    return model;
}

using RequestEdit = std::function<void(PlaylistItemRequest&)>;
// Sets up a clip for the operation and gives its ID.
using Prepare = std::function<quint64(PlaylistModel&)>;

} // namespace

// Test data columns are stored as QVariant, which needs these types registered. The macro has to
// stand at global scope, before the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(RequestEdit)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestAddingClips : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, and uses each slot ending in _data to supply
    // the rows of its namesake. Every test builds its own model, so only the files made here are
    // shared.
    void initTestCase();
    void pendingRefusals_data();
    void pendingRefusals();
    void pendingIntoActivePlaylist();
    void pendingElsewhere();
    void analysisState();
    void completeRefusals_data();
    void completeRefusals();
    void completeStillImage();
    void completeVideo();
    void requestChecks_data();
    void requestChecks();
    void addItemsSkipsInvalid();
    void addItemsRecordFields();
    void addItemsWithExhaustedRange();
    void allOrNothingRefusesWhole();
    void allOrNothingCommitsThenSignals();
    void allOrNothingIdLimit();

private:
    // Builds a request that passes the checks as long as initTestCase() created a file of that
    // name; any other name gives a request for a missing file.
    PlaylistItemRequest request(const QString& name, int playlistNumber = 1) const
    {
        PlaylistItemRequest r;
        r.filePath = dir.filePath(name);
        r.playlistNumber = playlistNumber;
        r.mediaType = PlaylistMediaType::Video;
        return r;
    }

    // Removes the folder and its files when the test object is destroyed.
    QTemporaryDir dir;
};

void TestAddingClips::initTestCase()
{
    QVERIFY(dir.isValid());
    // Empty files are enough, because the list operations accept them without looking at the
    // contents.
    for (const char* name : {"a.mp4", "b.mp4", "c.wav"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder with a clip's extension, so that a refusal can only come from its being a folder
    // and not from its name.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.mp4"))));
}

void TestAddingClips::pendingRefusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("playlistNumber");
    // The value of the ID counter before the call. The first three rows keep the 4 that newModel()
    // leaves, so only the path or the playlist is at fault; the last row has a valid path and
    // playlist but no ID left.
    QTest::addColumn<quint64>("next");
    QTest::newRow("empty path") << QString() << 1 << quint64(4);
    QTest::newRow("no such playlist") << QStringLiteral("/media/x.mp4") << 99 << quint64(4);
    QTest::newRow("playlist 0") << QStringLiteral("/media/x.mp4") << 0 << quint64(4);
    QTest::newRow("ID range exhausted") << QStringLiteral("/media/x.mp4") << 1 << kAllOnes;
}

void TestAddingClips::pendingRefusals()
{
    QFETCH(QString, path);
    QFETCH(int, playlistNumber);
    QFETCH(quint64, next);
    auto model = newModel();
    Access::setNextItemId(*model, next);
    PlaylistSignalRecorder recorder(model.get());
    // 0 is never a clip's ID and reports the refusal.
    QCOMPARE(model->addPendingItem(path, playlistNumber), quint64(0));
    QVERIFY(recorder.lines().isEmpty());
    // A refused clip must not use up an ID, and at the end of the range the counter must not wrap
    // round to 0.
    QCOMPARE(Access::nextItemId(*model), next);
    QCOMPARE(model->itemCount(1), 2);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::pendingIntoActivePlaylist()
{
    auto model = newModel();
    PlaylistSignalRecorder recorder(model.get());
    const QString relative = QStringLiteral("media/new clip.mov");  // need not exist
    QCOMPARE(model->addPendingItem(relative, 1), quint64(4));
    // The count is that of the active playlist, here two clips plus the new one, and it follows
    // the signal for the clip itself.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemAdded(4)", "countChanged(3)"}));

    const PlaylistItem clip = *model->item(4);
    // Rows stored in a clip count from 1, so after clips 1 and 2 the new one is in row 3.
    QCOMPARE(clip.row, 3);
    QCOMPARE(clip.playlistNumber, 1);
    QCOMPARE(clip.filePath, QFileInfo(relative).absoluteFilePath());
    QVERIFY(QFileInfo(clip.filePath).isAbsolute());
    QCOMPARE(clip.displayName, QStringLiteral("new clip.mov"));
    QCOMPARE(clip.mediaType, PlaylistMediaType::Unknown);
    QCOMPARE(clip.sourceType, PlaylistSourceType::File);
    QCOMPARE(clip.settings, PlaylistItemSettings{});
    QCOMPARE(clip.rowItem, quint64(0));
    QVERIFY(model->isItemAnalyzing(4));
    QCOMPARE(*model->itemAnalysisState(4), (ItemAnalysisState{0, 0}));
    QCOMPARE(Access::nextItemId(*model), quint64(5));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // Pending: not usable by the playout or EDIT.
    model->setCueState(4, PlaylistCueState::Requested, QString());
    model->setOnAirItem(4);
    model->setEditItem(4);
    // The three setters are called without looking at a result, so the silent recorder is the
    // evidence that they did nothing. The two calls below report the refusal themselves, with
    // false and 0.
    QVERIFY(recorder.lines().isEmpty());
    QVERIFY(!model->setItemSettings(4, PlaylistItemSettings{}));
    QCOMPARE(model->copyItemToPlaylist(4, 1, 0), quint64(0));
}

void TestAddingClips::pendingElsewhere()
{
    auto model = newModel();
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->addPendingItem(QStringLiteral("/media/x.mp4"), 2), quint64(4));
    QCOMPARE(model->addPendingItem(QStringLiteral("/media/y.mp4"), 4), quint64(5));  // dedicated too
    // Playlist 1 is active, so clips added to playlists 2 and 4 give no countChanged. Rows are
    // counted per playlist: clip 4 follows clip 3 in playlist 2 and gets row 2, while clip 5 is
    // the first in playlist 4.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemAdded(4)", "itemAdded(5)"}));
    QCOMPARE(model->item(4)->row, 2);
    QCOMPARE(model->item(5)->row, 1);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::analysisState()
{
    auto model = newModel();
    const quint64 id = model->addPendingItem(QStringLiteral("/media/x.mp4"), 1);
    PlaylistSignalRecorder recorder(model.get());

    // The last argument is clamped to the range 0 to 1000, so 1500 is stored as 1000 and the -5
    // below as 0. Out-of-range values still count as success.
    QVERIFY(model->setItemAnalysisState(id, 1, 1500));
    QCOMPARE(*model->itemAnalysisState(id), (ItemAnalysisState{1, 1000}));
    QVERIFY(model->setItemAnalysisState(id, 1, -5));
    QCOMPARE(*model->itemAnalysisState(id), (ItemAnalysisState{1, 0}));
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemConversionStateChanged(4)", "itemConversionStateChanged(4)"}));
    // The same pair (after clamping): true, silent.
    QVERIFY(model->setItemAnalysisState(id, 1, -70));
    QVERIFY(recorder.lines().isEmpty());
    // Any stage is stored as given.
    QVERIFY(model->setItemAnalysisState(id, 7, 0));
    QCOMPARE(model->itemAnalysisState(id)->stage, 7);
    // Drops the line from the change to stage 7, so that the check below sees only what the two
    // refused calls emit.
    recorder.clear();

    // Clip 1 exists but has no analysis running, and 99 is no clip at all; both are refused in the
    // same way.
    QVERIFY(!model->setItemAnalysisState(1, 1, 10));  // not pending
    QVERIFY(!model->setItemAnalysisState(99, 1, 10));
    QVERIFY(recorder.lines().isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::completeRefusals_data()
{
    QTest::addColumn<Prepare>("prepare");
    // The media type travels as a plain int, because the operation takes an int and the rows
    // include values that no enumerator has.
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<std::optional<qint64>>("durationMs");

    const Prepare pending = [](PlaylistModel& m) {
        return m.addPendingItem(QStringLiteral("/media/x.mp4"), 1);
    };
    const int video = static_cast<int>(PlaylistMediaType::Video);
    QTest::newRow("unknown media type") << pending << 0 << std::optional<qint64>(1000);
    QTest::newRow("media type 4") << pending << 4 << std::optional<qint64>(1000);
    QTest::newRow("negative media type") << pending << -1 << std::optional<qint64>();
    QTest::newRow("duration 0") << pending << video << std::optional<qint64>(0);
    QTest::newRow("negative duration") << pending << video << std::optional<qint64>(-10);
    // Completion sets the Out point to the duration, so an In point of 500 with a duration of 500
    // would leave a clip of no length. The In point is written straight into the table because
    // setItemSettings() refuses a clip that is still pending.
    QTest::newRow("duration at the In point") << Prepare([](PlaylistModel& m) {
        const quint64 id = m.addPendingItem(QStringLiteral("/media/x.mp4"), 1);
        Access::items(m)[id].settings.inPointMs = 500;
        return id;
    }) << video << std::optional<qint64>(500);
    QTest::newRow("not pending") << Prepare([](PlaylistModel&) { return quint64(1); }) << video
                                 << std::optional<qint64>(1000);
    QTest::newRow("unknown clip") << Prepare([](PlaylistModel&) { return quint64(77); }) << video
                                  << std::optional<qint64>(1000);
    // The lambdas run after this function has returned, so they must hold copies of pending and
    // video; capturing by reference would leave them dangling.
    QTest::newRow("a second time") << Prepare([=](PlaylistModel& m) {
        const quint64 id = pending(m);
        // If the first completion fails, the 0 trips the id != 0 check in the test, so the row
        // cannot pass merely because nothing was ever completed.
        if (!m.completeItemAnalysis(id, video, 1000))
            return quint64(0);
        return id;
    }) << video << std::optional<qint64>(1000);
    // setItemAnalysisState() stores any stage, but completion accepts only some. Stages 0 and 1
    // are completed in the tests below; -1 and 2 lie just outside them.
    QTest::newRow("negative stage") << Prepare([=](PlaylistModel& m) {
        const quint64 id = pending(m);
        m.setItemAnalysisState(id, -1, 0);
        return id;
    }) << video << std::optional<qint64>(1000);
    QTest::newRow("stage 2") << Prepare([=](PlaylistModel& m) {
        const quint64 id = pending(m);
        m.setItemAnalysisState(id, 2, 0);
        return id;
    }) << video << std::optional<qint64>(1000);
}

void TestAddingClips::completeRefusals()
{
    QFETCH(Prepare, prepare);
    QFETCH(int, mediaType);
    QFETCH(std::optional<qint64>, durationMs);

    auto model = newModel();
    const quint64 id = prepare(*model);
    QVERIFY(id != 0);
    // Both snapshots are taken after prepare() and are optionals, so the comparison also works for
    // unknown clip 77, where before and after are both empty.
    const std::optional<PlaylistItem> before = model->item(id);
    const std::optional<ItemAnalysisState> analysis = model->itemAnalysisState(id);
    // Created after prepare(), so the signals of adding and staging the clip do not count against
    // the refused call.
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(!model->completeItemAnalysis(id, mediaType, durationMs));
    QVERIFY(recorder.lines().isEmpty());
    QCOMPARE(model->item(id), before);
    QCOMPARE(model->itemAnalysisState(id), analysis);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::completeStillImage()
{
    auto model = newModel();
    const quint64 id = model->addPendingItem(QStringLiteral("/media/still.png"), 1);
    // Completion does not wait for the value to reach 1000: a clip at stage 1 with 400 can be
    // completed.
    QVERIFY(model->setItemAnalysisState(id, 1, 400));
    // Sets the offline mark without a signal. Completion has to clear it, and the exact list of
    // lines below shows that no itemMediaAvailabilityChanged is sent for that.
    Access::setOffline(*model, id, true);
    PlaylistSignalRecorder recorder(model.get());
    QVERIFY(model->completeItemAnalysis(id, static_cast<int>(PlaylistMediaType::StillImage), std::nullopt));
    // The order is part of the contract: the end of the analysis first, then the replaced clip,
    // then the general change.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemConversionStateChanged(4)", "itemReplaced(4)", "itemChanged(4)"}));
    const PlaylistItem clip = *model->item(id);
    QCOMPARE(clip.mediaType, PlaylistMediaType::StillImage);
    QVERIFY(!clip.settings.outPointMs);
    QVERIFY(!Access::knownDuration(*model, id));
    QVERIFY(!model->isItemAnalyzing(id));
    // No longer counted offline, and no availability signal for it.
    QVERIFY(!model->isItemOffline(id));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // Usable now.
    model->setEditItem(id);
    QCOMPARE(recorder.takeLines(), QStringList{"editStateChanged(0,4)"});
}

void TestAddingClips::completeVideo()
{
    auto model = newModel();
    const quint64 id = model->addPendingItem(QStringLiteral("/media/video.mp4"), 1);
    // Completes directly from stage 0. The duration becomes both the clip's Out point and its
    // known duration, which later limits the settings.
    QVERIFY(model->completeItemAnalysis(id, static_cast<int>(PlaylistMediaType::Video), 12000));
    const PlaylistItem clip = *model->item(id);
    QCOMPARE(clip.mediaType, PlaylistMediaType::Video);
    QCOMPARE(clip.settings.outPointMs, std::optional<qint64>(12000));
    QCOMPARE(Access::knownDuration(*model, id), std::optional<qint64>(12000));
    PlaylistItemSettings whole;
    whole.outPointMs = 12000;
    // The limit is inclusive: an Out point at 12000 fits a clip of 12000 ms, and 12001 does not.
    QVERIFY(model->fitsKnownDuration(id, whole));
    whole.outPointMs = 12001;
    QVERIFY(!model->fitsKnownDuration(id, whole));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // Audio without a duration: no Out point, no known duration.
    const quint64 audio = model->addPendingItem(QStringLiteral("/media/live.wav"), 1);
    QVERIFY(model->completeItemAnalysis(audio, static_cast<int>(PlaylistMediaType::Audio), std::nullopt));
    QVERIFY(!model->item(audio)->settings.outPointMs);
    QVERIFY(!Access::knownDuration(*model, audio));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// One request against the checks, through both list operations.
void TestAddingClips::requestChecks_data()
{
    // Each edit is applied to an otherwise valid request for a.mp4, so a row marked false fails
    // for the one thing it changes.
    QTest::addColumn<RequestEdit>("edit");
    QTest::addColumn<bool>("valid");
    const auto row = [](const char* name, RequestEdit edit, bool valid) {
        QTest::newRow(name) << edit << valid;
    };
    row("plain", [](PlaylistItemRequest&) {}, true);
    row("missing file", [](PlaylistItemRequest& r) { r.filePath += QStringLiteral(".gone"); }, false);
    row("empty path", [](PlaylistItemRequest& r) { r.filePath.clear(); }, false);
    row("directory", [](PlaylistItemRequest& r) {
        r.filePath = QFileInfo(r.filePath).absolutePath() + QStringLiteral("/folder.mp4");
    }, false);
    row("source type 1", [](PlaylistItemRequest& r) { r.sourceType = static_cast<PlaylistSourceType>(1); }, false);
    // The two colour rows mark the upper bound: Green is accepted and 5 is refused.
    row("colour 4", [](PlaylistItemRequest& r) { r.color = PlaylistItemColor::Green; }, true);
    row("colour 5", [](PlaylistItemRequest& r) { r.color = static_cast<PlaylistItemColor>(5); }, false);
    row("media type unknown", [](PlaylistItemRequest& r) { r.mediaType = PlaylistMediaType::Unknown; }, true);
    row("media type 4", [](PlaylistItemRequest& r) { r.mediaType = static_cast<PlaylistMediaType>(4); }, false);
    row("invalid settings", [](PlaylistItemRequest& r) { r.settings.repeatCount = 10000; }, false);
    row("goto an existing clip", [](PlaylistItemRequest& r) { r.settings.gotoTargetItemId = 2; }, true);
    // 4 is the ID this very clip would get. The target must exist before the call, so a clip added
    // here cannot point at itself, whereas clip 2 in the row above is already in the model.
    row("goto no clip", [](PlaylistItemRequest& r) { r.settings.gotoTargetItemId = 4; }, false);
}

void TestAddingClips::requestChecks()
{
    QFETCH(RequestEdit, edit);
    QFETCH(bool, valid);
    PlaylistItemRequest r = request(QStringLiteral("a.mp4"));
    edit(r);

    auto model = newModel();
    QCOMPARE(model->addItems({r}).size(), valid ? 1 : 0);
    PLAYLIST_VERIFY_INVARIANTS(*model);
    // A second fresh model gives the other operation the same starting state, including the next
    // ID, on which the GOTO rows depend.
    auto other = newModel();
    QCOMPARE(other->addItemsAllOrNothing({r}).size(), valid ? 1 : 0);
    PLAYLIST_VERIFY_INVARIANTS(*other);
}

void TestAddingClips::addItemsSkipsInvalid()
{
    auto model = newModel();
    PlaylistSignalRecorder recorder(model.get());
    const QList<PlaylistItemRequest> requests{request(QStringLiteral("a.mp4")),
                                              request(QStringLiteral("missing.mp4")),
                                              request(QStringLiteral("b.mp4"))};
    // The missing file in the middle takes no ID, so the two accepted clips get consecutive ones.
    QCOMPARE(model->addItems(requests), (QList<quint64>{4, 5}));
    // The count is sent once after all clips, not once per clip: 2 + 2 = 4.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemAdded(4)", "itemAdded(5)", "countChanged(4)"}));
    QCOMPARE(model->item(5)->row, 4);
    QCOMPARE(Access::nextItemId(*model), quint64(6));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // A request of the same call cannot be a GOTO target.
    PlaylistItemRequest jumper = request(QStringLiteral("b.mp4"));
    // 6 is the ID that the first request of the next call receives. The target is looked up among
    // the clips present before the call, so this request is skipped and only 6 comes back.
    jumper.settings.gotoTargetItemId = 6;
    QCOMPARE(model->addItems({request(QStringLiteral("a.mp4")), jumper}), QList<quint64>{6});

    // Only clips outside the active playlist: no count signal.
    recorder.clear();
    QCOMPARE(model->addItems({request(QStringLiteral("c.wav"), 2)}), QList<quint64>{7});
    QCOMPARE(recorder.takeLines(), QStringList{"itemAdded(7)"});
    QVERIFY(model->addItems({}).isEmpty());
    QVERIFY(recorder.lines().isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::addItemsRecordFields()
{
    auto model = newModel();
    PlaylistItemRequest r = request(QStringLiteral("c.wav"), 55);  // no such playlist: the active one
    r.displayName = QStringLiteral("Walk-in");
    r.mediaType = PlaylistMediaType::Audio;
    r.color = PlaylistItemColor::Blue;
    r.separatorBelow = true;
    r.settings.endMode = PlaylistEndMode::Next;
    // A request with an analysis state gives a pending clip, and its value is clamped as in
    // setItemAnalysisState(): 2000 becomes 1000. The plain request has no state and is not
    // pending.
    r.analysisState = ItemAnalysisState{1, 2000};
    // The display name is left unset, so the clip is expected to take the file name, "a.mp4".
    PlaylistItemRequest plain = request(QStringLiteral("a.mp4"), 2);

    // Run from the folder, so a relative path resolves against it.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    plain.filePath = QStringLiteral("a.mp4");
    const QList<quint64> ids = model->addItems({r, plain});
    // The current folder belongs to the whole process, so it is restored before the comparisons: a
    // failing QCOMPARE returns from the function at once and would leave the later tests in the
    // wrong folder.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(ids, (QList<quint64>{4, 5}));

    const PlaylistItem clip = *model->item(4);
    QCOMPARE(clip.playlistNumber, 1);
    QCOMPARE(clip.row, 3);
    QCOMPARE(clip.filePath, QFileInfo(dir.filePath(QStringLiteral("c.wav"))).absoluteFilePath());
    QCOMPARE(clip.displayName, QStringLiteral("Walk-in"));
    QCOMPARE(clip.mediaType, PlaylistMediaType::Audio);
    QCOMPARE(clip.color, PlaylistItemColor::Blue);
    QVERIFY(clip.separatorBelow);
    QCOMPARE(clip.settings.endMode, PlaylistEndMode::Next);
    QCOMPARE(clip.rowItem, quint64(0));
    QCOMPARE(*model->itemAnalysisState(4), (ItemAnalysisState{1, 1000}));

    const PlaylistItem second = *model->item(5);
    QCOMPARE(second.playlistNumber, 2);
    QCOMPARE(second.row, 2);
    QCOMPARE(second.filePath, QFileInfo(dir.filePath(QStringLiteral("a.mp4"))).absoluteFilePath());
    QCOMPARE(second.displayName, QStringLiteral("a.mp4"));
    QVERIFY(!model->isItemAnalyzing(5));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::addItemsWithExhaustedRange()
{
    auto model = newModel();
    // Leaves exactly one ID to issue.
    Access::setNextItemId(*model, kAllOnes - 1);
    PlaylistSignalRecorder recorder(model.get());
    // The first request takes the last ID and the second is skipped for want of one.
    // addItemsAllOrNothing() refuses the whole list in the same situation, see
    // allOrNothingIdLimit().
    QCOMPARE(model->addItems({request(QStringLiteral("a.mp4")), request(QStringLiteral("b.mp4"))}),
             QList<quint64>{kAllOnes - 1});
    QCOMPARE(Access::nextItemId(*model), kAllOnes);
    QCOMPARE(recorder.takeLines(),
             (QStringList{QStringLiteral("itemAdded(%1)").arg(kAllOnes - 1), "countChanged(3)"}));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::allOrNothingRefusesWhole()
{
    auto model = newModel();
    PlaylistSignalRecorder recorder(model.get());
    // The valid request comes first on purpose in this order: it must not be stored or numbered
    // before the missing file behind it is found.
    const QList<PlaylistItemRequest> requests{request(QStringLiteral("a.mp4")),
                                              request(QStringLiteral("missing.mp4")),
                                              request(QStringLiteral("b.mp4"))};
    QVERIFY(model->addItemsAllOrNothing(requests).isEmpty());
    QVERIFY(recorder.lines().isEmpty());
    QCOMPARE(Access::nextItemId(*model), quint64(4));
    QCOMPARE(model->itemCount(1), 2);
    QVERIFY(model->addItemsAllOrNothing({}).isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestAddingClips::allOrNothingCommitsThenSignals()
{
    auto model = newModel();
    // Clip 10 raises the ID counter to 11, so the next three clips are 11, 12 and 13.
    plovis::test::appendTestClips(*model, 1, 10, 1);  // playlist 1 now holds three clips
    PlaylistSignalRecorder recorder(model.get());
    // Every clip is stored before the first signal.
    QStringList seenAtFirstSignal;
    QObject::connect(model.get(), &PlaylistModel::itemAdded, model.get(), [&](quint64) {
        // Samples only on the first itemAdded. If clips were stored and announced one by one, 12
        // and 13 would still be absent here and show as "n".
        if (seenAtFirstSignal.isEmpty()) {
            for (quint64 id : {11, 12, 13})
                seenAtFirstSignal << (model->item(id) ? QStringLiteral("y") : QStringLiteral("n"));
        }
    });
    PlaylistItemRequest pending = request(QStringLiteral("b.mp4"), 2);
    // The value -3 is clamped to 0, and the state makes this clip pending in playlist 2.
    pending.analysisState = ItemAnalysisState{0, -3};
    const QList<quint64> ids = model->addItemsAllOrNothing(
        {request(QStringLiteral("a.mp4")), pending, request(QStringLiteral("c.wav"))});
    QCOMPARE(ids, (QList<quint64>{11, 12, 13}));
    QCOMPARE(seenAtFirstSignal, (QStringList{"y", "y", "y"}));
    // The clips are announced in request order across both playlists. The count covers only active
    // playlist 1: three clips plus 11 and 13 make 5.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"itemAdded(11)", "itemAdded(12)", "itemAdded(13)", "countChanged(5)"}));
    // Clip 12 goes to playlist 2, so it leaves no gap between rows 4 and 5 of playlist 1.
    QCOMPARE(model->item(11)->row, 4);
    QCOMPARE(model->item(13)->row, 5);
    QCOMPARE(model->item(12)->row, 2);
    QCOMPARE(*model->itemAnalysisState(12), (ItemAnalysisState{0, 0}));
    QCOMPARE(Access::nextItemId(*model), quint64(14));
    PLAYLIST_VERIFY_INVARIANTS(*model);

    // Outside the active playlist only: no count signal.
    QCOMPARE(model->addItemsAllOrNothing({request(QStringLiteral("a.mp4"), 2)}), QList<quint64>{14});
    QCOMPARE(recorder.takeLines(), QStringList{"itemAdded(14)"});
}

void TestAddingClips::allOrNothingIdLimit()
{
    auto model = newModel();
    Access::setNextItemId(*model, kAllOnes - 1);
    PlaylistSignalRecorder recorder(model.get());
    const QList<PlaylistItemRequest> two{request(QStringLiteral("a.mp4")), request(QStringLiteral("b.mp4"))};
    // Two clips need two IDs and one is left, so nothing is added and the counter stays. A single
    // clip then takes the last ID, after which even one is refused.
    QVERIFY(model->addItemsAllOrNothing(two).isEmpty());
    QVERIFY(recorder.lines().isEmpty());
    QCOMPARE(Access::nextItemId(*model), kAllOnes - 1);
    QCOMPARE(model->addItemsAllOrNothing({two.first()}), QList<quint64>{kAllOnes - 1});
    QCOMPARE(Access::nextItemId(*model), kAllOnes);
    QVERIFY(model->addItemsAllOrNothing({two.first()}).isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// The class with Q_OBJECT is declared in a source file, so its generated meta-object code has to
// be included at the end, after the declaration.
PLOVIS_TEST_GUILESS_MAIN(TestAddingClips)
#include "tst_addingclips.moc"
