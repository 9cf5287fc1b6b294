// The ON AIR audio pipeline description as text: stereo, multichannel with extra outputs
// (the first disabled), NDI outputs switched off, extra output caps, and what may be spliced.

#include "audio/programaudiodescription.h"

#include "support/testmain.h"

#include <QtTest>

namespace {

// Follows each tee branch in the expected text, since branches of a tee without their own queue
// share one thread and can block each other. Zero switches the buffer and byte limits off, so the
// 200000000 ns (200 ms) time limit is the only one left. The trailing link mark lets the next
// element be appended directly.
const QString kQ = QStringLiteral("queue max-size-buffers=0 max-size-bytes=0 max-size-time=200000000 ! ");
// One or two channels need no channel mask in GStreamer raw audio caps. From three channels on the
// mask must be there, and 0x0 marks the channels as having no speaker position, as in the
// 16-channel text below.
const QString kC2 = QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved");
const QString kC16 =
    QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=16,channel-mask=(bitmask)0x0,layout=interleaved");

// Builds the main path from the mixer to the sink. The mixTee text lands between the loudness
// meter and the output delay, so it must be empty or end in a link mark. The arg() call binds to
// the last literal alone, so only that literal's %1 is replaced.
QString programHead(const QString& mixTee, int mainDelayMs)
{
    return QStringLiteral("audiomixer name=program-audio-mixer force-live=true ignore-inactive-pads=true ! audioconvert ! "
                          "audioresample ! ")
        + kC2
        + QStringLiteral(" ! plovisaudiodelay name=program-audio-delay ! volume name=program-audio-volume ! "
                         "plovisaudiolimiter name=program-audio-limiter ! level name=program-audio-level "
                         "post-messages=true interval=5000000 ! plovisloudness name=program-audio-loudness ! ")
        + mixTee
        + QStringLiteral("plovischannelmap name=program-io-delay pad-mode=true out-channels=2 delay-ms=%1 ! "
                         "plovisdriftfollow name=program-audio-follow ! pulsesink name=program-audio-output ")
              .arg(mainDelayMs);
}

// Deck A's branch as written out; deck B's is the same text with its own names.
QString deckA(const QString& gains, const QString& matrix, bool multichannel)
{
    // The trim comes before the bus level, so the bus meter shows the signal with the input gains
    // applied. That meter posts every 50 ms, the item meter further down every 5 ms.
    QString text = QStringLiteral("plovisaudiosrc name=deck-a-audio-source channel=deck-a-audio channels=16 "
                                  "buffer-time=200000000 latency-time=10000000 ! ")
        + kC16 + QStringLiteral(" ! plovischannelmap name=deck-a-master-trim pad-mode=true out-channels=16 input-gains=\"")
        + gains + QStringLiteral("\" ! level name=deck-a-bus-level post-messages=true interval=50000000 ! ");
    // With extra outputs the bus is split here, and the fold-down becomes the first branch of the
    // tee. The second branch is added at the end of the text, where it picks the tee up by name.
    if (multichannel)
        text += QStringLiteral("tee name=deck-a-bus-tee ! ") + kQ;
    // The quotes keep the matrix one property value; an empty matrix still leaves matrix="" in the
    // text. The take volume starts at 0.0, so a deck stays silent until its gate is opened.
    text += QStringLiteral("plovischannelmap name=deck-a-downmix out-channels=2 matrix=\"") + matrix
        + QStringLiteral("\" ! ") + kC2
        + QStringLiteral(" ! plovisaudiodelay name=deck-a-item-delay ! level name=deck-a-item-audio-level "
                         "post-messages=true interval=5000000 ! plovisloudness name=deck-a-item-loudness ! volume "
                         "name=deck-a-take-volume volume=0.0 ! program-audio-mixer. ");
    // A name followed by a dot refers to an element instead of creating one. The mixer named here
    // appears later in the full text, which works because the GStreamer parser links references by
    // name after reading the whole description.
    if (multichannel)
        text += QStringLiteral("deck-a-bus-tee. ! ") + kQ
            + QStringLiteral("plovisaudiodelay name=deck-a-item-delay-mc ! volume name=deck-a-take-volume-mc "
                             "volume=0.0 ! program-mc-mixer. ");
    return text;
}

QString bothDecks(const QString& gains, const QString& matrix, bool multichannel)
{
    const QString a = deckA(gains, matrix, multichannel);
    // QString::replace changes the string in place, so deck B starts as a copy. The source's
    // channel name is renamed too, and the gains and matrix pass through unchanged because they
    // hold only digits and separators.
    QString b = a;
    b.replace(QStringLiteral("deck-a"), QStringLiteral("deck-b"));
    return a + b;
}

const QString kUnityGains = QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
// Each entry is input:output:gain, counted from 1. Odd inputs go to output 1 and even ones to
// output 2, so 3:1:1 puts channel 3 on the left at full gain.
const QString kFoldDown =
    QStringLiteral("1:1:1;2:2:1;3:1:1;4:2:1;5:1:1;6:2:1;7:1:1;8:2:1;9:1:1;10:2:1;11:1:1;12:2:1;13:1:1;14:2:1;15:1:1;16:2:1");

// Head of the 16-channel path. It ends in a tee with no link mark after it, because each extra
// output attaches itself through program-mc-tee.
const QString kMcHead = QStringLiteral("audiomixer name=program-mc-mixer force-live=true ignore-inactive-pads=true ! ") + kC16
    + QStringLiteral(" ! plovisaudiodelay name=program-mc-delay ! volume name=program-mc-volume ! tee name=program-mc-tee ");

// Output 1 disabled, output 2 a 4-channel device with a mix branch, output 3 NDI.
plovis::AudioRoutingConfig multichannelRouting()
{
    plovis::AudioRoutingConfig routing;
    routing.multichannel = true;
    // Cleared first so that the two cells set next are the only ones: [0][0] = 1 and [1][1] = 0.5
    // become 1:1:1;2:2:0.5.
    routing.mainMatrix = AudioChannelMatrix{};
    routing.mainMatrix[0][0] = 1.0f;
    routing.mainMatrix[1][1] = 0.5f;
    routing.mainDelayMs = 40;
    // Tenths of a decibel. -600 is -60 dB and is expected as a gain of plain 0, not 0.001; 60 is
    // +6 dB, which is 10^(6/20) = 1.99526.
    routing.masterTrimTenthsDb[0] = -600;
    routing.masterTrimTenthsDb[1] = 60;
    AudioRoutingOutput disabled;
    disabled.deviceId = QStringLiteral("dev-1");
    disabled.enabled = false;
    // The disabled output has a route of its own, so its enabled flag is what keeps it out of the
    // expected text.
    disabled.deckMatrix[0][0] = 1.0f;
    AudioRoutingOutput device;
    device.deviceId = QStringLiteral("dev-2");
    device.channels = 4;
    device.delayMs = 25;
    // Rows are inputs and columns outputs, counted from 0 here and from 1 in the text: [2][0]
    // becomes 3:1:1, and the mix cell [0][2] becomes 1:3:1.
    device.deckMatrix[2][0] = 1.0f;
    device.deckMatrix[3][1] = 1.0f;
    device.mixMatrix[0][2] = 1.0f;
    device.mixMatrix[1][3] = 1.0f;
    AudioRoutingOutput ndi;
    // Channels, delay and mix matrix keep their defaults, which the expected text shows as 2
    // channels, 0 ms and no branch from the mix tee.
    ndi.deviceId = kNdiAudioDeviceId;
    ndi.deckMatrix[0][0] = 1.0f;
    routing.outputs = {disabled, device, ndi};
    return routing;
}

const QString kMcGains = QStringLiteral("0,1.99526,1,1,1,1,1,1,1,1,1,1,1,1,1,1");
const QString kMcMatrix = QStringLiteral("1:1:1;2:2:0.5");

// Second in the routing but named io-1, because numbers count the enabled outputs. The deck branch
// and the mix branch meet in the output's own mixer, and the delay behind it therefore shifts both
// alike.
const QString kDeviceOutputAsIo1 =
    QStringLiteral("audiomixer name=io-1-mixer force-live=true ignore-inactive-pads=true ! "
                   "audio/x-raw,format=F32LE,rate=48000,channels=4,channel-mask=(bitmask)0x0,layout=interleaved ! "
                   "plovischannelmap name=io-1-delay pad-mode=true out-channels=4 delay-ms=25 ! plovisdriftfollow "
                   "name=io-1-follow ! audioconvert ! audioresample ! pulsesink name=io-1-output program-mc-tee. ! ")
    + kQ + QStringLiteral("plovischannelmap name=io-1-deck out-channels=4 matrix=\"3:1:1;4:2:1\" ! io-1-mixer. program-mix-tee. ! ")
    + kQ + QStringLiteral("plovischannelmap name=io-1-mix out-channels=4 matrix=\"1:3:1;2:4:1\" ! io-1-mixer. ");

// Has no drift follower and ends in a fakesink. sync=true makes that sink keep to the clock like a
// real device, and async=false keeps a state change from waiting for its first buffer.
const QString kNdiOutputAsIo2 =
    QStringLiteral("audiomixer name=io-2-mixer force-live=true ignore-inactive-pads=true ! ") + kC2
    + QStringLiteral(" ! plovischannelmap name=io-2-delay pad-mode=true out-channels=2 delay-ms=0 ! audioconvert ! "
                     "audioresample ! ")
    + kC2 + QStringLiteral(" ! fakesink sync=true async=false name=io-2-output program-mc-tee. ! ") + kQ
    + QStringLiteral("plovischannelmap name=io-2-deck out-channels=2 matrix=\"1:1:1\" ! io-2-mixer. ");

} // namespace

// Compares mostly whole descriptions, so a changed property, element order or even a space in the
// built text fails here and the constants above have to change with it. The outputs are filtered
// first and then handed to the builder, which numbers what it is given.
class TestProgramAudioDescription : public QObject
{
    Q_OBJECT

private slots:
    void stereo()
    {
        const plovis::AudioRoutingConfig routing;
        const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(routing, true);
        QVERIFY(outputs.isEmpty());
        QCOMPARE(programAudioPipelineDescription(routing, outputs, "pulsesink"),
                 programHead(QString(), 0) + bothDecks(kUnityGains, kFoldDown, false));
    }

    void stereoIgnoresTheStoredMatrixAndOutputs()
    {
        // Outside multichannel mode the stored matrix and outputs play no part.
        plovis::AudioRoutingConfig routing = multichannelRouting();
        // Only the mode changes. The trims and the 40 ms main delay still apply, while the decks
        // go back to the fixed fold-down.
        routing.multichannel = false;
        const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(routing, true);
        QVERIFY(outputs.isEmpty());
        QCOMPARE(programAudioPipelineDescription(routing, outputs, "pulsesink"),
                 programHead(QString(), 40) + bothDecks(kMcGains, kFoldDown, false));
    }

    void multichannelWithTheFirstOutputDisabled()
    {
        const plovis::AudioRoutingConfig routing = multichannelRouting();
        const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(routing, true);
        QCOMPARE(outputs.size(), 2);
        QCOMPARE(outputs.at(0).deviceId, QStringLiteral("dev-2"));
        // The order matters for the comparison: main path, both decks, multichannel head, then the
        // outputs in routing order.
        QCOMPARE(programAudioPipelineDescription(routing, outputs, "pulsesink"),
                 programHead(QStringLiteral("tee name=program-mix-tee ! ") + kQ, 40)
                     + bothDecks(kMcGains, kMcMatrix, true) + kMcHead + kDeviceOutputAsIo1 + kNdiOutputAsIo2);
    }

    void ndiOutputsSwitchedOff()
    {
        plovis::AudioRoutingConfig routing = multichannelRouting();
        // The NDI output first: with NDI off the device output moves up to io-1.
        routing.outputs = {routing.outputs.at(2), routing.outputs.at(1)};
        const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(routing, false);
        QCOMPARE(outputs.size(), 1);
        // Reuses the io-1 text of the previous test, which shows that the place in the stored list
        // does not leak into the element names.
        QCOMPARE(programAudioPipelineDescription(routing, outputs, "pulsesink"),
                 programHead(QStringLiteral("tee name=program-mix-tee ! ") + kQ, 40)
                     + bothDecks(kMcGains, kMcMatrix, true) + kMcHead + kDeviceOutputAsIo1);
    }

    void multichannelWithoutEnabledOutputs()
    {
        // Same structure as stereo, but the decks fold down through the stored matrix; an
        // all-zero matrix gives an empty text.
        plovis::AudioRoutingConfig routing = multichannelRouting();
        for (AudioRoutingOutput& output : routing.outputs)
            output.enabled = false;
        routing.mainMatrix = AudioChannelMatrix{};
        const QList<AudioRoutingOutput> outputs = enabledAudioRoutingOutputs(routing, true);
        QVERIFY(outputs.isEmpty());
        // The multichannel flag is still set, yet no bus tee is expected: the extra structure
        // depends on the enabled outputs.
        QCOMPARE(programAudioPipelineDescription(routing, outputs, "pulsesink"),
                 programHead(QString(), 40) + bothDecks(kMcGains, QString(), false));
    }

    void outputWithoutMixMatrixHasNoMixTee()
    {
        plovis::AudioRoutingConfig routing = multichannelRouting();
        routing.outputs = {routing.outputs.at(2)};
        const QString text = programAudioPipelineDescription(routing, enabledAudioRoutingOutputs(routing, true), "pulsesink");
        QVERIFY(!text.contains(QStringLiteral("program-mix-tee")));
        QVERIFY(text.contains(QStringLiteral("name=io-1-deck")));
        // The space after the name is needed, because io-1-mixer is in the text and begins with
        // io-1-mix.
        QVERIFY(!text.contains(QStringLiteral("io-1-mix ")));
    }

    void extraOutputCaps_data()
    {
        // Rows 2 and 3 sit on either side of the point where the channel mask starts to appear; 1
        // and 16 cover the ends.
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("caps");
        QTest::newRow("1") << 1 << QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=1,layout=interleaved");
        QTest::newRow("2") << 2 << QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=2,layout=interleaved");
        QTest::newRow("3") << 3
                           << QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=3,channel-mask=(bitmask)0x0,"
                                             "layout=interleaved");
        QTest::newRow("16") << 16
                            << QStringLiteral("audio/x-raw,format=F32LE,rate=48000,channels=16,channel-mask=(bitmask)0x0,"
                                              "layout=interleaved");
    }

    void extraOutputCaps()
    {
        QFETCH(int, channels);
        QTEST(extraOutputCapsText(channels), "caps");
    }

    void factoryNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("plain");
        // The name is spliced into the description unquoted, so a space, link mark or quote in it
        // would be read as pipeline syntax. Capitals and an empty name are refused as well.
        QTest::newRow("pulsesink") << QByteArray("pulsesink") << true;
        QTest::newRow("test sink") << QByteArray("plovistestdevicesink") << true;
        QTest::newRow("with a property") << QByteArray("fakesink name=x") << false;
        QTest::newRow("a link") << QByteArray("fakesink!tee") << false;
        QTest::newRow("quote") << QByteArray("a\"b") << false;
        QTest::newRow("upper case") << QByteArray("PulseSink") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void factoryNames()
    {
        QFETCH(QByteArray, name);
        QTEST(isPlainElementFactoryName(name), "plain");
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramAudioDescription)
#include "tst_programaudiodescription.moc"
