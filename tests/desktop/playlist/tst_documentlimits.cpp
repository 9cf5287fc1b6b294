// What the model accepts, opens or merges stays savable: every edit, import, merge and load that
// would give a document the reader refuses is refused itself, with the reader's message.
#include "playlist/documentlimits.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>


using Access = PlaylistModelTestAccess;

namespace {

// The model's document, written and read back: what "can be saved" means.
bool savesAndOpens(const PlaylistModel& model, QString* error)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.orvane"));
    return writePlaylistFile(path, model.toDocument(), error) && loadPlaylistFile(path, error).has_value();
}

PlaylistItemRequest requestFor(const QString& path, const QString& name = QString())
{
    PlaylistItemRequest request;
    request.filePath = path;
    request.displayName = name;
    request.mediaType = PlaylistMediaType::Video;
    return request;
}

// A model of `clips` clips in playlist 1, every clip ID below the next one.
std::unique_ptr<PlaylistModel> modelWithClips(int clips)
{
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, clips);
    Access::setNextItemId(*model, quint64(clips) + 1);
    return model;
}

QString text(QChar c, qsizetype size)
{
    return QString(size, c);
}

// Clips are added only for files that exist; one empty file serves every request.
class MediaFile
{
public:
    MediaFile() { QVERIFY(plovis::test::createEmptyFile(path())); }
    QString path() const { return m_dir.filePath(QStringLiteral("clip.mp4")); }

private:
    QTemporaryDir m_dir;
};


// A document of `clips` clips in playlist 1 whose texts are `text`.
PlaylistDocument documentOfClips(int clips, const QString& text = QStringLiteral("clip"))
{
    PlaylistDocument document;
    document.playlists = {plovis::test::testHeader(1)};
    for (int i = 0; i < clips; ++i) {
        PlaylistItem clip = plovis::test::testClip(quint64(i) + 1, 1);
        clip.displayName = text;
        document.items.append(clip);
    }
    document.nextItemId = quint64(clips) + 1;
    return document;
}

// Fills the clips' names, in order and each up to the string limit, until the written
// document holds `characters` characters of strings and keys.
void growToCharacters(PlaylistDocument& document, qint64 characters)
{
    qint64 missing = characters - countWrittenDocument(document).cost.characters;
    for (PlaylistItem& clip : document.items) {
        const qint64 more = std::min<qint64>(missing, kPlaylistJsonMaxStringLength - clip.displayName.size());
        clip.displayName += QString(more, QLatin1Char('t'));
        missing -= more;
    }
    QCOMPARE(missing, 0);
}

// Makes the written document exactly `bytes` long with ASCII (one byte a character) in the
// clips' paths, each up to the string limit; shorter again from the first clip's path.
void resizeToBytes(PlaylistDocument& document, qint64 bytes, bool audioOnly = false)
{
    qint64 missing = bytes - countWrittenDocument(document, audioOnly).cost.bytes;
    if (missing < 0) {
        document.items.first().filePath.chop(-missing);
        missing = 0;
    }
    for (PlaylistItem& clip : document.items) {
        const qint64 more = std::min<qint64>(missing, kPlaylistJsonMaxStringLength - clip.filePath.size());
        if (more > 0) {
            clip.filePath += QString(more, QLatin1Char('b'));
            missing -= more;
        }
    }
    QCOMPARE(missing, 0);
}
} // namespace

class TestDocumentLimits : public QObject
{
    Q_OBJECT

private slots:
    void playlistLimitHoldsForEveryKindOfPlaylist()
    {
        QList<PlaylistInfo> headers;
        for (int number = 1; number <= 128; ++number)
            headers.append(plovis::test::testHeader(number));
        auto model = plovis::test::newModelWithPlaylists(headers, 1);
        plovis::test::LogCapture log;
        QCOMPARE(model->createPlaylist(), 0);
        QCOMPARE(model->ensureAuxOutputPlaylist(2), 0);
        model->enableLibraryPlaylist();
        QCOMPARE(model->libraryPlaylistNumber(), 0);
        QCOMPARE(model->playlists().size(), 128);
        QVERIFY(log.contains("Playlist document exceeds 128 playlists."));
        QString error;
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));
    }

    void clipLimitHoldsForEveryWayToAddClips()
    {
        const MediaFile media;
        auto model = modelWithClips(9998);
        QCOMPARE(model->addItems({requestFor(media.path())}).size(), 1);
        QVERIFY(model->addPendingItem(media.path(), 1) != 0);
        plovis::test::LogCapture log;
        QCOMPARE(model->addPendingItem(media.path(), 1), quint64(0));
        QVERIFY(model->addItems({requestFor(media.path())}).isEmpty());
        QVERIFY(model->addItemsAllOrNothing({requestFor(media.path())}).isEmpty());
        QCOMPARE(model->copyItemToPlaylist(1, 1, 0), quint64(0));
        QVERIFY(model->replaceItem(1, {requestFor(media.path()), requestFor(media.path())}).isEmpty());
        QVERIFY(log.contains("Playlist document exceeds 10000 clips."));
        QCOMPARE(model->itemCount(1), 10000);
        // One for one is still allowed.
        QCOMPARE(model->replaceItem(2, {requestFor(media.path())}).size(), 1);
        QString error;
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));
    }

    // Long texts: each stays within 4,096 characters, but together they reach the total limit.
    void longTextsStopAtTheTotalStringLimit()
    {
        const MediaFile media;
        auto model = plovis::test::newQuietModel();
        const QString name = text(QLatin1Char('n'), 4096);
        int added = 0;
        plovis::test::LogCapture log;
        // In shrinking steps, so that few additions come close to the limit.
        for (const int step : {100, 10, 1}) {
            const QList<PlaylistItemRequest> batch(step, requestFor(media.path(), name));
            while (model->addItemsAllOrNothing(batch).size() == step)
                added += step;
        }
        QVERIFY(model->addItems({requestFor(media.path(), name)}).isEmpty());
        QVERIFY2(added > 1000 && added < 2048, qPrintable(QString::number(added)));
        QVERIFY(log.contains("Playlist JSON strings exceed 8388608 characters in total."));
        QString error;
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));

        // Renames that would cross the total are refused too; shorter ones are not.
        const int playlist = model->activePlaylistNumber();
        QVERIFY(!model->renamePlaylist(playlist, text(QLatin1Char('p'), 4096)) || savesAndOpens(*model, &error));
        QVERIFY(model->renamePlaylist(playlist, QStringLiteral("short")));
        const quint64 first = model->itemIdAt(playlist, 0);
        QVERIFY(model->setItemDisplayName(first, QStringLiteral("short")));
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));
    }

    void oneTextLongerThanTheStringLimitIsRefused()
    {
        const MediaFile media;
        auto model = modelWithClips(1);
        const QString tooLong = text(QLatin1Char('x'), 4097);
        QVERIFY(!model->setItemDisplayName(1, tooLong));
        QVERIFY(!model->renamePlaylist(1, tooLong));
        QCOMPARE(model->addPendingItem(QLatin1Char('/') + tooLong, 1), quint64(0));
        QVERIFY(model->addItems({requestFor(media.path(), tooLong)}).isEmpty());
        QCOMPARE(model->addItems({requestFor(media.path(), text(QLatin1Char('x'), 4096))}).size(), 1);
        QString error;
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));
    }

    // The reader takes a relative path of 4,096 characters; made absolute it would be longer.
    void relativePathThatGrowsWhenMadeAbsoluteIsRefusedOnLoad()
    {
        QTemporaryDir dir;
        PlaylistDocument document;
        PlaylistInfo playlist = plovis::test::testHeader(1);
        document.playlists = {playlist};
        PlaylistItem clip = plovis::test::testClip(1, 1, text(QLatin1Char('r'), 4092) + QStringLiteral(".mp4"));
        document.items = {clip};
        document.nextItemId = 2;
        const QString path = dir.filePath(QStringLiteral("relative.orvane"));
        QVERIFY(writePlaylistFile(path, document));
        QString error;
        QVERIFY(readPlaylistFile(path, &error).has_value());
        QVERIFY(!loadPlaylistFile(path, &error).has_value());
        QCOMPARE(error, QStringLiteral("Playlist JSON string exceeds 4096 characters."));
    }

    void importAndMergeCountTheDocumentAsItWillBeWritten()
    {
        PlaylistDocument document;
        for (int number = 1; number <= 128; ++number)
            document.playlists.append(plovis::test::testHeader(number));
        PlaylistItem relative = plovis::test::testClip(1, 1, text(QLatin1Char('r'), 4090));
        relative.row = 1;
        document.items = {relative};
        document.nextItemId = 2;
        QVERIFY(documentLimitProblem(document).isEmpty());

        auto model = modelWithClips(1);
        QString error;
        QVERIFY(!model->importPlaylistDocument(document, &error));
        QCOMPARE(error, QStringLiteral("Playlist JSON string exceeds 4096 characters."));
        QVERIFY(!model->applySyncedDocument(document, &error));
        QCOMPARE(error, QStringLiteral("Playlist JSON string exceeds 4096 characters."));
        QCOMPARE(model->itemCount(1), 1);

        document.items[0].filePath = QStringLiteral("/media/clip1.mp4");
        QVERIFY(documentLimitProblem(document).isEmpty());
        model->enableLibraryPlaylist();
        QVERIFY(!model->importPlaylistDocument(document, &error));
        QCOMPARE(error, QStringLiteral("Playlist document exceeds 128 playlists."));
        QVERIFY(!model->applySyncedDocument(document, &error));
        QCOMPARE(error, QStringLiteral("Playlist document exceeds 128 playlists."));
        QVERIFY2(savesAndOpens(*model, &error), qPrintable(error));
    }

    // The count of the written document, taken from its values without a tree, equals the text
    // the writer writes and the tree the reader walks; the limits it gives are the reader's.
    void writtenCountEqualsTheWrittenDocument_data()
    {
        QTest::addColumn<PlaylistDocument>("document");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<QString>("problem");
        // Whether the reader's ranges hold, so that a document within the limits reads back.
        QTest::addColumn<bool>("inReaderRanges");

        PlaylistDocument empty;
        empty.playlists = {plovis::test::testHeader(1)};
        empty.playlists[0].name.clear();
        empty.nextItemId = 1;
        QTest::newRow("one empty playlist") << empty << false << QString() << true;
        QTest::newRow("audio only") << empty << true << QString() << true;

        PlaylistDocument texts = documentOfClips(8);
        const QList<QString> names = {
            QString(),
            QStringLiteral("quote \" backslash \\ slash /"),
            QStringLiteral("controls \b\f\n\r\t") + QChar(0x01) + QChar(0x1f) + QChar(0x7f),
            QStringLiteral("caf\u00e9 \u65e5\u672c \u20ac"),
            QString::fromUcs4(U"emoji \U0001F3AC pair"),
            QStringLiteral("lone ") + QChar(0xd83d) + QStringLiteral(" high, low ") + QChar(0xdc00),
            QString(QChar(0xdbff)),
            QStringLiteral("\u00ff\u0800\uffff"),
        };
        for (int i = 0; i < names.size(); ++i) {
            texts.items[i].displayName = names.at(i);
            texts.items[i].filePath = QLatin1Char('/') + names.at(names.size() - 1 - i);
        }
        texts.playlists[0].name = names.at(2);
        QTest::newRow("escapes and unicode") << texts << false << QString() << true;

        PlaylistDocument numbers = documentOfClips(6);
        numbers.items[0].id = std::numeric_limits<quint64>::max();
        numbers.items[0].rowItem = std::numeric_limits<quint64>::max() - 1;
        numbers.items[1].settings.nominalVolumeTenthsDb = std::numeric_limits<qint32>::min();
        numbers.items[1].settings.inPointMs = std::numeric_limits<qint64>::max();
        numbers.items[1].settings.outPointMs = std::numeric_limits<qint64>::min();
        numbers.items[2].settings.thumbnailPositionMs = (qint64(1) << 53) + 2;  // beyond exact doubles
        numbers.items[2].settings.showStartMs = qint64(1) << 60;                // an exponent
        numbers.items[2].settings.showEndMs = -123456789;
        numbers.items[3].settings.rowStartMs = std::numeric_limits<qint64>::max();
        numbers.items[3].settings.channelTrimTenthsDb.fill(-600);
        numbers.items[3].settings.repeatCount = 9999;
        numbers.items[4].settings.audioChannelMask = 0;
        numbers.items[4].settings.gotoTargetItemId = 10;
        numbers.items[5].settings.rowTiming = PlaylistRowTiming::Repeat;
        numbers.items[5].settings.rowLength = PlaylistRowLength::Out1;
        numbers.activePlaylistNumber = std::numeric_limits<qint32>::max();
        numbers.playlists[0].number = std::numeric_limits<qint32>::max();
        for (PlaylistItem& clip : numbers.items)
            clip.playlistNumber = std::numeric_limits<qint32>::max();
        numbers.nextItemId = std::numeric_limits<quint64>::max();
        QTest::newRow("numbers at their edges") << numbers << false << QString() << false;

        // Nested values: macro steps whose settings patches hold objects and arrays, an empty
        // macro, and playlists with and without clips, some whose clips are not written.
        PlaylistDocument nested = documentOfClips(3);
        for (int number = 2; number <= 4; ++number)
            nested.playlists.append(plovis::test::testHeader(number, number == 3, number == 4 ? 2 : 0));
        nested.items[1].playlistNumber = 4;
        nested.items[2].playlistNumber = 99;  // in no playlist: not written
        MacroDefinition macro;
        macro.name = QStringLiteral("Opening \u00e9\"");
        MacroStep step;
        step.label = QStringLiteral("tab\there");
        step.scheduledAt = QDateTime(QDate(2026, 12, 29), QTime(4, 5, 6, 7), QTimeZone(3600));
        step.value = 0.1;
        step.settingsPatch = QJsonObject{{QStringLiteral("fadeIn"), QJsonObject{{QStringLiteral("enabled"), true}}},
                                         {QStringLiteral("list"), QJsonArray{1, 2.5, QJsonArray{}, QJsonObject{}}},
                                         {QStringLiteral("empty"), QJsonObject{}}};
        macro.steps = {step, MacroStep()};
        nested.macros = {macro, MacroDefinition()};
        // Patches of any JSON are counted alike, though the reader takes known settings only.
        QTest::newRow("nested and empty values") << nested << false << QString() << false;
        QTest::newRow("nested, audio only") << nested << true << QString() << false;

        // The limits at their edges, each met exactly and then broken by one.
        QTest::newRow("string at the limit") << documentOfClips(2, QString(4096, QChar(0x65e5))) << false << QString() << true;
        QTest::newRow("string one over") << documentOfClips(2, QString(4097, QLatin1Char('s'))) << false
                                         << QStringLiteral("Playlist JSON string exceeds 4096 characters.") << true;
        PlaylistDocument total = documentOfClips(2200, QString());
        growToCharacters(total, kPlaylistJsonMaxTotalStringLength);
        QTest::newRow("characters at the limit") << total << false << QString() << true;
        growToCharacters(total, kPlaylistJsonMaxTotalStringLength + 1);
        QTest::newRow("characters one over") << total << false
                                             << QStringLiteral("Playlist JSON strings exceed 8388608 characters in total.") << true;

        // Clips take about 36 bytes a value, too many for the byte limit; a long array in a macro
        // step's patch reaches the value limit first.
        PlaylistDocument values = documentOfClips(1);
        values.macros = {MacroDefinition()};
        values.macros[0].steps = {MacroStep()};
        const qint64 otherValues = countWrittenDocument(values).cost.values + 1;  // + the array
        const QJsonArray zeros = QJsonArray::fromVariantList(QVariantList(kPlaylistJsonMaxValues - otherValues, 0));
        values.macros[0].steps[0].settingsPatch = {{QStringLiteral("list"), zeros}};
        QTest::newRow("values at the limit") << values << false << QString() << false;
        values.macros[0].steps[0].settingsPatch = {{QStringLiteral("list"), QJsonArray(zeros) << 0}};
        QTest::newRow("values one over") << values << false << QStringLiteral("Playlist JSON exceeds 500000 values.")
                                         << false;

        // Three bytes a character: the byte limit comes before the character limit.
        PlaylistDocument bytes = documentOfClips(1200, QString(4000, QChar(0x65e5)));
        resizeToBytes(bytes, kPlaylistJsonMaxBytes);
        QTest::newRow("bytes at the limit") << bytes << false << QString() << true;
        resizeToBytes(bytes, kPlaylistJsonMaxBytes + 1);
        QTest::newRow("bytes one over") << bytes << false << QStringLiteral("Playlist file exceeds 16777216 bytes.") << true;
        resizeToBytes(bytes, kPlaylistJsonMaxBytes, true);
        QTest::newRow("bytes at the limit, audio only") << bytes << true << QString() << true;

        QTest::newRow("clips one over") << documentOfClips(10001) << false
                                        << QStringLiteral("Playlist document exceeds 10000 clips.") << true;
        PlaylistDocument playlists = documentOfClips(1);
        for (int number = 2; number <= 129; ++number)
            playlists.playlists.append(plovis::test::testHeader(number));
        QTest::newRow("playlists one over") << playlists << false
                                            << QStringLiteral("Playlist document exceeds 128 playlists.") << true;
    }

    void writtenCountEqualsTheWrittenDocument()
    {
        QFETCH(PlaylistDocument, document);
        QFETCH(bool, audioOnly);
        QFETCH(QString, problem);
        QFETCH(bool, inReaderRanges);

        const DocumentTotals counted = countWrittenDocument(document, audioOnly);
        const DocumentTotals tree = countDocumentTree(document, audioOnly);
        QCOMPARE(counted.cost.values, tree.cost.values);
        QCOMPARE(counted.cost.characters, tree.cost.characters);
        QCOMPARE(counted.cost.overlongStrings, tree.cost.overlongStrings);
        QCOMPARE(counted.playlists, tree.playlists);
        QCOMPARE(counted.clips, tree.clips);
        const QByteArray written = serializePlaylistDocument(document, audioOnly);
        QCOMPARE(counted.cost.bytes, written.size());
        QCOMPARE(tree.cost.bytes, written.size());

        QCOMPARE(documentLimitProblem(document, audioOnly), problem);
        QCOMPARE(documentTreeLimitProblem(document, audioOnly), problem);
        // The reader takes exactly what the count lets through.
        QString readerError;
        const bool reads = parsePlaylistDocument(written, &readerError).has_value();
        if (!problem.isEmpty())
            QVERIFY(!reads);
        else if (inReaderRanges)
            QVERIFY2(reads, qPrintable(readerError));
    }

    // The parts' costs add up to the written document, and the message taken from the totals is
    // the reader's, over texts that need escapes, two- and three-byte UTF-8 and every limit.
    void partsAddUpToTheWrittenDocument()
    {
        QRandomGenerator random(20261226);
        const QList<QChar> alphabet = {QLatin1Char('a'), QChar(0x00e9), QChar(0x65e5), QChar(0x01),
                                       QLatin1Char('"'), QLatin1Char('\\'), QChar(0xd83d)};
        int fitting = 0;
        int refused = 0;
        for (int round = 0; round < 36; ++round) {
            PlaylistDocument document;
            const int playlists = 1 + int(random.bounded(130));
            for (int number = 1; number <= playlists; ++number) {
                PlaylistInfo header = plovis::test::testHeader(number);
                header.manualCrossfadeEnabled = random.bounded(2) == 1;
                header.auxOutput = random.bounded(8) == 0 ? 2 : 0;
                document.playlists.append(header);
            }
            const int clips = int(random.bounded(round % 3 == 0 ? 10003 : 3000));
            const qsizetype length = random.bounded(round % 2 == 0 ? 4098 : 200);
            const QChar c = alphabet.at(int(random.bounded(alphabet.size())));
            for (int i = 0; i < clips; ++i) {
                PlaylistItem clip = plovis::test::testClip(quint64(i) + 1, 1 + int(random.bounded(playlists)));
                clip.filePath = QLatin1Char('/') + QString(length - 1 > 0 ? length - 1 : 0, c);
                clip.displayName = QString(length, c);
                if (random.bounded(2) == 1)
                    clip.settings.channelTrimTenthsDb.fill(-5);
                if (random.bounded(3) == 0)
                    clip.settings.thumbnailPositionMs = qint64(random.bounded(100000));
                clip.rowItem = random.bounded(4) == 0 ? 7 : 0;
                document.items.append(clip);
            }
            std::stable_sort(document.items.begin(), document.items.end(),
                             [](const PlaylistItem& a, const PlaylistItem& b) {
                                 return a.playlistNumber < b.playlistNumber;
                             });
            document.nextItemId = quint64(clips) + 1;

            DocumentCost headers;
            for (const PlaylistInfo& header : std::as_const(document.playlists))
                headers += playlistHeaderCost(header);
            DocumentCost clipCosts;
            QSet<int> nonEmpty;
            for (const PlaylistItem& clip : std::as_const(document.items)) {
                clipCosts += clipCost(clip);
                nonEmpty.insert(clip.playlistNumber);
            }
            const DocumentTotals totals = documentTotals(
                documentRootCost(document.documentId, document.nextItemId, document.activePlaylistNumber,
                                 document.manualCrossfadeDurationMs),
                headers, document.playlists.size(), clipCosts, document.items.size(), nonEmpty.size(),
                macroSectionCost(document.macros));
            const QString where = QStringLiteral("round %1").arg(round);
            QVERIFY2(totals == countWrittenDocument(document), qPrintable(where));
            QCOMPARE(totals.cost.bytes, serializePlaylistDocument(document, false).size());

            const QString exact = documentTreeLimitProblem(document);
            QCOMPARE(documentLimitProblem(document), exact);
            const std::optional<QString> fromTotals = documentLimitProblemOfTotals(totals);
            if (fromTotals)
                QVERIFY2(*fromTotals == exact, qPrintable(where + QLatin1String(": ") + exact));
            if (exact.isEmpty())
                ++fitting;
            else
                ++refused;
        }
        QVERIFY(fitting > 0 && refused > 0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestDocumentLimits)
#include "tst_documentlimits.moc"
