/*
 * Checks how the playout controller interrupts a regular clip with a filler clip and later goes
 * back to it. Each test builds its own rig, so no return point or reservation carries over; it
 * usually puts a regular clip ON AIR, advances the fake clock, then calls takeFillerItem and
 * returnFromFiller. The first of these remembers the interrupted clip and its position, the second
 * uses that point up. Results are read from the model's ON AIR and CUE ids, the engine's list of
 * CUEs, signals and log lines. Where a CUE is slow, the clock has to be advanced before pollOnAir
 * can complete the take.
 */
#include "playout/programplayoutcontroller.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/playoutclips.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using plovis::test::LogCapture;

namespace {

// Two regular clips and two Filler Content clips (the library playlist) on the playout rig.
// Every deck reports ten minutes of media, so that positions are never cut at the end.
struct FillerRig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    // slowCue: the index of the one CUE that takes 300 ms of the fake clock (-1: none).
    explicit FillerRig(int slowCue = -1)
        : ProgramPlayoutRig(0)
    {
        // The library playlist is enabled first, because its number decides where the filler clips
        // below are added.
        model.enableLibraryPlaylist();
        regular = addClips(QStringLiteral("show"), 0);
        filler = addClips(QStringLiteral("filler"), model.libraryPlaylistNumber());
        // CUEs use up the scripted outcomes in order, so index i is the i-th CUE of the test. With
        // slowCue 1 the first clip is ready at once and the second one after 300 ms. The script
        // covers 16 CUEs.
        for (int i = 0; i < 16; ++i) {
            FakeCueOutcome longMedia;
            longMedia.durationMs = 600000;
            longMedia.readyAfterMs = i == slowCue ? 300 : 0;
            engine->scriptCue(longMedia);
        }
    }

    // Adds two copies of one request to the given playlist and returns their ids. The tests index
    // the result with 0 and 1, hence the assertion on its size.
    QList<quint64> addClips(const QString& stem, int playlistNumber)
    {
        PlaylistItemRequest clip = playoutClip(PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        clip.playlistNumber = playlistNumber;
        const QList<quint64> added = addPlayoutClips(model, dir.path(), 2, clip, stem);
        Q_ASSERT(added.size() == 2);
        return added;
    }

    // The regular clip ON AIR, playing from its In point; then the fake clock moves on.
    void regularOnAir(quint64 id, qint64 playedMs)
    {
        takeOnAir(id);
        // Start Mode Play has the clip running, so its position is now the In point plus playedMs:
        // In 1000 and 18799 ms played give 19799.
        engine->advanceMs(playedMs);
    }

    // The value -1 stands for no CUE so far, which cannot be confused with a CUE from In point 0.
    qint64 lastCueInMs() const { return engine->cues().isEmpty() ? -1 : engine->cues().last().inMs; }

    QList<quint64> regular;
    QList<quint64> filler;
};

} // namespace

class TestProgramFiller : public QObject
{
    Q_OBJECT

private slots:
    void returnCuesFromTheInterruptedPosition_data();
    void returnCuesFromTheInterruptedPosition();
    void fillerWaitsForItsCue();
    void secondFillerKeepsFirstReturnPoint();
    void takeWithNothingOnAirReturnsToOffAir();
    void returnWhileRegularOnAirRefused();
    void readyFillerGoesOnAirAtOnce();
    void refusals_data();
    void refusals();
    void takeEndsMacroReservation();
    void stagedSettingsAppliedBeforeEachTake();
};

void TestProgramFiller::returnCuesFromTheInterruptedPosition_data()
{
    QTest::addColumn<qint64>("inMs");
    QTest::addColumn<qint64>("outMs");  // -1: none
    QTest::addColumn<qint64>("positionMs");
    // The position the CUE of the return must start from, which is not the interrupted position in
    // every row.
    QTest::addColumn<qint64>("expectedStartMs");
    QTest::newRow("no Out point") << qint64(0) << qint64(-1) << qint64(12345) << qint64(12345);
    // 20000 - 19799 leaves 201 ms, just enough to resume where the clip was interrupted.
    QTest::newRow("just outside the margin before Out") << qint64(1000) << qint64(20000) << qint64(19799)
                                                        << qint64(19799);
    // 20000 - 19800 leaves exactly 200 ms. The limit itself already counts as too close to Out, so
    // the clip starts over from 1000.
    QTest::newRow("within 200 ms of Out: from In") << qint64(1000) << qint64(20000) << qint64(19800) << qint64(1000);
}

void TestProgramFiller::returnCuesFromTheInterruptedPosition()
{
    QFETCH(qint64, inMs);
    QFETCH(qint64, outMs);
    QFETCH(qint64, positionMs);
    QFETCH(qint64, expectedStartMs);
    FillerRig rig;
    const quint64 show = rig.regular[0];
    PlaylistItemSettings settings = rig.model.item(show)->settings;
    settings.inPointMs = inMs;
    settings.outPointMs = outMs >= 0 ? std::optional<qint64>(outMs) : std::nullopt;
    QVERIFY(rig.model.setItemSettings(show, settings));
    // The clip starts at its In point, so only the difference has to be played to reach
    // positionMs.
    rig.regularOnAir(show, positionMs - inMs);
    QSignalSpy libraryState(rig.controller.get(), &ProgramPlayoutController::libraryStateChanged);

    LogCapture log;
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);
    QVERIFY(rig.controller->isOnAirFromFillerLibrary());
    // The log names the clip to return to and the position where it was interrupted.
    QVERIFY(log.contains(QStringLiteral("MAL TAKE item=%1 return=%2@%3").arg(rig.filler[0]).arg(show).arg(positionMs)));
    QVERIFY(!libraryState.isEmpty());

    // The time the filler runs must not move the stored position, which the checks below still
    // expect unchanged.
    rig.engine->advanceMs(4000);
    libraryState.clear();
    QVERIFY(rig.controller->returnFromFiller());
    QVERIFY(log.contains(QStringLiteral("MAL RETURN item=%1@%2").arg(show).arg(positionMs)));
    // The log above keeps the interrupted position while the CUE uses the adjusted one: in the
    // last row 19800 is logged and 1000 is cued.
    QCOMPARE(rig.lastCueInMs(), expectedStartMs);
    QCOMPARE(rig.model.onAirItemId(), show);
    QVERIFY(!rig.controller->isOnAirFromFillerLibrary());
    QVERIFY(!libraryState.isEmpty());
    // The return point is used once.
    QVERIFY(!rig.controller->returnFromFiller());
}

void TestProgramFiller::fillerWaitsForItsCue()
{
    FillerRig rig(1);  // the second CUE, the filler's, takes 300 ms
    rig.regularOnAir(rig.regular[0], 5000);
    // A true result means that the take was accepted. The regular clip stays ON AIR while the
    // filler is still being cued.
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QCOMPARE(rig.model.onAirItemId(), rig.regular[0]);
    QCOMPARE(rig.model.cueItemId(), rig.filler[0]);

    rig.engine->advanceMs(200);
    rig.controller->pollOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.regular[0]);
    // This completes the 300 ms of the CUE; the poll that follows finds the deck ready and puts
    // the filler ON AIR.
    rig.engine->advanceMs(100);
    rig.controller->pollOnAir();
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);

    // The return point was taken at the TAKE, not when the filler went ON AIR.
    QVERIFY(rig.controller->returnFromFiller());
    // The regular clip ran on for 300 ms during the wait, so a point stored at the switch would
    // have been 5300.
    QCOMPARE(rig.lastCueInMs(), qint64(5000));
}

void TestProgramFiller::secondFillerKeepsFirstReturnPoint()
{
    FillerRig rig;
    rig.regularOnAir(rig.regular[1], 5000);
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    rig.engine->advanceMs(3000);

    LogCapture log;
    QVERIFY(rig.controller->takeFillerItem(rig.filler[1]));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[1]);
    // Taking a filler over a filler keeps the regular clip at 5000 as the return point; neither
    // the first filler nor its 3000 ms enter it.
    QVERIFY(log.contains(QStringLiteral("MAL TAKE item=%1 return=%2@5000").arg(rig.filler[1]).arg(rig.regular[1])));
    // The filler ON AIR once more is no TAKE.
    QVERIFY(!rig.controller->takeFillerItem(rig.filler[1]));

    // One return leads straight back to the regular clip, without passing through the first
    // filler.
    QVERIFY(rig.controller->returnFromFiller());
    QCOMPARE(rig.model.onAirItemId(), rig.regular[1]);
    QCOMPARE(rig.lastCueInMs(), qint64(5000));
}

void TestProgramFiller::takeWithNothingOnAirReturnsToOffAir()
{
    FillerRig rig;
    QSignalSpy onAir(rig.controller.get(), &ProgramPlayoutController::onAirChanged);
    LogCapture log;
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);
    // Item 0 at position -1 records that nothing was ON AIR when the filler was taken.
    QVERIFY(log.contains(QStringLiteral("MAL TAKE item=%1 return=0@-1").arg(rig.filler[0])));

    // With such a return point the call still succeeds, but it clears ON AIR instead of cueing a
    // clip.
    QVERIFY(rig.controller->returnFromFiller());
    QVERIFY(log.contains(QStringLiteral("MAL RETURN item=0@-1")));
    QCOMPARE(rig.model.onAirItemId(), quint64(0));
    QVERIFY(!onAir.isEmpty());
    // The take of the filler can emit this signal too, so only the last one tells the state after
    // the return.
    QCOMPARE(onAir.last().at(0).toBool(), false);
    QVERIFY(!rig.view->hasMedia);
}

void TestProgramFiller::returnWhileRegularOnAirRefused()
{
    FillerRig rig;
    QVERIFY(!rig.controller->returnFromFiller());  // nothing ON AIR
    rig.regularOnAir(rig.regular[0], 2000);
    // Counted after the clip's own CUE, so that any CUE started by the refused return would show.
    const int cues = rig.engine->cues().size();
    QVERIFY(!rig.controller->returnFromFiller());
    QCOMPARE(rig.engine->cues().size(), cues);
    QCOMPARE(rig.model.onAirItemId(), rig.regular[0]);
}

void TestProgramFiller::readyFillerGoesOnAirAtOnce()
{
    FillerRig rig;
    rig.regularOnAir(rig.regular[0], 2000);
    rig.selection.setCrossfade(true, 150);
    // Selecting the filler has it prepared on the standby deck, and the poll lets the controller
    // notice that it is ready.
    rig.selection.select(rig.filler[0]);
    rig.controller->pollOnAir();
    QVERIFY(rig.controller->isSelectedClipStandbyReady());
    const int cues = rig.engine->cues().size();

    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);
    QCOMPARE(rig.engine->cues().size(), cues);  // the prepared deck, no new CUE
    // One take for the regular clip and one for the filler.
    QCOMPARE(rig.engine->takeCount(), 2);
    QVERIFY(rig.controller->playoutBackend().isCrossfading());  // the playlist's crossfade setting
}

void TestProgramFiller::refusals_data()
{
    // The kind is turned into a target id or a controller state by the test; warns tells whether
    // the operator gets a message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("warns");
    QTest::newRow("regular clip") << QStringLiteral("regular") << false;
    QTest::newRow("unknown clip") << QStringLiteral("unknown") << false;
    QTest::newRow("offline filler") << QStringLiteral("offline") << true;
    QTest::newRow("during shutdown") << QStringLiteral("shutdown") << false;
}

void TestProgramFiller::refusals()
{
    QFETCH(QString, kind);
    QFETCH(bool, warns);
    FillerRig rig;
    rig.regularOnAir(rig.regular[0], 1000);
    quint64 target = rig.filler[0];
    if (kind == QLatin1String("regular"))
        target = rig.regular[1];
    else if (kind == QLatin1String("unknown"))
        target = 999999;
    else if (kind == QLatin1String("offline"))
        rig.model.markItemMediaOffline(target);
    else
        rig.controller->shutdown();
    // Taken after the row's own setup, so the comparison below covers the refused call alone.
    const int cues = rig.engine->cues().size();

    QVERIFY(!rig.controller->takeFillerItem(target));
    QCOMPARE(rig.engine->cues().size(), cues);
    // A refusal leaves the ON AIR clip alone, and that includes the row where the controller was
    // shut down before.
    QCOMPARE(rig.model.onAirItemId(), rig.regular[0]);
    QVERIFY(!rig.controller->isOnAirFromFillerLibrary());
    if (warns) {
        QCOMPARE(rig.centre.messages.size(), 1);
        QCOMPARE(rig.centre.last().source, QStringLiteral("PROGRAM"));
        QCOMPARE(rig.centre.last().text.text(),
                 QStringLiteral("The MAL item is not available.\n") + rig.model.item(target)->filePath);
    } else {
        QVERIFY(rig.centre.isEmpty());
    }
    if (kind == QLatin1String("shutdown"))
        QVERIFY(!rig.controller->returnFromFiller());
}

void TestProgramFiller::takeEndsMacroReservation()
{
    FillerRig rig;
    QSignalSpy intervention(rig.controller.get(), &ProgramPlayoutController::macroIntervention);
    // The CUE is ready at once, so what the filler take replaces is a reservation that is already
    // prepared.
    QVERIFY(rig.controller->reserveMacroStandby(7, rig.regular[1]));
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QCOMPARE(intervention.size(), 1);
    QCOMPARE(intervention.at(0).at(0).toString(), QStringLiteral("MAL TAKE replaced the macro standby reservation."));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);
}

// The EDIT area's staged settings reach each clip before it is prepared, the filler's and the
// returning clip's alike.
void TestProgramFiller::stagedSettingsAppliedBeforeEachTake()
{
    FillerRig rig;
    rig.regularOnAir(rig.regular[0], 3000);
    QList<quint64> hooked;
    // The hook returns true only when it changed the settings. For the regular clip it records the
    // call and reports no change.
    rig.controller->setBeforeOnAirHook([&rig, &hooked](quint64 itemId) {
        hooked.append(itemId);
        if (itemId != rig.filler[0])
            return false;
        PlaylistItemSettings settings = rig.model.item(itemId)->settings;
        settings.inPointMs = 700;
        return rig.model.setItemSettings(itemId, settings);
    });

    // The old count is also the index of the first CUE started by the take, which is read below
    // once the list is known to have grown.
    const int cues = rig.engine->cues().size();
    QVERIFY(rig.controller->takeFillerItem(rig.filler[0]));
    QVERIFY(rig.engine->cues().size() > cues);
    QCOMPARE(rig.engine->cues().at(cues).filePath, rig.model.item(rig.filler[0])->filePath);
    // In point 700 can only be in this CUE if the hook ran before the clip was prepared.
    QCOMPARE(rig.engine->cues().at(cues).inMs, qint64(700));
    QCOMPARE(rig.model.onAirItemId(), rig.filler[0]);
    QVERIFY(rig.controller->returnFromFiller());
    // One call for each take, in order. The first take of the regular clip is absent because the
    // hook was set after it.
    QCOMPARE(hooked, (QList<quint64>{rig.filler[0], rig.regular[0]}));
    QCOMPARE(rig.model.onAirItemId(), rig.regular[0]);
}

// The .moc file is included after the class because Q_OBJECT is used in a source file, whose
// generated code has to be compiled together with it.
PLOVIS_TEST_GUILESS_MAIN(TestProgramFiller)
#include "tst_programfiller.moc"
