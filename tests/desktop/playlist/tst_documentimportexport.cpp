// Whole-document export and import of PlaylistModel: what a document carries and what it does
// not, the refusals, the rebuilt tables and side tables, and the exact signals of an import.

#include "playlist/documentvalidation.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistmodel.h"

#include "support/documentinvariants.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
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

// The braces matter: document IDs are compared as text, so an import that rewrote the ID without
// them would fail the tests that use it.
constexpr auto kBracedId = "{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}";

// Playlists 1 and 2 (regular), OUT2's 7 and the library 8; clips 1..3 in 1, 4 in 2, 5 in 8.
PlaylistDocument sampleDocument()
{
    PlaylistDocument document;
    document.playlists = {testHeader(1), testHeader(2), testHeader(7, false, 2), testHeader(8, true)};
    // The row is set by hand. Rows count from 1 within each playlist, not over the whole document.
    const auto add = [&document](quint64 id, int playlist, int row) {
        PlaylistItem item = testClip(id, playlist);
        item.row = row;
        document.items.append(item);
    };
    add(1, 1, 1);
    add(2, 1, 2);
    add(3, 1, 3);
    add(4, 2, 1);
    add(5, 8, 1);
    // Clip 2 jumps to clip 4 in another playlist, so the target must survive both the import and a
    // changed row order.
    document.items[1].settings.endMode = PlaylistEndMode::Goto;
    document.items[1].settings.gotoTargetItemId = 4;
    // Not the first playlist, so a test can tell an active number that was carried over from one
    // that fell back to the first regular playlist.
    document.activePlaylistNumber = 2;
    document.manualCrossfadeDurationMs = 2500;
    // Well above the highest clip ID, 5. A value that was kept (40) can be told from one that was
    // worked out anew (6).
    document.nextItemId = 40;
    return document;
}

// The offline IDs are kept by the model's availability monitor, so they are read there. The whole
// set is compared, which also shows IDs that should not be in it.
QSet<quint64> offlineOf(PlaylistModel& model)
{
    return MediaAvailabilityMonitorTestAccess::offlineItemIds(Access::monitor(model));
}

using ModelEdit = std::function<void(PlaylistModel&)>;

} // namespace

// Needed so that a data column can hold the edit as a QVariant.
Q_DECLARE_METATYPE(ModelEdit)

class TestDocumentImportExport : public QObject {
    Q_OBJECT

private slots:
    void exportCarriesTheDocument();
    void exportCarriesNoPlayoutState();
    void importRebuildsEverything();
    void importSignalsWithoutHeldUndo();
    void importActivatesRegularPlaylist();
    void importKeepsLibraryWish();
    void importResolvesPathsAndNames();
    void importOfflineFromGivenSet();
    void importTestsFilesItself();
    void importRefusedWhileInUse_data();
    void importRefusedWhileInUse();
    void importRefusesInvalidDocument();
    void roundTripKeepsBracedDocumentId();
    void macroTargetProblems();
};

void TestDocumentImportExport::exportCarriesTheDocument()
{
    auto model = plovis::test::newQuietModel();
    QVERIFY(model->importPlaylistDocument(sampleDocument(), nullptr, nullptr));
    // The target position counts from 0, so clip 3 goes to the front of playlist 1. The export
    // then has to write other rows than those that were imported.
    QVERIFY(model->moveItem(3, 0));
    const PlaylistDocument document = model->toDocument();

    QCOMPARE(document.documentId, model->documentId());
    // The imported value is already above all clip IDs, so it is kept as it was.
    QCOMPARE(document.nextItemId, Q_UINT64_C(40));
    QCOMPARE(document.activePlaylistNumber, 2);
    QCOMPARE(document.manualCrossfadeDurationMs, qint64(2500));
    QCOMPARE(document.playlists, model->playlists());
    // Display order of the playlists, row order within each, rows 1-based.
    QList<quint64> ids;
    QList<int> rows;
    for (const PlaylistItem& item : document.items) {
        ids << item.id;
        rows << item.row;
    }
    // Playlist 1 gives 3, 1, 2 after the move, playlist 2 gives 4 and the library 5; OUT2's
    // playlist 7 is empty. The rows start again at 1 in each playlist.
    QCOMPARE(ids, (QList<quint64>{3, 1, 2, 4, 5}));
    QCOMPARE(rows, (QList<int>{1, 2, 3, 1, 1}));
    // Index 2 is clip 2 after the move, the one with the jump to clip 4.
    QCOMPARE(document.items.at(2).settings.gotoTargetItemId, Q_UINT64_C(4));
    QCOMPARE(plovis::test::checkDocumentValid(document), QString());
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::exportCarriesNoPlayoutState()
{
    auto model = plovis::test::newQuietModel();
    QVERIFY(model->importPlaylistDocument(sampleDocument(), nullptr, nullptr));
    // The reference is taken before any playout state is set, so every difference found later
    // comes from that state.
    const PlaylistDocument quiet = model->toDocument();
    model->setOnAirItem(1);
    model->setItemRepeatPass(1, 3);
    model->setCueState(2, PlaylistCueState::Ready, QStringLiteral("ready"));
    model->setOnAirError(QStringLiteral("decoder stalled"));
    model->markItemMediaOffline(4);
    model->setKnownDuration(1, 5000);
    // Makes sure that the offline mark took effect. Otherwise the comparison below would hold
    // without showing anything about it.
    QVERIFY(model->isItemOffline(4));

    PlaylistSignalRecorder recorder(model.get());
    // The recorder is attached just before the export, since exporting must not emit any signal.
    PlaylistDocument busy = model->toDocument();
    QCOMPARE(recorder.lines(), QStringList());
    // Only the fresh ID a default document draws may differ; everything else is the same.
    busy.documentId = quiet.documentId;
    QCOMPARE(busy, quiet);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importRebuildsEverything()
{
    // The model is first filled with clips 100 to 102 and with state tied to them. The IDs differ
    // from those of the sample document, so anything that outlives the import can be seen.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 100, 3);
    Access::setKnownDuration(*model, 100, 5000);
    Access::setRepeatPass(*model, 101, 2);
    Access::setOffline(*model, 102, true);
    // A held undo record belongs to the old contents and must be gone after the import.
    Access::setBulkUndo(*model, BulkUndoSnapshot{});
    model->setManualCrossfadeDurationMs(4000);

    PlaylistDocument document = sampleDocument();
    document.documentId = QString::fromLatin1(kBracedId);
    document.nextItemId = 2;  // raised above the clips
    PlaylistSignalRecorder recorder(model.get());
    // Filled beforehand, because a successful import has to clear the caller's text and not just
    // leave it alone.
    QString error = QStringLiteral("stale");
    const QSet<quint64> offline{3};
    QVERIFY(model->importPlaylistDocument(document, &error, &offline));
    QCOMPARE(error, QString());
    // The undo entry goes off before the reset, and the macros are announced after it. The lines
    // are compared in order.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"bulkUndoAvailableChanged(false)", "modelReset()", "macrosChanged()"}));

    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 7, 8}));
    QCOMPARE(playlistItemIdsOf(*model, 1), (QList<quint64>{1, 2, 3}));
    QCOMPARE(playlistItemIdsOf(*model, 8), (QList<quint64>{5}));
    QVERIFY(!model->item(100));
    // The document's 2 is too low for clips 1 to 5, so the next ID becomes 5 + 1 = 6. Without this
    // a new clip would get an ID already in use.
    QCOMPARE(Access::nextItemId(*model), Q_UINT64_C(6));
    QCOMPARE(model->documentId(), QString::fromLatin1(kBracedId));
    QCOMPARE(model->activePlaylistNumber(), 2);
    QCOMPARE(model->manualCrossfadeDurationMs(), qint64(2500));
    QVERIFY(!model->isBulkUndoAvailable());
    // Exactly the given set: the mark of the old clip 102 is gone and that of clip 3 is there.
    QCOMPARE(offlineOf(*model), (QSet<quint64>{3}));
    QVERIFY(!Access::knownDuration(*model, 1));
    // A clip that no longer exists answers with pass 0.
    QCOMPARE(model->itemRepeatPass(101), 0);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importSignalsWithoutHeldUndo()
{
    auto model = plovis::test::newQuietModel();
    QVERIFY(!model->isBulkUndoAvailable());
    PlaylistSignalRecorder recorder(model.get());
    // An empty set is not the same as a null pointer. It says that no clip is offline, so the
    // result does not depend on the files of the machine that runs the test.
    const QSet<quint64> none;
    QVERIFY(model->importPlaylistDocument(sampleDocument(), nullptr, &none));
    // The undo entry is switched off even when there was nothing to undo.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"bulkUndoAvailableChanged(false)", "modelReset()", "macrosChanged()"}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importActivatesRegularPlaylist()
{
    // The library playlist was active, and the order is out of shape: the library stands first.
    PlaylistDocument document = sampleDocument();
    document.playlists = {testHeader(8, true), testHeader(2), testHeader(7, false, 2), testHeader(1)};
    document.activePlaylistNumber = 8;
    // A library in front or an active library is no reason to refuse a document. The validation
    // lets it pass, and the import puts it right.
    QCOMPARE(plovis::test::checkDocumentValid(document), QString());

    auto model = plovis::test::newQuietModel();
    PlaylistSignalRecorder recorder(model.get());
    const QSet<quint64> none;
    QVERIFY(model->importPlaylistDocument(document, nullptr, &none));
    // No activePlaylistChanged, no playlistOrderChanged: receivers rebuild on modelReset.
    QCOMPARE(recorder.takeLines(),
             (QStringList{"bulkUndoAvailableChanged(false)", "modelReset()", "macrosChanged()"}));
    // From 8, 2, 7, 1 the regular playlists come first and keep their relative order, 2, 1; then
    // the aux playlist 7, and the library 8 last.
    QCOMPARE(playlistOrderOf(*model), (QList<int>{2, 1, 7, 8}));
    // The library can't stay active. The first regular playlist of the repaired order takes over,
    // which is 2 and not the lower number 1.
    QCOMPARE(model->activePlaylistNumber(), 2);
    // Playlist 2 holds clip 4 alone, so the count already follows the new active playlist.
    QCOMPARE(model->activeItemCount(), 1);
    PLAYLIST_VERIFY_MODEL(*model);
}

// The wish for a library belongs to the model, not to the document. A document without one gets a
// library on import.
void TestDocumentImportExport::importKeepsLibraryWish()
{
    auto model = plovis::test::newQuietModel();
    model->enableLibraryPlaylist();
    PlaylistDocument document = sampleDocument();
    document.playlists = {testHeader(1), testHeader(2)};
    // Clip 5 stood in playlist 8, which this document no longer has, so it has to go too.
    document.items.removeLast();  // the library clip
    PlaylistSignalRecorder recorder(model.get());
    const QSet<quint64> none;
    QVERIFY(model->importPlaylistDocument(document, nullptr, &none));
    QCOMPARE(recorder.takeLines(),
             (QStringList{"bulkUndoAvailableChanged(false)", "modelReset()", "macrosChanged()"}));
    QVERIFY(Access::libraryPlaylistEnabled(*model));
    // The model's old library was 2, but numbering follows the imported playlists: the highest is
    // 2, so the new library is 3. No playlistAdded was expected above, since the reset covers it.
    QCOMPARE(playlistOrderOf(*model), (QList<int>{1, 2, 3}));
    QVERIFY(model->isLibraryPlaylist(3));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importResolvesPathsAndNames()
{
    PlaylistDocument document = sampleDocument();
    // Clip 1 gets a relative path and no name, clip 2 a name of its own, and clip 3 stays as it
    // is, for comparison.
    document.items[0].filePath = QStringLiteral("media/relative.mov");
    document.items[0].displayName.clear();
    document.items[1].displayName = QStringLiteral("Opening");
    auto model = plovis::test::newQuietModel();
    const QSet<quint64> none;
    QVERIFY(model->importPlaylistDocument(document, nullptr, &none));
    const PlaylistItem first = *model->item(1);
    // A relative path is resolved against the current directory of the process.
    QCOMPARE(first.filePath, QDir::current().absoluteFilePath(QStringLiteral("media/relative.mov")));
    // An empty name is filled with the file name; the name that clip 2 brings along is kept.
    QCOMPARE(first.displayName, QStringLiteral("relative.mov"));
    QCOMPARE(model->item(2)->displayName, QStringLiteral("Opening"));
    QCOMPARE(model->item(3)->filePath, QStringLiteral("/media/clip3.mp4"));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importOfflineFromGivenSet()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString present = dir.filePath(QStringLiteral("present.mov"));
    QVERIFY(plovis::test::createEmptyFile(present));
    PlaylistDocument document = sampleDocument();
    // Clip 1 points to a file that exists, yet the set passed below calls it offline. The two
    // disagree on purpose, to show which one counts.
    document.items[0].filePath = present;

    auto model = plovis::test::newQuietModel();
    // The loader's answer wins, also for a file that exists now; no file is looked at.
    const QSet<quint64> offline{1};
    QVERIFY(model->importPlaylistDocument(document, nullptr, &offline));
    QVERIFY(model->isItemOffline(1));
    QVERIFY(!model->isItemOffline(2));  // its file is missing, but the set does not say so
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importTestsFilesItself()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString present = dir.filePath(QStringLiteral("present.mov"));
    QVERIFY(plovis::test::createEmptyFile(present));
    PlaylistDocument document = sampleDocument();
    for (PlaylistItem& item : document.items)
        item.filePath = present;
    // Items 1 and 2 are clips 2 and 3, which leaves clips 1, 4 and 5 with the file that exists.
    document.items[1].filePath = dir.filePath(QStringLiteral("missing.mov"));
    document.items[2].filePath = dir.path();  // a folder is no media file

    auto model = plovis::test::newQuietModel();
    // Without a set of offline IDs the model looks at the files itself.
    QVERIFY(model->importPlaylistDocument(document));
    QCOMPARE(offlineOf(*model), (QSet<quint64>{2, 3}));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importRefusedWhileInUse_data()
{
    // Each edit puts a single kind of use on a model with clips 1 to 3, so each row shows that
    // this use alone is enough to refuse the import.
    QTest::addColumn<ModelEdit>("edit");
    QTest::newRow("ON AIR") << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); });
    QTest::newRow("only a cue clip") << ModelEdit([](PlaylistModel& m) {
        m.setCueState(2, PlaylistCueState::Preparing, QString());
    });
    QTest::newRow("DSK") << ModelEdit([](PlaylistModel& m) { m.setDskItem(1); });
    QTest::newRow("EDIT") << ModelEdit([](PlaylistModel& m) { m.setEditItem(3); });
    QTest::newRow("locked settings") << ModelEdit([](PlaylistModel& m) { m.setItemSettingsLocked(1, true); });
    // The analysis entry is put in directly, so no real analysis has to run.
    QTest::newRow("pending analysis") << ModelEdit([](PlaylistModel& m) {
        Access::setAnalysisState(m, 3, {});
    });
}

void TestDocumentImportExport::importRefusedWhileInUse()
{
    QFETCH(ModelEdit, edit);
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 3);
    edit(*model);
    // Taken after the edit, so that the comparison below shows only what the refused import might
    // have changed.
    const PlaylistDocument before = model->toDocument();

    PlaylistSignalRecorder recorder(model.get());
    QString error;
    const QSet<quint64> none;
    // The sample document itself is valid, as the other tests import it, so the refusal can only
    // come from the use.
    QVERIFY(!model->importPlaylistDocument(sampleDocument(), &error, &none));
    QCOMPARE(error, QStringLiteral("Playback references must be released before importing a playlist."));
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(model->toDocument(), before);
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::importRefusesInvalidDocument()
{
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 2);
    const PlaylistDocument before = model->toDocument();
    PlaylistDocument document = sampleDocument();
    // Item 3 is clip 4, so ID 2 now occurs twice. The jump of clip 2 loses its target 4 by this as
    // well, but the duplicate is what gets reported.
    document.items[3].id = 2;  // duplicated
    PlaylistSignalRecorder recorder(model.get());
    QString error;
    QVERIFY(!model->importPlaylistDocument(document, &error));
    QCOMPARE(error, QStringLiteral("Playlist clip ID 2 is duplicated."));
    QCOMPARE(recorder.lines(), QStringList());
    // A refused import must leave the two clips of the model and all else in the document as they
    // were.
    QCOMPARE(model->toDocument(), before);
    // A null error text is allowed.
    QVERIFY(!model->importPlaylistDocument(document, nullptr));
    PLAYLIST_VERIFY_MODEL(*model);
}

void TestDocumentImportExport::roundTripKeepsBracedDocumentId()
{
    // A file written with a braced ID, whose macro step names the document by that text.
    PlaylistDocument document = sampleDocument();
    document.documentId = QString::fromLatin1(kBracedId);
    MacroStep step;
    step.type = MacroStepType::Cue;
    step.itemId = 3;
    // The step names its document by the same braced text. If the import changed the ID, the step
    // would no longer match it.
    step.documentId = document.documentId;
    MacroDefinition macro;
    macro.name = QStringLiteral("Opening");
    macro.steps = {step};
    document.macros = {macro};
    QString error;
    const std::optional<PlaylistDocument> read =
        parsePlaylistDocument(serializePlaylistDocument(document, false), &error);
    QVERIFY2(read, qPrintable(error));

    auto model = plovis::test::newQuietModel();
    PlaylistSignalRecorder recorder(model.get());
    const QSet<quint64> none;
    // The document that was read back is imported, not the one built above, so the ID has passed
    // through the writer, the reader and the model.
    QVERIFY(model->importPlaylistDocument(*read, &error, &none));
    QCOMPARE(model->documentId(), QString::fromLatin1(kBracedId));
    // An empty list shows that the step still matches the model's document and that its target,
    // clip 3, exists.
    QCOMPARE(model->macroTargetProblems(), QStringList());
    PLAYLIST_VERIFY_MODEL(*model);

    // Saved again, the document reads back the same, braces and macro target included.
    const std::optional<PlaylistDocument> again =
        parsePlaylistDocument(serializePlaylistDocument(model->toDocument(), false), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(*again, model->toDocument());
    QCOMPARE(again->documentId, QString::fromLatin1(kBracedId));
}

void TestDocumentImportExport::macroTargetProblems()
{
    auto model = plovis::test::newQuietModel();
    // Without macros there is nothing to report.
    QCOMPARE(model->macroTargetProblems(), QStringList());
    plovis::test::appendTestClips(*model, 1, 1, 2);
    MacroStep present;
    present.type = MacroStepType::Take;
    present.itemId = 2;
    present.documentId = model->documentId();
    MacroStep missing;  // a step ID of its own
    missing.type = MacroStepType::Take;
    missing.itemId = 1;
    missing.documentId = model->documentId();
    MacroDefinition macro;
    macro.name = QStringLiteral("Show");
    macro.steps = {present, missing};
    QVERIFY(model->setMacros({macro}));
    QCOMPARE(model->macroTargetProblems(), QStringList());
    // Removing the clip does not remove the step that targets it. The step stays in the macro and
    // turns up as a problem.
    QVERIFY(model->removeItem(1));
    const QStringList problems = model->macroTargetProblems();
    // Only the step for clip 1 is reported, since clip 2 is still there.
    QCOMPARE(problems.size(), 1);
    // Only this part of the text is checked, so the message may say more around it.
    QVERIFY2(problems.first().contains(QStringLiteral("Target clip 1 is missing.")),
             qPrintable(problems.first()));
    PLAYLIST_VERIFY_MODEL(*model);
}

PLOVIS_TEST_GUILESS_MAIN(TestDocumentImportExport)
#include "tst_documentimportexport.moc"
