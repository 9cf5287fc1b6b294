// The ON AIR panel as the playout controller's view, and the controller window's message centre
// as its centre: the controller on the fake engine runs End Modes, seeks, MULTI rows and the
// stall watchdog, and the real panel shows what it pushed (media loaded, the PLAY and PAUSE
// lights, the seek bar) while UserInfoCenter shows what it reported. The rules themselves are
// proven without widgets (tests/desktop/playout).

#include "playout/programplayoutcontroller.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/widgets/programpanel.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

constexpr qint64 kClipMs = 10000;

// Clips with Start Mode Play and End Mode Next, the panel and the centre, a controller on the
// fake engine.
struct Rig
{
    explicit Rig(int clipCount = 3)
    {
        QList<PlaylistItemRequest> requests;
        for (int i = 0; i < clipCount; ++i) {
            PlaylistItemRequest request;
            request.filePath = dir.filePath(QStringLiteral("clip%1.mp4").arg(i + 1));
            QFile file(request.filePath);
            file.open(QIODevice::WriteOnly);
            request.mediaType = PlaylistMediaType::Video;
            request.settings.startMode = PlaylistStartMode::Play;
            request.settings.endMode = PlaylistEndMode::Next;
            requests.append(request);
        }
        ids = model.addItems(requests);
        Q_ASSERT(ids.size() == clipCount);
        controller = std::make_unique<ProgramPlayoutController>(DualDeckBackend::createFake(engine), nullptr, &panel,
                                                                &selection, &model, &info, nullptr);
    }

    void poll(qint64 advanceMs = 0)
    {
        engine->advanceMs(advanceMs);
        controller->pollOnAir();
    }
    void edit(quint64 id, const std::function<void(PlaylistItemSettings&)>& change)
    {
        PlaylistItemSettings settings = model.item(id)->settings;
        change(settings);
        QVERIFY(model.setItemSettings(id, settings));
    }
    void takeOnAir(quint64 id)
    {
        selection.select(id);
        poll();
        QCOMPARE(model.cueState(), PlaylistCueState::Ready);
        controller->takeSelectedPlaylistItemOnAir();
        QCOMPARE(model.onAirItemId(), id);
    }
    // A message shown or waiting, by text ID or literal.
    bool told(const QString& textIdOrLiteral) const
    {
        QList<UserInfoMessage> messages = info.queuedMessages();
        messages.prepend(info.currentMessage());
        for (const UserInfoMessage& message : messages) {
            if (message.text.textId() == textIdOrLiteral.toUtf8() || message.text.literal() == textIdOrLiteral)
                return true;
        }
        return false;
    }
    bool lit(const char* buttonName) const
    {
        return panel.findChild<QPushButton*>(QString::fromLatin1(buttonName))->property("active").toBool();
    }

    QTemporaryDir dir;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    ModelPlayoutSelection selection{&model};
    UserInfoCenter info;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<ProgramPlayoutController> controller;
    QList<quint64> ids;
};

int programErrors(const QSignalSpy& messages)
{
    int count = 0;
    for (const QList<QVariant>& message : messages) {
        if (message.at(0).value<UserInfoSeverity>() == UserInfoSeverity::Error
            && message.at(1).toString() == QLatin1String("PROGRAM"))
            ++count;
    }
    return count;
}

} // namespace

class TestProgramPanelRules : public QObject
{
    Q_OBJECT

private slots:
    void endModeResultOnThePanel_data();
    void endModeResultOnThePanel();
    void seekBarShowsTheSeekClampedToOut();
    void seekBarHoldsTheSeekWhileTheDeckCatchesUp();
    void multiRowPlayLightFollowsTheRowClock_data();
    void multiRowPlayLightFollowsTheRowClock();
    void backendErrorsReachTheCentre_data();
    void backendErrorsReachTheCentre();
    void stallShownOnceHoweverLongItLasts();
    void healthyPlayoutShowsNothing();
};

// A clip that goes OFF AIR leaves the panel empty; one held by Pause or completed by a failed End
// Mode stays loaded, its PLAY light as the controller plays, and the failure is told.
void TestProgramPanelRules::endModeResultOnThePanel_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<bool>("othersOffline");
    QTest::addColumn<bool>("targetFails");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("told");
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
    QFETCH(QString, told);
    Rig rig;
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) { s.endMode = endMode; });
    rig.takeOnAir(rig.ids[0]);
    QVERIFY(rig.panel.hasMedia());
    QVERIFY(rig.panel.isPlayActive());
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
    QCOMPARE(rig.panel.hasMedia(), loaded);
    QCOMPARE(rig.panel.isPlayActive(), loaded && rig.controller->isOnAirPlaying());
    QCOMPARE(rig.lit("programPlayButton"), rig.panel.isPlayActive());
    if (endMode == PlaylistEndMode::Pause)
        QVERIFY(rig.lit("programPauseButton"));
    if (!told.isEmpty())
        QVERIFY2(rig.told(told), qPrintable(told));
}

void TestProgramPanelRules::seekBarShowsTheSeekClampedToOut()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.outPointMs = 5000;
        s.startMode = PlaylistStartMode::Pause;
    });
    rig.takeOnAir(rig.ids[0]);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(8000)).status, Status::Invoked);
    rig.poll();
    QCOMPARE(rig.engine->seeks().last(), 5000);
    QCOMPARE(rig.panel.seekBarPositionMs(), 5000);
}

// The seek bar keeps the commanded position for at most 20 polls, or until the deck reports a
// position within 1000 ms of it.
void TestProgramPanelRules::seekBarHoldsTheSeekWhileTheDeckCatchesUp()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.startMode = PlaylistStartMode::Pause; });
    rig.takeOnAir(rig.ids[0]);
    rig.engine->setSeekLagMs(60000);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(8000)).status, Status::Invoked);
    rig.poll();
    for (int poll = 0; poll < 19; ++poll) {
        QCOMPARE(rig.panel.seekBarPositionMs(), 8000);
        rig.poll();
    }
    QCOMPARE(rig.panel.seekBarPositionMs(), 0);

    rig.engine->setSeekLagMs(150);
    QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(6000)).status, Status::Invoked);
    rig.poll();
    QCOMPARE(rig.panel.seekBarPositionMs(), 6000);
    rig.poll(200);
    QCOMPARE(rig.panel.seekBarPositionMs(), 6000);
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
    QVERIFY(rig.panel.hasMedia());
    QCOMPARE(rig.panel.isPlayActive(), !paused);
    QCOMPARE(rig.lit("programPauseButton"), paused);

    if (paused) {
        rig.controller->playOnAir();
        QVERIFY(rig.panel.isPlayActive());
    }
    rig.controller->pauseOnAir();
    QVERIFY(!rig.panel.isPlayActive());
    QVERIFY(rig.lit("programPauseButton"));
    rig.controller->playOnAir();
    QVERIFY(rig.panel.isPlayActive());
    QVERIFY(!rig.lit("programPauseButton"));
    QVERIFY(!rig.controller->playoutBackend().isOnAirPlaying());
}

void TestProgramPanelRules::backendErrorsReachTheCentre_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("a playback error holds the deck") << false << QStringLiteral("program.error.gstreamer_playback")
                                                     << true;
    QTest::newRow("a vanished file goes OFF AIR") << true << QStringLiteral("MEDIA OFFLINE\nfilesrc: No such file")
                                                  << false;
}

void TestProgramPanelRules::backendErrorsReachTheCentre()
{
    QFETCH(bool, offline);
    QFETCH(QString, told);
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
    QVERIFY2(rig.told(told), qPrintable(told));
    rig.poll();  // the poll after the error shows the held deck
    QCOMPARE(rig.panel.hasMedia(), loaded);
    QVERIFY(!rig.panel.isPlayActive());
}

// Frames stop arriving while a video plays: one message however long it lasts.
void TestProgramPanelRules::stallShownOnceHoweverLongItLasts()
{
    Rig rig(2);
    QSignalSpy messages(&rig.info, &UserInfoCenter::messageChanged);
    rig.takeOnAir(rig.ids[0]);
    rig.poll(3000);
    FakeDualDeckEngine::RenderTiming frozen;
    frozen.renderAgeMs = 20;
    frozen.deckFrameAgeMs = 2000;
    frozen.deckFrameIntervalMs = 40;
    rig.engine->setRenderTiming(frozen);
    for (int poll = 0; poll < 6000; ++poll)
        rig.poll();
    QVERIFY(rig.controller->isProgramStalled());
    QCOMPARE(programErrors(messages), 1);
}

void TestProgramPanelRules::healthyPlayoutShowsNothing()
{
    Rig rig(2);
    QSignalSpy messages(&rig.info, &UserInfoCenter::messageChanged);
    rig.takeOnAir(rig.ids[0]);
    for (int poll = 0; poll < 600; ++poll)
        rig.poll(1000);
    rig.takeOnAir(rig.ids[1]);
    rig.poll(5000);
    QVERIFY(rig.info.currentMessage().text.isEmpty());
    QCOMPARE(programErrors(messages), 0);
}

PLOVIS_TEST_MAIN(TestProgramPanelRules)
#include "tst_programpanelrules.moc"
