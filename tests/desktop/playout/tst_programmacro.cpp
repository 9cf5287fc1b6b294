/*
 * Checks the requests a macro can make of the playout controller: reserve a clip on the standby
 * deck, take a clip ON AIR, change the playback rate and run transport operations. The return
 * value and the error text tell at once whether a request was accepted. An accepted request with
 * an ID is then answered through macroRequestFinished, either during the call or from a later poll
 * when a CUE or a restore takes time, unless it is cancelled first. While one is pending, further
 * requests with an ID are refused. Separate signals report operator interventions and lost
 * reservations.
 */
#include "playout/programplayoutcontroller.h"

#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The tests compare these texts in full, so rewording one in the controller means changing it here
// too.
const QString kUnavailable = QStringLiteral("ON AIR is unavailable.");
// CUE and ON AIR requests share this refusal; transport operations have the next one.
const QString kRequestPending =
    QStringLiteral("A macro preparation or ON AIR request is already pending, or its ID is invalid.");
const QString kOperationPending = QStringLiteral("A macro operation is already pending, or its ID is invalid.");
const QString kUnsupportedTransport = QStringLiteral("Macro transport requires a supported file ON AIR.");
const QString kUnsupportedRate = QStringLiteral("The macro playback rate or current media is unsupported.");
const QString kStandbyInUse =
    QStringLiteral("Manual ON AIR or automatic NEXT/GOTO/REPEAT is already using the standby player.");

// The values index the rig's list of ids, so their order has to follow the media types in
// clipOfEveryKind. ClipCount stays last, as it gives the number of clips.
enum Clip
{
    Video1,
    Video2,
    Audio,
    TimedStill,
    UnknownMedia,
    ClipCount,
};

// Clips of every media kind (all with Start Mode Pause) on the fake engine; its CUEs are ready
// at once unless a test scripts them.
struct MacroRig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    MacroRig()
        : ProgramPlayoutRig(clipOfEveryKind())
    {
    }

    // Static, because its result is an argument of the base class constructor, which runs before
    // the rig itself exists.
    static QList<PlaylistItemRequest> clipOfEveryKind()
    {
        QList<PlaylistItemRequest> requests;
        for (const PlaylistMediaType type : {PlaylistMediaType::Video, PlaylistMediaType::Video,
                                             PlaylistMediaType::Audio, PlaylistMediaType::StillImage,
                                             PlaylistMediaType::Unknown}) {
            PlaylistItemRequest request;
            request.mediaType = type;
            // The Out point gives the still image a length of its own, 5000 ms.
            if (type == PlaylistMediaType::StillImage)
                request.settings.outPointMs = 5000;
            requests.append(request);
        }
        // This catches a missing or extra clip but not a changed order, which would silently give
        // the names in Clip to the wrong media.
        Q_ASSERT(requests.size() == ClipCount);
        return requests;
    }

    quint64 id(Clip clip) const { return ids[clip]; }
    // Start Mode Pause leaves the clip paused once it is ON AIR; a test that needs it running
    // calls playOnAir afterwards.
    void onAir(Clip clip) { takeOnAir(id(clip)); }
    // The outcome goes to the next CUE that has none scripted before it, so a test calls this
    // right before the step that should be slow. With the result Failed, the failure and its
    // message arrive after the same delay.
    void scriptSlowCue(qint64 readyAfterMs, DeckCueState result = DeckCueState::Ready, const QString& message = {})
    {
        FakeCueOutcome outcome;
        outcome.readyAfterMs = readyAfterMs;
        outcome.result = result;
        outcome.message = message;
        engine->scriptCue(outcome);
    }
};

// One macro request by its action's name: "cue", "take", "rate" or a transport operation.
bool runMacro(ProgramPlayoutController& controller, const QString& operation, quint64 requestId, quint64 itemId,
              QString* error)
{
    if (operation == QLatin1String("cue"))
        return controller.reserveMacroStandby(requestId, itemId, error);
    // An untimed take without a crossfade: the clip need not be ready beforehand, and the 1000 ms
    // do not come into play.
    if (operation == QLatin1String("take"))
        return controller.requestMacroOnAir(requestId, itemId, false, false, 1000, error);
    // A rate change has no request ID, so requestId and itemId are ignored and no finished signal
    // is expected for it.
    if (operation == QLatin1String("rate"))
        return controller.setMacroPlaybackRate(1.0, error);
    // Other names are passed on unchanged, which lets a test send an unknown operation to the
    // controller's own check.
    return controller.requestMacroTransport(requestId, operation, error);
}

// Expects exactly one answer in the spy, so a test clears the spy before it checks a second one. A
// failed QCOMPARE returns from this helper only: the test counts as failed, but its function runs
// on.
void expectFinished(const QSignalSpy& finished, quint64 requestId, bool success, const QString& detail)
{
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<quint64>(), requestId);
    QCOMPARE(finished.at(0).at(1).toBool(), success);
    QCOMPARE(finished.at(0).at(2).toString(), detail);
}

} // namespace

class TestProgramMacro : public QObject
{
    Q_OBJECT

private slots:
    void pendingOrInvalidRequestRefused_data();
    void pendingOrInvalidRequestRefused();
    void targetChecks_data();
    void targetChecks();
    void standbyInUseByManualTake();
    void crossfadeRange_data();
    void crossfadeRange();
    void playbackRates_data();
    void playbackRates();
    void timedOnAirNeedsTheExactReadyClip();
    void cueKeepsReservationUntilSelectionChange();
    void onAirWaitsForItsCue();
    void onAirTakesStagedSettings();
    void cancelDropsPendingRequest();
    void failuresReportedOnce();
    void parkedPlayWaitsForRestore_data();
    void parkedPlayWaitsForRestore();
    void transport_data();
    void transport();
    void shutdownRefusesEverything_data();
    void shutdownRefusesEverything();
};

void TestProgramMacro::pendingOrInvalidRequestRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("cuePending");
    QTest::addColumn<quint64>("requestId");
    QTest::addColumn<QString>("expected");
    // ID 0 is invalid for each kind of request, even with nothing pending.
    QTest::newRow("CUE with ID 0") << QStringLiteral("cue") << false << quint64(0) << kRequestPending;
    QTest::newRow("ON AIR with ID 0") << QStringLiteral("take") << false << quint64(0) << kRequestPending;
    QTest::newRow("play with ID 0") << QStringLiteral("play") << false << quint64(0) << kOperationPending;
    // While a request is pending, its own ID and a new one are refused alike, so repeating a
    // request does not restart it.
    QTest::newRow("CUE with the pending ID") << QStringLiteral("cue") << true << quint64(1) << kRequestPending;
    QTest::newRow("CUE while a CUE is pending") << QStringLiteral("cue") << true << quint64(2) << kRequestPending;
    QTest::newRow("ON AIR while a CUE is pending") << QStringLiteral("take") << true << quint64(2) << kRequestPending;
    QTest::newRow("pause while a CUE is pending") << QStringLiteral("pause") << true << quint64(2)
                                                  << kOperationPending;
}

void TestProgramMacro::pendingOrInvalidRequestRefused()
{
    QFETCH(QString, operation);
    QFETCH(bool, cuePending);
    QFETCH(quint64, requestId);
    QFETCH(QString, expected);
    MacroRig rig;
    rig.onAir(Video1);
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    if (cuePending) {
        // Scripted after Video1 went ON AIR, since that take would otherwise have used up the slow
        // outcome.
        rig.scriptSlowCue(500);
        QVERIFY(rig.controller->reserveMacroStandby(1, rig.id(Video2)));
        QVERIFY(finished.isEmpty());
    }
    // The pending CUE is already counted here, so the comparison after the refusal shows whether
    // another one was started.
    const int cues = rig.engine->cues().size();

    QString error;
    // Audio is neither ON AIR nor being cued, so the refusal cannot come from the choice of clip.
    QVERIFY(!runMacro(*rig.controller, operation, requestId, rig.id(Audio), &error));
    QCOMPARE(error, expected);
    QCOMPARE(rig.engine->cues().size(), cues);
    QCOMPARE(rig.model.onAirItemId(), rig.id(Video1));

    // The pending request goes on as if nothing had been asked.
    rig.poll(500);
    // A refusal is told through the return value and the error text only; no finished signal may
    // follow for it.
    if (cuePending)
        expectFinished(finished, 1, true, QString());
    else
        QVERIFY(finished.isEmpty());
}

void TestProgramMacro::targetChecks_data()
{
    // A name for the situation, which the test turns into an item id or a change to the model.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing clip") << QStringLiteral("missing") << QStringLiteral("The macro target no longer exists.");
    QTest::newRow("ID 0") << QStringLiteral("zero") << QStringLiteral("The macro target no longer exists.");
    QTest::newRow("unknown media type")
        << QStringLiteral("unknown")
        << QStringLiteral("Macro preparation and ON AIR support video, audio and still-image files only.");
    QTest::newRow("still being analysed") << QStringLiteral("pending")
                                          << QStringLiteral("The macro target is still being imported or converted.");
    QTest::newRow("offline file") << QStringLiteral("offline") << QStringLiteral("The macro target file is unavailable.");
    QTest::newRow("DSK clip") << QStringLiteral("dsk") << QStringLiteral("The macro target is currently used by DSK.");
    QTest::newRow("ON AIR clip without retake") << QStringLiteral("onAir")
                                                << QStringLiteral("Same-clip ON AIR retake is disabled.");
}

void TestProgramMacro::targetChecks()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    MacroRig rig;
    rig.onAir(Video1);
    // Video2 is valid as it stands. The offline and DSK rows change its state, the others replace
    // the id.
    quint64 itemId = rig.id(Video2);
    if (target == QLatin1String("missing"))
        itemId = 999999;
    else if (target == QLatin1String("zero"))
        itemId = 0;
    else if (target == QLatin1String("unknown"))
        itemId = rig.id(UnknownMedia);
    else if (target == QLatin1String("pending"))
        itemId = rig.model.addPendingItem(rig.dir.filePath(QStringLiteral("importing.mov")),
                                          rig.model.activePlaylistNumber());
    else if (target == QLatin1String("offline"))
        rig.model.markItemMediaOffline(itemId);
    else if (target == QLatin1String("dsk"))
        rig.model.setDskItem(itemId);
    else
        itemId = rig.id(Video1);
    // Shows that the pending item was really added. An id of 0 would have the row test a missing
    // clip instead.
    QVERIFY(itemId != 0 || target == QLatin1String("zero"));
    // Only the offline row may have an unavailable file, so no other row is refused for that
    // reason instead of its own.
    QVERIFY(rig.model.isItemOffline(itemId) == (target == QLatin1String("offline")));
    const int cues = rig.engine->cues().size();

    // CUE and ON AIR give the same answer to the same target. Both can use ID 4 because a refused
    // request leaves nothing pending.
    for (const QString& operation : {QStringLiteral("cue"), QStringLiteral("take")}) {
        QString error;
        QVERIFY(!runMacro(*rig.controller, operation, 4, itemId, &error));
        QCOMPARE(error, expected);
    }
    QCOMPARE(rig.engine->cues().size(), cues);
    QCOMPARE(rig.model.onAirItemId(), rig.id(Video1));

    // With the option on, the ON AIR clip may be taken again.
    if (target == QLatin1String("onAir")) {
        rig.controller->setAllowSameItemRetake(true);
        // The old text shows that an accepted request empties the caller's error string.
        QString error = QStringLiteral("stale");
        QVERIFY(rig.controller->reserveMacroStandby(5, itemId, &error));
        QVERIFY(error.isEmpty());
    }
}

void TestProgramMacro::standbyInUseByManualTake()
{
    MacroRig rig;
    // Scripted before the selection, because selecting the clip already starts its CUE.
    rig.scriptSlowCue(500);
    rig.selection.select(rig.id(Video2));
    rig.controller->takeSelectedPlaylistItemOnAir();
    // The manual take now waits for the standby deck, and macros may not take that deck from it.
    QVERIFY(rig.controller->pendingManualTake());

    for (const QString& operation : {QStringLiteral("cue"), QStringLiteral("take")}) {
        QString error;
        QVERIFY(!runMacro(*rig.controller, operation, 3, rig.id(Audio), &error));
        // No macro request is pending here, so the refusal names the use of the standby player and
        // not a pending request.
        QCOMPARE(error, kStandbyInUse);
    }
    // The refused requests left the manual take in place: it completes as soon as its CUE is
    // ready.
    rig.poll(500);
    QCOMPARE(rig.model.onAirItemId(), rig.id(Video2));
}

void TestProgramMacro::crossfadeRange_data()
{
    QTest::addColumn<quint64>("durationMs");
    QTest::addColumn<bool>("accepted");
    // The supported range is 100 to 60000 ms with both ends included; the rows sit on each limit
    // and one step outside.
    QTest::newRow("99 ms") << quint64(99) << false;
    QTest::newRow("100 ms") << quint64(100) << true;
    QTest::newRow("60000 ms") << quint64(60000) << true;
    QTest::newRow("60001 ms") << quint64(60001) << false;
    // Converted to a signed 64-bit number this value would be -1, so the range has to hold for the
    // unsigned value as well.
    QTest::newRow("beyond 64-bit signed") << std::numeric_limits<quint64>::max() << false;
}

void TestProgramMacro::crossfadeRange()
{
    QFETCH(quint64, durationMs);
    QFETCH(bool, accepted);
    MacroRig rig;
    rig.onAir(Video1);
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    const int cues = rig.engine->cues().size();

    QString error;
    // The fourth argument asks for the crossfade, which is what makes the duration count. A third
    // argument of false lets the clip be cued by this request.
    QCOMPARE(rig.controller->requestMacroOnAir(3, rig.id(Video2), false, true, durationMs, &error), accepted);
    if (accepted) {
        QVERIFY(error.isEmpty());
        QCOMPARE(rig.model.onAirItemId(), rig.id(Video2));
        // The new clip is the ON AIR item from the start of the crossfade, while both decks are
        // still being mixed.
        QVERIFY(rig.controller->playoutBackend().isCrossfading());
        // Success means that the take has happened; the answer does not wait for the crossfade to
        // end.
        expectFinished(finished, 3, true, QString());
    } else {
        QCOMPARE(error, QStringLiteral("The macro crossfade duration is outside the supported range."));
        QCOMPARE(rig.model.onAirItemId(), rig.id(Video1));
        QCOMPARE(rig.engine->cues().size(), cues);
        QVERIFY(finished.isEmpty());
    }
}

void TestProgramMacro::playbackRates_data()
{
    QTest::addColumn<int>("onAir");  // a Clip, or -1 for nothing ON AIR
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.5 on video") << int(Video1) << 0.5 << true;
    QTest::newRow("0.75 on audio") << int(Audio) << 0.75 << true;
    QTest::newRow("1.25 on video") << int(Video1) << 1.25 << true;
    QTest::newRow("3.0 on video") << int(Video1) << 3.0 << true;
    // 0.8 lies between the accepted 0.75 and 1.25, so the rates are a fixed set and not a range.
    QTest::newRow("0.8 is no allowed rate") << int(Video1) << 0.8 << false;
    QTest::newRow("4.0 is no allowed rate") << int(Video1) << 4.0 << false;
    // Comparisons with NaN are false, so a check that only looks for values below a minimum or
    // above a maximum would let it through.
    QTest::newRow("NaN") << int(Video1) << std::nan("") << false;
    QTest::newRow("infinity") << int(Video1) << std::numeric_limits<double>::infinity() << false;
    // The rate 1.0 is fine in itself here and in the next row; what is ON AIR makes the request
    // fail.
    QTest::newRow("still image") << int(TimedStill) << 1.0 << false;
    QTest::newRow("nothing ON AIR") << -1 << 1.0 << false;
}

void TestProgramMacro::playbackRates()
{
    QFETCH(int, onAir);
    QFETCH(double, rate);
    QFETCH(bool, accepted);
    MacroRig rig;
    if (onAir >= 0)
        rig.onAir(Clip(onAir));

    QString error;
    QCOMPARE(rig.controller->setMacroPlaybackRate(rate, &error), accepted);
    if (accepted) {
        QVERIFY(error.isEmpty());
        QCOMPARE(rig.controller->currentPlaybackRate(), rate);
        // The engine is told the rate exactly once.
        QCOMPARE(rig.engine->rates(), QList<double>{rate});
    } else {
        // A rate that is not allowed and media that cannot change its rate share one text.
        QCOMPARE(error, kUnsupportedRate);
        // After a refusal the normal rate stays in force and nothing has reached the engine, NaN
        // and infinity included.
        QCOMPARE(rig.controller->currentPlaybackRate(), 1.0);
        QVERIFY(rig.engine->rates().isEmpty());
    }
}

void TestProgramMacro::timedOnAirNeedsTheExactReadyClip()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    QVERIFY(rig.controller->reserveMacroStandby(1, rig.id(Video2)));
    // The CUE is ready at once, so the answer has already arrived when the reserving call returns.
    expectFinished(finished, 1, true, QString());
    finished.clear();

    // Edited after it was prepared: the deck no longer holds exactly this clip.
    PlaylistItemSettings settings = rig.model.item(rig.id(Video2))->settings;
    // The deck was cued with the old settings, so the prepared request and the clip now differ in
    // their In point.
    settings.inPointMs = 500;
    QVERIFY(rig.model.setItemSettings(rig.id(Video2), settings));
    QString error;
    // The third argument makes the take timed. It may not wait for a new CUE, so it is refused
    // where an untimed one would prepare the clip again.
    QVERIFY(!rig.controller->requestMacroOnAir(2, rig.id(Video2), true, false, 1000, &error));
    QCOMPARE(error, QStringLiteral("Timed ON AIR requires this exact clip to be ready."));
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    QVERIFY(finished.isEmpty());

    // Prepared again as it is now, the timed ON AIR goes at once.
    QVERIFY(rig.controller->reserveMacroStandby(3, rig.id(Video2)));
    // Reserving the same clip again starts a new CUE with the edited In point instead of keeping
    // the outdated one.
    QCOMPARE(rig.engine->cues().last().inMs, qint64(500));
    finished.clear();
    // The prepared deck now matches the clip, so the take and its answer both happen within this
    // call.
    QVERIFY(rig.controller->requestMacroOnAir(4, rig.id(Video2), true, false, 1000, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(rig.model.onAirItemId(), rig.id(Video2));
    expectFinished(finished, 4, true, QString());
}

void TestProgramMacro::cueKeepsReservationUntilSelectionChange()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    QSignalSpy intervention(rig.controller.get(), &ProgramPlayoutController::macroIntervention);
    QSignalSpy failed(rig.controller.get(), &ProgramPlayoutController::macroReservationFailed);
    // Video1 stays selected during the reservation below, so the polls have a competing clip they
    // could prepare.
    rig.selection.select(rig.id(Video1));
    rig.poll();
    // An operator selection change always tells the macro runner, also with nothing reserved.
    QCOMPARE(intervention.size(), 1);
    intervention.clear();

    QVERIFY(rig.controller->reserveMacroStandby(1, rig.id(Audio)));
    expectFinished(finished, 1, true, QString());
    for (int i = 0; i < 3; ++i)
        rig.poll(100);
    // The answer to the CUE does not end the reservation: after three polls the standby deck still
    // holds Audio and not the selected Video1.
    QCOMPARE(rig.controller->preparedStandbyRequest()->itemId, rig.id(Audio));
    QCOMPARE(rig.model.cueItemId(), rig.id(Audio));
    QVERIFY(intervention.isEmpty());
    QVERIFY(failed.isEmpty());

    rig.selection.select(rig.id(Video2));
    QCOMPARE(intervention.size(), 1);
    QCOMPARE(intervention.at(0).at(0).toString(), QStringLiteral("Playlist selection changed the standby clip."));
    // The standby follows the new selection during the call itself, without a poll.
    QCOMPARE(rig.controller->preparedStandbyRequest()->itemId, rig.id(Video2));
    // The count is still that of the first answer: request 1 was finished when its CUE became
    // ready and gets no second one.
    QCOMPARE(finished.size(), 1);
    // Losing the reservation to the operator counts as an intervention, not as a failed
    // reservation.
    QVERIFY(failed.isEmpty());
}

void TestProgramMacro::onAirWaitsForItsCue()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    rig.scriptSlowCue(300);
    // No CUE came before this request, so it has to prepare the clip itself and stays pending
    // meanwhile.
    QVERIFY(rig.controller->requestMacroOnAir(6, rig.id(Audio), false, false, 1000));
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    // 200 of the 300 ms have passed, so this poll must neither take the clip nor answer.
    rig.poll(200);
    QVERIFY(finished.isEmpty());
    // With the 300 ms complete, the same poll takes the clip and reports success.
    rig.poll(100);
    QCOMPARE(rig.model.onAirItemId(), rig.id(Audio));
    expectFinished(finished, 6, true, QString());
}

// The staged EDIT settings are applied first: the clip is prepared and taken as they left it.
void TestProgramMacro::onAirTakesStagedSettings()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    // The hook returns true here because it changed the clip, so the controller has to work with
    // the new settings.
    rig.controller->setBeforeOnAirHook([&rig](quint64 itemId) {
        PlaylistItemSettings settings = rig.model.item(itemId)->settings;
        settings.inPointMs = 1500;
        return rig.model.setItemSettings(itemId, settings);
    });
    QVERIFY(rig.controller->requestMacroOnAir(8, rig.id(Video2), false, false, 1000));
    // In point 1500 in the CUE proves that the hook ran before the clip was prepared, not just
    // before it was taken.
    QCOMPARE(rig.engine->cues().last().inMs, qint64(1500));
    QCOMPARE(rig.model.onAirItemId(), rig.id(Video2));
    expectFinished(finished, 8, true, QString());
}

void TestProgramMacro::cancelDropsPendingRequest()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    QSignalSpy intervention(rig.controller.get(), &ProgramPlayoutController::macroIntervention);
    rig.scriptSlowCue(300);
    QVERIFY(rig.controller->requestMacroOnAir(6, rig.id(Audio), false, false, 1000));
    // Cancelled while the CUE is still running, before any poll could complete the take.
    rig.controller->clearMacroState();
    // The CUE becomes ready here, but the take that waited for it is gone and must not happen
    // late.
    rig.poll(300);
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    // A cancelled request gets no answer, neither success nor failure, so whoever clears the state
    // must not wait for one.
    QVERIFY(finished.isEmpty());
    QVERIFY(intervention.isEmpty());
    // A new request is accepted at once.
    QVERIFY(rig.controller->reserveMacroStandby(7, rig.id(Video1)));
}

void TestProgramMacro::failuresReportedOnce()
{
    MacroRig rig;
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);
    QSignalSpy failed(rig.controller.get(), &ProgramPlayoutController::macroReservationFailed);
    // The engine's own message is expected unchanged in both signals.
    const QString decoderError = QStringLiteral("No decoder for this stream.");
    rig.scriptSlowCue(100, DeckCueState::Failed, decoderError);
    QVERIFY(rig.controller->reserveMacroStandby(1, rig.id(Video2)));
    rig.poll(100);
    // The deck is still in its failed state at this second poll, which must not report the failure
    // again.
    rig.poll(100);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), decoderError);
    // The request was still pending, so one failed CUE both ends the reservation and answers the
    // request.
    expectFinished(finished, 1, false, decoderError);

    // A kept reservation fails with OFF AIR; there is no request left to answer.
    finished.clear();
    failed.clear();
    // The failure before left nothing pending, and this CUE has no scripted outcome, so it is
    // ready and answered at once.
    QVERIFY(rig.controller->reserveMacroStandby(2, rig.id(Audio)));
    expectFinished(finished, 2, true, QString());
    rig.controller->clearOnAir();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("OFF AIR released the macro standby reservation."));
    // This is still the success from the reservation. OFF AIR adds no second answer to a request
    // that is already finished.
    QCOMPARE(finished.size(), 1);
}

void TestProgramMacro::parkedPlayWaitsForRestore_data()
{
    // In both rows PLAY is accepted; restoreFails decides only how the request is answered later.
    QTest::addColumn<bool>("restoreFails");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("detail");
    QTest::newRow("frame restored") << false << true << QString();
    QTest::newRow("restore failed") << true << false << QStringLiteral("ON AIR playback did not start.");
}

void TestProgramMacro::parkedPlayWaitsForRestore()
{
    QFETCH(bool, restoreFails);
    QFETCH(bool, success);
    QFETCH(QString, detail);
    MacroRig rig;
    rig.onAir(TimedStill);
    // Holding the deck directly at the engine parks the clip, so PLAY first has to get its frame
    // restored.
    QVERIFY(rig.controller->playoutBackend().engine().holdOnAirDeck());
    rig.engine->setRestore(2, restoreFails);
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);

    // Accepted, but not yet answered: playback starts only once the restore has ended.
    QVERIFY(rig.controller->requestMacroTransport(5, QStringLiteral("play")));
    QVERIFY(finished.isEmpty());
    rig.poll(100);
    QVERIFY(finished.isEmpty());
    // Each PLAY the ON AIR side retries asks the restore again, until the frame is back.
    for (int i = 0; i < 10 && finished.isEmpty(); ++i) {
        // At most ten tries are made, so an answer that never comes fails the check below instead
        // of blocking the test.
        rig.controller->playOnAir();
        rig.poll(100);
    }
    expectFinished(finished, 5, success, detail);
    // A failed restore leaves the clip standing still, in line with the negative answer.
    QCOMPARE(rig.controller->isOnAirPlaying(), success);
}

void TestProgramMacro::transport_data()
{
    QTest::addColumn<int>("onAir");  // -1 nothing, 0 paused, 1 playing
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("refusal");  // empty: accepted and answered at once
    QTest::newRow("play with nothing ON AIR") << -1 << QStringLiteral("play") << kUnsupportedTransport;
    QTest::newRow("pause with nothing ON AIR") << -1 << QStringLiteral("pause") << kUnsupportedTransport;
    // With nothing ON AIR, the check for a playable clip comes before the one for the operation's
    // name, so even an unknown name gets this text.
    QTest::newRow("unknown with nothing ON AIR") << -1 << QStringLiteral("rewind") << kUnsupportedTransport;
    // OFF AIR needs no clip: it is accepted and answered with success even when there is nothing
    // to clear.
    QTest::newRow("OFF AIR with nothing ON AIR") << -1 << QStringLiteral("offAir") << QString();
    QTest::newRow("play of a paused clip") << 0 << QStringLiteral("play") << QString();
    QTest::newRow("pause of a playing clip") << 1 << QStringLiteral("pause") << QString();
    QTest::newRow("OFF AIR of a playing clip") << 1 << QStringLiteral("offAir") << QString();
    QTest::newRow("unknown operation") << 1 << QStringLiteral("rewind")
                                       << QStringLiteral("Unknown macro transport operation.");
    // The names are case-sensitive, so "Play" does not count as "play".
    QTest::newRow("names are exact") << 1 << QStringLiteral("Play")
                                     << QStringLiteral("Unknown macro transport operation.");
}

void TestProgramMacro::transport()
{
    QFETCH(int, onAir);
    QFETCH(QString, operation);
    QFETCH(QString, refusal);
    MacroRig rig;
    if (onAir >= 0)
        rig.onAir(Video1);
    // Going ON AIR leaves the clip paused, so the playing rows need this extra step.
    if (onAir == 1)
        rig.controller->playOnAir();
    QSignalSpy finished(rig.controller.get(), &ProgramPlayoutController::macroRequestFinished);

    QString error;
    const bool accepted = rig.controller->requestMacroTransport(9, operation, &error);
    // An accepted operation leaves the error empty, so one column serves as the expected text and
    // as the expected result.
    QCOMPARE(error, refusal);
    QCOMPARE(accepted, refusal.isEmpty());
    if (!accepted) {
        QVERIFY(finished.isEmpty());
        // A refused operation must not have started or paused the clip.
        QCOMPARE(rig.controller->isOnAirPlaying(), onAir == 1);
        return;
    }
    expectFinished(finished, 9, true, QString());
    if (operation == QLatin1String("offAir"))
        QCOMPARE(rig.model.onAirItemId(), quint64(0));
    else
        QCOMPARE(rig.controller->isOnAirPlaying(), operation == QLatin1String("play"));
    // Nothing is left pending: the next request is accepted.
    QVERIFY(rig.controller->requestMacroTransport(10, QStringLiteral("offAir")));
}

void TestProgramMacro::shutdownRefusesEverything_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CUE") << QStringLiteral("cue") << kUnavailable;
    QTest::newRow("ON AIR") << QStringLiteral("take") << kUnavailable;
    QTest::newRow("play") << QStringLiteral("play") << kUnavailable;
    QTest::newRow("pause") << QStringLiteral("pause") << kUnavailable;
    QTest::newRow("OFF AIR") << QStringLiteral("offAir") << kUnavailable;
    // After shutdown neither the name nor the ON AIR clip matters; the unknown operation gets the
    // same text as the known ones.
    QTest::newRow("unknown operation") << QStringLiteral("rewind") << kUnavailable;
    // The rate request has no refusal of its own for shutdown and answers as it does for an
    // unsupported rate.
    QTest::newRow("playback rate") << QStringLiteral("rate") << kUnsupportedRate;
}

void TestProgramMacro::shutdownRefusesEverything()
{
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    MacroRig rig;
    // With a clip ON AIR before the shutdown, the transport and rate rows cannot be refused merely
    // for lack of one.
    rig.onAir(Video1);
    rig.controller->shutdown();
    QString error;
    // Video2 is a valid target that is not ON AIR, so the shutdown is the one reason left for
    // refusing CUE and ON AIR.
    QVERIFY(!runMacro(*rig.controller, operation, 1, rig.id(Video2), &error));
    QCOMPARE(error, expected);
}

PLOVIS_TEST_GUILESS_MAIN(TestProgramMacro)
#include "tst_programmacro.moc"
