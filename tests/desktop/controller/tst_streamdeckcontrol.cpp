// The main controller's Stream Deck callbacks on a real ON AIR panel: dial steps of 1.0 dB, or
// 3.0 dB below -20.0 dB, as the panel's Adjust actions with the source "STREAMDECK"; dial
// pushes as its Reset actions; dials without a panel or with other ids, and everything once the
// shutdown has begun, do nothing; the state is the default record without the playlist panel.
#include "controller/streamdeckcontrol.h"

#include "edit/widgets/editpanel.h"
#include "operations/controlleroperations.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckdevice.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QtTest>

using Action = ControllerOperations::Action;

// The slots are only declared here, as their bodies need the Rig defined below. A `_data` slot
// feeds the test of the same name, so the two must be renamed together.
class TestStreamDeckControl : public QObject
{
    Q_OBJECT

private slots:
    void dialSteps_data();
    void dialSteps();
    void dialPushResets_data();
    void dialPushResets();
    void nothingOnceTheShutdownBegan();
    void stateWithoutThePlaylistPanel();
};

namespace {

// A real panel and control wired without playlist or EDIT panel. Member order matters: `panel` is
// built from `operations`, and `control` from all the members before it, so it comes last and is
// destroyed first.
struct Rig
{
    Rig()
        : panel(new ProgramPanel(nullptr, &operations))
        , control(StreamDeckControl::Services{&operations, &model, panel.data(), nullptr, nullptr, {},
                                              [this] { return shuttingDown; }},
                  nullptr)
    {
    }
    // The panel has no parent, so it is deleted here. The destructor body runs before the members
    // are destroyed, so `operations`, which the panel was given, is still alive.
    ~Rig() { delete panel.data(); }

    ControllerOperations operations;
    PlaylistModel model;
    QPointer<ProgramPanel> panel;
    // Read through the lambda on each call, so a test can begin the shutdown at any point.
    bool shuttingDown = false;
    StreamDeckControl control;
};

} // namespace

void TestStreamDeckControl::dialSteps_data()
{
    // Levels are whole tenths of a decibel: -210 is -21.0 dB, a fine step is 10 and a coarse one
    // 30.
    QTest::addColumn<QString>("dial");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("to");
    // Below -200 the step is coarse: -210 + 30 = -180.
    QTest::newRow("item up from -21.0 dB") << "ItemVolume" << -210 << 1 << -180;
    // The limit itself still takes the fine step: -200 + 10 = -190.
    QTest::newRow("item up from -20.0 dB") << "ItemVolume" << -200 << 1 << -190;
    QTest::newRow("master two down from 0 dB") << "MasterVolume" << 0 << -2 << -20;
    // Three coarse steps: -300 - 3 * 30 = -390.
    QTest::newRow("master three down from -30.0 dB") << "MasterVolume" << -300 << -3 << -390;
    QTest::newRow("no steps") << "MasterVolume" << -100 << 0 << -100;
    // This row and the next watch the master fader, which must stay where it was set.
    QTest::newRow("EDIT without its panel") << "EditVolume" << -100 << 1 << -100;
    QTest::newRow("another id") << "None" << -100 << 1 << -100;
}

void TestStreamDeckControl::dialSteps()
{
    QFETCH(QString, dial);
    QFETCH(int, from);
    QFETCH(int, steps);
    Rig rig;
    const bool item = dial == QLatin1String("ItemVolume");
    QCOMPARE(int(rig.operations.executeValue(item ? Action::SetItemVolume : Action::SetMasterVolume, from).status),
             int(ControllerOperations::Status::Invoked));
    // Starts after the level has been set, so the log lines of the setup cannot satisfy the check
    // below.
    plovis::test::LogCapture log;
    rig.control.stepStreamDeckVolume(dial, steps);
    QTEST(item ? rig.panel->itemFaderValue() : rig.panel->masterFaderValue(), "to");
    QFETCH(int, to);
    // Rows that leave the fader in place are not checked for a log line.
    if (to != from)
        QVERIFY(log.contains(QStringLiteral(" source=STREAMDECK ")));
}

void TestStreamDeckControl::dialPushResets_data()
{
    QTest::addColumn<QString>("dial");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("master");
    // A reset brings its own fader to 0 and leaves the other at -300.
    QTest::newRow("item") << "ItemVolume" << 0 << -300;
    QTest::newRow("master") << "MasterVolume" << -300 << 0;
    QTest::newRow("another id") << "Nothing" << -300 << -300;
}

void TestStreamDeckControl::dialPushResets()
{
    QFETCH(QString, dial);
    Rig rig;
    rig.operations.executeValue(Action::SetItemVolume, -300);
    rig.operations.executeValue(Action::SetMasterVolume, -300);
    rig.control.resetStreamDeckVolume(dial);
    QTEST(rig.panel->itemFaderValue(), "item");
    QTEST(rig.panel->masterFaderValue(), "master");
}

void TestStreamDeckControl::nothingOnceTheShutdownBegan()
{
    Rig rig;
    rig.operations.executeValue(Action::SetMasterVolume, -300);
    // Set only after the level, so that -300 is really in place. Two steps would give -300 + 2 *
    // 30 = -240 and a reset 0, so either one getting through would show.
    rig.shuttingDown = true;
    plovis::test::LogCapture log;
    rig.control.stepStreamDeckVolume(QStringLiteral("MasterVolume"), 2);
    rig.control.resetStreamDeckVolume(QStringLiteral("MasterVolume"));
    rig.control.triggerStreamDeckAction(QStringLiteral("TakeOnAir"));
    QCOMPARE(rig.panel->masterFaderValue(), -300);
    // Stricter than the fader check: the calls must not even reach the operations as requests.
    QVERIFY(log.matching(QStringLiteral("OP request")).isEmpty());
    const plovis::streamDeck::DeckState state = rig.control.buildStreamDeckState();
    QCOMPARE(state.remainingMs, -1);
    QCOMPARE(state.masterVolume, 0);
}

void TestStreamDeckControl::stateWithoutThePlaylistPanel()
{
    Rig rig;
    // Moves the fader away from 0, so that the default record's 0 cannot be mistaken for the
    // panel's value.
    rig.operations.executeValue(Action::SetMasterVolume, -300);
    const plovis::streamDeck::DeckState state = rig.control.buildStreamDeckState();
    QVERIFY(!state.onAir);
    QCOMPARE(state.masterVolume, 0); // the default record, not the panel's fader
    QCOMPARE(state.remainingMs, -1);
    QVERIFY(state.standbyName.isEmpty());
    // The controller exists from construction on, but it is not enabled.
    QVERIFY(rig.control.controller());
    QVERIFY(!rig.control.controller()->status().enabled);
}

PLOVIS_TEST_MAIN(TestStreamDeckControl)
#include "tst_streamdeckcontrol.moc"
