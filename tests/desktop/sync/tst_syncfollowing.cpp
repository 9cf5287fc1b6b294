// The follower's side of the heartbeat on a fake host and link: when it corrects its playout
// (tolerances, settling, back-off, the learned seek lead), the project requests, the standby
// clip, the leader health check with each reason not to take over, the recovering primary's
// "ready", and peer numbers that must not do anything unsafe.

#include "coordinatorrig.h"
#include "support/logcapture.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

SyncPlayState playingClip(qint64 pos, quint64 item = 42)
{
    SyncPlayState s;
    s.item = item;
    s.pos = pos;
    s.play = true;
    s.rev = 1;
    return s;
}

QJsonObject payloadOf(const SyncPlayState& leader, const char* mode = "leading")
{
    return QJsonObject{{"mode", mode}, {"tookOver", false}, {"st", writeSyncStateJson(leader)}};
}

// A following secondary that holds the leader's project revision 1.
void following(CoordinatorRig& rig)
{
    rig.secondaryFollowing();
    rig.deliver(CoordinatorRig::message("project", {{"rev", "1"}, {"doc", "{}"}}));
    rig.clearRecords();
}

// One leader heartbeat produced now (no travel), the clock then moves on 100 ms.
void beat(CoordinatorRig& rig, const SyncPlayState& leader, const char* mode = "leading")
{
    rig.c().handleHeartbeat(payloadOf(leader, mode), rig.clockMs);
    rig.clockMs += 100;
}

int corrections(const CoordinatorRig& rig)
{
    return int(rig.host.followed.size());
}

// A leader that keeps playing; its own state and the follower's offset from it are set per beat.
struct PlayingLeader
{
    CoordinatorRig& rig;
    qint64 pos = 10000;
    void beats(int count, qint64 followerOffsetMs)
    {
        for (int i = 0; i < count; ++i) {
            rig.host.state = playingClip(pos + followerOffsetMs);
            beat(rig, playingClip(pos));
            pos += 100;
        }
    }
};

} // namespace

class TestSyncFollowing : public QObject
{
    Q_OBJECT

private slots:
    void withinTheToleranceIsNeverCorrected();
    void persistentDriftIsCorrectedOnceThenWaits();
    void pausedLeaderHasTheTighterTolerance();
    void differentClipIsCorrectedAfterSettling();
    void driftCorrectionsThatDoNotHoldBackOff();
    void seekLeadIsLearned();
    void seekLeadIgnoresAnAheadLanding();
    void seekLeadStopsAtItsCap();
    void seekLandingsUpTo1000MsAreMeasured_data();
    void seekLandingsUpTo1000MsAreMeasured();
    void lateSeeksAreLearnedWithinAFewCorrections_data();
    void lateSeeksAreLearnedWithinAFewCorrections();
    void aPictureStandingAfterItsStartIsReadOnceItRuns_data();
    void aPictureStandingAfterItsStartIsReadOnceItRuns();
    void aSeekIsMeasuredWhereItLanded();
    void projectIsAskedForWhileTheRevisionLags();
    void standbyFollowsTheLeader();
    void heartbeatWithoutStateCorrectsTowardsOffAir();
    void takeoverRefusals_data();
    void takeoverRefusals();
    void recoveringPrimarySaysReadyAfterASecondInStep();
    void hostilePeerNumbers_data();
    void hostilePeerNumbers();
    void hostileFollowerNumbersOnTheLeader();
};

void TestSyncFollowing::withinTheToleranceIsNeverCorrected()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(50, -100);
    QCOMPARE(corrections(rig), 0);
    QVERIFY(rig.c().currentFollowerStatus().onAir);
    QCOMPARE(rig.c().currentFollowerStatus().offsetMs, qint64(-100));
}

void TestSyncFollowing::persistentDriftIsCorrectedOnceThenWaits()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(2, -130);
    QCOMPARE(corrections(rig), 0);
    const qint64 firstAt = rig.clockMs;
    leader.beats(1, -130);
    QCOMPARE(corrections(rig), 1);
    const SyncPlayState target = rig.host.followed.first();
    QCOMPARE(target.item, quint64(42));
    QCOMPARE(target.pos, leader.pos - 100);  // where the leader was, lead 0
    QVERIFY(rig.c().msSinceLastCorrection() >= 0);

    // The drift stays: the next correction not before 1500 ms.
    while (rig.clockMs < firstAt + 1500)
        leader.beats(1, -130);
    QCOMPARE(corrections(rig), 1);
    QTest::ignoreMessage(QtInfoMsg, "SYNC drift correction did not hold; the next one waits 3000 ms");
    leader.beats(1, -130);
    QCOMPARE(corrections(rig), 2);
}

void TestSyncFollowing::pausedLeaderHasTheTighterTolerance()
{
    CoordinatorRig rig;
    following(rig);
    SyncPlayState paused = playingClip(5000);
    paused.play = false;
    rig.host.state = paused;
    rig.host.state.pos = 5035;
    for (int i = 0; i < 10; ++i)
        beat(rig, paused);
    QCOMPARE(corrections(rig), 0);
    rig.host.state.pos = 5050;
    beat(rig, paused);
    beat(rig, paused);
    QCOMPARE(corrections(rig), 0);
    beat(rig, paused);
    QCOMPARE(corrections(rig), 1);
    QCOMPARE(rig.host.followed.first().pos, qint64(5000));  // no lead while paused
}

void TestSyncFollowing::differentClipIsCorrectedAfterSettling()
{
    CoordinatorRig rig;
    following(rig);
    rig.host.state = playingClip(1000, 7);
    const qint64 start = rig.clockMs;
    while (rig.clockMs < start + 400)
        beat(rig, playingClip(1000));
    QCOMPARE(corrections(rig), 0);
    beat(rig, playingClip(1000));  // 400 ms of difference
    QCOMPARE(corrections(rig), 1);
    QCOMPARE(rig.host.followed.first().item, quint64(42));
    const qint64 correctedAt = rig.clockMs - 100;
    while (rig.clockMs < correctedAt + 1500)
        beat(rig, playingClip(1000));
    QCOMPARE(corrections(rig), 1);
    beat(rig, playingClip(1000));
    QCOMPARE(corrections(rig), 2);
}

void TestSyncFollowing::driftCorrectionsThatDoNotHoldBackOff()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    QList<qint64> at;
    QTest::ignoreMessage(QtInfoMsg, "SYNC drift correction did not hold; the next one waits 3000 ms");
    QTest::ignoreMessage(QtInfoMsg, "SYNC drift correction did not hold; the next one waits 6000 ms");
    QTest::ignoreMessage(QtInfoMsg, "SYNC drift correction did not hold; the next one waits 12000 ms");
    while (at.size() < 5) {
        const int before = corrections(rig);
        leader.beats(1, -130);
        if (corrections(rig) > before)
            at << rig.clockMs - 100;
    }
    QCOMPARE(at[1] - at[0], qint64(1500));
    QCOMPARE(at[2] - at[1], qint64(3000));
    QCOMPARE(at[3] - at[2], qint64(6000));
    QCOMPARE(at[4] - at[3], qint64(12000));

    // In step for long enough: the next correction resets the count and waits 1500 ms again.
    leader.beats(230, 0);
    leader.beats(1, -130);  // the picture's step back is a jump: no drift is read from it
    leader.beats(3, -130);
    const qint64 resetAt = rig.clockMs - 100;
    QCOMPARE(corrections(rig), 6);
    while (rig.clockMs < resetAt + 1500)
        leader.beats(1, -130);
    QTest::ignoreMessage(QtInfoMsg, "SYNC drift correction did not hold; the next one waits 3000 ms");
    leader.beats(1, -130);
    QCOMPARE(corrections(rig), 7);
}

void TestSyncFollowing::seekLeadIsLearned()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(3, -130);
    QCOMPARE(corrections(rig), 1);
    // The seek lands 80 ms behind: the lead becomes 80.
    leader.beats(9, -80);
    QTest::ignoreMessage(QtInfoMsg, "SYNC seek landed -80 ms off; lead now 80 ms");
    leader.beats(1, -80);
    // The next drift seek is aimed 80 ms ahead.
    for (int i = 0; i < 10 && corrections(rig) < 2; ++i)
        leader.beats(1, -130);
    QCOMPARE(corrections(rig), 2);
    QCOMPARE(rig.host.followed.last().pos, leader.pos - 100 + 80);
    // It lands 100 ms behind: half of that is added.
    leader.beats(9, -100);
    QTest::ignoreMessage(QtInfoMsg, "SYNC seek landed -100 ms off; lead now 130 ms");
    leader.beats(1, -100);
}

void TestSyncFollowing::seekLeadIgnoresAnAheadLanding()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(3, -130);
    leader.beats(9, 80);
    QTest::ignoreMessage(QtInfoMsg, "SYNC seek landed 80 ms off; lead now 0 ms");
    leader.beats(1, 80);
    // A landing 1000 ms or more off is not a measurement: the clip moved.
    CoordinatorRig far;
    following(far);
    PlayingLeader farLeader{far};
    farLeader.beats(3, -130);
    for (int i = 0; i < 20 && corrections(far) < 2; ++i)
        farLeader.beats(1, -1100);
    QCOMPARE(corrections(far), 2);
    QCOMPARE(far.host.followed.last().pos, farLeader.pos - 100);
}

// Every seek lands 900 ms behind: the lead grows by at most 400 ms a measurement and stops at
// 1000 ms, and each next seek is aimed that far ahead.
void TestSyncFollowing::seekLeadStopsAtItsCap()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(3, -130);
    QCOMPARE(corrections(rig), 1);
    for (const qint64 lead : {400, 800, 1000, 1000}) {
        leader.beats(9, -900);
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(QStringLiteral("SYNC seek landed -900 ms off; lead now %1 ms").arg(lead)));
        leader.beats(1, -900);
        const int before = corrections(rig);
        for (int i = 0; i < 400 && corrections(rig) == before; ++i)
            leader.beats(1, -900);
        QCOMPARE(corrections(rig), before + 1);
        QCOMPARE(rig.host.followed.last().pos, leader.pos - 100 + lead);
    }
}

// A seek that lands less than 1000 ms off is a measurement; one 1000 ms off is not (the clip
// moved), and the next seek is aimed at the leader's position.
void TestSyncFollowing::seekLandingsUpTo1000MsAreMeasured_data()
{
    QTest::addColumn<qint64>("landing");  // follower minus leader after the seek
    QTest::addColumn<qint64>("lead");     // the lead of the next seek
    QTest::newRow("999 ms behind") << qint64(-999) << qint64(400);
    QTest::newRow("1000 ms behind") << qint64(-1000) << qint64(0);
    QTest::newRow("999 ms ahead") << qint64(999) << qint64(0);
}

void TestSyncFollowing::seekLandingsUpTo1000MsAreMeasured()
{
    QFETCH(qint64, landing);
    QFETCH(qint64, lead);
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(3, -130);
    QCOMPARE(corrections(rig), 1);
    plovis::test::LogCapture log;
    for (int i = 0; i < 400 && corrections(rig) < 2; ++i)
        leader.beats(1, landing);
    QCOMPARE(corrections(rig), 2);
    QCOMPARE(rig.host.followed.last().pos, leader.pos - 100 + lead);
    const bool measured = log.contains(QStringLiteral("SYNC seek landed %1 ms off").arg(landing));
    QCOMPARE(measured, std::abs(landing) < 1000);
}

// A busy machine: every correction seek lands late by a scripted amount (the last one repeats).
// The follower starts 600 ms behind, as after a TAKE on a loaded machine; it must be in step
// within a few corrections and stay so, each measurement moving the lead by a bounded step.
void TestSyncFollowing::lateSeeksAreLearnedWithinAFewCorrections_data()
{
    QTest::addColumn<QList<qint64>>("lateness");
    QTest::newRow("every seek 560 ms late") << QList<qint64>{560};
    QTest::newRow("every seek 150 ms late") << QList<qint64>{150};
    QTest::newRow("one seek 900 ms late, then on time") << QList<qint64>{900, 0};
}

void TestSyncFollowing::lateSeeksAreLearnedWithinAFewCorrections()
{
    QFETCH(QList<qint64>, lateness);
    CoordinatorRig rig;
    following(rig);
    qint64 pos = 10000;
    qint64 offset = -600;  // follower minus leader
    QList<qint64> leads;
    qint64 inStepSince = -1;
    for (int i = 0; i < 1200 && !(inStepSince >= 0 && rig.clockMs - inStepSince >= 30000); ++i) {
        rig.host.state = playingClip(pos + offset);
        const int before = corrections(rig);
        beat(rig, playingClip(pos));
        if (corrections(rig) > before) {
            // The seek was aimed at the leader's position plus the lead; it lands late.
            const qint64 lead = rig.host.followed.last().pos - pos;
            leads << lead;
            offset = lead - lateness.at(std::min<qsizetype>(leads.size() - 1, lateness.size() - 1));
        }
        if (std::abs(offset) <= SyncCoordinator::kPlayingToleranceMs) {
            if (inStepSince < 0)
                inStepSince = rig.clockMs;
        } else {
            inStepSince = -1;
        }
        pos += 100;
    }
    QVERIFY2(inStepSince >= 0, qPrintable(QStringLiteral("offset %1 ms after %2 corrections").arg(offset).arg(leads.size())));
    QVERIFY2(leads.size() <= 4, qPrintable(QStringLiteral("%1 corrections").arg(leads.size())));
    qint64 previous = 0;
    for (const qint64 lead : leads) {
        // The lead's range and its step per measurement, as the follower promises them.
        QVERIFY(lead >= 0 && lead <= 1000);
        QVERIFY(std::abs(lead - previous) <= 400);
        previous = lead;
    }
}

// The mirrored TAKE's picture, or the seek that places it, stands on its first frame for a while
// (standMs) and then runs landingMs off the leader. No drift is read while it stands: a
// correction then would seek again and pay a second stand-still. Once it runs, a landing
// within the tolerance is left alone and one beyond it is corrected once, from where it runs.
void TestSyncFollowing::aPictureStandingAfterItsStartIsReadOnceItRuns_data()
{
    QTest::addColumn<qint64>("standMs");
    QTest::addColumn<qint64>("landingMs");  // follower minus leader once it runs
    QTest::addColumn<int>("expected");      // corrections within 1400 ms of running
    QTest::newRow("stands 600 ms, lands 10 ms behind") << qint64(600) << qint64(-10) << 0;
    QTest::newRow("stands 600 ms, lands 150 ms behind") << qint64(600) << qint64(-150) << 1;
    QTest::newRow("stands 1200 ms, lands 30 ms ahead") << qint64(1200) << qint64(30) << 0;
}

void TestSyncFollowing::aPictureStandingAfterItsStartIsReadOnceItRuns()
{
    QFETCH(qint64, standMs);
    QFETCH(qint64, landingMs);
    QFETCH(int, expected);
    CoordinatorRig rig;
    following(rig);
    qint64 pos = 10000;
    const qint64 takenAt = rig.clockMs;
    qint64 runsAt = -1;
    while (rig.clockMs - takenAt < standMs + 1400) {
        const bool stands = rig.clockMs - takenAt < standMs;
        if (!stands && runsAt < 0)
            runsAt = rig.clockMs;
        rig.host.state = playingClip(stands ? 10000 : pos + landingMs);
        const int before = corrections(rig);
        beat(rig, playingClip(pos));
        if (corrections(rig) > before) {
            // Read from the running picture: the step onto it and three beats of drift.
            QVERIFY2(!stands && rig.clockMs - 100 >= runsAt + 300,
                     qPrintable(QStringLiteral("corrected %1 ms after the TAKE").arg(rig.clockMs - 100 - takenAt)));
            QCOMPARE(rig.host.followed.last().pos, pos);
        }
        pos += 100;
    }
    QCOMPARE(corrections(rig), expected);
}

// A drift seek whose picture stands longer than the 1000 ms after which a landing is measured
// (a loaded machine) is measured where it landed, not while it still stood.
void TestSyncFollowing::aSeekIsMeasuredWhereItLanded()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    leader.beats(3, -130);
    QCOMPARE(corrections(rig), 1);
    const qint64 stoodAt = leader.pos - 100 - 130;
    for (int i = 0; i < 11; ++i) {
        rig.host.state = playingClip(stoodAt);
        beat(rig, playingClip(leader.pos));
        leader.pos += 100;
    }
    QTest::ignoreMessage(QtInfoMsg, "SYNC seek landed -80 ms off; lead now 80 ms");
    leader.beats(3, -80);
    QCOMPARE(corrections(rig), 1);
}

void TestSyncFollowing::projectIsAskedForWhileTheRevisionLags()
{
    CoordinatorRig rig;
    following(rig);
    SyncPlayState leader;
    leader.rev = 2;
    const qint64 start = rig.clockMs;
    while (rig.clockMs <= start + 2000)
        beat(rig, leader);
    QVERIFY(rig.link.sent.isEmpty());
    beat(rig, leader);
    QCOMPARE(rig.link.sentTypes(), QStringList{"needProject"});
    for (int i = 0; i < 20; ++i)
        beat(rig, leader);
    QCOMPARE(rig.link.sentTypes(), QStringList{"needProject"});
    beat(rig, leader);
    QCOMPARE(rig.link.sentTypes(), (QStringList{"needProject", "needProject"}));
    QVERIFY(!rig.c().currentFollowerStatus().project);
}

void TestSyncFollowing::standbyFollowsTheLeader()
{
    CoordinatorRig rig;
    following(rig);
    PlayingLeader leader{rig};
    SyncPlayState l = playingClip(1000);
    l.sel = 5;
    rig.host.state = playingClip(1000);
    rig.host.state.sel = 3;
    const qint64 start = rig.clockMs;
    while (rig.clockMs < start + 300)
        beat(rig, l);
    QVERIFY(!rig.host.called("cueStandby:5"));
    QTest::ignoreMessage(QtInfoMsg, "SYNC following the leader's standby item 5");
    beat(rig, l);
    QVERIFY(rig.host.called("cueStandby:5"));
    const qint64 cuedAt = rig.clockMs - 100;
    // The leader changes again 200 ms later: cued no earlier than 500 ms after the first.
    beat(rig, l);
    l.sel = 6;
    while (rig.clockMs < cuedAt + 500)
        beat(rig, l);
    QVERIFY(!rig.host.called("cueStandby:6"));
    QTest::ignoreMessage(QtInfoMsg, "SYNC following the leader's standby item 6");
    beat(rig, l);
    QVERIFY(rig.host.called("cueStandby:6"));
    // A different clip ON AIR here: no standby following.
    rig.host.calls.clear();
    rig.host.state.item = 9;
    l.sel = 8;
    for (int i = 0; i < 10; ++i)
        beat(rig, l);
    QVERIFY(!rig.host.called("cueStandby:8"));
}

void TestSyncFollowing::heartbeatWithoutStateCorrectsTowardsOffAir()
{
    CoordinatorRig rig;
    following(rig);
    rig.host.state = playingClip(1000);
    for (int i = 0; i < 4; ++i) {
        rig.c().handleHeartbeat(QJsonObject{{"mode", "leading"}}, rig.clockMs);
        rig.clockMs += 100;
    }
    QCOMPARE(corrections(rig), 0);
    rig.c().handleHeartbeat(QJsonObject{{"mode", "leading"}}, rig.clockMs);
    QCOMPARE(corrections(rig), 1);
    QCOMPARE(rig.host.followed.first().item, quint64(0));
    QVERIFY(!rig.c().isNotFollowingLeader());
}

void TestSyncFollowing::takeoverRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("leaderMode");
    QTest::addColumn<QString>("localFault");
    QTest::addColumn<QString>("reason");  // empty: takes over

    QTest::newRow("takes over") << "secondary-following" << "leading" << "" << "";
    QTest::newRow("recovering primary takes over") << "primary-recovering" << "leading" << "" << "";
    QTest::newRow("leader handing over") << "secondary-following" << "handing-over" << "" << "the other PC is not leading";
    QTest::newRow("demoted") << "primary-recovering-demoted" << "leading" << "" << "this PC's own output failed before";
    QTest::newRow("own output stalled") << "secondary-following" << "leading" << "stall" << "this PC's own output does not work";
    QTest::newRow("own rendering failed") << "secondary-following" << "leading" << "render" << "this PC's own output does not work";
    QTest::newRow("no project") << "secondary-following" << "leading" << "noproject" << "this PC has not received the project / media yet";
    QTest::newRow("media to receive") << "secondary-following" << "leading" << "xfer" << "this PC has not received the project / media yet";
    QTest::newRow("paused here") << "secondary-following" << "leading" << "paused" << "this PC is not ON AIR with the same clip";
}

void TestSyncFollowing::takeoverRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, leaderMode);
    QFETCH(QString, localFault);
    QFETCH(QString, reason);

    CoordinatorRig rig;
    QVERIFY(rig.enter(setup));
    if (localFault != "noproject")
        rig.deliver(CoordinatorRig::message("project", {{"rev", "1"}, {"doc", "{}"}}));
    rig.clearRecords();

    // The leader reports a stall while playing a timed clip; ours plays in step.
    SyncPlayState leader = playingClip(10000);
    leader.epoch = 7;
    leader.timed = true;
    leader.stall = true;
    rig.host.state = playingClip(10000);
    if (localFault == "stall")
        rig.host.state.stall = true;
    if (localFault == "render")
        rig.host.state.render = false;
    if (localFault == "xfer")
        rig.host.state.xfer = 1;
    if (localFault == "paused")
        rig.host.state.play = false;

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SYNC leader output unhealthy: stalled - the leader reports "
                                                          "no new Program frame \\(position \\d+ ms\\) item=42 epoch=7$"));
    if (reason.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, "SYNC taking over from the leader: its ON AIR output is stalled");
    } else {
        QTest::ignoreMessage(QtWarningMsg, qPrintable("SYNC not taking over (" + reason
                                                      + "); playing on locally without following the leader's position"));
    }
    for (int i = 0; i < 40 && rig.failures.isEmpty(); ++i) {
        beat(rig, leader, qPrintable(leaderMode));
        leader.pos += 100;
        if (localFault != "paused")
            rig.host.state.pos += 100;
    }
    if (reason.isEmpty()) {
        QCOMPARE(rig.failures, QStringList{"stalled:true"});
        QCOMPARE(rig.mode(), Mode::Leading);
        QCOMPARE(rig.c().currentTakeoverReason(), QStringLiteral("stalled"));
        QVERIFY(rig.link.sentTypes().contains("takeover"));
        return;
    }
    QCOMPARE(rig.failures, QStringList{"stalled:false"});
    QVERIFY(rig.c().isNotFollowingLeader());
    QVERIFY(rig.mode() == Mode::Following || rig.mode() == Mode::Recovering);
    // It plays on without following: no drift correction while the leader is unhealthy.
    const int before = corrections(rig);
    rig.host.state.pos = leader.pos - 500;
    for (int i = 0; i < 10; ++i)
        beat(rig, leader, qPrintable(leaderMode)), leader.pos += 100, rig.host.state.pos += 100;
    QCOMPARE(corrections(rig), before);
    // A healthy leader is followed again once the report clears.
    leader.stall.reset();
    QTest::ignoreMessage(QtInfoMsg, "SYNC leader output healthy again");
    QTest::ignoreMessage(QtInfoMsg, "SYNC following the leader's position again");
    for (int i = 0; i < 20 && rig.c().isNotFollowingLeader(); ++i)
        beat(rig, leader, qPrintable(leaderMode)), leader.pos += 100, rig.host.state.pos += 100;
    QVERIFY(!rig.c().isNotFollowingLeader());
}

void TestSyncFollowing::recoveringPrimarySaysReadyAfterASecondInStep()
{
    CoordinatorRig rig;
    rig.primaryRecovering(false);
    rig.deliver(CoordinatorRig::message("project", {{"rev", "1"}, {"doc", "{}"}}));
    rig.clearRecords();
    const SyncPlayState leader = playingClip(1000);
    rig.host.state = leader;
    rig.host.state.rev = 0;
    // 150 ms off still counts as in step.
    rig.host.state.pos = 1150;
    const qint64 start = rig.clockMs;
    for (int i = 0; i < 10; ++i) {
        rig.clockMs = start + 111 * i;
        rig.c().handleHeartbeat(payloadOf(leader), rig.clockMs);
    }
    rig.clockMs = start + 999;
    rig.c().handleHeartbeat(payloadOf(leader), rig.clockMs);
    QVERIFY(!rig.link.sentTypes().contains("ready"));
    rig.clockMs = start + 1000;
    rig.c().handleHeartbeat(payloadOf(leader), rig.clockMs);
    QCOMPARE(rig.link.sentTypes().count("ready"), 1);
    rig.clockMs += 100;
    rig.c().handleHeartbeat(payloadOf(leader), rig.clockMs);
    QCOMPARE(rig.link.sentTypes().count("ready"), 1);
}

void TestSyncFollowing::hostilePeerNumbers_data()
{
    QTest::addColumn<QJsonObject>("state");

    QJsonObject base = writeSyncStateJson(playingClip(10000));
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = base;
        object.insert(QString::fromLatin1(key), value);
        return object;
    };
    QTest::newRow("huge rate") << with("rate", 1e308);
    QTest::newRow("negative rate") << with("rate", -2.0);
    QTest::newRow("zero rate") << with("rate", 0.0);
    QTest::newRow("tiny rate") << with("rate", 1e-300);
    QTest::newRow("rate as text") << with("rate", "NaN");
    QTest::newRow("huge pos") << with("pos", 9.2e18);
    QTest::newRow("pos beyond 64 bits") << with("pos", 1e300);
    QTest::newRow("pos near the top") << with("pos", double(std::numeric_limits<qint64>::max() / 2));
    QTest::newRow("negative pos") << with("pos", -9e18);
    QJsonObject both = with("pos", 4.6e18);
    both.insert("rate", 1e300);
    QTest::newRow("huge pos and rate") << both;
}

void TestSyncFollowing::hostilePeerNumbers()
{
    QFETCH(QJsonObject, state);
    CoordinatorRig rig;
    following(rig);
    rig.host.state = playingClip(10000);
    rig.host.state.pos = 10000;
    for (int i = 0; i < 60; ++i) {
        rig.c().handleHeartbeat(QJsonObject{{"mode", "leading"}, {"st", state}}, rig.clockMs - 50000);
        rig.clockMs += 100;
    }
    for (const SyncPlayState& target : rig.host.followed) {
        QVERIFY(std::isfinite(target.rate));
        QVERIFY(target.rate >= SyncCoordinator::kMinFollowRate && target.rate <= SyncCoordinator::kMaxFollowRate);
        QVERIFY(target.pos >= -1);
        QVERIFY(target.pos <= SyncCoordinator::kMaxPositionMs + SyncCoordinator::kMaxTravelMs * 3 + SyncCoordinator::kMaxSeekLeadMs);
    }
    const FollowerStatus& status = rig.c().currentFollowerStatus();
    QVERIFY(status.offsetMs > std::numeric_limits<qint64>::min());
}

void TestSyncFollowing::hostileFollowerNumbersOnTheLeader()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.host.state = playingClip(10000);
    SyncPlayState follower = playingClip(std::numeric_limits<qint64>::max());
    follower.rev = rig.c().sentProjectRevision();
    follower.rate = std::numeric_limits<double>::quiet_NaN();
    rig.c().evaluateFollower(follower, rig.clockMs - std::numeric_limits<qint64>::max() / 2);
    QVERIFY(!rig.c().currentFollowerStatus().onAir);
    QVERIFY(rig.c().currentFollowerStatus().offsetMs <= SyncCoordinator::kMaxPositionMs + 3 * SyncCoordinator::kMaxTravelMs);
    follower.pos = std::numeric_limits<qint64>::min();
    follower.rate = std::numeric_limits<double>::infinity();
    rig.c().evaluateFollower(follower, rig.clockMs);
    QVERIFY(!rig.c().currentFollowerStatus().hasOffset);
}

QTEST_GUILESS_MAIN(TestSyncFollowing)
#include "tst_syncfollowing.moc"
