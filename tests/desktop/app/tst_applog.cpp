/*
 * Tests the application log from end to end: records go in through writeLogRecord or Qt's message
 * functions and are read back from memory with recentLogRecords or from the JSON lines files on
 * disk. initLogging starts a run and shutdownLogging ends it; a queue and a writer stand between a
 * call and the file, so tests usually shut down before they read it. The log is one state for the
 * whole process, so cleanup ends the run before the temporary folder goes. Where timing matters, a
 * test pauses the writer, waits for it or replaces the folding clock. The fatal message is tested
 * in a child process.
 */
#include "app/applog.h"
#include "app/applog_p.h"

#include "platform/modules/modules.h"
#include "support/fullfilesystem.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// qtMessagesAreRouted expects this category's name as the source of the records logged through it.
Q_LOGGING_CATEGORY(lcApplogTest, "orvane.applogtest")

namespace {

// Its presence makes fatalRecordReachesTheFile act as the child process, and its value is the
// folder that the child logs to.
constexpr char kFatalChildVariable[] = "ORVANE_APPLOG_FATAL_CHILD";

// Text that is not a JSON object gives an empty object, so a broken line shows up as missing
// values in the checks and not as an error here.
QJsonObject parseObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// A complete log ends with a newline, so splitting "a\nb\n" gives "a", "b" and an empty piece,
// which is removed. An empty file gives no lines, and neither does one that cannot be opened, such
// as the empty path onlyPart returns.
QList<QByteArray> fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QJsonObject> fileRecords(const QString& path)
{
    QList<QJsonObject> records;
    for (const QByteArray& line : fileLines(path))
        records.append(parseObject(line));
    return records;
}

// Reads the records kept in memory. This needs no shutdown and no wait for the writer, so tests
// use it while a run is still going.
QList<QJsonObject> recentRecords()
{
    QList<QJsonObject> records;
    for (const QString& text : recentLogRecords())
        records.append(parseObject(text.toUtf8()));
    return records;
}

// Sorting by name puts the parts of one run in the order of their numbers, -0000 before -0001. A
// folder of a matching name is left out by QDir::Files, and a missing log folder gives an empty
// list.
QStringList logParts(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("orvane-*.jsonl")}, QDir::Files, QDir::Name);
}

QList<QJsonObject> withMessage(const QList<QJsonObject>& records, const QString& message)
{
    QList<QJsonObject> found;
    for (const QJsonObject& record : records) {
        if (record.value(QLatin1String("message")).toString() == message)
            found.append(record);
    }
    return found;
}

// The "STARTUP" records, each as its parsed message object.
QList<QJsonObject> startupObjects(const QList<QJsonObject>& records)
{
    QList<QJsonObject> objects;
    for (const QJsonObject& record : records) {
        // The message field is itself a JSON text inside the JSON record, so it is parsed a second
        // time.
        if (record.value(QLatin1String("source")).toString() == QLatin1String("STARTUP"))
            objects.append(parseObject(record.value(QLatin1String("message")).toString().toUtf8()));
    }
    return objects;
}

// Hashes the four bytes of the calling thread's id, lowest byte first: each is XORed in and the
// result multiplied, wrapping at 64 bits, as FNV-1a does. For an id of 0x1234 the bytes go in as
// 0x34, 0x12, 0, 0. It must be called on the thread that wrote the record, or the ids differ.
QString expectedThreadText()
{
    const auto id = std::uint32_t(syscall(SYS_gettid));
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int i = 0; i < 4; ++i) {
        hash ^= (id >> (8 * i)) & 0xFFu;
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash);
}

// A file that cannot be read gives an empty string, which a missing JSON value would equal, so the
// tests check hashSucceeded as well.
QString sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. A failed stat gives 0, which matches none of the modes the tests expect.
unsigned modeOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Stands in for the module listing in moduleSnapshotFailureIsRecorded: a snapshot that carries
// only an error number.
plovis::platform::ModuleSnapshot deniedSnapshot()
{
    plovis::platform::ModuleSnapshot snapshot;
    snapshot.error = EACCES;
    return snapshot;
}

void setModificationTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    // A failed QVERIFY in a helper returns from the helper alone. The test is marked as failed,
    // but its caller goes on with the next statement.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A log file of an earlier run, last written `hoursAgo` hours ago.
void writeEarlierLog(const QDir& folder, const QString& name, int hoursAgo)
{
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{}\n");
    // Closing flushes the buffered line first. Written out after the time was set, it would move
    // the modification time back to now.
    file.close();
    setModificationTime(file.fileName(), QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo));
}

// The logs of nine earlier shows, the newest an hour old: with this run's first part they are
// the ten that retention keeps.
QStringList writeEarlierShowLogs(const QDir& folder)
{
    QStringList earlier;
    // File i is i + 1 hours old, so show0 is the newest and the last one is the first to go when a
    // run opens a second part.
    for (int i = 0; i < kLogFilesKept - 1; ++i) {
        earlier.append(QStringLiteral("orvane-20200101-000000-000-show%1-0000.jsonl").arg(i));
        writeEarlierLog(folder, earlier.last(), i + 1);
    }
    return earlier;
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init before and cleanup after
// each test and each row of its data, so no row sees another's folder or settings file.
class tst_AppLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordLineHasFixedKeyOrder();
    void levels_data();
    void levels();
    void messageIsCutAt8192_data();
    void messageIsCutAt8192();
    void qtMessagesAreRouted_data();
    void qtMessagesAreRouted();
    void fullQueueDropsAndNotices();
    void recentRecordsKeepNewest2000();
    void partRollsAtExactlyTenMebibytes();
    void retentionKeepsTenNewest_data();
    void retentionKeepsTenNewest();
    void aFloodOfSimilarRecordsLeavesTheEarlierLogs();
    void theTrailIsWrittenWhole_data();
    void theTrailIsWrittenWhole();
    void aDeviceFloodsSummaryFollowsItsEnd();
    void aLongMixedFloodLeavesTheEarlierLogs();
    void finishTwiceWritesOneShutdown();
    void unwritableFolderReportsError_data();
    void unwritableFolderReportsError();
    void aWriteThatFillsTheDiskNamesTheReason_data();
    void aWriteThatFillsTheDiskNamesTheReason();
    void writerStartFailureRunsWithoutLog();
    void partBeginsWithBannerAndDiagnostics();
    void missingSettingsFileIsReported();
    void secretsAreRedacted_data();
    void secretsAreRedacted();
    void moduleSnapshotFailureIsRecorded();
    void folderAndFilesArePrivate();
    void defaultFolderIsBelowLocalAppData();
    void fatalRecordReachesTheFile();

private:
    // init does not create this folder. A run creates it, and a test that puts files there
    // beforehand has to call mkpath first.
    QString logFolder() const { return dir_->filePath(QStringLiteral("logs")); }
    QString onlyPart() const;
    QStringList partsOfThisRun(const QStringList& earlier) const;
    void writeSettings(const QVariantMap& values);

    // Held by pointer so that init can make a new folder for each test and cleanup can delete it
    // at a fixed point, after the log has let go of its files.
    std::unique_ptr<QTemporaryDir> dir_;
    QString settingsPath_;
};

void tst_AppLog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    settingsPath_ = dir_->filePath(QStringLiteral("user.ini"));
    // The log finds the settings file through this application property. It has to be set before
    // initLogging, which already reads the settings for its startup records. The file itself does
    // not exist until writeSettings makes it.
    QCoreApplication::instance()->setProperty("plovis.settingsFile", settingsPath_);
}

// Runs after a failed check too, when the test may have returned with the writer paused or the run
// still open. The writer is therefore released before the shutdown, and the folder is deleted last
// because the run's file lies in it. The module function goes back to the default for the next
// test.
void tst_AppLog::cleanup()
{
    setLogWriterPausedForTesting(false);
    shutdownLogging();
    plovis::platform::setModuleSnapshotFunction(nullptr);
    dir_.reset();
}

// Leaves the files of this run by taking the names in earlier out of the folder's list, whether or
// not those files still exist.
QStringList tst_AppLog::partsOfThisRun(const QStringList& earlier) const
{
    QStringList parts = logParts(logFolder());
    for (const QString& name : earlier)
        parts.removeAll(name);
    return parts;
}

// Gives an empty path when there is no part or more than one. Reading that path yields no records,
// so an unexpected second part fails the checks that follow.
QString tst_AppLog::onlyPart() const
{
    const QStringList parts = logParts(logFolder());
    return parts.size() == 1 ? QDir(logFolder()).filePath(parts.first()) : QString();
}

void tst_AppLog::writeSettings(const QVariantMap& values)
{
    QSettings settings(settingsPath_, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
    // Writes the values to disk now, as the log reads the file on its own in initLogging. The
    // status then shows whether the write worked.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void tst_AppLog::recordLineHasFixedKeyOrder()
{
    initLogging(logFolder());
    // Holds what can go wrong in escaping: quotes, a backslash, a tab, a newline, characters of
    // two, three and four UTF-8 bytes, and a control character that has no short escape.
    const QString message = QStringLiteral("OP request \"quoted\" back\\slash\ttab\nline \u00fc\u65e5\U0001F600 \x01");
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), message);
    shutdownLogging();

    QByteArray line;
    // The part also holds the banner and the startup records, so the line is picked by its source.
    for (const QByteArray& candidate : fileLines(onlyPart())) {
        if (candidate.contains("\"source\":\"TEST\""))
            line = candidate;
    }
    // The keys stand in alphabetical order and without spaces. The thread is a string and the pid
    // a number.
    static const QRegularExpression shape(QStringLiteral(
        "^\\{\"level\":\"INFO\",\"message\":\"(.*)\",\"pid\":(\\d+),\"source\":\"TEST\","
        "\"thread\":\"(\\d+)\",\"time\":\"(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z)\"\\}$"));
    const QRegularExpressionMatch match = shape.match(QString::fromUtf8(line));
    QVERIFY2(match.hasMatch(), line.constData());
    QCOMPARE(match.captured(2).toLongLong(), qint64(getpid()));
    // The expected text is computed on the test's own thread, so this also shows that a record
    // names the thread that logged it and not the one that writes the file.
    QCOMPARE(match.captured(3), expectedThreadText());
    // Non-ASCII stays UTF-8; quotes, back-slashes and control characters are escaped.
    QVERIFY(line.contains("\xc3\xbc\xe6\x97\xa5\xf0\x9f\x98\x80"));
    QVERIFY(line.contains("\\\"quoted\\\" back\\\\slash\\ttab\\nline"));
    QVERIFY(!line.contains('\x01'));
    QCOMPARE(parseObject(line).value(QLatin1String("message")).toString(), message);
    const QDateTime time = QDateTime::fromString(match.captured(4), Qt::ISODateWithMs);
    QVERIFY(time.isValid());
    // The bound of an hour is wide enough for a slow machine, yet finds a local time passed off as
    // UTC: at two hours from UTC the difference would be 7,200,000 ms against the 3,600,000
    // allowed.
    QVERIFY(qAbs(time.msecsTo(QDateTime::currentDateTimeUtc())) < 60 * 60 * 1000);
}

void tst_AppLog::levels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<bool>("written");
    QTest::newRow("DEBUG, debug off") << "DEBUG" << false << false;
    QTest::newRow("DEBUG, debug on") << "DEBUG" << true << true;
    // Only the exact text "DEBUG" depends on the debug mode. Other levels, this one included, are
    // written as they are given.
    QTest::newRow("lower-case debug is an ordinary level") << "debug" << false << true;
    QTest::newRow("INFO") << "INFO" << false << true;
    QTest::newRow("WARN") << "WARN" << false << true;
    QTest::newRow("ERROR") << "ERROR" << false << true;
}

void tst_AppLog::levels()
{
    QFETCH(QString, level);
    QFETCH(bool, debugMode);
    QFETCH(bool, written);
    initLogging(logFolder());
    // This holds too for the row after the one that turned debug on, so the mode does not carry
    // over from one run to the next.
    QVERIFY(!isDebugMode());
    if (debugMode)
        setDebugMode(true);
    QCOMPARE(isDebugMode(), debugMode);
    writeLogRecord(level, QStringLiteral("TEST"), QStringLiteral("level probe"));
    // Memory is read during the run and the file after it. A suppressed debug record must be
    // absent from both, not just from the file.
    const QList<QJsonObject> recent = withMessage(recentRecords(), QStringLiteral("level probe"));
    shutdownLogging();
    const QList<QJsonObject> inFile = withMessage(fileRecords(onlyPart()), QStringLiteral("level probe"));
    QCOMPARE(recent.size(), written ? 1 : 0);
    QCOMPARE(inFile.size(), written ? 1 : 0);
    if (written)
        QCOMPARE(inFile.first().value(QLatin1String("level")).toString(), level);
}

void tst_AppLog::messageIsCutAt8192_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // The limit counts UTF-16 units, as QString::size does, so a character outside the basic plane
    // takes two of them.
    const QString base = QString(8192, QLatin1Char('a'));
    QTest::newRow("8191 units") << QString(8191, QLatin1Char('b')) << QString(8191, QLatin1Char('b'));
    QTest::newRow("8192 units") << base << base;
    QTest::newRow("8193 units") << base + QLatin1Char('z') << base;
    QTest::newRow("10000 units") << QString(10000, QLatin1Char('a')) << base;
    // A pair across the cut is dropped whole rather than written half.
    QTest::newRow("surrogate pair across the cut")
        << QString(8191, QLatin1Char('a')) + QStringLiteral("\U0001F600tail") << QString(8191, QLatin1Char('a'));
    // Here the pair takes the 8191st and 8192nd unit, ends exactly at the limit and stays. In the
    // row before it would take the 8192nd and 8193rd, so the result there is one unit short of the
    // limit.
    QTest::newRow("surrogate pair before the cut")
        << QString(8190, QLatin1Char('a')) + QStringLiteral("\U0001F600tail")
        << QString(8190, QLatin1Char('a')) + QStringLiteral("\U0001F600");
}

void tst_AppLog::messageIsCutAt8192()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    initLogging(logFolder());
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("CUT"), message);
    shutdownLogging();
    QString written;
    for (const QJsonObject& record : fileRecords(onlyPart())) {
        if (record.value(QLatin1String("source")).toString() == QLatin1String("CUT"))
            written = record.value(QLatin1String("message")).toString();
    }
    // Comparing the sizes first makes a wrong cut show up as two numbers instead of two very long
    // strings.
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written, expected);
}

void tst_AppLog::qtMessagesAreRouted_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("categorised");
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<QString>("level"); // empty: not written
    // The level column holds what each Qt type becomes: a warning turns into "WARN" and a critical
    // message into "ERROR". Qt's debug messages follow the debug mode just as writeLogRecord's do.
    QTest::newRow("qDebug, debug off") << int(QtDebugMsg) << false << false << QString();
    QTest::newRow("qDebug, debug on") << int(QtDebugMsg) << false << true << "DEBUG";
    QTest::newRow("qInfo") << int(QtInfoMsg) << false << false << "INFO";
    QTest::newRow("qWarning") << int(QtWarningMsg) << false << false << "WARN";
    QTest::newRow("qCritical") << int(QtCriticalMsg) << false << false << "ERROR";
    QTest::newRow("qCDebug category, debug on") << int(QtDebugMsg) << true << true << "DEBUG";
    QTest::newRow("qCWarning category") << int(QtWarningMsg) << true << false << "WARN";
}

void tst_AppLog::qtMessagesAreRouted()
{
    QFETCH(int, type);
    QFETCH(bool, categorised);
    QFETCH(bool, debugMode);
    QFETCH(QString, level);
    initLogging(logFolder());
    // Has to follow initLogging, since a run begins with debug off.
    setDebugMode(debugMode);
    const QString text = QStringLiteral("ROUTE probe");
    switch (QtMsgType(type)) {
    case QtDebugMsg:
        if (categorised)
            qCDebug(lcApplogTest).noquote() << text;
        else
            qDebug().noquote() << text;
        break;
    case QtInfoMsg:
        qInfo().noquote() << text;
        break;
    case QtWarningMsg:
        if (categorised)
            qCWarning(lcApplogTest).noquote() << text;
        else
            qWarning().noquote() << text;
        break;
    default:
        qCritical().noquote() << text;
        break;
    }
    const QList<QJsonObject> found = withMessage(recentRecords(), text);
    if (level.isEmpty()) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().value(QLatin1String("level")).toString(), level);
    // Qt gives messages without a category of their own the category "default", and the category's
    // name becomes the record's source.
    QCOMPARE(found.first().value(QLatin1String("source")).toString(),
             categorised ? QStringLiteral("orvane.applogtest") : QStringLiteral("default"));
}

void tst_AppLog::fullQueueDropsAndNotices()
{
    initLogging(logFolder());
    // Lets the writer finish the startup records before it is paused. From then on the queue only
    // grows, and its length depends on this test alone.
    QVERIFY(waitForLogWriterForTesting(5000));
    setLogWriterPausedForTesting(true);
    int filled = 0;
    // The loop goes by the queue's length and not by a fixed number of records. The messages
    // differ in letters, because records that are alike but for their numbers are folded and would
    // not fill the queue.
    while (queuedLogLineCountForTesting() < kLogQueueLimit)
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("FILL"), QStringLiteral("fill %1").arg(plovis::test::lettersFor(filled++)));
    // The literal also pins the value of kLogQueueLimit. The three records that follow find the
    // queue full and must leave its length as it is.
    QCOMPARE(queuedLogLineCountForTesting(), 4096);
    for (int i = 0; i < 3; ++i)
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("dropped %1").arg(i));
    QCOMPARE(queuedLogLineCountForTesting(), 4096);

    setLogWriterPausedForTesting(false);
    // At least one place must be free before the next call, or "accepted" would be dropped as a
    // fourth record and the notice would not be due yet.
    QTRY_VERIFY(queuedLogLineCountForTesting() < kLogQueueLimit);
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("accepted"));

    const QStringList recent = recentLogRecords();
    QVERIFY(recent.size() >= 2);
    // The notice is not written when records are dropped but with the next one that gets in. It
    // stands directly before that record and has the same time.
    const QJsonObject notice = parseObject(recent.at(recent.size() - 2).toUtf8());
    const QJsonObject accepted = parseObject(recent.last().toUtf8());
    QCOMPARE(accepted.value(QLatin1String("message")).toString(), QStringLiteral("accepted"));
    QCOMPARE(notice.value(QLatin1String("message")).toString(),
             QStringLiteral("Dropped 3 records because the log queue was full"));
    QCOMPARE(notice.value(QLatin1String("time")), accepted.value(QLatin1String("time")));
    // The notice is the logger's own line: unlike an ordinary record it has no pid and no thread.
    static const QRegularExpression noticeShape(QStringLiteral(
        "^\\{\"level\":\"WARN\",\"message\":\"Dropped 3 records because the log queue was full\","
        "\"source\":\"LOGGER\",\"time\":\"[^\"]+\"\\}$"));
    QVERIFY2(noticeShape.match(recent.at(recent.size() - 2)).hasMatch(), qPrintable(recent.at(recent.size() - 2)));

    shutdownLogging();
    const QList<QByteArray> lines = fileLines(onlyPart());
    qsizetype acceptedAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The search is for the lower-case word after an opening quote, so the notice, which
        // begins with a capital letter, does not match.
        QVERIFY(!lines.at(i).contains("\"dropped "));
        if (lines.at(i).contains("\"message\":\"accepted\""))
            acceptedAt = i;
    }
    QVERIFY(acceptedAt > 0);
    // The file must hold the notice byte for byte as memory does, and directly before the accepted
    // record as well.
    QCOMPARE(QString::fromUtf8(lines.at(acceptedAt - 1)), recent.at(recent.size() - 2));
    // The last filler took the last free place, so finding it in the file shows that the limit
    // itself is still usable.
    QCOMPARE(withMessage(fileRecords(onlyPart()), QStringLiteral("fill %1").arg(plovis::test::lettersFor(filled - 1))).size(), 1);
}

void tst_AppLog::recentRecordsKeepNewest2000()
{
    initLogging(logFolder());
    // Writes records 0 to 2000, which is 2001 of them, so record 0 and the startup records before
    // it have left the memory. One more below moves the window on to 2 to 2001. The letters again
    // keep the records from being folded.
    for (int i = 0; i < 2001; ++i)
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("recent %1").arg(plovis::test::lettersFor(i)));
    QList<QJsonObject> recent = recentRecords();
    QCOMPARE(recent.size(), 2000);
    // The 2001st record pushed out the oldest of this batch.
    QCOMPARE(recent.first().value(QLatin1String("message")).toString(), QStringLiteral("recent %1").arg(plovis::test::lettersFor(1)));
    QCOMPARE(recent.last().value(QLatin1String("message")).toString(), QStringLiteral("recent %1").arg(plovis::test::lettersFor(2000)));
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("recent %1").arg(plovis::test::lettersFor(2001)));
    recent = recentRecords();
    QCOMPARE(recent.size(), 2000);
    QCOMPARE(recent.first().value(QLatin1String("message")).toString(), QStringLiteral("recent %1").arg(plovis::test::lettersFor(2)));
}

void tst_AppLog::partRollsAtExactlyTenMebibytes()
{
    initLogging(logFolder());
    // The banner and the startup records have to be on disk before the file's size is taken as the
    // starting point below.
    QVERIFY(waitForLogWriterForTesting(5000));
    const QString first = onlyPart();
    QVERIFY(!first.isEmpty());
    QVERIFY(first.endsWith(QLatin1String("-0000.jsonl")));

    // Fill the part to exactly its limit with lines of known length.
    const qint64 overhead = formatLogRecordLine(QStringLiteral("INFO"), QStringLiteral("FILL"), QString()).size();
    const qint64 fullLine = overhead + kLogMessageLimit;
    qint64 remaining = kLogPartSizeLimit - QFileInfo(first).size();
    QList<qint64> messageSizes;
    // Takes a full line only if room for at least an empty one is left after it, so the rest can
    // be filled exactly. When the loop ends, remaining is at least overhead and less than fullLine
    // + overhead.
    while (remaining >= fullLine + overhead) {
        messageSizes.append(kLogMessageLimit);
        remaining -= fullLine;
    }
    if (remaining > fullLine) {
        messageSizes.append(remaining - 2 * overhead);
        messageSizes.append(0);
    } else {
        // One line fills the rest. With the same overhead of 150 and 5000 bytes remaining, its
        // message has 4850 characters.
        messageSizes.append(remaining - overhead);
    }
    for (qsizetype i = 0; i < messageSizes.size(); ++i) {
        const qint64 size = messageSizes.at(i);
        QVERIFY(size >= 0 && size <= kLogMessageLimit);
        // The letters at the start keep the lines from being folded as alike, and the x characters
        // bring the message to its size. The last argument lets leftJustified also cut, which the
        // message of size 0 needs.
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("FILL"),
                       plovis::test::lettersFor(int(i)).leftJustified(size, QLatin1Char('x'), true));
    }
    QVERIFY(waitForLogWriterForTesting(10000));
    // A part may reach its limit exactly, and being full does not open the next one. Only the next
    // record does that.
    QCOMPARE(QFileInfo(first).size(), kLogPartSizeLimit);
    QCOMPARE(logParts(logFolder()).size(), 1);

    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("next part"));
    shutdownLogging();
    const QStringList parts = logParts(logFolder());
    QCOMPARE(parts.size(), 2);
    QCOMPARE(QFileInfo(first).size(), kLogPartSizeLimit);
    // The second part keeps the whole name of the first and differs only in the number at the end.
    QCOMPARE(parts.at(1), QFileInfo(first).fileName().replace(QLatin1String("-0000.jsonl"), QLatin1String("-0001.jsonl")));
    const QList<QJsonObject> second = fileRecords(QDir(logFolder()).filePath(parts.at(1)));
    // The banner and the startup records are not repeated in a later part: it holds just the
    // record that did not fit and the shutdown record.
    QCOMPARE(second.size(), 2);
    QCOMPARE(second.at(0).value(QLatin1String("message")).toString(), QStringLiteral("next part"));
    QCOMPARE(second.at(1).value(QLatin1String("message")).toString(), QStringLiteral("Shutdown complete"));
}

void tst_AppLog::retentionKeepsTenNewest_data()
{
    QTest::addColumn<bool>("withPlovis");
    QTest::addColumn<int>("lockedIndex"); // -1: none; index 0 is the newest old file
    // Twelve old files and the run's new part make thirteen. Ten stay, the new part among them, so
    // the old files 0 to 8 are kept and 9 to 11 removed.
    QTest::newRow("twelve orvane files") << false << -1;
    QTest::newRow("plovis files count and go too") << true << -1;
    QTest::newRow("a part open in another instance stays") << true << 11;
}

void tst_AppLog::retentionKeepsTenNewest()
{
    QFETCH(bool, withPlovis);
    QFETCH(int, lockedIndex);
    QVERIFY(QDir().mkpath(logFolder()));
    const QDir folder(logFolder());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList old;
    for (int i = 0; i < 12; ++i) {
        const bool plovis = withPlovis && i % 2 == 1;
        const QString name = QStringLiteral("%1-20200101-000000-000-%2-0000.jsonl")
                                 .arg(plovis ? QStringLiteral("plovis") : QStringLiteral("orvane"))
                                 .arg(i, 2, 10, QLatin1Char('0'));
        // The names rise while the files get older, so going by name instead of by modification
        // time would keep the wrong ones.
        writeEarlierLog(folder, name, i + 1);
        old.append(name);
    }
    const QStringList others{QStringLiteral("notes.txt"), QStringLiteral("orvane-old.log"),
                             QStringLiteral("plovis-settings.json"), QStringLiteral("orvane-stall-1.dmp")};
    // These files resemble log files in name or place but must stay. At a year old they would be
    // the first to go if they were counted.
    for (const QString& name : others) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setModificationTime(file.fileName(), now.addYears(-1));
    }
    // A folder whose name fits the pattern of a log file must be left alone too.
    QVERIFY(folder.mkdir(QStringLiteral("orvane-folder.jsonl")));

    // Declared outside the block so that the file stays open, and its shared lock held, while
    // initLogging clears up. Index 11 is the oldest file and would otherwise be removed.
    QFile holder;
    if (lockedIndex >= 0) {
        holder.setFileName(folder.filePath(old.at(lockedIndex)));
        QVERIFY(holder.open(QIODevice::ReadOnly));
        QVERIFY(plovis::platform::lockFileShared(holder.handle()));
    }

    initLogging(logFolder());
    shutdownLogging();
    for (int i = 0; i < old.size(); ++i) {
        // The locked file stays in addition to the nine newest and does not push one of them out.
        const bool kept = i < 9 || i == lockedIndex;
        QVERIFY2(folder.exists(old.at(i)) == kept, qPrintable(old.at(i)));
    }
    for (const QString& name : others)
        QVERIFY2(folder.exists(name), qPrintable(name));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("orvane-folder.jsonl"))).isDir());
    // The new part plus the kept "orvane-" files; nothing else matches that pattern.
    int keptOrvane = 0;
    // With the mixed names the even indexes carry the "orvane-" prefix: 0, 2, 4, 6 and 8 are kept,
    // which makes six with the new part. The locked file 11 has the other prefix and adds nothing.
    // With twelve "orvane-" files the sum is ten.
    for (int i = 0; i < old.size(); ++i)
        keptOrvane += (i < 9 || i == lockedIndex) && old.at(i).startsWith(QLatin1String("orvane-"));
    QCOMPARE(logParts(logFolder()).size(), 1 + keptOrvane);
}

// A panel's key flood: records alike but for their numbers, 24 MB of them in a burst. Without
// folding they would fill three parts and push the two oldest of the earlier logs out.
void tst_AppLog::aFloodOfSimilarRecordsLeavesTheEarlierLogs()
{
    // The earlier logs are written before the run starts, so the folder has to be made here.
    QVERIFY(QDir().mkpath(logFolder()));
    const QDir folder(logFolder());
    const QStringList earlier = writeEarlierShowLogs(folder);
    initLogging(logFolder());
    constexpr int kFlood = 3000; // below the queue's bound: none of them is dropped
    const QString padding(8000, QLatin1Char('p'));
    for (int i = 0; i < kFlood; ++i) {
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("default"),
                       QStringLiteral("STREAMDECK key %1 page 1 TakeSelectedOnAir report=%2 %3")
                           .arg(i % 32)
                           .arg(i)
                           .arg(padding));
    }
    shutdownLogging();

    for (const QString& name : std::as_const(earlier))
        QVERIFY2(folder.exists(name), qPrintable(name));
    const QStringList parts = partsOfThisRun(earlier);
    QCOMPARE(parts.size(), 1);
    // Every record is in the file, written whole or counted in a summary of its shape or, the
    // records being long, of its origin.
    static const QRegularExpression summary(
        QStringLiteral(" \\[(\\d+) more (?:like this|from STREAMDECK) since ([^\\]]+)\\]$"));
    // A summary repeats the text of a folded record and ends with a count that already includes
    // that record. The counts and the whole records therefore add up to the flood without an extra
    // one for each summary.
    qint64 written = 0, folded = 0, summaries = 0;
    for (const QJsonObject& record : fileRecords(folder.filePath(parts.first()))) {
        const QString message = record.value(QLatin1String("message")).toString();
        // Passes over the banner, the startup records and the shutdown record, which belong to the
        // run but not to the flood.
        if (!message.startsWith(QLatin1String("STREAMDECK key ")))
            continue;
        QCOMPARE(record.value(QLatin1String("source")).toString(), QStringLiteral("default"));
        const QRegularExpressionMatch match = summary.match(message);
        if (match.hasMatch()) {
            folded += match.captured(1).toLongLong();
            ++summaries;
            QVERIFY(QDateTime::fromString(match.captured(2), Qt::ISODateWithMs).isValid());
        } else {
            QVERIFY(message.endsWith(padding));
            ++written;
        }
    }
    QVERIFY(summaries > 0);
    QCOMPARE(written + folded, qint64(kFlood));
}

// The trail that shows what the operator had and did is never folded, however fast and alike
// its records come: every clip of a project of numbered files, every request of a key flood.
void tst_AppLog::theTrailIsWrittenWhole_data()
{
    // Each row is one kind of record, repeated with nothing but its number changed, which for
    // other records is what leads to folding.
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pattern"); // %1: the record's number
    QTest::addColumn<int>("count");
    const QString item = QStringLiteral(
        "ITEM %1 \"/show/clip%1.mp4\" \"Clip %1\" playlist= 1 inMs= 0 outMs= -1 startMode= 0 endMode= 0 repeat= 0 "
        "repeatEnd= 0 goto= 0 volumeTenthsDb= 0 fadeIn= false 0 fadeOut= false 0 crossfade= false 0");
    QTest::newRow("40 numbered clips") << "INFO" << "default" << item << 40;
    QTest::newRow("50 numbered clips") << "INFO" << "default" << item << 50;
    QTest::newRow("40 clips added") << "INFO" << "default" << "ITEM added %1 \"/show/clip%1.mp4\" playlist= 1" << 40;
    QTest::newRow("50 clips removed") << "INFO" << "default" << "ITEM removed %1 row= 0" << 50;
    QTest::newRow("states") << "INFO" << "default" << "STATE CUE previous= %1 current= %1 cueState= 1" << 40;
    QTest::newRow("settings") << "INFO" << "default" << "SETTINGS {\"audio/volume\":%1}" << 40;
    QTest::newRow("menu commands") << "INFO" << "default" << "MENU \"takeAction%1\" \"Take\" checked= false" << 40;
    QTest::newRow("multi-output mode") << "INFO" << "plovis.controller" << "SYNC MULTI mode from the primary: %1" << 40;
    QTest::newRow("key flood requests")
        << "INFO" << "default"
        << "OP request id=%1 action=TakeSelectedOnAir requestedAt=2026-06-01T09:50:00.000Z source=STREAMDECK "
           "args=QList() context=playlist=1 selected=%1 onAir=3 edit=0 dsk=0"
        << 107;
    QTest::newRow("refused requests") << "WARN" << "default" << "OP result id=%1 status=Rejected elapsedMs=0" << 107;
    QTest::newRow("notices") << "WARN" << "default" << "NOTICE SYSTEM Log save/open failed: part %1" << 40;
}

void tst_AppLog::theTrailIsWrittenWhole()
{
    QFETCH(QString, level);
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    QFETCH(int, count);
    initLogging(logFolder());
    QStringList expected;
    for (int i = 1; i <= count; ++i) {
        // arg replaces every %1 in the pattern, so the seventh clip becomes ITEM 7 with
        // "/show/clip7.mp4" and "Clip 7".
        expected.append(pattern.arg(i));
        writeLogRecord(level, source, expected.last());
    }
    shutdownLogging();
    QStringList written;
    for (const QJsonObject& record : fileRecords(onlyPart())) {
        // The run's own records are from other sources and drop out here, while a summary made for
        // this kind would stay in the list and spoil the comparison.
        if (record.value(QLatin1String("source")).toString() == source
            && record.value(QLatin1String("level")).toString() == level)
            written.append(record.value(QLatin1String("message")).toString());
    }
    // Compares number, order and text at once, so a missing, folded, shortened or rearranged
    // record fails the row.
    QCOMPARE(written, expected);
}

// A panel flooding one key for 100 ms: folded beyond the bound, and the writer puts the count
// down once the flood's window has ended, with no further record of its kind to carry it. The
// folding runs on the test's clock.
void tst_AppLog::aDeviceFloodsSummaryFollowsItsEnd()
{
    // The clock is atomic because this thread sets it while the log may read it from another, and
    // shared so that the function handed to the log keeps it alive.
    auto clockMs = std::make_shared<std::atomic<qint64>>(5000);
    setLogFoldingClockForTesting([clockMs] { return clockMs->load(); });
    // Runs when the test returns early as well. The run ends before the clock is taken away, so no
    // run changes from one clock to the other midway.
    const auto realClock = qScopeGuard([] {
        shutdownLogging();
        setLogFoldingClockForTesting({});
    });
    initLogging(logFolder());
    constexpr int kFlood = 100;
    for (int i = 0; i < kFlood; ++i) {
        // One record for each millisecond from 5000 to 5099, whatever time the loop really takes.
        clockMs->store(5000 + i);
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("default"),
                       QStringLiteral("STREAMDECK key 3 page 1 TakeSelectedOnAir report=%1").arg(i));
    }
    // Reads the memory anew at each call. The summary begins with the same text as the records it
    // stands for, so it is in this list once it has been written.
    const auto keyRecords = [] {
        QStringList messages;
        for (const QJsonObject& record : recentRecords()) {
            const QString message = record.value(QLatin1String("message")).toString();
            if (message.startsWith(QLatin1String("STREAMDECK key 3 ")))
                messages.append(message);
        }
        return messages;
    };
    // During the flood only the first records up to the bound are kept, and no summary is there
    // yet.
    QCOMPARE(keyRecords().size(), LogRepeatFolding::kRecordsPerWindow);
    // One second after the flood's last record.
    clockMs->store(5000 + kFlood - 1 + 1000);
    // The summary has the text of the last record, report=99, and the number of those folded: with
    // a bound of 10 that would be 90. The time after "since" is not known here, so only the
    // beginning is compared.
    const QString summary = QStringLiteral("STREAMDECK key 3 page 1 TakeSelectedOnAir report=%1 [%2 more like this since ")
                                .arg(kFlood - 1)
                                .arg(kFlood - LogRepeatFolding::kRecordsPerWindow);
    // The folding goes by the test's clock, but the writer acts on it in real time, so the test
    // has to poll.
    QTRY_VERIFY_WITH_TIMEOUT(keyRecords().size() == LogRepeatFolding::kRecordsPerWindow + 1, 10000);
    QVERIFY2(keyRecords().last().startsWith(summary), qPrintable(keyRecords().last()));
    shutdownLogging();
    int inFile = 0;
    for (const QJsonObject& record : fileRecords(onlyPart()))
        inFile += record.value(QLatin1String("message")).toString().startsWith(summary);
    // The shutdown must not write the same count a second time.
    QCOMPARE(inFile, 1);
}

// 400 s of a panel's reports at 1,000 a second, keys bound to fifteen actions: each kind alone
// stays below its bound, so only the bound on the panel as a whole keeps the run to one part and
// the nine earlier shows' logs alive. On the test's clock.
void tst_AppLog::aLongMixedFloodLeavesTheEarlierLogs()
{
    QVERIFY(QDir().mkpath(logFolder()));
    const QDir folder(logFolder());
    const QStringList earlier = writeEarlierShowLogs(folder);
    auto clockMs = std::make_shared<std::atomic<qint64>>(0);
    setLogFoldingClockForTesting([clockMs] { return clockMs->load(); });
    const auto realClock = qScopeGuard([] {
        shutdownLogging();
        setLogFoldingClockForTesting({});
    });
    initLogging(logFolder());
    const QStringList actions{
        QStringLiteral("TakeSelectedOnAir"), QStringLiteral("OffAir"), QStringLiteral("ToggleFtb"),
        QStringLiteral("ToggleDsk"), QStringLiteral("SelectNextItem"), QStringLiteral("SelectPreviousItem"),
        QStringLiteral("ToggleOnAirPlayback"), QStringLiteral("ItemFadeIn"), QStringLiteral("ItemFadeOut"),
        QStringLiteral("MasterFadeIn"), QStringLiteral("MasterFadeOut"), QStringLiteral("ToggleItemMute"),
        QStringLiteral("MasterMute"), QStringLiteral("PageNext"), QStringLiteral("PagePrevious")};
    // The record's number is also its time in milliseconds, so the 400,000 records cover 400 s on
    // the log's clock while the loop runs as fast as it can. Key and action both follow i % 15, so
    // a key has the same action throughout.
    for (int i = 0; i < 400'000; ++i) {
        clockMs->store(i);
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("default"),
                       QStringLiteral("STREAMDECK key %1 page %2 %3 on the panel at /dev/hidraw3, serial AL%4")
                           .arg(i % 15)
                           .arg(1 + i % 2)
                           .arg(actions.at(i % 15))
                           .arg(i));
    }
    shutdownLogging();
    for (const QString& name : std::as_const(earlier))
        QVERIFY2(folder.exists(name), qPrintable(name));
    const QStringList parts = partsOfThisRun(earlier);
    // A second part would bring the folder to eleven files, and the oldest of the earlier logs
    // would be removed.
    QCOMPARE(parts.size(), 1);
}

void tst_AppLog::finishTwiceWritesOneShutdown()
{
    initLogging(logFolder());
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("before finish"));
    finishLogging();
    // finishLogging closes the run to new records at once, so this one must not reach the file,
    // even if the writer has not stopped yet.
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("after finish"));
    finishLogging();
    // finishLogging does not wait for the writer, so its end is polled for. shutdownLogging needs
    // no such wait.
    QTRY_VERIFY(logWriterStopped());
    shutdownLogging();
    // A repeated shutdown has to pass without effect: cleanup also calls it after tests that have
    // already ended their run.
    shutdownLogging();
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("after shutdown"));
    const QList<QJsonObject> records = fileRecords(onlyPart());
    QCOMPARE(withMessage(records, QStringLiteral("Shutdown complete")).size(), 1);
    // The shutdown record closes the file, with nothing behind it from the later calls.
    QCOMPARE(records.last().value(QLatin1String("message")).toString(), QStringLiteral("Shutdown complete"));
    QCOMPARE(records.last().value(QLatin1String("source")).toString(), QStringLiteral("SYSTEM"));
    QCOMPARE(withMessage(records, QStringLiteral("before finish")).size(), 1);
    QVERIFY(withMessage(records, QStringLiteral("after finish")).isEmpty());
    QVERIFY(withMessage(recentRecords(), QStringLiteral("after shutdown")).isEmpty());

    // A new run starts cleanly after a shutdown.
    const QString second = dir_->filePath(QStringLiteral("second"));
    initLogging(second);
    // Starting a run resets the stopped state that the first one left. The new folder keeps the
    // two runs' files apart.
    QVERIFY(!logWriterStopped());
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("second run"));
    shutdownLogging();
    const QStringList parts = logParts(second);
    QCOMPARE(parts.size(), 1);
    const QList<QJsonObject> secondRecords = fileRecords(QDir(second).filePath(parts.first()));
    QVERIFY(secondRecords.first().value(QLatin1String("message")).toString().startsWith(QLatin1String("Started Orvane; Qt ")));
    QCOMPARE(withMessage(secondRecords, QStringLiteral("second run")).size(), 1);
    QCOMPARE(withMessage(secondRecords, QStringLiteral("Shutdown complete")).size(), 1);
}

void tst_AppLog::unwritableFolderReportsError_data()
{
    // The blocker stands where a directory would be needed, so creating the folder fails even for
    // a user whom permissions would not stop.
    QTest::addColumn<QString>("blocker"); // a regular file placed in the way
    QTest::addColumn<QString>("folder");
    QTest::newRow("parent is a regular file") << "plain" << "plain/logs";
    QTest::newRow("ancestor is a regular file") << "plain" << "plain/a/b/logs";
    QTest::newRow("folder is a regular file") << "logs" << "logs";
}

void tst_AppLog::unwritableFolderReportsError()
{
    QFETCH(QString, blocker);
    QFETCH(QString, folder);
    QFile file(dir_->filePath(blocker));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = dir_->filePath(folder);
    initLogging(path);
    QCOMPARE(currentLogDirectory(), path);
    // initLogging reports no failure itself. The error appears some time after it returns, hence
    // the polling comparison.
    QTRY_COMPARE(lastLogWriteError(), QStringLiteral("Cannot create log directory: %1").arg(path));
    // The run goes on: records stay in memory for the viewer.
    writeLogRecord(QStringLiteral("WARN"), QStringLiteral("TEST"), QStringLiteral("kept in memory"));
    QCOMPARE(withMessage(recentRecords(), QStringLiteral("kept in memory")).size(), 1);
    // The writer keeps running without a file, so it still takes an orderly shutdown to stop it.
    QVERIFY(!logWriterStopped());
    shutdownLogging();
    QVERIFY(logWriterStopped());
    QVERIFY(QFileInfo(dir_->filePath(blocker)).isFile());
}

void tst_AppLog::aWriteThatFillsTheDiskNamesTheReason_data()
{
    QTest::addColumn<bool>("smallFileSystem"); // else a file size limit just past the part
    QTest::addColumn<int>("error");
    QTest::newRow("full disk") << true << ENOSPC;
    QTest::newRow("file size limit") << false << EFBIG;
}

// The write that reaches the end of the room is cut short without a reason of its own; the
// operator is told the system's, not "Unknown error".
void tst_AppLog::aWriteThatFillsTheDiskNamesTheReason()
{
    QFETCH(bool, smallFileSystem);
    QFETCH(int, error);
    const QString folder = logFolder();
    QVERIFY(QDir().mkpath(folder));
    if (smallFileSystem && !mountSmallFileSystem(folder))
        QSKIP("This machine lets the test mount no tmpfs.");
    // The log has to close its file before the unmount, since an open file keeps a file system
    // busy. The guard is declared before limit and so runs after limit is gone, which means the
    // shutdown is no longer under the size limit.
    const auto unmount = qScopeGuard([&] {
        shutdownLogging();
        if (smallFileSystem)
            unmountFileSystem(folder);
    });
    initLogging(folder);
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("before"));
    // Puts the first record on disk before the room is taken away, so sizeBefore covers it.
    QVERIFY(waitForLogWriterForTesting(5000));
    const QString part = onlyPart();
    QVERIFY(!part.isEmpty());
    const qint64 sizeBefore = QFileInfo(part).size();
    std::optional<FileSizeLimit> limit;
    if (smallFileSystem) {
        QVERIFY(fillFileSystemOf(folder));
    } else {
        // Leaves room for 100 bytes, less than the shortest record below, so the limit falls
        // inside a record.
        limit.emplace(sizeBefore + 100);
        QVERIFY(limit->isActive());
    }

    // The messages alternate between 200 and 6000 characters, 24,800 in all.
    for (int i = 0; i < 8; ++i)
        writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QString(i % 2 ? 6000 : 200, QLatin1Char('x')));
    QTRY_COMPARE(lastLogWriteError(), QString::fromLocal8Bit(std::strerror(error)));
    QVERIFY(QFileInfo(part).size() > sizeBefore); // the write was cut short, not refused whole
    // What was written before the failure must still be whole and readable.
    QCOMPARE(withMessage(fileRecords(part), QStringLiteral("before")).size(), 1);
}

void tst_AppLog::writerStartFailureRunsWithoutLog()
{
    // Set up before initLogging so that it receives the message about the failed start.
    plovis::test::LogCapture capture;
    failNextLogWriterStartForTesting();
    initLogging(logFolder());
    QVERIFY(logWriterStopped());
    QCOMPARE(capture.matching(QStringLiteral("Could not start application log writer: ")).size(), 1);
    writeLogRecord(QStringLiteral("ERROR"), QStringLiteral("TEST"), QStringLiteral("nowhere"));
    // Without a writer the memory stays empty as well, unlike a run whose folder cannot be
    // created, which still keeps its records there.
    QVERIFY(recentLogRecords().isEmpty());
    // Qt messages are not taken over by the log.
    qWarning("still Qt's");
    QVERIFY(capture.contains(QStringLiteral("still Qt's")));
    shutdownLogging();
    QVERIFY(logParts(logFolder()).isEmpty());
    // The failed start is reported as a Qt message only and does not count as a write error.
    QVERIFY(lastLogWriteError().isEmpty());
}

void tst_AppLog::partBeginsWithBannerAndDiagnostics()
{
    // Two settings, so that the startup records hold two of the kind settings-read. They are
    // expected in the order of their keys, audio before video.
    writeSettings({{QStringLiteral("audio/meterUnit"), QStringLiteral("dbfs")},
                   {QStringLiteral("video/count"), 3}});
    initLogging(logFolder());
    // Logs the diagnostics a second time under another phase. The first set came from initLogging.
    logStartupDiagnostics(QStringLiteral("controller-ready"));
    shutdownLogging();
    const QList<QJsonObject> records = fileRecords(onlyPart());
    QVERIFY(records.size() > 6);
    const QString banner = records.at(0).value(QLatin1String("message")).toString();
    QCOMPARE(records.at(0).value(QLatin1String("source")).toString(), QStringLiteral("SYSTEM"));
    QCOMPARE(records.at(0).value(QLatin1String("level")).toString(), QStringLiteral("INFO"));
    // The day may begin with a space, because the preprocessor's date pads days below ten that
    // way.
    static const QRegularExpression bannerShape(QStringLiteral(
        "^Started Orvane; Qt \\d+\\.\\d+\\.\\d+; OS .+; executable (.+); build [A-Z][a-z]{2} [ \\d]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    const QRegularExpressionMatch match = bannerShape.match(banner);
    QVERIFY2(match.hasMatch(), qPrintable(banner));
    QCOMPARE(match.captured(1), QCoreApplication::applicationFilePath());

    const QList<QJsonObject> startup = startupObjects(records);
    QStringList kinds;
    for (const QJsonObject& object : startup)
        kinds.append(object.value(QLatin1String("kind")).toString());
    const QStringList expectedStart{QStringLiteral("process"), QStringLiteral("settings-source"),
                                    QStringLiteral("settings-file"), QStringLiteral("settings-read"),
                                    QStringLiteral("settings-read"), QStringLiteral("settings-read-complete"),
                                    QStringLiteral("loaded-module")};
    // Only the beginning is compared, because the number of loaded-module records depends on the
    // libraries of the machine.
    QCOMPARE(kinds.mid(0, expectedStart.size()), expectedStart);
    QCOMPARE(records.at(1).value(QLatin1String("source")).toString(), QStringLiteral("STARTUP"));
    // The banner is record 0, so the startup object at index n is the record at n + 1.
    for (const QJsonObject& record : records.mid(1, expectedStart.size()))
        QCOMPARE(record.value(QLatin1String("source")).toString(), QStringLiteral("STARTUP"));

    const QJsonObject process = startup.at(0);
    QCOMPARE(process.value(QLatin1String("phase")).toString(), QStringLiteral("before-settings-initialization"));
    QCOMPARE(process.value(QLatin1String("executable")).toString(), QCoreApplication::applicationFilePath());
    QCOMPARE(process.value(QLatin1String("executableSha256")).toString(), sha256Of(QCoreApplication::applicationFilePath()));
    QCOMPARE(process.value(QLatin1String("hashSucceeded")).toBool(), true);
    QCOMPARE(process.value(QLatin1String("workingDirectory")).toString(), QDir::currentPath());
    QCOMPARE(process.value(QLatin1String("logDirectory")).toString(), logFolder());
    QCOMPARE(process.value(QLatin1String("appLocalData")).toString(),
             QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // The message is compact JSON with sorted keys.
    const QString processText = records.at(1).value(QLatin1String("message")).toString();
    QVERIFY2(processText.startsWith(QLatin1String("{\"appLocalData\":")), qPrintable(processText));
    QVERIFY(!processText.contains(QLatin1String(", ")));

    const QJsonObject source = startup.at(1);
    QCOMPARE(source.value(QLatin1String("source")).toString(), settingsPath_);
    // 1 is QSettings::IniFormat, and the scope of 0 below is QSettings::UserScope.
    QCOMPARE(source.value(QLatin1String("format")).toInt(), 1);
    QCOMPARE(source.value(QLatin1String("scope")).toInt(), 0);
    QCOMPARE(source.value(QLatin1String("fallbacksEnabled")).toBool(), true);

    const QJsonObject file = startup.at(2);
    QCOMPARE(file.value(QLatin1String("path")).toString(), settingsPath_);
    QCOMPARE(file.value(QLatin1String("exists")).toBool(), true);
    QCOMPARE(file.value(QLatin1String("opened")).toBool(), true);
    QCOMPARE(file.value(QLatin1String("hashSucceeded")).toBool(), true);
    QCOMPARE(file.value(QLatin1String("sha256")).toString(), sha256Of(settingsPath_));
    // The path of the file as opened has its symbolic links resolved, whereas path is the one that
    // was set in init.
    QCOMPARE(file.value(QLatin1String("openedFilePath")).toString(), QFileInfo(settingsPath_).canonicalFilePath());
    QVERIFY(!file.contains(QLatin1String("pathQueryError")));

    QCOMPARE(startup.at(3).value(QLatin1String("key")).toString(), QStringLiteral("audio/meterUnit"));
    QCOMPARE(startup.at(3).value(QLatin1String("value")).toString(), QStringLiteral("dbfs"));
    // An INI file stores plain text, so the value comes back as a QString.
    QCOMPARE(startup.at(3).value(QLatin1String("valueType")).toString(), QStringLiteral("QString"));
    QCOMPARE(startup.at(4).value(QLatin1String("key")).toString(), QStringLiteral("video/count"));
    QCOMPARE(startup.at(5).value(QLatin1String("status")).toInt(), 0);

    const QJsonObject module = startup.at(6);
    QVERIFY(module.value(QLatin1String("path")).toString().startsWith(QLatin1Char('/')));
    QCOMPARE(module.value(QLatin1String("name")).toString(), QFileInfo(module.value(QLatin1String("path")).toString()).fileName());

    // The later phase has no process record but the rest again.
    QStringList ready;
    for (const QJsonObject& object : startup) {
        if (object.value(QLatin1String("phase")).toString() == QLatin1String("controller-ready"))
            ready.append(object.value(QLatin1String("kind")).toString());
    }
    // Drops the process entry from the expected list and compares the six kinds that remain.
    QCOMPARE(ready.mid(0, expectedStart.size() - 1), expectedStart.mid(1));
}

void tst_AppLog::missingSettingsFileIsReported()
{
    initLogging(logFolder());
    // The test has written no settings, so the file named in init does not exist when the run
    // looks for it.
    const QList<QJsonObject> startup = startupObjects(recentRecords());
    shutdownLogging();
    QJsonObject file;
    for (const QJsonObject& object : startup) {
        if (object.value(QLatin1String("kind")).toString() == QLatin1String("settings-file"))
            file = object;
    }
    // The default of true makes a missing key fail: without it an absent "exists" would read as
    // false and pass.
    QCOMPARE(file.value(QLatin1String("exists")).toBool(true), false);
    QCOMPARE(file.value(QLatin1String("opened")).toBool(true), false);
    QVERIFY(!file.value(QLatin1String("error")).toString().isEmpty());
    QVERIFY(!file.contains(QLatin1String("sha256")));
    QVERIFY(!file.contains(QLatin1String("hashSucceeded")));
}

void tst_AppLog::secretsAreRedacted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("secret"); // empty: the value is logged as it is
    QTest::newRow("sync key") << "sync/key" << QVariant(QStringLiteral("c2VjcmV0a2V5")) << "c2VjcmV0a2V5";
    QTest::newRow("switcher profiles")
        << "switcher/roland/profiles" << QVariant(QStringLiteral("[{\"password\":\"hunter2\"}]")) << "hunter2";
    QTest::newRow("switcher sealed passwords")
        << "switcher/roland/protectedPasswords" << QVariant(QVariantMap{{"v160hd", "sealed1:QUJDRA=="}}) << "sealed1:QUJDRA==";
    QTest::newRow("api token") << "x/apiToken" << QVariant(QStringLiteral("tok-123")) << "tok-123";
    QTest::newRow("nested password") << "a/b/password" << QVariant(QStringLiteral("pw-456")) << "pw-456";
    QTest::newRow("passphrase, upper case") << "link/PASSPHRASE" << QVariant(QStringLiteral("words-789")) << "words-789";
    QTest::newRow("client secret") << "net/clientSecret" << QVariant(QStringLiteral("cs-000")) << "cs-000";
    // Only the first entry is searched for in the file, but the value must be replaced as a whole.
    QTest::newRow("list under a key name")
        << "cloud/apiKey" << QVariant(QStringList{QStringLiteral("k1-aaa"), QStringLiteral("k2-bbb")}) << "k1-aaa";
    QTest::newRow("number under a secret name") << "net/secret" << QVariant(987654) << "987654";
    QTest::newRow("ordinary text") << "audio/meterUnit" << QVariant(QStringLiteral("dbfs")) << "";
    QTest::newRow("key only inside a word")
        << "output/keystoneCorners" << QVariant(QStringLiteral("0,0,1,0,1,1,0,1")) << "";
    // The last part of the key decides, not the group before it, so this value is logged as it is.
    QTest::newRow("group named like a secret") << "password/hint" << QVariant(QStringLiteral("visible")) << "";
}

void tst_AppLog::secretsAreRedacted()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, secret);
    writeSettings({{key, value}});
    initLogging(logFolder());
    shutdownLogging();
    QJsonObject read;
    // The settings file holds a single key, so there is one such record for each phase logged.
    for (const QJsonObject& object : startupObjects(fileRecords(onlyPart()))) {
        if (object.value(QLatin1String("kind")).toString() == QLatin1String("settings-read"))
            read = object;
    }
    QCOMPARE(read.value(QLatin1String("key")).toString(), key);
    // The type is given as QString in every row, although the rows also store a map, a list and a
    // number.
    QCOMPARE(read.value(QLatin1String("valueType")).toString(), QStringLiteral("QString"));
    if (secret.isEmpty()) {
        QCOMPARE(read.value(QLatin1String("value")).toString(), value.toString());
        return;
    }
    QCOMPARE(read.value(QLatin1String("value")).toString(), QStringLiteral("<redacted>"));
    // Searches the whole file, since the secret must not turn up in some other record either.
    QVERIFY(!fileLines(onlyPart()).join('\n').contains(secret.toUtf8()));
}

void tst_AppLog::moduleSnapshotFailureIsRecorded()
{
    // Has to be in place before initLogging, which takes the snapshot for its startup records.
    // cleanup removes it again.
    plovis::platform::setModuleSnapshotFunction(deniedSnapshot);
    initLogging(logFolder());
    const QList<QJsonObject> startup = startupObjects(recentRecords());
    // The error record comes last, in the place where the loaded modules would be listed.
    QCOMPARE(startup.last().value(QLatin1String("kind")).toString(), QStringLiteral("module-snapshot-error"));
    QCOMPARE(startup.last().value(QLatin1String("error")).toInt(), EACCES);
    for (const QJsonObject& object : startup)
        QVERIFY(object.value(QLatin1String("kind")).toString() != QLatin1String("loaded-module"));
}

void tst_AppLog::folderAndFilesArePrivate()
{
    const QString nested = dir_->filePath(QStringLiteral("a/b/logs"));
    initLogging(nested);
    shutdownLogging();
    // The folders made on the way to the log folder must be private too. Under a usual umask of
    // 022 they would get 0755, and the file 0644.
    QCOMPARE(modeOf(dir_->filePath(QStringLiteral("a"))), 0700u);
    QCOMPARE(modeOf(nested), 0700u);
    const QStringList parts = logParts(nested);
    QCOMPARE(parts.size(), 1);
    QCOMPARE(modeOf(QDir(nested).filePath(parts.first())), 0600u);
    // The name is made up of date, time, milliseconds, a UUID and the number of the part.
    static const QRegularExpression nameShape(QStringLiteral(
        "^orvane-\\d{8}-\\d{6}-\\d{3}-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}-0000\\.jsonl$"));
    QVERIFY2(nameShape.match(parts.first()).hasMatch(), qPrintable(parts.first()));
}

void tst_AppLog::defaultFolderIsBelowLocalAppData()
{
    initLogging();
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                                 .filePath(QStringLiteral("logs"));
    QCOMPARE(currentLogDirectory(), expected);
    shutdownLogging();
    QCOMPARE(logParts(expected).size(), 1);
    // This folder lies outside the test's temporary one, so cleanup does not remove it. A file
    // left behind would also break the count of one on the next run.
    for (const QString& name : logParts(expected))
        QVERIFY(QFile::remove(QDir(expected).filePath(name)));
}

void tst_AppLog::fatalRecordReachesTheFile()
{
    // The test has two roles: started normally it launches its own program again with the variable
    // set, and that second process takes this branch and ends in qFatal.
    if (qEnvironmentVariableIsSet(kFatalChildVariable)) {
        // Child: no core file, then a fatal message with a busy log.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        initLogging(qEnvironmentVariable(kFatalChildVariable));
        // 2000 records stay below the queue's limit, so none of them is dropped and the parent can
        // ask for the last one.
        for (int i = 0; i < 2000; ++i)
            writeLogRecord(QStringLiteral("INFO"), QStringLiteral("TEST"), QStringLiteral("busy %1").arg(plovis::test::lettersFor(i)));
        // A writer that is still busy when the fatal message comes: it catches up only later.
        QVERIFY(waitForLogWriterForTesting(5000));
        setLogWriterPausedForTesting(true);
        // The writer is released 200 ms after the pause, while qFatal is under way. If the log did
        // not wait for it then, the abort would come first and the fatal record would be lost. The
        // thread is detached because qFatal does not return to join it.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            setLogWriterPausedForTesting(false);
        }).detach();
        qFatal("FATAL_TEST the last words");
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kFatalChildVariable), logFolder());
    // The aborted child cannot clean up its temporary folders; keep them inside ours.
    const QString childTemp = dir_->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(childTemp));
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    // QtTest's crash handler would give the writer seconds of grace; abort at once instead.
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The argument makes QtTest run this one function in the child and no other test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fatalRecordReachesTheFile")});
    QVERIFY(child.waitForFinished(30000));
    // qFatal aborts the process. A normal exit would mean that the child never reached it.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QList<QJsonObject> records = fileRecords(onlyPart());
    QVERIFY(!records.isEmpty());
    // The fatal record is the last one: the run was cut off, so no shutdown record follows it.
    QCOMPARE(records.last().value(QLatin1String("message")).toString(), QStringLiteral("FATAL_TEST the last words"));
    QCOMPARE(records.last().value(QLatin1String("level")).toString(), QStringLiteral("ERROR"));
    // The last of the busy records must be there too, so the fatal record did not reach the file
    // at the cost of those before it.
    QCOMPARE(withMessage(records, QStringLiteral("busy %1").arg(plovis::test::lettersFor(1999))).size(), 1);
}

PLOVIS_TEST_GUILESS_MAIN(tst_AppLog)

#include "tst_applog.moc"
