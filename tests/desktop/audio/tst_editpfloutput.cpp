// EditPflOutput: the state texts and listen flag through start, ready, stop and restart, with a
// stand-in PFL program (tests/desktop/audio/pflhelpers) and an injected clock for the time
// limits; the routing's PFL pair as the fourth argument; the program bound to its controller
// process; and the real orvane-pfl-output on a private sound server, restarted on a device change.

#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"

#include "libs/pfl-ring/editpflfeed.h"
#include "platform/process/process.h"

#include "support/logcapture.h"
#include "support/processsignal.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace plovis;

namespace {

constexpr int kWaitMs = 15000;

// Expects the helper programs in the same directory as the test executable. It needs the
// application object to exist, which holds for the default argument of makeOutput() too, since
// that is evaluated at each call.
QString helperPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

class TestEditPflOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString argsFile;
    // Nanoseconds added to the monotonic clock the output sees; 1600000000 moves it 1.6 s ahead.
    std::int64_t clockOffset = 0;

    // The clock lambda reads clockOffset at every call, so a case can move the time after the
    // output was built. It captures this, so an output must not outlive the test object.
    std::unique_ptr<EditPflOutput> makeOutput(const std::shared_ptr<EditPflFeed>& feed,
                                              const QString& program = helperPath("fake_pfl_output"))
    {
        auto output = std::make_unique<EditPflOutput>(feed, nullptr, program);
        output->setClockForTesting([this] { return monotonicNanoseconds() + clockOffset; });
        return output;
    }

    // One entry per program start, oldest first. A file that does not exist yet gives an empty
    // list, so the polling checks can call this before the program has written. Skipping empty
    // parts drops the piece after the last newline: "a\nb\n" gives two entries, not three.
    QStringList startedWith() const
    {
        QFile file(argsFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Reads the flag straight from the shared block, so the cases check what the program is told
    // and not just what the output says about itself.
    static std::uint32_t listen(const EditPflFeed& feed) { return pflLoad(feed.block()->listen); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QFileInfo(helperPath("fake_pfl_output")).isExecutable());
    }

    void init()
    {
        clockOffset = 0;
        argsFile = folder.filePath(QStringLiteral("args-%1.txt").arg(QTest::currentTestFunction()));
        // The rows of failures() share one function name and so one path; without the removal a
        // row would find the start lines of the row before it.
        QFile::remove(argsFile);
        qputenv("FAKE_PFL_ARGS_FILE", argsFile.toLocal8Bit());
        // A program inherits the environment as it is when it starts, so a mode set later in a
        // case reaches the next start and not the program already running.
        qputenv("FAKE_PFL_MODE", "run");
        AudioRoutingConfig routing;
        // Undoes the routing a previous case saved, such as the PFL pair of
        // startsListensAndPassesThePflPair().
        QVERIFY(saveAudioRouting(routing));
    }

    void withoutADeviceNothingStarts()
    {
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setEnabled(true);
        // Checked without waiting: the refusal must be in place when setEnabled() returns.
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.no_device"));
        QVERIFY(!output->isProgramRunning());
        QVERIFY(!output->canListen());
        QCOMPARE(output->stateText(), qtTrId("edit.pfl.no_device"));
    }

    void startsListensAndPassesThePflPair()
    {
        AudioRoutingConfig routing;
        routing.pflChannelOffset = 6;
        QVERIFY(saveAudioRouting(routing));
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.off"));
        output->setEnabled(true);
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.opening"));
        // Wanting to listen is not enough: the flag stays 0 while the state is opening and turns 1
        // only with the state on.
        QCOMPARE(listen(*feed), 0u);
        QVERIFY(!output->canListen());
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        QCOMPARE(listen(*feed), 1u);
        QVERIFY(output->isListening());
        // The whole line is compared: section name, device, this process's id and the pair's
        // offset, separated by spaces, as in "<section> dev <pid> 6".
        QCOMPARE(startedWith(), QStringList{QStringLiteral("%1 dev %2 6").arg(feed->sectionName()).arg(QCoreApplication::applicationPid())});

        // Off only clears listen; the program keeps running.
        output->setEnabled(false);
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.off"));
        QCOMPARE(listen(*feed), 0u);
        QVERIFY(output->isProgramRunning());
        output->setEnabled(true);
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.on"));
        QCOMPARE(listen(*feed), 1u);

        // The pair is read afresh at every start.
        routing.pflChannelOffset = 4;
        QVERIFY(saveAudioRouting(routing));
        output->restart();
        // The second line has to be there before index 1 is read, as reading past the end of the
        // list would abort the test.
        QTRY_COMPARE_WITH_TIMEOUT(startedWith().size(), 2, kWaitMs);
        // The space in front makes this match the whole last field; an offset of 14 would not pass
        // as 4.
        QVERIFY(startedWith().at(1).endsWith(QLatin1String(" 4")));
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
    }

    // While the program is still starting, a repeated enable acts as a toggle: it withdraws the
    // wish to listen but leaves the program to finish its start.
    void secondEnableWhileStartingTurnsListeningOff()
    {
        qputenv("FAKE_PFL_MODE", "slow");
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.opening"));
        QVERIFY(!output->canListen());
        output->setEnabled(true); // finds canListen false: listening is no longer wanted
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.off"));
        QVERIFY(output->isProgramRunning());
        // The key is already off here, so checking it alone would pass before the program came up.
        // Waiting for Running in the shared block first shows that becoming ready does not turn
        // listening back on.
        QTRY_VERIFY_WITH_TIMEOUT(pflLoad(feed->block()->state) == std::uint32_t(PflState::Running), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.off"), kWaitMs);
        QCOMPARE(listen(*feed), 0u);
        // One line in total: the second enable started no second program.
        QCOMPARE(startedWith().size(), 1);
    }

    void enableWhileAStopIsPendingRestartsAfterTheEnd()
    {
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        output->setEnabled(false);
        // Listening was turned off first, so this change only stops the old program. A restart can
        // then come from nothing but the enable below.
        output->setDeviceId(QStringLiteral("dev2")); // stops, no restart wanted
        QCOMPARE(pflLoad(feed->block()->stopRequest), 1u);
        output->setEnabled(true);                    // marks the restart
        QVERIFY(output->isProgramRunning());
        // No event loop has run since the stop request, so the first program still counts as
        // running and the new one must not start beside it.
        QCOMPARE(startedWith().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(startedWith().size(), 2, kWaitMs);
        QVERIFY(startedWith().at(1).contains(QLatin1String(" dev2 ")));
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        // Counted again once the state is on, to show that the device change and the enable
        // together led to one restart.
        QCOMPARE(startedWith().size(), 2);
    }

    // The orphan mode keeps running after a stop request, so the replacement can come only once
    // the old program has been killed.
    void deviceChangeKillsAProgramThatDoesNotStop()
    {
        qputenv("FAKE_PFL_MODE", "orphan");
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        const qint64 first = output->programProcessId();
        QSignalSpy errors(output.get(), &EditPflOutput::outputError);
        output->setDeviceId(QStringLiteral("dev2"));
        QCOMPARE(pflLoad(feed->block()->stopRequest), 1u);
        QTest::qWait(300);
        QCOMPARE(output->programProcessId(), first); // not yet: 1.5 s after the request
        // 1.6 s, just past the 1.5 s limit. The offset stays in force for the second program too,
        // whose heartbeats carry the real clock, so a jump as long as the 2.1 s of the "heartbeat
        // stops" row would make that program look stalled.
        clockOffset += 1600000000;
        // Applies the moved clock now instead of at the output's own next poll.
        output->pollNowForTesting();
        // The id is 0 between the two programs, and 0 also differs from the first id; without the
        // second condition the wait could end in that gap.
        QTRY_VERIFY_WITH_TIMEOUT(output->programProcessId() != first && output->programProcessId() != 0, kWaitMs);
        // The new program writes its arguments once it runs, a moment after its process exists.
        QTRY_COMPARE_WITH_TIMEOUT(startedWith().size(), 2, kWaitMs);
        QVERIFY(startedWith().at(1).contains(QLatin1String(" dev2 ")));
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        QCOMPARE(errors.count(), 0); // a requested end is no failure
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<qint64>("advanceNs");
        QTest::newRow("ends on its own") << QByteArray("exit") << qint64(0);
        QTest::newRow("reports failure") << QByteArray("fail") << qint64(0);
        QTest::newRow("never reports running") << QByteArray("silent") << qint64(5100000000);
        QTest::newRow("heartbeat stops") << QByteArray("stall") << qint64(2100000000);
    }

    // Whatever the cause, a failure must give the same result: one error signal, listen cleared,
    // the program gone, and a later enable that works.
    void failures()
    {
        QFETCH(QByteArray, mode);
        QFETCH(qint64, advanceNs);
        qputenv("FAKE_PFL_MODE", mode);
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        QSignalSpy errors(output.get(), &EditPflOutput::outputError);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        // The stalling program must have been on before the clock jumps, or the row would test a
        // failed start instead. The silent one never shows a state to wait for, so it just gets a
        // short pause to start.
        if (mode == "stall")
            QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        else if (mode == "silent")
            QTest::qWait(200);
        clockOffset += advanceNs;
        // Registered before the event loop runs in the next wait, as the warning is logged there.
        // QTest also fails the case if the announced message never comes.
        if (mode == "fail")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PFL failed HRESULT= 80070005 device= \"dev\"$")));
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.failed"), kWaitMs);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), qtTrId("edit.pfl.failed"));
        QVERIFY(!output->isListening());
        QCOMPARE(listen(*feed), 0u);
        // The program is asked to stop, and killed 1.5 s later when it does not.
        clockOffset += 1600000000;
        QTRY_VERIFY_WITH_TIMEOUT(!output->isProgramRunning(), kWaitMs);
        // The program's end comes after the failure was reported; it must neither replace the
        // failed state nor raise a second error.
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.failed"));
        QCOMPARE(errors.count(), 1);
        // Turning PFL on again starts a new program.
        qputenv("FAKE_PFL_MODE", "run");
        clockOffset = 0; // the new program's heartbeats are on the real clock
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
    }

    void missingProgramIsReportedEveryTime()
    {
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed, folder.filePath(QStringLiteral("no-such-program")));
        QSignalSpy errors(output.get(), &EditPflOutput::outputError);
        output->setDeviceId(QStringLiteral("dev"));
        // The second round enables again without disabling in between, so a failed start must not
        // leave the output believing it is already enabled. The error count follows the attempt:
        // 1, then 2.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            output->setEnabled(true);
            QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.helper_missing"));
            QVERIFY(!output->isProgramRunning());
            QCOMPARE(errors.count(), attempt);
            QCOMPARE(errors.last().at(0).toString(), qtTrId("edit.pfl.helper_missing"));
        }
    }

    void closedFeedCannotListenAndIsLogged()
    {
        const QString name = makePflSectionName();
        // Has to stay alive for the whole case: it holds the name that keeps the second feed
        // closed.
        auto first = std::make_shared<EditPflFeed>(name);
        auto taken = std::make_shared<EditPflFeed>(name); // the name is in use: closed
        QVERIFY(!taken->isOpen());
        QTest::ignoreMessage(QtWarningMsg, "PFL section could not be set up; PFL stays unavailable");
        auto output = makeOutput(taken);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        // A device is set here, yet a closed feed is reported with the same key as a missing
        // device.
        QCOMPARE(output->stateKey(), QStringLiteral("edit.pfl.no_device"));
        QVERIFY(!output->isProgramRunning());
    }

    // This mode ignores the stop request and the clock is not moved, so the wait covers the real
    // time until the kill.
    void shutdownEndsTheProgram()
    {
        qputenv("FAKE_PFL_MODE", "orphan");
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        output->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(output->isShutDown(), kWaitMs);
        // After a shutdown both setters must do nothing: no program starts and the device id stays
        // as it was.
        output->setEnabled(true);
        output->setDeviceId(QStringLiteral("other"));
        QVERIFY(!output->isProgramRunning());
        QCOMPARE(output->deviceId(), QStringLiteral("dev"));
    }

    // A program that honours the stop request ends by itself: the quit is an orderly end.
    void shutdownLetsTheProgramEndByItself()
    {
        qputenv("FAKE_PFL_MODE", "run");
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        // Created once the state is on, so it collects only what the shutdown logs.
        test::LogCapture log;
        output->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(output->isShutDown(), kWaitMs);
        QStringList finished;
        for (const test::LogCapture::Message& message : log.matching(QStringLiteral("PFL process finished")))
            finished << message.text;
        // A killed process would be reported as a crash exit, so exit code 0 with NormalExit shows
        // that the program ended by itself.
        QCOMPARE(finished, QStringList{QStringLiteral("PFL process finished 0 QProcess::NormalExit")});
    }

    // The stand-in ignores its parent argument here, so only the binding made at the start can
    // end it when the controller process is killed.
    void programDiesWithItsController()
    {
        // Set in this process and handed down: the controller inherits it and passes it on to the
        // program it starts.
        qputenv("FAKE_PFL_MODE", "orphan");
        QProcess controller;
        controller.start(helperPath("editpfl_driver"), {helperPath("fake_pfl_output")});
        QVERIFY(controller.waitForStarted(kWaitMs));
        QVERIFY(controller.waitForReadyRead(kWaitMs));
        // The driver's first line is the process id of its program; text that is not a number
        // becomes 0 and fails the next check.
        const qint64 program = controller.readLine().trimmed().toLongLong();
        QVERIFY(program > 0);
        // Shows that the program is alive while its controller lives; otherwise the last check
        // would also pass for a program that had ended earlier.
        QCOMPARE(platform::waitForProcessExit(program, 300), platform::ProcessWaitResult::TimedOut);
        // SIGKILL cannot be caught, so the controller gets no chance to stop the program itself.
        QVERIFY(plovis::test::signalIfRunning(controller, SIGKILL));
        QVERIFY(controller.waitForFinished(kWaitMs));
        QVERIFY(platform::waitForProcessExit(program, kWaitMs) != platform::ProcessWaitResult::TimedOut);
    }

    // Ctrl+C and a closing terminal signal the terminal's whole foreground group, the controller
    // with its children; the controller closes in order and ends the program itself.
    void programIsOutsideItsControllersProcessGroup()
    {
        auto feed = std::make_shared<EditPflFeed>();
        auto output = makeOutput(feed);
        output->setDeviceId(QStringLiteral("dev"));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        const pid_t program = pid_t(output->programProcessId());
        QVERIFY(program > 0);
        // A process whose group id equals its own id leads its own group. This also rules out the
        // -1 of a failed call, which the next check alone would let pass.
        QCOMPARE(::getpgid(program), program);
        QVERIFY(::getpgid(program) != ::getpgid(0));
        output->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(output->isShutDown(), kWaitMs);
    }

    void realProgramRestartsOnADeviceChange()
    {
        // Declared first so that it is destroyed last, after the output and the listeners that are
        // connected to it.
        test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();
        // An idle null sink renders in blocks of up to 2 s; low-latency listeners keep both
        // sinks rendering in short blocks, as real devices do.
        std::vector<std::unique_ptr<QProcess>> listeners;
        for (const char* sink : {test::PrivatePulseServer::kSinkA, test::PrivatePulseServer::kSinkB}) {
            auto listener = std::make_unique<QProcess>();
            // The raw recording is thrown away; otherwise QProcess would keep collecting it in
            // memory.
            listener->setStandardOutputFile(QProcess::nullDevice());
            listener->start(QStringLiteral("parec"), {QStringLiteral("--device=%1.monitor").arg(QLatin1String(sink)),
                                                      QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
            QVERIFY(listener->waitForStarted(kWaitMs));
            listeners.push_back(std::move(listener));
        }
        // Longer than the 2 s block a sink may still be rendering when its listener connects.
        QTest::qWait(2500);
        auto feed = std::make_shared<EditPflFeed>();
        // Built directly and not through makeOutput(), so it runs on the real clock.
        // ORVANE_BIN_DIR must name the directory of the built program.
        auto output = std::make_unique<EditPflOutput>(feed, nullptr,
                                                      qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-pfl-output"));
        output->setDeviceId(QString::fromLatin1(test::PrivatePulseServer::kSinkA));
        output->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        const qint64 first = output->programProcessId();
        output->setDeviceId(QString::fromLatin1(test::PrivatePulseServer::kSinkB));
        QTRY_VERIFY_WITH_TIMEOUT(output->programProcessId() != first && output->programProcessId() != 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(output->stateKey(), QStringLiteral("edit.pfl.on"), kWaitMs);
        QCOMPARE(listen(*feed), 1u);
        // Asks the server itself, so the stream is shown to exist there and not only in the
        // output's state; the listing doubles as the failure message.
        const QByteArray inputs = server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        QVERIFY2(inputs.contains("EDIT PFL"), inputs.constData());
        // Kept before the output is destroyed, as its id cannot be asked for afterwards.
        const qint64 second = output->programProcessId();
        output.reset(); // ends the running program
        QVERIFY(platform::waitForProcessExit(second, kWaitMs) != platform::ProcessWaitResult::TimedOut);
        for (auto& listener : listeners) {
            listener->kill();
            listener->waitForFinished(kWaitMs);
        }
        qunsetenv("PULSE_SERVER");
    }
};

PLOVIS_TEST_MAIN(TestEditPflOutput)
#include "tst_editpfloutput.moc"
