// The follower's step status and the takeover readiness: the reason bits, the 800 ms ON AIR
// grace and the 700 ms debounce of a lost readiness, on a clock the test moves.

#include "coordinatorrig.h"

#include "sync/takeoverreadiness.h"

#include <QSignalSpy>
#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

class TestTakeoverReadiness : public QObject
{
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
    void reasonNames();
    void readinessDebounce_data();
    void readinessDebounce();
    void alternatingVerdictsNeverSettle();
    void followerBehindAPlayingLeader();
    void followerReceivingFiles();
    void bothOffAirIsInStep();
    void leaderSwitcherUnusableMakesTheFollowerNotReady();
    void followerRatesItself_data();
    void followerRatesItself();
    void unchangedStatusEmitsNothing();
    void stopClearsTheReadiness();
};

void TestTakeoverReadiness::reasons_data()
{
    QTest::addColumn<ReadinessInput>("input");
    QTest::addColumn<quint32>("expected");

    ReadinessInput up;
    up.linkUp = true;
    up.statusValid = true;
    QTest::newRow("all well") << up << quint32(0);

    ReadinessInput input = up;
    input.linkUp = false;
    input.project = false;
    input.follower.demoted = true;
    QTest::newRow("link down: peer alone") << input << quint32(ReadinessPeer);
    input = up;
    input.statusValid = false;
    input.media = 3;
    QTest::newRow("nothing rated: peer alone") << input << quint32(ReadinessPeer);

    input = up;
    input.project = false;
    input.media = 2;
    QTest::newRow("project and media") << input << quint32(ReadinessProject | ReadinessMedia);
    input = up;
    input.media = -1;
    QTest::newRow("negative media is none") << input << quint32(0);
    input = up;
    input.standby = false;
    QTest::newRow("standby") << input << quint32(ReadinessStandby);
    input = up;
    input.onAirOk = false;
    QTest::newRow("on-air") << input << quint32(ReadinessOnAir);
    input = up;
    input.follower.switcher = false;
    QTest::newRow("follower switcher") << input << quint32(ReadinessSwitcher);
    input = up;
    input.leader.switcher = false;
    QTest::newRow("leader switcher") << input << quint32(ReadinessSwitcher);
    input = up;
    input.follower.switcher = true;
    input.leader.switcher = true;
    QTest::newRow("switchers usable") << input << quint32(0);
    input = up;
    input.follower.render = false;
    QTest::newRow("render false") << input << quint32(ReadinessRender);
    input = up;
    input.follower.stall = true;
    QTest::newRow("stall true") << input << quint32(ReadinessRender);
    input = up;
    input.leader.render = false;
    input.leader.stall = true;
    input.leader.audio = false;
    input.leader.demoted = true;
    QTest::newRow("leader's own faults do not count") << input << quint32(0);
    input = up;
    input.follower.audio = false;
    QTest::newRow("audio") << input << quint32(ReadinessAudio);
    input = up;
    input.follower.demoted = true;
    QTest::newRow("demoted") << input << quint32(ReadinessDemoted);
    input = up;
    input.follower.demoted = false;
    input.follower.render = true;
    input.follower.stall = false;
    input.follower.audio = true;
    QTest::newRow("flags present and fine") << input << quint32(0);
}

void TestTakeoverReadiness::reasons()
{
    QFETCH(ReadinessInput, input);
    QFETCH(quint32, expected);
    QCOMPARE(readinessReasons(input), expected);
}

void TestTakeoverReadiness::reasonNames()
{
    QCOMPARE(readinessReasonNames(0), QStringList());
    QCOMPARE(readinessReasonNames(0x1ff), (QStringList{"peer", "project", "media", "standby", "on-air", "switcher",
                                                       "render", "audio", "demoted"}));
    QCOMPARE(readinessReasonNames(ReadinessMedia | ReadinessProject), (QStringList{"project", "media"}));
    QCOMPARE(readinessReasonNames(0x200), QStringList());
}

void TestTakeoverReadiness::readinessDebounce_data()
{
    QTest::addColumn<TakeoverReadiness>("from");
    QTest::addColumn<TakeoverReadiness>("to");
    QTest::addColumn<bool>("debounced");

    const TakeoverReadiness unknown;
    const TakeoverReadiness ok{true, 0};
    const TakeoverReadiness project{true, ReadinessProject};
    const TakeoverReadiness peer{true, ReadinessPeer};
    QTest::newRow("OK to not ready waits") << ok << project << true;
    QTest::newRow("not ready to another not ready waits") << project << TakeoverReadiness{true, ReadinessMedia} << true;
    QTest::newRow("not ready to OK at once") << project << ok << false;
    QTest::newRow("loss of the peer at once") << ok << peer << false;
    QTest::newRow("first verdict at once") << unknown << project << false;
}

void TestTakeoverReadiness::readinessDebounce()
{
    QFETCH(TakeoverReadiness, from);
    QFETCH(TakeoverReadiness, to);
    QFETCH(bool, debounced);

    CoordinatorRig rig;
    rig.primaryLeading();
    rig.c().stop();
    rig.c().start(SyncRole::Primary);
    rig.peerHello();
    if (from.known)
        rig.c().setReadiness(from);
    QCOMPARE(rig.c().takeoverReadiness(), from);
    QSignalSpy changes(&rig.c(), &SyncCoordinator::readinessChanged);

    rig.c().setReadiness(to);
    if (!debounced) {
        QCOMPARE(rig.c().takeoverReadiness(), to);
        QCOMPARE(changes.count(), 1);
        return;
    }
    QCOMPARE(rig.c().takeoverReadiness(), from);
    rig.clockMs += 699;
    rig.c().setReadiness(to);
    QCOMPARE(rig.c().takeoverReadiness(), from);
    QCOMPARE(changes.count(), 0);
    rig.clockMs += 1;
    rig.c().setReadiness(to);
    QCOMPARE(rig.c().takeoverReadiness(), to);
    QCOMPARE(changes.count(), 1);
}

void TestTakeoverReadiness::alternatingVerdictsNeverSettle()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.c().setReadiness({true, 0});
    for (int i = 0; i < 30; ++i) {
        rig.clockMs += 100;
        rig.c().setReadiness({true, i % 2 ? ReadinessProject : ReadinessProject | ReadinessMedia});
    }
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));
}

// The leader rates a follower 250 ms behind: not in step at once, the warning after 800 ms, the
// reason on-air after 800 ms plus 700 ms more of the same verdict.
void TestTakeoverReadiness::followerBehindAPlayingLeader()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.host.state.item = 42;
    rig.host.state.play = true;
    rig.host.state.pos = 10000;
    SyncPlayState follower = rig.host.state;
    follower.rev = rig.c().sentProjectRevision();
    follower.pos = 9750;

    const qint64 t0 = rig.clockMs;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QVERIFY(rig.c().currentFollowerStatus().valid);
    QVERIFY(!rig.c().currentFollowerStatus().onAir);
    QVERIFY(rig.c().currentFollowerStatus().hasOffset);
    QCOMPARE(rig.c().currentFollowerStatus().offsetMs, qint64(-250));
    QVERIFY(!rig.c().isFollowerOutOfStep());
    // The first verdict shows at once: ready (the grace has not run out).
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));

    const auto beatAt = [&](qint64 at) {
        rig.clockMs = at;
        rig.c().evaluateFollower(follower, at);
    };
    beatAt(t0 + 799);
    QVERIFY(!rig.c().isFollowerOutOfStep());
    QTest::ignoreMessage(QtInfoMsg,
                         "SYNC ON AIR while the follower is NOT in step project= true media= 0 standby= true onAir= false");
    beatAt(t0 + 800);
    QVERIFY(rig.c().isFollowerOutOfStep());
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));  // on-air seen, 700 ms to go
    beatAt(t0 + 1499);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));
    QTest::ignoreMessage(QtInfoMsg, "SYNC takeover readiness: NOT READY on-air");
    beatAt(t0 + 1500);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, ReadinessOnAir}));

    // In step again: the warning clears and OK shows at once.
    follower.pos = 10000;
    QTest::ignoreMessage(QtInfoMsg, "SYNC follower in step again project= true media= 0 standby= true onAir= true");
    QTest::ignoreMessage(QtInfoMsg, "SYNC takeover readiness: OK");
    beatAt(t0 + 1600);
    QVERIFY(!rig.c().isFollowerOutOfStep());
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));
}

void TestTakeoverReadiness::followerReceivingFiles()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.host.state.item = 42;
    SyncPlayState follower = rig.host.state;
    follower.rev = rig.c().sentProjectRevision();
    follower.xfer = 2;
    follower.xferPct = 40;
    rig.c().setReadiness({true, 0});
    const qint64 t0 = rig.clockMs;
    rig.c().evaluateFollower(follower, t0);
    QCOMPARE(rig.c().currentFollowerStatus().media, 2);
    QCOMPARE(rig.c().currentFollowerStatus().xferPct, 40);
    QCOMPARE(rig.c().currentFollowerStatus().onAir, true);
    // The media reason needs no ON AIR grace, only the 700 ms of the same verdict.
    rig.clockMs = t0 + 699;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));
    QVERIFY(!rig.c().isFollowerOutOfStep());
    rig.clockMs = t0 + 700;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, ReadinessMedia}));
    // The leader is ON AIR: the out-of-step warning after 800 ms.
    rig.clockMs = t0 + 800;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QVERIFY(rig.c().isFollowerOutOfStep());
}

void TestTakeoverReadiness::bothOffAirIsInStep()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    SyncPlayState follower;
    follower.rev = rig.c().sentProjectRevision();
    follower.pos = 5;  // no position check without a clip ON AIR
    for (int i = 0; i < 20; ++i) {
        rig.clockMs += 100;
        rig.c().evaluateFollower(follower, rig.clockMs);
    }
    QVERIFY(rig.c().currentFollowerStatus().onAir);
    QVERIFY(!rig.c().currentFollowerStatus().hasOffset);
    QVERIFY(!rig.c().isFollowerOutOfStep());
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, 0}));

    // A project revision the follower has not applied yet.
    follower.rev = 0;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QVERIFY(!rig.c().currentFollowerStatus().project);
}

void TestTakeoverReadiness::leaderSwitcherUnusableMakesTheFollowerNotReady()
{
    CoordinatorRig rig;
    rig.secondaryFollowing();
    rig.deliver(CoordinatorRig::message("project", {{"rev", "3"}, {"doc", "{}"}}));
    QCOMPARE(rig.c().receivedProjectRevision(), quint64(3));
    SyncPlayState leader;
    leader.rev = 3;
    leader.switcher = false;
    rig.host.state.switcher = true;
    QJsonObject payload{{"mode", "leading"}, {"st", writeSyncStateJson(leader)}};
    rig.c().handleHeartbeat(payload, rig.clockMs);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, ReadinessSwitcher}));
}

void TestTakeoverReadiness::followerRatesItself_data()
{
    QTest::addColumn<SyncPlayState>("leader");
    QTest::addColumn<SyncPlayState>("local");
    QTest::addColumn<qint64>("drift");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<FollowerStatus>("expected");

    SyncPlayState leader;
    leader.item = 9;
    leader.pos = 1000;
    leader.play = true;
    leader.rev = 2;
    SyncPlayState local = leader;
    local.rev = 0;
    FollowerStatus status;
    status.valid = true;
    status.hasOffset = true;
    status.offsetMs = 150;
    QTest::newRow("150 ms ahead is in step") << leader << local << qint64(150) << false << status;
    status.onAir = false;
    status.offsetMs = -201;
    QTest::newRow("201 ms behind is not") << leader << local << qint64(-201) << false << status;
    status = FollowerStatus{};
    status.valid = true;
    status.onAir = false;
    QTest::newRow("timeline mismatch") << leader << local << qint64(0) << true << status;

    SyncPlayState selected = leader;
    selected.sel = 4;
    selected.cue = true;
    SyncPlayState localSelected = local;
    localSelected.sel = 4;
    localSelected.xfer = 1;
    localSelected.xferPct = 7;
    status = FollowerStatus{};
    status.valid = true;
    status.standby = false;
    status.media = 1;
    status.xferPct = 7;
    status.hasOffset = true;
    QTest::newRow("leader cue ready, follower not") << selected << localSelected << qint64(0) << false << status;
}

void TestTakeoverReadiness::followerRatesItself()
{
    QFETCH(SyncPlayState, leader);
    QFETCH(SyncPlayState, local);
    QFETCH(qint64, drift);
    QFETCH(bool, mismatch);
    QFETCH(FollowerStatus, expected);

    CoordinatorRig rig;
    rig.secondaryFollowing();
    rig.deliver(CoordinatorRig::message("project", {{"rev", "1"}, {"doc", "{}"}}));
    // Revision 1 applied, the leader is at 2.
    expected.project = false;
    rig.c().evaluateOwnStep(leader, local, drift, mismatch);
    QCOMPARE(rig.c().currentFollowerStatus(), expected);
    QVERIFY(!rig.c().isFollowerOutOfStep());
}

void TestTakeoverReadiness::unchangedStatusEmitsNothing()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    FollowerStatus status;
    status.valid = true;
    rig.c().setFollowerStatus(status, true);
    QSignalSpy spy(&rig.c(), &SyncCoordinator::statusChanged);
    rig.c().setFollowerStatus(status, true);
    QCOMPARE(spy.count(), 0);
}

void TestTakeoverReadiness::stopClearsTheReadiness()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.c().setReadiness({true, ReadinessMedia});
    QSignalSpy spy(&rig.c(), &SyncCoordinator::readinessChanged);
    rig.c().stop();
    QCOMPARE(rig.c().takeoverReadiness(), TakeoverReadiness());
    QCOMPARE(spy.count(), 1);
    // After a start without a link the peer reason shows at once.
    rig.link.connected = false;
    rig.c().start(SyncRole::Primary);
    QCOMPARE(rig.c().takeoverReadiness(), (TakeoverReadiness{true, ReadinessPeer}));
}

QTEST_GUILESS_MAIN(TestTakeoverReadiness)
#include "tst_takeoverreadiness.moc"
