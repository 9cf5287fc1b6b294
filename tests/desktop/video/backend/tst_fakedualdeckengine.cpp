// The scriptable fake engine behind the DualDeckBackend facade: cue outcomes with their
// timings on the fake clock, positions, the transport, injected end of stream and errors,
// render failures, DSK outcomes and events, scripted level readings and the shutdown's outcome.

#include "support/testmain.h"

#include "video/fakedualdeckengine.h"

#include <QtTest>

namespace {

// Sets just the path and the In point; the rest of the request keeps its defaults. Tests pass an
// In point where they go on to read positions.
DeckCueRequest cueOf(const QString& path, qint64 inMs = 0)
{
    DeckCueRequest request;
    request.filePath = path;
    request.inMs = inMs;
    return request;
}

} // namespace

// Each slot builds its own engine and backend, so scripted outcomes and clock time never carry
// over from one test to the next. The test keeps its own shared pointer to the engine: it scripts
// and advances time there, then checks the result mostly through the facade. Time passes through
// advanceMs, so no test has to sleep.
class FakeDualDeckEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void cueOutcomesFollowTheScriptAndTheClock()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        QVERIFY(backend->isStarted());
        FakeCueOutcome slow;
        slow.readyAfterMs = 300;
        // The outcome has to be scripted before cueFile, which picks it up. With 300 ms still to
        // run, cueFile succeeds but the deck stays in Preparing.
        engine->scriptCue(slow);
        QVERIFY(backend->cueFile(cueOf(QStringLiteral("a.mov"), 1000)));
        QCOMPARE(backend->cueStatus(), int(DeckCueState::Preparing));
        int code = -1;
        // A take during Preparing is refused with code 3. Once the 300 ms have passed the same
        // call succeeds and overwrites the code with 0.
        QVERIFY(!backend->take(false, 1.0f, &code));
        QCOMPARE(code, 3);
        engine->advanceMs(300);
        QVERIFY(backend->take(false, 1.0f, &code));
        QCOMPARE(code, 0);
        // Neither the 300 ms of preparation nor the take moves the position: it stands at the In
        // point until playOnAir, then 1000 + 250 = 1250.
        QCOMPARE(backend->onAirPositionMs(), 1000);
        QVERIFY(backend->playOnAir());
        engine->advanceMs(250);
        QCOMPARE(backend->onAirPositionMs(), 1250);

        FakeCueOutcome failing;
        failing.result = DeckCueState::Failed;
        failing.message = QStringLiteral("No playable video or audio streams were found.");
        engine->scriptCue(failing);
        // With no delay set, the failure is immediate, so cueFile itself returns false and the
        // scripted message is already in lastError.
        QVERIFY(!backend->cueFile(cueOf(QStringLiteral("b.mov"))));
        QCOMPARE(backend->lastError(), failing.message);
        // The failed cue is recorded too. It went to deck 1 because the first clip holds deck 0 ON
        // AIR.
        QCOMPARE(engine->cuedDecks(), (QList<int>{0, 1}));
    }

    void transportFollowsTheFakeClock()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        // Without a script a cue is ready at once, so the take can follow with no clock step.
        QVERIFY(backend->cueFile(cueOf(QStringLiteral("a.mov"), 500)));
        QVERIFY(backend->take(false, 0.5f, nullptr));
        QCOMPARE(backend->itemVideoLevel(), 0.5f);
        QVERIFY(backend->playOnAir());
        engine->advanceMs(1000);
        QVERIFY(backend->pauseOnAir());
        // Time spent paused does not count: 500 + 1000 = 1500, not 2500.
        engine->advanceMs(1000);
        QCOMPARE(backend->onAirPositionMs(), 1500);
        QVERIFY(backend->seekOnAir(4000));
        QCOMPARE(backend->onAirPositionMs(), 4000);
        // Zero and NaN are turned down before they reach the engine's record, which is why rates()
        // holds 2.0 alone.
        QVERIFY(!backend->setOnAirRate(0.0));
        QVERIFY(!backend->setOnAirRate(qQNaN()));
        QVERIFY(backend->setOnAirRate(2.0));
        QCOMPARE(engine->rates(), QList<double>{2.0});
        QVERIFY(backend->holdOnAirDeck());
        QCOMPARE(backend->onAirPositionMs(), 500);  // parked: the In point
        // Two calls answer 1 and then the result stays at 0, so the fourth call checks that the
        // final answer is repeated.
        engine->setRestore(2, false);
        QCOMPARE(backend->restoreOnAirFrame(), 1);
        QCOMPARE(backend->restoreOnAirFrame(), 1);
        QCOMPARE(backend->restoreOnAirFrame(), 0);
        QCOMPARE(backend->restoreOnAirFrame(), 0);
        QCOMPARE(backend->epoch() > 0, true);
        // The take emptied the cue side, hence cueDeck=-1. Only the start of the text is compared,
        // so fields may be appended after these three without breaking the test.
        QVERIFY(backend->statusText().startsWith(QStringLiteral("onAirDeck=0 cueDeck=-1 cueStatus=empty")));
    }

    void dskOutcomesAndEvents()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        QVERIFY(!backend->cueDsk(QStringLiteral("logo.png"), 3000, 3000));
        QCOMPARE(backend->takeDskError(nullptr), 2);
        FakeDskOutcome slow;
        slow.readyAfterMs = 200;
        slow.durationMs = 1000;
        engine->scriptDsk(slow);
        QVERIFY(backend->cueDsk(QStringLiteral("clip.mov"), 0, -1));
        QCOMPARE(backend->dskCueStatus(), 1);
        // Like a deck, the DSK refuses its take until the scripted 200 ms have run out.
        QVERIFY(!backend->takeDsk(true, false, 1.0f));
        engine->advanceMs(200);
        QVERIFY(backend->takeDsk(true, false, 1.0f));
        QCOMPARE(backend->dskState(), 3);
        engine->advanceMs(1000);
        QCOMPARE(backend->takeDskError(nullptr), 1);  // the clip's end
        QVERIFY(!backend->isDskPlaying());
        // Rewinding with true after the clip has ended sets it playing again, which gives the
        // injected error below a running DSK to hit.
        QVERIFY(backend->rewindDsk(true));
        QVERIFY(backend->isDskPlaying());
        engine->injectDskError(3, QStringLiteral("GPU composition of the DSK frame failed. Base video will continue."));
        QString text;
        QCOMPARE(backend->takeDskError(&text), 3);
        QCOMPARE(backend->dskState(), 4);
        FakeDskOutcome failing;
        failing.result = 4;
        failing.message = QStringLiteral("No playable video stream was found in the DSK clip.");
        engine->scriptDsk(failing);
        QVERIFY(!backend->cueDsk(QStringLiteral("silence.wav"), 0, -1));
        QCOMPARE(backend->dskMessage(), failing.message);
        // Clearing also works from a failed cue and brings the state back to 0.
        QVERIFY(backend->clearDsk());
        QCOMPARE(backend->dskState(), 0);
    }

    void levelReadingsAreScripted()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        // audio() gives access to the engine's own values, so what is written here is what the
        // facade reads back.
        engine->audio().levels.master.peakLeftDb = -6.0;
        engine->audio().channelLevels[0] = -3.0;
        engine->audio().loudness.programLufs = -23.0;
        QCOMPARE(backend->pollAudioLevels().master.peakLeftDb, -6.0);
        QCOMPARE(backend->loudness().programLufs, -23.0);
        QCOMPARE(backend->onAirChannelLevels()[0], -60.0);  // nothing ON AIR
        QVERIFY(backend->cueFile(cueOf(QStringLiteral("a.mov"))));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        QCOMPARE(backend->onAirChannelLevels()[0], -3.0);
        // Out-of-range input is corrected, not refused: a volume of 3.0 is limited to 2.0 and a
        // NaN coverage becomes 0.0.
        backend->setMasterVolume(3.0);
        QCOMPARE(engine->audio().masterVolume, 2.0);
        backend->setFtbCoverage(qQNaN());
        QCOMPARE(backend->ftbCoverage(), 0.0);
        // With false as the second argument the picture coverage leaves the audio fade at 0.0.
        backend->setFtbCoverageWithAudio(0.5, false);
        QCOMPARE(engine->audio().fadeAmount, 0.0);
        backend->setMasterDelay(3);
        backend->setOnAirItemDelay(2);
        // The delays are set in another unit than the milliseconds read back: 3 on the master and
        // 2 on the item report as 166.
        QCOMPARE(backend->outputTapInfo().programAudioDelayMs, 166);
    }

    void anEndOfStreamNeverReplacesAPendingError()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        backend->cueFile(cueOf(QStringLiteral("a.mov")));
        QVERIFY(backend->take(false, 1.0f, nullptr));
        engine->injectError(QStringLiteral("decoder failed"));
        // The error is reported before the end of stream is injected, so it is already pending
        // when the second event arrives.
        backend->reportGpuOutputError();
        engine->injectEndOfStream();
        backend->reportGpuOutputError();
        QString text;
        QCOMPARE(backend->takePendingError(&text, nullptr), int(OnAirEventCode::Error));
        QCOMPARE(text, QStringLiteral("decoder failed"));
        // Once the error has been taken, a new end of stream gets through.
        engine->injectEndOfStream();
        backend->reportGpuOutputError();
        QCOMPARE(backend->takePendingError(&text, nullptr), int(OnAirEventCode::EndOfStream));
    }

    void theClipEndsOnTheFakeClock()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        FakeCueOutcome clip;
        clip.durationMs = 2000;
        engine->scriptCue(clip);
        backend->cueFile(cueOf(QStringLiteral("a.mov")));
        backend->take(false, 1.0f, nullptr);
        backend->playOnAir();
        // The In point is 0, so the position equals the time played: nothing is due at 1999 ms,
        // and one more millisecond reaches the 2000 ms duration.
        engine->advanceMs(1999);
        backend->reportGpuOutputError();
        QCOMPARE(backend->takePendingError(nullptr, nullptr), int(OnAirEventCode::None));
        engine->advanceMs(1);
        backend->reportGpuOutputError();
        QCOMPARE(backend->takePendingError(nullptr, nullptr), int(OnAirEventCode::EndOfStream));
    }

    void aRenderFailureIsReportedOnceAndRefusesTake()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        engine->setRenderFailure(QStringLiteral("Program GPU renderer failed to draw an output frame."));
        backend->reportGpuOutputError();
        QString text;
        QCOMPARE(backend->takePendingError(&text, nullptr), int(OnAirEventCode::Error));
        QCOMPARE(text, QStringLiteral("An error occurred in the ON AIR GPU output.\n"
                                      "Program GPU renderer failed to draw an output frame."));
        // The render failure is still set here, yet a second report adds no new event.
        backend->reportGpuOutputError();
        QCOMPARE(backend->takePendingError(nullptr, nullptr), int(OnAirEventCode::None));
        backend->cueFile(cueOf(QStringLiteral("a.mov")));
        QVERIFY(!backend->take(false, 1.0f, nullptr));
        QCOMPARE(backend->clearOnAir(), 1);
    }

    void crossfadeOnlyWhenBothDecksHaveVideo()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        FakeCueOutcome audioOnly;
        audioOnly.hasVideo = false;
        engine->scriptCue(audioOnly);
        backend->cueFile(cueOf(QStringLiteral("tone.wav")));
        backend->take(false, 1.0f, nullptr);
        // The audio-only script served one cue. This clip gets the default outcome with video,
        // which is what lets the take of c.mov crossfade.
        backend->cueFile(cueOf(QStringLiteral("b.mov")));
        QVERIFY(backend->take(true, 1.0f, nullptr));
        QVERIFY(!backend->isCrossfading());  // the old deck had no picture: a cut
        backend->cueFile(cueOf(QStringLiteral("c.mov")));
        QVERIFY(backend->take(true, 1.0f, nullptr));
        QVERIFY(backend->isCrossfading());
        // A mix of 1.0 completes the crossfade and ends it.
        QVERIFY(backend->setCrossfadeMix(1.0f));
        QVERIFY(!backend->isCrossfading());
    }

    void shutdownFinishesOnTheClockConfirmedOrNot()
    {
        auto engine = std::make_shared<FakeDualDeckEngine>();
        auto backend = DualDeckBackend::createFake(engine);
        engine->setShutdown(false, 100);
        backend->stop();
        QVERIFY(!backend->isStarted());
        QVERIFY(!backend->isShutdownConfirmed());
        // Despite its name, isShutdownConfirmed turns true when the scripted 100 ms are over, even
        // with false scripted. The false shows up in the retained count below.
        engine->advanceMs(100);
        QVERIFY(backend->isShutdownConfirmed());
        // The count is not tied to one backend, so it is read just before the reset and compared
        // as a difference.
        const int retained = retainedDualDeckBackendCount();
        backend.reset();
        QCOMPARE(retainedDualDeckBackendCount(), retained + 1);  // finished, not confirmed
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
PLOVIS_TEST_GUILESS_MAIN(FakeDualDeckEngineTest)
#include "tst_fakedualdeckengine.moc"
