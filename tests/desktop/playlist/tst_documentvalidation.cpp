// Document validation: every rule in its order with its message, the first broken rule winning,
// and the file presence test.

#include "playlist/documentvalidation.h"

#include "support/documentinvariants.h"
#include "support/playlistmodeltestaccess.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <limits>

namespace {

using DocumentEdit = std::function<void(PlaylistDocument&)>;

const QString kDocumentId = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

PlaylistInfo playlist(int number)
{
    PlaylistInfo info;
    info.number = number;
    return info;
}

PlaylistItem clip(quint64 id, int playlistNumber, int row)
{
    PlaylistItem item;
    item.id = id;
    item.playlistNumber = playlistNumber;
    item.row = row;
    item.filePath = QStringLiteral("/media/clip.mp4");
    return item;
}

// Playlists 1 and 2, clips 1 and 2 in playlist 1 and clip 3 in playlist 2.
PlaylistDocument validDocument()
{
    PlaylistDocument document;
    document.documentId = kDocumentId;
    document.playlists = {playlist(1), playlist(2)};
    document.items = {clip(1, 1, 1), clip(2, 1, 2), clip(3, 2, 1)};
    document.nextItemId = 4;
    return document;
}

MacroDefinition brokenMacro()
{
    MacroDefinition macro;
    macro.name = QStringLiteral("Show");
    macro.id = QStringLiteral("not-a-uuid");
    return macro;
}

} // namespace

Q_DECLARE_METATYPE(DocumentEdit)

class TestDocumentValidation : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void nullErrorPointer();
    void clipFilePresence();
    void absoluteClipPathCleansAsQDir_data();
    void absoluteClipPathCleansAsQDir();
    void modelSnapshotIsValid();
};

void TestDocumentValidation::rules_data()
{
    QTest::addColumn<DocumentEdit>("edit");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* name, DocumentEdit edit, const QString& message) {
        QTest::newRow(name) << edit << message;
    };
    const auto settings = [](auto change) -> DocumentEdit {
        return [change](PlaylistDocument& d) { change(d.items[1].settings); };
    };

    row("valid", [](PlaylistDocument&) {}, QString());
    row("one empty playlist", [](PlaylistDocument& d) {
        d.playlists = {playlist(1)};
        d.items.clear();
    }, QString());
    row("braced id", [](PlaylistDocument& d) { d.documentId = '{' + kDocumentId + '}'; }, QString());
    row("nil id", [](PlaylistDocument& d) {
        d.documentId = QStringLiteral("00000000-0000-0000-0000-000000000000");
        d.playlists.clear();
    }, QStringLiteral("Invalid playlist document ID."));
    row("empty id", [](PlaylistDocument& d) { d.documentId.clear(); },
        QStringLiteral("Invalid playlist document ID."));
    row("bad macro before bad crossfade", [](PlaylistDocument& d) {
        d.macros = {brokenMacro()};
        d.manualCrossfadeDurationMs = 50;
    }, QStringLiteral("Macro ID is invalid or duplicated: not-a-uuid."));
    row("next id 0", [](PlaylistDocument& d) { d.nextItemId = 0; },
        QStringLiteral("The next playlist clip ID must be positive."));
    row("exhausted clip id", [](PlaylistDocument& d) {
        d.items[2].id = std::numeric_limits<quint64>::max();
    }, QStringLiteral("The playlist clip ID range is exhausted."));
    row("crossfade 100", [](PlaylistDocument& d) { d.manualCrossfadeDurationMs = 100; }, QString());
    row("crossfade 60000", [](PlaylistDocument& d) { d.manualCrossfadeDurationMs = 60000; }, QString());
    row("crossfade 99", [](PlaylistDocument& d) { d.manualCrossfadeDurationMs = 99; },
        QStringLiteral("Invalid manual crossfade duration."));
    row("crossfade 60001", [](PlaylistDocument& d) { d.manualCrossfadeDurationMs = 60001; },
        QStringLiteral("Invalid manual crossfade duration."));
    row("crossfade negative", [](PlaylistDocument& d) { d.manualCrossfadeDurationMs = -1000; },
        QStringLiteral("Invalid manual crossfade duration."));
    row("no playlists", [](PlaylistDocument& d) {
        d.playlists.clear();
        d.items.clear();
    }, QStringLiteral("The playlist document contains no playlists."));
    row("numbers 3, 0", [](PlaylistDocument& d) {
        d.playlists = {playlist(3), playlist(0)};
        d.items.clear();
    }, QStringLiteral("Playlist numbers must be positive."));
    row("numbers 3, 3, 0", [](PlaylistDocument& d) {
        d.playlists = {playlist(3), playlist(3), playlist(0)};
        d.items.clear();
    }, QStringLiteral("Playlist number 3 is duplicated."));
    row("active missing", [](PlaylistDocument& d) {
        d.playlists = {playlist(1), playlist(3)};
        d.items.clear();
        d.activePlaylistNumber = 2;
    }, QStringLiteral("The active playlist number does not exist."));
    row("active library", [](PlaylistDocument& d) {
        d.playlists[1].library = true;
        d.activePlaylistNumber = 2;
    }, QString());
    row("clip id 0 and duplicate", [](PlaylistDocument& d) {
        d.items[0].id = 0;
        d.items[1].id = 0;
    }, QStringLiteral("Playlist clip ID 0 is invalid."));
    row("duplicate clip", [](PlaylistDocument& d) { d.items[2].id = 1; },
        QStringLiteral("Playlist clip ID 1 is duplicated."));
    row("missing playlist", [](PlaylistDocument& d) { d.items[2].playlistNumber = 9; },
        QStringLiteral("Clip ID 3 refers to missing playlist 9."));
    row("rows 1, 3", [](PlaylistDocument& d) { d.items[1].row = 3; },
        QStringLiteral("Playlist 1 has an invalid clip order at ID 2."));
    row("rows 2, 1", [](PlaylistDocument& d) {
        d.items[0].row = 2;
        d.items[1].row = 1;
    }, QStringLiteral("Playlist 1 has an invalid clip order at ID 1."));
    row("interleaved playlists", [](PlaylistDocument& d) {
        d.items = {clip(1, 1, 1), clip(3, 2, 1), clip(2, 1, 2), clip(4, 2, 2)};
        d.nextItemId = 5;
    }, QString());
    row("settings before colour", [](PlaylistDocument& d) {
        d.items[1].settings.fadeIn.durationMs = 99;
        d.items[1].color = static_cast<PlaylistItemColor>(5);
    }, QStringLiteral("Clip ID 2 contains invalid settings."));
    row("disabled fade 50", settings([](PlaylistItemSettings& s) { s.fadeOut.durationMs = 50; }),
        QStringLiteral("Clip ID 2 contains invalid settings."));
    row("Out equals In", settings([](PlaylistItemSettings& s) {
        s.inPointMs = 10;
        s.outPointMs = 10;
    }), QStringLiteral("Clip ID 2 contains invalid settings."));
    row("colour 5", [](PlaylistDocument& d) { d.items[1].color = static_cast<PlaylistItemColor>(5); },
        QStringLiteral("Clip ID 2 has an invalid display color."));
    row("media type 4", [](PlaylistDocument& d) {
        d.items[1].mediaType = static_cast<PlaylistMediaType>(4);
    }, QStringLiteral("Clip ID 2 has an invalid media type."));
    row("source type 1", [](PlaylistDocument& d) {
        d.items[1].sourceType = static_cast<PlaylistSourceType>(1);
    }, QStringLiteral("Clip ID 2 has an invalid source type."));
    row("blank path", [](PlaylistDocument& d) { d.items[1].filePath = QStringLiteral("   "); },
        QStringLiteral("Clip ID 2 has no media file path."));
    row("goto other playlist", [](PlaylistDocument& d) { d.items[0].settings.gotoTargetItemId = 3; },
        QString());
    row("goto itself", [](PlaylistDocument& d) { d.items[0].settings.gotoTargetItemId = 1; }, QString());
    row("goto missing, end mode stop", [](PlaylistDocument& d) {
        d.items[0].settings.endMode = PlaylistEndMode::Stop;
        d.items[0].settings.gotoTargetItemId = 8;
    }, QStringLiteral("Clip ID 1 refers to missing GOTO target 8."));
    // Rule 9 runs after every clip passed rule 8.
    row("goto missing before bad clip", [](PlaylistDocument& d) {
        d.items[0].settings.gotoTargetItemId = 8;
        d.items[2].filePath.clear();
    }, QStringLiteral("Clip ID 3 has no media file path."));
    row("row at int max", [](PlaylistDocument& d) {
        d.items[2].row = std::numeric_limits<qint32>::max();
    }, QStringLiteral("Playlist 2 has an invalid clip order at ID 3."));
}

void TestDocumentValidation::rules()
{
    QFETCH(DocumentEdit, edit);
    QFETCH(QString, message);
    PlaylistDocument document = validDocument();
    edit(document);
    const PlaylistDocument before = document;
    QString error = QStringLiteral("stale");
    QCOMPARE(validatePlaylistDocument(document, &error), message.isEmpty());
    QCOMPARE(error, message);
    QVERIFY(document == before);
}

void TestDocumentValidation::nullErrorPointer()
{
    PlaylistDocument document = validDocument();
    QVERIFY(validatePlaylistDocument(document));
    document.items[0].filePath.clear();
    QVERIFY(!validatePlaylistDocument(document, nullptr));
}

void TestDocumentValidation::clipFilePresence()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("a.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PlaylistItem item;
    item.filePath = file.fileName();
    QVERIFY(isClipFilePresent(item));
    item.filePath = dir.path();
    QVERIFY(!isClipFilePresent(item));
    item.filePath = dir.filePath(QStringLiteral("missing.mp4"));
    QVERIFY(!isClipFilePresent(item));
    item.filePath.clear();
    QVERIFY(!isClipFilePresent(item));
    // Taken as it is: a path with surrounding space names another entry.
    item.filePath = file.fileName() + u' ';
    QVERIFY(!isClipFilePresent(item));
}

// Paths already clean are passed through without QDir; every other form must still come out
// as QDir cleans it.
void TestDocumentValidation::absoluteClipPathCleansAsQDir_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("clean") << QStringLiteral("/srv/media/reel-1/clip 1.mov");
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("dotted names") << QStringLiteral("/srv/.media/..reel/clip..mov/.x/x.");
    QTest::newRow("double separator") << QStringLiteral("/srv//media/clip.mov");
    QTest::newRow("leading double separator") << QStringLiteral("//srv/clip.mov");
    QTest::newRow("dot segment") << QStringLiteral("/srv/./clip.mov");
    QTest::newRow("dot-dot segment") << QStringLiteral("/srv/media/../clip.mov");
    QTest::newRow("dot-dot past the root") << QStringLiteral("/../clip.mov");
    QTest::newRow("trailing separator") << QStringLiteral("/srv/media/");
    QTest::newRow("trailing dot") << QStringLiteral("/srv/media/.");
    QTest::newRow("trailing dot-dot") << QStringLiteral("/srv/media/..");
}

void TestDocumentValidation::absoluteClipPathCleansAsQDir()
{
    QFETCH(QString, path);
    QCOMPARE(absoluteClipPath(path), QDir::cleanPath(path));
}

void TestDocumentValidation::modelSnapshotIsValid()
{
    PlaylistModel model(nullptr, [](const QString&) { return true; }, 10000);
    QCOMPARE(plovis::test::checkDocumentValid(model), QString());
    PlaylistModelTestAccess::appendItem(model, clip(5, 1, 0));
    PlaylistModelTestAccess::appendItem(model, clip(6, 1, 0));
    QCOMPARE(plovis::test::checkDocumentValid(model), QString());
    const PlaylistDocument snapshot = plovis::test::documentSnapshot(model);
    QCOMPARE(snapshot.items.size(), 2);
    QCOMPARE(snapshot.items.at(1).row, 2);
    QCOMPARE(snapshot.nextItemId, Q_UINT64_C(7));
    // A broken record shows up as the validation message.
    PlaylistModelTestAccess::items(model)[6].filePath.clear();
    QCOMPARE(plovis::test::checkDocumentValid(model),
             QStringLiteral("document invalid: Clip ID 6 has no media file path."));
}

PLOVIS_TEST_GUILESS_MAIN(TestDocumentValidation)
#include "tst_documentvalidation.moc"
