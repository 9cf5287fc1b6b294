// The model checks the document limits from running tallies of the written document's size and
// counts. After every kind of edit the tallies equal a count of the export, and an edit near a
// limit is refused exactly when a count of the whole changed document says so.
#include "playlist/documentlimits.h"
#include "playlist/macrorecords.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using Access = PlaylistModelTestAccess;

namespace {

// Texts that need escapes, two- and three-byte UTF-8, a lone surrogate, and lengths on both
// sides of the per-string limit.
QString randomText(QRandomGenerator& random)
{
    // The set holds a high surrogate but no low one, so every 0xd83d stays unpaired, even next to
    // another. The quote, the backslash and 0x01 each take more room in JSON than the single
    // character they are in memory, so a tally that mixed up characters with written bytes would
    // drift.
    static const QList<QChar> alphabet = {QLatin1Char('a'), QLatin1Char('Z'), QChar(0x00e9), QChar(0x65e5),
                                          QChar(0x01),      QLatin1Char('"'), QLatin1Char('\\'), QChar(0xd83d)};
    // One text in ten is long, from 4090 to 4099 characters. Against the 4096 limit, 4090 to 4096
    // fit and 4097 to 4099 are overlong. The others have 1 to 40 characters, so no text is empty.
    const int kind = int(random.bounded(10));
    const qsizetype length = kind == 0 ? 4090 + random.bounded(10) : 1 + random.bounded(40);
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        text.append(alphabet.at(int(random.bounded(alphabet.size()))));
    return text;
}

// Drives one model through random edits. Each random choice draws from the one generator, so the
// seed fixes the run, and an added or removed draw changes every later choice for that seed. The
// model lives as long as the editor, so each edit starts from what the earlier ones left behind.
class Editor
{
public:
    Editor(quint32 seed, const QString& file) : random(seed), file(file) {}

    QRandomGenerator random;
    QString file;
    std::unique_ptr<PlaylistModel> model = plovis::test::newQuietModel();

    // Gives 0 to bound - 1. A bound of zero or less gives 0 without drawing a number, so a caller
    // that indexes a list with the result must rule out an empty list itself.
    int pick(int bound) { return bound <= 0 ? 0 : int(random.bounded(bound)); }
    bool chance(int percent) { return pick(100) < percent; }

    // Picks from the export, so the choice covers the clips that would be written. An empty
    // document gives 0, which the edits then pass on as the id, so they also run with an id that
    // came from no clip.
    quint64 anyClip()
    {
        const PlaylistDocument document = model->toDocument();
        return document.items.isEmpty() ? 0 : document.items.at(pick(int(document.items.size()))).id;
    }
    // Returns the playlist's number, not its place in the list. The model must hold at least one
    // playlist, as an empty list would be indexed at 0.
    int anyPlaylist()
    {
        const QList<PlaylistInfo> headers = model->playlists();
        return headers.at(pick(int(headers.size()))).number;
    }

    // Both the name and the playlist are drawn anew for each request. Half of the requests carry a
    // null name, so the model also has to count clips that were given none. The path is always the
    // one file the test created.
    PlaylistItemRequest request()
    {
        PlaylistItemRequest request;
        request.filePath = file;
        request.displayName = chance(50) ? randomText(random) : QString();
        request.mediaType = PlaylistMediaType::Video;
        request.color = static_cast<PlaylistItemColor>(pick(5));
        request.separatorBelow = chance(30);
        request.settings = randomSettings(PlaylistItemSettings{});
        request.playlistNumber = anyPlaylist();
        return request;
    }

    // Works on a copy and overwrites only the members below. Others, such as the goto target, the
    // show times and the out point, keep the values passed in, so a clip's own settings can be
    // varied without losing them.
    PlaylistItemSettings randomSettings(PlaylistItemSettings settings)
    {
        settings.startMode = static_cast<PlaylistStartMode>(pick(2));
        settings.endMode = chance(80) ? static_cast<PlaylistEndMode>(pick(4)) : PlaylistEndMode::Pause;
        settings.fadeIn = {chance(50), 100 + pick(5000)};
        // Tenths of a decibel, from 0 down to -960, which is -96.0 dB. The spread also varies the
        // digits: -7 and -960 differ by two characters when written.
        settings.nominalVolumeTenthsDb = -pick(961);
        settings.repeatCount = chance(30) ? pick(9999) : 0;
        for (qint32& trim : settings.channelTrimTenthsDb)
            trim = chance(20) ? -pick(200) : 0;
        // A drawn mask covers 16 bits, 0 to 65535. Seven times in ten the member is -1 instead, so
        // repeated calls on one clip move it back and forth between the two forms.
        settings.audioChannelMask = chance(30) ? pick(65536) : -1;
        settings.thumbnailPositionMs = chance(30) ? std::optional<qint64>(pick(100000)) : std::nullopt;
        settings.rowTiming = static_cast<PlaylistRowTiming>(pick(2));
        settings.rowStartMs = chance(20) ? pick(1000000) : 0;
        settings.aspectMode = static_cast<PlaylistAspectMode>(pick(3));
        return settings;
    }

    // Gives up to two macros with up to three steps each, and often none at all, which empties the
    // list when it is set. Names are cut to 200 characters and labels to 100, so a macro never
    // brings an overlong string; only clip and playlist names do that here.
    QList<MacroDefinition> randomMacros()
    {
        QList<MacroDefinition> macros;
        for (int m = pick(3); m > 0; --m) {
            MacroDefinition macro;
            macro.name = randomText(random).left(200);
            for (int s = pick(4); s > 0; --s) {
                MacroStep step;
                step.label = randomText(random).left(100);
                macro.steps.append(step);
            }
            macros.append(macro);
        }
        return macros;
    }

    // A changed export of the model, as the sync link or a file brings it.
    PlaylistDocument changedExport()
    {
        // All changes go into this copy. The model sees them only when the caller hands the
        // document back, and may then take or refuse them as a whole. Clips keep their ids, so the
        // result reads as edits to known clips and not as new ones.
        PlaylistDocument document = model->toDocument();
        for (PlaylistItem& item : document.items) {
            if (chance(20))
                item.displayName = randomText(random);
            if (chance(20))
                item.settings = randomSettings(item.settings);
        }
        if (chance(30) && !document.items.isEmpty())
            document.items.removeLast();
        if (chance(30))
            document.macros = randomMacros();
        // Relies on the export having at least one playlist.
        if (chance(30))
            document.playlists.first().name = randomText(random);
        return document;
    }

    // Makes one random edit and returns a short text for the failure log. A refused edit is as
    // welcome as an accepted one: the result is only logged, and the caller checks the tallies
    // after both.
    QString step()
    {
        // Drawn before the switch, so the cases share it, and it is 0 while the document has no
        // clips.
        const quint64 id = anyClip();
        switch (pick(19)) {
        case 0: {
            QList<PlaylistItemRequest> requests;
            for (int n = 1 + pick(6); n > 0; --n)
                requests.append(request());
            return QStringLiteral("add %1 -> %2").arg(requests.size()).arg(model->addItems(requests).size());
        }
        case 1:
            return QStringLiteral("add all or nothing -> %1")
                .arg(model->addItemsAllOrNothing({request(), request()}).size());
        case 2: {
            const quint64 pending = model->addPendingItem(file, anyPlaylist());
            // An id of 0 means no clip was added. Three times in ten a new clip stays pending, so
            // later steps edit, copy and export clips whose analysis never finished.
            if (pending != 0 && chance(70))
                model->completeItemAnalysis(pending, 1 + pick(3), chance(50) ? std::optional<qint64>(60000) : std::nullopt);
            return QStringLiteral("pending %1").arg(pending);
        }
        case 3:
            return QStringLiteral("copy %1 -> %2").arg(id).arg(model->copyItemToPlaylist(id, anyPlaylist(), 0));
        case 4:
            model->moveItemToPlaylist(id, anyPlaylist(), 0);
            return QStringLiteral("move %1").arg(id);
        case 5:
            model->removeItem(id);
            return QStringLiteral("remove %1").arg(id);
        case 6:
            return QStringLiteral("name %1 -> %2").arg(id).arg(model->setItemDisplayName(id, randomText(random)));
        case 7:
            // Three setters run before the tallies are checked once, so a mistake in one of them
            // shows up only as the sum of all three.
            model->setItemColor(id, static_cast<PlaylistItemColor>(pick(5)));
            model->setItemSeparatorBelow(id, chance(50));
            model->setItemRowItem(id, chance(50) ? quint64(pick(100000)) : 0);
            return QStringLiteral("fields %1").arg(id);
        case 8: {
            // Starts from the clip's present settings so that members the random draw leaves alone
            // are carried over. Without such a clip the defaults stand in.
            PlaylistItemSettings settings = model->item(id) ? model->item(id)->settings : PlaylistItemSettings{};
            settings = randomSettings(settings);
            // Set after the random draw, which would otherwise overwrite the end mode. The target
            // is any clip in the document and may be the clip itself.
            if (chance(30) && id != 0) {
                settings.endMode = PlaylistEndMode::Goto;
                settings.gotoTargetItemId = anyClip();
            }
            return QStringLiteral("settings %1 -> %2").arg(id).arg(model->setItemSettings(id, settings));
        }
        case 9:
            return QStringLiteral("create -> %1").arg(model->createPlaylist());
        case 10:
            return QStringLiteral("rename -> %1").arg(model->renamePlaylist(anyPlaylist(), randomText(random)));
        case 11:
            return QStringLiteral("remove playlist -> %1").arg(model->removePlaylist(anyPlaylist()));
        case 12:
            if (chance(50))
                model->enableLibraryPlaylist();
            return QStringLiteral("aux -> %1").arg(model->ensureAuxOutputPlaylist(2 + pick(2)));
        case 13:
            return QStringLiteral("macros -> %1").arg(model->setMacros(randomMacros()));
        case 14:
            return QStringLiteral("replace %1 -> %2").arg(id).arg(model->replaceItem(id, {request(), request()}).size());
        case 15: {
            const int playlist = anyPlaylist();
            // The export has to be taken before the preset runs, because it is the state the undo
            // is given to go back to. It is captured only if the preset reports success.
            const PlaylistDocument before = model->toDocument();
            const bool done = model->applyPlaybackPreset(playlist, static_cast<PlaylistPlaybackPreset>(pick(3)));
            if (done)
                model->captureBulkUndo(before, playlist);
            // Half of the time a clip changes between the capture and the undo, so the undo meets
            // a model that differs from what the preset left. The undo is called even when the
            // preset did nothing.
            if (chance(50))
                model->setItemSettings(anyClip(), randomSettings(PlaylistItemSettings{}));
            QString error;
            return QStringLiteral("preset %1, undo %2").arg(done).arg(model->undoBulkOperation(&error));
        }
        case 16: {
            QString error;
            return QStringLiteral("merge -> %1").arg(model->applySyncedDocument(changedExport(), &error));
        }
        case 17: {
            // Earlier steps may have left a clip on air. These references are dropped first so
            // that none of them is set when the document is replaced.
            model->clearOnAirItem();
            model->clearCue();
            model->clearDskItem();
            model->clearEditItem();
            const QSet<quint64> offline;
            // One time in five the import starts from an empty document. It then gets a single
            // playlist and a next id of 1, which shrinks the tallies from any size to almost
            // nothing in one step.
            PlaylistDocument document = chance(20) ? PlaylistDocument() : changedExport();
            if (document.playlists.isEmpty()) {
                document.playlists = {plovis::test::testHeader(1)};  // cleared: a new project
                document.items.clear();
                document.nextItemId = 1;
            }
            QString error;
            return QStringLiteral("import -> %1").arg(model->importPlaylistDocument(document, &error, &offline));
        }
        default:
            // These set references and options rather than clips. The on-air clip stays set for
            // later steps, so removals, moves and merges also run while a clip is on air.
            model->setActivePlaylist(anyPlaylist());
            model->setManualCrossfadeDurationMs(100 + pick(60000));
            model->setPlaylistManualCrossfade(anyPlaylist(), chance(50));
            model->setOnAirItem(id);
            return QStringLiteral("references %1").arg(id);
        }
    }
};

} // namespace

// The first three tests go through a real model, comparing its tallies or its refusals with a full
// count. The last one feeds made-up totals straight to the limit check.
class TestPlaylistDocumentTallies : public QObject
{
    Q_OBJECT

private slots:
    void randomEditsKeepTheTalliesExact_data()
    {
        QTest::addColumn<quint32>("seed");
        // An unset variable, or one that is not a number, reads as 0 and gives seeds 1 to 6. A
        // value such as 42 runs seed 42 alone, which repeats a failure from its printed seed.
        const quint32 first = quint32(qEnvironmentVariableIntValue("PLAYLIST_PROPERTY_SEED"));
        for (quint32 seed = first ? first : 1; seed < (first ? first + 1 : 7); ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomEditsKeepTheTalliesExact()
    {
        QFETCH(quint32, seed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(plovis::test::createEmptyFile(file));
        Editor editor(seed, file);
        QStringList log;
        for (int step = 0; step < 300; ++step) {
            // The check follows every single step, so the last entry in the log names the edit
            // that broke the tallies. The test stops there, since later steps would only carry the
            // error on.
            log << editor.step();
            const QString problem = Access::checkDocumentTallies(*editor.model);
            // The log and the problem go into one arg call, so a place marker inside the log text
            // is not replaced by the problem.
            if (!problem.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1 after %2: %3").arg(seed).arg(log.join(QLatin1String("; ")), problem)));
        }
    }

    // An import counts every clip as it checks the document against the limits and keeps that
    // count: the first edit after it counts the clips it touches, not the whole document again.
    void anImportLeavesEveryClipCounted_data()
    {
        QTest::addColumn<bool>("libraryEnabled");
        QTest::addColumn<bool>("relativePaths");
        QTest::addRow("as written") << false << false;
        QTest::addRow("a library added") << true << false;
        QTest::addRow("paths made absolute, names filled in") << false << true;
    }

    void anImportLeavesEveryClipCounted()
    {
        QFETCH(bool, libraryEnabled);
        QFETCH(bool, relativePaths);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(plovis::test::createEmptyFile(file));
        PlaylistDocument document;
        document.playlists = {plovis::test::testHeader(1), plovis::test::testHeader(2)};
        // Clips alternate between the playlists and their rows count up in each: i = 0 is id 1,
        // playlist 1, row 1; i = 1 is id 2, playlist 2, row 1; i = 39 is id 40, playlist 2, row
        // 20. The next free id is therefore 41.
        for (int i = 0; i < 40; ++i) {
            PlaylistItem clip = plovis::test::testClip(quint64(i) + 1, i % 2 + 1,
                                                       relativePaths ? QStringLiteral("media/clip-%1.mov").arg(i) : file);
            clip.row = i / 2 + 1;
            // With no name and a relative path the import has to change the clip, so a count taken
            // from the clip as it was passed in would be wrong.
            if (relativePaths)
                clip.displayName.clear();
            document.items.append(clip);
        }
        document.nextItemId = 41;
        auto model = plovis::test::newQuietModel();
        if (libraryEnabled)
            model->enableLibraryPlaylist();
        const QSet<quint64> offline;
        QString error;
        QVERIFY2(model->importPlaylistDocument(document, &error, &offline), qPrintable(error));
        // Read before the tallies are checked, so the figure is what the import itself left and
        // not the result of the check.
        QCOMPARE(Access::clipsToCount(*model), 0);
        QVERIFY2(Access::checkDocumentTallies(*model).isEmpty(), qPrintable(Access::checkDocumentTallies(*model)));

        PlaylistItemRequest request;
        request.filePath = file;
        request.mediaType = PlaylistMediaType::Video;
        request.playlistNumber = 2;
        QCOMPARE(model->addItems({request}).size(), 1);
        QCOMPARE(Access::clipsToCount(*model), 0);
        QVERIFY2(Access::checkDocumentTallies(*model).isEmpty(), qPrintable(Access::checkDocumentTallies(*model)));
    }

    // Near each limit, a clip is accepted exactly when a count of the changed document fits.
    void clipsNearALimitAreRefusedAsAFullCountSays_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QChar>("character");
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<bool>("everyMember");
        QTest::addColumn<QString>("message");
        // Each character takes three bytes, so a name takes 12000. The byte limit is reached
        // before 1399 clips, when the names hold about 5.6 million characters, still under the
        // character limit. At 4000 characters a name also stays below the limit for one string.
        QTest::addRow("bytes") << "bytes" << QChar(0x65e5) << 4000 << false
                               << QStringLiteral("Playlist file exceeds 16777216 bytes.");
        // One byte for each character: the names alone reach the character limit at about 2097
        // clips, with some 8.4 million bytes of name text, half of the byte limit.
        QTest::addRow("characters") << "characters" << QChar(QLatin1Char('a')) << 4000 << false
                                    << QStringLiteral("Playlist JSON strings exceed 8388608 characters in total.");
        // The value limit is not among them: with the writer's indentation every value takes
        // more than the 33 bytes that would let it break before the byte limit.
        QTest::addRow("clips") << "clips" << QChar(QLatin1Char('a')) << 4 << false
                               << QStringLiteral("Playlist document exceeds 10000 clips.");
    }

    void clipsNearALimitAreRefusedAsAFullCountSays()
    {
        QFETCH(QString, limit);
        QFETCH(QChar, character);
        QFETCH(int, nameLength);
        QFETCH(bool, everyMember);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(plovis::test::createEmptyFile(file));

        PlaylistItem pattern = plovis::test::testClip(1, 1, file);
        pattern.displayName = QString(nameLength, character);
        if (everyMember) {
            pattern.settings.channelTrimTenthsDb.fill(-5);
            pattern.settings.audioChannelMask = 3;
            pattern.settings.thumbnailPositionMs = 1000;
            pattern.settings.showStartMs = 1000;
            pattern.settings.showEndMs = 2000;
            pattern.settings.rowStartMs = 5;
            pattern.settings.rowTiming = PlaylistRowTiming::Repeat;
            pattern.settings.rowLength = PlaylistRowLength::Out1;
            pattern.settings.aspectMode = PlaylistAspectMode::Fill;
            pattern.settings.outPointMs = 60000;
            pattern.settings.repeatCount = 3;
            pattern.rowItem = 1;
        }
        // A few clips short of the limit.
        const DocumentCost each = clipCost(pattern);
        // The division rounds down and two clips are taken off, which leaves room for the rest of
        // the document and for ids and rows with more digits than the pattern's. For the clip
        // limit this gives 9998.
        const qint64 clips = limit == QLatin1String("bytes")        ? kPlaylistJsonMaxBytes / each.bytes - 2
                           : limit == QLatin1String("characters") ? kPlaylistJsonMaxTotalStringLength / each.characters - 2
                           : limit == QLatin1String("values")     ? kPlaylistJsonMaxValues / each.values - 2
                                                                  : kPlaylistDocumentMaxClips - 2;
        QVERIFY(clips <= kPlaylistDocumentMaxClips - 2);
        PlaylistDocument document;
        document.playlists = {plovis::test::testHeader(1)};
        for (qint64 i = 0; i < clips; ++i) {
            PlaylistItem clip = pattern;
            clip.id = quint64(i) + 1;
            clip.row = int(i) + 1;
            document.items.append(clip);
        }
        document.nextItemId = quint64(clips) + 1;
        const QSet<quint64> offline;
        auto model = plovis::test::newQuietModel();
        QString error;
        // The starting document has to fit, or the additions below would prove nothing.
        QVERIFY2(model->importPlaylistDocument(document, &error, &offline), qPrintable(error));

        PlaylistItemRequest request;
        request.filePath = file;
        request.displayName = pattern.displayName;
        request.mediaType = PlaylistMediaType::Video;
        request.settings = pattern.settings;
        request.playlistNumber = 1;
        int refused = 0;
        // With 9998 clips, attempts one and two are accepted and reach 10000; three and four are
        // refused. The second refusal shows that the first left the tallies as they were. Eight
        // attempts bound the loop if the limit is never met.
        for (int attempt = 0; attempt < 8 && refused < 2; ++attempt) {
            PlaylistDocument prospective = model->toDocument();
            PlaylistItem record = itemFromRequest(request, 1);
            prospective.items.append(record);
            // Counts the whole changed document afresh, without the model's tallies, so it is an
            // independent answer to compare with.
            const QString expected = documentTreeLimitProblem(prospective);
            if (!expected.isEmpty()) {
                QCOMPARE(expected, message);
                // Must be announced before the edit. The test also fails if the warning does not
                // come, so this checks the refusal's message too.
                QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Playlist edit refused: ") + message));
                ++refused;
            }
            QCOMPARE(model->addItems({request}).size(), expected.isEmpty() ? 1 : 0);
            QVERIFY2(Access::checkDocumentTallies(*model).isEmpty(), qPrintable(Access::checkDocumentTallies(*model)));
        }
        QCOMPARE(refused, 2);
    }

    // With two limits of the value walk broken at once, the message depends on where in the
    // document they break: the totals leave it to a full count.
    void severalBrokenLimitsOfTheWalkAreLeftToAFullCount()
    {
        // One set of totals is changed step by step, so each check builds on the values left by
        // the one before.
        DocumentTotals totals;
        totals.cost.values = kPlaylistJsonMaxValues + 1;
        totals.cost.characters = kPlaylistJsonMaxTotalStringLength + 1;
        QVERIFY(!documentLimitProblemOfTotals(totals));
        totals.cost.characters = 0;
        totals.cost.overlongStrings = 1;
        QVERIFY(!documentLimitProblemOfTotals(totals));
        // Now the overlong string is the only broken limit of the walk, so its message is certain.
        totals.cost.values = 0;
        QCOMPARE(documentLimitProblemOfTotals(totals), QStringLiteral("Playlist JSON string exceeds 4096 characters."));
        // The overlong string is still counted here, so this also fixes the order: too many clips
        // is reported ahead of it.
        totals.clips = kPlaylistDocumentMaxClips + 1;
        QCOMPARE(documentLimitProblemOfTotals(totals), QStringLiteral("Playlist document exceeds 10000 clips."));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPlaylistDocumentTallies)
#include "tst_playlistdocumenttallies.moc"
