/*
 * Blocks the GUI thread for real and checks what the watchdog reports: one stall message, a stack
 * for each thread it can see, and a dump file. The watchdog measures the age of a heartbeat that
 * runs on the event loop, so cases that expect a report first let the loop turn and then sleep
 * without it. A parked worker thread gives the stacks a second known function to name. One case
 * swaps in a sampler that sees nothing, to show that the dump is written even then and that old
 * dumps are pruned. Reports come from another thread, so they are awaited with timeouts.
 */
#include "app/guistallwatchdog.h"

#include "platform/threadstacks/threadstacks.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using plovis::test::LogCapture;

namespace {

// Equal to the lowest threshold the watchdog accepts, which keeps the blocking cases as short as
// possible.
constexpr int kThresholdMs = 2000;
// Long enough for the report to start while the GUI thread is still blocked: the heartbeat is
// judged every 500 ms and may already be 250 ms old when the block begins.
constexpr int kBlockMs = 4000;

// Written by the test thread and read by the worker, hence atomic.
std::atomic<bool> g_releaseWorker{false};

// The worker's frame the report must name.
Q_NEVER_INLINE void parkedWorkerFunction()
{
    while (!g_releaseWorker.load())
        QThread::msleep(5);
    // Emits no instruction, but the compiler may neither drop it nor move memory accesses across
    // it.
    asm volatile("" ::: "memory");
}

// A worker parked in parkedWorkerFunction while it lives.
class ParkedWorker
{
public:
    ParkedWorker()
    {
        // Reset before the thread starts; a value left true by an earlier worker would let the new
        // one return at once.
        g_releaseWorker = false;
        m_thread = std::thread(parkedWorkerFunction);
    }
    ~ParkedWorker()
    {
        // The flag has to be set before the join, which would otherwise wait forever. As a
        // destructor this also runs when a failed check leaves the test early.
        g_releaseWorker = true;
        m_thread.join();
    }

private:
    std::thread m_thread;
};

// The GUI thread's frame the report must name.
Q_NEVER_INLINE void blockGuiThreadFor(int ms)
{
    // Sleeps in short steps without handling events, so no heartbeat can run until the time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        QThread::msleep(10);
    asm volatile("" ::: "memory");
}

// Keeps the order of logging, so the first entry is the earliest message with that prefix.
QStringList messagesStartingWith(const LogCapture& log, const QString& prefix)
{
    QStringList texts;
    for (const LogCapture::Message& message : log.messages()) {
        if (message.text.startsWith(prefix))
            texts.append(message.text);
    }
    return texts;
}

QStringList dumpFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("orvane-stall-*.dmp")}, QDir::Files, QDir::Name);
}

// A sampler that cannot see any thread, as when the task list cannot be read.
class BlindSampler final : public plovis::platform::ThreadStackSampler
{
public:
    // Each override returns an empty or false result, so the watchdog gets neither threads nor
    // frames nor modules to write.
    plovis::platform::ThreadCaptureResult captureThreads(std::uint32_t, int) override { return {}; }
    bool prepareSymbols() override { return false; }
    QList<plovis::platform::StackFrame> unwindThread(const plovis::platform::CapturedThread&, int) override
    {
        return {};
    }
    QString describeFrame(const plovis::platform::StackFrame&) override { return QString(); }
    QList<plovis::platform::LoadedModuleRange> moduleMap() override { return {}; }
};

std::unique_ptr<plovis::platform::ThreadStackSampler> makeBlindSampler()
{
    return std::make_unique<BlindSampler>();
}

void setOldModificationTime(const QString& path, int daysAgo)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Qt sets file times only through an open file, hence the opening above. ReadWrite keeps the
    // content.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime));
}

} // namespace

class TestGuiStallWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void thresholdIsClampedAtTwoSeconds_data();
    void thresholdIsClampedAtTwoSeconds();
    void secondStartHasNoEffect();
    void noHeartbeatMeansNoReport();
    void stallIsReportedOncePerStallWithEveryThread();
    void blindSnapshotStillDumpsAndFiveDumpsRemain();
};

void TestGuiStallWatchdog::cleanup()
{
    // The watchdog stops before the factory is reset, so it is not running while its source of
    // samplers changes. This also covers tests that fail before their own stop.
    stopGuiStallWatchdog();
    plovis::platform::setThreadStackSamplerFactory(nullptr);
}

void TestGuiStallWatchdog::thresholdIsClampedAtTwoSeconds_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("used");
    // A request of 500 is raised to 2000, while 8000 is above the floor and stays.
    QTest::newRow("below the floor") << 500 << 2000;
    QTest::newRow("start-up threshold") << 8000 << 8000;
}

void TestGuiStallWatchdog::thresholdIsClampedAtTwoSeconds()
{
    QFETCH(int, requested);
    QFETCH(int, used);
    LogCapture log;
    // The message is checked without waiting, so it must be logged before the start call returns.
    startGuiStallWatchdog(QString(), requested);
    QCOMPARE(messagesStartingWith(log, QStringLiteral("GUI_STALL watchdog on")),
             QStringList{QStringLiteral("GUI_STALL watchdog on, threshold ms= %1").arg(used)});
}

void TestGuiStallWatchdog::secondStartHasNoEffect()
{
    LogCapture log;
    startGuiStallWatchdog(QString(), 2000);
    // Neither a second message nor the new threshold may appear: the log keeps the single line
    // with 2000.
    startGuiStallWatchdog(QString(), 9000);
    QCOMPARE(messagesStartingWith(log, QStringLiteral("GUI_STALL watchdog on")),
             QStringList{QStringLiteral("GUI_STALL watchdog on, threshold ms= 2000")});
    stopGuiStallWatchdog();
    stopGuiStallWatchdog(); // a second stop is harmless
}

void TestGuiStallWatchdog::noHeartbeatMeansNoReport()
{
    QTemporaryDir folder;
    LogCapture log;
    startGuiStallWatchdog(folder.path(), kThresholdMs);
    // The event loop never runs, so no heartbeat is ever recorded.
    blockGuiThreadFor(kThresholdMs + 1200);
    // The block lasted 2000 + 1200 = 3200 ms, well past the threshold, so only the lack of a first
    // heartbeat can explain the silence.
    stopGuiStallWatchdog();
    QVERIFY(!log.contains(QStringLiteral("not responding")));
    QVERIFY(dumpFiles(folder.path()).isEmpty());
}

void TestGuiStallWatchdog::stallIsReportedOncePerStallWithEveryThread()
{
    QTemporaryDir folder;
    ParkedWorker worker;

    LogCapture log;
    startGuiStallWatchdog(folder.path(), kThresholdMs);
    QTest::qWait(700); // let heartbeats happen
    // Taken while the watchdog is running, so the count includes its watcher thread.
    const int threadsBefore = int(plovis::platform::listProcessThreads().size());
    const auto guiThreadId = std::uint32_t(syscall(SYS_gettid));

    blockGuiThreadFor(kBlockMs);
    // The dump line is awaited because the stall and thread messages are checked right after it
    // with no further wait.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("GUI_STALL dump ")), 15000);
    const int threadsAfter = int(plovis::platform::listProcessThreads().size());

    const QStringList stalls = messagesStartingWith(log, QStringLiteral("GUI_STALL GUI thread not responding for "));
    QCOMPARE(stalls.size(), 1);
    // Split at spaces, "GUI_STALL GUI thread not responding for" fills fields 0 to 5, so field 6
    // is the age in milliseconds.
    const qint64 age = stalls.constFirst().section(u' ', 6, 6).toLongLong();
    // An age below 4000 shows that the report was made while the thread was still blocked, not
    // after it recovered.
    QVERIFY2(age >= kThresholdMs && age < kBlockMs, qPrintable(stalls.constFirst()));

    const QStringList records = messagesStartingWith(log, QStringLiteral("GUI_STALL thread "));
    QVERIFY(!records.isEmpty());
    // Every thread but the watcher answers in this process.
    QCOMPARE(threadsBefore, threadsAfter);
    // The watcher is the one thread left out of its own report, hence the minus 1.
    QCOMPARE(records.size(), threadsBefore - 1);
    // The GUI thread must come first, marked with its kernel thread id as read above.
    QVERIFY2(records.constFirst().startsWith(QStringLiteral("GUI_STALL thread %1 (GUI)\n").arg(guiThreadId)),
             qPrintable(records.constFirst()));
    QVERIFY2(records.constFirst().contains(QStringLiteral("blockGuiThreadFor")), qPrintable(records.constFirst()));
    // Only the heading line of each remaining record is checked, so frames further down cannot
    // upset the comparison.
    for (qsizetype i = 1; i < records.size(); ++i)
        QVERIFY(!records.at(i).section(u'\n', 0, 0).endsWith(QStringLiteral("(GUI)")));

    // module!symbol+0xdisp (file:line) for the parked worker.
    const QRegularExpression workerFrame(
        QStringLiteral("^  tst_guistallwatchdog!.*parkedWorkerFunction.*\\+0x[0-9a-f]+ \\(tst_guistallwatchdog\\.cpp:\\d+\\)$"),
        QRegularExpression::MultilineOption);
    int workerRecords = 0;
    for (const QString& record : records) {
        if (workerFrame.match(record).hasMatch())
            ++workerRecords;
    }
    // Exactly one thread is parked in that function; on failure all records are printed to show
    // what was found instead.
    QVERIFY2(workerRecords == 1, qPrintable(records.join(QStringLiteral("\n----\n"))));

    const QStringList dumps = dumpFiles(folder.path());
    QCOMPARE(dumps.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^orvane-stall-\\d{8}-\\d{6}\\.dmp$")).match(dumps.constFirst()).hasMatch());
    QVERIFY(log.contains(QStringLiteral("GUI_STALL dump %1/%2").arg(QDir(folder.path()).absolutePath(), dumps.constFirst())));
    QFile dumpFile(QDir(folder.path()).filePath(dumps.constFirst()));
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const QJsonObject dump = QJsonDocument::fromJson(dumpFile.readAll()).object();
    QCOMPARE(dump.value(QStringLiteral("format")).toString(), QStringLiteral("orvane-stall-dump"));
    QCOMPARE(dump.value(QStringLiteral("pid")).toInteger(), QCoreApplication::applicationPid());
    const QJsonArray threads = dump.value(QStringLiteral("threads")).toArray();
    // The dump lists as many threads as were logged, again with the GUI thread at index 0.
    QCOMPARE(threads.size(), records.size());
    QVERIFY(threads.at(0).toObject().value(QStringLiteral("gui")).toBool());
    QVERIFY(!threads.at(0).toObject().value(QStringLiteral("registers")).toArray().isEmpty());
    QVERIFY(!dump.value(QStringLiteral("modules")).toArray().isEmpty());

    // Recovery, then a new stall: a new report.
    QTest::qWait(1200);
    QCOMPARE(messagesStartingWith(log, QStringLiteral("GUI_STALL GUI thread not responding")).size(), 1);
    blockGuiThreadFor(kBlockMs);
    // Counted from the start of the log, so 2 means one further dump for the second block.
    QTRY_COMPARE_WITH_TIMEOUT(messagesStartingWith(log, QStringLiteral("GUI_STALL dump ")).size(), 2, 15000);
    QCOMPARE(messagesStartingWith(log, QStringLiteral("GUI_STALL GUI thread not responding")).size(), 2);

    stopGuiStallWatchdog();
}

void TestGuiStallWatchdog::blindSnapshotStillDumpsAndFiveDumpsRemain()
{
    QTemporaryDir folder;
    QStringList old;
    // Name and file time agree in order: file 1 is 10 - 1 = 9 days old, file 5 is 5 days old.
    for (int i = 1; i <= 5; ++i) {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("orvane-stall-2020010%1-000000.dmp").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setOldModificationTime(path, 10 - i); // file 5 is the newest
        old.append(QFileInfo(path).fileName());
    }
    // Does not match the dump name pattern, so pruning has to leave it alone.
    QFile unrelated(QDir(folder.path()).filePath(QStringLiteral("other.dmp")));
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    // Set before the start so that the watchdog gets the blind sampler from the beginning.
    plovis::platform::setThreadStackSamplerFactory(makeBlindSampler);
    LogCapture log;
    startGuiStallWatchdog(folder.path(), kThresholdMs);
    QTest::qWait(700);
    blockGuiThreadFor(kBlockMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("GUI_STALL dump ")), 15000);
    stopGuiStallWatchdog();

    QCOMPARE(messagesStartingWith(log, QStringLiteral("GUI_STALL GUI thread not responding")).size(), 1);
    // With no threads to see, the stall line and the dump are still written, but no thread record.
    QVERIFY(messagesStartingWith(log, QStringLiteral("GUI_STALL thread ")).isEmpty());
    const QStringList dumps = dumpFiles(folder.path());
    // Five old dumps and the new one make six, so one has to go: the oldest, old.at(0). The loop
    // below checks that the other four are still there.
    QCOMPARE(dumps.size(), 5);
    QVERIFY(!dumps.contains(old.at(0)));
    for (int i = 1; i < 5; ++i)
        QVERIFY(dumps.contains(old.at(i)));
    QVERIFY(QFile::exists(unrelated.fileName()));
}

PLOVIS_TEST_GUILESS_MAIN(TestGuiStallWatchdog)
#include "tst_guistallwatchdog.moc"
