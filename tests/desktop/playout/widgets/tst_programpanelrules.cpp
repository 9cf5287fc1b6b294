// The ON AIR panel as the playout controller's view, and the controller window's message centre
// as its centre: the controller on the fake engine runs End Modes, seeks and MULTI rows, and the
// real panel shows what it pushed (media loaded, the PLAY and PAUSE lights, the seek bar) while
// UserInfoCenter shows what it reported. The rules themselves are proven without widgets
// (tests/desktop/playout).

#include "playout/programplayoutcontroller.h"

#include "app/widgets/userinfocenter.h"
#include "playout/widgets/programpanel.h"
#include "support/programplayoutrig.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

constexpr qint64 kClipMs = 10000;

using Rig = ProgramPlayoutRig<ProgramPanel, UserInfoCenter>;

// A message shown or waiting, by text ID or literal.
bool told(const UserInfoCenter& info, const QString& textIdOrLiteral)
{
    QList<UserInfoMessage> messages = info.queuedMessages();
    messages.prepend(info.currentMessage());
    for (const UserInfoMessage& message : messages) {
        if (message.text.textId() == textIdOrLiteral.toUtf8() || message.text.literal() == textIdOrLiteral)
            return true;
    }
    return false;
}

bool lit(const ProgramPanel& panel, const char* buttonName)
{
    return panel.findChild<QPushButton*>(QString::fromLatin1(buttonName))->property("active").toBool();
}

} // namespace

class TestProgramPanelRules : public QObject
{
    Q_OBJECT

private slots:
    void endModeResultOnThePanel_data();
    void endModeResultOnThePanel();
    void seekBarShowsTheLandedSeek();
    void multiRowPlayLightFollowsTheRowClock_data();
    void multiRowPlayLightFollowsTheRowClock();
    void backendErrorsReachTheCentre_data();
    void backendErrorsReachTheCentre();
};

// A clip that goes OFF AIR leaves the panel empty; one held by Pause or completed by a failed End
// Mode stays loaded, its PLAY light as the controller plays, and the failure is told.
void TestProgramPanelRules::endModeResultOnThePanel_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<bool>("othersOffline");
    QTest::addColumn<bool>("targetFails");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    QTest::newRow("Stop goes OFF AIR") << PlaylistEndMode::Stop << false << false << false << QString();
    QTest::newRow("Pause holds") << PlaylistEndMode::Pause << false << false << true << QString();
    QTest::newRow("Next without an eligible clip")
        << PlaylistEndMode::Next << true << false << true << QStringLiteral("program.warning.end_next_failed");
    QTest::newRow("Next to a clip that fails to prepare")
        << PlaylistEndMode::Next << false << true << true << QStringLiteral("program.warning.end_next_failed");
    QTest::newRow("GOTO without a destination")
        << PlaylistEndMode::Goto << false << false << true << QStringLiteral("Could not execute End Mode \"GOTO\".");
}

void TestProgramPanelRules::endModeResultOnThePanel()
{
    QFETCH(PlaylistEndMode, endMode);
    QFETCH(bool, othersOffline);
    QFETCH(bool, targetFails);
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    Rig rig;
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) { s.endMode = endMode; });
    rig.takeOnAir(rig.ids[0]);
    QVERIFY(rig.view->hasMedia());
    QVERIFY(rig.view->isPlayActive());
    if (othersOffline) {
        for (const quint64 id : rig.ids)
            rig.model.markItemMediaOffline(id);
    }
    if (targetFails) {
        FakeCueOutcome broken;
        broken.result = DeckCueState::Failed;
        broken.message = QStringLiteral("qtdemux: no known streams");
        rig.engine->scriptCue(broken);
    }

    rig.poll(kClipMs - 500);
    rig.poll(500);
    rig.poll();
    QCOMPARE(rig.model.onAirItemId(), loaded ? rig.ids[0] : 0u);
    QCOMPARE(rig.view->hasMedia(), loaded);
    QCOMPARE(rig.view->isPlayActive(), loaded && rig.controller->isOnAirPlaying());
    QCOMPARE(lit(*rig.view, "programPlayButton"), rig.view->isPlayActive());
    if (endMode == PlaylistEndMode::Pause)
        QVERIFY(lit(*rig.view, "programPauseButton"));
    if (!message.isEmpty())
        QVERIFY2(told(rig.centre, message), qPrintable(message));
}

// A seek past the Out point lands on it: the seek bar shows the landed position while the slow
// deck catches up, for at most 20 polls, then the deck's own.
void TestProgramPanelRules::seekBarShowsTheLandedSeek()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.outPointMs = 5000;
        s.startMode = PlaylistStartMode::Pause;
    });
    rig.takeOnAir(rig.ids[0]);
    rig.engine->setSeekLagMs(60000);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(8000)).status, Status::Invoked);
    int heldPolls = 0;
    do {
        rig.poll();
    } while (rig.view->seekBarPositionMs() == 5000 && ++heldPolls < 30);
    QCOMPARE(rig.engine->seeks().last(), 5000);
    QCOMPARE(heldPolls, 19);
    QCOMPARE(rig.view->seekBarPositionMs(), 0);
}

// A MULTI row waiting out its start delay runs on its own clock while the deck stands still: PLAY
// is lit while that clock runs (from the TAKE, or from PLAY with Start Mode Pause), PAUSE while it
// stands.
void TestProgramPanelRules::multiRowPlayLightFollowsTheRowClock_data()
{
    QTest::addColumn<PlaylistStartMode>("startMode");
    QTest::newRow("Start Mode Play") << PlaylistStartMode::Play;
    QTest::newRow("Start Mode Pause") << PlaylistStartMode::Pause;
}

void TestProgramPanelRules::multiRowPlayLightFollowsTheRowClock()
{
    QFETCH(PlaylistStartMode, startMode);
    const bool paused = startMode == PlaylistStartMode::Pause;
    Rig rig(1);
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) {
        s.startMode = startMode;
        s.endMode = PlaylistEndMode::Stop;
    });
    plovis::RowTimeline timeline;
    timeline.hasExtraClips = true;
    timeline.columns[0].present = timeline.columns[1].present = true;
    timeline.columns[0].lengthMs = 300;
    timeline.columns[0].rowStartMs = 30000;
    timeline.columns[0].startPaused = paused;
    timeline.columns[1].lengthMs = timeline.rowLengthMs = 60000;
    timeline.longestColumn = 1;
    rig.controller->setRowTimelineProvider([&](quint64) { return timeline; });
    FakeCueOutcome cue;
    cue.durationMs = 300;
    rig.engine->scriptCue(cue);
    rig.takeOnAir(rig.ids[0]);
    rig.poll();
    QVERIFY(rig.controller->multiRowState().active);
    QCOMPARE(rig.controller->multiRowState().phase, 0);
    QVERIFY(!rig.controller->playoutBackend().isOnAirPlaying());
    QVERIFY(rig.view->hasMedia());
    QCOMPARE(rig.view->isPlayActive(), !paused);
    QCOMPARE(lit(*rig.view, "programPauseButton"), paused);

    if (paused) {
        rig.controller->playOnAir();
        QVERIFY(rig.view->isPlayActive());
    }
    rig.controller->pauseOnAir();
    QVERIFY(!rig.view->isPlayActive());
    QVERIFY(lit(*rig.view, "programPauseButton"));
    rig.controller->playOnAir();
    QVERIFY(rig.view->isPlayActive());
    QVERIFY(!lit(*rig.view, "programPauseButton"));
    QVERIFY(!rig.controller->playoutBackend().isOnAirPlaying());
}

void TestProgramPanelRules::backendErrorsReachTheCentre_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a playback error holds the deck") << false << QStringLiteral("program.error.gstreamer_playback")
                                                     << true;
    QTest::newRow("a vanished file goes OFF AIR") << true << QStringLiteral("MEDIA OFFLINE\nfilesrc: No such file")
                                                  << false;
}

void TestProgramPanelRules::backendErrorsReachTheCentre()
{
    QFETCH(bool, offline);
    QFETCH(QString, message);
    QFETCH(bool, loaded);
    Rig rig;
    if (offline) {
        FakeCueOutcome vanished;
        vanished.offline = true;
        rig.engine->scriptCue(vanished);
    }
    rig.takeOnAir(rig.ids[0]);
    rig.engine->injectError(offline ? QStringLiteral("filesrc: No such file") : QStringLiteral("h264parse: broken"));
    rig.poll();
    QVERIFY2(told(rig.centre, message), qPrintable(message));
    rig.poll();  // the poll after the error shows the held deck
    QCOMPARE(rig.view->hasMedia(), loaded);
    QVERIFY(!rig.view->isPlayActive());
}

PLOVIS_TEST_MAIN(TestProgramPanelRules)
#include "tst_programpanelrules.moc"
