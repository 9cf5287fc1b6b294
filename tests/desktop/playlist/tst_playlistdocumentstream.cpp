// Streaming read and write of the playlist document against the QJsonDocument forms they stand
// in for: the same documents and messages as the read over a QJsonDocument tree, and the same
// bytes as QJsonDocument's indented text, on the fixtures, on generated documents (text,
// numbers, every optional key) and on hostile input.

#include "playlist/documentvalidation.h"
#include "playlist/jsonstreamwriter.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentreader_p.h"
#include "playlist/playlistdocumentwriter.h"

#include "support/documenttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// A fixed ID for the layout test, so that its written text is the same on each run.
const QString kDocumentId = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

// Skipped legacy clips are logged on every read; the loops below read them thousands of times.
QtMessageHandler previousHandler = nullptr;
// Drops just warnings that begin with the reader's skip text and hands everything else to the
// handler that was active before, so other warnings still reach the test log.
void dropSkipWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("Skipped removed")))
        return;
    previousHandler(type, context, text);
}

// Installs the filter for a scope and puts the old handler back at its end, also when a failed
// QVERIFY returns early. Just one may exist at a time: a second would save dropSkipWarnings as the
// previous handler, which would then call itself without end.
struct QuietSkips {
    QuietSkips() { previousHandler = qInstallMessageHandler(dropSkipWarnings); }
    ~QuietSkips() { qInstallMessageHandler(previousHandler); }
};

// An unreadable file yields text that is not JSON, which the readers refuse; an empty result would
// look like the legitimate empty input.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing file");
}

// Takes each JSON file in the folder, refused and malformed ones included, so a new fixture joins
// these tests without being listed. Sorting by name keeps the row order the same on each system.
QStringList fixturePaths()
{
    const QDir folder(QFINDTESTDATA("fixtures"));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

// Everything a caller can observe from one read. The document is empty when the read was refused,
// and audioOnly then carries no meaning.
struct ReadResult {
    std::optional<PlaylistDocument> document;
    QString error;
    bool audioOnly = false;
};

// Goes through the public entry point, as the program does. The result does not tell whether the
// stream produced it, which is why takenByStream() asks the stream directly.
ReadResult readStreaming(const QByteArray& bytes)
{
    ReadResult result;
    // Both reads start from the same leftover text, so one that forgot to clear it on success
    // would differ from the other.
    result.error = QStringLiteral("stale");
    result.document = parsePlaylistDocument(bytes, &result.error, nullptr, &result.audioOnly);
    return result;
}

// The reference side of the comparison. The size check is made here, ahead of the tree read, with
// the wording that parsePlaylistDocument() uses for its byte limit.
ReadResult readTree(const QByteArray& bytes)
{
    ReadResult result;
    result.error = QStringLiteral("stale");
    if (bytes.size() > kPlaylistJsonMaxBytes)
        result.error = QStringLiteral("Playlist JSON exceeds %1 bytes.").arg(kPlaylistJsonMaxBytes);
    else
        result.document = parsePlaylistDocumentTree(bytes, &result.error, nullptr, &result.audioOnly);
    return result;
}

// Both reads agree: the same refusal and message, or the same document. A document without an
// ID gets a fresh one on each read, which is all that may differ.
bool sameRead(const QByteArray& bytes, QString* difference)
{
    // Returns true when the reads agree, and agreement on a refusal counts too. A test that needs
    // a document has to check that separately. *difference is written just when the result is
    // false.
    const ReadResult stream = readStreaming(bytes);
    const ReadResult tree = readTree(bytes);
    if (stream.error != tree.error) {
        *difference = QStringLiteral("messages \"%1\" and \"%2\"").arg(stream.error, tree.error);
        return false;
    }
    if (stream.document.has_value() != tree.document.has_value()) {
        *difference = QStringLiteral("only one read gives a document");
        return false;
    }
    // Both were refused with the same message, so there is nothing further to compare.
    if (!tree.document)
        return true;
    PlaylistDocument streamed = *stream.document;
    // An ID that does not occur in the input was made up during the read. Taking over the tree's
    // ID removes that one permitted difference; an ID from the input stays and is compared.
    if (!bytes.contains(tree.document->documentId.toUtf8()))
        streamed.documentId = tree.document->documentId;
    if (!(streamed == *tree.document) || stream.audioOnly != tree.audioOnly) {
        *difference = QStringLiteral("different documents");
        return false;
    }
    return true;
}

// True just when the streaming read produced the document itself, as opposed to any other outcome.
// The document and flag are needed as outputs and then discarded.
bool takenByStream(const QByteArray& bytes)
{
    PlaylistDocument document;
    bool audioOnly = false;
    return readPlaylistDocumentStream(bytes, nullptr, document, audioOnly)
        == StreamReadOutcome::Read;
}

// The expected bytes: the same document built as a QJsonObject and printed by Qt's indented form.
QByteArray qtText(const PlaylistDocument& document, bool audioOnly)
{
    return QJsonDocument(playlistDocumentJson(document, audioOnly)).toJson(QJsonDocument::Indented);
}

// The document with every field set, plus the widest clip IDs and more number and text forms.
PlaylistDocument richDocument()
{
    PlaylistDocument document = plovis::test::documentWithEveryField();
    // The ID is 2^64 - 2. The counter set below is one higher, 2^64 - 1, the largest value a
    // quint64 holds, so this is the widest pair that still leaves the counter above every clip.
    // Neither would survive as a double.
    PlaylistItem widest = plovis::test::documentClip(18446744073709551614ull, 3, 2);
    widest.settings.gotoTargetItemId = 3;
    // 2^53 - 1, the top of the range in which a double holds each integer exactly.
    widest.settings.thumbnailPositionMs = 9007199254740991;
    document.items.append(widest);
    document.nextItemId = 18446744073709551615ull;
    MacroStep& first = document.macros[0].steps[0];
    // These values are chosen for their written forms: a short fraction here, a small negative
    // number with an exponent in the second step, and a patch holding an integral double.
    // hostileJson_data() searches for the text "value": 0.1, so changing it breaks those rows.
    first.value = 0.1;
    first.settingsPatch = QJsonObject{{"nominalVolumeTenthsDb", -20},
                                      {"fadeIn", QJsonObject{{"enabled", true}, {"durationMs", 1500.0}}}};
    document.macros[0].steps[1].value = -1.5e-7;
    // Characters of two, three and four UTF-8 bytes; the last needs a surrogate pair in a QString.
    document.macros[0].steps[1].label = QStringLiteral("Ünïcode ✓ 😀");
    return document;
}

// A small document whose text has every kind of member once: the base of the mutations.
QByteArray smallWrittenDocument()
{
    // Kept small because the mutation test reads it twice or more for each of its bytes, so run
    // time grows with the square of its length.
    PlaylistDocument document = richDocument();
    document.items.removeAt(1);  // keeps a clip of each playlist but the library
    // The same index again: the first removal moves the next clip into place 1, so the two calls
    // drop the former second and third clips.
    document.items.removeAt(1);
    document.macros.removeLast();
    document.macros.first().steps.resize(1);
    QByteArray text = serializePlaylistDocument(document, true);
    // A skipped live input and a removed kind among the clips.
    const QByteArray legacy =
        "{\"id\": \"21\", \"filePath\": \"cam\", \"displayName\": \"Cam\", \"sourceType\": \"uvc\"}, "
        "{\"id\": \"22\", \"filePath\": \"d.pdf\", \"displayName\": \"\", \"sourceType\": \"file\","
        " \"mediaType\": \"pdf\"}, ";
    // The search text is 10 characters long, so the insertion lands right behind the opening
    // bracket of the first playlist's clips. The inserted text ends in a comma, so that list has
    // to hold at least one clip already. The two legacy clips carry no settings, which is fine
    // because skipped clips do not need any.
    const qsizetype items = text.indexOf("\"items\": [");
    return text.insert(items + 10, legacy);
}

} // namespace

// Nearly every test asks the same question through sameRead(): do the stream and the tree give the
// same answer? Tests of written text add a comparison with qtText(), and takenByStream() where the
// stream has to manage on its own.
class TestPlaylistDocumentStream : public QObject {
    Q_OBJECT

private slots:
    void fixturesReadAsTheTreeReads_data();
    void fixturesReadAsTheTreeReads();
    void fixturesWriteAsQJsonDocument_data();
    void fixturesWriteAsQJsonDocument();
    void writtenDocumentsAreStreamed_data();
    void writtenDocumentsAreStreamed();
    void textForms_data();
    void textForms();
    void floatingForms_data();
    void floatingForms();
    void layoutOfEmptyContainers();
    void hostileJson_data();
    void hostileJson();
    void mutatedDocumentsReadAsTheTreeReads();
    void peerMarkReadAlike_data();
    void peerMarkReadAlike();
    void cancelledStream();
};

// Rows are named by the file name up to its first dot, so two fixtures that differ just after a
// dot would share a name.
void TestPlaylistDocumentStream::fixturesReadAsTheTreeReads_data()
{
    QTest::addColumn<QString>("path");
    for (const QString& path : fixturePaths())
        QTest::newRow(qPrintable(QFileInfo(path).baseName())) << path;
}

void TestPlaylistDocumentStream::fixturesReadAsTheTreeReads()
{
    QFETCH(QString, path);
    const QuietSkips quiet;
    QString difference;
    // Refused fixtures are compared as well: there the equality of the messages is what is tested.
    QVERIFY2(sameRead(fileBytes(path), &difference), qPrintable(difference));
}

void TestPlaylistDocumentStream::fixturesWriteAsQJsonDocument_data()
{
    // The filter is needed here too, because the table is filled by reading each fixture, and the
    // legacy ones log their skips.
    const QuietSkips quiet;
    QTest::addColumn<QString>("path");
    for (const QString& path : fixturePaths()) {
        // A refused fixture gives no document to write, so it gets no row.
        if (parsePlaylistDocument(fileBytes(path)))
            QTest::newRow(qPrintable(QFileInfo(path).baseName())) << path;
    }
}

// Every fixture that reads is written as QJsonDocument writes it, and what is written is read
// back by the streaming read itself.
void TestPlaylistDocumentStream::fixturesWriteAsQJsonDocument()
{
    QFETCH(QString, path);
    const QuietSkips quiet;
    bool audioOnly = false;
    const std::optional<PlaylistDocument> document =
        parsePlaylistDocument(fileBytes(path), nullptr, nullptr, &audioOnly);
    QVERIFY(document);
    const QByteArray written = serializePlaylistDocument(*document, audioOnly);
    // The bytes are compared first: if they differ, the later checks would be testing text that Qt
    // does not write.
    QCOMPARE(written, qtText(*document, audioOnly));
    // The public read gives a document whichever way it was obtained, so this separate check
    // proves that the program's own output needs no tree.
    QVERIFY(takenByStream(written));
    QString difference;
    QVERIFY2(sameRead(written, &difference), qPrintable(difference));
}

void TestPlaylistDocumentStream::writtenDocumentsAreStreamed_data()
{
    QTest::addColumn<PlaylistDocument>("document");
    QTest::addColumn<bool>("audioOnly");
    PlaylistDocument empty;
    PlaylistInfo only;
    only.number = 1;
    empty.playlists = {only};
    // Almost all fields are left at their defaults, with a single numbered playlist, since a
    // document without playlists is refused.
    QTest::newRow("one empty playlist") << empty << false;
    QTest::newRow("every key") << richDocument() << true;
    PlaylistDocument many = richDocument();
    // IDs 100 to 1099 make a thousand clips. The row is the ID less 98, so they fill rows 2 to
    // 1001 of playlist 2, behind the clip that already stands in row 1.
    for (quint64 id = 100; id < 1100; ++id) {
        many.items.append(plovis::test::documentClip(id, 2, int(id) - 98));
        many.items.back().displayName = QStringLiteral("Clip %1").arg(id);
    }
    QTest::newRow("a thousand clips") << many << false;
}

void TestPlaylistDocumentStream::writtenDocumentsAreStreamed()
{
    QFETCH(PlaylistDocument, document);
    QFETCH(bool, audioOnly);
    const QByteArray written = serializePlaylistDocument(document, audioOnly);
    QCOMPARE(written, qtText(document, audioOnly));
    // Needed in addition to sameRead(), which would also be content if both reads refused the text
    // with the same message.
    QCOMPARE(readTree(written).error, QString());
    QVERIFY(takenByStream(written));
    QString difference;
    QVERIFY2(sameRead(written, &difference), qPrintable(difference));
    const std::optional<PlaylistDocument> back = parsePlaylistDocument(written);
    QVERIFY(back);
    // Writing, reading and writing again has to give the same bytes, so saving an unchanged
    // document does not alter its file.
    QCOMPARE(serializePlaylistDocument(*back, audioOnly), written);
}

// Strings as QJsonDocument escapes them, in file paths, names, IDs and macro texts.
void TestPlaylistDocumentStream::textForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("/srv/media/a b/clip.mov");
    QTest::newRow("quote backslash slash") << QStringLiteral("say \"hi\" \\ / end");
    QTest::newRow("named escapes") << QStringLiteral("\b\f\n\r\t");
    // The length is passed because the text holds a NUL, where fromUtf16() would otherwise stop.
    QTest::newRow("other controls") << QString::fromUtf16(u"\u0001\u001f\u0000x\u007f", 5);
    QTest::newRow("latin and cjk") << QStringLiteral("Ünïcødé 中文 ✓");
    QTest::newRow("pair") << QStringLiteral("smile 😀 end");
    // The literal is split because b is a hexadecimal digit: in one piece the escape would run on
    // and take it in. These rows hold surrogates without a partner, which have no valid UTF-8
    // form, so the writer has to treat them as Qt does.
    QTest::newRow("lone high") << QString::fromUtf16(u"a\xd83d" "b", 3);
    QTest::newRow("lone low") << QString::fromUtf16(u"a\xde00" "b", 3);
    QTest::newRow("reversed pair") << QString::fromUtf16(u"\xde00\xd83d", 2);
    QTest::newRow("high at end") << QString::fromUtf16(u"x\xd83d", 2);
    QTest::newRow("noncharacters and mark") << QString::fromUtf16(u"\xfffe\xffff\xfeff\xfdd0", 4);
    QTest::newRow("separators") << QString::fromUtf16(u"\u2028\u2029\u00a0", 3);
    QTest::newRow("empty") << QString();
    // The reader takes plain bytes eight at a time: a telling character at every place of a word.
    for (const char16_t special : {u'"', u'\\', u'\x1f', u'\x7f', u'\xe9'}) {
        // Places 0 to 17 run through two full groups of eight and into a third that the 20
        // characters do not fill, so both the word-wise path and the bytes left over meet each
        // special character. The last one, U+00E9, takes two bytes in UTF-8.
        for (int at = 0; at < 18; ++at) {
            QString text(20, QLatin1Char('a'));
            text[at] = QChar(special);
            QTest::addRow("U+%04x at %d of 20", unsigned(special), at) << text;
        }
    }
}

void TestPlaylistDocumentStream::textForms()
{
    QFETCH(QString, text);
    PlaylistDocument document = richDocument();
    // The text goes into four different members, as a path, a clip name, a playlist name and a
    // macro label, so that each place which writes a string is covered.
    document.items[0].filePath = text;
    document.items[1].displayName = text;
    document.playlists[0].name = text;
    document.macros[0].steps[0].label = text;
    const QByteArray written = serializePlaylistDocument(document, false);
    QCOMPARE(written, qtText(document, false));
    // Read back exactly where the text is a valid string of the reader.
    const QuietSkips quiet;
    QString difference;
    // Just agreement is asked for, not success: where the text is refused, both reads have to say
    // so in the same words.
    QVERIFY2(sameRead(written, &difference), qPrintable(difference));
}

// Numbers as QJsonDocument writes a double: integral values up to 2^53 in plain digits, others
// in the shortest form that reads back, with an exponent where that is shorter.
void TestPlaylistDocumentStream::floatingForms_data()
{
    // Each row states the expected text as well as being compared with Qt, so a change in Qt's own
    // number format would show up too.
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // The sign of a negative zero is lost in the written form.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("one") << 1.0 << QByteArray("1");
    QTest::newRow("million") << 1e6 << QByteArray("1000000");
    QTest::newRow("1e15") << 1e15 << QByteArray("1000000000000000");
    QTest::newRow("-2^53") << -9007199254740992.0 << QByteArray("-9007199254740992");
    QTest::newRow("2^53 - 1") << 9007199254740991.0 << QByteArray("9007199254740991");
    QTest::newRow("2^53") << 9007199254740992.0 << QByteArray("9007199254740992");
    QTest::newRow("2^53 + 2") << 9007199254740994.0 << QByteArray("9007199254740994");
    // Above 2^53 the shorter of the two forms wins: 1e+16 has 5 characters against 17 digits.
    QTest::newRow("1e16") << 1e16 << QByteArray("1e+16");
    // The shortest digits that read back as 2^62 are 4611686018427388, and zeros fill up the rest.
    // That makes 19 characters, against 21 for 4.611686018427388e+18, so no exponent is used.
    QTest::newRow("2^62") << 4611686018427387904.0 << QByteArray("4611686018427388000");
    QTest::newRow("-2^63") << -9223372036854775808.0 << QByteArray("-9223372036854776000");
    QTest::newRow("2^63") << 9223372036854775808.0 << QByteArray("9223372036854776000");
    QTest::newRow("1e19") << 1e19 << QByteArray("1e+19");
    QTest::newRow("2^64") << 18446744073709551616.0 << QByteArray("18446744073709552000");
    QTest::newRow("1e300") << 1e300 << QByteArray("1e+300");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
    QTest::newRow("negative fraction") << -1.5 << QByteArray("-1.5");
    // The exponent has at least two digits, hence e-07 and not e-7.
    QTest::newRow("small") << 1.5e-7 << QByteArray("1.5e-07");
    QTest::newRow("denormal") << 5e-324 << QByteArray("5e-324");
    QTest::newRow("largest") << std::numeric_limits<double>::max()
                             << QByteArray("1.7976931348623157e+308");
    // JSON has no form for infinity or NaN, so both are written as null.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("null");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("null");
}

void TestPlaylistDocumentStream::floatingForms()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    // The value is put into an array because QJsonDocument prints just arrays and objects at the
    // root. The calls have to pair up, begin before end, and take() comes last to fetch the
    // finished text.
    JsonStreamWriter writer;
    writer.beginArray();
    writer.floating(value);
    writer.endArray();
    const QByteArray written = writer.take();
    QCOMPARE(written, QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Indented));
    QCOMPARE(written, "[\n    " + expected + "\n]\n");

    // The optional positions carry 64-bit integers as doubles.
    if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.2e18) {
        // The bound of 9.2e18 lies just below 2^63, about 9.223e18, so the conversions to qint64
        // below stay in range; beyond it they would be undefined. The row for 2^62 gets here,
        // those for 2^63 and -2^63 do not. Negative values do no harm, as this document is written
        // but not read back.
        PlaylistDocument document = richDocument();
        document.items[0].settings.thumbnailPositionMs = qint64(value);
        document.items[0].settings.rowStartMs = qint64(value);
        QCOMPARE(serializePlaylistDocument(document, false), qtText(document, false));
    }
}

void TestPlaylistDocumentStream::layoutOfEmptyContainers()
{
    PlaylistDocument document;
    document.documentId = kDocumentId;
    PlaylistInfo only;
    only.number = 1;
    document.playlists = {only};
    const QByteArray written = serializePlaylistDocument(document, false);
    QCOMPARE(written, qtText(document, false));
    // Qt's indented form breaks the line inside an empty array and puts the closing bracket at the
    // member's own indentation: 4 spaces for a root member, 12 for a member of a playlist.
    QVERIFY(written.contains("    \"macros\": [\n    ],\n"));
    QVERIFY(written.contains("            \"items\": [\n            ],\n"));
    // QJsonObject keeps its keys sorted, so "version" closes the document, followed by a single
    // line break.
    QVERIFY(written.endsWith("    \"version\": 1\n}\n"));
}

// Hostile input: refused with the message of the read over the tree, never a crash.
void TestPlaylistDocumentStream::hostileJson_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row changes one thing in a document that otherwise reads, so the reads get as far as
    // the changed place before they can disagree.
    const QByteArray valid = smallWrittenDocument();
    QList<QByteArray> notFound;
    // Replaces every occurrence of the pattern and notes patterns that do not occur. Without the
    // note, a change in the written form would leave the row with the plain valid document, and it
    // would pass without testing anything.
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        if (!valid.contains(from))
            notFound << from;
        QByteArray bytes = valid;
        return bytes.replace(from, to);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only space") << QByteArray(" \n\t ");
    QTest::newRow("root array") << QByteArray("[]");
    QTest::newRow("root string") << QByteArray("\"x\"");
    QTest::newRow("truncated in a string") << valid.left(valid.indexOf("Main") + 2);
    // The search text is 8 characters long, so the input ends right after the colon, where a value
    // has to follow.
    QTest::newRow("truncated after a key") << valid.left(valid.indexOf("\"items\":") + 8);
    // Two bytes go: the final line break and the closing brace before it.
    QTest::newRow("missing last brace") << valid.left(valid.size() - 2);
    QTest::newRow("trailing garbage") << valid + "x";
    QTest::newRow("second root") << valid + "{}";
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + valid;
    // Far deeper than any document needs. A reader that recursed without a bound would run out of
    // stack here instead of giving a message.
    QTest::newRow("deep arrays") << QByteArray(200000, '[') + QByteArray(200000, ']');
    QTest::newRow("deep objects")
        << QByteArray("{\"a\":").repeated(3000) + "1" + QByteArray(3000, '}');
    QTest::newRow("deep in macros") << replaced("\"macros\": [", "\"macros\": [" + QByteArray(5000, '[') + QByteArray(5000, ']') + ",");
    QTest::newRow("nesting just fits")
        << replaced("\"version\": 1", "\"extra\": " + QByteArray(500, '[') + QByteArray(500, ']') + ", \"version\": 1");
    QTest::newRow("huge string value") << replaced("Main", QByteArray(4097, 'm'));
    QTest::newRow("longest string value") << replaced("Main", QByteArray(4096, 'm'));
    QTest::newRow("huge key") << replaced("\"version\": 1", "\"" + QByteArray(5000, 'k') + "\": 0, \"version\": 1");
    // 500001 zeros and one more give 500002 elements in this array alone, over the limit of 500000
    // values.
    QTest::newRow("many values") << replaced("\"version\": 1", "\"extra\": [" + QByteArray("0,").repeated(500001) + "0], \"version\": 1");
    QTest::newRow("invalid UTF-8 byte") << replaced("Main", "Ma\xffn");
    // The bytes C0 AF spell a slash in two bytes where one is enough, which UTF-8 forbids. The
    // next rows are U+D800 written as UTF-8, a code point of 0x110000, and a three-byte sequence
    // with its last byte left off.
    QTest::newRow("overlong slash") << replaced("Main", "Ma\xc0\xafn");
    QTest::newRow("encoded surrogate") << replaced("Main", "Ma\xed\xa0\x80n");
    QTest::newRow("above U+10FFFF") << replaced("Main", "Ma\xf4\x90\x80\x80n");
    QTest::newRow("cut sequence") << replaced("Main", "Ma\xe4\xb8n");
    QTest::newRow("UTF-8 noncharacter") << replaced("Main", "Ma\xef\xbf\xbfn");
    QTest::newRow("raw control character") << replaced("Main", "Ma\x01n");
    QTest::newRow("raw line break") << replaced("Main", "Ma\nn");
    // The length is given because the literal holds a NUL byte, where the constructor would
    // otherwise stop.
    QTest::newRow("NUL byte") << replaced("Main", QByteArray("Ma\0n", 4));
    QTest::newRow("escaped NUL") << replaced("Main", "Ma\\u0000n");
    QTest::newRow("escaped pair") << replaced("Main", "Ma\\ud83d\\ude00n");
    QTest::newRow("escaped lone high") << replaced("Main", "Ma\\ud83dn");
    QTest::newRow("escaped lone low") << replaced("Main", "Ma\\ude00n");
    QTest::newRow("bad escape") << replaced("Main", "Ma\\qn");
    QTest::newRow("short unicode escape") << replaced("Main", "Ma\\u12n");
    QTest::newRow("escaped key") << replaced("\"format\"", "\"form\\u0061t\"");
    // With a repeated key the two reads could easily choose different values, so the rows cover
    // repeats at the root, in a clip, in its settings and in an unknown member.
    QTest::newRow("duplicate known key") << replaced("\"version\": 1", "\"version\": 1, \"version\": 2");
    QTest::newRow("duplicate known key same value") << replaced("\"version\": 1", "\"version\": 1, \"version\": 1");
    QTest::newRow("duplicate clip key") << replaced("\"id\": \"3\"", "\"id\": \"3\", \"id\": \"4\"");
    QTest::newRow("duplicate settings key") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 1500, \"inPointMs\": 5");
    QTest::newRow("duplicate unknown key") << replaced("\"version\": 1", "\"x\": 1, \"x\": [2], \"version\": 1");
    QTest::newRow("fraction") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 1500.0");
    QTest::newRow("fraction kept out") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 1500.5");
    // 1.2e3 is the integer 1200 in a form that a reader of plain digits does not cover.
    QTest::newRow("exponent") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 1.2e3");
    QTest::newRow("negative zero") << replaced("\"inPointMs\": 1500", "\"inPointMs\": -0");
    QTest::newRow("leading zero") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 01200");
    QTest::newRow("plus sign") << replaced("\"inPointMs\": 1500", "\"inPointMs\": +1200");
    QTest::newRow("lone minus") << replaced("\"inPointMs\": 1500", "\"inPointMs\": -");
    QTest::newRow("beyond 64 bits") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 99999999999999999999");
    // One more than the largest qint64, so reading the digits straight into 64 bits would
    // overflow.
    QTest::newRow("2^63") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 9223372036854775808");
    QTest::newRow("-2^63 volume") << replaced("\"nominalVolumeTenthsDb\": -960", "\"nominalVolumeTenthsDb\": -9223372036854775808");
    QTest::newRow("huge exponent") << replaced("\"inPointMs\": 1500", "\"inPointMs\": 1e400");
    // 4294967296 is 2^32. Cut down to 32 bits it would become 0, an ordinary trim, so the range
    // has to be handled before the value is narrowed.
    QTest::newRow("trim beyond 32 bits") << replaced("-600,", "4294967296,");
    QTest::newRow("trailing comma") << replaced("\"version\": 1", "\"version\": 1,");
    QTest::newRow("missing comma") << replaced("\"version\": 1", "\"extra\": 1 \"version\": 1");
    QTest::newRow("missing colon") << replaced("\"version\": 1", "\"version\" 1");
    QTest::newRow("single quotes") << replaced("\"version\": 1", "'version': 1");
    QTest::newRow("bare word") << replaced("\"version\": 1", "\"version\": one");
    QTest::newRow("cut literal") << replaced("\"separatorBelow\": true", "\"separatorBelow\": tru");
    QTest::newRow("comment") << replaced("\"version\": 1", "/* c */ \"version\": 1");
    QTest::newRow("string for number") << replaced("\"version\": 1", "\"version\": \"1\"");
    // The old array moves to an unknown key "m", which keeps the text well-formed, so that just
    // the type of "macros" is wrong.
    QTest::newRow("macros not an array") << replaced("\"macros\": [", "\"macros\": 5, \"m\": [");
    QTest::newRow("macro value fraction") << replaced("\"value\": 0.1", "\"value\": 2.5e-3");
    QTest::newRow("macro value huge") << replaced("\"value\": 0.1", "\"value\": 1e400");
    QTest::newRow("macro bad number") << replaced("\"value\": 0.1", "\"value\": 0.");
    QTest::newRow("clip is a number") << replaced("\"items\": [", "\"items\": [5, ");
    // Two replacements are needed to keep the brackets balanced: the first opens an object around
    // the array, the second closes it ahead of the last root member, giving "playlists": {"a":
    // [...], "x": 0}, "version": 1.
    QTest::newRow("playlists an object") << replaced("\"playlists\": [", "\"playlists\": {\"a\": [") .replace("\"version\": 1", "\"x\": 0}, \"version\": 1");
    QTest::newRow("valid") << valid;
    // Reported at the end, so that one run lists every pattern that has to be adjusted.
    if (!notFound.isEmpty())
        QFAIL(qPrintable("not in the document: " + notFound.join(", ")));
}

void TestPlaylistDocumentStream::hostileJson()
{
    QFETCH(QByteArray, bytes);
    const QuietSkips quiet;
    QString difference;
    QVERIFY2(sameRead(bytes, &difference), qPrintable(difference));
    const ReadResult result = readStreaming(bytes);
    // Holds for each row: a document comes with an empty message and a refusal with a text.
    // sameRead() alone would not notice if both reads broke this together.
    QVERIFY(result.document.has_value() == result.error.isEmpty());
}

// A clip's mark that its file came from the other sync machine: only a plain false (or no
// member, as in every older file) clears it; a damaged mark reads as set, the same in both reads.
void TestPlaylistDocumentStream::peerMarkReadAlike_data()
{
    QTest::addColumn<QByteArray>("member");  // the text that replaces the written mark
    QTest::addColumn<bool>("marked");
    QTest::newRow("true") << QByteArray("\"peerNamed\": true,") << true;
    QTest::newRow("false") << QByteArray("\"peerNamed\": false,") << false;
    // The row's empty text removes the member together with its comma, so the JSON around it stays
    // valid.
    QTest::newRow("absent") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("\"peerNamed\": \"false\",") << true;
    QTest::newRow("zero") << QByteArray("\"peerNamed\": 0,") << true;
    QTest::newRow("null") << QByteArray("\"peerNamed\": null,") << true;
    QTest::newRow("object") << QByteArray("\"peerNamed\": {\"a\": false},") << true;
}

void TestPlaylistDocumentStream::peerMarkReadAlike()
{
    QFETCH(QByteArray, member);
    QFETCH(bool, marked);
    PlaylistDocument document;
    document.playlists = {PlaylistInfo{1, QStringLiteral("Playlist 1"), false, false, 0}};
    PlaylistItem clip = plovis::test::documentClip(1, 1, 1);
    clip.peerNamed = true;
    document.items = {clip};
    QByteArray text = serializePlaylistDocument(document, false);
    const QByteArray written("\"peerNamed\": true,");
    // Exactly one match makes sure that the replacement below hits the mark of the one clip. The
    // comma in the pattern relies on another member following it in the clip object.
    QCOMPARE(text.count(written), 1);
    text.replace(written, member);
    // Even a mark of the wrong type has to be handled by the stream itself, not left to the tree.
    QVERIFY(takenByStream(text));
    QString difference;
    QVERIFY2(sameRead(text, &difference), qPrintable(difference));
    const ReadResult read = readStreaming(text);
    QVERIFY2(read.document, qPrintable(read.error));
    QCOMPARE(read.document->items.size(), 1);
    QCOMPARE(read.document->items.first().peerNamed, marked);
    // Written back only when set.
    QCOMPARE(serializePlaylistDocument(*read.document, false).contains("peerNamed"), marked);
}

// Every prefix of a written document and every byte of it replaced by telling bytes:
// read the same way as over the tree, whichever read takes it.
void TestPlaylistDocumentStream::mutatedDocumentsReadAsTheTreeReads()
{
    const QuietSkips quiet;
    const QByteArray valid = smallWrittenDocument();
    // Checked first, since the comparisons below would say little about the stream if it did not
    // take the unchanged text.
    QVERIFY(takenByStream(valid));
    QString difference;
    // Runs from the empty text up to the text without its final line break. Just that last one is
    // still complete JSON, so nearly all of these test that input ending at an arbitrary byte is
    // reported alike.
    for (qsizetype size = 0; size < valid.size(); ++size) {
        const QByteArray prefix = valid.left(size);
        QVERIFY2(sameRead(prefix, &difference),
                 qPrintable(QStringLiteral("prefix of %1 bytes: %2").arg(size).arg(difference)));
    }
    // Two of the replacements at each byte, in turn, keep the run short.
    const QByteArray replacements("\"}],0\\x\xff");
    int streamed = 0;
    for (qsizetype at = 0; at < valid.size(); ++at) {
        // The eight replacement bytes are picked by position modulo 8. Byte 10 gives places 2 and
        // 5, a closing bracket and a backslash; over eight neighbouring bytes each replacement
        // comes up twice.
        for (const qsizetype pick : {at, at + 3}) {
            const char replacement = replacements.at(pick % replacements.size());
            // The byte already has that value, so the text would be the unchanged document again.
            if (valid.at(at) == replacement)
                continue;
            QByteArray bytes = valid;
            bytes[at] = replacement;
            QVERIFY2(sameRead(bytes, &difference),
                     qPrintable(QStringLiteral("byte %1 as '%2': %3")
                                    .arg(at)
                                    .arg(QLatin1Char(replacement))
                                    .arg(difference)));
            // Sampled at each eighth byte to save a further read. At those positions the
            // replacements are the quote and the comma, and a comma inside a string leaves the
            // document readable.
            if (at % 8 == 0)
                streamed += takenByStream(bytes) ? 1 : 0;
        }
    }
    // Most changes inside strings still give a document, and the stream reads those itself.
    QVERIFY(streamed > 0);
}

// Calls the stream directly, because cancelling has an outcome of its own there, apart from the
// one for a document that was read. The input is valid, so nothing but the flag can stop the read.
void TestPlaylistDocumentStream::cancelledStream()
{
    PlaylistCancelFlag cancel(true);
    PlaylistDocument document;
    bool audioOnly = false;
    QCOMPARE(readPlaylistDocumentStream(smallWrittenDocument(), &cancel, document, audioOnly),
             StreamReadOutcome::Cancelled);
}

// As the test class is defined in this .cpp file, its generated .moc file has to be included after
// it to supply the meta-object code.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistDocumentStream)
#include "tst_playlistdocumentstream.moc"
