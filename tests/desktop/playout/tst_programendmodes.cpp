// The ON AIR poll, the End Modes and the AUTO transitions of the playout controller, on the
// fake engine: its clock drives the deck positions, its scripts the preparations and events. A
// recording view and message centre stand in for the ON AIR panel and the controller window.

#include "playout/programplayoutcontroller.h"

#include "playout/stillimageclock.h"
#include "support/logcapture.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <limits>
#include <memory>

using plovis::test::LogCapture;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

// The tests use this as the length of a clip whose preparation is not scripted, and their poll
// times count back from it: kClipMs - 500 leaves half a second. It has to match the length the
// fake engine reports by default, or the timed steps miss the end.
constexpr qint64 kClipMs = 10000;

using Rig = ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>;

// Builds the outcome for one scripted preparation, leaving all fields but the length and the video
// flag at their defaults. The caller still has to queue it with scriptCue() before the preparation
// it is meant for starts.
FakeCueOutcome clipOfMs(qint64 durationMs, bool hasVideo = true)
{
    FakeCueOutcome outcome;
    outcome.durationMs = durationMs;
    outcome.hasVideo = hasVideo;
    return outcome;
}

} // namespace

// The tests that play a clip build their own Rig, so nothing carries over from one to the next.
// They script preparations first, take a clip ON AIR, then move the fake time with rig.poll(ms)
// and read the result from the model, view, engine and message centre. The still clock and the
// crossfade are the exceptions: they run in real time, so their tests wait.
class TestProgramEndModes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by name: the one ending in _data runs first, and the test
    // then runs once per row. Renaming one without the other leaves QFETCH without data.
    void stillImageClock_data();
    void stillImageClock();
    void endModeTable_data();
    void endModeTable();
    void repeatCountThenRepeatEndMode();
    void growingClipEndsAtItsTakenLength_data();
    void growingClipEndsAtItsTakenLength();
    void repeatCrossfadeLength_data();
    void repeatCrossfadeLength();
    void timedStillAcrossPause();
    void nextRequestedOnlyInLastSecond();
    void repeatPreparedAtOnce();
    void editedTargetIsPreparedAgain();
    void failedTargetKeepsClipOnAir();
    void repeatSuspendedUntilPlay();
    void seekCancelsDueRepeat();
    void pendingManualTakeIsNoFailedEndMode();
    void seekClampedToOut();
    void seekEchoWhileTheDeckCatchesUp();
    void frameStepSaturates_data();
    void frameStepSaturates();
    void extremeSeeksStayInsideClip();
    void playbackErrorHoldsDeck();
    void offlineErrorGoesOffAir();
    void audioOutputErrorKeepsPlayout();
};

// ---- the still clock ----

void TestProgramEndModes::stillImageClock_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("valid");
    QTest::newRow("timed") << qint64(0) << qint64(5000) << true;
    QTest::newRow("from an In point") << qint64(1000) << qint64(3000) << true;
    QTest::newRow("end before start") << qint64(3000) << qint64(1000) << false;
    // A still of no length is refused as well, so a valid clock has at least 1 ms to run.
    QTest::newRow("end equal to start") << qint64(2000) << qint64(2000) << false;
    QTest::newRow("negative start") << qint64(-1) << qint64(2000) << false;
}

// Drives the clock directly with elapsed times, without a rig or real waiting. advance() returns
// true for the one call that reaches the end, which is what lets a caller run the End Mode a
// single time.
void TestProgramEndModes::stillImageClock()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, valid);
    StillImageClock clock;
    clock.assign(start, end, true);
    QCOMPARE(clock.isValid(), valid);
    if (!valid) {
        // A refused range leaves no trace of its numbers: for 3000 to 1000 both the end and the
        // position read -1, and advancing never reports an end.
        QCOMPARE(clock.end, -1);
        QCOMPARE(clock.positionOrNone(), -1);
        QVERIFY(!clock.advance(100));
        return;
    }
    QCOMPARE(clock.positionOrNone(), start);
    const qint64 length = end - start;
    // For the row 1000 to 3000 the length is 2000, so this moves the clock to 2000. The zero and
    // negative steps that follow must not move it, which the position check after the pause
    // confirms.
    QVERIFY(!clock.advance(length / 2));
    QVERIFY(!clock.advance(0));
    QVERIFY(!clock.advance(-50));
    clock.deactivate();
    QVERIFY(!clock.advance(length));  // paused: time does not count
    QCOMPARE(clock.position, start + length / 2);
    clock.activate();
    // Adding this to a position such as 2500 would overflow, so the clock has to limit the step to
    // what is left before it adds. Reaching the end also makes it inactive, and the next advance()
    // reports nothing.
    QVERIFY(clock.advance(std::numeric_limits<qint64>::max()));  // an end, once
    QCOMPARE(clock.position, end);
    QVERIFY(!clock.isActive());
    QVERIFY(!clock.advance(10));
    // Seeks are limited to the range at both ends: for the row 1000 to 3000 the smallest value
    // gives 1000 and the largest 3000.
    clock.seek(std::numeric_limits<qint64>::min());
    QCOMPARE(clock.position, start);
    clock.seek(std::numeric_limits<qint64>::max());
    QCOMPARE(clock.position, end);
    clock.restartInactive();
    QCOMPARE(clock.position, start);
    QVERIFY(!clock.isActive());
    // A still without an end has nothing to count down to, so the clock is invalid and never ends
    // it, even though a valid range was assigned before.
    clock.assign(start, std::nullopt, true);
    QVERIFY(!clock.isValid());
}

// ---- End Modes ----

void TestProgramEndModes::endModeTable_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<int>("gotoTarget");     // index of the GOTO destination, -1 none
    QTest::addColumn<bool>("targetOffline");
    QTest::addColumn<bool>("othersOffline");
    QTest::addColumn<int>("onAirAfter");     // index of the clip ON AIR afterwards, -1 OFF AIR
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("onAirError");
    QTest::newRow("Stop goes OFF AIR") << PlaylistEndMode::Stop << -1 << false << false << -1 << QString() << QString();
    QTest::newRow("Pause holds") << PlaylistEndMode::Pause << -1 << false << false << 0 << QString() << QString();
    QTest::newRow("Next") << PlaylistEndMode::Next << -1 << false << false << 1 << QString() << QString();
    QTest::newRow("GOTO") << PlaylistEndMode::Goto << 2 << false << false << 2 << QString() << QString();
    // An offline destination and a missing one differ: here the clip goes OFF AIR without a
    // warning, while GOTO with no destination keeps it ON AIR and reports an error.
    QTest::newRow("GOTO to an offline clip goes OFF AIR")
        << PlaylistEndMode::Goto << 2 << true << false << -1 << QString() << QString();
    QTest::newRow("Next without an eligible clip")
        << PlaylistEndMode::Next << -1 << false << true << 0 << QStringLiteral("program.warning.end_next_failed")
        << QStringLiteral("No eligible next playlist clip is available.");
    QTest::newRow("GOTO without a destination")
        << PlaylistEndMode::Goto << -1 << false << false << 0 << QStringLiteral("Could not execute End Mode \"GOTO\".")
        << QStringLiteral("No eligible GOTO destination is selected or available.");
}

// Ends the same clip under different End Modes and checks which clip is ON AIR afterwards, what
// the operator is told and which phase the deck is left in.
void TestProgramEndModes::endModeTable()
{
    QFETCH(PlaylistEndMode, endMode);
    QFETCH(int, gotoTarget);
    QFETCH(bool, targetOffline);
    QFETCH(bool, othersOffline);
    QFETCH(int, onAirAfter);
    QFETCH(QString, warning);
    QFETCH(QString, onAirError);
    Rig rig;
    // Item id 0 stands for no item, both as the GOTO destination here and as the ON AIR id checked
    // below, so the row value -1 is turned into 0.
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) {
        s.endMode = endMode;
        s.gotoTargetItemId = gotoTarget >= 0 ? rig.ids[gotoTarget] : 0;
    });
    rig.takeOnAir(rig.ids[0]);
    // Media goes offline after the take, so that the first clip is already playing and the End
    // Mode alone meets the missing file.
    if (targetOffline)
        rig.model.markItemMediaOffline(rig.ids[gotoTarget]);
    // This includes the clip ON AIR itself. Being marked offline does not take it off; the row
    // expects it to remain there when no next clip is found.
    if (othersOffline) {
        for (const quint64 id : rig.ids)
            rig.model.markItemMediaOffline(id);
    }
    // Created after the take, so the signal for going ON AIR is not counted and going OFF AIR must
    // give exactly one.
    QSignalSpy onAir(rig.controller.get(), &ProgramPlayoutController::onAirChanged);
    LogCapture log;

    // At 4000 ms of 10000 the last second has not begun, so End Mode Next has nothing prepared
    // yet. The stream then ends early, and the two polls have to cover both the preparation and
    // the take.
    rig.poll(4000);
    rig.engine->injectEndOfStream();
    rig.poll();
    rig.poll();
    QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM completion item=%1 endMode=%2").arg(rig.ids[0]).arg(int(endMode))));
    QCOMPARE(rig.model.onAirItemId(), onAirAfter >= 0 ? rig.ids[onAirAfter] : 0u);
    if (onAirAfter < 0) {
        QCOMPARE(onAir.count(), 1);
        QVERIFY(!rig.view->hasMedia);
    }
    if (onAirAfter == 0) {
        // The clip stays ON AIR at its end: held by Pause, completed by a failed End Mode.
        QVERIFY(rig.view->hasMedia);
        QCOMPARE(rig.engine->takeCount(), 1);
        // Both cases keep the last picture, but in different phases: Pause leaves the deck Held,
        // while an End Mode that could not be carried out leaves it Completed with the audio meter
        // stopped.
        if (endMode == PlaylistEndMode::Pause) {
            QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Held);
            QVERIFY(!rig.controller->isOnAirPlaying());
        } else {
            QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Completed);
            QVERIFY(!rig.controller->programAudioController().isMetering());
        }
    }
    if (!warning.isEmpty())
        QVERIFY2(rig.centre.told(warning), qPrintable(warning));
    QCOMPARE(rig.model.onAirError(), onAirError);
}

// A clip still being written, whose length grows as fast as it plays, ends at the length it
// was taken with: REMAIN counts down with the clock and End Mode Next takes the next clip, or,
// when that clip cannot be prepared, the picture stays there as at the end of a file. A file
// written out whose container understated its length (a live-written Matroska file) reports a
// longer one only as it is read: it is not cut at the first length but plays to its own end.
void TestProgramEndModes::growingClipEndsAtItsTakenLength_data()
{
    QTest::addColumn<bool>("nextPrepares");
    QTest::addColumn<bool>("writtenMeanwhile");
    QTest::newRow("next clip taken") << true << true;
    QTest::newRow("next clip broken") << false << true;
    QTest::newRow("written out, length understated") << true << false;
}

// Plays a 3100 ms clip in steps of 500 ms while its reported length grows, and records REMAIN
// after each poll. The two kinds of growth must end at different places.
void TestProgramEndModes::growingClipEndsAtItsTakenLength()
{
    QFETCH(bool, nextPrepares);
    QFETCH(bool, writtenMeanwhile);
    Rig rig;
    FakeCueOutcome growing = clipOfMs(3100);
    // At 1000 ms per second the length grows as fast as the position, so a countdown against the
    // current length would stay at 3100 for ever. At 500 the position catches up: 3100 + t / 2 = t
    // gives t = 6200.
    growing.growthPerSecondMs = writtenMeanwhile ? 1000 : 500;
    // Scripts are used in the order they are queued, one per preparation: the first goes to the
    // clip taken ON AIR, the second, if there is one, to the next clip.
    rig.engine->scriptCue(growing);
    if (!nextPrepares) {
        FakeCueOutcome broken;
        broken.result = DeckCueState::Failed;
        broken.message = QStringLiteral("qtdemux: no known streams");
        rig.engine->scriptCue(broken);
    }
    const QString path = rig.model.item(rig.ids[0])->filePath;
    rig.takeOnAir(rig.ids[0]);
    LogCapture log;
    QList<qint64> remaining;
    // The 3 is the End Mode cast to int, as the log writes it. It is fixed in this text, so
    // reordering the PlaylistEndMode enumerators breaks the match.
    const QString completion = QStringLiteral("AUTO PROGRAM completion item=%1 endMode=3").arg(rig.ids[0]);
    // The loop stops at the completion message and not just at a change of clip, because with a
    // broken next clip the first one stays ON AIR. Twenty steps cover 10000 ms, well past the 6200
    // needed by the slowest row.
    for (int step = 0; step < 20 && rig.model.onAirItemId() == rig.ids[0] && !log.contains(completion); ++step) {
        // The file on disk really gets longer before each poll. In the row for a finished file it
        // is left alone, so there only the reported length grows.
        if (writtenMeanwhile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(QByteArray(4096, 'x')), qint64(4096));
        }
        rig.poll(500);
        remaining << rig.view->remainingMs;
    }
    if (!writtenMeanwhile) {
        // The fake's length, growing at half its play rate, meets its position at 6200 ms.
        const QList<LogCapture::Message> ends = log.matching(completion);
        QCOMPARE(ends.size(), 1);
        const qint64 endedAtMs = ends.first().text.section(QStringLiteral("positionMs="), 1).toLongLong();
        QVERIFY2(endedAtMs >= 6200, qPrintable(ends.first().text));
        QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
        return;
    }
    QVERIFY2(remaining.size() >= 5, qPrintable(QString::number(remaining.size())));
    // Counted from the length at the take: 3100 - 500 = 2600, then 500 less per poll. A countdown
    // that followed the growing length would not fall like this.
    QCOMPARE(remaining.mid(0, 5), (QList<qint64>{2600, 2100, 1600, 1100, 600}));
    QVERIFY(log.contains(completion));
    if (nextPrepares) {
        QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
        return;
    }
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QVERIFY(rig.centre.told(QStringLiteral("program.warning.end_next_failed")));
    QVERIFY(!rig.controller->isOnAirPlaying());
    const qint64 heldMs = rig.controller->onAirPositionMs();
    // The end is noticed at a poll, not exactly at 3100: with 500 ms steps the first position past
    // it is 3500, which the range allows for.
    QVERIFY2(heldMs >= 3100 && heldMs < 3700, qPrintable(QString::number(heldMs)));
    // The picture has to stay put after the end although the file now holds more material, so
    // another second of polling must not change the position.
    rig.poll(1000);
    QCOMPARE(rig.controller->onAirPositionMs(), heldMs);
}

// A repeat count of 3 means three passes in all, the first included. That makes four takes: the
// manual one, two repeats and the next clip.
void TestProgramEndModes::repeatCountThenRepeatEndMode()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.endMode = PlaylistEndMode::Repeat;
        s.repeatCount = 3;
        s.repeatEndMode = PlaylistRepeatEndMode::Next;
        // One channel gets its own trim, so the clip has channel gains that could be lost when a
        // repeat moves to the other deck.
        s.channelTrimTenthsDb[1] = -60;
    });
    LogCapture log;
    rig.takeOnAir(rig.ids[0]);
    for (int pass = 1; pass <= 2; ++pass) {
        rig.poll();  // the next pass is prepared on the other deck at once
        // In the first round this is 2: the original preparation and the one for the second pass.
        // The same clip is then in the standby deck and ON AIR at once.
        QCOMPARE(rig.engine->cues().size(), pass + 1);
        QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
        rig.poll(kClipMs);  // the fake deck reaches its end
        rig.poll();
        QCOMPARE(rig.engine->takeCount(), pass + 1);
        QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
        QCOMPARE(rig.model.itemRepeatPass(rig.ids[0]), pass + 1);
        QVERIFY(rig.controller->isOnAirPlaying());
    }
    QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM repeat item=%1").arg(rig.ids[0])));
    // Each repeat deck plays with the clip's own channel gains.
    QVERIFY(!rig.engine->audio().onAirChannelMatrix.isEmpty());
    // Two empty matrices would also compare equal, which is why the check before this one rules
    // that out.
    QCOMPARE(rig.engine->audio().onAirChannelMatrix, rig.engine->audio().cueChannelMatrix);
    // The third pass ends with the repeat end mode: Next.
    rig.poll(kClipMs - 500);
    QCOMPARE(rig.model.cueItemId(), rig.ids[1]);
    rig.poll(500);
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
    QCOMPARE(rig.engine->takeCount(), 4);
}

// The expected length is the smaller of the crossfade and half the pass, and a result under 100 ms
// becomes a cut. For a pass of 180 ms with a crossfade of 150 ms, half the pass is 90, so the row
// expects 0.
void TestProgramEndModes::repeatCrossfadeLength_data()
{
    QTest::addColumn<qint64>("passMs");
    QTest::addColumn<qint64>("crossfadeMs");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<qint64>("expectedMs");  // 0: a cut at the end
    QTest::newRow("half of a long crossfade") << qint64(3000) << qint64(2000) << false << qint64(1500);
    QTest::newRow("half of a short pass") << qint64(250) << qint64(150) << false << qint64(125);
    QTest::newRow("under 100 ms cuts") << qint64(180) << qint64(150) << false << qint64(0);
    QTest::newRow("shorter than half") << qint64(3000) << qint64(400) << false << qint64(400);
    QTest::newRow("audio always cuts") << qint64(3000) << qint64(2000) << true << qint64(0);
}

// Checks when the repeat is taken to the millisecond in fake time, then how long the crossfade
// lasts in real time.
void TestProgramEndModes::repeatCrossfadeLength()
{
    QFETCH(qint64, passMs);
    QFETCH(qint64, crossfadeMs);
    QFETCH(bool, audioOnly);
    QFETCH(qint64, expectedMs);
    Rig rig(2, audioOnly ? PlaylistMediaType::Audio : PlaylistMediaType::Video);
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) {
        s.endMode = PlaylistEndMode::Repeat;
        s.endCrossfade = {true, crossfadeMs};
    });
    // The same clip is prepared twice, for the first pass and for its repeat, so the outcome is
    // queued twice. With one script the repeat would get the default length.
    rig.engine->scriptCue(clipOfMs(passMs, !audioOnly));
    rig.engine->scriptCue(clipOfMs(passMs, !audioOnly));
    rig.takeOnAir(rig.ids[0]);
    rig.poll();
    QCOMPARE(rig.engine->cues().size(), 2);

    // The pass is repeated when no more than the crossfade is left; a cut at the end.
    rig.poll(passMs - expectedMs - 1);
    QCOMPARE(rig.engine->takeCount(), 1);
    // Started before the poll that begins the crossfade, so the measured time cannot come out
    // shorter than the fade merely because the timer began late.
    QElapsedTimer crossfade;
    crossfade.start();
    rig.poll(1);
    QCOMPARE(rig.engine->takeCount(), 2);
    if (expectedMs == 0) {
        QVERIFY(!rig.controller->playoutBackend().isCrossfading());
        return;
    }
    QVERIFY(rig.controller->playoutBackend().isCrossfading());
    // The crossfade runs on Qt's animation clock, which the fake time does not move, so the test
    // has to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->playoutBackend().isCrossfading(), 20000);
    // Qt's animation clock may count a tick from just before the animation started.
    QVERIFY(crossfade.elapsed() >= expectedMs - 40);
}

// A still has no stream to end it; its clock counts real time. The test adds up the time spent
// playing on both sides of a pause and compares it with the still's length.
void TestProgramEndModes::timedStillAcrossPause()
{
    Rig rig(2, PlaylistMediaType::StillImage);
    static constexpr qint64 kStillMs = 1500;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.inPointMs = 0;
        s.outPointMs = kStillMs;
        s.endMode = PlaylistEndMode::Pause;
    });
    qint64 playedMs = 0;
    QElapsedTimer playing;
    // The timer starts before the take and is read after the pause, so it covers at least as much
    // as the still clock did. That makes it an upper bound for the paused position.
    playing.start();
    rig.takeOnAir(rig.ids[0]);
    QVERIFY(rig.controller->isOnAirPlaying());
    QCOMPARE(rig.controller->onAirDurationMs(), kStillMs);
    QTest::qWait(400);
    rig.engine->injectEndOfStream();  // ignored: the clock decides
    rig.poll();
    QVERIFY(rig.controller->isOnAirPlaying());
    rig.controller->pauseOnAir();
    playedMs += playing.elapsed();
    const qint64 pausedAt = rig.controller->onAirPositionMs();
    QVERIFY(pausedAt > 0 && pausedAt <= playedMs);
    QTest::qWait(kStillMs);  // longer than the rest: a paused clock does not end
    rig.poll();
    QCOMPARE(rig.controller->onAirPositionMs(), pausedAt);
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Playing);

    playing.restart();
    rig.controller->playOnAir();
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->programDeckClip().phase(), DeckClipPhase::Held, 20000);
    playedMs += playing.elapsed();
    // If the pause had counted, the still would have ended soon after Play with little more than
    // 400 ms played. The check allows 5 ms of slack below the 1500.
    QVERIFY2(playedMs >= kStillMs - 5, qPrintable(QString::number(playedMs)));
    QCOMPARE(rig.controller->onAirPositionMs(), kStillMs);
    QVERIFY(!rig.controller->isOnAirPlaying());
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
}

void TestProgramEndModes::nextRequestedOnlyInLastSecond()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    QCOMPARE(rig.engine->cues().size(), 1);
    // After this and the next step the clip is at 8999 ms. One more millisecond leaves exactly
    // 1000, and that is already enough to request the next clip.
    rig.poll(kClipMs - 1500);
    rig.poll(499);  // 1001 ms left
    QCOMPARE(rig.engine->cues().size(), 1);
    QCOMPARE(rig.model.cueItemId(), 0u);
    rig.poll(1);
    QCOMPARE(rig.engine->cues().size(), 2);
    QCOMPARE(rig.engine->cues().last().filePath, rig.model.item(rig.ids[1])->filePath);
    QCOMPARE(rig.model.cueItemId(), rig.ids[1]);
    // The operator's selection does not take the standby deck from the plan.
    rig.selection.select(rig.ids[2]);
    QCOMPARE(rig.model.cueItemId(), rig.ids[1]);
    rig.poll(1000);
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
    // The plan done, the selection has the standby deck again.
    QCOMPARE(rig.model.cueItemId(), rig.ids[2]);
}

// A repeat does not wait for the last second as Next does. The second poll also shows that a
// preparation already made is not requested again: the count stays at 2.
void TestProgramEndModes::repeatPreparedAtOnce()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Repeat; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll();
    rig.poll();
    QCOMPARE(rig.engine->cues().size(), 2);
    QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
    QCOMPARE(rig.model.cueState(), PlaylistCueState::Ready);
    // A manual TAKE replaces the plan: the selection drives the standby again.
    rig.selection.select(rig.ids[1]);
    QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
}

// A preparation is valid only for the settings it was made with. Changing the In point of the next
// clip must replace it, even if the end of the running clip comes before the new one is ready.
void TestProgramEndModes::editedTargetIsPreparedAgain()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.poll(kClipMs - 800);
    QCOMPARE(rig.engine->cues().size(), 2);
    QCOMPARE(rig.engine->cues().last().inMs, 0);
    FakeCueOutcome slow;
    // Queued before the edit so that the renewed preparation gets it. The 300 ms delay leaves a
    // gap after the end in which a take with the old In point would show up.
    slow.readyAfterMs = 300;
    rig.engine->scriptCue(slow);
    rig.edit(rig.ids[1], [](PlaylistItemSettings& s) { s.inPointMs = 500; });

    rig.poll(800);
    rig.engine->injectEndOfStream();
    rig.poll();
    // Not taken with the old preparation; the changed clip is on its way.
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QCOMPARE(rig.engine->cues().size(), 3);
    QCOMPARE(rig.engine->cues().last().inMs, 500);
    rig.poll(300);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
    // The take at the start and one for the edited clip; the outdated preparation was never taken
    // in between.
    QCOMPARE(rig.engine->takeCount(), 2);
}

// The next clip fails half a second before the end. That must not disturb the clip still playing,
// and when the end comes the error shown is the engine's own message for the failed clip.
void TestProgramEndModes::failedTargetKeepsClipOnAir()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    FakeCueOutcome broken;
    broken.result = DeckCueState::Failed;
    broken.message = QStringLiteral("qtdemux: no known streams");
    rig.engine->scriptCue(broken);
    rig.poll(kClipMs - 500);
    QCOMPARE(rig.model.cueState(), PlaylistCueState::Failed);
    QVERIFY(rig.controller->isOnAirPlaying());  // the running clip goes on
    rig.poll(500);
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QVERIFY(rig.view->hasMedia);
    QVERIFY(rig.centre.told(QStringLiteral("program.warning.end_next_failed")));
    QCOMPARE(rig.model.onAirError(), QStringLiteral("qtdemux: no known streams"));
    QCOMPARE(rig.engine->takeCount(), 1);
}

// Pausing just before the end holds back a repeat that is ready. The end of the stream and five
// further polls must not start it; Play does.
void TestProgramEndModes::repeatSuspendedUntilPlay()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Repeat; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll();
    rig.poll();
    QCOMPARE(rig.model.cueState(), PlaylistCueState::Ready);
    rig.poll(kClipMs - 10);
    rig.controller->pauseOnAir();
    rig.engine->injectEndOfStream();  // the deck ran out while paused
    rig.poll();
    for (int i = 0; i < 5; ++i)
        rig.poll(100);
    QCOMPARE(rig.engine->takeCount(), 1);
    QVERIFY(!rig.controller->isOnAirPlaying());

    rig.controller->playOnAir();
    // There is no poll between Play and this check, so playOnAir() itself has to carry out the
    // waiting repeat.
    QCOMPARE(rig.engine->takeCount(), 2);
    QVERIFY(rig.controller->isOnAirPlaying());
    QCOMPARE(rig.model.itemRepeatPass(rig.ids[0]), 2);
}

// The counterpart of the test above: a repeat that has come due while paused is dropped once the
// operator seeks away from the end.
void TestProgramEndModes::seekCancelsDueRepeat()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Repeat; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll();
    rig.poll(kClipMs - 10);
    rig.controller->pauseOnAir();
    rig.engine->injectEndOfStream();
    rig.poll();  // due, but suspended
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(2000)).status, Status::Invoked);
    // A seek is kept as pending until a poll hands it to the deck, so it has to be polled before
    // Play for the clip to start at 2000.
    rig.poll();
    rig.controller->playOnAir();  // a plain play from the new position, no repeat
    QCOMPARE(rig.engine->takeCount(), 1);
    QVERIFY(rig.controller->isOnAirPlaying());
    QCOMPARE(rig.controller->onAirPositionMs(), 2000);
}

void TestProgramEndModes::pendingManualTakeIsNoFailedEndMode()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    FakeCueOutcome slow;
    slow.readyAfterMs = 2000;
    rig.engine->scriptCue(slow);
    rig.selection.select(rig.ids[2]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // A TAKE of a clip that is not ready yet is remembered as pending and not refused.
    QCOMPARE(rig.controller->pendingManualTake(), std::optional<quint64>(rig.ids[2]));
    rig.poll(kClipMs - 500);
    rig.poll(500);  // the end, while the operator's TAKE waits
    rig.poll();
    QVERIFY(!rig.centre.told(QStringLiteral("program.warning.end_next_failed")));
    QCOMPARE(rig.model.onAirError(), QString());
    rig.poll(1000);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[2]);
}

// The request is limited to the clip's range when it is sent, not when it is made: 8000 stays
// pending as asked, and the poll sends 5000, the Out point, to the engine. The clip starts paused
// so that playback does not move the position.
void TestProgramEndModes::seekClampedToOut()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.outPointMs = 5000;
        s.startMode = PlaylistStartMode::Pause;
    });
    rig.takeOnAir(rig.ids[0]);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(8000)).status, Status::Invoked);
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(8000));
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), 5000);
    QCOMPARE(rig.view->seekBarPositionMs(), 5000);
    QVERIFY(!rig.controller->pendingSeekPosition());
}

// A deck that is slow to reach a seek: the seek bar keeps the requested position for at most 20
// polls, or until the deck reports a position within 1000 ms of it.
void TestProgramEndModes::seekEchoWhileTheDeckCatchesUp()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.startMode = PlaylistStartMode::Pause; });
    rig.takeOnAir(rig.ids[0]);
    // Longer than all the polls below together, so the deck never arrives and the poll limit alone
    // ends the echo.
    rig.engine->setSeekLagMs(60000);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(8000)).status, Status::Invoked);
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), 8000);
    // The poll before the loop is the first of the 20. The loop adds 19, checking the bar before
    // each one, so the limit is reached just as it ends.
    for (int poll = 0; poll < 19; ++poll) {
        QCOMPARE(rig.view->seekBarPositionMs(), 8000);
        rig.poll();
    }
    QCOMPARE(rig.view->seekBarPositionMs(), 0);  // the deck's own position after 20 polls

    // A deck that arrives after a few polls is shown from then on.
    rig.engine->setSeekLagMs(150);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(6000)).status, Status::Invoked);
    rig.poll();
    QCOMPARE(rig.view->seekBarPositionMs(), 6000);
    rig.poll(200);
    QCOMPARE(rig.controller->onAirPositionMs(), 6000);
    QCOMPARE(rig.view->seekBarPositionMs(), 6000);
}

// The rows cover ordinary steps, rates that cannot be used and values at the limits of the types,
// where plain arithmetic would overflow.
void TestProgramEndModes::frameStepSaturates_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("25 fps") << qint64(1000) << 1 << 25 << 1 << qint64(1040);
    // Steps follow the frame grid and do not just add 33 ms: 1000 ms counts as frame 30, frame 31
    // begins at 1034.37 ms, and rounding up gives 1035.
    QTest::newRow("29.97 fps") << qint64(1000) << 1 << 30000 << 1001 << qint64(1035);
    QTest::newRow("not below frame 0") << qint64(0) << -3 << 25 << 1 << qint64(0);
    // Without a usable rate a frame counts as 33 ms, so two frames give 1066. Negative, zero and
    // absurd rates below fall back to the same step.
    QTest::newRow("unknown rate") << qint64(1000) << 2 << 0 << 1 << qint64(1066);
    QTest::newRow("negative rate") << qint64(1000) << 1 << -25 << 1 << qint64(1033);
    QTest::newRow("zero denominator") << qint64(1000) << 1 << 25 << 0 << qint64(1033);
    QTest::newRow("1e9 fps is no rate") << qint64(1000) << 1 << 1000000000 << 1 << qint64(1033);
    QTest::newRow("a frame in 1000 s is no rate") << qint64(1000) << 1 << 1 << 1000 << qint64(1033);
    // The factor is widened to qint64 before it is multiplied; the product does not fit an int.
    QTest::newRow("INT_MAX frames at 25 fps") << qint64(0) << INT_MAX << 25 << 1 << qint64(INT_MAX) * 40;
    QTest::newRow("INT_MAX frames, unknown rate") << max - 10 << INT_MAX << 0 << 1 << max;
    QTest::newRow("INT_MIN frames, unknown rate") << qint64(1000) << INT_MIN << 0 << 1 << qint64(0);
    QTest::newRow("largest position at 1000 fps") << max << INT_MAX << 1000 << 1 << max;
    QTest::newRow("largest position at a tiny rate") << max << 1 << 1 << 10 << max;
    QTest::newRow("smallest position") << min << -5 << 0 << 1 << qint64(0);
    // A negative position counts as 0 before the step is added, so two frames of 40 ms give 80.
    QTest::newRow("smallest position at 25 fps") << min << 2 << 25 << 1 << qint64(80);
}

void TestProgramEndModes::frameStepSaturates()
{
    QFETCH(qint64, position);
    QFETCH(int, frames);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(qint64, expected);
    QCOMPARE(positionAfterFrameStep(position, frames, numerator, denominator), expected);
}

// Counts and positions from outside (MIDI, Stream Deck, macros) end inside the clip.
void TestProgramEndModes::extremeSeeksStayInsideClip()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.inPointMs = 1000;
        s.startMode = PlaylistStartMode::Pause;
    });
    rig.takeOnAir(rig.ids[0]);
    QVERIFY(rig.controller->stepOnAirFrames(INT_MAX));
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), kClipMs);
    QVERIFY(rig.controller->stepOnAirFrames(INT_MIN));
    // The pending value is 0, the floor of the frame step, although the In point is 1000. Only the
    // seek sent at the next poll is raised to 1000.
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(0));
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), 1000);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, std::numeric_limits<qint64>::max()).status,
             Status::Invoked);
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), kClipMs);
    QVERIFY(rig.controller->stepOnAirFrames(1));
    // An empty std::optional compares as less than any value, so this also fails if no seek is
    // pending. The value may lie past the end because it has not been fitted to the clip yet.
    QVERIFY(rig.controller->pendingSeekPosition() >= kClipMs);
}

// ---- backend events ----

void TestProgramEndModes::playbackErrorHoldsDeck()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.poll(kClipMs - 500);  // the next clip is prepared
    QCOMPARE(rig.model.cueItemId(), rig.ids[1]);
    rig.engine->injectError(QStringLiteral("h264parse: broken frame"));
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Held);
    QVERIFY(!rig.controller->isOnAirPlaying());
    QCOMPARE(rig.model.onAirError(), QStringLiteral("h264parse: broken frame"));
    QVERIFY(rig.centre.told(QStringLiteral("program.error.gstreamer_playback")));
    // The plan was cancelled with its standby.
    QCOMPARE(rig.model.cueItemId(), 0u);
}

// Unlike other playback errors, one caused by a missing file takes the clip OFF AIR and marks it
// offline in the model, since there is nothing left to resume.
void TestProgramEndModes::offlineErrorGoesOffAir()
{
    Rig rig;
    FakeCueOutcome vanished;
    vanished.offline = true;
    rig.engine->scriptCue(vanished);
    rig.takeOnAir(rig.ids[0]);
    rig.engine->injectError(QStringLiteral("filesrc: No such file"));
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), 0u);
    QVERIFY(rig.model.isItemOffline(rig.ids[0]));
    QVERIFY(rig.centre.told(QStringLiteral("MEDIA OFFLINE\nfilesrc: No such file")));
}

void TestProgramEndModes::audioOutputErrorKeepsPlayout()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    QSignalSpy audioError(rig.controller.get(), &ProgramPlayoutController::programAudioOutputError);
    // The second argument marks the error as coming from the audio output. Such an error is passed
    // on by its own signal, and the deck keeps playing.
    rig.engine->injectError(QStringLiteral("alsasink: device gone"), true);
    rig.poll();
    QCOMPARE(audioError.count(), 1);
    QCOMPARE(audioError.at(0).at(0).toString(), QStringLiteral("alsasink: device gone"));
    QVERIFY(rig.controller->isOnAirPlaying());
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Playing);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output included after this line
// is needed for its slots to be found and the test to link.
PLOVIS_TEST_GUILESS_MAIN(TestProgramEndModes)
#include "tst_programendmodes.moc"
