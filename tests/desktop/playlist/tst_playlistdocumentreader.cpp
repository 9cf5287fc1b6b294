// Playlist document reader: the fixture table (typed-reader messages, legacy skips, refused
// values), the input limits at and one past each bound, logging of skipped clips and the
// caller-visible outputs.

#include "playlist/documentvalidation.h"
#include "playlist/playlistdocumentreader.h"

#include "support/playlistsignalrecorder.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Path of the first clip's settings in the first playlist, as the reader spells it in its
// messages. The refused rows append the member at fault, so both indexes in it count from zero.
const QString kSettingsPath = QStringLiteral("root.playlists[0].items[0].settings");

// A file that cannot be opened yields text that is not JSON, so a row that expects a document
// fails with a parse message, and the cause shows in the test output.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("fixtures/%1.json").arg(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing fixture");
    return file.readAll();
}

// "id/playlist/row{settings}^rowItem" per clip, then the playlists and the counter.
QString describe(const PlaylistDocument& document)
{
    // Each clip becomes one word and the two summary words come last, so one string comparison
    // covers the order, playlist and row of the clips. Clip 4 in playlist 1, row 2, with rowItem 3
    // and settings that print as "{}" gives "4/1/2^3".
    QStringList parts;
    for (const PlaylistItem& item : document.items) {
        QString text = QStringLiteral("%1/%2/%3").arg(item.id).arg(item.playlistNumber).arg(item.row);
        // Settings that print as "{}" are left out, which keeps the expected strings short: a row
        // without braces states that the helper found nothing to report for that clip.
        const QString settings = plovis::test::describeItemSettings(item.settings);
        if (settings != QLatin1String("{}"))
            text += settings;
        // A rowItem of 0 stands for none, so the caret part appears just for clips that name
        // another clip.
        if (item.rowItem != 0)
            text += QStringLiteral("^%1").arg(item.rowItem);
        parts << text;
    }
    // Playlist numbers keep the order of the document, so a reordering by the reader would change
    // the text, as in "playlists=1,2,3 next=50".
    QStringList playlists;
    for (const PlaylistInfo& info : document.playlists)
        playlists << QString::number(info.number);
    parts << QStringLiteral("playlists=%1").arg(playlists.join(u','));
    parts << QStringLiteral("next=%1").arg(document.nextItemId);
    return parts.join(u' ');
}

// The smallest document the limit tests build on: one playlist without clips, and no "nextItemId"
// or "macros". It has to read without error, because the rows at a limit expect an empty message
// from it once it is padded.
QJsonObject baseDocument()
{
    QJsonObject playlist{{"number", 1}, {"name", "P"}, {"items", QJsonArray()}};
    return QJsonObject{{"format", "plovis-playlist"},
                       {"version", 1},
                       {"documentId", "6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b"},
                       {"activePlaylistNumber", 1},
                       {"playlists", QJsonArray{playlist}}};
}

// A complete clip that the reader keeps when sourceType is "file"; with "uvc" the reader skips it
// and logs it. The ID is written as a string, since a number there is refused. The display name
// "A" reappears in the log text that clipLimit() expects.
QJsonObject clipObject(quint64 id, const QString& sourceType = QStringLiteral("file"))
{
    const QJsonObject fade{{"enabled", false}, {"durationMs", 1000}};
    // An out point of null is accepted, but the member has to be there: a null here still lets the
    // clips of clipLimit() read and validate.
    const QJsonObject settings{{"inPointMs", 0},        {"outPointMs", QJsonValue::Null},
                               {"startMode", "pause"},   {"endMode", "pause"},
                               {"fadeIn", fade},         {"fadeOut", fade},
                               {"nominalVolumeTenthsDb", 0}};
    return QJsonObject{{"id", QString::number(id)}, {"filePath", "a.mp4"},
                       {"displayName", "A"},        {"sourceType", sourceType},
                       {"mediaType", "video"},      {"settings", settings}};
}

// Without white space the first byte is the opening brace and the last byte the closing one.
// byteLimit() and withRawMember() cut the text at exactly those places.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Values as the reader counts them: every value, keys not included.
qsizetype countValues(const QJsonValue& value)
{
    // The value itself counts before its children, so an empty container is 1. The base document
    // gives 10: the root, its four scalars, the playlists array, the playlist object, and that
    // playlist's number, name and empty items array.
    qsizetype count = 1;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            count += countValues(element);
    } else if (value.isObject()) {
        // The object is copied into a local because begin() and end() have to come from the same
        // container; calling toObject() twice would compare iterators of two temporaries.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            count += countValues(it.value());
    }
    return count;
}

// Counts what the total string limit counts: UTF-16 code units of string values and also of keys.
// Numbers, null and booleans add nothing. The base document gives 119: 67 units in its keys, 36 in
// the document ID, 15 in the format name and 1 in the playlist name.
qsizetype countStringUnits(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().size();
    qsizetype total = 0;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            total += countStringUnits(element);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // A key adds its length whatever its value is, so "version":1 still adds 7 units.
        for (auto it = object.begin(); it != object.end(); ++it)
            total += it.key().size() + countStringUnits(it.value());
    }
    return total;
}

// The compact base document with `member` (raw JSON "key":value text) added at the end.
QByteArray withRawMember(const QByteArray& member)
{
    // Splicing text rather than inserting into the QJsonObject leaves the member exactly as given.
    // Removing the closing brace and adding a comma is valid because the base document has members
    // before it: ...,"version":1} becomes ...,"version":1,"x":"..."}.
    QByteArray bytes = compact(baseDocument());
    bytes.chop(1);
    return bytes + ',' + member + '}';
}

// Folds the return value and the error text into one string, so that a table row needs a single
// expected message. Empty means a document and no error text.
QString parseError(const QByteArray& bytes, const PlaylistCancelFlag* cancel = nullptr)
{
    QString error;
    const std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes, &error, cancel);
    // A document together with an error, or a refusal without one, breaks the reader's contract.
    // Both get a text of their own that no row expects, so neither can pass as a normal result.
    if (document)
        return error.isEmpty() ? QString() : QStringLiteral("success with error text");
    return error.isEmpty() ? QStringLiteral("failure without message") : error;
}

// Builds clips with IDs 1, 2, 3 and so on, running on across playlists so that none repeats.
// skippedClip is such an ID, not an index, and -1 matches none.
QByteArray documentWithPlaylists(int playlistCount, const QList<int>& clipsPerPlaylist,
                                 int skippedClip = -1)
{
    QJsonArray playlists;
    quint64 nextId = 1;
    for (int p = 0; p < playlistCount; ++p) {
        QJsonArray items;
        // Playlists beyond the end of the list get no clips, which lets playlistLimit() pass an
        // empty list and ask for 129 bare playlists.
        const int clips = p < clipsPerPlaylist.size() ? clipsPerPlaylist.at(p) : 0;
        for (int c = 0; c < clips; ++c) {
            // The comparison has to come before nextId is incremented in the next statement. With
            // skippedClip 17 the clip at index 16 of the first playlist becomes the "uvc" one.
            const bool skipped = int(nextId) == skippedClip;
            items.append(clipObject(nextId++, skipped ? QStringLiteral("uvc") : QStringLiteral("file")));
        }
        playlists.append(QJsonObject{{"number", p + 1}, {"name", "P"}, {"items", items}});
    }
    QJsonObject root = baseDocument();
    // insert() replaces the value already stored under the key, so the base document's single
    // empty playlist is gone afterwards.
    root.insert(QLatin1String("playlists"), playlists);
    return compact(root);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself: it fills the
// table first, and the slot of the same name then runs once per row. A new table test therefore
// needs both declarations here.
class TestPlaylistDocumentReader : public QObject {
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void malformedJson_data();
    void malformedJson();
    void skippedClipsAreLogged();
    void keptValues();
    void byteLimit_data();
    void byteLimit();
    void stringLimit_data();
    void stringLimit();
    void totalStringLimit_data();
    void totalStringLimit();
    void valueLimit_data();
    void valueLimit();
    void playlistLimit_data();
    void playlistLimit();
    void clipLimit_data();
    void clipLimit();
    void cancelled();
    void outputsOnFailure();
    void nullErrorPointer();
};

// Each row is named after its fixture file, so a failure names the file to open. The helpers below
// keep the two kinds of row apart: success leaves the message empty, refusal leaves the
// description and validation empty.
void TestPlaylistDocumentReader::fixtures_data()
{
    QTest::addColumn<QString>("fixture");
    // Empty when the read succeeds; then `description` and `validation` apply.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("validation");

    // The validation text defaults to empty, meaning that validatePlaylistDocument() has nothing
    // to object to in the document that was read.
    const auto ok = [](const char* fixture, const char* description, const char* validation = "") {
        QTest::newRow(fixture) << QString::fromLatin1(fixture) << QString()
                               << QString::fromLatin1(description) << QString::fromLatin1(validation);
    };
    // The whole message is compared, so rewording one in the reader means changing its row here as
    // well.
    const auto refused = [](const char* fixture, const QString& message) {
        QTest::newRow(fixture) << QString::fromLatin1(fixture) << message << QString() << QString();
    };
    const QString s = kSettingsPath;
    const QString clip = QStringLiteral("root.playlists[0].items[0]");

    ok("valid-minimal", "playlists=1 next=1");
    // Adjacent literals join into one string. It describes three clips in three playlists; the
    // last, "3/2/1^1", is clip 3 in playlist 2, row 1, with rowItem 1.
    ok("valid-full",
       "1/1/1{inPointMs=500,outPointMs=9000,startMode=play,endMode=goto,fadeIn=on/250,"
       "gotoTargetItemId=2,repeatCount=3,repeatEndMode=2,nominalVolumeTenthsDb=-30,"
       "trim1=-3,trim2=-3,trim3=-3,trim4=-3,trim5=-3,trim6=-3,trim7=-3,trim8=-3,trim9=-3,"
       "trim10=-3,trim11=-3,trim12=-3,trim13=-3,trim14=-3,trim15=-3,trim16=-3,"
       "audioChannelMask=3,aspectMode=2,thumbnailPositionMs=1200,showStartMs=600,"
       "showEndMs=8000,rowTiming=1,rowStartMs=40,rowLength=1} "
       "2/1/2 3/2/1^1 playlists=1,2,3 next=50");
    // Skipped clips leave no gap in the rows; a GOTO to one reads as none, a rowItem is kept.
    ok("legacy-skips", "1/1/1{endMode=goto} 4/1/2^3 playlists=1 next=5");
    // The counter follows the kept clips: legacy-skips ends at next=5, one above its highest kept
    // clip 4, though a skipped clip there has ID 5. With no clip kept it is 1.
    ok("only-skipped", "playlists=1 next=1");
    ok("braced-document-id", "playlists=1 next=1");
    ok("repeat-null-next", "1/1/1{repeatEndMode=2} playlists=1 next=2");
    ok("trims-clamped", "1/1/1{trim1=-600,trim2=120} playlists=1 next=2");
    ok("row-timing-upper", "1/1/1 playlists=1 next=2");
    ok("fade-float-integral", "1/1/1{fadeIn=on/1000} playlists=1 next=2");
    // The counter has to lie above the highest clip in the document, here 9, or the next clip
    // added would receive an ID already in use.
    ok("next-id-raised", "9/1/1 playlists=1 next=10");
    ok("no-optional-keys", "4/1/1{endMode=stop} playlists=1 next=5");
    // The reader's ranges are wider than the settings rule; validation refuses the rest.
    ok("goto-to-skipped-invalid-later", "1/1/1 3/1/2{fadeIn=off/50} playlists=1 next=4",
       "Clip ID 3 contains invalid settings.");

    // The refusals run from the root inward: root members, macros, playlists, clips, then clip
    // settings. Messages about a member carry its full path, so the same member name at two levels
    // can be told apart.
    refused("root-array", QStringLiteral("The playlist document root must be an object."));
    refused("wrong-format", QStringLiteral("This is not a Orvane playlist document."));
    refused("version-2", QStringLiteral("Playlist document version 2 is not supported."));
    refused("version-0", QStringLiteral("root.version is outside the supported integer range."));
    refused("version-string", QStringLiteral("root.version must be an integer."));
    refused("next-id-leading-zero",
            QStringLiteral("root.nextItemId must be a positive integer ID string."));
    refused("next-id-number", QStringLiteral("root.nextItemId must be a string."));
    refused("document-id-nil", QStringLiteral("root.documentId must be a UUID."));
    refused("audio-only-string", QStringLiteral("root.audioOnly must be true or false."));
    // Macro messages start without "root." and count steps from 1, while the paths of playlists
    // and clips count from 0.
    refused("macros-null", QStringLiteral("macros must be an array."));
    refused("macro-version-string", QStringLiteral("Invalid or unsupported macro document format."));
    refused("macro-step-local-time", QStringLiteral("Invalid macro step 1 in Show."));
    refused("macro-step-no-schedule", QStringLiteral("Invalid macro step 1 in Show."));
    refused("macro-item-id-padded", QStringLiteral("itemId must be an integer ID string."));
    refused("macro-crossfade-99",
            QStringLiteral("crossfadeDurationMs must be an integer from 100 to 60000."));
    refused("macro-duplicate-id", QStringLiteral("Macro Show, step 1: Invalid or duplicate step ID."));
    refused("crossfade-99",
            QStringLiteral("root.manualCrossfadeDurationMs is outside the supported integer range."));
    refused("active-missing", QStringLiteral("The active playlist number does not exist."));
    refused("active-absent", QStringLiteral("root.activePlaylistNumber must be an integer."));
    refused("playlists-object", QStringLiteral("root.playlists must be an array."));
    refused("no-playlists", QStringLiteral("The playlist document contains no playlists."));
    refused("playlist-not-object", QStringLiteral("root.playlists[0] must be an object."));
    refused("playlist-mode-null", QStringLiteral("root.playlists[0].mode is not supported."));
    refused("playlist-aux-4",
            QStringLiteral("root.playlists[0].auxOutput is outside the supported integer range."));
    refused("playlist-duplicate", QStringLiteral("Playlist number 1 is duplicated."));
    refused("items-missing", QStringLiteral("root.playlists[0].items must be an array."));
    refused("clip-not-object", clip + QStringLiteral(" must be an object."));
    refused("clip-id-zero", clip + QStringLiteral(".id must be a positive integer string."));
    refused("clip-id-number", clip + QStringLiteral(".id must be a string."));
    refused("clip-duplicate-skipped", QStringLiteral("Playlist clip ID 7 is duplicated."));
    refused("clip-source-unknown", clip + QStringLiteral(".sourceType is not supported."));
    refused("clip-media-unknown", clip + QStringLiteral(".mediaType is not supported."));
    refused("clip-color-bad", clip + QStringLiteral(".color is not supported."));
    refused("clip-id-exhausted", QStringLiteral("The playlist clip ID range is exhausted."));
    refused("settings-not-object", s + QStringLiteral(" must be an object."));
    refused("settings-no-out-point", s + QStringLiteral(".outPointMs must be an integer."));
    refused("settings-start-mode", s + QStringLiteral(".startMode is not supported."));
    // A fade is an object inside the settings, so its message reaches one level deeper than the
    // other settings.
    refused("settings-fade-fraction",
            s + QStringLiteral(".fadeIn.durationMs is outside the supported integer range."));
    refused("settings-fade-missing", s + QStringLiteral(".fadeOut must be an object."));
    refused("settings-goto-zero",
            s + QStringLiteral(".gotoTargetItemId must be a positive integer string or null."));
    // arg() replaces every occurrence of the lowest numbered place marker, so passing the path
    // once fills both uses of %1.
    refused("settings-repeat-alone",
            QStringLiteral("%1.repeatCount and %1.repeatEndMode must be provided together.").arg(s));
    refused("settings-repeat-10000",
            s + QStringLiteral(".repeatCount is outside the supported integer range."));
    refused("settings-repeat-mode-bad", s + QStringLiteral(".repeatEndMode is not supported."));
    refused("settings-trims-17", s + QStringLiteral(".channelTrimTenthsDb is not supported."));
    refused("settings-mask-65536",
            s + QStringLiteral(".audioChannelMask is outside the supported integer range."));
    refused("settings-row-start-null", s + QStringLiteral(".rowStartMs must be an integer."));
    refused("settings-framing-null", s + QStringLiteral(".aspectMode is not supported."));
    refused("settings-volume-huge",
            s + QStringLiteral(".nominalVolumeTenthsDb is outside the supported integer range."));
    refused("settings-in-point-unsafe",
            s + QStringLiteral(".inPointMs is outside the supported integer range."));
}

void TestPlaylistDocumentReader::fixtures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(QString, description);
    QFETCH(QString, validation);

    // Starts with a leftover text because a successful read has to clear it; with an empty string
    // here the isEmpty() check below would hold even if the reader never touched it.
    QString error = QStringLiteral("stale");
    bool audioOnly = false;
    const std::optional<PlaylistDocument> document =
        parsePlaylistDocument(fixtureBytes(fixture), &error, nullptr, &audioOnly);
    if (!message.isEmpty()) {
        QVERIFY(!document);
        QCOMPARE(error, message);
        // The rest dereferences the document, which does not exist for a refused fixture.
        return;
    }
    QVERIFY2(document, qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(describe(*document), description);
    QString validationError;
    // The returned bool is not needed: the message comparison below covers both results, as an
    // accepted document leaves the text empty.
    validatePlaylistDocument(*document, &validationError);
    QCOMPARE(validationError, validation);
}

// Just the start of each message is fixed, because the text after the offset is the parser's own.
// The truncated row leaves the offset itself open too.
void TestPlaylistDocumentReader::malformedJson_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("empty") << "empty" << "Invalid JSON at offset 0: ";
    QTest::newRow("truncated") << "truncated" << "Invalid JSON at offset ";
}

void TestPlaylistDocumentReader::malformedJson()
{
    QFETCH(QString, fixture);
    QFETCH(QString, prefix);
    QString error;
    QVERIFY(!parsePlaylistDocument(fixtureBytes(fixture), &error));
    // Besides the prefix there have to be at least two more characters, so a message that stops
    // right after "Invalid JSON at offset 0: " fails.
    QVERIFY2(error.startsWith(prefix) && error.size() > prefix.size() + 1, qPrintable(error));
}

void TestPlaylistDocumentReader::skippedClipsAreLogged()
{
    // ignoreMessage() has to come before the read that logs. It also acts as an assertion: Qt Test
    // fails the test when an announced message never arrives. The index in the path is the place
    // in the file's array, not a row: item 5 stands at items[4] although just two clips are kept.
    QTest::ignoreMessage(QtWarningMsg,
                         "Skipped removed live input item 2 Camera ( root.playlists[0].items[1] )");
    QTest::ignoreMessage(QtWarningMsg,
                         "Skipped removed PDF/PowerPoint item 3 deck.pptx ( root.playlists[0].items[2] )");
    QTest::ignoreMessage(QtWarningMsg,
                         "Skipped removed PDF/PowerPoint item 5 c.pdf ( root.playlists[0].items[4] )");
    QVERIFY(parsePlaylistDocument(fixtureBytes(QStringLiteral("legacy-skips"))));
}

// Checks the fields that describe() does not print: playlist flags, colours, media types, macros,
// the document ID and the audio-only flag.
void TestPlaylistDocumentReader::keptValues()
{
    bool audioOnly = false;
    std::optional<PlaylistDocument> full =
        parsePlaylistDocument(fixtureBytes(QStringLiteral("valid-full")), nullptr, nullptr, &audioOnly);
    QVERIFY(full);
    QVERIFY(audioOnly);
    QCOMPARE(full->playlists.at(0).manualCrossfadeEnabled, true);
    QCOMPARE(full->playlists.at(1).auxOutput, 2);
    QCOMPARE(full->playlists.at(2).library, true);
    QCOMPARE(full->items.at(0).color, PlaylistItemColor::Red);
    QCOMPARE(full->items.at(0).separatorBelow, true);
    QCOMPARE(full->items.at(2).mediaType, PlaylistMediaType::StillImage);
    QCOMPARE(full->macros.size(), 1);
    const MacroStep& take = full->macros.at(0).steps.at(0);
    // QDateTime compares instants, whatever offset each side carries, so this line alone would
    // accept a time converted to UTC.
    QCOMPARE(take.scheduledAt, QDateTime::fromString(QStringLiteral("2026-12-21T09:30:00.250Z"),
                                                     Qt::ISODateWithMs));
    // The offset written in the file has to survive too: 9 * 3600 is 32400 seconds, so 09:30 UTC
    // is kept as 18:30 at +09:00.
    QCOMPARE(take.scheduledAt.offsetFromUtc(), 9 * 3600);

    std::optional<PlaylistDocument> braced =
        parsePlaylistDocument(fixtureBytes(QStringLiteral("braced-document-id")));
    QVERIFY(braced);
    // A document ID given in braces is accepted and kept as written, not normalised to the bare
    // form.
    QCOMPARE(braced->documentId, QStringLiteral("{6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b}"));

    // Without "documentId" the document gets a fresh one; without "audioOnly" the flag is false.
    audioOnly = true;
    // The flag was set to true just before, so a false afterwards proves that the reader writes it
    // even when the member is absent.
    std::optional<PlaylistDocument> bare =
        parsePlaylistDocument(fixtureBytes(QStringLiteral("no-optional-keys")), nullptr, nullptr,
                              &audioOnly);
    QVERIFY(bare);
    QVERIFY(!audioOnly);
    // 36 characters are the UUID form without braces: 32 hexadecimal digits and 4 hyphens. With
    // braces it would be 38.
    QCOMPARE(bare->documentId.size(), 36);
    QCOMPARE(bare->manualCrossfadeDurationMs, 1000);
    QCOMPARE(bare->items.at(0).displayName, QString());
}

// 16777216 is 16 * 1024 * 1024. A document of exactly that size is still read; the limit refuses
// from the next byte on.
void TestPlaylistDocumentReader::byteLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("at limit") << kPlaylistJsonMaxBytes << QString();
    QTest::newRow("one over") << kPlaylistJsonMaxBytes + 1
                              << QStringLiteral("Playlist JSON exceeds 16777216 bytes.");
}

void TestPlaylistDocumentReader::byteLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, message);
    const QByteArray body = compact(baseDocument());
    // White space after the opening brace pads the valid document to the size wanted.
    QByteArray bytes = body.left(1) + QByteArray(size - body.size(), ' ') + body.mid(1);
    // Checks the padding itself: one byte of the body, size - body.size() spaces and the remaining
    // body.size() - 1 bytes add up to size. An error in that sum would move the test off the
    // limit.
    QCOMPARE(bytes.size(), size);
    QCOMPARE(parseError(bytes), message);
}

void TestPlaylistDocumentReader::stringLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString tooLong = QStringLiteral("Playlist JSON string exceeds 4096 characters.");
    // Shared by the rows below, which append one more character to go over. The quotes around a
    // string are not part of its length.
    const QByteArray a4096(4096, 'a');
    QTest::newRow("value at limit") << withRawMember("\"x\":\"" + a4096 + "\"") << QString();
    QTest::newRow("value one over") << withRawMember("\"x\":\"" + a4096 + "a\"") << tooLong;
    // Keys obey the same limit as values and give the same message, even where the reader
    // otherwise ignores the member.
    QTest::newRow("key at limit") << withRawMember("\"" + a4096 + "\":0") << QString();
    QTest::newRow("key one over") << withRawMember("\"" + a4096 + "a\":0") << tooLong;
    // Code units, not bytes: 4096 characters outside Latin-1 still pass.
    const QByteArray wide = QString(4096, QChar(0x3042)).toUtf8();
    // U+3042 takes three bytes in UTF-8 but one UTF-16 unit, so this string is 12288 bytes long
    // and still exactly at the limit.
    QTest::newRow("wide at limit") << withRawMember("\"x\":\"" + wide + "\"") << QString();
    // The limit holds for strings nested deep in ignored members too.
    QTest::newRow("nested one over")
        << withRawMember("\"x\":[[{\"y\":[\"" + a4096 + "a\"]}]]") << tooLong;
}

void TestPlaylistDocumentReader::stringLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QCOMPARE(parseError(bytes), message);
}

void TestPlaylistDocumentReader::totalStringLimit_data()
{
    QTest::addColumn<qsizetype>("extra");
    QTest::addColumn<QString>("message");
    // The cast is needed because Qt Test checks the type of each value streamed into a row against
    // its column, and a plain 0 would be an int.
    QTest::newRow("at limit") << qsizetype(0) << QString();
    QTest::newRow("one over") << qsizetype(1)
                              << QStringLiteral("Playlist JSON strings exceed 8388608 characters in total.");
}

void TestPlaylistDocumentReader::totalStringLimit()
{
    QFETCH(qsizetype, extra);
    QFETCH(QString, message);
    // "pad": an array of full-length strings and one remainder, filling the total exactly.
    qsizetype remaining = kPlaylistJsonMaxTotalStringLength + extra
        - countStringUnits(baseDocument()) - 3;
    QByteArray strings;
    // The base document's 119 units and the 3 of the key "pad" come off first. At the limit
    // 8388486 remain, which makes 2047 strings of 4096 and one of 3974; the row one over ends with
    // 3975. No single string exceeds its own limit, so just the total can refuse.
    while (remaining > 0) {
        const qsizetype length = std::min(remaining, kPlaylistJsonMaxStringLength);
        strings += '"' + QByteArray(length, 'x') + "\",";
        remaining -= length;
    }
    // Each string was added with a comma after it, and JSON allows none before the closing
    // bracket.
    strings.chop(1);
    QCOMPARE(parseError(withRawMember("\"pad\":[" + strings + "]")), message);
}

void TestPlaylistDocumentReader::valueLimit_data()
{
    QTest::addColumn<qsizetype>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("at limit") << qsizetype(0) << QString();
    QTest::newRow("one over") << qsizetype(1) << QStringLiteral("Playlist JSON exceeds 500000 values.");
}

void TestPlaylistDocumentReader::valueLimit()
{
    QFETCH(qsizetype, extra);
    QFETCH(QString, message);
    // "pad": [0,0,...] adds itself and its elements to the base document's values.
    const qsizetype elements = kPlaylistJsonMaxValues + extra - countValues(baseDocument()) - 1;
    // With 10 values in the base document and 1 for the array itself, 499989 zeros reach 500000
    // exactly, and the row one over has 499990. The text stays near 1 MB, far from the byte limit.
    QByteArray zeros = QByteArray("0,").repeated(elements);
    zeros.chop(1);
    QCOMPARE(parseError(withRawMember("\"pad\":[" + zeros + "]")), message);

    // The same count spread over nested arrays gives the same answer.
    const qsizetype pairs = elements / 2;
    // Each [0] counts twice, once for the array and once for its element. For 499989 values that
    // is 249994 pairs and one left over, which the null in the tail supplies.
    QByteArray nested = QByteArray("[0],").repeated(pairs);
    nested.chop(1);
    const qsizetype rest = elements - 2 * pairs;  // values left over after the pairs
    const QByteArray tail = rest == 1 ? QByteArray(",null") : QByteArray();
    QCOMPARE(parseError(withRawMember("\"pad\":[" + nested + tail + "]")), message);
}

// The limits are written out as numbers here, so a changed constant in the reader shows up as a
// failing row.
void TestPlaylistDocumentReader::playlistLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("at limit") << 128 << QString();
    QTest::newRow("one over") << 129 << QStringLiteral("Playlist document exceeds 128 playlists.");
}

void TestPlaylistDocumentReader::playlistLimit()
{
    QFETCH(int, count);
    QFETCH(QString, message);
    QCOMPARE(parseError(documentWithPlaylists(count, {})), message);
}

void TestPlaylistDocumentReader::clipLimit_data()
{
    QTest::addColumn<QList<int>>("clips");
    QTest::addColumn<int>("skippedClip");
    QTest::addColumn<QString>("message");
    const QString over = QStringLiteral("Playlist document exceeds 10000 clips.");
    // All 10000 clips may sit in one playlist; the spread rows show that the count runs over the
    // whole document and does not start again with each playlist.
    QTest::newRow("at limit, one playlist") << QList<int>{10000} << -1 << QString();
    QTest::newRow("at limit, spread") << QList<int>{4000, 6000} << -1 << QString();
    QTest::newRow("one over, spread") << QList<int>{4000, 6001} << -1 << over;
    // Skipped entries count too.
    QTest::newRow("at limit with a skipped clip") << QList<int>{9999, 1} << 17 << QString();
    QTest::newRow("one over with a skipped clip") << QList<int>{10001} << 17 << over;
}

void TestPlaylistDocumentReader::clipLimit()
{
    QFETCH(QList<int>, clips);
    QFETCH(int, skippedClip);
    QFETCH(QString, message);
    // Announced just when the read succeeds, since an announced message that never arrives fails
    // the test. Clip 17 is in the first playlist in every row that uses it, hence the fixed path.
    if (skippedClip > 0 && message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Skipped removed live input item 17 A ( root.playlists[0].items[16] )");
    // Over the limit nothing is read, so no skipped clip is logged either.
    const QByteArray bytes = documentWithPlaylists(int(clips.size()), clips, skippedClip);
    QString error;
    const std::optional<PlaylistDocument> document = parsePlaylistDocument(bytes, &error);
    if (!message.isEmpty()) {
        QVERIFY(!document);
        QCOMPARE(error, message);
        return;
    }
    QVERIFY2(document, qPrintable(error));
    // A skipped clip counts towards the limit but is not in the result, so 10000 entries give 9999
    // items.
    QCOMPARE(document->items.size(), 10000 - (skippedClip > 0 ? 1 : 0));
    // Rows are numbered per playlist without gaps, so the last row equals the clip count of the
    // last playlist: 6000 for the row with 4000 and 6000. This holds with a skipped clip because
    // that one is in an earlier playlist.
    QCOMPARE(document->items.last().row, clips.last());
    QVERIFY(validatePlaylistDocument(*document, &error));
}

void TestPlaylistDocumentReader::cancelled()
{
    PlaylistCancelFlag cancel{true};
    const QByteArray bytes = fixtureBytes(QStringLiteral("valid-full"));
    QCOMPARE(parseError(bytes, &cancel), QStringLiteral("Playlist import was cancelled."));
    // A cancelled read wins even over an input that would fail anyway.
    QCOMPARE(parseError(QByteArray(), &cancel), QStringLiteral("Playlist import was cancelled."));
    // The flag belongs to the caller and can be used again: once cleared, the same bytes read
    // normally.
    cancel = false;
    QCOMPARE(parseError(bytes, &cancel), QString());

    QString error;
    // No flag means no cancelling, and neither a null flag nor a cleared one may touch the error
    // text.
    QVERIFY(!checkImportCancelled(nullptr, &error));
    QVERIFY(!checkImportCancelled(&cancel, &error));
    QVERIFY(error.isEmpty());
    cancel = true;
    QVERIFY(checkImportCancelled(&cancel, &error));
    QCOMPARE(error, QStringLiteral("Playlist import was cancelled."));
}

void TestPlaylistDocumentReader::outputsOnFailure()
{
    // Starts as true, so a reader that reset the flag before it knew the result would be caught.
    // The fixture is refused inside the clip settings, after the root has been entered.
    bool audioOnly = true;
    QString error;
    QVERIFY(!parsePlaylistDocument(fixtureBytes(QStringLiteral("settings-trims-17")), &error,
                                   nullptr, &audioOnly));
    QVERIFY(audioOnly);  // untouched on failure
    QVERIFY(!error.isEmpty());
    // Success empties a stale message.
    QVERIFY(parsePlaylistDocument(fixtureBytes(QStringLiteral("valid-minimal")), &error));
    QVERIFY(error.isEmpty());
}

// The error pointer is optional. Covered are a refusal by the typed reader, one for input over the
// byte limit, and a success, where the reader would otherwise clear the text through the pointer.
void TestPlaylistDocumentReader::nullErrorPointer()
{
    QVERIFY(!parsePlaylistDocument(fixtureBytes(QStringLiteral("version-2"))));
    QVERIFY(!parsePlaylistDocument(QByteArray(kPlaylistJsonMaxBytes + 1, ' ')));
    QVERIFY(parsePlaylistDocument(fixtureBytes(QStringLiteral("valid-minimal"))));
}

// The .moc file is included after this line because the Q_OBJECT class is defined in a .cpp file;
// without it the class would have no meta-object code to link or to find its slots by.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistDocumentReader)
#include "tst_playlistdocumentreader.moc"
