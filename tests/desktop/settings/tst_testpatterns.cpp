// The test pattern list and its catalogue: which catalogue elements become entries, what each
// entry resolves to (a "builtin:" name never leaves the patterns folder), and that the stored
// list is returned whole, present and empty or not; the write with its roll-back and the media
// suffixes.
#include "settings/testpatterns.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// All tests share one assets folder, set through a process-wide override. A test that needs a
// catalogue writes its own with writeCatalog(), so none depends on what an earlier one left there.
class TestPatternsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir assets;

    // True only when every byte was written; a short write would otherwise look like a parser
    // result. The file is closed on return, so the loader sees it complete.
    bool writeCatalog(const QByteArray& json)
    {
        QFile file(assets.filePath(QStringLiteral("catalog.json")));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json) == json.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(assets.isValid());
        // Stays in force for the whole class. A test that points it elsewhere has to put it back.
        setTestPatternAssetsDirForTests(assets.path());
    }

    // Entries keep their order and their duplicates. An element is dropped when it is not a
    // string, is empty or holds a folder part, and the others still count: of the ten elements in
    // the second row, two remain.
    void catalogueKeepsOnlyBareFileNames_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("names in order, a name twice twice")
            << QByteArray(R"(["bars.mp4", "tone.wav", "bars.mp4"])")
            << QStringList{"builtin:bars.mp4", "builtin:tone.wav", "builtin:bars.mp4"};
        QTest::newRow("folder parts, a number, empty, null, an object")
            << QByteArray(R"(["good.png", "media/x.mp4", "..\\up.mp4", "../up.mp4", "..", 7, "", null, {"a": 1}, "ok & fine.wav"])")
            << QStringList{"builtin:good.png", "builtin:ok & fine.wav"};
        // Only an array at the top level counts; the list inside the object is not searched for.
        QTest::newRow("top level an object") << QByteArray(R"({"entries": ["bars.mp4"]})") << QStringList{};
        QTest::newRow("top level a string") << QByteArray(R"("bars.mp4")") << QStringList{};
        // One syntax error empties the result, although "bars.mp4" stands before it.
        QTest::newRow("does not parse") << QByteArray(R"(["bars.mp4", )") << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }

    // Runs the same bytes through the parser and then through the file, so both ways must give the
    // same entries.
    void catalogueKeepsOnlyBareFileNames()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, entries);
        QCOMPARE(testPatternCatalogEntries(json), entries);
        QVERIFY(writeCatalog(json));
        QCOMPARE(loadTestPatternCatalog(), entries);
    }

    // A folder without catalog.json gives an empty list and a log line with the full path, which
    // tells this case from a catalogue that is simply empty.
    void missingCatalogueIsEmptyAndLogged()
    {
        QTemporaryDir empty;
        setTestPatternAssetsDirForTests(empty.path());
        // Has to exist before the load, or the line would be missed.
        plovis::test::LogCapture log;
        const QStringList entries = loadTestPatternCatalog();
        // Put back before the first check: a failing check returns at once, and later tests would
        // then look in a folder that has been deleted.
        setTestPatternAssetsDirForTests(assets.path());
        QVERIFY(entries.isEmpty());
        const QString expected = QStringLiteral("READ_SOURCE test-pattern-catalog %1 opened= false")
                                     .arg(QDir(empty.path()).filePath(QStringLiteral("catalog.json")));
        QVERIFY2(log.contains(expected), qPrintable(expected));
    }

    // With the prefix, a bare name lands in the media folder under the assets, and one with a
    // separator or ".." gives an empty path. Without the exact prefix the entry is taken as a path
    // and returned unchanged, as "Builtin:x.mp4" shows.
    void entriesResolveInsideThePatternsFolder_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("path"); // "@" stands for the patterns folder
        QTest::newRow("catalogue file") << "builtin:bars_and_tone.mp4" << "@/media/bars_and_tone.mp4";
        QTest::newRow("ampersand") << "builtin:A & B.png" << "@/media/A & B.png";
        QTest::newRow("parent folder") << "builtin:../x" << QString();
        QTest::newRow("parent folder alone") << "builtin:.." << QString();
        QTest::newRow("folder part") << "builtin:media/x.mp4" << QString();
        QTest::newRow("backslash") << "builtin:..\\x.mp4" << QString();
        QTest::newRow("absolute after the prefix") << "builtin:/etc/passwd" << QString();
        QTest::newRow("prefix alone") << "builtin:" << QString();
        QTest::newRow("operator's file") << "/shows/Clip A.mp4" << "/shows/Clip A.mp4";
        QTest::newRow("prefix in other letter case is a path") << "Builtin:x.mp4" << "Builtin:x.mp4";
    }

    void entriesResolveInsideThePatternsFolder()
    {
        QFETCH(QString, entry);
        QFETCH(QString, path);
        // The temporary folder has a new name in each run, so the rows use a placeholder. Rows
        // without it are not altered.
        path.replace(QLatin1Char('@'), assets.path());
        QCOMPARE(resolveTestPatternPath(entry), path);
    }

    // `present` separates a key that is absent from one that holds an empty list. Only the absent
    // key falls back to the catalogue, so an operator who has removed every entry does not get
    // them back.
    void storedListIsReturnedWhole_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        const QStringList catalogue{"builtin:bars.mp4", "builtin:tone.wav"};
        QTest::newRow("absent: the catalogue") << false << QStringList{} << catalogue;
        QTest::newRow("present and empty: stays empty") << true << QStringList{} << QStringList{};
        // Reading does not filter: the first entry is returned as stored, and only
        // resolveTestPatternPath() turns it into an empty path.
        QTest::newRow("unsafe entry kept") << true << QStringList{"builtin:../x", "/a/b.mp4"}
                                           << QStringList{"builtin:../x", "/a/b.mp4"};
        // An INI file stores a list of one entry like a plain string, so this row checks that it
        // comes back as a list.
        QTest::newRow("one entry") << true << QStringList{"builtin:tone.wav"} << QStringList{"builtin:tone.wav"};
    }

    void storedListIsReturnedWhole()
    {
        QFETCH(bool, present);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QVERIFY(writeCatalog(R"(["bars.mp4", "tone.wav"])"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.ini"));
        {
            // The inner block destroys this object, which writes the file before the second
            // QSettings reads it.
            QSettings settings(path, QSettings::IniFormat);
            if (present)
                settings.setValue(QLatin1String(kTestPatternEntriesKey), stored);
        }
        QSettings settings(path, QSettings::IniFormat);
        // Proves that an empty list really leaves a key behind; without that the empty row would
        // test the same as the absent one.
        QCOMPARE(settings.contains(QLatin1String(kTestPatternEntriesKey)), present);
        QCOMPARE(readTestPatternEntries(settings), expected);
    }

    // The suffix after the last dot of the file name decides, in any letter case. "clip.mp4.part"
    // therefore fails, and so does "/a.mp4/clip", whose only dot is in the folder name.
    void mediaFilesBySuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("supported");
        QTest::newRow("mp4") << "/a/clip.mp4" << true;
        QTest::newRow("upper case") << "/a/CLIP.MP4" << true;
        QTest::newRow("aiff") << "tone.aiff" << true;
        QTest::newRow("ts") << "/a/b.c/stream.ts" << true;
        QTest::newRow("partial download") << "/a/clip.mp4.part" << false;
        QTest::newRow("no dot") << "/a/mp4" << false;
        QTest::newRow("dot in the folder only") << "/a.mp4/clip" << false;
        QTest::newRow("text") << "notes.txt" << false;
        QTest::newRow("empty") << "" << false;
    }

    void mediaFilesBySuffix()
    {
        QFETCH(QString, path);
        QFETCH(bool, supported);
        QCOMPARE(isSupportedMediaFile(path), supported);
    }

    // The write stores the list and syncs; a refused store is not written, and a store that fails
    // after the write gets the previous value back (or loses the key it did not have).
    void writeRollsBack_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("failure"); // 0 none, 1 after the write, 2 no file, 3 unparsable file
        QTest::newRow("stored") << false << 0;
        QTest::newRow("replaced") << true << 0;
        QTest::newRow("fails after the write, key present") << true << 1;
        QTest::newRow("fails after the write, key absent") << false << 1;
        QTest::newRow("store without a file") << false << 2;
        QTest::newRow("store that reports an error before") << true << 3;
    }

    // Prepares a file, makes one write under the chosen failure, then reads the file again. The
    // write must report success only without a failure, and after a failure the old list, or its
    // absence, must be back.
    void writeRollsBack()
    {
        QFETCH(bool, present);
        QFETCH(int, failure);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.ini"));
        const QString key = QLatin1String(kTestPatternEntriesKey);
        {
            QSettings settings(path, QSettings::IniFormat);
            // An unrelated key, which has to survive both the write and the roll-back.
            settings.setValue(QStringLiteral("other/key"), 5);
            if (present)
                settings.setValue(key, QStringList{"builtin:bars.mp4"});
        }
        if (failure == 3) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // A section header that is never closed, so the store already reports a format error
            // before anything is written to it.
            file.write("\n[broken\nx=\"\n");
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        // The fault hook is global and is set for failure 1 only; an empty function means no
        // fault.
        setTestPatternWriteFaultForTests(failure == 1 ? std::function<bool()>([] { return true; }) : std::function<bool()>());
        bool stored = false;
        {
            QSettings settings(failure == 2 ? QString() : path, QSettings::IniFormat);
            stored = writeTestPatternEntries(settings, {"/a.mp4", "/b.mp4"});
        }
        // Cleared before the first check, since a failing check would leave the fault active for
        // the tests that follow.
        setTestPatternWriteFaultForTests({});
        QCOMPARE(stored, failure == 0);
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("other/key")).toInt(), 5);
        if (failure == 0) {
            QCOMPARE(settings.value(key).toStringList(), (QStringList{"/a.mp4", "/b.mp4"}));
        } else {
            // The key must exist exactly when it did before: a roll-back that left an empty list
            // would later read as a cleared list and hide the catalogue.
            QCOMPARE(settings.contains(key), present);
            if (present)
                QCOMPARE(settings.value(key).toStringList(), QStringList{"builtin:bars.mp4"});
        }
        // In these two cases nothing may be written, so the bytes are compared. After failure 1 a
        // write has taken place, and only the values have to match.
        if (failure >= 2) {
            QVERIFY(original.open(QIODevice::ReadOnly));
            QCOMPARE(original.readAll(), before);
        }
    }

    // System calls end a path at the first NUL, so "/x/a", NUL, "b.mp4" would open "/x/a", a
    // different file from the one the entry shows. Both plain paths and "builtin:" names must give
    // an empty path here.
    void nulEntryResolvesToNothing()
    {
        QCOMPARE(resolveTestPatternPath(QStringLiteral("/x/a") + QChar(0) + QStringLiteral("b.mp4")), QString());
        QCOMPARE(resolveTestPatternPath(QStringLiteral("builtin:a") + QChar(0) + QStringLiteral(".mp4")), QString());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPatternsTest)
#include "tst_testpatterns.moc"
