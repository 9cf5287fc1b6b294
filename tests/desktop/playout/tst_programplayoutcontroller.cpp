/*
 * Drives the playout controller from outside and checks the traces it leaves in the playlist
 * model, the fake dual-deck engine, the recording view and the message centre. A typical test
 * builds its own rig, brings a clip to Ready on the standby deck, takes it ON AIR and then
 * compares what each of these collaborators recorded. Cue progress, waiting TAKEs and landing
 * seeks move on only when the rig or the test polls, so their timing is exact. Fades, meters and
 * the automatic choice of the next clip run on real timers, and their tests wait in the event loop
 * with generous timeouts.
 */
#include "playout/programplayoutcontroller.h"

#include "audio/onair/programaudiocontroller.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/onairfilesize.h"
#include "support/logcapture.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using plovis::test::LogCapture;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// QtTest keeps the cells of a data table by metatype, so both types are registered here: Status
// for the expected results of the action table, the optional for an Out point that may be unset.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Clips of End Mode Next on the playout rig, with the recording view and message centre.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    // The end mode is fixed to Next and only the clip count, start mode and media type vary. Tests
    // that step frames or need a position that stands still ask for Pause, since Play starts the
    // deck with the TAKE.
    explicit Rig(int clipCount = 3, PlaylistStartMode startMode = PlaylistStartMode::Play,
                 PlaylistMediaType mediaType = PlaylistMediaType::Video)
        : ProgramPlayoutRig(clipCount, playoutClip(mediaType, startMode, PlaylistEndMode::Next))
    {
    }

    // Read afresh on each call, so a test can compare the state before and after a poll without
    // keeping a copy.
    PlaylistCueState cue() const { return model.cueState(); }
};

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table for the slot of the same name without it, which then runs once per row. No
// state is kept in the class: what a test needs lives in its local rig.
class TestProgramPlayoutController : public QObject
{
    Q_OBJECT

private slots:
    void selectionCuesThroughRequestedPreparingReady();
    void takeByCut();
    void takeByCrossfade();
    void takeWhilePreparingHappensAtReady();
    void waitingTakeStartsWhereItIsGiven_data();
    void waitingTakeStartsWhereItIsGiven();
    void takeWithoutSelectionWarns();
    void clipGoneBeforeTakeKeepsOnAir();
    void standbyReleaseRetryCap_data();
    void standbyReleaseRetryCap();
    void nextStandbyWaitsForSmoothPlayback_data();
    void nextStandbyWaitsForSmoothPlayback();
    void nextStandbyCancelledByOperator();
    void nextStandbyOfPausedClipAfterEarliest();
    void offAirResets();
    void offAirWithNothingOnAir();
    void offlineStandbyShowsMissingFile();
    void takeOfOfflineClipSaysWhy_data();
    void takeOfOfflineClipSaysWhy();
    void endModeNextTakesPreparedNext();
    void takeDoesNotWaitForTheFileSize_data();
    void takeDoesNotWaitForTheFileSize();
    void looksAtAHungShareAreBounded();
    void actionBindings_data();
    void actionBindings();
    void frameStepsAccumulate();
    void seekLandsInsideTheClip_data();
    void seekLandsInsideTheClip();
    void playbackRate_data();
    void playbackRate();
    void playAndPauseReachTheDeckAndThePanel();
    void warningsTranslateKnownTexts();
    void shutdownTwiceStopsEngineTwice();
    void adapterReachesEngine();
    void onAirAudioReachesViewAndEngine();
};

// The scripted cue needs 300 ms: after a poll of 100 ms it is still Preparing, and the further 200
// ms bring it to exactly 300 and to Ready.
void TestProgramPlayoutController::selectionCuesThroughRequestedPreparingReady()
{
    Rig rig;
    FakeCueOutcome slow;
    slow.readyAfterMs = 300;
    rig.engine->scriptCue(slow);
    // The recorder is connected before the selection because Requested and Preparing both pass
    // inside the select() call. Reading the state afterwards would show only the last of the two.
    QList<PlaylistCueState> states;
    connect(&rig.model, &PlaylistModel::cueStateChanged, this, [&] { states.append(rig.model.cueState()); });

    rig.selection.select(rig.ids[0]);
    QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
    QCOMPARE(states, (QList<PlaylistCueState>{PlaylistCueState::Requested, PlaylistCueState::Preparing}));
    QCOMPARE(rig.engine->cues().size(), 1);
    QCOMPARE(rig.engine->cues()[0].filePath, rig.dir.filePath(QStringLiteral("clip1.mp4")));

    rig.poll(100);
    QCOMPARE(rig.cue(), PlaylistCueState::Preparing);
    rig.poll(200);
    QCOMPARE(rig.cue(), PlaylistCueState::Ready);
    QVERIFY(rig.controller->isSelectedClipStandbyReady());

    // The same selection again keeps the prepared deck.
    emit rig.selection.selectionChanged();
    QCOMPARE(rig.engine->cues().size(), 1);
}

// Follows one clip through a cut and then through the two answers to taking the same clip again:
// refused without a message while the option is off, cued and taken a second time when it is on.
void TestProgramPlayoutController::takeByCut()
{
    Rig rig;
    QSignalSpy onAir(rig.controller.get(), &ProgramPlayoutController::onAirChanged);
    LogCapture log;
    rig.cueReady(rig.ids[0]);

    QCOMPARE(rig.operations.executeValue(Action::TakeSelectedOnAir).status, Status::Unavailable);  // bound by the root
    // The operations table has no handler for this action in the rig, so here and in the other
    // tests the TAKE is called on the controller itself.
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.engine->takeCount(), 1);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    // The TAKE uses up the cue: the prepared deck is now the ON AIR deck, so the model shows no
    // cue and the controller no longer holds a standby request.
    QCOMPARE(rig.model.cueState(), PlaylistCueState::None);
    QCOMPARE(onAir.count(), 1);
    QCOMPARE(onAir.at(0).at(0).toBool(), true);
    QVERIFY(rig.view->hasMedia);
    QVERIFY(rig.view->playing);  // Start Mode Play
    QVERIFY(rig.controller->isOnAirPlaying());
    QVERIFY(!rig.controller->playoutBackend().isCrossfading());
    QVERIFY(!rig.controller->preparedStandbyRequest());
    QVERIFY(log.contains(QStringLiteral("TAKE item=%1").arg(rig.ids[0])));

    // The ON AIR clip selected again is not prepared (same-clip retake is off).
    emit rig.selection.selectionChanged();
    QCOMPARE(rig.engine->cues().size(), 1);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.engine->takeCount(), 1);
    QVERIFY(rig.centre.isEmpty());

    // With the option on it is prepared on the other deck and taken again.
    rig.controller->setAllowSameItemRetake(true);
    // Switching the option on looks at the standing selection again, so the second cue goes out at
    // once, without a new selection signal.
    QCOMPARE(rig.engine->cues().size(), 2);
    rig.poll();
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.engine->takeCount(), 2);
}

// Three clips are needed: one ON AIR, one fading in, and one selected while both decks are taken
// up by the fade.
void TestProgramPlayoutController::takeByCrossfade()
{
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // Set only after the first TAKE, so the first clip goes ON AIR by a cut and the second TAKE is
    // the one that fades, over 150 ms.
    rig.selection.setCrossfade(true, 150);
    rig.cueReady(rig.ids[1]);

    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
    QVERIFY(rig.controller->playoutBackend().isCrossfading());
    // A selection during the crossfade waits as requested.
    rig.selection.select(rig.ids[2]);
    QCOMPARE(rig.cue(), PlaylistCueState::Requested);
    // Still two cues, one for each clip taken so far. A third one now would have to load into a
    // deck that is part of the running fade.
    QCOMPARE(rig.engine->cues().size(), 2);

    // The fade advances while the event loop runs, which this macro keeps going as it waits.
    // Polling the rig is not what moves it.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->playoutBackend().isCrossfading(), 10000);
    const auto mixes = rig.engine->crossfadeMixes();
    QVERIFY(!mixes.isEmpty());
    // The last mix must be exactly full. A fade that stopped just short would leave a trace of the
    // old picture under the new one.
    QCOMPARE(mixes.last().first, 1.0F);
    // The waiting selection is picked up by the first poll after the fade, which raises the cue
    // count from two to three.
    rig.poll();
    QCOMPARE(rig.engine->cues().size(), 3);
    QCOMPARE(rig.model.cueItemId(), rig.ids[2]);
}

// A TAKE given too early is kept by item id and carried out by the poll that finds the deck ready.
// With a cue of 500 ms, nothing is taken at 400 ms and the TAKE comes with the next 100 ms.
void TestProgramPlayoutController::takeWhilePreparingHappensAtReady()
{
    Rig rig;
    FakeCueOutcome slow;
    slow.readyAfterMs = 500;
    rig.engine->scriptCue(slow);
    rig.selection.select(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.engine->takeCount(), 0);
    QCOMPARE(rig.controller->pendingManualTake(), std::optional<quint64>(rig.ids[0]));
    QVERIFY(rig.centre.isEmpty());

    rig.poll(400);
    QCOMPARE(rig.engine->takeCount(), 0);
    rig.poll(100);
    QCOMPARE(rig.engine->takeCount(), 1);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);

    // A pending TAKE is dropped when the operator selects another clip first.
    rig.engine->scriptCue(slow);
    rig.selection.select(rig.ids[1]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.selection.select(rig.ids[2]);
    QVERIFY(!rig.controller->pendingManualTake());
    // 600 ms is longer than the 500 ms the cue of the second clip was scripted to take, so a TAKE
    // that was still remembered would have had time to show itself.
    rig.poll(600);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
}

// A TAKE given where the clip should be when it plays (a clip that runs elsewhere, lateMs in
// at the TAKE) starts the deck there: the ready deck moves while it stands, waits when it
// landed early and moves again, aimed further ahead, when it landed late; a finer tolerance
// moves a deck that the default lets play as it stands. The picture is never sought once it
// plays.
void TestProgramPlayoutController::waitingTakeStartsWhereItIsGiven_data()
{
    // Each row gives when the cue is ready, how far the clip has already run at the TAKE, how long
    // the deck needs for a move, and the tolerance, where -1 leaves the default in place. The last
    // column lists the positions that the standing deck is moved to, in order.
    QTest::addColumn<qint64>("readyAfterMs");
    QTest::addColumn<qint64>("lateMs");
    QTest::addColumn<qint64>("moveTakesMs");
    QTest::addColumn<qint64>("toleranceMs");
    QTest::addColumn<QList<std::int64_t>>("moves");
    // Ready 8 ms after the cue and so 8 ms off, which the default tolerance lets pass: the deck
    // plays as it stands.
    QTest::newRow("ready in time: no move") << qint64(8) << qint64(0) << qint64(0) << qint64(-1) << QList<std::int64_t>{};
    // In the rows with a move, the first target is the ready time plus the lateness plus 60 ms of
    // lead. Here that is 0 + 30 + 60 = 90; the move takes 20 ms, lands before 90 is due, and the
    // deck waits for it.
    QTest::newRow("ready, the TAKE 30 ms late: the move waits") << qint64(0) << qint64(30) << qint64(20) << qint64(-1)
                                                               << QList<std::int64_t>{90};
    // The target is 60 + 0 + 60 = 120. The move of 30 ms is over at about 90, so some 30 ms of
    // waiting remain.
    QTest::newRow("ready 60 ms late, the move lands early and waits") << qint64(60) << qint64(0) << qint64(30)
                                                                     << qint64(-1) << QList<std::int64_t>{120};
    // The first target is 200 + 60 = 260, but a move of 100 ms is not over before about 300, when
    // 260 has already passed. The second target, 412, lies more than 100 ms after that moment, so
    // the next move can land early.
    QTest::newRow("ready late, the move lands late and goes again") << qint64(200) << qint64(0) << qint64(100)
                                                                   << qint64(-1) << QList<std::int64_t>{260, 412};
    // 10 ms late is more than the 3 ms allowed, so the deck moves to 0 + 10 + 60 = 70.
    QTest::newRow("ready, the TAKE 10 ms late, held within 3 ms: the move waits")
        << qint64(0) << qint64(10) << qint64(20) << qint64(3) << QList<std::int64_t>{70};
}

void TestProgramPlayoutController::waitingTakeStartsWhereItIsGiven()
{
    QFETCH(qint64, readyAfterMs);
    QFETCH(qint64, lateMs);
    QFETCH(qint64, moveTakesMs);
    QFETCH(qint64, toleranceMs);
    QFETCH(QList<std::int64_t>, moves);
    Rig rig;
    FakeCueOutcome slow;
    slow.readyAfterMs = readyAfterMs;
    rig.engine->scriptCue(slow);
    rig.engine->setSeekLagMs(moveTakesMs);
    rig.selection.select(rig.ids[0]);
    rig.poll();
    const std::shared_ptr<FakeDualDeckEngine> engine = rig.engine;
    // The function holds its own share of the engine and a copy of the lateness, so whoever keeps
    // it can go on calling it without reaching into the locals of this test. It must read the
    // clock on each call, as the wanted position runs on while the deck is being moved.
    const auto positionNow = [engine, lateMs] { return engine->nowMs() + lateMs; };
    // Given before the TAKE, and for this item id, so that the TAKE finds a start position to keep
    // to.
    rig.controller->setPendingTakeStart(rig.ids[0], positionNow, toleranceMs);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // With a start position given, the TAKE is pending in each row, also where the cue needs no
    // time at all. The polls below do the aligning and the switch.
    QCOMPARE(rig.controller->pendingManualTake(), std::optional<quint64>(rig.ids[0]));
    // At most 200 polls of 4 ms, which is 800 ms on the rig's clock. A TAKE that never comes then
    // fails the next comparison and does not hang the test.
    for (int polls = 0; polls < 200 && rig.engine->takeCount() == 0; ++polls)
        rig.poll(4);
    QCOMPARE(rig.engine->takeCount(), 1);
    // Two separate records: moves of the standing deck are listed here, seeks of the ON AIR deck
    // in the line below, where there must be none.
    QCOMPARE(rig.engine->cueSeeks(), moves);
    QVERIFY(rig.engine->seeks().isEmpty());
    // The clip plays from where it was meant to be, within less than a frame of 60 fps.
    const qint64 offMs = rig.controller->onAirPositionMs() - positionNow();
    QVERIFY2(std::abs(offMs) <= 12, qPrintable(QString::number(offMs)));
}

// With nothing selected there is nothing to wait for either: the call gives one warning, names
// PROGRAM as its source and leaves the engine alone.
void TestProgramPlayoutController::takeWithoutSelectionWarns()
{
    Rig rig;
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.centre.texts(), QStringList{QStringLiteral("program.warning.select_on_air_item")});
    QCOMPARE(rig.centre.last().source, QStringLiteral("PROGRAM"));
    QCOMPARE(rig.engine->takeCount(), 0);
}

// The clip is checked before the decks switch: a removed clip never leaves a new picture ON AIR.
void TestProgramPlayoutController::clipGoneBeforeTakeKeepsOnAir()
{
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.cueReady(rig.ids[1]);
    // Copied by value before the removal, because the model's own entry is gone afterwards. The
    // controller then gets a clip that looks complete but whose id is no longer in the model.
    const PlaylistItem doomed = *rig.model.item(rig.ids[1]);
    const int onAirDeck = rig.controller->playoutBackend().onAirDeckIndex();
    QVERIFY(rig.model.removeItem(rig.ids[1]));

    QVERIFY(!rig.controller->takeOnAir(doomed, false, 1000));
    QCOMPARE(rig.engine->takeCount(), 1);
    // The deck index is compared as well as the item id: a switch that was made and then only
    // undone in the model would show up here.
    QCOMPARE(rig.controller->playoutBackend().onAirDeckIndex(), onAirDeck);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QCOMPARE(rig.centre.texts(), QStringList{QStringLiteral("program.warning.retrieve_on_air_item")});
}

void TestProgramPlayoutController::standbyReleaseRetryCap_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<PlaylistCueState>("finalState");
    QTest::newRow("50 failures: the 51st attempt frees it") << 50 << PlaylistCueState::Ready;
    QTest::newRow("51 failures: CUE failed") << 51 << PlaylistCueState::Failed;
}

// The selection makes the first attempt and the 49 polls of the loop the next 49, which gives 50
// retries counted and a state that is still Requested. The following poll makes attempt 51: it
// succeeds when 50 failures were set up and ends in Failed when there were 51.
void TestProgramPlayoutController::standbyReleaseRetryCap()
{
    QFETCH(int, failures);
    QFETCH(PlaylistCueState, finalState);
    Rig rig;
    rig.controller->playoutBackend().failStandbyReleasesForTesting(failures);
    rig.selection.select(rig.ids[0]);
    QCOMPARE(rig.cue(), PlaylistCueState::Requested);
    for (int poll = 1; poll < 50; ++poll) {
        rig.poll(100);
        QCOMPARE(rig.cue(), PlaylistCueState::Requested);
    }
    QCOMPARE(rig.controller->standbyRetries(), 50);
    rig.poll(100);  // the 51st attempt
    rig.poll(100);
    QCOMPARE(rig.cue(), finalState);
    if (finalState == PlaylistCueState::Failed) {
        QCOMPARE(rig.model.cueMessage(), QStringLiteral("The standby player could not be released."));
        // Giving up also clears the counter, so a later selection starts with its full number of
        // attempts. No cue reached the engine, because the deck was never free to load one.
        QCOMPARE(rig.controller->standbyRetries(), 0);
        QVERIFY(rig.engine->cues().isEmpty());
    }
}

void TestProgramPlayoutController::nextStandbyWaitsForSmoothPlayback_data()
{
    QTest::addColumn<bool>("playing");
    // Its frames come steadily but the position never moves: nothing before the latest 5000 ms.
    QTest::newRow("position stands still") << false;
    // Not before the earliest 300 ms, then 500 ms of position after the first one seen.
    QTest::newRow("position moves") << true;
}

void TestProgramPlayoutController::nextStandbyWaitsForSmoothPlayback()
{
    QFETCH(bool, playing);
    Rig rig;
    // Must be on before the TAKE, since it is the TAKE that starts the wait for the next standby.
    rig.controller->setAutoSelectNextItemAfterOnAir(true);
    LogCapture log;
    rig.cueReady(rig.ids[0]);
    // The deck's position moves 100 ms a step and never runs ahead of real time: a precise timer
    // does not fire early.
    QTimer playback;
    playback.setTimerType(Qt::PreciseTimer);
    playback.setInterval(100);
    connect(&playback, &QTimer::timeout, this, [&rig] { rig.engine->advanceMs(100); });
    QElapsedTimer sinceTake;
    // Started just before the TAKE, so the time measured here includes the whole wait that the
    // controller counts.
    sinceTake.start();
    rig.controller->takeSelectedPlaylistItemOnAir();
    if (playing)
        playback.start();
    // The limit of 15 s leaves ample room above the 5000 ms after which the selection moves on
    // even without a moving position.
    QTRY_COMPARE_WITH_TIMEOUT(rig.selection.selectedItemId(), rig.ids[1], 15000);
    const qint64 selectedAfterMs = sinceTake.elapsed();

    const QList<LogCapture::Message> records = log.matching(QStringLiteral("NEXT STANDBY after"));
    QCOMPARE(records.size(), 1);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(^NEXT STANDBY after (\d+) ms \(item=(\d+)\)$)")).match(records[0].text);
    QVERIFY2(match.hasMatch(), qPrintable(records[0].text));
    // The id in the record is that of the clip ON AIR, whose playback was being watched, and not
    // that of the clip selected next.
    QCOMPARE(match.captured(2).toULongLong(), rig.ids[0]);
    const qint64 recordedMs = match.captured(1).toLongLong();
    if (playing) {
        // The first position is seen at 300 ms at the earliest; five steps of 100 ms follow it.
        QVERIFY2(recordedMs >= 700, qPrintable(records[0].text));
        QVERIFY2(recordedMs < 5000, qPrintable(records[0].text));
    } else {
        // Checked on two clocks, the time the controller logged and the time this test measured,
        // so a wrong figure in the log alone cannot pass.
        QVERIFY2(recordedMs >= 5000, qPrintable(records[0].text));
        QVERIFY2(selectedAfterMs >= 5000, qPrintable(QString::number(selectedAfterMs)));
    }
    QCOMPARE(rig.model.cueItemId(), rig.ids[1]);
}

// The operator's own choice, made after the TAKE, has to outlast the automatic one: clip 3 stays
// selected and clip 2 is never put in its place.
void TestProgramPlayoutController::nextStandbyCancelledByOperator()
{
    Rig rig;
    rig.controller->setAutoSelectNextItemAfterOnAir(true);
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.selection.select(rig.ids[2]);
    rig.engine->advanceMs(2000);
    // Runs the event loop well past the earliest moment of 300 ms, so a timer left over from the
    // TAKE gets the chance to fire.
    QTest::qWait(800);
    QCOMPARE(rig.selection.selectedItemId(), rig.ids[2]);
}

// Nothing moves the position of a paused clip, so waiting for movement would be pointless. The
// test holds only the lower bound of 300 ms and allows up to 10 s.
void TestProgramPlayoutController::nextStandbyOfPausedClipAfterEarliest()
{
    Rig rig(3, PlaylistStartMode::Pause);
    rig.controller->setAutoSelectNextItemAfterOnAir(true);
    rig.cueReady(rig.ids[0]);
    QElapsedTimer sinceTake;
    sinceTake.start();
    rig.controller->takeSelectedPlaylistItemOnAir();
    QVERIFY(!rig.controller->isOnAirPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(rig.selection.selectedItemId(), rig.ids[1], 10000);
    QVERIFY(sinceTake.elapsed() >= 300);
}

// Builds up everything that OFF AIR has to clear (a full fade of picture and sound, a seek not yet
// landed, a playing clip with running meters) and then clears it with one call.
void TestProgramPlayoutController::offAirResets()
{
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.controller->toggleFtb();
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->ftbCoverageValue(), 1.0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->playoutBackend().ftbAudioCoverage(), 1.0, 10000);
    // No poll follows before OFF AIR, so the seek is still pending then and its absence afterwards
    // shows that it was dropped, not landed.
    QVERIFY(rig.operations.executeValue(Action::ProgramSeek, qint64(1200)).status == Status::Invoked);
    // The spies are made once the fade is complete, so the counts below hold only what OFF AIR
    // itself sends and not the steps of the fade.
    QSignalSpy onAir(rig.controller.get(), &ProgramPlayoutController::onAirChanged);
    QSignalSpy ftb(rig.controller.get(), &ProgramPlayoutController::ftbChanged);
    QSignalSpy coverage(rig.controller.get(), &ProgramPlayoutController::ftbCoverageChanged);
    LogCapture log;

    rig.controller->clearOnAir();
    QCOMPARE(onAir.count(), 1);
    QCOMPARE(onAir.at(0).at(0).toBool(), false);
    QCOMPARE(ftb.count(), 1);
    // One signal that goes straight to 0.0: the picture coverage is lifted in a single step, while
    // the sound coverage is still at 1.0 and comes down over time.
    QCOMPARE(coverage.count(), 1);
    QCOMPARE(coverage.at(0).at(0).toDouble(), 0.0);
    QVERIFY(!rig.controller->isFtbActive());
    QCOMPARE(rig.controller->playoutBackend().ftbVideoCoverage(), 0.0);
    QCOMPARE(rig.controller->playoutBackend().ftbAudioCoverage(), 1.0);  // the sound follows later
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->playoutBackend().ftbAudioCoverage(), 0.0, 10000);
    QCOMPARE(rig.model.onAirItemId(), 0u);
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Idle);
    QVERIFY(!rig.controller->pendingSeekPosition());
    QVERIFY(!rig.view->hasMedia);
    QVERIFY(!rig.controller->programAudioController().isMetering());
    // -1 stands for no deck ON AIR. Code that uses the index to reach per-deck data has to check
    // for it first.
    QCOMPARE(rig.controller->playoutBackend().onAirDeckIndex(), -1);
    QVERIFY(log.contains(QStringLiteral("OFF AIR item=%1").arg(rig.ids[0])));
    // The selection (still the clip that was ON AIR) is prepared again.
    QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
}

// Without a clip there is no ON AIR change to report, but the coverage is still sent once. In the
// second half the engine refuses, and the model and view must keep the clip, as it is still on the
// output.
void TestProgramPlayoutController::offAirWithNothingOnAir()
{
    Rig rig;
    QSignalSpy onAir(rig.controller.get(), &ProgramPlayoutController::onAirChanged);
    QSignalSpy coverage(rig.controller.get(), &ProgramPlayoutController::ftbCoverageChanged);
    rig.controller->clearOnAir();
    QCOMPARE(onAir.count(), 0);
    QCOMPARE(coverage.count(), 1);

    // A refused OFF AIR changes nothing.
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // Set after the TAKE has gone through, so that OFF AIR is the step that meets the failure.
    rig.engine->setRenderFailure(QStringLiteral("device lost"));
    rig.controller->clearOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QVERIFY(rig.view->hasMedia);
    QCOMPARE(rig.centre.texts(), QStringList{QStringLiteral("program.warning.off_air_failed")});
}

// A cue that was Ready falls back to Failed when its file is marked offline, and the message
// carries the full path on its second line. The TAKE that follows must not use the deck that had
// been prepared.
void TestProgramPlayoutController::offlineStandbyShowsMissingFile()
{
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.cueReady(rig.ids[1]);
    rig.model.markItemMediaOffline(rig.ids[1]);
    QCOMPARE(rig.cue(), PlaylistCueState::Failed);
    QCOMPARE(rig.model.cueMessage(), QStringLiteral("The registered file could not be found.\n") + rig.dir.filePath(QStringLiteral("clip2.mp4")));

    rig.controller->takeSelectedPlaylistItemOnAir();
    // One more poll, because a TAKE that had wrongly been kept as pending would be carried out
    // there and not in the call above.
    rig.poll(100);
    QCOMPARE(rig.engine->takeCount(), 1);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
}

void TestProgramPlayoutController::takeOfOfflineClipSaysWhy_data()
{
    QTest::addColumn<bool>("readyBeforeOffline");
    QTest::newRow("offline when selected") << false;
    QTest::newRow("offline after its CUE was ready") << true;
}

// The refused TAKE names its reason instead of ending in silence, and the ON AIR clip stays.
void TestProgramPlayoutController::takeOfOfflineClipSaysWhy()
{
    QFETCH(bool, readyBeforeOffline);
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    // Emptied so that the comparison below sees the one warning of the refused TAKE and nothing
    // from the setup.
    rig.centre.clear();
    // The two orders reach the refusal in different states: in one the deck had been prepared and
    // the cue was withdrawn, in the other the clip was already offline when it was selected. The
    // answer must be the same.
    if (readyBeforeOffline) {
        rig.cueReady(rig.ids[1]);
        rig.model.markItemMediaOffline(rig.ids[1]);
    } else {
        rig.model.markItemMediaOffline(rig.ids[1]);
        rig.selection.select(rig.ids[1]);
        rig.poll();
    }

    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.centre.texts(), QStringList{QStringLiteral("program.warning.take_media_offline")});
    QCOMPARE(rig.centre.last().source, QStringLiteral("PROGRAM"));
    // The path travels as an argument of the message and not inside its text, so the text id stays
    // the same for each file.
    QCOMPARE(rig.centre.last().text.arguments(), QStringList{rig.dir.filePath(QStringLiteral("clip2.mp4"))});
    // An offline clip leaves no pending TAKE behind. Otherwise it could go ON AIR by itself at
    // some later poll.
    QVERIFY(!rig.controller->pendingManualTake());
    rig.poll(100);
    QCOMPARE(rig.engine->takeCount(), 1);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
}

// Without a prepared clip the change takes two polls: the first notices the end, logs the
// completion and cues clip 2, the second takes it. With clip 3 already prepared a single poll does
// both.
void TestProgramPlayoutController::endModeNextTakesPreparedNext()
{
    Rig rig;
    LogCapture log;
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // Nothing prepared: the next clip is cued at the end and taken once ready.
    rig.engine->advanceMs(1000);
    rig.engine->injectEndOfStream();
    rig.poll();
    QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM completion item=%1").arg(rig.ids[0])));
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[1]);
    QCOMPARE(rig.engine->takeCount(), 2);

    // Prepared through the selection: taken at once.
    rig.cueReady(rig.ids[2]);
    rig.engine->injectEndOfStream();
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[2]);
}

// On a busy share one look at a file's size can take seconds. A TAKE, by hand or by End Mode
// Next, switches and starts the clip while the look at its size is still out, and the look is
// never made on the GUI thread.
void TestProgramPlayoutController::takeDoesNotWaitForTheFileSize_data()
{
    QTest::addColumn<bool>("byEndMode");
    QTest::newRow("TAKE") << false;
    QTest::newRow("End Mode Next") << true;
}

void TestProgramPlayoutController::takeDoesNotWaitForTheFileSize()
{
    QFETCH(bool, byEndMode);
    Rig rig;
    // With End Mode Next the first clip is only the way in; the slow file is that of the second
    // clip, which the controller takes by itself.
    const quint64 target = byEndMode ? rig.ids[1] : rig.ids[0];
    const QString slowPath = rig.model.item(target)->filePath;
    QThread* const guiThread = QThread::currentThread();
    QSemaphore shareAnswers;
    // Atomic because the replaced size function runs on the threads that make the looks, while the
    // test reads the values on its own thread.
    std::atomic<int> slowLooks{0};
    std::atomic<bool> lookedOnGuiThread{false};
    // Only the target's file is slow. The function blocks until the test hands out a permit, which
    // holds the look open for as long as the checks need.
    OnAirFileSize::setSizeOfForTesting([&](const QString& path) {
        if (QThread::currentThread() == guiThread)
            lookedOnGuiThread = true;
        if (path == slowPath) {
            ++slowLooks;
            shareAnswers.tryAcquire(1, 10000);  // the bound only keeps a broken build from hanging
        }
        return QFileInfo(path).size();
    });
    // The order matters: permits first, so that blocked looks can end, then the wait for them, and
    // only then the reset of the function, which refers to locals of this test. Being declared
    // after those locals, the guard also runs before they are destroyed, even when a check fails
    // early.
    const auto restore = qScopeGuard([&] {
        shareAnswers.release(8);
        OnAirFileSize::waitForLooksForTesting();
        OnAirFileSize::setSizeOfForTesting({});
    });

    if (byEndMode) {
        rig.takeOnAir(rig.ids[0]);
        rig.engine->advanceMs(1000);
        rig.engine->injectEndOfStream();
        rig.controller->pollOnAir();  // the end: the next clip is cued
        rig.controller->pollOnAir();  // and taken once ready
    } else {
        rig.cueReady(target);
        rig.controller->takeSelectedPlaylistItemOnAir();
    }
    rig.controller->pollOnAir();
    // No permit has been given yet, so the look at this file's size is still unanswered while the
    // clip is already ON AIR and playing.
    QCOMPARE(rig.model.onAirItemId(), target);
    QVERIFY(rig.controller->isOnAirPlaying());
    QVERIFY(!lookedOnGuiThread);

    shareAnswers.release();
    OnAirFileSize::waitForLooksForTesting();
    // Exactly one look for the clip, although the controller was polled again while the answer was
    // still out.
    QCOMPARE(slowLooks.load(), 1);
    QVERIFY(!lookedOnGuiThread);
}

void TestProgramPlayoutController::looksAtAHungShareAreBounded()
{
    // A share that never answers: every TAKE from it would leave one more thread waiting there.
    QSemaphore shareAnswers;
    std::atomic<int> looks{0};
    OnAirFileSize::setSizeOfForTesting([&](const QString&) {
        ++looks;
        shareAnswers.tryAcquire(1, 10000);  // the bound only keeps a broken build from hanging
        return qint64(1);
    });
    // 64 permits are far more than the looks that can be waiting, so none stays blocked when a
    // check fails half way.
    const auto restore = qScopeGuard([&] {
        shareAnswers.release(64);
        OnAirFileSize::waitForLooksForTesting();
        OnAirFileSize::setSizeOfForTesting({});
    });

    // Twelve requests against a limit of eight looks at a time: the first eight wait for the share
    // and the last four are turned away.
    std::vector<OnAirFileSize> takes(12);
    for (OnAirFileSize& take : takes)
        take.request(QStringLiteral("/share/clip.mp4"));
    // Waits because the looks start on other threads. Once eight are counted, all places are taken
    // and the checks below see a settled state.
    QTRY_COMPARE(looks.load(), 8);
    // No value means that the answer is still to come, whereas -1 means that the size is unknown
    // for good. Readers of bytes() have to keep the two apart.
    for (std::size_t i = 0; i < 8; ++i)
        QVERIFY(!takes[i].bytes());
    for (std::size_t i = 8; i < takes.size(); ++i)
        QCOMPARE(takes[i].bytes(), std::optional<qint64>(-1));  // unknown at once, no thread

    // Once the share answers, looks run again.
    shareAnswers.release(8);
    OnAirFileSize::waitForLooksForTesting();
    QCOMPARE(takes[0].bytes(), std::optional<qint64>(1));
    OnAirFileSize later;
    later.request(QStringLiteral("/share/clip.mp4"));
    shareAnswers.release();
    OnAirFileSize::waitForLooksForTesting();
    QCOMPARE(later.bytes(), std::optional<qint64>(1));
    // 8 + 1 = 9: the four requests turned away were not queued and did not get a look later on.
    QCOMPARE(looks.load(), 9);
}

void TestProgramPlayoutController::actionBindings_data()
{
    // Carried as int and cast back in the test, since only Status is registered as a metatype here
    // and Action is not.
    QTest::addColumn<int>("action");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<Status>("expected");
    const auto row = [](const char* name, Action action, QVariantList args, bool onAir, Status expected) {
        QTest::newRow(name) << int(action) << args << onAir << expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // InvalidArguments is for values of the wrong number, type or range; Rejected is for a
    // well-formed request that cannot be carried out now, such as one without a clip ON AIR.
    row("seek negative", Action::ProgramSeek, {QVariant::fromValue(qint64(-1))}, true, Status::InvalidArguments);
    // The type has to match exactly and is not converted: a seek wants a qint64 and refuses an
    // int, a frame step wants an int and refuses 1.0, a rate wants a double and refuses the int 1.
    row("seek int", Action::ProgramSeek, {QVariant(100)}, true, Status::InvalidArguments);
    row("seek two values", Action::ProgramSeek, {QVariant::fromValue(qint64(1)), QVariant::fromValue(qint64(2))},
        true, Status::InvalidArguments);
    row("seek without clip", Action::ProgramSeek, {QVariant::fromValue(qint64(100))}, false, Status::Rejected);
    row("seek", Action::ProgramSeek, {QVariant::fromValue(qint64(100))}, true, Status::Invoked);
    row("frame back with argument", Action::OnAirFrameBack, {QVariant(1)}, true, Status::InvalidArguments);
    row("frame back without clip", Action::OnAirFrameBack, {}, false, Status::Rejected);
    row("frame forward paused", Action::OnAirFrameForward, {}, true, Status::Invoked);
    row("step frames double", Action::OnAirStepFrames, {QVariant(1.0)}, true, Status::InvalidArguments);
    // Zero is a valid int, so it passes the check of the arguments and is refused afterwards as a
    // step that goes nowhere. Negative counts are accepted and step back.
    row("step zero frames", Action::OnAirStepFrames, {QVariant(0)}, true, Status::Rejected);
    row("step frames", Action::OnAirStepFrames, {QVariant(-3)}, true, Status::Invoked);
    row("rate int", Action::ProgramPlaybackRate, {QVariant(1)}, true, Status::InvalidArguments);
    row("rate NaN", Action::ProgramPlaybackRate, {QVariant(nan)}, true, Status::InvalidArguments);
    row("rate infinite", Action::ProgramPlaybackRate, {QVariant(inf)}, true, Status::InvalidArguments);
    row("rate", Action::ProgramPlaybackRate, {QVariant(1.5)}, true, Status::Invoked);
}

void TestProgramPlayoutController::actionBindings()
{
    QFETCH(int, action);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, onAir);
    QFETCH(Status, expected);
    // Starts paused because the frame actions are accepted only while the deck stands still.
    Rig rig(3, PlaylistStartMode::Pause);
    if (onAir) {
        rig.cueReady(rig.ids[0]);
        rig.controller->takeSelectedPlaylistItemOnAir();
    }
    QCOMPARE(rig.operations.execute(Action(action), arguments).status, expected);
    // Applies to the one seek row that is accepted, whose argument is 100. It shows that the value
    // reached the controller and not just that the action was found.
    if (Action(action) == Action::ProgramSeek && expected == Status::Invoked)
        QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(100));
}

void TestProgramPlayoutController::frameStepsAccumulate()
{
    Rig rig(3, PlaylistStartMode::Pause);
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QVERIFY(rig.controller->stepOnAirFrames(2));
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(66));
    QVERIFY(rig.controller->stepOnAirFrames(1));  // from the pending position, before any poll
    // Counted from the deck, which has not moved yet, a single frame would give 33. Counted from
    // the pending 66 it gives 99, so quick key presses add up.
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(99));
    // Ten frames back from 99 ms would lie before the start of the clip, so the position stops at
    // 0. The step still counts as accepted.
    QVERIFY(rig.controller->stepOnAirFrames(-10));
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(0));
    // Steps only while paused.
    rig.controller->playOnAir();
    QVERIFY(rig.controller->isOnAirPlaying());
    QVERIFY(!rig.controller->stepOnAirFrames(1));

    // At 25 frames per second a frame lasts 1000 / 25 = 40 ms, so one step from 1000 gives 1040.
    // Three steps back from 0 stay at 0.
    QCOMPARE(positionAfterFrameStep(1000, 1, 25, 1), 1040);
    QCOMPARE(positionAfterFrameStep(0, -3, 25, 1), 0);
    QCOMPARE(positionAfterFrameStep(1000, 1, 30000, 1001), 1035);
}

// Where a seek lands once the poll takes it: inside the In/Out span, at most at the media end.
void TestProgramPlayoutController::seekLandsInsideTheClip_data()
{
    QTest::addColumn<qint64>("inPointMs");
    QTest::addColumn<std::optional<qint64>>("outPointMs");
    QTest::addColumn<qint64>("requestedMs");
    QTest::addColumn<qint64>("landedMs");
    // With In at 2000 and Out at 8000, 5000 is kept, 500 is raised to 2000 and 9000 is lowered to
    // 8000.
    QTest::newRow("inside") << qint64(2000) << std::optional<qint64>(8000) << qint64(5000) << qint64(5000);
    QTest::newRow("before the In point") << qint64(2000) << std::optional<qint64>(8000) << qint64(500) << qint64(2000);
    QTest::newRow("after the Out point") << qint64(2000) << std::optional<qint64>(8000) << qint64(9000) << qint64(8000);
    // No Out point is set, so the end of the media at 10000 is the limit for the 60000 asked for.
    QTest::newRow("past the media end") << qint64(0) << std::optional<qint64>() << qint64(60000) << qint64(10000);
}

void TestProgramPlayoutController::seekLandsInsideTheClip()
{
    QFETCH(qint64, inPointMs);
    QFETCH(std::optional<qint64>, outPointMs);
    QFETCH(qint64, requestedMs);
    QFETCH(qint64, landedMs);
    Rig rig(1, PlaylistStartMode::Pause);
    PlaylistItemSettings settings = rig.model.item(rig.ids[0])->settings;
    settings.inPointMs = inPointMs;
    settings.outPointMs = outPointMs;
    // The span is set before the clip is cued, so the deck is prepared with it and the clip stands
    // at its In point when it goes ON AIR.
    QVERIFY(rig.model.setItemSettings(rig.ids[0], settings));
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QCOMPARE(rig.operations.executeValue(ControllerOperations::Action::ProgramSeek, requestedMs).status,
             ControllerOperations::Status::Invoked);
    // The pending value is the one asked for, not yet limited: in the third row it reads 9000 here
    // and becomes 8000 only when the poll lands it.
    QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(requestedMs));
    // The request waits for the poll, which lands it and shows where it landed.
    QCOMPARE(rig.controller->onAirPositionMs(), inPointMs);
    rig.controller->pollOnAir();
    QCOMPARE(rig.controller->pendingSeekPosition(), std::nullopt);
    QCOMPARE(rig.controller->onAirPositionMs(), landedMs);
    // The panel has to show the landed position and not the requested one, or the seek bar would
    // stand outside the span.
    QCOMPARE(rig.view->seekBarPositionMs(), landedMs);
}

// The last column is the rate that holds after the call. A still has no speed to change, and zero,
// negative and NaN are refused, so these four rows stay at 1.0.
void TestProgramPlayoutController::playbackRate_data()
{
    QTest::addColumn<PlaylistMediaType>("mediaType");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("inForce");
    QTest::newRow("video") << PlaylistMediaType::Video << 1.5 << 1.5;
    QTest::newRow("sound") << PlaylistMediaType::Audio << 0.5 << 0.5;
    QTest::newRow("still") << PlaylistMediaType::StillImage << 1.5 << 1.0;
    QTest::newRow("zero") << PlaylistMediaType::Video << 0.0 << 1.0;
    QTest::newRow("negative") << PlaylistMediaType::Video << -2.0 << 1.0;
    QTest::newRow("NaN") << PlaylistMediaType::Video << std::numeric_limits<double>::quiet_NaN() << 1.0;
}

void TestProgramPlayoutController::playbackRate()
{
    QFETCH(PlaylistMediaType, mediaType);
    QFETCH(double, rate);
    QFETCH(double, inForce);
    Rig rig(1, PlaylistStartMode::Pause, mediaType);
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    rig.controller->setPlaybackRate(rate);
    QCOMPARE(rig.controller->currentPlaybackRate(), inForce);
    // The view is shown the rate in force, also after a refusal.
    QCOMPARE(rig.view->rate, inForce);
    // Ties both cases together: a refused rate must not reach the engine at all, an accepted one
    // must. In this table 1.0 in force means refused.
    QCOMPARE(rig.engine->rates().isEmpty(), inForce == 1.0);
}

// Each change is checked at the controller and at the view, so that the panel cannot show a state
// the deck is not in.
void TestProgramPlayoutController::playAndPauseReachTheDeckAndThePanel()
{
    Rig rig(1, PlaylistStartMode::Pause);
    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QVERIFY(!rig.controller->isOnAirPlaying());
    rig.controller->playOnAir();
    QVERIFY(rig.controller->isOnAirPlaying());
    QVERIFY(rig.view->playing);
    // No frame steps while the deck plays: nothing is pending afterwards.
    QVERIFY(!rig.controller->stepOnAirFrames(1));
    QCOMPARE(rig.controller->pendingSeekPosition(), std::nullopt);
    rig.controller->togglePlayback();
    QVERIFY(!rig.controller->isOnAirPlaying());
    QVERIFY(!rig.view->playing);
    QVERIFY(rig.controller->stepOnAirFrames(1));
    QVERIFY(rig.controller->pendingSeekPosition().has_value());
    // OFF AIR drops a step that has not landed yet.
    rig.controller->clearOnAir();
    QCOMPARE(rig.controller->pendingSeekPosition(), std::nullopt);
}

// A text that is known word for word is replaced by its text id, so it can be translated. Anything
// else, such as a message from the media library, is passed on literally with an empty id, so no
// warning is lost.
void TestProgramPlayoutController::warningsTranslateKnownTexts()
{
    Rig rig;
    rig.controller->showWarning(QStringLiteral("The clip was taken ON AIR, but Start Mode \"Play\" could not be started."));
    QCOMPARE(rig.centre.last().text.textId(), QByteArray("program.warning.start_play_failed"));
    rig.controller->showWarning(QStringLiteral("qtdemux: stream error"));
    QCOMPARE(rig.centre.messages.size(), 2);
    QVERIFY(rig.centre.last().text.textId().isEmpty());
    QCOMPARE(rig.centre.last().text.literal(), QStringLiteral("qtdemux: stream error"));
}

// The second call finds the backend stopped already and must still end with the shutdown
// confirmed.
void TestProgramPlayoutController::shutdownTwiceStopsEngineTwice()
{
    Rig rig;
    rig.cueReady(rig.ids[0]);
    rig.controller->shutdown();
    QVERIFY(!rig.controller->isBackendStarted());
    rig.controller->shutdown();
    QVERIFY(rig.controller->isShutdownConfirmed());
    // Handlers still answer after the stop.
    rig.selection.select(rig.ids[1]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), 0u);
}

// Goes through the calls of the backend one by one and looks in the fake engine for the effect of
// each, so that a call which is not passed on is noticed.
void TestProgramPlayoutController::adapterReachesEngine()
{
    Rig rig;
    PlayoutBackend& backend = rig.controller->playoutBackend();
    const std::uint64_t epochBefore = backend.epoch();
    rig.cueReady(rig.ids[0]);
    backend.setCueItemDelay(2);
    // The delay belongs to a deck and not to a role, so the index of the cue deck is read before
    // the TAKE, which changes which deck has that role.
    QCOMPARE(rig.engine->audio().itemDelayFrames[backend.engine().cueDeckIndex()], 2);
    rig.controller->takeSelectedPlaylistItemOnAir();
    // The TAKE raises the epoch, and the backend reports the engine's own number and does not keep
    // a second count.
    QVERIFY(backend.epoch() > epochBefore);
    QCOMPARE(backend.epoch(), backend.engine().epoch());

    QVERIFY(backend.seekOnAir(1200));
    QVERIFY(rig.engine->seeks().contains(1200));
    QVERIFY(backend.setOnAirRate(1.5));
    QVERIFY(rig.engine->rates().contains(1.5));
    QVERIFY(backend.pauseOnAir());
    QVERIFY(!backend.isOnAirPlaying());

    const int deck = backend.onAirDeckIndex();
    QVERIFY(deck >= 0);
    backend.setOnAirItemDelay(3);
    QCOMPARE(rig.engine->audio().itemDelayFrames[deck], 3);
    backend.setOnAirChannelMatrix(QStringLiteral("1,0;0,1"));
    QCOMPARE(rig.engine->audio().onAirChannelMatrix, QStringLiteral("1,0;0,1"));

    // With false the sound is left out: the picture is covered to 0.5 while the audio fade stays
    // at 0.0. The next call then moves the audio alone to 0.25.
    backend.setFtbCoverageWithAudio(0.5, false);
    QCOMPARE(backend.ftbVideoCoverage(), 0.5);
    QCOMPARE(rig.engine->audio().fadeAmount, 0.0);
    backend.setFtbAudioCoverage(0.25);
    QCOMPARE(rig.engine->audio().fadeAmount, 0.25);
    QCOMPARE(backend.ftbAudioCoverage(), 0.25);
    // NaN fits no range check by comparison, as each comparison with it is false. It ends as 0.0
    // for both picture and sound, replacing the 0.5 and 0.25 set before.
    backend.setFtbCoverage(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(backend.ftbVideoCoverage(), 0.0);
    QCOMPARE(backend.ftbAudioCoverage(), 0.0);

    QVERIFY(backend.setItemVideoLevel(0.5F));
    QCOMPARE(backend.itemVideoLevel(), 0.5F);
}

// The ON AIR audio controller between the view's audio strip and the engine: metering runs
// while a clip is ON AIR, the strip's faders, mutes and delays reach the engine, and the view is
// told the MASTER mute state (also when the fader alone silences it).
void TestProgramPlayoutController::onAirAudioReachesViewAndEngine()
{
    Rig rig;
    // A reference into the fake engine's audio state, so the comparisons below read the current
    // values after each gesture.
    FakeAudioState& audio = rig.feedMeterLevels();
    ProgramAudioController& audioController = rig.controller->programAudioController();
    QVERIFY(!audioController.isMetering());

    rig.cueReady(rig.ids[0]);
    rig.controller->takeSelectedPlaylistItemOnAir();
    QVERIFY(audioController.isMetering());
    // Levels arrive while the event loop runs, hence the waiting comparison. Item and master have
    // different levels, -6 and -4, so swapped meters would be found.
    QTRY_COMPARE_WITH_TIMEOUT(rig.view->itemMeterPeakLeftDb, std::optional<double>(-6.0), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.view->masterMeterPeakLeftDb, std::optional<double>(-4.0), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.view->inputSignalActive, 10000);
    QVERIFY(!rig.view->inputSignalClipped);

    // The strip's gestures reach the engine.
    DualDeckBackend& engine = rig.controller->playoutBackend().engine();
    // The fader gives a linear factor: 10^-0.3 is about 0.501 or -6 dB, and the 10^-0.6 used for
    // the master is about 0.251 or -12 dB.
    rig.view->moveItemFader(std::pow(10.0, -0.3));
    QCOMPARE(engine.itemVolume(), std::pow(10.0, -0.3));
    rig.view->pressItemMute(true);
    // Muting an item sets its volume to 0, so the fader value has to be remembered elsewhere.
    // Releasing the mute brings back 0.501 without the fader being touched.
    QCOMPARE(engine.itemVolume(), 0.0);
    rig.view->pressItemMute(false);
    QCOMPARE(engine.itemVolume(), std::pow(10.0, -0.3));
    rig.view->moveMasterFader(std::pow(10.0, -0.6));
    QCOMPARE(audio.masterVolume, std::pow(10.0, -0.6));
    rig.view->pressMasterMute(true);
    // The master mute is a flag of its own in the engine, unlike the item mute, which works
    // through the volume.
    QVERIFY(audio.masterMuted);
    QVERIFY(rig.view->masterMuteExplicit);
    QVERIFY(rig.view->masterMuteEffective);
    rig.view->pressMasterMute(false);
    QVERIFY(!audio.masterMuted);
    QVERIFY(!rig.view->masterMuteEffective);
    // A fader at zero is silent without the button being pressed, so the effective state is on
    // while the explicit one stays off. The view needs both to show why there is no sound.
    rig.view->moveMasterFader(0.0, true);
    QVERIFY(rig.view->masterMuteEffective);
    QVERIFY(!rig.view->masterMuteExplicit);
    rig.view->changeMasterDelay(4);
    QCOMPARE(audio.masterDelayFrames, 4);
    const int deck = rig.controller->playoutBackend().onAirDeckIndex();
    rig.view->changeItemDelay(3);
    // The item delay is kept per deck and must land on the one ON AIR, whereas the master delay
    // above is a single value.
    QCOMPARE(audio.itemDelayFrames[deck], 3);

    // OFF AIR stops the meters and clears them.
    const int resets = rig.view->meterResets;
    rig.controller->clearOnAir();
    QVERIFY(!audioController.isMetering());
    QVERIFY(rig.view->meterResets > resets);
    QVERIFY(!rig.view->itemMeterPeakLeftDb);
}

// The test class is declared in a .cpp file, so the code that moc generates for it has to be
// included after the class, which the last line does. Without it the signal and slot data of the
// class would be missing when linking.
PLOVIS_TEST_GUILESS_MAIN(TestProgramPlayoutController)
#include "tst_programplayoutcontroller.moc"
