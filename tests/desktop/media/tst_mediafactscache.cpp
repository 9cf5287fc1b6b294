// The media facts cache: its file across runs, damaged and hostile files, its bound.

#include "media/mediafactscache.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces what was there. A short write counts as a failure, and the file is closed on return, so
// the next reader sees all of it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Facts that match the file as it is now.
MediaFacts factsOfFile(const QString& path)
{
    // Size and modification time are read from disk, so the file must be written before this is
    // called, and facts taken earlier no longer match after another write.
    const FileStamp stamp = fileStamp(path);
    MediaFacts facts;
    facts.fileSize = stamp.size;
    facts.fileModifiedMs = stamp.modifiedMs;
    facts.mediaType = 1;
    facts.durationMs = 12345;
    facts.videoSize = QSize(1920, 1080);
    facts.codecText = QStringLiteral("H.264 (High Profile)");
    facts.audioChannels = 2;
    facts.frameRateText = QStringLiteral("25p");
    return facts;
}

// Duration, picture size, codec and frame rate are left out, so an entry made here reads back
// without them.
QJsonObject entryFor(const QString& path, const MediaFacts& facts)
{
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("size"), double(facts.fileSize)},
                       {QStringLiteral("modifiedMs"), double(facts.fileModifiedMs)},
                       {QStringLiteral("mediaType"), facts.mediaType},
                       {QStringLiteral("audioChannels"), facts.audioChannels}};
}

// The default output is indented and puts a space after the colon; the test that swaps the version
// number searches for exactly that text.
QByteArray factsFile(const QJsonArray& files)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("orvane-media-facts")},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("files"), files}})
        .toJson();
}

} // namespace

class TestMediaFactsCache : public QObject
{
    Q_OBJECT

private slots:
    void factsComeBackInTheNextRun_data()
    {
        QTest::addColumn<bool>("stillImage");
        QTest::newRow("video") << false;
        QTest::newRow("still image: no duration, no codec") << true;
    }
    void factsComeBackInTheNextRun()
    {
        QFETCH(bool, stillImage);
        QTemporaryDir folder;
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        // None of these folders exist yet; the cache has to make them when it writes.
        const QString cachePath = folder.filePath(QStringLiteral("made/on/demand/media-facts.json"));
        QVERIFY(writeFile(clip, "media"));
        MediaFacts facts = factsOfFile(clip);
        if (stillImage) {
            facts.mediaType = 3;
            // Absent, not 0: a still image has no duration, while a stored duration of 0 counts as
            // damage.
            facts.durationMs.reset();
            facts.codecText.clear();
            facts.frameRateText.clear();
            facts.audioChannels = 0;
        }
        {
            // There is no explicit save here. What was stored must be on disk by the time this
            // scope ends, as the second cache reads it from there.
            MediaFactsCache cache(cachePath);
            cache.store(clip, facts);
            QCOMPARE(cache.factsFor(clip), facts);
        }
        MediaFactsCache again(cachePath);
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.factsFor(clip), facts);
        QCOMPARE(again.factsFor(folder.filePath(QStringLiteral("other.mp4"))), std::nullopt);
        // Gone, the file's facts are not answered.
        QVERIFY(QFile::remove(clip));
        // The entry is still held, but its stamp no longer matches anything on disk.
        QCOMPARE(again.factsFor(clip), std::nullopt);
    }

    // Facts without a stamp or beyond what the file can hold back are not kept.
    void unstorableFactsAreIgnored()
    {
        QTemporaryDir folder;
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(writeFile(clip, "media"));
        MediaFactsCache cache{QString()};
        MediaFacts noStamp = factsOfFile(clip);
        noStamp.fileSize = -1;
        MediaFacts unknownType = factsOfFile(clip);
        unknownType.mediaType = 0;
        MediaFacts longCodec = factsOfFile(clip);
        // One character over the limit, the smallest text that has to be refused.
        longCodec.codecText = QString(MediaFactsCache::maxTextLength + 1, QLatin1Char('x'));
        for (const MediaFacts& facts : {noStamp, unknownType, longCodec})
            cache.store(clip, facts);
        QCOMPARE(cache.size(), 0);
    }

    // A file the cache cannot use is an empty cache with one warning, never a crash or a block,
    // and the next save puts a good file in its place (a folder stays, the save fails aloud).
    void unusableFileReadsAsEmpty_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not JSON") << QStringLiteral("garbage");
        QTest::newRow("another format") << QStringLiteral("format");
        QTest::newRow("another version") << QStringLiteral("version");
        QTest::newRow("over the size limit") << QStringLiteral("large");
        QTest::newRow("a folder in its place") << QStringLiteral("folder");
    }
    void unusableFileReadsAsEmpty()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("media-facts.json"));
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(writeFile(clip, "media"));
        QJsonArray files{entryFor(clip, factsOfFile(clip))};
        if (kind == QStringLiteral("garbage")) {
            // The first 40 bytes end inside the object, so the parser finds it unclosed.
            QVERIFY(writeFile(path, factsFile(files).left(40)));
        } else if (kind == QStringLiteral("format")) {
            // Still valid JSON with a good entry in it, so the header alone must lead to the
            // refusal. The same goes for the version below.
            QVERIFY(writeFile(path, factsFile(files).replace("orvane-media-facts", "something-else")));
        } else if (kind == QStringLiteral("version")) {
            QVERIFY(writeFile(path, factsFile(files).replace("\"version\": 1", "\"version\": 2")));
        } else if (kind == QStringLiteral("large")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit. Resizing sets the length without this test having to write
            // that much.
            QVERIFY(file.resize(MediaFactsCache::maxFileBytes + 1));
        } else {
            // Makes a folder at the very path where the cache expects its file.
            QVERIFY(QDir().mkpath(path));
        }
        // Started before the cache, so that a warning given while it is being constructed is
        // caught.
        plovis::test::LogCapture log;
        {
            MediaFactsCache cache(path);
            QCOMPARE(cache.size(), 0);
            QCOMPARE(log.matching(QStringLiteral("not used")).size(), 1);
            cache.store(clip, factsOfFile(clip));
            // Saving replaces an unusable file, but a file cannot take the place of a folder, so
            // there save() must report false.
            QCOMPARE(cache.save(), kind != QStringLiteral("folder"));
        }
        // With the folder still in place there is nothing to read back.
        if (kind == QStringLiteral("folder"))
            return;
        MediaFactsCache again(path);
        QCOMPARE(again.factsFor(clip), factsOfFile(clip));
    }

    // A damaged entry is skipped; the good ones around it are kept.
    void damagedEntriesAreSkipped()
    {
        QTemporaryDir folder;
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(writeFile(clip, "media"));
        const MediaFacts facts = factsOfFile(clip);
        QJsonArray files;
        // Builds an otherwise good entry with one field replaced, or added if entryFor() left it
        // out, so that field is the one reason to skip it. The path is named after the field,
        // which keeps these entries apart from the clip's.
        const auto damaged = [&](const QString& key, const QJsonValue& value) {
            QJsonObject entry = entryFor(folder.filePath(key), facts);
            entry.insert(key, value);
            files.append(entry);
        };
        // Three numbers that are no file size: negative, with a fraction, and far beyond 64 bits.
        damaged(QStringLiteral("size"), -1);
        damaged(QStringLiteral("size"), 1.5);
        damaged(QStringLiteral("size"), 1e300);
        damaged(QStringLiteral("mediaType"), 9);
        // The right digit, but as text instead of a number.
        damaged(QStringLiteral("audioChannels"), QStringLiteral("2"));
        damaged(QStringLiteral("width"), 0);
        damaged(QStringLiteral("durationMs"), 0);
        damaged(QStringLiteral("codec"), QString(MediaFactsCache::maxTextLength + 1, QLatin1Char('x')));
        damaged(QStringLiteral("path"), 7);
        files.append(QStringLiteral("not an object"));
        // The good entry comes last, after ten unusable ones, so reading must go on past each of
        // them.
        files.append(entryFor(clip, facts));
        const QString path = folder.filePath(QStringLiteral("media-facts.json"));
        QVERIFY(writeFile(path, factsFile(files)));
        MediaFactsCache cache(path);
        QCOMPARE(cache.size(), 1);
        // The expected facts lack what entryFor() does not write.
        MediaFacts read = facts;
        read.durationMs.reset();
        read.videoSize = QSize();
        read.codecText.clear();
        read.frameRateText.clear();
        QCOMPARE(cache.factsFor(clip), read);
    }

    // Past its bound the least recently used files leave; one just asked for stays.
    void boundedByEntries()
    {
        QTemporaryDir folder;
        const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(writeFile(clip, "media"));
        const MediaFacts facts = factsOfFile(clip);
        MediaFactsCache cache{QString()};
        cache.store(clip, facts);
        // Starts at 1 because the clip is already in, which makes exactly maxEntries. These files
        // need not exist: storing takes the facts as given.
        for (qsizetype at = 1; at < MediaFactsCache::maxEntries; ++at)
            cache.store(QStringLiteral("/media/%1.mp4").arg(at), facts);
        QCOMPARE(cache.size(), MediaFactsCache::maxEntries);
        // Asking counts as a use. The clip was stored first and would be the first to leave
        // without this line.
        QVERIFY(cache.factsFor(clip));
        cache.store(QStringLiteral("/media/newest.mp4"), facts);
        // Not an exact count, so the cache may drop several entries at once when it is full.
        QVERIFY(cache.size() <= MediaFactsCache::maxEntries);
        QVERIFY(cache.factsFor(clip));
    }
};

PLOVIS_TEST_MAIN(TestMediaFactsCache)
#include "tst_mediafactscache.moc"
