/*
 * Exercises how the settings file is located, read, written and restored. A marker file decides
 * between a release and a development run, which names the data folder, and the path of user.ini
 * is taken from the application property "plovis.settingsFile" or, without it, from that folder.
 * Most tests point the property at a file in a temporary folder, call the read and write
 * functions, and then look at what is on the disk. The property outlives a test, so each test that
 * relies on it sets or clears it first.
 */
#include "app/settingsstore.h"

#include "platform/files/fileidentity.h"
#include "support/hostilefiles.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened and an empty file both give an empty array; a caller that must tell
// them apart also checks that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As Qt's store replaces its file: a new file renamed over the old name.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    // Nothing appears under the path until commit() renames the new file, so a failed or short
    // write leaves the old one in place. A symbolic link at the path is followed, and the file it
    // leads to is replaced.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Covers the marker, the paths, ordinary writes, recovery after a write that was cut short, and
// files that must not be read at all.
class SettingsStoreTest : public QObject
{
    Q_OBJECT
private slots:
    // The marker counts if its content, without white space at either end, is exactly "Orvane";
    // case matters.
    void releaseMarker_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("release");
        QTest::newRow("exact") << QByteArray("Orvane") << true;
        QTest::newRow("line break after") << QByteArray("Orvane\n") << true;
        QTest::newRow("crlf and spaces") << QByteArray(" \t Orvane\r\n") << true;
        QTest::newRow("vertical tab and form feed") << QByteArray("\v\fOrvane\f") << true;
        QTest::newRow("lower case") << QByteArray("orvane") << false;
        QTest::newRow("further characters") << QByteArray("Orvane2") << false;
        QTest::newRow("second word") << QByteArray("Orvane Pro") << false;
        // A byte-order mark is not white space, so it is not trimmed and the comparison fails.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFOrvane") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Trimmed, this would be "Orvane" as well; it is refused for its size, a megabyte of
        // spaces.
        QTest::newRow("huge file of white space") << (QByteArray("Orvane") + QByteArray(1 << 20, ' ')) << false;
    }

    void releaseMarker()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, release);
        QTemporaryDir dir;
        QFile marker(dir.filePath(QStringLiteral("orvane-distribution.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write(content);
        // Closing flushes the buffered bytes, so that isReleaseDistribution() finds the content on
        // the disk.
        marker.close();
        QCOMPARE(isReleaseDistribution(dir.path()), release);
    }

    // No marker and an unreadable marker both answer false, and appDataFolderName() then gives the
    // development name.
    void missingOrUnreadableMarkerIsDevelopment()
    {
        QTemporaryDir dir;
        QVERIFY(!isReleaseDistribution(dir.path()));
        // A directory where the marker file is expected cannot be read as the marker.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("orvane-distribution.txt")));
        QVERIFY(!isReleaseDistribution(dir.path()));
        // Beside the test executable there is no marker.
        QCOMPARE(appDataFolderName(), QStringLiteral("Orvane-Dev"));
    }

    void userIniPathForDirectories()
    {
        // An empty folder must give an empty path and not "/user.ini", which would lie in the root
        // of the file system.
        QCOMPARE(userIniPath(QString()), QString());
        QCOMPARE(userIniPath(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x/user.ini"));
    }

    void identityDecidesTheFolders()
    {
        configureApplicationIdentity();
        // Qt puts the organization name into AppDataLocation as a folder of its own, so it has to
        // stay empty for the application name to be the only level added.
        QCOMPARE(QCoreApplication::organizationName(), QString());
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Orvane-Dev"));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).endsWith(QStringLiteral("/Orvane-Dev")));
    }

    void propertyWinsOverLocation()
    {
        // Setting an invalid QVariant removes a dynamic property, which brings back the default
        // path.
        qApp->setProperty("plovis.settingsFile", QVariant());
        QCOMPARE(settingsFilePath(), userIniPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // The property is returned as it stands; the file and its folder need not exist.
        qApp->setProperty("plovis.settingsFile", QStringLiteral("/elsewhere/user.ini"));
        QCOMPARE(settingsFilePath(), QStringLiteral("/elsewhere/user.ini"));
        qApp->setProperty("plovis.settingsFile", QVariant());
        // This stores the default path in the property, where later calls find it.
        setSettingsFileProperty();
        QCOMPARE(qApp->property("plovis.settingsFile").toString(),
                 userIniPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void checkedAndGuardedWritesReachTheFile()
    {
        QTemporaryDir dir;
        qApp->setProperty("plovis.settingsFile", dir.filePath(QStringLiteral("user.ini")));
        QVERIFY(writeSettingChecked(QStringLiteral("ui/language"), QStringLiteral("ja")));
        QVERIFY(writeSettingGuarded(QStringLiteral("video/gpuAdapterId"), QStringLiteral("cpu")));
        // Reading back with a plain QSettings shows that both writers used the path in the
        // property, the INI format and exactly these keys.
        QSettings check(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        QCOMPARE(check.value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
        QCOMPARE(check.value(QStringLiteral("video/gpuAdapterId")).toString(), QStringLiteral("cpu"));
    }

    // What a write that failed unseen leaves in place of the file, and what becomes of it.
    void cutShortFileIsPutBack_data()
    {
        QTest::addColumn<QString>("left");
        // Free bytes that the volume reports; the value 1 is a code for plenty of room, resolved
        // in the test.
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("putBack");
        QTest::addColumn<bool>("linked");
        QTest::newRow("empty, the disk full") << "empty" << qint64(0) << true << false;
        // A few free kilobytes still count as a full disk.
        QTest::newRow("cut in a line, the disk full") << "cut" << qint64(4096) << true << false;
        // With room on the disk an empty file is no sign of a failed write, so it is left alone.
        QTest::newRow("empty, room on the disk") << "empty" << qint64(1) << false << false;
        // Shorter than the old file but ending in a line feed, so it is taken for a complete new
        // version even on a full disk.
        QTest::newRow("a complete new file") << "complete" << qint64(0) << false << false;
        // The missing line feed alone does not make a file cut short; this one is longer than the
        // kept version.
        QTest::newRow("longer, without its last line feed") << "edited" << qint64(0) << false << false;
        // A file that is gone is not brought back.
        QTest::newRow("removed") << "removed" << qint64(0) << false << false;
        // The store replaces the file a link leads to; the link stays.
        QTest::newRow("behind a link, empty, the disk full") << "empty" << qint64(0) << true << true;
        QTest::newRow("behind a link, a complete new file") << "complete" << qint64(0) << false << true;
    }
    void cutShortFileIsPutBack()
    {
        QFETCH(QString, left);
        QFETCH(qint64, room);
        QFETCH(bool, putBack);
        QFETCH(bool, linked);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user.ini"));
        // Behind a link the file and its second name live elsewhere.
        const QString file = linked ? dir.filePath(QStringLiteral("shared/settings.ini")) : path;
        // The second name lies beside the real file, not beside the link.
        const QString kept = file + QStringLiteral(".kept");
        if (linked) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(QFile::link(file, path));
        }
        // The calls are the real ones except for the free space, which the row dictates.
        plovis::platform::VolumeCalls volume = plovis::platform::systemVolumeCalls();
        // 1: a volume with a gigabyte free, where any write of the store would have succeeded.
        volume.availableBytes = [room](const QString&) { return room == 1 ? qint64(1) << 30 : room; };
        const QByteArray complete = "[project]\nlastPath=/projects/Show.orvane\n\n[ui]\nlanguage=ja\n";
        QVERIFY(replaceFile(path, complete));
        // The first call finds a complete file, so it restores nothing and returns false, but it
        // gives the file its second name. When the path is replaced afterwards, the old bytes live
        // on under that name; without this call there would be nothing to put back.
        QVERIFY(!restoreCutShortSettingsFile(path, volume));
        // Equal identities mean one file under two names, not a copy.
        QCOMPARE(plovis::platform::regularFileIdentity(kept), plovis::platform::regularFileIdentity(path));

        QByteArray after;
        if (left == "cut")
            after = complete.left(30);
        else if (left == "complete")
            after = "[ui]\nlanguage=en\n";
        else if (left == "edited")
            after = complete + "extra=1";
        if (left == "removed")
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(replaceFile(path, after));
        // The message has to be announced before the call that logs it, and Qt Test fails the row
        // if it never comes.
        if (putBack)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was cut short by a write that failed")));
        QCOMPARE(restoreCutShortSettingsFile(path, volume), putBack);
        // For the removed file both sides are empty, hence the separate check for existence below.
        QCOMPARE(readAll(path), putBack ? complete : after);
        if (left == "removed")
            QVERIFY(!QFileInfo::exists(path));
        // An accepted new version takes over the second name, so a later restore would bring back
        // this version and not the older one.
        if (left == "complete")
            QCOMPARE(plovis::platform::regularFileIdentity(kept), plovis::platform::regularFileIdentity(path));
        // Asked again, nothing changes.
        QVERIFY(!restoreCutShortSettingsFile(path, volume));
        QCOMPARE(readAll(path), putBack ? complete : after);
        // Neither replacing nor restoring may turn the link into a plain file.
        QCOMPARE(QFileInfo(path).isSymLink(), linked);
    }

    void writesToAnUnwritableStoreReportFailure()
    {
        // The settings file's folder is a regular file: no write can succeed (also as root).
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qApp->setProperty("plovis.settingsFile", dir.filePath(QStringLiteral("blocker/user.ini")));
        QVERIFY(!writeSettingChecked(QStringLiteral("ui/language"), QStringLiteral("ja")));
        QVERIFY(!writeSettingGuarded(QStringLiteral("ui/language"), QStringLiteral("ja")));
    }

    void corruptFileReadsAsDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the first byte is zero and would end the string at once; the
        // 16 bytes include the literal's closing zero.
        file.write(QByteArray("\x00\xff[[[=\n\x01garbage", 16));
        file.close();
        qApp->setProperty("plovis.settingsFile", path);
        const auto store = openSettingsFile();
        QCOMPARE(store->value(QStringLiteral("video/programOutput4k"), false).toBool(), false);
        qApp->setProperty("plovis.settingsFile", QVariant());
    }

    // A FIFO would block the first read for ever, a device could be read without end, and a
    // save would put a plain file in place of the node.
    void specialSettingsFilesAreNeitherReadNorReplaced()
    {
        QTemporaryDir dir;
        const QList<plovis::test::HostileFile> files = plovis::test::makeHostileFiles(dir.path());
        // Guards against a helper that creates too few nodes, which would leave the loop with
        // little to check.
        QVERIFY(files.size() >= 4);
        for (const plovis::test::HostileFile& file : files) {
            qApp->setProperty("plovis.settingsFile", file.path);
            QVERIFY2(settingsFileProblem().startsWith(file.path + QStringLiteral(": ")), qPrintable(file.name));
            // The fallback passed to value() comes back, so nothing was read from the node.
            QCOMPARE(openSettingsFile()->value(QStringLiteral("ui/language"), QStringLiteral("en")).toString(),
                     QStringLiteral("en"));
            QVERIFY2(!writeSettingChecked(QStringLiteral("ui/language"), QStringLiteral("ja")), qPrintable(file.name));
            QVERIFY(!writeSettingGuarded(QStringLiteral("ui/language"), QStringLiteral("ja")));
            // The store returned by openSettingsFile() can also be written directly, past the two
            // checked functions. Even setValue() followed by sync() must leave the node in place.
            const auto plain = openSettingsFile();
            plain->setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
            plain->sync();
            QVERIFY2(plovis::test::isSameSpecialFile(file.node, plovis::test::hostileKind(file)), qPrintable(file.name));
        }
        qApp->setProperty("plovis.settingsFile", QVariant());
    }

    void oversizedSettingsFileIsNotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[ui]\nlanguage=ja\n");
        QVERIFY(file.resize(kSettingsFileMaxBytes + 1)); // sparse: no disk space used
        file.close();
        qApp->setProperty("plovis.settingsFile", path);
        QVERIFY(settingsFileProblem().contains(QString::number(kSettingsFileMaxBytes)));
        // The file begins with a valid language=ja, so an empty value shows that not even its
        // beginning was read.
        QCOMPARE(openSettingsFile()->value(QStringLiteral("ui/language")).toString(), QString());
        QVERIFY(!writeSettingChecked(QStringLiteral("ui/language"), QStringLiteral("en")));
        // The unchanged size shows that the refused write did not replace the file.
        QCOMPARE(QFileInfo(path).size(), kSettingsFileMaxBytes + 1);
        // Keeps the 17 bytes written above and one zero byte of the extension. The file is now
        // under the limit, and the next calls show that the problem is worked out afresh and not
        // remembered.
        QVERIFY(QFile::resize(path, 18));
        QVERIFY(settingsFileProblem().isEmpty());
        QCOMPARE(openSettingsFile()->value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
        qApp->setProperty("plovis.settingsFile", QVariant());
    }

    void specialMarkerIsNotReadAndIsNamed()
    {
        QTemporaryDir dir;
        // The nodes get a folder of their own, apart from the marker link that is made anew in
        // each round.
        QDir(dir.path()).mkdir(QStringLiteral("nodes"));
        for (const plovis::test::HostileFile& file : plovis::test::makeHostileFiles(dir.filePath(QStringLiteral("nodes")))) {
            const QString marker = dir.filePath(QStringLiteral("orvane-distribution.txt"));
            // QFile::link() does not replace an existing name, so the link of the previous round
            // has to go first; in the first round there is nothing to remove.
            QFile::remove(marker);
            QVERIFY(QFile::link(file.node, marker));
            QString problem;
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!isReleaseDistribution(dir.path(), &problem));
            // A bound on the time catches a read that does end, but only after running on for
            // long.
            QVERIFY(timer.elapsed() < 10000);
            QVERIFY2(problem.startsWith(marker + QStringLiteral(": ")), qPrintable(file.name + QLatin1Char(' ') + problem));
        }
        // The old text must be cleared: an absent marker is the normal development case and not a
        // problem to report.
        QString problem = QStringLiteral("stale");
        QVERIFY(!isReleaseDistribution(dir.filePath(QStringLiteral("missing")), &problem));
        QVERIFY(problem.isEmpty());
    }
};

PLOVIS_TEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
