// orvane-pfl-output playing a real PFL section to a null sink of a private sound server: the tone
// written into the ring is recorded from the sink's monitor on the right channels, also on a sink
// whose channels have no speaker positions; a stop request is drained and ends with exit 0; the
// program ends with the parent it watches; a device that does not exist fails with state 3; a
// section of another layout version is left untouched.

#include "libs/pfl-ring/editpflfeed.h"

#include "platform/sharedmemory/sharedmemory.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

using namespace plovis;

// Plays generated tones through the real program and measures what reaches the sinks of a private
// sound server. The test and the program share one memory block: the test writes audio and a stop
// request into it, the program reports its state there. The playing cases follow one order: open
// the feed, start recording, start the program, wait for Running, feed the tone, request a stop,
// then measure the recording. initTestCase creates the sinks and the listeners that all cases
// share; the feed and the program belong to each case.
QString programPath()
{
    return qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane-pfl-output");
}

// Polls, because a change in shared memory wakes nobody. The condition is tested before the clock,
// so one that already holds succeeds whatever the timeout.
bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Writes a tone (left 1 kHz at amplitude 0.5, right 1 kHz at 0.25) into the ring in real time,
// 10 ms slots stamped with their due time, a little ahead of the clock.
void feedTone(EditPflFeed& feed, int milliseconds)
{
    // 480 frames at 48000 Hz are the 10 ms of one slot; the chunk holds two interleaved floats per
    // frame.
    constexpr int kFrames = 480;
    std::vector<float> chunk(kFrames * 2);
    // The first slot is due 20 ms from now and a slot may be written 30 ms before it is due. Slots
    // 0 and 1 therefore go out at once, slot 2 about 10 ms later, and the rest every 10 ms.
    const std::int64_t start = monotonicNanoseconds() + 20000000;
    std::int64_t frameIndex = 0;
    // Whole slots only: 1500 ms gives 150 slots, and a remainder below 10 ms is dropped.
    for (int k = 0; k < milliseconds / 10; ++k) {
        const std::int64_t due = start + std::int64_t(k) * 10000000;
        while (monotonicNanoseconds() < due - 30000000)
            QThread::usleep(500);
        for (int i = 0; i < kFrames; ++i, ++frameIndex) {
            // 1000 Hz at 48000 frames per second takes 48 frames per cycle, so a slot holds
            // exactly ten cycles.
            const double s = std::sin(2.0 * M_PI * 1000.0 * double(frameIndex) / 48000.0);
            chunk[2 * i] = float(0.5 * s);
            chunk[2 * i + 1] = float(0.25 * s);
        }
        feed.writeAudio(chunk.data(), chunk.size() * sizeof(float), due);
    }
}

// The loudest 100 ms of one channel, in dBFS.
double loudestWindowDb(const QByteArray& recording, int channels, int channel)
{
    const auto* samples = reinterpret_cast<const float*>(recording.constData());
    // The division drops an incomplete frame at the end, which a recorder stopped in mid-write can
    // leave.
    const qsizetype frames = recording.size() / qsizetype(sizeof(float) * channels);
    // 4800 frames are 100 ms at 48 kHz. Windows advance by half their length, and keeping the
    // loudest ignores the silence recorded before and after the tone.
    constexpr qsizetype kWindow = 4800;
    // Also the result for a silent channel or a recording shorter than one window; the logarithm
    // of zero would be minus infinity.
    double best = -200.0;
    for (qsizetype start = 0; start + kWindow <= frames; start += kWindow / 2) {
        double sum = 0.0;
        for (qsizetype i = start; i < start + kWindow; ++i) {
            const double v = samples[i * channels + channel];
            sum += v * v;
        }
        // For a sine of amplitude 0.5 the mean square is 0.125 and the root 0.354, which gives
        // about -9.03 dB.
        const double rms = std::sqrt(sum / double(kWindow));
        best = std::max(best, rms > 0.0 ? 20.0 * std::log10(rms) : -200.0);
    }
    return best;
}

} // namespace

class TestPflPlayback : public QObject
{
    Q_OBJECT

    test::PrivatePulseServer server;
    // Owned here for the whole run, since a sink whose listener has ended may fall back to long
    // blocks.
    std::vector<std::unique_ptr<QProcess>> listeners;

    // An idle null sink renders in blocks of up to 2 s, so a new stream can wait that long for
    // its first request. A low-latency listener on each sink's monitor keeps it rendering in
    // short blocks, as a real device would.
    void keepSinkAwake(const QString& sink)
    {
        auto listener = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
        listener->setProcessEnvironment(environment);
        // On a pipe that nobody reads, the recorded audio would fill the buffer and stall the
        // listener.
        listener->setStandardOutputFile(QProcess::nullDevice());
        listener->start(QStringLiteral("parec"), {QStringLiteral("--device=%1.monitor").arg(sink),
                                                  QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
        QVERIFY(listener->waitForStarted(10000));
        listeners.push_back(std::move(listener));
    }

    void startProgram(QProcess& process, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
        process.setProcessEnvironment(environment);
        process.start(programPath(), arguments);
        // A failed check returns from this helper only: the case is marked as failed, but its
        // remaining lines still run.
        QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        // Only a null result counts as failure, so an empty answer from the command would pass.
        QVERIFY(!server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                               QStringLiteral("sink_name=orvane_null_8"), QStringLiteral("format=float32le"),
                               QStringLiteral("rate=48000"), QStringLiteral("channels=8")})
                     .isNull());
        // Channels without speaker positions, as a professional interface lists them.
        for (const QString& map :
             {QStringLiteral("aux0,aux1"), QStringLiteral("aux0,aux1,aux2,aux3,aux4,aux5,aux6,aux7")}) {
            // One more than the number of commas: "aux0,aux1" gives 2 channels and the sink name
            // orvane_null_aux2.
            const int channels = int(map.count(QLatin1Char(','))) + 1;
            QVERIFY(!server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                   QStringLiteral("sink_name=orvane_null_aux%1").arg(channels),
                                   QStringLiteral("format=float32le"), QStringLiteral("rate=48000"),
                                   QStringLiteral("channels=%1").arg(channels), QStringLiteral("channel_map=") + map})
                         .isNull());
        }
        // The listeners come after the sinks are loaded, because a monitor exists only together
        // with its sink.
        for (const char* sink : {test::PrivatePulseServer::kSinkA, test::PrivatePulseServer::kSinkB, "orvane_null_8",
                                 "orvane_null_aux2", "orvane_null_aux8"})
            keepSinkAwake(QString::fromLatin1(sink));
        // Longer than the 2 s block a sink may have been rendering when its listener connected, so
        // the cases begin with short blocks.
        QThread::msleep(2500);
    }

    void cleanupTestCase()
    {
        for (auto& listener : listeners) {
            listener->kill();
            listener->waitForFinished(10000);
        }
    }

    void playsTheRingToTheChosenSink()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        pflExchange(block.state, std::uint32_t(PflState::Starting));
        // Set to 1 here so that the 0 checked after the stop must come from a later write.
        pflExchange(block.listen, std::uint32_t(1));
        feed.setFeedActive(true);

        test::PulseMonitorRecorder recorder(server);
        QString error;
        // Recording starts before the program does, so the beginning of the tone is not missed.
        QVERIFY2(recorder.start(QString::fromLatin1(test::PrivatePulseServer::kSinkB), &error), qPrintable(error));

        QProcess program;
        startProgram(program, {feed.sectionName(), QString::fromLatin1(test::PrivatePulseServer::kSinkB),
                               QString::number(QCoreApplication::applicationPid())});
        // The tone waits for this state because its slots carry due times, which could pass while
        // the program is still starting.
        QVERIFY2(waitFor([&] { return pflLoad(block.state) == std::uint32_t(PflState::Running); }, 15000),
                 program.readAllStandardError().constData());
        QVERIFY(pflLoad(block.heartbeatNs) > 0);

        feedTone(feed, 1500);
        // The last slot is written up to 30 ms before it is due and lasts 10 ms, so this pause
        // lets it play before the stop is requested.
        QThread::msleep(200);
        const std::int64_t stopAt = monotonicNanoseconds();
        pflExchange(block.stopRequest, std::uint32_t(1));
        QVERIFY(program.waitForFinished(10000));
        const std::int64_t stoppedAfterNs = monotonicNanoseconds() - stopAt;
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(pflLoad(block.state), std::uint32_t(PflState::Stopped));
        QCOMPARE(pflLoad(block.listen), std::uint32_t(0)); // cleared when the stop was seen
        // The lower bound of 40 ms tells a drained stop from one that drops the stream at once.
        QVERIFY2(stoppedAfterNs >= 40000000, qPrintable(QString::number(stoppedAfterNs)));
        // Everything written was consumed.
        QCOMPARE(pflLoad(block.consumerIndex), pflLoad(block.producerIndex));

        QThread::msleep(200);
        const QByteArray recording = recorder.stop();
        // One second of stereo float audio is 48000 x 8 = 384000 bytes, less than the 1.5 s fed. A
        // recording that is nearly empty fails here, before its level is measured.
        QVERIFY(recording.size() > 48000 * 8);
        // 0.5 and 0.25 amplitude sines: -9.03 and -15.05 dBFS RMS.
        const double left = loudestWindowDb(recording, 2, 0);
        const double right = loudestWindowDb(recording, 2, 1);
        // The two channels lie 6 dB apart and the tolerance is 1 dB, so swapped channels fail.
        QVERIFY2(std::abs(left - -9.03) < 1.0, qPrintable(QString::number(left)));
        QVERIFY2(std::abs(right - -15.05) < 1.0, qPrintable(QString::number(right)));
    }

    void endsWithItsParent()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        QProcess parent;
        // Any process will do as the watched parent, as the program is given only its id; this one
        // can be killed without ending the test.
        parent.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(parent.waitForStarted(10000));

        QProcess program;
        startProgram(program, {feed.sectionName(), QStringLiteral("@system-default"),
                               QString::number(parent.processId())});
        QVERIFY2(waitFor([&] { return pflLoad(block.state) == std::uint32_t(PflState::Running); }, 15000),
                 program.readAllStandardError().constData());
        parent.kill();
        // Also reaps the killed process, whose id would otherwise stay in the process table.
        QVERIFY(parent.waitForFinished(10000));
        QVERIFY(program.waitForFinished(10000));
        // Losing the parent counts as a normal end, with the same exit code and state as a stop
        // request.
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(pflLoad(block.state), std::uint32_t(PflState::Stopped));
    }

    void unknownDeviceFails()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        // Written beforehand so that the Failed state checked below is a change made after the
        // start.
        pflExchange(block.state, std::uint32_t(PflState::Starting));
        QProcess program;
        startProgram(program, {feed.sectionName(), QStringLiteral("no_such_sink"),
                               QString::number(QCoreApplication::applicationPid())});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 6);
        QCOMPARE(pflLoad(block.state), std::uint32_t(PflState::Failed));
        QVERIFY(pflLoad(block.hresult) < 0);
    }

    // Another process of the user shrinks the section while the program plays it: the program
    // stops touching it and ends with the bad-section code instead of dying of SIGBUS.
    void aSectionShrunkUnderThePlayerEndsItCleanly()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        QProcess program;
        startProgram(program, {feed.sectionName(), QStringLiteral("@system-default"),
                               QString::number(QCoreApplication::applicationPid())});
        // The section is shrunk only once the program is running, so that it is in use at that
        // moment.
        QVERIFY2(waitFor([&] { return pflLoad(block.state) == std::uint32_t(PflState::Running); }, 15000),
                 program.readAllStandardError().constData());

        // The feed's section name is not the name the system knows, so it is converted before
        // shm_open.
        const QByteArray name = platform::sharedMemorySystemName(feed.sectionName()).toUtf8();
        const int fd = ::shm_open(name.constData(), O_RDWR, 0);
        QVERIFY(fd >= 0);
        // From here on this process does not touch the block either, until it is whole again.
        QCOMPARE(::ftruncate(fd, 0), 0);
        // Kept in a variable and checked later: a failing QVERIFY here would return with the
        // section still empty and the descriptor open.
        const bool finished = program.waitForFinished(15000);
        // Growing the section again brings back zero-filled pages and not the old contents, so
        // only the exit status is checked afterwards.
        QCOMPARE(::ftruncate(fd, off_t(sizeof(PflSharedBlock))), 0);
        ::close(fd);
        QVERIFY(finished);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 5);
    }

    void otherVersionIsLeftUntouched()
    {
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        // Has to be stored before the program starts, since the program decides by it whether to
        // use the block.
        pflStore(block.version, std::uint32_t(2));
        pflStore(block.state, std::uint32_t(PflState::Starting));
        QProcess program;
        startProgram(program, {feed.sectionName(), QStringLiteral("@system-default"),
                               QString::number(QCoreApplication::applicationPid())});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 5);
        // The state still holds the test's own value and the heartbeat is still zero, so a refused
        // section shows no sign of the program; only exit code 5 tells.
        QCOMPARE(pflLoad(block.state), std::uint32_t(PflState::Starting));
        QCOMPARE(pflLoad(block.heartbeatNs), std::int64_t(0));
    }

    void playsOnTheDevicesChannelPair_data()
    {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expectedLeftChannel");
        // The row names count channels from one, the columns from zero: offset 2 puts the left
        // tone on channel index 2, which is the third channel.
        QTest::newRow("offset 2 plays on 3/4") << QStringLiteral("orvane_null_8") << 8 << 2 << 2;
        QTest::newRow("offset 10 limited to 7/8") << QStringLiteral("orvane_null_8") << 8 << 10 << 6;
        QTest::newRow("aux stereo device plays on 1/2") << QStringLiteral("orvane_null_aux2") << 2 << 0 << 0;
        QTest::newRow("aux 8-channel device plays on 1/2") << QStringLiteral("orvane_null_aux8") << 8 << 0 << 0;
        QTest::newRow("aux 8-channel device, offset 4 plays on 5/6")
            << QStringLiteral("orvane_null_aux8") << 8 << 4 << 4;
    }

    // The recording takes the device's channels by number, whatever their positions.
    void playsOnTheDevicesChannelPair()
    {
        QFETCH(QString, sink);
        QFETCH(int, channels);
        QFETCH(int, offset);
        QFETCH(int, expectedLeftChannel);
        EditPflFeed feed;
        QVERIFY(feed.isOpen());
        PflSharedBlock& block = *feed.block();
        pflExchange(block.listen, std::uint32_t(1));
        feed.setFeedActive(true);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("wide.raw"));
        QProcess recorder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server.serverAddress());
        recorder.setProcessEnvironment(environment);
        // Without the last two options the server would match channels by speaker position and mix
        // where the layouts differ, which would hide a tone on the wrong channel.
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=%1.monitor").arg(sink), QStringLiteral("--format=float32le"),
                        QStringLiteral("--rate=48000"), QStringLiteral("--channels=%1").arg(channels),
                        QStringLiteral("--raw"), QStringLiteral("--no-remix"), QStringLiteral("--no-remap"), file});
        QVERIFY(recorder.waitForStarted(10000));

        QProcess program;
        startProgram(program, {feed.sectionName(), sink,
                               QString::number(QCoreApplication::applicationPid()), QString::number(offset)});
        QVERIFY2(waitFor([&] { return pflLoad(block.state) == std::uint32_t(PflState::Running); }, 15000),
                 program.readAllStandardError().constData());
        feedTone(feed, 800);
        QThread::msleep(200);
        pflExchange(block.stopRequest, std::uint32_t(1));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        QThread::msleep(200);
        // terminate() asks parec to end, so it can finish its file; the wait makes sure the file
        // is complete before it is read.
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(10000));

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray recording = raw.readAll();
        // A second takes 48000 x channels x 4 bytes, so this asks for more than a quarter of a
        // second, well below the 800 ms fed.
        QVERIFY(recording.size() > 48000 * channels * 4 / 4);
        for (int channel = 0; channel < channels; ++channel) {
            const double level = loudestWindowDb(recording, channels, channel);
            // Left and right are told apart by level, and the remaining channels have to stay
            // below -60 dB, so a tone copied to another pair fails too.
            if (channel == expectedLeftChannel)
                QVERIFY2(std::abs(level - -9.03) < 1.0, qPrintable(QStringLiteral("%1: %2").arg(channel).arg(level)));
            else if (channel == expectedLeftChannel + 1)
                QVERIFY2(std::abs(level - -15.05) < 1.0, qPrintable(QStringLiteral("%1: %2").arg(channel).arg(level)));
            else
                QVERIFY2(level < -60.0, qPrintable(QStringLiteral("%1: %2").arg(channel).arg(level)));
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPflPlayback)
#include "tst_pflplayback.moc"
