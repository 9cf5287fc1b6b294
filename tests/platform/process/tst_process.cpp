#include "platform/process/process.h"

#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>

using plovis::platform::ProcessWaitResult;
using plovis::platform::waitForProcessExit;

Q_DECLARE_METATYPE(ProcessWaitResult)

class ProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void refusedIdsDoNotWait_data()
    {
        QTest::addColumn<qint64>("pid");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-5);
        QTest::newRow("own process") << qint64(plovis::platform::currentProcessId());
        QTest::newRow("above INT_MAX") << qint64(INT_MAX) + 1;
        QTest::newRow("no such process") << qint64(INT_MAX);
    }

    void refusedIdsDoNotWait()
    {
        QFETCH(qint64, pid);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(waitForProcessExit(pid, 5000), ProcessWaitResult::NoProcess);
        QVERIFY(timer.elapsed() < 4000);
    }

    void waitsForARealChildToEnd()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
        QVERIFY(child.waitForStarted());
        QCOMPARE(waitForProcessExit(child.processId(), 10000), ProcessWaitResult::Exited);
        child.waitForFinished();
    }

    void timesOutWhileTheChildRuns()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        QCOMPARE(waitForProcessExit(child.processId(), 200), ProcessWaitResult::TimedOut);
        child.kill();
        child.waitForFinished();
    }

    void terminateNowSkipsExitHandlers_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("zero") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("event loop code") << 42;
    }

    void terminateNowSkipsExitHandlers()
    {
        QFETCH(int, exitCode);
        QTemporaryDir markers;
        QProcess child;
        child.start(qEnvironmentVariable("ORVANE_EXIT_CHILD"), {markers.path(), QString::number(exitCode)});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("flushed-before-exit"));
        QVERIFY(!QFile::exists(markers.filePath(QStringLiteral("atexit"))));
        QVERIFY(!QFile::exists(markers.filePath(QStringLiteral("static-destructor"))));
    }
};

PLOVIS_TEST_GUILESS_MAIN(ProcessTest)
#include "tst_process.moc"
