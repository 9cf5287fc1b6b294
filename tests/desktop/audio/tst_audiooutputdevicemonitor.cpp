// AudioOutputDeviceMonitor with fake list programs (valid, reordered, failing, malformed,
// slow, oversized, missing, stuck with its controller killed) and with the real orvane-pfl-output
// on a private PulseAudio daemon.

#include "audio/audiooutputdevicemonitor.h"

#include "platform/process/process.h"

#include "support/privatepulseserver.h"
#include "support/processsignal.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// An upper limit for each wait, not a delay: the waits end as soon as their condition holds. It
// has to stay well above the monitor's own three-second limit for a run.
constexpr int kRunTimeoutMs = 20000;

// The default is deliberately the second device, so a monitor that simply took the first entry as
// default would be noticed.
const QByteArray kTwoDevices =
    R"({"default":"sink-b","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})";
// The same devices and the same default as above; only the order differs, so a change seen with
// this answer can come from the order alone.
const QByteArray kTwoDevicesReordered =
    R"({"default":"sink-b","devices":[{"id":"sink-b","name":"Headphones"},{"id":"sink-a","name":"Speakers"}]})";

} // namespace

// Each test hands the monitor a small shell script as its list program, attaches signal spies and
// then waits in the event loop for runs to finish. The monitor starts its first run on
// construction, so spies are attached before the first wait. Every finished run emits refreshed
// with true for an accepted answer and false for a refused one, while devicesChanged is expected
// only when the accepted content differs. Most tests set the poll interval to 0, so that further
// runs come only from refresh() and the signal counts are exact.
class TestAudioOutputDeviceMonitor : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by scripts, answer files and switch files. It goes up with each name handed out, so
    // no test picks up a file left by an earlier one in the same folder.
    int scripts = 0;

    // A list program that prints the answer file's content, then exits with exitCode.
    // The answer can be replaced between runs.
    QString fakeProgram(const QString& body)
    {
        // Returns the path of the new script, or an empty string if it could not be created.
        const QString path = dir.filePath(QStringLiteral("fake-list-%1.sh").arg(++scripts));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\n");
        file.write(body.toUtf8());
        file.write("\n");
        // Close before anyone runs the script: this flushes the text, and Linux refuses to execute
        // a file that is still open for writing.
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString answerFile(const QByteArray& content)
    {
        // The content is on disk once this function returns, because the QFile destructor closes
        // and flushes the file.
        const QString path = dir.filePath(QStringLiteral("answer-%1.json").arg(++scripts));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    QString printingProgram(const QString& answerPath, int exitCode = 0)
    {
        // The script reads the answer file at every run instead of containing the text, which is
        // what lets replace() change the next answer without a new script.
        return fakeProgram(QStringLiteral("cat '%1'\nexit %2").arg(answerPath).arg(exitCode));
    }

    static void replace(const QString& path, const QByteArray& content)
    {
        // Keeps the path, since the running monitor's script already has it built in. The file is
        // closed on return, so call this before refresh().
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static qint64 readPid(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = file.readAll();
        // The trailing newline proves that the whole number has been written. Without this check a
        // read of "12" could be the beginning of "1234". A missing or half-written file gives 0,
        // and the caller tries again.
        return text.endsWith('\n') ? text.trimmed().toLongLong() : 0;
    }

    // Waits for the next refreshed signal; returns its argument.
    static bool nextRefresh(QSignalSpy& spy, int count)
    {
        // The count is the total since the spy was created, not the number of further signals:
        // wait for 1 after construction, then for 2 after the first refresh(). The result only
        // says whether that total was reached in time; the signal's own flag is read from the spy.
        return QTest::qWaitFor([&] { return spy.count() >= count; }, kRunTimeoutMs);
    }

private slots:
    void acceptsAListAndAnnouncesOnlyChanges()
    {
        const QString answer = answerFile(kTwoDevices);
        AudioOutputDeviceMonitor monitor(nullptr, printingProgram(answer));
        // Without this a poll could start a run between two checks and upset the counts below.
        monitor.setPollInterval(0);
        QSignalSpy changed(&monitor, &AudioOutputDeviceMonitor::devicesChanged);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(monitor.devices().size(), 2);
        QCOMPARE(monitor.devices().at(0), (AudioOutputDevice{QStringLiteral("sink-a"), QStringLiteral("Speakers")}));
        QCOMPARE(monitor.defaultDeviceId(), QStringLiteral("sink-b"));
        QVERIFY(monitor.isIdle());

        // The same answer again: refreshed only.
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 2));
        QCOMPARE(refreshed.at(1).at(0).toBool(), true);
        QCOMPARE(changed.count(), 1);

        // The same devices in another order count as a change.
        replace(answer, kTwoDevicesReordered);
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 3));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(monitor.devices().at(0).id, QStringLiteral("sink-b"));

        // A new default alone is a change too.
        replace(answer, R"({"default":"sink-a","devices":[{"id":"sink-b","name":"Headphones"},{"id":"sink-a","name":"Speakers"}]})");
        // Keeps the reordered device list and changes only the default from "sink-b" to "sink-a",
        // so the third announcement is due to the default alone.
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 4));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(monitor.defaultDeviceId(), QStringLiteral("sink-a"));
    }

    void firstAcceptedAnswerAlwaysAnnounces()
    {
        // This answer equals the state of a monitor that has not heard anything yet: no devices
        // and no default. A plain comparison would find no change, but listeners still have to
        // learn that the first list has arrived.
        AudioOutputDeviceMonitor monitor(nullptr, printingProgram(answerFile(R"({"devices":[]})")));
        monitor.setPollInterval(0);
        QSignalSpy changed(&monitor, &AudioOutputDeviceMonitor::devicesChanged);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(monitor.devices().isEmpty());
        QVERIFY(monitor.defaultDeviceId().isEmpty());
    }

    void refusedRunsKeepThePreviousList_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        // The printed text is a valid list in another order, so if the exit code were ignored, the
        // monitor would accept it and announce a change.
        QTest::newRow("exit 1") << kTwoDevicesReordered << 1;
        QTest::newRow("malformed JSON") << QByteArray(R"({"default":"sink-a","devices":[{"id")") << 0;
        QTest::newRow("devices not an array") << QByteArray(R"({"devices":{}})") << 0;
        QTest::newRow("not an object") << QByteArray("[]") << 0;
        QTest::newRow("nothing printed") << QByteArray() << 0;
    }

    void refusedRunsKeepThePreviousList()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        const QString good = answerFile(kTwoDevices);
        const QString bad = answerFile(answer);
        // While this file does not exist the script prints the good list; once it exists, every
        // run gives the bad answer. The monitor can therefore accept one list first and then meet
        // a failure from the same program.
        const QString switchFile = dir.filePath(QStringLiteral("use-bad-%1").arg(++scripts));
        // The two-argument arg() fills %1 and %2 together; each later call fills the lowest marker
        // left, so the exit code goes to %3 and the good answer to %4. Keep that order when adding
        // a marker.
        const QString program = fakeProgram(QStringLiteral("if [ -e '%1' ]; then cat '%2'; exit %3; fi\ncat '%4'")
                                                .arg(switchFile, bad)
                                                .arg(exitCode)
                                                .arg(good));
        AudioOutputDeviceMonitor monitor(nullptr, program);
        monitor.setPollInterval(0);
        QSignalSpy changed(&monitor, &AudioOutputDeviceMonitor::devicesChanged);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), true);
        // Opening for writing creates the empty switch file, and the temporary object closes it at
        // once.
        QFile(switchFile).open(QIODevice::WriteOnly);
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 2));
        // The failed run is still reported, but with false, and the checks below require the
        // devices, their order and the default to be those of the first run.
        QCOMPARE(refreshed.at(1).at(0).toBool(), false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(monitor.devices().size(), 2);
        QCOMPARE(monitor.devices().at(0).id, QStringLiteral("sink-a"));
        QCOMPARE(monitor.defaultDeviceId(), QStringLiteral("sink-b"));
    }

    void aSlowProgramIsKilledAfterThreeSeconds()
    {
        // With exec the shell becomes sleep under the same process id, so killing the program ends
        // the sleep as well and leaves no child behind.
        const QString program = fakeProgram(QStringLiteral("exec sleep 60"));
        QElapsedTimer clock;
        // Started before the monitor exists, so the measured time covers the whole run and cannot
        // come out too short.
        clock.start();
        AudioOutputDeviceMonitor monitor(nullptr, program);
        monitor.setPollInterval(0);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(!monitor.isIdle());
        // A request while a run is in progress is dropped.
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), false);
        // The limit is three seconds; 2900 leaves 100 ms for timer inaccuracy. A lower value would
        // mean the program was given up too early.
        QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(monitor.isIdle());
        // Leaves time for a stray second signal from the same run, for instance one for the
        // timeout and another for the process ending.
        QTest::qWait(200);
        QCOMPARE(refreshed.count(), 1);
    }

    // The script prints 12 bytes, 2200000 zero bytes turned into spaces, and 2 closing bytes:
    // 2200014 in all, above 2 MiB (2097152). Spaces are legal between JSON brackets, so without a
    // size limit this would be accepted as an empty device list.
    void oversizedOutputIsRefused()
    {
        // About 2 MiB of a valid-looking answer.
        const QString program = fakeProgram(
            QStringLiteral("printf '{\"devices\":['\nhead -c 2200000 /dev/zero | tr '\\0' ' '\nprintf ']}'"));
        AudioOutputDeviceMonitor monitor(nullptr, program);
        monitor.setPollInterval(0);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), false);
    }

    void aMissingProgramFailsEveryRun()
    {
        AudioOutputDeviceMonitor monitor(nullptr, dir.filePath(QStringLiteral("no-such-program")));
        monitor.setPollInterval(0);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), false);
        QVERIFY(monitor.isIdle());
        // A failed start must leave the monitor able to try again: the second request also has to
        // end in a refreshed signal with false.
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 2));
        QCOMPARE(refreshed.at(1).at(0).toBool(), false);
    }

    // A listing stuck on the sound server is ended by the three-second limit; should the
    // controller crash first, the kernel ends it instead of leaving it stuck for good.
    void aStuckListDiesWithItsController()
    {
        const QString pidFile = dir.filePath(QStringLiteral("stuck-list.pid"));
        // $$ is the shell's process id, and exec keeps it, so the number in the file is that of
        // the sleeping program itself.
        const QString program = fakeProgram(QStringLiteral("echo $$ > '%1'\nexec sleep 60").arg(pidFile));
        QProcess controller;
        // The monitor has to live in a separate process here, since the test kills its controller.
        // The driver is expected next to the test binary.
        controller.start(QCoreApplication::applicationDirPath() + QStringLiteral("/editpfl_driver"),
                         {QStringLiteral("--list"), program});
        QVERIFY(controller.waitForStarted(kRunTimeoutMs));
        qint64 list = 0;
        QTRY_VERIFY_WITH_TIMEOUT((list = readPid(pidFile)) > 0, kRunTimeoutMs);
        // Made once the id is known, and copies it. The failing check macros return early, so the
        // guard is what keeps the sleep from outliving the test on those paths.
        const auto cleanup = qScopeGuard([list] { ::kill(pid_t(list), SIGKILL); });
        // SIGKILL cannot be caught, so the controller gets no chance to stop its list program
        // itself.
        QVERIFY(plovis::test::signalIfRunning(controller, SIGKILL));
        QVERIFY(controller.waitForFinished(kRunTimeoutMs));
        // The sleep would last 60 seconds but the wait is 20, so a program that survived its
        // controller shows up as TimedOut.
        QVERIFY(plovis::platform::waitForProcessExit(list, kRunTimeoutMs) != plovis::platform::ProcessWaitResult::TimedOut);
    }

    void shutdownSilencesARunningList()
    {
        // Left alone, this run would deliver a valid list after one second. Silence after
        // shutdown() is thus not due to a bad answer.
        AudioOutputDeviceMonitor monitor(nullptr, fakeProgram(QStringLiteral("sleep 1\ncat '%1'").arg(answerFile(kTwoDevices))));
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QSignalSpy changed(&monitor, &AudioOutputDeviceMonitor::devicesChanged);
        monitor.shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isIdle(), kRunTimeoutMs);
        // Longer than the script's one-second sleep, so a late answer would have arrived by now.
        QTest::qWait(1500);
        // After shutdown() a request must start nothing, hence the idle check directly after it.
        monitor.refresh();
        QVERIFY(monitor.isIdle());
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(monitor.pollIntervalMs(), 0);
    }

    void pollInterval()
    {
        AudioOutputDeviceMonitor monitor(nullptr, printingProgram(answerFile(kTwoDevices)));
        QCOMPARE(monitor.pollIntervalMs(), 1000);
        // Positive values below 1000 are raised to 1000. Zero and negative values turn polling off
        // and read back as 0: 500 gives 1000, 1500 stays, -4 gives 0.
        monitor.setPollInterval(500);
        QCOMPARE(monitor.pollIntervalMs(), 1000);
        monitor.setPollInterval(1500);
        QCOMPARE(monitor.pollIntervalMs(), 1500);
        monitor.setPollInterval(0);
        QCOMPARE(monitor.pollIntervalMs(), 0);
        monitor.setPollInterval(-4);
        QCOMPARE(monitor.pollIntervalMs(), 0);
        monitor.setPollInterval(2000);
        QCOMPARE(monitor.pollIntervalMs(), 2000);
        // Polling really runs the program again.
        monitor.setPollInterval(1000);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        // Nothing calls refresh() here: the run started on construction accounts for one signal,
        // so the second needs the timer.
        QVERIFY(QTest::qWaitFor([&] { return refreshed.count() >= 2; }, kRunTimeoutMs));
    }

    void theRealListProgramOnAPrivateSoundServer()
    {
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Has to come before the monitor is built, because construction already starts the list
        // program, which inherits this environment.
        server.exportToEnvironment();
        // The test environment must provide ORVANE_BIN_DIR; if it is unset, the path becomes
        // "/orvane-pfl-output".
        const QString program = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-pfl-output");
        AudioOutputDeviceMonitor monitor(nullptr, program);
        monitor.setPollInterval(0);
        QSignalSpy refreshed(&monitor, &AudioOutputDeviceMonitor::refreshed);
        QVERIFY(nextRefresh(refreshed, 1));
        QCOMPARE(refreshed.at(0).at(0).toBool(), true);
        const QList<AudioOutputDevice> expected{
            {QString::fromLatin1(server.kSinkA), QString::fromLatin1(server.kSinkAName)},
            {QString::fromLatin1(server.kSinkB), QString::fromLatin1(server.kSinkBName)}};
        QCOMPARE(monitor.devices(), expected);
        QCOMPARE(monitor.defaultDeviceId(), QString::fromLatin1(server.kSinkA));

        // A new server default reaches the monitor at its next run.
        QVERIFY(!server.pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(server.kSinkB)}).isNull());
        // This spy is new, so the announcement of the first list is not in its count, and 1 means
        // that the changed default was announced exactly once.
        QSignalSpy changed(&monitor, &AudioOutputDeviceMonitor::devicesChanged);
        monitor.refresh();
        QVERIFY(nextRefresh(refreshed, 2));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(monitor.defaultDeviceId(), QString::fromLatin1(server.kSinkB));
        // The private server ends with this test, so the variable is removed rather than left
        // pointing at it.
        qunsetenv("PULSE_SERVER");
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAudioOutputDeviceMonitor)
#include "tst_audiooutputdevicemonitor.moc"
