// The extra output deck over real pipelines: a playbin source per file, the video output into a
// fake sink (screen "*none*") or the offscreen output window, and the sound output on a test
// device sink that can refuse devices or on a private sound server's devices.

#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/auxoutputdeck_p.h"

#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "support/privatepulseserver.h"
#include "support/testdevicesink.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <memory>

using plovis::AuxLoopRange;
using plovis::AuxOutputDeck;
using plovis::AuxOutputDeckPrivate;
using State = AuxOutputDeck::State;

namespace {

constexpr int kWaitMs = 20000;

AuxOutputConfig deckConfig(const QString& screen = QString::fromLatin1(kNoOutputScreen))
{
    AuxOutputConfig config;
    config.enabled = true;
    config.screen = screen;
    return config;
}

// An output whose deck sound plays on the device (empty: the default device).
AuxOutputConfig soundConfig(const QString& device)
{
    AuxOutputConfig config = deckConfig();
    config.audioEnabled = true;
    config.audioDeviceId = device;
    return config;
}

bool waitForState(AuxOutputDeck& deck, State state, int timeoutMs = kWaitMs)
{
    return QTest::qWaitFor([&] { return deck.state() == state; }, timeoutMs);
}

// Position once two readings 100 ms apart agree (after a seek has settled), -1 on time-out.
qint64 settledPosition(AuxOutputDeck& deck)
{
    qint64 last = -2;
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(100);
        const qint64 now = deck.positionMs();
        if (now >= 0 && now == last)
            return now;
        last = now;
    }
    return -1;
}

} // namespace

class TestAuxOutputDeck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void newDeckAnswersWithoutSource();
    void disabledDeckDoesNotLoad();
    void loadGoodFilePausesThenPlays();
    void loadBadFileEndsInError_data();
    void loadBadFileEndsInError();
    void oversizedPictureIsRefusedBeforeDecoding();
    void disguisedOversizedPictureIsRefusedByTheGuard();
    void preparedSourceStartsWithoutRebuild();
    void preparedSourceWithOtherLoopIsRebuilt();
    void stillShowsItsPictureWhateverItsStart_data();
    void stillShowsItsPictureWhateverItsStart();
    void loopRangeRepeatsWithoutEnding();
    void endOfFileEndsAndPlayRestarts();
    void startPastTheEndRestsAtTheEnd_data();
    void startPastTheEndRestsAtTheEnd();
    void holdPausesAndResumes();
    void pauseAndPlayAlwaysResume();
    void holdEndedByPauseAndSeek();
    void stepFramesMovesByFrames();
    void stopShowsBlackAndKeepsWindow();
    void destroyedDeckHidesItsWindowAtOnce();
    void missingScreenFailsAndKeepsSource();
    void ndiWithoutSinkFailsWithoutScreen();
    void keystoneEditingOpensOutputWithoutSource();
    void switchingDeckOffReleasesEverything();
    void pausedOutputKeepsSendingAndScalingKeepsPipelines();
    void fadeAndMuteSetTheVolume();
    void failedChosenDeviceFallsBackAndReturns();
    void failedChosenDeviceStaysSilentWithoutFallback();
    void onlyDeviceMessagesCountAsFailures_data();
    void onlyDeviceMessagesCountAsFailures();
    void outputLatencyIsMeasured();
    void latencyRequestsDuringAJobMergeIntoOneRerun();
    void soundServerDeviceFallsBackAndReturns();
    void soundPlaysOnTheDevicesFirstTwoChannels_data();
    void soundPlaysOnTheDevicesFirstTwoChannels();
    void outputWindowShowsThePictureOnX();

private:
    QString media(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QTranslator english;
};

void TestAuxOutputDeck::initTestCase()
{
    plovis::test::ensureGStreamer();
    QVERIFY(plovis::test::registerTestDeviceSink());
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
    QVERIFY(folder.isValid());
    QString error;
    plovis::test::MediaSpec clip;
    clip.durationMs = 4000;
    QVERIFY2(plovis::test::generateMediaFile(media("clip.mkv"), clip, &error), qPrintable(error));
    plovis::test::MediaSpec shortClip;
    shortClip.durationMs = 600;
    QVERIFY2(plovis::test::generateMediaFile(media("short.mkv"), shortClip, &error), qPrintable(error));
    plovis::test::MediaSpec card;
    card.kind = plovis::test::MediaSpec::Kind::StillImage;
    QVERIFY2(plovis::test::generateMediaFile(media("card.png"), card, &error), qPrintable(error));
    QFile garbage(media("garbage.mkv"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(64 * 1024, 'x'));
    garbage.close();
    plovis::setAuxAudioSinkFactoryForTesting("plovistestdevicesink");
}

void TestAuxOutputDeck::cleanup()
{
    plovis::test::setRefusedTestDevices({});
    plovis::setAuxAudioDeviceActiveCheckForTesting({});
    // Pipelines stop on their own threads; let them finish between tests.
    QVERIFY(QTest::qWaitFor([] { return plovis::auxOutputThreadsRunning() == 0; }, kWaitMs));
}

void TestAuxOutputDeck::cleanupTestCase()
{
    QVERIFY(QTest::qWaitFor([] { return plovis::auxOutputThreadsRunning() == 0; }, kWaitMs));
}

void TestAuxOutputDeck::newDeckAnswersWithoutSource()
{
    AuxOutputDeck deck(1);
    QCOMPARE(deck.index(), 1);
    QCOMPARE(deck.state(), State::Idle);
    QVERIFY(deck.sourcePath().isEmpty());
    QCOMPARE(deck.positionMs(), -1);
    QCOMPARE(deck.durationMs(), -1);
    QVERIFY(!deck.hasLoopRange());
    QVERIFY(deck.grabOutputDeckFrame().isNull());
    QVERIFY(!deck.videoWindow());
    QCOMPARE(deck.outputLatencyMs(), 0);
}

void TestAuxOutputDeck::disabledDeckDoesNotLoad()
{
    AuxOutputDeck deck(0);
    QSignalSpy changes(&deck, &AuxOutputDeck::stateChanged);
    AuxOutputConfig config = deckConfig();
    config.enabled = false;
    deck.configure(config);
    QVERIFY(!deck.load(media("clip.mkv"), true, 0, {}, {}));
    QCOMPARE(deck.state(), State::Idle);
    QVERIFY(changes.isEmpty());
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->video.videoOutput);
    deck.prepare(media("clip.mkv"), 0, {}, {});
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->prepared);
}

void TestAuxOutputDeck::loadGoodFilePausesThenPlays()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), false, 0, {}, {}));
    QCOMPARE(deck.state(), State::Loading);
    QCOMPARE(deck.sourcePath(), media("clip.mkv"));
    QVERIFY(waitForState(deck, State::Paused));
    QVERIFY(qAbs(deck.durationMs() - 4000) < 200);
    QCOMPARE(deck.positionMs(), 0);
    QVERIFY(QTest::qWaitFor([&] { return !deck.grabOutputDeckFrame().isNull(); }, kWaitMs));
    QCOMPARE(deck.grabOutputDeckFrame().size(), QSize(320, 180));

    deck.play();
    QCOMPARE(deck.state(), State::Playing);
    QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 300; }, kWaitMs));
    deck.pause();
    QCOMPARE(deck.state(), State::Paused);
}

void TestAuxOutputDeck::loadBadFileEndsInError_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not media") << QStringLiteral("garbage.mkv");
    QTest::newRow("missing") << QStringLiteral("missing.mkv");
}

void TestAuxOutputDeck::loadBadFileEndsInError()
{
    QFETCH(QString, name);
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media(name), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Error));
    QVERIFY(!deck.errorText().isEmpty());
    QCOMPARE(deck.sourcePath(), media(name));
    QCOMPARE(deck.positionMs(), -1);
    QVERIFY(deck.grabOutputDeckFrame().isNull());
    // The outputs survive a bad file: the next good one plays.
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(deck.errorText().isEmpty());
    QVERIFY(waitForState(deck, State::Playing));
}

void TestAuxOutputDeck::oversizedPictureIsRefusedBeforeDecoding()
{
    const QString picture = media(QStringLiteral("huge.png"));
    QVERIFY(plovis::test::writePictureWithStatedSize(picture, QStringLiteral("png"), 20000, 20000));
    const QString refusal = QStringLiteral(
        "The picture is too large to play (20000 x 20000 pixels; at most 16384 pixels a side and 64 megapixels).");
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    const plovis::test::PeakResidentGrowth growth;
    deck.prepare(picture, 0, {}, {});
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->prepared->failed);
    QVERIFY(!deck.load(picture, true, 0, {}, {}));
    QCOMPARE(deck.state(), State::Error);
    QCOMPARE(deck.errorText(), refusal);
    QVERIFY2(growth.bytes() < 200 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Playing));
}

// Behind an ID3 tag the picture is audio to the header check: the guard inside the extra
// output's source refuses it from what reaches the decoder.
void TestAuxOutputDeck::disguisedOversizedPictureIsRefusedByTheGuard()
{
    const QString picture = media(QStringLiteral("disguised.mp3"));
    {
        const QByteArray bytes = plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    const QString refusal = QStringLiteral(
        "The picture is too large to play (20000 x 20000 pixels; at most 16384 pixels a side and 64 megapixels).");
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    const plovis::test::PeakResidentGrowth growth;
    deck.load(picture, true, 0, {}, {});
    QVERIFY(waitForState(deck, State::Error));
    QCOMPARE(deck.errorText(), refusal);
    QVERIFY2(growth.bytes() < 200 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
}

void TestAuxOutputDeck::preparedSourceStartsWithoutRebuild()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("short.mkv"), false, 0, {}, {}));
    deck.prepare(media("clip.mkv"), 1000, {}, {});
    QVERIFY(QTest::qWaitFor([&] { return deck.isPreparedReady(media("clip.mkv"), {}); }, kWaitMs));
    QVERIFY(!deck.isPreparedReady(media("clip.mkv"), {500, 1500}));
    QVERIFY(waitForState(deck, State::Paused));
    const auto prepared = AuxOutputDeckPrivate::of(&deck)->prepared;

    QSignalSpy changes(&deck, &AuxOutputDeck::stateChanged);
    QVERIFY(deck.load(media("clip.mkv"), true, 1020, {}, {}));
    QCOMPARE(deck.state(), State::Playing);
    QCOMPARE(changes.size(), 1);  // straight to Playing, no Loading
    QCOMPARE(AuxOutputDeckPrivate::of(&deck)->current, prepared);
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->prepared);
    QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 1100; }, kWaitMs));
}

// A still's one picture stands at 0: a start past it (the follow's lead, given while the clip's
// media type was not yet known) must not seek it away, whether the deck took it prepared before
// its bus was read, prepared and ready, or built it at the load.
void TestAuxOutputDeck::stillShowsItsPictureWhateverItsStart_data()
{
    QTest::addColumn<qint64>("preparedAtMs");  // -1: nothing prepared
    QTest::addColumn<bool>("preparedReady");
    QTest::addColumn<qint64>("loadedAtMs");
    QTest::newRow("prepared at 0, taken early") << qint64(0) << false << qint64(0);
    QTest::newRow("prepared with a lead, loaded at 0") << qint64(60) << false << qint64(0);
    QTest::newRow("prepared and loaded with a lead, taken early") << qint64(60) << false << qint64(60);
    QTest::newRow("prepared and loaded with a lead, ready") << qint64(60) << true << qint64(60);
    QTest::newRow("prepared at 0, loaded with a lead") << qint64(0) << true << qint64(200);
    QTest::newRow("loaded with a lead") << qint64(-1) << false << qint64(60);
}

void TestAuxOutputDeck::stillShowsItsPictureWhateverItsStart()
{
    QFETCH(qint64, preparedAtMs);
    QFETCH(bool, preparedReady);
    QFETCH(qint64, loadedAtMs);
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    auto* d = AuxOutputDeckPrivate::of(&deck);
    if (preparedAtMs >= 0) {
        deck.prepare(media("card.png"), preparedAtMs, {}, {});
        QVERIFY(d->prepared);
        if (preparedReady) {
            QVERIFY(QTest::qWaitFor([&] { return deck.isPreparedReady(media("card.png"), {}); }, kWaitMs));
        } else {
            // The picture has prerolled, but the deck has not read its bus yet.
            QElapsedTimer timer;
            timer.start();
            for (;;) {
                {
                    std::lock_guard lock(d->prepared->prerollLock);
                    if (d->prepared->preroll)
                        break;
                }
                QVERIFY(timer.elapsed() < kWaitMs);
                QThread::msleep(5);
            }
            QVERIFY(!d->prepared->ready);
        }
    }
    QVERIFY(deck.load(media("card.png"), true, loadedAtMs, {}, {}));
    QVERIFY(QTest::qWaitFor([&] { return deck.state() == State::Ended || deck.state() == State::Error; }, kWaitMs));
    QCOMPARE(deck.state(), State::Ended);
    // The monitors' picture and the outputs' last picture.
    QVERIFY(QTest::qWaitFor([&] { return !deck.grabOutputDeckFrame().isNull(); }, 2000));
    QCOMPARE(deck.grabOutputDeckFrame().size(), QSize(320, 180));
    std::lock_guard lock(d->link->lock);
    QVERIFY(d->link->lastVideoBuffer);
}

void TestAuxOutputDeck::preparedSourceWithOtherLoopIsRebuilt()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    deck.prepare(media("clip.mkv"), 0, {}, {});
    QVERIFY(QTest::qWaitFor([&] { return deck.isPreparedReady(media("clip.mkv"), {5000, 1000}); }, kWaitMs));
    const auto prepared = AuxOutputDeckPrivate::of(&deck)->prepared;
    QVERIFY(deck.load(media("clip.mkv"), false, 0, {500, 1500}, {}));
    QCOMPARE(deck.state(), State::Loading);
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->current != prepared);
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->prepared);
    QVERIFY(!prepared->playbin);  // released
    QVERIFY(deck.hasLoopRange());
    QVERIFY(waitForState(deck, State::Paused));
    QCOMPARE(settledPosition(deck), 500);
}

void TestAuxOutputDeck::loopRangeRepeatsWithoutEnding()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QSignalSpy ended(&deck, &AuxOutputDeck::ended);
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {500, 1200}, {}));
    QVERIFY(waitForState(deck, State::Playing));
    // Past two loop lengths the deck still plays inside its range.
    QTest::qWait(2500);
    QCOMPARE(deck.state(), State::Playing);
    QVERIFY(ended.isEmpty());
    const qint64 position = deck.positionMs();
    QVERIFY2(position >= 0 && position < 1300, qPrintable(QString::number(position)));
}

void TestAuxOutputDeck::endOfFileEndsAndPlayRestarts()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QSignalSpy ended(&deck, &AuxOutputDeck::ended);
    QVERIFY(deck.load(media("short.mkv"), true, 0, {}, {}));
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(deck.state(), State::Ended);
    deck.play();
    QCOMPARE(deck.state(), State::Playing);
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(ended.size(), 2);
}

void TestAuxOutputDeck::startPastTheEndRestsAtTheEnd_data()
{
    QTest::addColumn<qint64>("startMs");
    QTest::newRow("past the end") << qint64(10000);
    // About 584 years: in nanoseconds it wraps around 64 bits to 1.5 s into the clip, which
    // must not play.
    QTest::newRow("beyond 64-bit nanoseconds") << qint64(18446744073709) + 1500;
}

void TestAuxOutputDeck::startPastTheEndRestsAtTheEnd()
{
    QFETCH(qint64, startMs);
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), false, startMs, {}, {}));
    QVERIFY(waitForState(deck, State::Paused));
    const qint64 position = settledPosition(deck);
    QVERIFY2(position >= deck.durationMs() - 100, qPrintable(QString::number(position)));
}

void TestAuxOutputDeck::holdPausesAndResumes()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Playing));
    QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 100; }, kWaitMs));

    deck.holdFor(0);
    QCOMPARE(AuxOutputDeckPrivate::of(&deck)->holdGeneration, quint64(0));
    // On a loaded machine the settle may outlast the hold's window; the round is then tried
    // again, and the test fails when no round could look inside the window.
    bool playIgnored = false, positionHeld = false;
    for (int round = 0; round < 5 && !(playIgnored && positionHeld); ++round) {
        if (round > 0) {  // the 4 s clip from its start again, so the round cannot run into its end
            QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
            QVERIFY(waitForState(deck, State::Playing));
            QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 100; }, kWaitMs));
        }
        deck.holdFor(600);
        QCOMPARE(deck.state(), State::Playing);
        QVERIFY(AuxOutputDeckPrivate::of(&deck)->holdGeneration != 0);
        // A second hold replaces the first; only it resumes.
        deck.holdFor(1500);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        const qint64 held = settledPosition(deck);
        QVERIFY(held > 0);
        if (sinceSecond.elapsed() < 1000) {
            deck.play();  // ignored during a hold
            QVERIFY(AuxOutputDeckPrivate::of(&deck)->holdGeneration != 0);
            playIgnored = true;
        }
        QVERIFY(QTest::qWaitFor([&] { return sinceSecond.elapsed() >= 800; }, kWaitMs));
        if (sinceSecond.elapsed() < 1300) {
            QVERIFY(AuxOutputDeckPrivate::of(&deck)->holdGeneration != 0);
            QVERIFY(qAbs(deck.positionMs() - held) <= 10);
            positionHeld = true;
        }
        QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > held + 100; }, kWaitMs));
        QCOMPARE(deck.state(), State::Playing);
        QCOMPARE(AuxOutputDeckPrivate::of(&deck)->holdGeneration, quint64(0));
    }
    QVERIFY2(playIgnored && positionHeld, "no round settled inside the hold's window");
}

void TestAuxOutputDeck::pauseAndPlayAlwaysResume()
{
    // Each pause must preroll again; a sink that could not left the source stuck in PAUSED.
    // Pausing soon after the start was where it happened.
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    for (int cycle = 0; cycle < 6; ++cycle) {
        QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
        QVERIFY(waitForState(deck, State::Playing));
        QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 100; }, kWaitMs));
        deck.pause();
        const qint64 paused = settledPosition(deck);
        deck.play();
        QVERIFY2(QTest::qWaitFor([&] { return deck.positionMs() > paused + 100; }, kWaitMs),
                 qPrintable(QStringLiteral("cycle %1 stuck at %2").arg(cycle).arg(deck.positionMs())));
        QVERIFY(!deck.grabOutputDeckFrame().isNull());
    }
}

void TestAuxOutputDeck::holdEndedByPauseAndSeek()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Playing));

    deck.holdFor(3000);
    deck.seek(1000);  // ends the hold at once
    QCOMPARE(AuxOutputDeckPrivate::of(&deck)->holdGeneration, quint64(0));
    QVERIFY(QTest::qWaitFor([&] { return deck.positionMs() > 1100; }, kWaitMs));

    deck.holdFor(300);
    deck.pause();
    QCOMPARE(deck.state(), State::Paused);
    const qint64 paused = settledPosition(deck);
    QTest::qWait(600);  // the hold's end must not resume a paused deck
    QCOMPARE(deck.state(), State::Paused);
    QVERIFY(qAbs(deck.positionMs() - paused) <= 10);
}

void TestAuxOutputDeck::stepFramesMovesByFrames()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), false, 1000, {}, {}));
    QVERIFY(waitForState(deck, State::Paused));
    QCOMPARE(settledPosition(deck), 1000);
    deck.stepFrames(1);  // 25 fps: 40 ms
    QCOMPARE(settledPosition(deck), 1040);
    deck.stepFrames(-100);
    QCOMPARE(settledPosition(deck), 0);
    deck.play();
    deck.stepFrames(1);  // a playing deck pauses first
    QCOMPARE(deck.state(), State::Paused);
}

void TestAuxOutputDeck::stopShowsBlackAndKeepsWindow()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    AuxOutputDeck deck(1);
    deck.configure(deckConfig(screen->name()));
    QVERIFY(deck.videoWindow());
    QCOMPARE(deck.videoWindow()->objectName(), QStringLiteral("auxOutputWindow3"));
    QCOMPARE(deck.videoWindow()->windowTitle(), QStringLiteral("Orvane Output 3"));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Playing));
    QVERIFY(deck.videoWindow()->isVisible());
    QCOMPARE(deck.videoWindow()->geometry(), screen->geometry());

    deck.stop();
    QCOMPARE(deck.state(), State::Idle);
    QVERIFY(deck.sourcePath().isEmpty());
    QCOMPARE(deck.positionMs(), -1);
    QVERIFY(deck.grabOutputDeckFrame().isNull());
    QVERIFY(deck.videoWindow()->isVisible());
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->video.videoOutput);
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->video.keystoneShader->uniforms().blank);
}

// Its deletion is deferred, and after the event loop has ended it never comes: a deck destroyed
// then must not leave its full-screen window over the screen.
void TestAuxOutputDeck::destroyedDeckHidesItsWindowAtOnce()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    auto deck = std::make_unique<AuxOutputDeck>(0);
    deck->configure(deckConfig(screen->name()));
    QPointer<QWidget> window = deck->videoWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    deck.reset();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(!window);
}

void TestAuxOutputDeck::missingScreenFailsAndKeepsSource()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), false, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Paused));

    plovis::test::LogCapture log;
    // The old output is still stopping: the deck retries until it is gone, then fails.
    deck.configure(deckConfig(QStringLiteral("Unplugged monitor")));
    QVERIFY(waitForState(deck, State::Error));
    QVERIFY(log.contains(QStringLiteral("screen not found")));
    QVERIFY(!deck.load(media("short.mkv"), true, 0, {}, {}));
    QCOMPARE(deck.state(), State::Error);
    QCOMPARE(deck.errorText(), QStringLiteral("The selected monitor is not connected."));
    QCOMPARE(deck.sourcePath(), media("clip.mkv"));
    QVERIFY(deck.videoWindow());
    QVERIFY(!deck.videoWindow()->isVisible());
}

void TestAuxOutputDeck::ndiWithoutSinkFailsWithoutScreen()
{
    if (GstElementFactory* factory = gst_element_factory_find("ndisink")) {
        gst_object_unref(factory);
        QSKIP("an NDI sink is installed");
    }
    AuxOutputDeck deck(0);
    AuxOutputConfig config = deckConfig();
    config.ndiName = QStringLiteral("Studio");
    deck.configure(config);
    QVERIFY(!deck.load(media("clip.mkv"), true, 0, {}, {}));
    QCOMPARE(deck.state(), State::Error);
    QCOMPARE(deck.errorText(), QStringLiteral("NDI sink not available (GStreamer NDI plugin / NDI runtime)."));

    // With a screen the window runs alone.
    config.screen = QGuiApplication::primaryScreen()->name();
    deck.configure(config);
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Playing));
}

void TestAuxOutputDeck::keystoneEditingOpensOutputWithoutSource()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->video.videoOutput);
    deck.setKeystoneEditing(true, false);
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->video.videoOutput);
    const plovis::AuxKeystoneUniforms u = AuxOutputDeckPrivate::of(&deck)->video.keystoneShader->uniforms();
    QVERIFY(u.hatch);
    QVERIFY(!u.blank);
    deck.setKeystoneEditing(false, false);
    QVERIFY(AuxOutputDeckPrivate::of(&deck)->video.keystoneShader->uniforms().blank);
}

void TestAuxOutputDeck::switchingDeckOffReleasesEverything()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    deck.prepare(media("short.mkv"), 0, {}, {});
    QVERIFY(waitForState(deck, State::Playing));
    AuxOutputConfig off = deckConfig();
    off.enabled = false;
    deck.configure(off);
    QCOMPARE(deck.state(), State::Idle);
    QVERIFY(deck.sourcePath().isEmpty());
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->prepared);
    QVERIFY(!AuxOutputDeckPrivate::of(&deck)->video.videoOutput);
}

void TestAuxOutputDeck::pausedOutputKeepsSendingAndScalingKeepsPipelines()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    QVERIFY(deck.load(media("clip.mkv"), false, 0, {}, {}));
    QVERIFY(waitForState(deck, State::Paused));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(QTest::qWaitFor([&] { return GST_CLOCK_TIME_IS_VALID(p->link->lastVideoPts); }, kWaitMs));

    // Nothing new from a paused source: the last picture is sent again about every 500 ms.
    const qint64 pushed = p->link->lastVideoPushMs;
    QVERIFY(QTest::qWaitFor([&] { return p->link->lastVideoPushMs > pushed + 400; }, kWaitMs));
    // The same picture twice at once still gets rising time stamps.
    p->video.refreshOutputFrame();
    const GstClockTime first = p->link->lastVideoPts;
    p->video.refreshOutputFrame();
    QVERIFY(p->link->lastVideoPts >= first + GST_MSECOND);

    GstElement* output = p->video.videoOutput;
    AuxOutputConfig fit = deckConfig();
    fit.scaling = AuxOutputConfig::Scaling::Fit;
    fit.keystone.corners[0] = QPointF(0.1, 0.1);
    deck.configure(fit);
    QCOMPARE(p->video.videoOutput, output);
    QCOMPARE(deck.state(), State::Paused);
}

void TestAuxOutputDeck::fadeAndMuteSetTheVolume()
{
    AuxOutputDeck deck(0);
    deck.configure(soundConfig(QString()));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(p->sound.audioOutput);
    QVERIFY(p->sound.volumeElement);
    const auto volume = [&] {
        double value = -1;
        g_object_get(p->sound.volumeElement, "volume", &value, nullptr);
        return value;
    };
    deck.setFadeLevel(0.25);
    QCOMPARE(volume(), 0.75);
    deck.setFadeLevel(0.2505);  // below the step
    QCOMPARE(p->fadeLevel, 0.25);
    deck.setAudioMuted(true);
    QCOMPARE(volume(), 0.0);
    deck.setFadeLevel(1.5);
    QCOMPARE(p->fadeLevel, 1.0);
    QCOMPARE(volume(), 0.0);
    deck.setAudioMuted(false);
    QCOMPARE(volume(), 0.0);
    deck.setFadeLevel(0.0);
    QCOMPARE(volume(), 1.0);
    deck.setBlack(true);
    gboolean mute = FALSE;
    g_object_get(p->sound.volumeElement, "mute", &mute, nullptr);
    QVERIFY(mute);
    deck.stop();
    g_object_get(p->sound.volumeElement, "mute", &mute, nullptr);
    QVERIFY(!mute);
}

void TestAuxOutputDeck::failedChosenDeviceFallsBackAndReturns()
{
    plovis::test::setRefusedTestDevices({QStringLiteral("desk")});
    plovis::test::clearOpenedTestDevices();
    plovis::setAuxAudioDeviceActiveCheckForTesting([](const QString&) { return false; });
    plovis::test::LogCapture log;
    AuxOutputDeck deck(0);
    deck.configure(soundConfig(QStringLiteral("de\"sk")));  // quotes are dropped
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("audio reopened on the default device")); },
                            kWaitMs));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(p->sound.onDefaultDevice);
    QVERIFY(QTest::qWaitFor([] { return plovis::test::openedTestDevices().contains(QString()); }, kWaitMs));
    QVERIFY(p->sound.deviceCheckTimer->isActive());
    QVERIFY(deck.state() != State::Error);
    // A failure right after the reopen is not answered again.
    p->sound.handleAudioDeviceFailure(QStringLiteral("lost again"));
    QVERIFY(!p->sound.audioReopenPending);
    QVERIFY(!p->sound.audioSilenced);

    plovis::test::setRefusedTestDevices({});
    plovis::setAuxAudioDeviceActiveCheckForTesting([](const QString& id) { return id == QLatin1String("desk"); });
    QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("(was on the default device)")); }, kWaitMs));
    QVERIFY(!p->sound.onDefaultDevice);
    QVERIFY(QTest::qWaitFor([] { return plovis::test::openedTestDevices().contains(QStringLiteral("desk")); },
                            kWaitMs));
}

void TestAuxOutputDeck::failedChosenDeviceStaysSilentWithoutFallback()
{
    plovis::test::setRefusedTestDevices({QStringLiteral("desk")});
    plovis::setAuxAudioDeviceActiveCheckForTesting([](const QString&) { return false; });
    plovis::test::LogCapture log;
    AuxOutputDeck deck(0);
    deck.followDefaultCheck = [] { return false; };
    deck.configure(soundConfig(QStringLiteral("desk")));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(QTest::qWaitFor([&] { return p->sound.audioSilenced; }, kWaitMs));
    QTest::qWait(1500);
    QVERIFY(!log.contains(QStringLiteral("audio reopened on the default device")));
    QVERIFY(p->sound.deviceCheckTimer->isActive());

    plovis::test::setRefusedTestDevices({});
    plovis::setAuxAudioDeviceActiveCheckForTesting([](const QString&) { return true; });
    QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("(was silent)")); }, kWaitMs));
    QVERIFY(!p->sound.audioSilenced);
}

void TestAuxOutputDeck::onlyDeviceMessagesCountAsFailures_data()
{
    QTest::addColumn<bool>("fromSink");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("domain");  // 0 core, 1 resource
    QTest::addColumn<bool>("failure");
    // The latency job may set a latency below the one the sink reports once connected (a sound
    // server with a long buffer); the pipeline warns and the next job mends it.
    QTest::newRow("pipeline's latency warning") << false << false << 0 << false;
    QTest::newRow("pipeline's clock error") << false << true << 0 << true;
    QTest::newRow("sink's clock warning") << true << false << 0 << true;
    QTest::newRow("sink's device warning") << true << false << 1 << true;
}

void TestAuxOutputDeck::onlyDeviceMessagesCountAsFailures()
{
    QFETCH(bool, fromSink);
    QFETCH(bool, error);
    QFETCH(int, domain);
    QFETCH(bool, failure);
    plovis::test::setRefusedTestDevices({});
    AuxOutputDeck deck(0);
    deck.configure(soundConfig(QStringLiteral("desk")));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(QTest::qWaitFor([&] { return p->sound.audioOutput && deck.outputLatencyMs() > 0; }, kWaitMs));
    QVERIFY(!p->sound.audioReopenPending && !p->sound.audioSilenced && !p->sound.onDefaultDevice);

    GstElement* sink = gst_bin_get_by_name(GST_BIN(p->sound.audioOutput), "aux-audio-sink");
    QVERIFY(sink);
    GstObject* source = fromSink ? GST_OBJECT(sink) : GST_OBJECT(p->sound.audioOutput);
    GError* gerror = domain == 0 ? g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_CLOCK, "clock")
                                 : g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, "gone");
    GstMessage* message = error ? gst_message_new_error(source, gerror, "test")
                                : gst_message_new_warning(source, gerror, "test");
    g_error_free(gerror);
    gst_element_post_message(fromSink ? sink : p->sound.audioOutput, message);
    gst_object_unref(sink);
    p->sound.pollAudioBus();
    QCOMPARE(p->sound.audioReopenPending, failure);
}

void TestAuxOutputDeck::outputLatencyIsMeasured()
{
    AuxOutputDeck deck(0);
    deck.configure(soundConfig(QString()));
    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    // Both outputs run with the same latency, the one the deck reports. A later measurement (a
    // pipeline may report a new latency while it settles) sets both again, so the check waits
    // for a moment without a running job.
    const auto settled = [&] {
        if (p->latency.latencyJob->running || !p->video.videoOutput || !p->sound.audioOutput || deck.outputLatencyMs() < 40)
            return false;
        const GstClockTime video = gst_pipeline_get_latency(GST_PIPELINE(p->video.videoOutput));
        return video == gst_pipeline_get_latency(GST_PIPELINE(p->sound.audioOutput))
            && qint64(video / GST_MSECOND) == deck.outputLatencyMs();
    };
    QVERIFY(QTest::qWaitFor(settled, kWaitMs));
}

void TestAuxOutputDeck::latencyRequestsDuringAJobMergeIntoOneRerun()
{
    AuxOutputDeck deck(0);
    deck.configure(deckConfig());
    deck.setKeystoneEditing(true, false);
    AuxOutputDeckPrivate* p = AuxOutputDeckPrivate::of(&deck);
    QVERIFY(p->video.videoOutput);
    QVERIFY(QTest::qWaitFor([&] { return deck.outputLatencyMs() > 0 && !p->latency.latencyJob->running; }, kWaitMs));

    // As if a job were running: requests only mark one more run.
    p->latency.latencyJob->running = true;
    p->latency.requestLatencyUpdate(false);
    QVERIFY(p->latency.latencyJob->again);
    QVERIFY(!p->latency.latencyJob->recalculate);
    p->latency.requestLatencyUpdate(true);
    p->latency.requestLatencyUpdate(false);
    QVERIFY(p->latency.latencyJob->recalculate);
    // The running job finishes: exactly one rerun starts, with the flags taken.
    p->latency.latencyJob->running = false;
    p->latency.finishLatencyJob(GST_CLOCK_TIME_NONE, nullptr);
    QVERIFY(p->latency.latencyJob->running);
    QVERIFY(!p->latency.latencyJob->again);
    QVERIFY(!p->latency.latencyJob->recalculate);
    QVERIFY(QTest::qWaitFor([&] { return !p->latency.latencyJob->running; }, kWaitMs));
    QVERIFY(!p->latency.latencyJob->again);
}

namespace {

// The index of the sound server's sink of that name, -1 when there is none.
int sinkIndex(const plovis::test::PrivatePulseServer& server, const QString& name)
{
    const QList<QByteArray> lines = server.pactl({QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")}).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1 && fields.at(1) == name.toUtf8())
            return fields.at(0).toInt();
    }
    return -1;
}

// The sinks the server's playback streams play on.
QList<int> streamSinks(const plovis::test::PrivatePulseServer& server)
{
    QList<int> sinks;
    const QList<QByteArray> lines =
        server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs"), QStringLiteral("short")}).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1)
            sinks << fields.at(1).toInt();
    }
    return sinks;
}

// While it lives, the outputs play through the sound server's sinks (started by the caller)
// in place of the test sink.
class SoundServerSinks
{
public:
    explicit SoundServerSinks(plovis::test::PrivatePulseServer& server)
    {
        server.exportToEnvironment();
        plovis::setAuxAudioSinkFactoryForTesting({});
    }
    ~SoundServerSinks()
    {
        plovis::setAuxAudioSinkFactoryForTesting("plovistestdevicesink");
        qunsetenv("PULSE_SERVER");
    }
    SoundServerSinks(const SoundServerSinks&) = delete;
    SoundServerSinks& operator=(const SoundServerSinks&) = delete;
};

} // namespace

void TestAuxOutputDeck::soundServerDeviceFallsBackAndReturns()
{
    plovis::test::PrivatePulseServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const SoundServerSinks sinks(server);
    const QString chosen = QStringLiteral("orvane_null_c");
    plovis::test::LogCapture log;
    {
        AuxOutputDeck deck(0);
        deck.configure(soundConfig(chosen));  // not there yet
        QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("audio reopened on the default device")); },
                                kWaitMs));
        const int defaultSink = sinkIndex(server, QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA));
        QVERIFY(QTest::qWaitFor([&] { return streamSinks(server) == QList<int>{defaultSink}; }, kWaitMs));

        QVERIFY(!server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                               QStringLiteral("sink_name=%1").arg(chosen)})
                     .isNull());
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("(was on the default device)")); }, kWaitMs));
        const int chosenSink = sinkIndex(server, chosen);
        QVERIFY(chosenSink >= 0);
        QVERIFY(QTest::qWaitFor([&] { return streamSinks(server) == QList<int>{chosenSink}; }, kWaitMs));
        QVERIFY(deck.state() != State::Error);

        // Unplugged while it plays: the server moves the stream to its default device by itself,
        // which must count as the loss it is, so that the output comes back once it returns.
        const auto count = [&](const char* fragment) { return log.matching(QString::fromLatin1(fragment)).size(); };
        QCOMPARE(count("audio reopened on the default device"), 1);
        QTest::qWait(5500);  // a failure within 5 s of the reopen on the default device is ignored
        QString module;
        for (const QByteArray& line :
             server.pactl({QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")}).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 2 && fields.at(2).trimmed() == QStringLiteral("sink_name=%1").arg(chosen).toUtf8())
                module = QString::fromUtf8(fields.at(0));
        }
        QVERIFY(!module.isEmpty());
        QVERIFY(!server.pactl({QStringLiteral("unload-module"), module}).isNull());
        QVERIFY(QTest::qWaitFor([&] { return count("audio reopened on the default device") == 2; }, kWaitMs));
        QVERIFY(!server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                               QStringLiteral("sink_name=%1").arg(chosen)})
                     .isNull());
        QVERIFY(QTest::qWaitFor([&] { return count("(was on the default device)") == 2; }, kWaitMs));
        const int backSink = sinkIndex(server, chosen);
        QVERIFY(QTest::qWaitFor([&] { return streamSinks(server) == QList<int>{backSink}; }, kWaitMs));
        QVERIFY(deck.state() != State::Error);
    }
    QVERIFY(QTest::qWaitFor([] { return plovis::auxOutputThreadsRunning() == 0; }, kWaitMs));
}

void TestAuxOutputDeck::soundPlaysOnTheDevicesFirstTwoChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("speakers");
    QTest::newRow("stereo speakers") << 2 << true;
    QTest::newRow("2 channels without speaker positions") << 2 << false;
    QTest::newRow("8 channels without speaker positions") << 8 << false;
}

// The server connects nothing of a stereo stream to a device whose channels are not speakers
// (aux0, aux1, ...): the clip's sound must reach its channels 1 and 2 by number all the same.
void TestAuxOutputDeck::soundPlaysOnTheDevicesFirstTwoChannels()
{
    QFETCH(int, channels);
    QFETCH(bool, speakers);
    plovis::test::PrivatePulseServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const SoundServerSinks sinks(server);
    QStringList map;
    for (int channel = 0; channel < channels; ++channel)
        map << (speakers ? QStringList{QStringLiteral("front-left"), QStringLiteral("front-right")}.at(channel)
                         : QStringLiteral("aux%1").arg(channel));
    const QString device = QStringLiteral("orvane_null_device");
    QVERIFY(!server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                           QStringLiteral("sink_name=") + device, QStringLiteral("format=float32le"),
                           QStringLiteral("rate=48000"), QStringLiteral("channels=%1").arg(channels),
                           QStringLiteral("channel_map=") + map.join(QLatin1Char(','))})
                 .isNull());
    plovis::test::PulseMonitorRecorder recorder(server);
    QVERIFY2(recorder.start(device, &error, channels), qPrintable(error));
    const qsizetype frameBytes = channels * qsizetype(sizeof(float));
    // Where the sound on channel 1 begins, once two seconds of it are recorded.
    const auto toneFrom = [&](const QByteArray& recorded) -> qsizetype {
        for (qsizetype frame = 0; frame < recorded.size() / frameBytes; ++frame) {
            float sample = 0.0f;
            std::memcpy(&sample, recorded.constData() + frame * frameBytes, sizeof(float));
            if (std::fabs(sample) > 0.01f)
                return recorded.size() / frameBytes - frame >= 96000 ? frame : -1;
        }
        return -1;
    };
    QByteArray recorded;
    {
        AuxOutputDeck deck(0);
        deck.configure(soundConfig(device));
        QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
        QTest::qWaitFor([&] { return toneFrom(recorder.recordedSoFar()) >= 0; }, kWaitMs);
        recorded = recorder.stop();
        QVERIFY(deck.state() != State::Error);
    }
    const qsizetype from = toneFrom(recorded);
    QVERIFY2(from >= 0, "no sound on the device's channel 1");
    // A second from 0.75 s on: the output may still settle its latency right after the start.
    const QByteArray section = recorded.mid((from + 36000) * frameBytes, 48000 * frameBytes);
    const double expectedDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
    for (int channel = 0; channel < channels; ++channel) {
        const double level = plovis::test::rmsDbfs(section, channels, channel);
        const QString why = QStringLiteral("channel %1: %2 dBFS").arg(channel + 1).arg(level);
        if (channel < 2)
            QVERIFY2(std::fabs(level - expectedDb) <= 1.5, qPrintable(why));
        else
            QVERIFY2(level < -60.0, qPrintable(why));
    }
    QVERIFY(QTest::qWaitFor([] { return plovis::auxOutputThreadsRunning() == 0; }, kWaitMs));
}

// Under Xvfb the output window is a real X window that the surface sink draws into.
void TestAuxOutputDeck::outputWindowShowsThePictureOnX()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X display (xvfb-run)");
    QScreen* screen = QGuiApplication::primaryScreen();
    AuxOutputDeck deck(0);
    deck.configure(deckConfig(screen->name()));
    const auto grab = [&] { return screen->grabWindow(deck.videoWindow()->winId()).toImage(); };
    const auto litPixels = [](const QImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8)
                lit += qGray(image.pixel(x, y)) > 64 ? 1 : 0;
        return lit;
    };
    // The test picture with no source.
    deck.setKeystoneEditing(true, false);
    QVERIFY(QTest::qWaitFor([&] { return litPixels(grab()) > 0; }, kWaitMs));
    deck.setKeystoneEditing(false, false);
    QVERIFY(QTest::qWaitFor([&] { return litPixels(grab()) == 0; }, kWaitMs));  // idle: black

    QVERIFY(deck.load(media("clip.mkv"), true, 0, {}, {}));
    QVERIFY(QTest::qWaitFor([&] { return litPixels(grab()) > 100; }, kWaitMs));
    const QString shot = qEnvironmentVariable("ORVANE_AUX_OUTPUT_SHOT");
    if (!shot.isEmpty())
        grab().save(shot);
    deck.setBlack(true);
    QVERIFY(QTest::qWaitFor([&] { return litPixels(grab()) == 0; }, kWaitMs));
}

PLOVIS_TEST_MAIN(TestAuxOutputDeck)
#include "tst_auxoutputdeck.moc"
