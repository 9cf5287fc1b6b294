// A generated clip taken ON AIR is heard: deck A's bridge sink plays a 997 Hz tone into the ON
// AIR audio pipeline, which plays it through pulsesink on one null sink of a private PulseAudio
// daemon; that sink's monitor records the tone at the clip's level, the other sink stays silent.
// Also on a device whose channels have no speaker positions, for the main and an extra output.

#include "audio/programaudiooutput.h"

#include "audio/audioroutingconfig.h"

#include "app/settingsstore.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>

using plovis::test::PrivatePulseServer;
using plovis::test::PulseMonitorRecorder;

namespace {

constexpr int kChangeTimeoutMs = 30000;

// Routing with one extra output on the device, in the output's default layout.
plovis::AudioRoutingConfig routingToDevice(const QString& deviceId)
{
    plovis::AudioRoutingConfig routing;
    routing.multichannel = true;
    AudioRoutingOutput output;
    output.deviceId = deviceId;
    output.deviceName = deviceId;
    routing.outputs.append(output);
    return routing;
}

// The deck: the clip's stereo as channels 1 and 2 of the 16-channel bridge, on the system clock.
GstElement* deckPipeline(const QString& clipPath)
{
    GstElement* pipeline = gst_parse_launch(
        "filesrc name=clip ! wavparse ! audioconvert ! audioresample ! "
        "audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved ! "
        "plovischannelmap pad-mode=true out-channels=16 ! "
        "audio/x-raw,format=F32LE,rate=48000,channels=16,channel-mask=(bitmask)0x0,layout=interleaved ! "
        "plovisaudiosink channel=deck-a-audio",
        nullptr);
    if (!pipeline)
        return nullptr;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "clip");
    g_object_set(source, "location", clipPath.toUtf8().constData(), nullptr);
    gst_object_unref(source);
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline), clock);
    gst_object_unref(clock);
    return pipeline;
}

// The frames from a quarter second after the first audible sample, at most 1.5 s of them.
QByteArray toneSection(const QByteArray& recording)
{
    const qsizetype frameBytes = 2 * qsizetype(sizeof(float));
    const qsizetype frames = recording.size() / frameBytes;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float left = 0.0f;
        std::memcpy(&left, recording.constData() + frame * frameBytes, sizeof(float));
        if (std::fabs(left) > 0.01f) {
            const qsizetype from = frame + 12000;
            const qsizetype count = std::min<qsizetype>(72000, frames - from);
            return count > 0 ? recording.mid(from * frameBytes, count * frameBytes) : QByteArray();
        }
    }
    return QByteArray();
}

// The level of each 100 ms of the recording from the first audible sample on, over `seconds`;
// empty when the recording holds no tone or too little of it.
QList<double> toneLevels(const QByteArray& recording, double seconds)
{
    const qsizetype frameBytes = 2 * qsizetype(sizeof(float));
    const qsizetype frames = recording.size() / frameBytes;
    const qsizetype window = 4800;
    QList<double> levels;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float left = 0.0f;
        std::memcpy(&left, recording.constData() + frame * frameBytes, sizeof(float));
        if (std::fabs(left) > 0.01f) {
            const qsizetype count = qsizetype(seconds * 10.0);
            if (frame + count * window > frames)
                return levels;
            for (qsizetype w = 0; w < count; ++w)
                levels.append(plovis::test::rmsDbfs(recording.mid((frame + w * window) * frameBytes, window * frameBytes),
                                                    2, 0));
            return levels;
        }
    }
    return levels;
}

// The output opens long before a clip is taken in the program; here the take follows within
// the first seconds of the device: once the clock follower has taken the sound server's clock,
// and one second later, while the sound server is still settling the latency it started with.
// A freshly opened PulseAudio sink stalls once while it settles its start-up latency; the
// follower then sets its offset at once. That moment moves with the machine's load, so the take
// waits for it (or for 5 s, on a device that never stalls), then for the sink to run on.
void waitForClockFollow(ProgramAudioOutput& output, const plovis::test::LogCapture& log)
{
    QVERIFY(QTest::qWaitFor([&] { return output.driftFollowStatus().active; }, kChangeTimeoutMs));
    QTest::qWait(1000);
    QTest::qWaitFor([&] { return log.contains(QStringLiteral(" ms at once")); }, 5000);
    QTest::qWait(300);
}

// What the ON AIR audio pipeline posts on its bus, taken on the thread that posts it.
struct BusErrors
{
    std::atomic<int> count{0};

    static GstBusSyncReply take(GstBus*, GstMessage* message, gpointer data)
    {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            static_cast<BusErrors*>(data)->count.fetch_add(1);
        return GST_BUS_PASS;
    }
};

// The module of the private server's null sink of that name; empty when there is none.
QString sinkModule(const PrivatePulseServer& server, const QString& sink)
{
    const QStringList modules = QString::fromUtf8(server.pactl({QStringLiteral("list"), QStringLiteral("short"),
                                                                QStringLiteral("modules")}))
                                    .split(QLatin1Char('\n'));
    for (const QString& module : modules) {
        if (module.contains(QLatin1String("sink_name=") + sink + QLatin1Char(' ')))
            return module.section(QLatin1Char('\t'), 0, 0);
    }
    return QString();
}

bool plugNullSink(const PrivatePulseServer& server, const QString& sink)
{
    return !server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=") + sink, QStringLiteral("format=float32le"),
                          QStringLiteral("rate=48000"), QStringLiteral("channels=2")})
                .isNull();
}

// A null sink whose channels are aux0, aux1, ... (a professional interface's raw channels); the
// module's index, empty on failure.
QString plugRawSink(const PrivatePulseServer& server, const QString& sink, int channels)
{
    QStringList map;
    for (int channel = 0; channel < channels; ++channel)
        map.append(QStringLiteral("aux%1").arg(channel));
    return QString::fromUtf8(server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                           QStringLiteral("sink_name=") + sink, QStringLiteral("format=float32le"),
                                           QStringLiteral("rate=48000"), QStringLiteral("channels=%1").arg(channels),
                                           QStringLiteral("channel_map=") + map.join(QLatin1Char(','))}))
        .trimmed();
}

// The level of each channel over 1.5 s from a quarter second after the first audible sample of
// channel `first`; empty when that channel holds no tone or too little of it.
QList<double> channelLevels(const QByteArray& recording, int channels, int first)
{
    const qsizetype frameBytes = channels * qsizetype(sizeof(float));
    const qsizetype frames = recording.size() / frameBytes;
    QList<double> levels;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sample = 0.0f;
        std::memcpy(&sample, recording.constData() + frame * frameBytes + first * qsizetype(sizeof(float)),
                    sizeof(float));
        if (std::fabs(sample) > 0.01f) {
            const qsizetype from = frame + 12000;
            if (from + 72000 > frames)
                return levels;
            const QByteArray section = recording.mid(from * frameBytes, 72000 * frameBytes);
            for (int channel = 0; channel < channels; ++channel)
                levels.append(plovis::test::rmsDbfs(section, channels, channel));
            return levels;
        }
    }
    return levels;
}

// The level of what the sink plays over 1.5 s.
double heardOn(const PrivatePulseServer& server, const QString& sink)
{
    PulseMonitorRecorder recorder(server);
    if (!recorder.start(sink))
        return -200.0;
    QTest::qWait(1500);
    return plovis::test::rmsDbfs(recorder.stop(), 2, 0, 4800);
}

} // namespace

class TestProgramAudioAudible : public QObject
{
    Q_OBJECT

    PrivatePulseServer server;
    QTemporaryDir dir;

    // The test's tone clip of that name, made the first time it is asked for; empty on failure.
    QString toneClip(const QString& name, int durationMs, QString* error)
    {
        const QString clip = dir.filePath(name);
        plovis::test::MediaSpec media;
        media.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        media.durationMs = durationMs;
        return QFileInfo::exists(clip) || plovis::test::generateMediaFile(clip, media, error) ? clip : QString();
    }

private slots:
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();
    }

    void aClipTakenOnAirPlaysOnTheChosenDevice()
    {
        plovis::test::LogCapture log;
        QString error;
        const QString clip = toneClip(QStringLiteral("tone.wav"), 5000, &error);
        QVERIFY2(!clip.isEmpty(), qPrintable(error));

        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, QString::fromLatin1(PrivatePulseServer::kSinkB)));
        output.reopenDevice(true);
        QVERIFY(QTest::qWaitFor([&] { return !output.isDeviceChangeRunning(); }, kChangeTimeoutMs));
        output.reopenDevice(true);
        QVERIFY(output.isOutputReady());
        QCOMPARE(output.appliedDevice(), QString::fromLatin1(PrivatePulseServer::kSinkB));

        waitForClockFollow(output, log);
        PulseMonitorRecorder onB(server);
        PulseMonitorRecorder onA(server);
        QVERIFY2(onB.start(QString::fromLatin1(PrivatePulseServer::kSinkB), &error), qPrintable(error));
        QVERIFY2(onA.start(QString::fromLatin1(PrivatePulseServer::kSinkA), &error), qPrintable(error));

        output.setDeckTakeActive(0, true);
        GstElement* deck = deckPipeline(clip);
        QVERIFY(deck);
        QVERIFY(gst_element_set_state(deck, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        QTest::qWait(4500);
        const QByteArray recordedB = onB.stop();
        const QByteArray recordedA = onA.stop();
        gst_element_set_state(deck, GST_STATE_NULL);
        gst_object_unref(deck);
        QVERIFY(output.stop());

        // The clip's tone: a sine of amplitude 0.25, unchanged by unity trims, the odd/even
        // fold-down, unity volume and a limiter whose ceiling it never reaches.
        const double expectedDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        const QByteArray tone = toneSection(recordedB);
        QVERIFY2(tone.size() >= 48000 * 8, qPrintable(QStringLiteral("recorded %1 bytes").arg(recordedB.size())));
        const double left = plovis::test::rmsDbfs(tone, 2, 0);
        const double right = plovis::test::rmsDbfs(tone, 2, 1);
        QVERIFY2(std::fabs(left - expectedDb) <= 0.5, qPrintable(QStringLiteral("left %1 dBFS").arg(left)));
        QVERIFY2(std::fabs(right - expectedDb) <= 0.5, qPrintable(QStringLiteral("right %1 dBFS").arg(right)));
        QVERIFY2(plovis::test::rmsDbfs(recordedA, 2, 0) < -60.0, "the other device heard the program");
        // Heard whole from its start: no 100 ms of the first 2.5 s breaks up.
        const QList<double> levels = toneLevels(recordedB, 2.5);
        QCOMPARE(levels.size(), 25);
        for (qsizetype w = 0; w < levels.size(); ++w)
            QVERIFY2(std::fabs(levels.at(w) - expectedDb) <= 0.5,
                     qPrintable(QStringLiteral("%1 dBFS at %2 ms").arg(levels.at(w)).arg(w * 100)));
    }

    // A device listed with raw channels (aux0, aux1, ...) is connected nothing of a stereo
    // stream. The output writes the device's own channels instead: the main output's left and
    // right, or an extra output's channels, land on the device's channels by number, the others
    // stay silent.
    void playsOnTheDevicesChannelsByNumber_data()
    {
        QTest::addColumn<int>("deviceChannels");
        QTest::addColumn<bool>("extraOutput");
        QTest::addColumn<int>("outputChannels");
        QTest::addColumn<QString>("deckMatrix");
        QTest::addColumn<int>("expectedLeftChannel");
        QTest::newRow("ON AIR on 2 raw channels") << 2 << false << 2 << QString() << 0;
        QTest::newRow("ON AIR on 8 raw channels") << 8 << false << 2 << QString() << 0;
        QTest::newRow("stereo extra output on 2 raw channels") << 2 << true << 2 << QStringLiteral("1:1:1;2:2:1") << 0;
        QTest::newRow("stereo extra output on 8 raw channels") << 8 << true << 2 << QStringLiteral("1:1:1;2:2:1") << 0;
        QTest::newRow("4-channel extra output, media 1/2 on its 3/4")
            << 8 << true << 4 << QStringLiteral("1:3:1;2:4:1") << 2;
    }

    void playsOnTheDevicesChannelsByNumber()
    {
        QFETCH(int, deviceChannels);
        QFETCH(bool, extraOutput);
        QFETCH(int, outputChannels);
        QFETCH(QString, deckMatrix);
        QFETCH(int, expectedLeftChannel);
        plovis::test::LogCapture log;
        QString error;
        const QString clip = toneClip(QStringLiteral("tone.wav"), 5000, &error);
        QVERIFY2(!clip.isEmpty(), qPrintable(error));
        const QString raw = QStringLiteral("orvane_null_raw%1").arg(deviceChannels);
        const QString module = plugRawSink(server, raw, deviceChannels);
        QVERIFY(!module.isEmpty());
        plovis::AudioRoutingConfig routing;
        if (extraOutput) {
            routing = routingToDevice(raw);
            routing.outputs[0].channels = outputChannels;
            routing.outputs[0].deckMatrix = parseChannelMatrix(deckMatrix);
        }
        QVERIFY(saveAudioRouting(routing));
        const auto cleanup = qScopeGuard([&] {
            saveAudioRouting(plovis::AudioRoutingConfig());
            server.pactl({QStringLiteral("unload-module"), module});
        });

        ProgramAudioOutput output;
        QVERIFY(output.start(nullptr, nullptr, extraOutput ? QString::fromLatin1(PrivatePulseServer::kSinkA) : raw));
        output.reopenDevice(true);
        QVERIFY(QTest::qWaitFor([&] { return !output.isDeviceChangeRunning(); }, kChangeTimeoutMs));
        output.reopenDevice(true);
        QVERIFY(output.isOutputReady());
        waitForClockFollow(output, log);
        PulseMonitorRecorder recorder(server);
        QVERIFY2(recorder.start(raw, &error, deviceChannels), qPrintable(error));

        output.setDeckTakeActive(0, true);
        GstElement* deck = deckPipeline(clip);
        QVERIFY(deck);
        QVERIFY(gst_element_set_state(deck, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        QTest::qWait(4500);
        const QByteArray recorded = recorder.stop();
        gst_element_set_state(deck, GST_STATE_NULL);
        gst_object_unref(deck);
        QVERIFY(output.stop());

        const double expectedDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        const QList<double> levels = channelLevels(recorded, deviceChannels, expectedLeftChannel);
        QVERIFY2(levels.size() == deviceChannels,
                 qPrintable(QStringLiteral("no tone on channel %1 of %2 recorded bytes")
                                .arg(expectedLeftChannel + 1)
                                .arg(recorded.size())));
        for (int channel = 0; channel < deviceChannels; ++channel) {
            const QString why = QStringLiteral("channel %1: %2 dBFS").arg(channel + 1).arg(levels.at(channel));
            if (channel == expectedLeftChannel || channel == expectedLeftChannel + 1)
                QVERIFY2(std::fabs(levels.at(channel) - expectedDb) <= 0.5, qPrintable(why));
            else
                QVERIFY2(levels.at(channel) < -60.0, qPrintable(why));
        }
    }

    // The sound server moves the streams of a device that goes away to another one. A chosen
    // device's output must not play on from there: it reports the loss and stays silent, and
    // plays on its device again once that is back and set again. The default device's output
    // follows the server, and an extra routing output's device going leaves the main output be.
    void anUnpluggedDeviceIsLostNotReplaced_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("unplugged");
        QTest::addColumn<bool>("extraOutput");
        const QString a = QString::fromLatin1(PrivatePulseServer::kSinkA);
        const QString b = QString::fromLatin1(PrivatePulseServer::kSinkB);
        QTest::newRow("chosen device") << b << b << false;
        QTest::newRow("default device") << QString() << a << false;
        QTest::newRow("extra output's device") << a << b << true;
    }

    void anUnpluggedDeviceIsLostNotReplaced()
    {
        QFETCH(QString, device);
        QFETCH(QString, unplugged);
        QFETCH(bool, extraOutput);
        const QString a = QString::fromLatin1(PrivatePulseServer::kSinkA);
        const QString b = QString::fromLatin1(PrivatePulseServer::kSinkB);
        const QString mainSink = device.isEmpty() ? a : device;
        plovis::test::LogCapture log;
        QString error;
        const QString clip = toneClip(QStringLiteral("long-tone.wav"), 30000, &error);
        QVERIFY2(!clip.isEmpty(), qPrintable(error));
        const plovis::AudioRoutingConfig routing = extraOutput ? routingToDevice(unplugged) : plovis::AudioRoutingConfig();
        QVERIFY(saveAudioRouting(routing));

        BusErrors errors;
        ProgramAudioOutput output;
        QVERIFY(output.start(&BusErrors::take, &errors, device));
        output.reopenDevice(true);
        QVERIFY(QTest::qWaitFor([&] { return !output.isDeviceChangeRunning(); }, kChangeTimeoutMs));
        output.reopenDevice(true);
        QVERIFY(output.isOutputReady());
        waitForClockFollow(output, log);

        output.setDeckTakeActive(0, true);
        GstElement* deck = deckPipeline(clip);
        QVERIFY(deck);
        QVERIFY(gst_element_set_state(deck, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE);
        const auto cleanup = qScopeGuard([&] {
            gst_element_set_state(deck, GST_STATE_NULL);
            gst_object_unref(deck);
            output.stop();
            if (sinkModule(server, unplugged).isEmpty())
                plugNullSink(server, unplugged);
            saveAudioRouting(plovis::AudioRoutingConfig());
        });
        QVERIFY(QTest::qWaitFor([&] { return heardOn(server, mainSink) > -20.0; }, 10000));

        const QString module = sinkModule(server, unplugged);
        QVERIFY(!module.isEmpty());
        QVERIFY(!server.pactl({QStringLiteral("unload-module"), module}).isNull());
        if (device.isEmpty() || extraOutput) {
            const QString playing = unplugged == a ? b : a;
            QVERIFY2(QTest::qWaitFor([&] { return heardOn(server, playing) > -20.0; }, 10000),
                     "the main output did not play on");
            QTest::qWait(1000);
            QCOMPARE(errors.count.load(), 0);
            QVERIFY(heardOn(server, playing) > -20.0);
            return;
        }
        QVERIFY2(QTest::qWaitFor([&] { return errors.count.load() > 0; }, 10000), "the loss was not reported");
        QCOMPARE(errors.count.load(), 1);
        const double elsewhere = heardOn(server, a);
        QVERIFY2(elsewhere < -60.0, qPrintable(QStringLiteral("the other device played %1 dBFS").arg(elsewhere)));

        // As the owner answers a loss, and as it sets the device again once it is listed.
        output.clearRunningFlags();
        QVERIFY(plugNullSink(server, unplugged));
        output.setDeviceId(device);
        QVERIFY(QTest::qWaitFor(
            [&] {
                output.reopenDevice(true);
                return output.isOutputReady() && !output.isDeviceChangeRunning();
            },
            kChangeTimeoutMs));
        QVERIFY2(QTest::qWaitFor([&] { return heardOn(server, unplugged) > -20.0; }, 10000),
                 "the device did not play again once back");
        QVERIFY(heardOn(server, a) < -60.0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramAudioAudible)
#include "tst_programaudioaudible.moc"
