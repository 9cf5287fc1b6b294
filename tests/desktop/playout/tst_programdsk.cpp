// The DSK layer of the playout controller on the fake engine: preparation and queued show, the
// second press, fades, End Modes, play and pause, and the failures of the cued and shown decks.

#include "playout/programplayoutcontroller.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

// The DSK layer's levels, fade animations and clock, which the engine does not report back, and
// prepareDsk without a queued show (what the planned AUTO DSK target asks of the CUE deck).
struct ProgramPlayoutControllerTestAccess
{
    static double dskOpacity(const ProgramPlayoutController& c) { return c.dsk.dskFadeInLevel * c.dsk.dskFadeOutLevel; }
    static QVariantAnimation& dskFadeIn(ProgramPlayoutController& c) { return c.dsk.dskFadeInAnimation; }
    static QVariantAnimation& dskFadeOut(ProgramPlayoutController& c) { return c.dsk.dskFadeOutAnimation; }
    static const StillImageClock& dskStillClock(const ProgramPlayoutController& c) { return c.dsk.dskStillClock; }
    static bool prepareDsk(ProgramPlayoutController& c, const PlaylistItem& item, bool showWhenReady)
    {
        return c.dsk.prepare(item, showWhenReady);
    }
};

namespace {

using Access = ProgramPlayoutControllerTestAccess;

// Clips of Start Mode Play, End Mode Pause and no fades on the playout rig, with the recording
// view and message centre.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    explicit Rig(int clipCount = 2)
        : ProgramPlayoutRig(clipCount, playoutClip(PlaylistMediaType::Video, PlaylistStartMode::Play,
                                                   PlaylistEndMode::Pause))
    {
    }

    DualDeckBackend& dsk() { return controller->playoutBackend().engine(); }
    void press() { controller->toggleDsk(); }
    bool prepareUnqueued(quint64 id) { return Access::prepareDsk(*controller, *model.item(id), false); }

    double opacity() { return Access::dskOpacity(*controller); }
    QVariantAnimation& fadeIn() { return Access::dskFadeIn(*controller); }
    QVariantAnimation& fadeOut() { return Access::dskFadeOut(*controller); }
    const StillImageClock& stillClock() { return Access::dskStillClock(*controller); }

    // What the DSK row was told, in the terms it shows them: lit (DSK ON), its play lamp, "DSK ON
    // is queued" (preparing with the queue), and "inactive, press to send the selected clip".
    bool isLit() const { return view->dskOn; }
    bool isDskPlayLit() const { return view->dskOn && view->dskTransportPlaying; }
    bool isShownQueued() const { return !view->dskOn && view->dskState == 1 && view->dskQueued; }
    bool isShownIdleAndSelectable() const
    {
        return !view->dskOn && view->dskState == 0 && !view->dskQueued && view->dskSelectable;
    }
    // The DSK button may be pressed: on, preparing, or a clip to send.
    bool canPress() const { return view->dskOn || view->dskState == 1 || view->dskSelectable; }
    // Shown as failed with that text.
    bool isShownFailed(const QString& error) const { return view->dskState == 3 && view->dskError == error; }

    // The text IDs (or literal texts) of the messages posted.
    QStringList messages() const { return centre.texts(); }
};

const QString kSelectValid = QStringLiteral("program.warning.select_dsk_item");

} // namespace


class TestProgramDsk : public QObject
{
    Q_OBJECT

private slots:
    void firstPressQueuesAndShowsWhenReady();
    void secondPressCancels_data();
    void secondPressCancels();
    void pressOnPreparedReadyClipShowsAtOnce();
    void changedSettingsPrepareAgain();
    void turnOffFadesFromCurrentOpacity();
    void turnOffWithoutFadeOutIsImmediate();
    void endModes_data();
    void endModes();
    void playAfterEndRewindsWithFadeIn();
    void cueFailureWhileShownOnlyWarns();
    void cueFailureWhileNothingShown();
    void shownDeckErrorFails_data();
    void shownDeckErrorFails();
    void pauseHoldsFadeAndPlayResumes();
    void timedStillRunsOnItsOwnClock();
    void analysingClipStaysSelectableButIsRefused();
    void invalidClipIsRefused_data();
    void invalidClipIsRefused();
    void requestCarriesOnlyWhatTheDskUses();
};

void TestProgramDsk::firstPressQueuesAndShowsWhenReady()
{
    Rig rig;
    rig.scriptSlowDsk(300);
    rig.selection.select(rig.ids[0]);

    rig.press();
    QCOMPARE(rig.engine->dskCues(), QList<QString>{rig.model.item(rig.ids[0])->filePath});
    QVERIFY(rig.isShownQueued());
    QCOMPARE(rig.view->dskItemName, QStringLiteral("clip1.mp4"));
    QVERIFY(!rig.isLit());
    rig.poll(100);
    QCOMPARE(rig.dsk().dskState(), 1);
    QCOMPARE(rig.model.dskItemId(), 0u);

    rig.poll(200);
    QCOMPARE(rig.dsk().dskState(), 3);
    QVERIFY(rig.dsk().isDskPlaying());  // Start Mode Play
    QCOMPARE(rig.model.dskItemId(), rig.ids[0]);
    QVERIFY(rig.isLit());
    QVERIFY(rig.isDskPlayLit());
    QCOMPARE(rig.engine->dskCues().size(), 1);
    QVERIFY(rig.messages().isEmpty());
}

void TestProgramDsk::secondPressCancels_data()
{
    QTest::addColumn<qint64>("readyAfterMs");
    QTest::addColumn<int>("cueStatus");
    QTest::newRow("preparing") << qint64(300) << 1;
    QTest::newRow("ready and queued") << qint64(0) << 2;
}

void TestProgramDsk::secondPressCancels()
{
    QFETCH(qint64, readyAfterMs);
    QFETCH(int, cueStatus);
    Rig rig;
    FakeDskOutcome outcome;
    outcome.readyAfterMs = readyAfterMs;
    rig.engine->scriptDsk(outcome);
    rig.selection.select(rig.ids[0]);
    rig.press();
    QCOMPARE(rig.dsk().dskCueStatus(), cueStatus);

    rig.press();
    QCOMPARE(rig.dsk().dskCueStatus(), 0);
    QCOMPARE(rig.dsk().dskState(), 0);
    QVERIFY(rig.isShownIdleAndSelectable());
    rig.poll(500);
    QCOMPARE(rig.dsk().dskState(), 0);
    QCOMPARE(rig.model.dskItemId(), 0u);
    QVERIFY(!rig.isLit());
    QCOMPARE(rig.engine->dskCues().size(), 1);
}

void TestProgramDsk::pressOnPreparedReadyClipShowsAtOnce()
{
    Rig rig;
    rig.selection.select(rig.ids[1]);
    QVERIFY(rig.prepareUnqueued(rig.ids[1]));
    rig.poll();
    QCOMPARE(rig.dsk().dskCueStatus(), 2);
    QCOMPARE(rig.dsk().dskState(), 2);  // ready, not shown without the queue

    rig.press();
    QCOMPARE(rig.dsk().dskState(), 3);
    QCOMPARE(rig.model.dskItemId(), rig.ids[1]);
    QVERIFY(rig.isLit());
    QCOMPARE(rig.engine->dskCues().size(), 1);
}

void TestProgramDsk::changedSettingsPrepareAgain()
{
    Rig rig;
    rig.scriptSlowDsk(300, 2);
    rig.selection.select(rig.ids[0]);
    rig.press();
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.inPointMs = 1000; });

    rig.poll(300);
    QCOMPARE(rig.engine->dskCues().size(), 2);
    QCOMPARE(rig.dsk().dskState(), 1);
    QCOMPARE(rig.model.dskItemId(), 0u);
    QVERIFY(rig.isShownQueued());

    rig.poll(300);
    QCOMPARE(rig.dsk().dskState(), 3);
    QCOMPARE(rig.dsk().dskPositionMs(), 1000);
    QCOMPARE(rig.model.dskItemId(), rig.ids[0]);
}

void TestProgramDsk::turnOffFadesFromCurrentOpacity()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.fadeIn = {true, 1000};
        s.fadeOut = {true, 2000};
    });
    rig.showDsk(rig.ids[0]);
    QCOMPARE(rig.opacity(), 0.0);
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Running);
    rig.fadeIn().setCurrentTime(500);
    QCOMPARE(rig.opacity(), 0.5);

    plovis::test::LogCapture log;
    rig.press();
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Stopped);
    QCOMPARE(rig.fadeOut().state(), QAbstractAnimation::Running);
    QCOMPARE(rig.fadeOut().startValue().toDouble(), 0.5);
    QCOMPARE(rig.fadeOut().endValue().toDouble(), 0.0);
    QCOMPARE(rig.fadeOut().duration(), 2000);
    QCOMPARE(rig.opacity(), 0.5);
    QVERIFY(log.contains(QStringLiteral("DSK OFF fade item=%1 from=0.500 durationMs=2000").arg(rig.ids[0])));
    QVERIFY(rig.isLit());
    QVERIFY(!rig.view->dskTransportEnabled);  // no transport while fading out

    // A press while fading only keeps the button lit; the poll leaves the fade alone.
    rig.press();
    rig.poll(100);
    QVERIFY(rig.isLit());
    QCOMPARE(rig.dsk().dskState(), 3);
    rig.fadeOut().setCurrentTime(1000);
    QCOMPARE(rig.opacity(), 0.25);
    QCOMPARE(rig.dsk().dskState(), 3);

    rig.fadeOut().setCurrentTime(2000);
    QCOMPARE(rig.dsk().dskState(), 0);
    QVERIFY(!rig.isLit());
    QCOMPARE(rig.model.dskItemId(), 0u);
    QVERIFY(rig.messages().isEmpty());
}

void TestProgramDsk::turnOffWithoutFadeOutIsImmediate()
{
    Rig rig;
    rig.showDsk(rig.ids[0]);
    rig.press();
    QCOMPARE(rig.dsk().dskState(), 0);
    QCOMPARE(rig.fadeOut().state(), QAbstractAnimation::Stopped);
    QVERIFY(!rig.isLit());
    QCOMPARE(rig.model.dskItemId(), 0u);
    QVERIFY(rig.isShownIdleAndSelectable());
}

void TestProgramDsk::endModes_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<QStringList>("warnings");
    // The fake DSK clip lasts 5000 ms. Next and GOTO find no eligible clip: the other clip is
    // offline and the DSK clip itself is ON AIR.
    QTest::newRow("Stop") << PlaylistEndMode::Stop << false << qint64(0) << QStringList{};
    QTest::newRow("Pause") << PlaylistEndMode::Pause << false << qint64(5000) << QStringList{};
    QTest::newRow("Repeat") << PlaylistEndMode::Repeat << true << qint64(0) << QStringList{};
    QTest::newRow("Next without a next clip")
        << PlaylistEndMode::Next << false << qint64(5000)
        << QStringList{QStringLiteral("No eligible next DSK playlist item is available.")};
    QTest::newRow("GOTO without a destination")
        << PlaylistEndMode::Goto << false << qint64(5000)
        << QStringList{QStringLiteral("No eligible DSK GOTO destination is selected or available.")};
}

void TestProgramDsk::endModes()
{
    QFETCH(PlaylistEndMode, endMode);
    QFETCH(bool, playing);
    QFETCH(qint64, positionMs);
    QFETCH(QStringList, warnings);
    Rig rig;
    const quint64 id = rig.ids[1];
    rig.edit(id, [&](PlaylistItemSettings& s) {
        s.endMode = endMode;
        s.fadeIn = {true, 500};
    });
    rig.selection.select(id);
    rig.poll();
    rig.controller->takeSelectedPlaylistItemOnAir();
    QCOMPARE(rig.model.onAirItemId(), id);
    rig.model.markItemMediaOffline(rig.ids[0]);
    rig.showDsk(id);
    rig.fadeIn().setCurrentTime(500);
    plovis::test::LogCapture log;

    rig.poll(4900);
    QCOMPARE(rig.dsk().dskState(), 3);
    QVERIFY(!log.contains(QStringLiteral("AUTO DSK completion")));
    rig.poll(100);
    QVERIFY(log.contains(QStringLiteral("AUTO DSK completion item=%1 endMode=%2").arg(id).arg(int(endMode))));
    QCOMPARE(rig.dsk().dskState(), 3);  // still shown: the last frame or the next pass
    QCOMPARE(rig.model.dskItemId(), id);
    QVERIFY(rig.isLit());
    QCOMPARE(rig.dsk().isDskPlaying(), playing);
    QCOMPARE(rig.isDskPlayLit(), playing);
    QCOMPARE(rig.dsk().dskPositionMs(), positionMs);
    QCOMPARE(rig.messages(), warnings);
    // A repeat fades in again; the others keep the full layer (no fade-out set).
    QCOMPARE(rig.opacity(), endMode == PlaylistEndMode::Repeat ? 0.0 : 1.0);

    // The end is handled once.
    log.clear();
    rig.poll(100);
    QVERIFY(!log.contains(QStringLiteral("AUTO DSK completion")));
    QCOMPARE(rig.dsk().isDskPlaying(), playing);
}

void TestProgramDsk::playAfterEndRewindsWithFadeIn()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.fadeIn = {true, 800}; });
    rig.showDsk(rig.ids[0]);
    rig.fadeIn().setCurrentTime(800);
    rig.engine->injectDskEnd();
    rig.poll(1500);
    QVERIFY(!rig.dsk().isDskPlaying());
    QCOMPARE(rig.opacity(), 1.0);

    rig.controller->playDsk();
    QVERIFY(rig.dsk().isDskPlaying());
    QCOMPARE(rig.dsk().dskPositionMs(), 0);
    QCOMPARE(rig.opacity(), 0.0);
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Running);
    QCOMPARE(rig.fadeIn().duration(), 800);
    QVERIFY(rig.isDskPlayLit());

    // Playing a clip that plays already changes nothing.
    rig.fadeIn().setCurrentTime(400);
    rig.controller->playDsk();
    QCOMPARE(rig.opacity(), 0.5);
}

void TestProgramDsk::cueFailureWhileShownOnlyWarns()
{
    Rig rig(3);
    rig.selection.select(rig.ids[2]);
    rig.poll();
    rig.controller->takeSelectedPlaylistItemOnAir();
    rig.showDsk(rig.ids[0]);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[2]);

    FakeDskOutcome broken;
    broken.result = 4;
    broken.message = QStringLiteral("The DSK file could not be opened.");
    broken.readyAfterMs = 100;
    broken.offline = true;
    rig.engine->scriptDsk(broken);
    QVERIFY(rig.prepareUnqueued(rig.ids[1]));
    rig.poll(100);

    QCOMPARE(rig.messages(), QStringList{broken.message});
    QCOMPARE(rig.dsk().dskState(), 3);
    QVERIFY(rig.dsk().isDskPlaying());
    QCOMPARE(rig.model.dskItemId(), rig.ids[0]);
    QVERIFY(rig.isLit());
    QVERIFY(rig.model.isItemOffline(rig.ids[1]));
    QVERIFY(!rig.model.isItemOffline(rig.ids[0]));
    QCOMPARE(rig.model.onAirItemId(), rig.ids[2]);
    QVERIFY(rig.controller->isOnAirPlaying());
    rig.poll(100);
    QCOMPARE(rig.dsk().dskState(), 3);
}

void TestProgramDsk::cueFailureWhileNothingShown()
{
    Rig rig;
    FakeDskOutcome broken;
    broken.result = 4;
    broken.message = QStringLiteral("No video stream.");
    broken.readyAfterMs = 100;
    rig.engine->scriptDsk(broken);
    rig.selection.select(rig.ids[0]);
    rig.press();
    rig.poll(100);

    QCOMPARE(rig.messages(), QStringList{broken.message});
    QVERIFY(!rig.isLit());
    QVERIFY(rig.isShownFailed(QStringLiteral("No video stream.")));
    QVERIFY(!rig.model.isItemOffline(rig.ids[0]));
    // Not queued any more: the next press prepares again.
    rig.poll(100);
    QCOMPARE(rig.model.dskItemId(), 0u);
    rig.press();
    QCOMPARE(rig.engine->dskCues().size(), 2);
    rig.poll();
    QCOMPARE(rig.dsk().dskState(), 3);
}

void TestProgramDsk::shownDeckErrorFails_data()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("decoder error") << false;
    QTest::newRow("file gone") << true;
}

void TestProgramDsk::shownDeckErrorFails()
{
    QFETCH(bool, offline);
    Rig rig(3);
    // The third clip uses the same file as the DSK clip.
    PlaylistItemRequest twin;
    twin.filePath = rig.model.item(rig.ids[0])->filePath;
    twin.mediaType = PlaylistMediaType::Video;
    const quint64 twinId = rig.model.addItems({twin}).value(0);
    QVERIFY(twinId != 0);
    FakeDskOutcome outcome;
    outcome.offline = offline;
    rig.engine->scriptDsk(outcome);
    rig.showDsk(rig.ids[0]);

    rig.engine->injectDskError(3, QStringLiteral("Internal data stream error."));
    rig.poll(100);
    QCOMPARE(rig.dsk().dskState(), 0);
    QCOMPARE(rig.model.dskItemId(), 0u);
    QVERIFY(!rig.isLit());
    QCOMPARE(rig.messages(), QStringList{QStringLiteral("Internal data stream error.")});
    QVERIFY(rig.isShownFailed(QStringLiteral("Internal data stream error.")));
    QCOMPARE(rig.model.isItemOffline(rig.ids[0]), offline);
    QCOMPARE(rig.model.isItemOffline(twinId), offline);
    QVERIFY(!rig.model.isItemOffline(rig.ids[1]));

    // The failure stays shown until the next preparation.
    rig.poll(100);
    QVERIFY(rig.isShownFailed(QStringLiteral("Internal data stream error.")));
}

void TestProgramDsk::pauseHoldsFadeAndPlayResumes()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.fadeIn = {true, 1000}; });
    rig.showDsk(rig.ids[0]);
    rig.fadeIn().setCurrentTime(300);

    rig.controller->pauseDsk();
    QVERIFY(!rig.dsk().isDskPlaying());
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Paused);
    QVERIFY(!rig.isDskPlayLit());
    rig.poll(2000);
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Paused);
    QCOMPARE(rig.dsk().dskPositionMs(), 0);

    rig.controller->playDsk();
    QVERIFY(rig.dsk().isDskPlaying());
    QCOMPARE(rig.fadeIn().state(), QAbstractAnimation::Running);
    QCOMPARE(rig.fadeIn().currentTime(), 300);  // resumed, not restarted
    QVERIFY(rig.isDskPlayLit());
}

void TestProgramDsk::timedStillRunsOnItsOwnClock()
{
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("logo.png"));
    QFile(path).open(QIODevice::WriteOnly);
    PlaylistItemRequest still;
    still.filePath = path;
    still.mediaType = PlaylistMediaType::StillImage;
    still.settings.startMode = PlaylistStartMode::Play;
    still.settings.endMode = PlaylistEndMode::Pause;
    still.settings.outPointMs = 100;
    const quint64 id = rig.model.addItems({still}).value(0);
    QVERIFY(id != 0);
    FakeDskOutcome image;
    image.stillImage = true;
    rig.engine->scriptDsk(image);
    rig.showDsk(id);
    QCOMPARE(rig.stillClock().end, 100);
    QVERIFY(rig.isDskPlayLit());  // the clock runs; the fake deck shows a still

    // The deck's own end is not the still's end.
    plovis::test::LogCapture log;
    rig.engine->injectDskEnd();
    rig.poll();
    QVERIFY(!log.contains(QStringLiteral("AUTO DSK completion")));
    QVERIFY(rig.isDskPlayLit());

    // The poll runs the clock: at its Out point the End Mode Pause holds the still at its end,
    // and play starts it again.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("AUTO DSK completion")), 10000);
    QCOMPARE(rig.stillClock().position, 100);
    QVERIFY(!rig.stillClock().active);
    QVERIFY(!rig.isDskPlayLit());
    rig.controller->playDsk();
    QVERIFY(rig.isDskPlayLit());
    QCOMPARE(rig.stillClock().position, 0);
    QVERIFY(rig.stillClock().active);
    QCOMPARE(rig.dsk().dskState(), 3);
    QCOMPARE(rig.model.dskItemId(), id);
}

void TestProgramDsk::analysingClipStaysSelectableButIsRefused()
{
    Rig rig;
    const QString path = rig.dir.filePath(QStringLiteral("pending.mp4"));
    QFile(path).open(QIODevice::WriteOnly);
    const quint64 pending = rig.model.addPendingItem(path, rig.model.activePlaylistNumber());
    QVERIFY(pending != 0);
    QVERIFY(rig.model.isItemAnalyzing(pending));
    rig.selection.select(pending);
    QVERIFY(rig.canPress());

    rig.press();
    QVERIFY(rig.engine->dskCues().isEmpty());
    QVERIFY(rig.messages().isEmpty());
    QVERIFY(!rig.isLit());
}

void TestProgramDsk::invalidClipIsRefused_data()
{
    QTest::addColumn<bool>("select");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("offline clip") << true;
}

void TestProgramDsk::invalidClipIsRefused()
{
    QFETCH(bool, select);
    Rig rig;
    if (select) {
        rig.selection.select(rig.ids[0]);
        QVERIFY(rig.canPress());
        rig.model.markItemMediaOffline(rig.ids[0]);
        QVERIFY(rig.model.isItemOffline(rig.ids[0]));
    }
    rig.press();
    QCOMPARE(rig.messages(), QStringList{kSelectValid});
    QVERIFY(rig.engine->dskCues().isEmpty());
    QVERIFY(!rig.canPress());
}

void TestProgramDsk::requestCarriesOnlyWhatTheDskUses()
{
    Rig rig;
    rig.selection.select(rig.ids[0]);
    QVERIFY(rig.prepareUnqueued(rig.ids[0]));
    rig.poll();
    // Settings the DSK does not carry keep the prepared clip: the press shows it.
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.aspectMode = PlaylistAspectMode::Stretch; });
    QVERIFY(rig.model.setItemDisplayName(rig.ids[0], QStringLiteral("Logo")));
    rig.press();
    QCOMPARE(rig.dsk().dskState(), 3);
    QCOMPARE(rig.engine->dskCues().size(), 1);
}

PLOVIS_TEST_GUILESS_MAIN(TestProgramDsk)
#include "tst_programdsk.moc"
