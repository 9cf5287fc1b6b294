// Playlist document writer: layout of every key, what is left out or written as null, number
// forms, and the round trip through the reader of a document with every field set.

#include "playlist/documentvalidation.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"

#include "support/documenttestdata.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <QVariant>

#include <functional>
#include <limits>

namespace {

using SettingsEdit = std::function<void(PlaylistItemSettings&)>;

const QString kDocumentId = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

// The shared base for the tests that build their own document: one playlist numbered 1, no clips,
// and the remaining fields at their defaults. A clip reaches this playlist's items array by
// carrying playlist number 1.
PlaylistDocument oneEmptyPlaylist()
{
    PlaylistDocument document;
    PlaylistInfo info;
    info.number = 1;
    document.playlists = {info};
    return document;
}

using plovis::test::documentClip;

// Serializes and parses again, so the checks see the JSON members as a reader would, whatever the
// indentation. Text that does not parse becomes an empty object here, in which each lookup gives
// Undefined.
QJsonObject rootOf(const PlaylistDocument& document, bool audioOnly = false)
{
    return QJsonDocument::fromJson(serializePlaylistDocument(document, audioOnly)).object();
}

// The index is the playlist's position in the written array, not its number. toString() gives an
// empty string for a JSON number, so an ID written as a number instead of a string would show up
// as "" in the list.
QStringList writtenIds(const QJsonObject& root, int playlistIndex)
{
    QStringList ids;
    const QJsonArray items =
        root.value("playlists").toArray().at(playlistIndex).toObject().value("items").toArray();
    for (const QJsonValue& item : items)
        ids << item.toObject().value("id").toString();
    return ids;
}

// A JSON number held as an integer turns into a LongLong variant, while one with a fraction turns
// into a Double. The check therefore looks at the stored form of the number, not at its value.
bool isJsonInteger(const QJsonValue& value)
{
    return value.toVariant().typeId() == QMetaType::LongLong;
}

} // namespace

// Lets the edit function travel through a QVariant, which is how Qt Test stores a data column
// until QFETCH takes it out again. The macro has to stand at global scope, so it follows the
// unnamed namespace that declares the alias.
Q_DECLARE_METATYPE(SettingsEdit)

class TestPlaylistDocumentWriter : public QObject {
    Q_OBJECT

private slots:
    void defaultDocument();
    void rootKeysAndLayout();
    void audioOnlyOnlyWhenSet();
    void clipsFollowItemsOrder();
    void clipObjectKeys();
    void playlistFlags();
    // Qt Test pairs the two slots by name: the one ending in _data fills the table, then
    // settingsForms runs once for each row of it.
    void settingsForms_data();
    void settingsForms();
    void numberForms();
    void largestClipId();
    void macroForms();
    void roundTrip();
};

// Apart from the playlist number, the values expected here are the defaults of the document types,
// so changing a default changes this test. Comparing against QJsonValue checks the JSON type too:
// the version has to be the number 1, and nextItemId the string "1".
void TestPlaylistDocumentWriter::defaultDocument()
{
    const PlaylistDocument document = oneEmptyPlaylist();
    const QJsonObject root = rootOf(document);
    QCOMPARE(root.value("format").toString(), QStringLiteral("plovis-playlist"));
    QCOMPARE(root.value("version"), QJsonValue(1));
    QCOMPARE(root.value("nextItemId"), QJsonValue(QStringLiteral("1")));
    // An empty macro list is still written, as an empty array. The same holds for the items of a
    // playlist without clips, checked below.
    QCOMPARE(root.value("macros"), QJsonValue(QJsonArray()));
    QCOMPARE(root.value("documentId").toString(), document.documentId);
    QCOMPARE(root.value("activePlaylistNumber"), QJsonValue(1));
    QCOMPARE(root.value("manualCrossfadeDurationMs"), QJsonValue(1000));
    QVERIFY(!root.contains("audioOnly"));
    const QJsonObject playlist = root.value("playlists").toArray().at(0).toObject();
    QCOMPARE(playlist.value("items"), QJsonValue(QJsonArray()));
    // The exact key list also proves what is left out: library and auxOutput do not appear while
    // they are at their defaults, whereas manualCrossfadeEnabled does even when unset.
    QCOMPARE(playlist.keys(), (QStringList{"items", "manualCrossfadeEnabled", "name", "number"}));
}

void TestPlaylistDocumentWriter::rootKeysAndLayout()
{
    const QByteArray text = serializePlaylistDocument(oneEmptyPlaylist(), true);
    // Indented with four spaces, members in ascending key order.
    QVERIFY(text.startsWith("{\n    \"activePlaylistNumber\": 1,\n    \"audioOnly\": true,\n"));
    // keys() returns names sorted whatever their order in the text, so this proves the set of nine
    // keys. The order in the text is covered by the check on the opening lines.
    QCOMPARE(QJsonDocument::fromJson(text).object().keys(),
             (QStringList{"activePlaylistNumber", "audioOnly", "documentId", "format", "macros",
                          "manualCrossfadeDurationMs", "nextItemId", "playlists", "version"}));
}

// The flag is an argument of the serializer, not a field of the document, so the same document can
// give either form.
void TestPlaylistDocumentWriter::audioOnlyOnlyWhenSet()
{
    QCOMPARE(rootOf(oneEmptyPlaylist(), true).value("audioOnly"), QJsonValue(true));
    QVERIFY(!rootOf(oneEmptyPlaylist(), false).contains("audioOnly"));
}

void TestPlaylistDocumentWriter::clipsFollowItemsOrder()
{
    PlaylistDocument document = oneEmptyPlaylist();
    PlaylistInfo second;
    // Number 5 sits at array index 1, so a writer that mixed up number and position would put clip
    // 4 in the wrong place.
    second.number = 5;
    document.playlists.append(second);
    // Rows say otherwise, and one clip names a playlist the document does not have.
    document.items = {documentClip(9, 1, 2), documentClip(4, 5, 1), documentClip(2, 1, 1), documentClip(8, 6, 1)};
    // Clips 9 and 2 belong to playlist 1 with rows 2 and 1. Sorting by row would give 2, 9, but
    // the list order 9, 2 is what has to come out. Clip 8 names playlist 6, so it is dropped and
    // no third playlist is made for it.
    const QJsonObject root = rootOf(document);
    QCOMPARE(writtenIds(root, 0), (QStringList{"9", "2"}));
    QCOMPARE(writtenIds(root, 1), (QStringList{"4"}));
    QCOMPARE(root.value("playlists").toArray().size(), 2);
}

void TestPlaylistDocumentWriter::clipObjectKeys()
{
    PlaylistDocument document = oneEmptyPlaylist();
    PlaylistItem item = documentClip(5, 1, 1);
    item.mediaType = PlaylistMediaType::StillImage;
    item.color = PlaylistItemColor::Red;
    document.items = {item};
    QJsonObject written = rootOf(document).value("playlists").toArray().at(0).toObject()
                              .value("items").toArray().at(0).toObject();
    // Neither the row nor the playlist number has a key: the place of the clip in the nested
    // arrays carries both. The missing rowItem shows that it is left out until it is set.
    QCOMPARE(written.keys(), (QStringList{"color", "displayName", "filePath", "id", "mediaType",
                                          "separatorBelow", "settings", "sourceType"}));
    QCOMPARE(written.value("id"), QJsonValue(QStringLiteral("5")));
    QCOMPARE(written.value("sourceType"), QJsonValue(QStringLiteral("file")));
    QCOMPARE(written.value("mediaType"), QJsonValue(QStringLiteral("stillImage")));
    QCOMPARE(written.value("color"), QJsonValue(QStringLiteral("red")));
    QCOMPARE(written.value("separatorBelow"), QJsonValue(false));

    // Once set, rowItem appears as a decimal string, the same form as the clip ID.
    document.items.first().rowItem = 77;
    written = rootOf(document).value("playlists").toArray().at(0).toObject()
                  .value("items").toArray().at(0).toObject();
    QCOMPARE(written.value("rowItem"), QJsonValue(QStringLiteral("77")));
}

// Sets the two flags that the default document leaves out, so they must now appear, along with the
// crossfade flag in its other state.
void TestPlaylistDocumentWriter::playlistFlags()
{
    PlaylistDocument document = oneEmptyPlaylist();
    document.playlists.first().library = true;
    document.playlists.first().auxOutput = 3;
    document.playlists.first().manualCrossfadeEnabled = true;
    const QJsonObject playlist = rootOf(document).value("playlists").toArray().at(0).toObject();
    QCOMPARE(playlist.value("library"), QJsonValue(true));
    QCOMPARE(playlist.value("auxOutput"), QJsonValue(3));
    QCOMPARE(playlist.value("manualCrossfadeEnabled"), QJsonValue(true));
}

// Each row names an edit to default settings, the key to look at and the value expected there.
// Looking up a missing key in a QJsonObject gives Undefined, so one comparison covers both written
// and omitted keys.
void TestPlaylistDocumentWriter::settingsForms_data()
{
    QTest::addColumn<SettingsEdit>("edit");
    QTest::addColumn<QString>("key");
    // Undefined: the key is not written.
    QTest::addColumn<QJsonValue>("expected");

    // Converts the lambdas, string literals and plain numbers of the rows to the exact column
    // types, because streaming test data of another type than its column is an error in Qt Test.
    const auto row = [](const char* name, SettingsEdit edit, const char* key, QJsonValue value) {
        QTest::newRow(name) << edit << QString::fromLatin1(key) << value;
    };
    const SettingsEdit none = [](PlaylistItemSettings&) {};
    // An unset value takes one of two forms, and the rows fix which: repeatCount, gotoTargetItemId
    // and outPointMs stay as null, while other optional keys vanish.
    row("repeatCount 0 is null", none, "repeatCount", QJsonValue::Null);
    row("repeatCount 3", [](auto& s) { s.repeatCount = 3; }, "repeatCount", 3);
    row("goto 0 is null", none, "gotoTargetItemId", QJsonValue::Null);
    row("goto 12", [](auto& s) { s.gotoTargetItemId = 12; }, "gotoTargetItemId", "12");
    row("empty Out is null", none, "outPointMs", QJsonValue::Null);
    row("Out 900", [](auto& s) { s.outPointMs = 900; }, "outPointMs", 900);
    row("repeatEndMode always", none, "repeatEndMode", "pause");
    // The duration is kept while the crossfade is off, so switching it on again does not lose the
    // length.
    row("endCrossfade always", none, "endCrossfade", QJsonObject{{"enabled", false}, {"durationMs", 1000}});
    row("delay always", none, "nominalAudioDelayFrames", 0);
    row("volume always", none, "nominalVolumeTenthsDb", 0);
    row("all trims 0: none", none, "channelTrimTenthsDb", QJsonValue::Undefined);
    // Index 4 is the fifth channel. A single nonzero trim brings out the full array, zeros
    // included, so that a position in the array still names its channel.
    row("one trim writes all 16", [](auto& s) { s.channelTrimTenthsDb[4] = -3; },
        "channelTrimTenthsDb", QJsonArray{0, 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    row("mask -1: none", none, "audioChannelMask", QJsonValue::Undefined);
    // Zero is a real mask and must be written; the value that means "leave out" is -1.
    row("mask 0", [](auto& s) { s.audioChannelMask = 0; }, "audioChannelMask", 0);
    row("rowStart 0: none", none, "rowStartMs", QJsonValue::Undefined);
    row("rowStart 40", [](auto& s) { s.rowStartMs = 40; }, "rowStartMs", 40.0);
    row("aspect Fit: none", none, "aspectMode", QJsonValue::Undefined);
    row("aspect fill", [](auto& s) { s.aspectMode = PlaylistAspectMode::Fill; }, "aspectMode", "fill");
    row("rowTiming Once: none", none, "rowTiming", QJsonValue::Undefined);
    row("rowTiming repeat", [](auto& s) { s.rowTiming = PlaylistRowTiming::Repeat; }, "rowTiming", "repeat");
    row("rowLength Longest: none", none, "rowLength", QJsonValue::Undefined);
    row("rowLength out1", [](auto& s) { s.rowLength = PlaylistRowLength::Out1; }, "rowLength", "out1");
    row("thumbnail empty: none", none, "thumbnailPositionMs", QJsonValue::Undefined);
    // Position 0 is a real value here and gets written, because an empty optional means unset.
    // rowStartMs differs: there 0 itself is the unset value.
    row("thumbnail 0", [](auto& s) { s.thumbnailPositionMs = 0; }, "thumbnailPositionMs", 0.0);
    row("showStart 5", [](auto& s) { s.showStartMs = 5; }, "showStartMs", 5.0);
    row("showEnd 6", [](auto& s) { s.showEndMs = 6; }, "showEndMs", 6.0);
}

void TestPlaylistDocumentWriter::settingsForms()
{
    QFETCH(SettingsEdit, edit);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    // Fresh settings for each row, so an edit from one row cannot leak into the next.
    PlaylistItemSettings settings;
    edit(settings);
    const QJsonObject written = serializeItemSettings(settings);
    QCOMPARE(written.value(key), expected);
}

void TestPlaylistDocumentWriter::numberForms()
{
    PlaylistItemSettings settings;
    settings.thumbnailPositionMs = 5000;
    settings.showStartMs = 1;
    settings.showEndMs = 2;
    settings.rowStartMs = 3;
    // Without a value the Out point would be written as null, which is not a number and would fail
    // the integer check below.
    settings.outPointMs = 7000;
    const QJsonObject written = serializeItemSettings(settings);
    // The four optional positions go out as floating-point numbers; Qt keeps integral ones
    // exact, so they read back as the same integers.
    QCOMPARE(written.value("thumbnailPositionMs").toInteger(), 5000);
    QCOMPARE(written.value("showStartMs").toInteger(), 1);
    QCOMPARE(written.value("showEndMs").toInteger(), 2);
    QCOMPARE(written.value("rowStartMs").toInteger(), 3);
    for (const char* key : {"inPointMs", "outPointMs", "nominalVolumeTenthsDb",
                            "nominalAudioDelayFrames"})
        QVERIFY2(isJsonInteger(written.value(key)), key);
    QVERIFY(isJsonInteger(written.value("fadeIn").toObject().value("durationMs")));
    QCOMPARE(fadeSettingsToJson(true, 250), (QJsonObject{{"enabled", true}, {"durationMs", 250}}));
}

// The largest unsigned 64-bit value lies above the signed 64-bit maximum, and a double holds
// integers exactly only up to 2^53. IDs therefore go out as strings, and the checks look at the
// raw text so that no number conversion can hide a lost digit.
void TestPlaylistDocumentWriter::largestClipId()
{
    PlaylistDocument document = oneEmptyPlaylist();
    PlaylistItem item = documentClip(std::numeric_limits<quint64>::max(), 1, 1);
    item.settings.gotoTargetItemId = std::numeric_limits<quint64>::max();
    document.items = {item};
    document.nextItemId = std::numeric_limits<quint64>::max();
    const QByteArray text = serializePlaylistDocument(document, false);
    QVERIFY(text.contains("\"id\": \"18446744073709551615\""));
    QVERIFY(text.contains("\"gotoTargetItemId\": \"18446744073709551615\""));
    QVERIFY(text.contains("\"nextItemId\": \"18446744073709551615\""));
}

void TestPlaylistDocumentWriter::macroForms()
{
    PlaylistDocument document = oneEmptyPlaylist();
    // Takes over the macros alone. The document has no clips, yet the step still writes clip ID 3,
    // so the writer does not check that a step's clip exists.
    document.macros = plovis::test::documentWithEveryField().macros;
    const QJsonArray macros = rootOf(document).value("macros").toArray();
    QCOMPARE(macros.size(), 2);
    const QJsonObject step = macros.at(0).toObject().value("steps").toArray().at(0).toObject();
    // An exact count, so a key added to or removed from this step has to be reflected here.
    QCOMPARE(step.size(), 14);
    QCOMPARE(step.value("itemId"), QJsonValue(QStringLiteral("3")));
    // The offset of the original time is kept, not converted to UTC, and the milliseconds survive.
    // The second step covers UTC, written with Z and with one millisecond padded to .001.
    QCOMPARE(step.value("scheduledAt"), QJsonValue(QStringLiteral("2026-12-21T18:30:00.250+09:00")));
    QCOMPARE(step.value("type"), QJsonValue(QStringLiteral("take")));
    QVERIFY(isJsonInteger(step.value("durationMs")));
    QVERIFY(!isJsonInteger(step.value("value")));
    const QJsonObject utc = macros.at(0).toObject().value("steps").toArray().at(1).toObject();
    QCOMPARE(utc.value("scheduledAt"), QJsonValue(QStringLiteral("2026-12-21T09:30:00.001Z")));
}

void TestPlaylistDocumentWriter::roundTrip()
{
    const PlaylistDocument original = plovis::test::documentWithEveryField();
    QString error;
    // Validated first, so that a mistake in the test data is reported as such and not as a reader
    // or writer failure.
    QVERIFY2(validatePlaylistDocument(original, &error), qPrintable(error));
    const QByteArray text = serializePlaylistDocument(original, true);
    bool audioOnly = false;
    const std::optional<PlaylistDocument> read = parsePlaylistDocument(text, &error, nullptr, &audioOnly);
    QVERIFY2(read, qPrintable(error));
    QVERIFY(audioOnly);
    // The parts are compared before the whole, so that a failure points at the part that differs;
    // the final comparison covers the remaining fields. Clips are matched by index, so the test
    // document must list them in the order the reader returns them.
    QCOMPARE(read->playlists, original.playlists);
    for (qsizetype i = 0; i < original.items.size(); ++i)
        QCOMPARE(read->items.at(i), original.items.at(i));
    QCOMPARE(read->macros, original.macros);
    QVERIFY(*read == original);
    // Writing what was read gives the same text.
    QCOMPARE(serializePlaylistDocument(*read, true), text);
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file, not in a header.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistDocumentWriter)
#include "tst_playlistdocumentwriter.moc"
