// The dual-deck engine with generated media, headless (memory swap chains): CUE alternates the
// decks, TAKE while preparing is refused and succeeds once ready, OFF AIR codes, an end of
// stream never replaces a pending error, the transport (crossfade progress, play after the
// end, park and restore, rate refusals), the output controls' clamps, the DSK players (invalid
// points, a transparent PNG, a mix, the end of a clip, errors and a failed draw), the status
// line, and the shutdown: polled until confirmed, an unconfirmed one keeps the Impl alive, and
// one still under way when the backend goes is finished and freed afterwards.

#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "support/testmain.h"

#include "video/dskplayback.h"
#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"
#include "video/programgpuoutput.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"

#include "video/asyncpipelinestop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace plovis::platform;

namespace {

// Drives an engine through its public calls against generated clips and plain widgets that act as
// its two windows. A test makes a backend, cues, waits for Ready, takes, and then checks the
// returned codes, the status queries or the layer mix read back from the compositor. Errors and
// ends come in through reportGpuOutputError, so the cue and condition waits call it between turns
// of the event loop. The tests share the media written by initTestCase and the installed swap
// chain system, but not an engine. The 30 s below is the ceiling of a wait, not an expected
// duration.
constexpr int kWait = 30000;

// Sets only the path; In, Out and rate keep the defaults of DeckCueRequest, and a test that needs
// others changes the returned request.
DeckCueRequest cueOf(const QString& path)
{
    DeckCueRequest request;
    request.filePath = path;
    return request;
}

// True only for Ready. A Failed cue ends the wait at once instead of using up the 30 s, so false
// means either failure or timeout. The pending error is not taken here and stays for the caller to
// read.
bool waitForCue(DualDeckBackend& backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWait) {
        backend.reportGpuOutputError();  // the playout controller's poll
        const int status = backend.cueStatus();
        if (status == int(DeckCueState::Ready))
            return true;
        if (status == int(DeckCueState::Failed))
            return false;
        QTest::qWait(20);
    }
    return false;
}

// Polls as the playout controller does until the condition holds.
template<typename Condition>
bool pollUntil(DualDeckBackend& backend, Condition condition, int timeoutMs = kWait)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is not tried again after the last 20 ms wait, so one that comes true only
    // during that wait counts as a timeout.
    while (clock.elapsed() < timeoutMs) {
        // Polled before the condition is asked, so that the condition already sees what this poll
        // brought in.
        backend.reportGpuOutputError();
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return false;
}

// The DSK counterpart of waitForCue. The result of pollUntil is dropped on purpose: the lambda
// leaves the last status in the local, and after a timeout that is neither Ready nor Failed, so
// the comparison gives false anyway.
bool waitForDskCue(DualDeckBackend& backend)
{
    int status = 0;
    pollUntil(backend, [&] {
        status = backend.dskCueStatus();
        return status == int(DskDeckState::Ready) || status == int(DskDeckState::Failed);
    });
    return status == int(DskDeckState::Ready);
}

// One reading of the two layers of a mix. In the checks a deck index is 0 or 1 and -1 means no
// deck, so the defaults of -2 and -1.0 cannot pass for a real reading if the getter leaves a field
// unwritten.
struct Mix
{
    int first = -2, second = -2;
    float firstLevel = -1.0f, secondLevel = -1.0f;
};

// Reads the layers from the compositor, not from the engine's own status. During a crossfade the
// first layer is the incoming deck and the second the outgoing one.
Mix deckMixOf(DualDeckBackend& backend)
{
    Mix mix;
    backend.gpuOutput()->deckMix(&mix.first, &mix.firstLevel, &mix.second, &mix.secondLevel);
    return mix;
}

// The same reading for the DSK layers, in the same order: incoming first, outgoing second.
Mix dskMixOf(DualDeckBackend& backend)
{
    Mix mix;
    backend.gpuOutput()->dskMix(&mix.first, &mix.firstLevel, &mix.second, &mix.secondLevel);
    return mix;
}

// Waits up to 2 s for a state change under way to finish and then gives the state reached. If the
// change takes longer, the result is the state the element is in at that moment.
GstState currentState(GstElement* element)
{
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(element, &state, nullptr, 2 * GST_SECOND);
    return state;
}

// Used after stop(). The confirmation comes some time later, so it is asked for repeatedly with
// the event loop running in between; false means that 30 s went by without it.
bool waitForShutdown(DualDeckBackend& backend)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWait) {
        if (backend.isShutdownConfirmed())
            return true;
        QTest::qWait(25);
    }
    return false;
}

} // namespace

// Holds what outlives a single test: the swap chain system, the media folder and the two windows.
// Backends are locals of the tests, so a check that fails and returns early still destroys its
// backend before the next test begins.
class DualDeckBackendTest : public QObject
{
    Q_OBJECT

private:
    // Installed by address in initTestCase, so it has to stay in place until cleanupTestCase has
    // uninstalled it.
    MemorySwapChainSystem windows_;
    // Removes the generated files with itself when the test object is destroyed.
    QTemporaryDir folder_;
    // Paths, filled by initTestCase. The clips A and B run 3 s, long enough to be still playing
    // while a test works on them; the short one runs 600 ms, for tests that need the end.
    QString clipA_, clipB_, shortClip_, logo_;
    // Handed to the engine as raw pointers. As members they outlive the backend local to a test,
    // and the next makeBackend destroys them, so two backends made there must not be in use at
    // once.
    std::unique_ptr<QWidget> program_, monitor_;

    // Makes fresh windows and an engine on them. The hooks let a test replace single steps of the
    // engine; without an argument they keep their defaults.
    std::unique_ptr<DualDeckBackend> makeBackend(DualDeckHooks hooks = {})
    {
        program_ = std::make_unique<QWidget>();
        program_->resize(640, 360);
        monitor_ = std::make_unique<QWidget>();
        monitor_->resize(320, 180);
        return DualDeckEngine::createBackend(program_.get(), monitor_.get(), false, std::move(hooks));
    }

    // The logo ON AIR on DSK deck 0 and ready on deck 1.
    bool logoOnAirAndCued(DualDeckBackend& backend)
    {
        // The order decides the decks: the first cue lands on deck 0, the cut puts it ON AIR, and
        // only then does the second cue go to deck 1. The chain stops at the first step that
        // fails.
        return backend.cueDsk(logo_, 0, -1) && waitForDskCue(backend) && backend.takeDsk(false, false, 1.0f)
            && backend.cueDsk(logo_, 0, -1) && waitForDskCue(backend);
    }

    // The usual end of a test. A failed check in here returns from this helper only, so the
    // calling test runs on but is still reported as failed.
    void shutDown(std::unique_ptr<DualDeckBackend>& backend)
    {
        backend->stop();
        QVERIFY(waitForShutdown(*backend));
        // Compared with its own earlier value and not with zero, because the tests of unconfirmed
        // shutdowns leave engines retained for the rest of the run.
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained);
    }

private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on the
    // files being there.
    void initTestCase()
    {
        plovis::test::ensureGStreamer();
        // Has to come before the first makeBackend, so that the engines find the memory swap
        // chains.
        setSwapChainSystem(&windows_);
        QVERIFY(folder_.isValid());
        clipA_ = folder_.filePath(QStringLiteral("a.mkv"));
        clipB_ = folder_.filePath(QStringLiteral("b.mkv"));
        shortClip_ = folder_.filePath(QStringLiteral("short.mkv"));
        QString error;
        plovis::test::MediaSpec media;
        media.durationMs = 3000;
        QVERIFY2(plovis::test::generateMediaFile(clipA_, media, &error), qPrintable(error));
        QVERIFY2(plovis::test::generateMediaFile(clipB_, media, &error), qPrintable(error));
        media.durationMs = 600;
        QVERIFY2(plovis::test::generateMediaFile(shortClip_, media, &error), qPrintable(error));
        // A logo with transparency: an opaque disc on a clear square.
        logo_ = folder_.filePath(QStringLiteral("logo.png"));
        // ARGB32 has the alpha channel the clear square needs. A new QImage starts with undefined
        // pixels, which the fill replaces.
        QImage logo(320, 180, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(110, 40, 100, 100));
        painter.end();
        QVERIFY(logo.save(logo_));
    }

    void aFreshEngineReportsItsStatusLine()
    {
        auto backend = makeBackend();
        QVERIFY(backend->isStarted());
        const QString line = backend->statusText();
        // Only the start of the line is compared in full, up to the first render value, because
        // what follows depends on how far the render has come.
        QVERIFY2(line.startsWith(QStringLiteral(
                     "onAirDeck=-1 cueDeck=-1 cueStatus=empty crossfade=0 stopped=1 epoch=0 render{running=")),
                 qPrintable(line));
        QVERIFY(line.contains(QStringLiteral(" deckA{frames=")));
        QVERIFY(line.contains(QStringLiteral(" deckB{frames=")));
        // -1 says that no ON AIR change has happened yet; 0 would mean one just now.
        QCOMPARE(backend->msSinceOnAirChange(), qint64(-1));
        QCOMPARE(backend->epoch(), quint64(0));
        // -60 dB is the bottom of the meters, the reading of silence.
        for (double level : backend->onAirChannelLevels())
            QCOMPARE(level, -60.0);
        const ProgramRenderStatus status = backend->renderStatus();
        QCOMPARE(status.onAirDeck, -1);
        QCOMPARE(status.onAirSwitchCount, quint64(0));
        // The program picture has its own size: the window was made 640 x 360, yet the output is
        // 1920 x 1080.
        QCOMPARE(backend->outputTapInfo().outputSize, QSize(1920, 1080));
        // The next checks run before the shutdown is waited for, so they meet an engine that is
        // still stopping.
        backend->stop();
        // A stopping engine still answers, with the render values at their defaults.
        QVERIFY(backend->statusText().startsWith(QStringLiteral("onAirDeck=-1 ")));
        QVERIFY(!backend->renderStatus().renderRunning);
        QCOMPARE(backend->renderStatus().renderAgeMs, qint64(-1));
        QVERIFY(!backend->outputTapInfo().outputSize.isValid());
        QVERIFY(waitForShutdown(*backend));
        backend.reset();
    }

    void crossfadeProgressIsClampedAndEndsAtOne()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        // The first TAKE has started the count that stood at -1 in a fresh engine.
        QVERIFY(backend->msSinceOnAirChange() >= 0);
        QVERIFY(backend->cueFile(cueOf(clipB_)));
        QVERIFY(waitForCue(*backend));
        // A TAKE with true starts a crossfade: clip B on deck 1 comes in and clip A on deck 0 goes
        // out.
        QVERIFY(backend->take(true, 1.0f, nullptr));
        QVERIFY(backend->statusText().contains(QStringLiteral("crossfade=1")));
        // -0.5 and NaN show the outgoing deck alone; never a black program.
        for (float progress : {-0.5f, float(qQNaN())}) {
            // The call succeeds although the value is out of range, because it is taken as 0: the
            // incoming level is 0 and the outgoing one 1 - 0 = 1.
            QVERIFY(backend->setCrossfadeMix(progress));
            const Mix mix = deckMixOf(*backend);
            QCOMPARE(mix.first, 1);
            QCOMPARE(mix.firstLevel, 0.0f);
            QCOMPARE(mix.second, 0);
            QCOMPARE(mix.secondLevel, 1.0f);
        }
        // Progress 0 is the start of the crossfade and does not end it, so the next call still has
        // something to act on.
        QVERIFY(backend->isCrossfading());
        QVERIFY(backend->setCrossfadeMix(1.5f));  // ends like 1.0
        QVERIFY(!backend->isCrossfading());
        Mix mix = deckMixOf(*backend);
        QCOMPARE(mix.first, 1);
        QCOMPARE(mix.firstLevel, 1.0f);
        QCOMPARE(mix.secondLevel, 0.0f);
        // After the end: refused, nothing changes.
        QVERIFY(!backend->setCrossfadeMix(0.5f));
        mix = deckMixOf(*backend);
        QCOMPARE(mix.firstLevel, 1.0f);
        QCOMPARE(mix.secondLevel, 0.0f);
        shutDown(backend);
    }

    void playAfterTheEndPlaysAgain()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(shortClip_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        // renderStatus shows the pending end without taking it. So the end is still waiting when
        // play is called, and the None below proves that playOnAir cleared it; otherwise it would
        // be read as EndOfStream.
        QVERIFY(pollUntil(*backend, [&] { return backend->renderStatus().endOfStreamPending; }));
        QVERIFY(backend->playOnAir());
        QCOMPARE(backend->takePendingError(nullptr, nullptr), int(OnAirEventCode::None));
        QVERIFY(pollUntil(*backend, [&] { return backend->isOnAirPlaying(); }));
        shutDown(backend);
    }

    // A ready CUE deck moves, while it stands, to another start: its CUE prepares again until
    // the picture there has arrived, and the TAKE plays from there. A deck not ready refuses.
    void aReadyCueMovesToAnotherStartBeforeItsTake()
    {
        auto backend = makeBackend();
        // Refused twice for different reasons: here there is no CUE deck at all, and after cueFile
        // there is one that is still preparing.
        QVERIFY(!backend->seekCue(1500));
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(!backend->seekCue(1500));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->seekCue(1500));
        // The seek gives up Ready, so a TAKE has to wait for the cue a second time.
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Preparing));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        // Paused where it moved to: the frame at or just before 1500 ms (25 fps).
        const qint64 standing = backend->onAirPositionMs();
        // At 25 fps a frame lasts 40 ms and 1500 / 40 = 37.5, so the frame standing there is
        // number 37, which begins at 1480 ms. The range leaves 20 ms on either side of it.
        QVERIFY2(standing >= 1460 && standing <= 1500, qPrintable(QString::number(standing)));
        QVERIFY(backend->playOnAir());
        QVERIFY(pollUntil(*backend, [&] { return backend->onAirPositionMs() > 1500; }));
        shutDown(backend);
    }

    void parkAndRestore()
    {
        auto backend = makeBackend();
        DeckCueRequest request = cueOf(clipA_);
        // An In point other than 0 lets the check after the hold tell a return to In from a return
        // to the start of the file.
        request.inMs = 500;
        QVERIFY(backend->cueFile(request));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QCOMPARE(backend->restoreOnAirFrame(), 0);  // live: nothing to restore
        // Moves the clip well past its In point, to about 500 + 700 = 1200 ms, so that a hold
        // which kept the last position would be noticed.
        QTest::qWait(700);
        QVERIFY(backend->holdOnAirDeck());
        QCOMPARE(backend->onAirPositionMs(), qint64(500));  // the In point, not the last position
        // A held deck gives no sound, so the meters are back at their bottom.
        QCOMPARE(backend->pollAudioLevels().master.peakLeftDb, -60.0);
        // 0 means the frame is there, 1 that it is still on its way and the call must be repeated.
        // The frame may be quick, so both are accepted as a first answer.
        const int first = backend->restoreOnAirFrame();
        QVERIFY(first == 0 || first == 1);
        int code = first;
        QElapsedTimer clock;
        clock.start();
        // Leaves the loop on any code but 1. A failure code therefore shows up at once in the
        // comparison below, as does a 1 that is still there after 5 s.
        while (code == 1 && clock.elapsed() < 5000) {
            QTest::qWait(20);
            code = backend->restoreOnAirFrame();
        }
        QCOMPARE(code, 0);
        // Once restored, a further call finds nothing to do and changes nothing.
        QCOMPARE(backend->restoreOnAirFrame(), 0);
        shutDown(backend);
    }

    void ratesAtOrBelowZeroAndNonFiniteAreRefused_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("accepted");
        // The accepted row shows that the deck can take a new rate at this point, so the refusals
        // in the other rows come from the value alone.
        QTest::newRow("double speed") << 2.0 << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -1.0 << false;
        QTest::newRow("NaN") << qQNaN() << false;
        QTest::newRow("infinite") << qInf() << false;
    }

    void ratesAtOrBelowZeroAndNonFiniteAreRefused()
    {
        QFETCH(double, rate);
        QFETCH(bool, accepted);
        auto backend = makeBackend();
        // With no deck ON AIR even a valid rate is refused.
        QVERIFY(!backend->setOnAirRate(1.0));  // nothing ON AIR
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QTest::qWait(100);
        QCOMPARE(backend->setOnAirRate(rate), accepted);
        shutDown(backend);
    }

    void outputAndAudioControlsClamp()
    {
        auto backend = makeBackend();
        // Pairs of the value set and the value stored: coverage is kept within 0 to 1, and NaN
        // becomes 0 instead of being stored.
        const std::pair<double, double> ftb[] = {{1.4, 1.0}, {-0.2, 0.0}, {qQNaN(), 0.0}, {0.5, 0.5}};
        for (const auto& [value, stored] : ftb) {
            backend->setFtbCoverage(value);
            QCOMPARE(backend->ftbCoverage(), stored);
        }
        // The volume may amplify, so its range goes up to 2; NaN becomes silence.
        const std::pair<double, double> volume[] = {{3.0, 2.0}, {-1.0, 0.0}, {qQNaN(), 0.0}, {0.7, 0.7}};
        for (const auto& [value, stored] : volume) {
            backend->setItemVolume(value);
            QCOMPARE(backend->itemVolume(), stored);
        }
        QVERIFY(!backend->setItemVideoLevel(0.5f));  // no ON AIR deck
        QCOMPARE(backend->itemVideoLevel(), 1.0f);
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        // The TAKE brings the item's video level along and replaces the 1.0 that held without an
        // ON AIR deck.
        QVERIFY(backend->take(false, 0.25f, nullptr));
        QCOMPARE(backend->itemVideoLevel(), 0.25f);
        // Too large a level is accepted and cut to 1, unlike the earlier call, which was refused
        // for want of a deck.
        QVERIFY(backend->setItemVideoLevel(2.0f));
        QCOMPARE(backend->itemVideoLevel(), 1.0f);
        // Both delays are counted in frames. 5 x 1000 / 30 is 166.67, and the expected value is
        // that with the fraction dropped.
        backend->setMasterDelay(3);
        backend->setOnAirItemDelay(2);
        // (3 + 2) frames of 30 fps = 166 ms, plus the routing's main delay (0 here).
        QCOMPARE(backend->outputTapInfo().programAudioDelayMs, 166);
        QCOMPARE(backend->clearOnAir(), 2);
        // OFF AIR puts the level back to 1, so the level of one item does not carry over to the
        // next.
        QCOMPARE(backend->itemVideoLevel(), 1.0f);
        shutDown(backend);
    }

    void aDskWithInEqualToOutIsACueFailure()
    {
        auto backend = makeBackend();
        // In equal to Out leaves nothing to play. The call itself refuses, before any preparation,
        // which is why both states below are still 0.
        QVERIFY(!backend->cueDsk(shortClip_, 3000, 3000));
        QString text;
        // The refusal leaves an error to be collected as well as returning false.
        QCOMPARE(backend->takeDskError(&text), int(DskErrorCode::CueFailure));
        QCOMPARE(text, QStringLiteral("The DSK In or Out point is invalid."));
        QCOMPARE(backend->dskState(), 0);
        QCOMPARE(backend->dskCueStatus(), 0);
        QCOMPARE(backend->takeDskError(nullptr), 0);  // cleared on read
        shutDown(backend);
    }

    void aDskPictureBeyondTheLimitIsRefusedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The header check refuses the first before the preparation starts; the tag hides the
        // second from it, and only the guard inside the DSK player's pipeline sees it.
        QTest::newRow("stated in the header") << plovis::test::pictureWithStatedSize(QStringLiteral("png"), 20000, 20000);
        QTest::newRow("behind an ID3 tag") << plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000));
    }

    void aDskPictureBeyondTheLimitIsRefusedBeforeDecoding()
    {
        QFETCH(QByteArray, content);
        const QString path = folder_.filePath(QStringLiteral("huge-%1.mp3").arg(QTest::currentDataTag()).replace(' ', '-'));
        {
            // The enclosing block closes the file, and so writes it out, before the engine opens
            // it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        auto backend = makeBackend();
        // Starts measuring before the cue, so that memory taken by a decoder during the
        // preparation is counted.
        const plovis::test::PeakResidentGrowth growth;
        const bool accepted = backend->cueDsk(path, 0, -1);
        // Covers both ways to refuse: the call returns false, or it accepts and the preparation
        // then fails. Only a cue that becomes Ready fails here.
        QVERIFY(!accepted || !waitForDskCue(*backend));
        // Read before the shutdown, so it covers the cue and its preparation. The bound of 200 MiB
        // is about half of what 400 million pixels need at a single byte each.
        const qint64 grown = growth.bytes();
        QString text;
        backend->takeDskError(&text);
        const QString refusal = QStringLiteral(
            "The picture is too large to play (20000 x 20000 pixels; at most 16384 pixels a side and 64 megapixels).");
        // Depending on the row the text is found in the pending error or in the DSK message, so
        // either will do.
        QVERIFY2(text == refusal || backend->dskMessage() == refusal,
                 qPrintable(text + QLatin1String(" | ") + backend->dskMessage()));
        // Decoded, the picture is 400 MB as grey and 1.6 GB as BGRA.
        QVERIFY2(grown < 200 * 1024 * 1024, qPrintable(QString::number(grown)));
        shutDown(backend);
    }

    void aTransparentPngStaysPausedOnAir()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueDsk(logo_, 0, -1));
        QVERIFY(waitForDskCue(*backend));
        // The arguments are play, mix and level: start playing, cut without a transition, show at
        // 0.8.
        QVERIFY(backend->takeDsk(true, false, 0.8f));
        QCOMPARE(backend->dskState(), int(DskDeckState::OnAir));
        QVERIFY(backend->isDskPlaying());  // as requested
        // A still picture has nothing to play, so its pipeline stays paused while isDskPlaying
        // answers with what was asked for.
        QCOMPARE(currentState(backend->dskPipeline(0)), GST_STATE_PAUSED);
        const Mix mix = dskMixOf(*backend);
        QCOMPARE(mix.first, 0);
        QCOMPARE(mix.firstLevel, 0.8f);
        QCOMPARE(mix.second, -1);
        // Its sound is isolated.
        QVERIFY(DskPlayback::enforceAudioIsolation(backend->dskPipeline(0)));
        QVERIFY(backend->clearDsk());
        QCOMPARE(backend->dskState(), 0);
        shutDown(backend);
    }

    void aCueDuringAMixIsRefusedAndAnOutgoingErrorEndsIt()
    {
        auto backend = makeBackend();
        QVERIFY(logoOnAirAndCued(*backend));
        QVERIFY(backend->takeDsk(false, true, 0.5f));
        QVERIFY(backend->isDskTransitioning());
        // The incoming level is the progress times the level given to the TAKE, 0.25 x 0.5 =
        // 0.125; the outgoing one is what remains of its full level, 1 - 0.25 = 0.75.
        QVERIFY(backend->setDskTransitionMix(0.25f));
        Mix mix = dskMixOf(*backend);
        QCOMPARE(mix.first, 1);
        QCOMPARE(mix.firstLevel, 0.25f * 0.5f);
        QCOMPARE(mix.second, 0);
        QCOMPARE(mix.secondLevel, 0.75f);
        // Both decks are on screen during a mix, so there is none free to prepare.
        QVERIFY(!backend->cueDsk(logo_, 0, -1));

        // The outgoing deck fails: the mix ends, the incoming deck stays, code 2.
        GstElement* outgoing = backend->dskPipeline(0);
        // Posts an error on the pipeline's own bus, as a failing element would. The message takes
        // a copy of the GError, so it is freed here, while posting hands over the message itself.
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "outgoing DSK failed");
        gst_element_post_message(outgoing, gst_message_new_error(GST_OBJECT(outgoing), error, nullptr));
        g_error_free(error);
        // A single poll has to pick up the error and end the mix; the checks after it do not wait.
        backend->reportGpuOutputError();
        QString text;
        QCOMPARE(backend->takeDskError(&text), int(DskErrorCode::CueFailure));
        QCOMPARE(text, QStringLiteral("outgoing DSK failed"));
        QVERIFY(!backend->isDskTransitioning());
        mix = dskMixOf(*backend);
        QCOMPARE(mix.first, 1);
        // With the mix over, the incoming deck stands at the full level of its TAKE, 0.5, and no
        // longer at 0.125.
        QCOMPARE(mix.firstLevel, 0.5f);
        QCOMPARE(mix.second, -1);
        QCOMPARE(backend->dskState(), int(DskDeckState::OnAir));
        QVERIFY(backend->clearDsk());
        QVERIFY(pollUntil(*backend, [&] { return backend->dskState() == 0; }));
        shutDown(backend);
    }

    void aCueWaitsForTheBackgroundStopOfTheDeckItReuses()
    {
        auto backend = makeBackend();
        QVERIFY(logoOnAirAndCued(*backend));
        // Stops are held: the cut to deck 1 leaves deck 0 stopping in the background.
        std::atomic<bool> release{false};
        // The hook runs on the thread that performs the stop and keeps it there until the flag is
        // set, hence the atomic.
        AsyncPipelineStop::setWorkerHookForTesting([&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        QVERIFY(backend->takeDsk(false, false, 1.0f));
        QCOMPARE(currentState(backend->dskPipeline(1)), GST_STATE_PAUSED);
        QVERIFY(backend->cueDsk(logo_, 0, -1));  // on deck 0, which is still stopping
        // Polls for about 200 ms to show that neither time nor polling makes the cue ready while
        // the stop is held.
        for (int i = 0; i < 10; ++i) {
            backend->reportGpuOutputError();
            QCOMPARE(backend->dskCueStatus(), int(DskDeckState::Preparing));
            QTest::qWait(20);
        }
        // The flag lets the waiting worker go on. The hook is then taken out too, because it
        // refers to a local of this test and would otherwise be called for later stops.
        release.store(true);
        AsyncPipelineStop::setWorkerHookForTesting({});
        QVERIFY(waitForDskCue(*backend));
        QCOMPARE(backend->takeDskError(nullptr), 0);
        QVERIFY(backend->clearDsk());
        QVERIFY(pollUntil(*backend, [&] { return backend->dskState() == 0; }));
        shutDown(backend);
    }

    void theEndOfADskClipGivesCodeOneUntilRewound()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueDsk(shortClip_, 0, -1));
        QVERIFY(waitForDskCue(*backend));
        QVERIFY(backend->takeDsk(true, false, 1.0f));
        QVERIFY(pollUntil(*backend, [&] { return !backend->isDskPlaying(); }));
        QCOMPARE(backend->takeDskError(nullptr), int(DskErrorCode::EndReached));
        // The argument says whether the clip plays on after the rewind: true here, so it runs to a
        // second end, and false further down, where it stays stopped.
        QVERIFY(backend->rewindDsk(true));
        QVERIFY(backend->isDskPlaying());
        QVERIFY(pollUntil(*backend, [&] { return !backend->isDskPlaying(); }));
        // The second end is pending; a rewind clears it.
        QVERIFY(backend->rewindDsk(false));
        QCOMPARE(backend->takeDskError(nullptr), 0);
        QVERIFY(!backend->isDskPlaying());
        QVERIFY(backend->clearDsk());
        QVERIFY(pollUntil(*backend, [&] { return backend->dskState() == 0; }));
        shutDown(backend);
    }

    void aFailedDskDrawRemovesTheLayersWithCodeThree()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueDsk(logo_, 0, -1));
        QVERIFY(waitForDskCue(*backend));
        QVERIFY(backend->takeDsk(false, false, 1.0f));
        // The fault is set on the output, and the next poll carries it to the DSK state: the
        // layers go at once, while the deck stays Failed until clearDsk.
        backend->gpuOutput()->injectDskCompositionFailureForTesting();
        backend->reportGpuOutputError();
        QString text;
        QCOMPARE(backend->takeDskError(&text), int(DskErrorCode::OnAirFailure));
        QCOMPARE(text, QStringLiteral("GPU composition of the DSK frame failed. Base video will continue."));
        QCOMPARE(backend->dskState(), int(DskDeckState::Failed));
        const Mix mix = dskMixOf(*backend);
        QCOMPARE(mix.first, -1);
        QCOMPARE(mix.second, -1);
        QCOMPARE(mix.firstLevel, 0.0f);
        QVERIFY(backend->clearDsk());
        QVERIFY(pollUntil(*backend, [&] { return backend->dskState() == 0; }));
        shutDown(backend);
    }

    void takeDskOnAStoppingEngineIsRefused()
    {
        auto backend = makeBackend();
        backend->stop();
        // Asked straight after stop(), before the shutdown is confirmed.
        QVERIFY(!backend->takeDsk(false, false, 1.0f));
        QCOMPARE(backend->dskState(), 0);  // the queries still answer
        QVERIFY(waitForShutdown(*backend));
        backend.reset();
    }

    // Qt Test calls this after the last test wherever it is declared. It removes the pointer to
    // windows_ before that member is destroyed.
    void cleanupTestCase() { setSwapChainSystem(nullptr); }

    void cueAlternatesTheDecksAndTakeWaitsForReady()
    {
        auto backend = makeBackend();
        QVERIFY(backend->isStarted());
        // The engine puts its picture into a child widget of the window it was given.
        QVERIFY(program_->findChild<QWidget*>(QStringLiteral("program-gpu-output")));
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QCOMPARE(backend->cueDeckIndex(), 0);
        // Starts at a value that is not expected from a TAKE, so a code that was never written
        // would be noticed.
        int code = -1;
        // Still preparing (the first poll only starts the worker): refused with code 3.
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Preparing));
        QVERIFY(!backend->take(false, 1.0f, &code));
        QCOMPARE(code, 3);
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, &code));
        QCOMPARE(code, 0);
        QCOMPARE(backend->onAirDeckIndex(), 0);
        // The TAKE turns the CUE deck into the ON AIR deck, which leaves no CUE deck until the
        // next cue.
        QCOMPARE(backend->cueDeckIndex(), -1);
        QVERIFY(backend->playOnAir());

        QVERIFY(backend->cueFile(cueOf(clipB_)));
        QCOMPARE(backend->cueDeckIndex(), 1);
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(true, 1.0f, &code));
        QVERIFY(backend->isCrossfading());
        QVERIFY(backend->setCrossfadeMix(0.5f));
        QVERIFY(backend->setCrossfadeMix(1.0f));
        QVERIFY(!backend->isCrossfading());
        QCOMPARE(backend->onAirDeckIndex(), 1);

        QVERIFY(backend->cueFile(cueOf(clipA_)));
        // Deck 1 is ON AIR after the crossfade, so the cue returns to deck 0.
        QCOMPARE(backend->cueDeckIndex(), 0);
        // Called without waiting for Ready, so a cue may be dropped while it is still being
        // prepared.
        QVERIFY(backend->releaseStandbyPlayer());
        QCOMPARE(backend->cueDeckIndex(), -1);
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Idle));
        shutDown(backend);
    }

    void invalidCuesAreRefusedWithoutChange_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("outMs");
        QTest::addColumn<double>("rate");
        QTest::newRow("negative In") << qint64(-1) << qint64(-1) << 1.0;
        QTest::newRow("Out not after In") << qint64(500) << qint64(500) << 1.0;
        QTest::newRow("zero rate") << qint64(0) << qint64(-1) << 0.0;
        QTest::newRow("NaN rate") << qint64(0) << qint64(-1) << qQNaN();
    }

    void invalidCuesAreRefusedWithoutChange()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, outMs);
        QFETCH(double, rate);
        auto backend = makeBackend();
        DeckCueRequest request = cueOf(clipA_);
        request.inMs = inMs;
        request.outMs = outMs;
        request.rate = rate;
        QVERIFY(!backend->cueFile(request));
        // No deck was taken for the request, so the refusal leaves the engine as it was.
        QCOMPARE(backend->cueDeckIndex(), -1);
        shutDown(backend);
    }

    void offAirCodes()
    {
        auto backend = makeBackend();
        QCOMPARE(backend->clearOnAir(), 2);  // before any TAKE: done, nothing ON AIR
        QCOMPARE(backend->onAirDeckIndex(), -1);
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        // The same code as before any TAKE: with a deck ON AIR, too, the call returns with the
        // deck already off.
        QCOMPARE(backend->clearOnAir(), 2);
        QCOMPARE(backend->onAirDeckIndex(), -1);
        QCOMPARE(backend->cueDeckIndex(), -1);
        backend->stop();
        // A stopping engine answers 0 instead of 2, and it takes no new cue.
        QCOMPARE(backend->clearOnAir(), 0);
        QVERIFY(!backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForShutdown(*backend));
        backend.reset();
    }

    void anEndOfStreamDoesNotReplaceAPendingError()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(shortClip_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        GstElement* onAir = backend->deckPipeline(backend->onAirDeckIndex());
        QVERIFY(onAir);
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "injected decode error");
        // Posted before the play, so the error is on the bus ahead of the clip's end of stream.
        gst_element_post_message(onAir, gst_message_new_error(GST_OBJECT(onAir), error, nullptr));
        g_error_free(error);
        QVERIFY(backend->playOnAir());
        // Let the short clip end; the error stays the pending event.
        QTest::qWait(1500);
        backend->reportGpuOutputError();
        QString text;
        // Starts as true so that the false expected below has to come from the call.
        bool fromAudio = true;
        QCOMPARE(backend->takePendingError(&text, &fromAudio), int(OnAirEventCode::Error));
        QCOMPARE(text, QStringLiteral("injected decode error"));
        QVERIFY(!fromAudio);
        // Reading the error leaves nothing behind: the end of stream that came after it was not
        // queued for a second read.
        QCOMPARE(backend->takePendingError(&text, nullptr), int(OnAirEventCode::None));
        shutDown(backend);
    }

    void theEndOfTheOnAirClipIsAPendingEvent()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(shortClip_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QElapsedTimer clock;
        clock.start();
        int event = 0;
        while (event == 0 && clock.elapsed() < kWait) {
            QTest::qWait(50);
            backend->reportGpuOutputError();
            // Takes whatever event comes first, so an error ends the loop and fails the comparison
            // right away instead of running into the timeout.
            event = backend->takePendingError(nullptr, nullptr);
        }
        QCOMPARE(event, int(OnAirEventCode::EndOfStream));
        shutDown(backend);
    }

    // The ON AIR deck's picture stalls for 8 s at 1 s into a 3 s clip while its sound plays on:
    // the clip ends on the clock soon after its sound, not when the late picture gets there.
    void aClipWhosePictureIsLateEndsOnTheClock()
    {
        auto backend = makeBackend();
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        GstAppSink* sink = backend->gpuOutput()->inputSlot(backend->onAirDeckIndex()).sink();
        QVERIFY(sink);
        // Static because the probe is passed as a plain function pointer, so its lambda cannot
        // capture. A static keeps its value between runs and is therefore reset before use.
        static std::atomic<bool> released{false};
        released.store(false);
        GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(sink), "sink");
        const gulong probe = gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo* info, gpointer) {
                static std::atomic<bool> stalled{false};
                GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                // The exchange lets only the first frame at or after 1 s stall; the frames after
                // it pass without a delay.
                if (GST_BUFFER_PTS(buffer) >= GST_SECOND && !stalled.exchange(true)) {
                    // 800 steps of 10 ms make the 8 s. The short steps let the streaming thread
                    // leave soon after the flag is set.
                    for (int i = 0; i < 800 && !released.load(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
        // Begins before the play so that the line about the end on the clock is captured.
        plovis::test::LogCapture log;
        QVERIFY(backend->playOnAir());
        QElapsedTimer clock;
        clock.start();
        int event = 0;
        while (event == 0 && clock.elapsed() < kWait) {
            QTest::qWait(20);
            backend->reportGpuOutputError();
            event = backend->takePendingError(nullptr, nullptr);
        }
        // Read before the picture is released, so the time is that of the end event alone.
        const qint64 endedMs = clock.elapsed();
        // Frees the streaming thread from its stall, so that the rest of the test and the shutdown
        // need not sit out the 8 s.
        released.store(true);
        QCOMPARE(event, int(OnAirEventCode::EndOfStream));
        // The picture could not end before 9 s; the clock ends the 3 s clip long before.
        QVERIFY2(endedMs >= 2900 && endedMs < 6000, qPrintable(QString::number(endedMs)));
        QVERIFY(log.contains(QStringLiteral("ending on the clock")));
        // The late picture's own end of stream is not a second end.
        QTest::qWait(500);
        backend->reportGpuOutputError();
        QCOMPARE(backend->takePendingError(nullptr, nullptr), int(OnAirEventCode::None));
        // The probe goes before the reference that gst_element_get_static_pad gave is returned.
        gst_pad_remove_probe(pad, probe);
        gst_object_unref(pad);
        shutDown(backend);
    }

    void anUnconfirmedShutdownKeepsTheImplAlive()
    {
        DualDeckHooks hooks;
        // Makes the DSK step of the shutdown report that it did not succeed.
        hooks.stopDsk = [] { return false; };
        auto backend = makeBackend(hooks);
        QVERIFY(backend->isStarted());
        backend->stop();
        QVERIFY(waitForShutdown(*backend));
        // shutDown cannot be used here, since it expects the count to stay the same. With the
        // failed DSK stop, destroying the backend adds one retained engine.
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained + 1);
    }

    // A backend destroyed while its stop is under way does not wait for it: the engine finishes
    // the stop afterwards and is freed once it is confirmed, neither retained nor kept for good.
    void aBackendDestroyedDuringItsStopIsFreedOnceTheStopEnds()
    {
        const int retained = retainedDualDeckBackendCount();
        const int retiring = retiringDualDeckBackendCount();
        // Set up before the workers are held, so they are let go on every way out, including a
        // failed check; otherwise later tests could not shut down.
        auto release = qScopeGuard([] { DualDeckEngine::holdShutdownWorkers(false); });
        DualDeckEngine::holdShutdownWorkers(true);
        // Lives exactly as long as the engine's hooks, so as long as the engine.
        auto engineLife = std::make_shared<int>(0);
        const std::weak_ptr<int> engineAlive = engineLife;
        DualDeckHooks hooks;
        // The pointer is moved into the hook and the hooks are moved into the engine. A strong
        // reference left in this test would keep engineAlive from expiring.
        hooks.dskBackgroundStopRunning = [engineLife = std::move(engineLife)] { return false; };
        auto backend = makeBackend(std::move(hooks));
        QVERIFY(backend->isStarted());
        QVERIFY(backend->cueFile(cueOf(clipA_)));
        QVERIFY(waitForCue(*backend));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QVERIFY(backend->playOnAir());
        QVERIFY(pollUntil(*backend, [&] { return backend->isOnAirPlaying(); }));
        backend->stop();
        backend.reset();  // the worker is held: a destructor that waited for it would not return
        // The backend is gone but the engine still holds its hooks, so it lives on with its stop
        // unfinished.
        QVERIFY(!engineAlive.expired());
        DualDeckEngine::holdShutdownWorkers(false);
        // Keeps the event loop running while it waits for the engine to finish its stop and let go
        // of the hooks.
        QTRY_VERIFY_WITH_TIMEOUT(engineAlive.expired(), kWait);
        QCOMPARE(retiringDualDeckBackendCount(), retiring);
        QCOMPARE(retainedDualDeckBackendCount(), retained);
    }

    void aShutdownWorkerThatCannotStartLeavesTheShutdownUnconfirmed()
    {
        plovis::test::LogCapture log;
        auto backend = makeBackend();
        // Has to be in force before stop(), because that is what leads to the start of the worker.
        DualDeckEngine::setShutdownWorkerStartFault(true);
        backend->stop();
        // The stop launches the worker once the audio output's first device change is over.
        QElapsedTimer clock;
        clock.start();
        while (!log.contains(QStringLiteral("Could not start the dual-deck shutdown worker")) && clock.elapsed() < kWait) {
            QVERIFY(!backend->isShutdownConfirmed());
            QTest::qWait(25);
        }
        // Cleared again so that the engines of other tests can start their workers.
        DualDeckEngine::setShutdownWorkerStartFault(false);
        // Clearing the fault does not bring the shutdown to an end afterwards: it stays
        // unconfirmed over these 5 x 25 ms.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!backend->isShutdownConfirmed());
            QTest::qWait(25);
        }
        // The loop above also ends when its time is up, so the message is checked once more.
        QVERIFY(log.contains(QStringLiteral("Could not start the dual-deck shutdown worker")));
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        // Nothing confirmed the stop, so the engine is kept and counted instead of being freed.
        QCOMPARE(retainedDualDeckBackendCount(), retained + 1);
    }
};

PLOVIS_TEST_MAIN(DualDeckBackendTest)
#include "tst_dualdeckbackend.moc"
