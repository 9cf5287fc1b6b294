// The coordinator's roles and modes on a fake host and link: the hello decisions, every mode
// transition, messages in the wrong mode or role, take-back and handover, the status text.

#include "coordinatorrig.h"

#include <QSignalSpy>
#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

// Setup names are plain strings so that a data row can carry them. When enter() returns false, the
// test fails with the name in its message, which shows a misspelt row at once.
void prepare(CoordinatorRig& rig, const QString& setup)
{
    QVERIFY2(rig.enter(setup), qPrintable("unknown setup " + setup));
}

} // namespace

// Tests that need a coordinator build their own CoordinatorRig, so no mode or flag passes from one
// test or data row to the next. QTest runs a slot named X_data first and then calls X once for
// each row. Expected log lines are registered with ignoreMessage before the call that logs them. A
// registered line that never appears fails the test, so these calls check the log as well.
class TestSyncCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void modeNames();
    void helloDecision_data();
    void helloDecision();
    void helloFromTheSameRoleIsIgnored();
    void helloThatCouldNotBeSentIsSentBeforeEvaluating();
    void transitions_data();
    void transitions();
    void messagesOutOfPlaceAreIgnored_data();
    void messagesOutOfPlaceAreIgnored();
    void disabledIgnoresEverything();
    void takeoverByPeerWhileHandingOverStopsTheAckTimer();
    void stopWhileHandingOverLogsNoTimeout();
    void takeBackOfADemotedPrimary();
    void takeBackWaitsForTheNextMultiRow();
    void rowWaitSkipsARowThePrimaryIsNotInStepWith();
    void peerWaitsForRowOnThePrimary();
    void statusText_data();
    void statusText();
    void switcherTakeIsForwardedOnlyByAFollower();
    void heartbeatPayloadCarriesRevisionAndDemoted();
};

void TestSyncCoordinator::modeNames()
{
    QCOMPARE(syncModeName(SyncCoordinator::Disabled), QStringLiteral("disabled"));
    QCOMPARE(syncModeName(SyncCoordinator::Standalone), QStringLiteral("standalone"));
    QCOMPARE(syncModeName(SyncCoordinator::Leading), QStringLiteral("leading"));
    QCOMPARE(syncModeName(SyncCoordinator::Following), QStringLiteral("following"));
    QCOMPARE(syncModeName(SyncCoordinator::Recovering), QStringLiteral("recovering"));
    QCOMPARE(syncModeName(SyncCoordinator::HandingOver), QStringLiteral("handing-over"));
    // Values outside the enum, on both sides of it, must give an empty string. QString compares
    // null and empty as equal, so either would pass.
    QCOMPARE(syncModeName(Mode(6)), QString());
    QCOMPARE(syncModeName(Mode(-1)), QString());
}

// The setup supplies this PC's role and flags, the two bools supply the peer's. A secondary leads
// if it took over, or if it is not demoted and the primary is. A primary recovers if the secondary
// took over, or if it is itself demoted and the peer is not; otherwise it leads.
void TestSyncCoordinator::helloDecision_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("peerTookOver");
    QTest::addColumn<bool>("peerDemoted");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("recoverNotice");

    QTest::newRow("secondary tookOver, peer plain") << "secondary-tookover" << false << false << int(Mode::Leading) << false << false;
    QTest::newRow("secondary tookOver, peer demoted") << "secondary-tookover" << false << true << int(Mode::Leading) << false << false;
    // The one row with a warning: this secondary did not take over itself, it learns from the
    // hello that the primary is demoted, and leads for that reason.
    QTest::newRow("secondary plain, peer demoted") << "secondary-standalone" << false << true << int(Mode::Leading) << true << false;
    QTest::newRow("secondary plain, peer plain") << "secondary-standalone" << false << false << int(Mode::Following) << false << false;
    // With both PCs demoted the roles break the tie: the secondary follows here, and the matching
    // primary row below leads. If the two rows disagreed, both PCs could lead or neither would.
    QTest::newRow("secondary demoted, peer demoted") << "secondary-demoted" << false << true << int(Mode::Following) << false << false;
    QTest::newRow("secondary demoted, peer plain") << "secondary-demoted" << false << false << int(Mode::Following) << false << false;
    QTest::newRow("primary plain, peer tookOver") << "primary-standalone" << true << false << int(Mode::Recovering) << false << true;
    // This setup is already in Recovering before the hello arrives, so the mode does not change
    // and the notice is not expected again.
    QTest::newRow("primary demoted, peer tookOver") << "primary-recovering-demoted" << true << false << int(Mode::Recovering) << false << false;
    QTest::newRow("primary demoted, peer plain") << "primary-recovering-demoted" << false << false << int(Mode::Recovering) << false << false;
    QTest::newRow("primary plain, peer plain") << "primary-standalone" << false << false << int(Mode::Leading) << false << false;
    QTest::newRow("primary plain, peer demoted") << "primary-standalone" << false << true << int(Mode::Leading) << false << false;
    QTest::newRow("primary demoted, peer demoted") << "primary-recovering-demoted" << false << true << int(Mode::Leading) << false << false;
}

// Each row plays one hello into a prepared coordinator and checks the mode, the takeover flag, the
// notice and whether a project went out.
void TestSyncCoordinator::helloDecision()
{
    QFETCH(QString, setup);
    QFETCH(bool, peerTookOver);
    QFETCH(bool, peerDemoted);
    QFETCH(int, expected);
    QFETCH(bool, warning);
    QFETCH(bool, recoverNotice);

    CoordinatorRig rig;
    prepare(rig, setup);
    // Taken after the setup and before the hello, because reaching the setup may already have sent
    // a project. The check at the end compares against this value, not against zero.
    const quint64 revisionBefore = rig.c().sentProjectRevision();
    rig.clearRecords();
    if (warning)
        QTest::ignoreMessage(QtWarningMsg, "SYNC the primary reports its ON AIR output failed: the secondary leads");
    rig.peerHello(peerTookOver, peerDemoted);

    QCOMPARE(int(rig.mode()), expected);
    QCOMPARE(rig.c().currentStatusDetail(), QString());
    // For a secondary, leading and having taken over go together after a hello. The row with a
    // demoted primary starts without the flag and must end with it; the rows that end in Following
    // must not have it.
    if (rig.c().role() == SyncRole::Secondary)
        QCOMPARE(rig.c().hasTakenOver(), expected == int(Mode::Leading));
    // The result is kept as a bool and compared with the expected one, so a row also fails when
    // the notice appears where it should not.
    const bool noticed = rig.notices.contains(QStringLiteral(
        "Secondary is leading. Taking its project and ON AIR state; the primary leads again when the secondary goes OFF AIR."));
    QCOMPARE(noticed, recoverNotice);
    // A leader sends its project at once.
    QCOMPARE(rig.link.sentTypes().contains("project"), expected == int(Mode::Leading));
    // Exactly one new revision for a leader: if it stood at 4 before the hello it must be 5 now. A
    // PC that follows or recovers must leave its sent revision as it was.
    QCOMPARE(rig.c().sentProjectRevision(), revisionBefore + (expected == int(Mode::Leading) ? 1 : 0));
}

// Three hellos that must not count as one from the peer: one with this PC's own role and both
// flags set, one with no role, and one whose role is spelt wrongly. No answer is sent and no mode
// change is reported.
void TestSyncCoordinator::helloFromTheSameRoleIsIgnored()
{
    CoordinatorRig rig;
    rig.c().start(SyncRole::Primary);
    rig.clearRecords();
    rig.deliver(CoordinatorRig::hello(SyncRole::Primary, true, true));
    rig.deliver(CoordinatorRig::message("hello"));
    // Role names are matched exactly. A hello carries "secondary" in lower case, so the capital
    // letter makes this an unknown role.
    rig.deliver(CoordinatorRig::message("hello", {{"role", "Secondary"}}));
    QCOMPARE(rig.mode(), Mode::Standalone);
    QVERIFY(rig.link.sent.isEmpty());
    QVERIFY(rig.modes.isEmpty());
}

// A hello that failed at start() is made up for when the peer's hello arrives. The peer needs it
// to reach its own decision, so this PC sends it and then settles on a mode.
void TestSyncCoordinator::helloThatCouldNotBeSentIsSentBeforeEvaluating()
{
    CoordinatorRig rig;
    rig.link.sendSucceeds = false;
    rig.c().start(SyncRole::Secondary);
    QVERIFY(rig.link.sent.isEmpty());
    rig.link.sendSucceeds = true;
    // Changed after the failed first attempt. The onAir check below therefore passes only if the
    // hello is built from the host's state when it is sent, not kept from start().
    rig.host.state.item = 7;
    rig.peerHello();
    QCOMPARE(rig.link.sentTypes(), QStringList{"hello"});
    const QJsonObject hello = rig.link.sent.first();
    QCOMPARE(hello.value("role").toString(), QStringLiteral("secondary"));
    // The default passed to toBool is the opposite of the expected value here and in the next two
    // checks, so a missing field fails instead of passing by accident.
    QCOMPARE(hello.value("tookOver").toBool(true), false);
    QCOMPARE(hello.value("demoted").toBool(true), false);
    QCOMPARE(hello.value("onAir").toBool(false), true);
    QCOMPARE(rig.mode(), Mode::Following);
}

// Each row names a setup, an event that transitions() carries out, the link state during the event
// and the mode that must result. The rows also pin the switcher input: 0 goes with the primary and
// 1 with the secondary, whichever of them is to be on air.
void TestSyncCoordinator::transitions_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("hostCalls");  // calls that must be among the host's
    QTest::addColumn<QString>("sent");           // a type that must have been sent, or empty
    QTest::addColumn<QString>("noticeText");     // a notice that must have been emitted, or empty

    // Trailing arguments may be left out, and an empty one means that nothing is checked for that
    // column, not that nothing may happen. Notices are compared whole, including the leading "!"
    // of the rows for a lost peer.
    const auto row = [](const char* name, const char* setup, const char* event, bool connected, Mode expected,
                        QStringList calls = {}, const char* sent = "", const char* notice = "") {
        QTest::newRow(name) << QString(setup) << QString(event) << connected << int(expected) << calls << QString(sent)
                            << QString(notice);
    };
    row("start from leading", "secondary-leading", "start", true, Mode::Standalone, {}, "hello");
    // No hello is expected here, as there is no link to send it on.
    row("start without link", "primary-leading", "start", false, Mode::Standalone);
    row("stop from handing over", "secondary-handingover", "stop", true, Mode::Disabled, {"setFollowing:false"});
    row("hello: secondary tookOver", "secondary-tookover", "hello", true, Mode::Leading, {"setFollowing:false"}, "project");
    row("hello: secondary follows", "secondary-standalone", "hello", true, Mode::Following, {"setFollowing:true"});
    row("hello: primary, peer leads", "primary-standalone", "hello-tookover", true, Mode::Recovering, {"setFollowing:true"});
    row("hello: primary leads", "primary-standalone", "hello", true, Mode::Leading, {}, "project");
    // A secondary that was following or handing over, and a primary that was recovering, bring the
    // switcher to their own input when the peer is lost. The leading rows further down expect no
    // switcher call and use a more general notice.
    row("lost: following secondary", "secondary-following", "lost", false, Mode::Standalone, {"selectSwitcherInput:1"}, "",
        "!PRIMARY LOST - the secondary continues on its own (peer timeout).");
    row("lost: handing-over secondary", "secondary-handingover", "lost", false, Mode::Standalone, {"selectSwitcherInput:1"}, "",
        "!PRIMARY LOST - the secondary continues on its own (peer timeout).");
    row("lost: recovering primary", "primary-recovering", "lost", false, Mode::Standalone, {"selectSwitcherInput:0"}, "",
        "!SECONDARY LOST - the primary continues on its own (peer timeout).");
    row("lost: leading primary", "primary-leading", "lost", false, Mode::Standalone, {}, "", "!Sync peer lost (peer timeout).");
    row("lost: leading secondary", "secondary-leading", "lost", false, Mode::Standalone, {}, "", "!Sync peer lost (peer timeout).");
    // The PC that is taken over from turns the switcher to the other one's input: 0 at a
    // secondary, 1 at a primary. The role also decides the resulting mode, Following or
    // Recovering.
    row("takeover at leading secondary", "secondary-leading", "takeover", true, Mode::Following, {"selectSwitcherInput:0"});
    row("takeover at handing-over secondary", "secondary-handingover", "takeover", true, Mode::Following, {"selectSwitcherInput:0"});
    row("takeover at leading primary", "primary-leading", "takeover", true, Mode::Recovering, {"selectSwitcherInput:1"});
    // The opposite direction: the PC that sends the takeover selects its own input and sends its
    // project as the new leader.
    row("takeover sent by following secondary", "secondary-following", "sendTakeover", true, Mode::Leading,
        {"selectSwitcherInput:1", "setFollowing:false"}, "project");
    row("takeover sent by recovering primary", "primary-recovering", "sendTakeover", true, Mode::Leading,
        {"selectSwitcherInput:0"}, "project");
    row("takeover not sent", "secondary-following", "sendTakeover-fails", true, Mode::Following);
    row("handover on ready, nothing on air", "secondary-leading", "ready-offair", true, Mode::HandingOver, {}, "handover",
        "Primary is back and in step. It takes over when the secondary goes OFF AIR.");
    row("ready while on air waits", "secondary-leading", "ready-onair", true, Mode::Leading);
    row("handover on OFF AIR after ready", "secondary-leading", "ready-then-offair", true, Mode::HandingOver, {}, "handover");
    // Here the host is not set to MULTI, so an explicit request from the primary's operator hands
    // over even with an item on air, unlike "ready", which waits for OFF AIR.
    row("handover on takeBack while on air", "secondary-leading", "takeBack", true, Mode::HandingOver, {}, "handover",
        "The primary operator asked to lead again. Handing over now.");
    // The primary is ready and the secondary goes OFF AIR, but with no link the handover could not
    // reach the primary. The secondary therefore keeps leading.
    row("no handover without link", "secondary-leading", "offair-unlinked", false, Mode::Leading);
    row("handoverAck", "secondary-handingover", "handoverAck", true, Mode::Following, {"selectSwitcherInput:0"}, "",
        "The primary leads again. The secondary follows.");
    // If the acknowledgement never comes, the secondary must not stay in HandingOver. It leads
    // again when the link is up and falls back to Standalone when it is down.
    row("ack timeout, connected", "secondary-handingover", "ackTimeout", true, Mode::Leading);
    row("ack timeout, not connected", "secondary-handingover", "ackTimeout", false, Mode::Standalone);
    // The primary's half of the handover: it leaves Recovering, loses its demoted state and
    // answers with handoverAck, the message that lets the secondary follow.
    row("handover at recovering primary", "primary-recovering-demoted", "handover", true, Mode::Leading,
        {"selectSwitcherInput:0"}, "handoverAck", "The primary leads again.");
}

// Runs one event and then the checks shared by all rows. Checks that make sense for one event
// alone stand in its branch.
void TestSyncCoordinator::transitions()
{
    QFETCH(QString, setup);
    QFETCH(QString, event);
    QFETCH(bool, connected);
    QFETCH(int, expected);
    QFETCH(QStringList, hostCalls);
    QFETCH(QString, sent);
    QFETCH(QString, noticeText);

    CoordinatorRig rig;
    prepare(rig, setup);
    // A nonzero item means something is on air, so every event starts ON AIR unless its branch
    // says otherwise. The records are cleared after the setup so that its messages and host calls
    // cannot satisfy a check, and the link state is changed last so that the setup itself is not
    // disturbed by it.
    rig.host.state.item = 5;
    rig.clearRecords();
    rig.link.connected = connected;
    SyncCoordinator& c = rig.c();
    const SyncRole role = c.role();

    if (event == "start") {
        c.start(role);
    } else if (event == "stop") {
        c.stop();
        QVERIFY(!c.isHandoverAckPending());
        QVERIFY(!c.takeoverReadiness().known);
    } else if (event == "hello") {
        rig.peerHello();
    } else if (event == "hello-tookover") {
        rig.peerHello(true);
    } else if (event == "lost") {
        c.handlePeerLost(QStringLiteral("peer timeout"));
        QCOMPARE(c.currentStatusDetail(), QStringLiteral("peer timeout"));
        // After the loss the readiness is still known, with the peer as the single entry in it.
        // After stop() it is not known at all.
        QCOMPARE(c.takeoverReadiness(), (TakeoverReadiness{true, ReadinessPeer}));
    } else if (event == "takeover") {
        // The reason in the log, the status detail and the failure record all come from the
        // message's "reason" field, here "frozen".
        QTest::ignoreMessage(QtWarningMsg, "SYNC the other PC took over: this PC's ON AIR output was reported frozen");
        rig.deliver(CoordinatorRig::message("takeover", {{"reason", "frozen"}, {"role", syncRoleName(rig.peerRole())}}));
        QVERIFY(c.isDemoted());
        QCOMPARE(c.currentDemotedReason(), QStringLiteral("frozen"));
        // This matters for the secondary setups: being taken over from cancels their own earlier
        // takeover, and for the one handing over also the wait for an acknowledgement.
        QVERIFY(!c.hasTakenOver());
        QVERIFY(!c.isHandoverAckPending());
        QCOMPARE(c.currentStatusDetail(), QStringLiteral("output frozen, the other PC took over"));
        QCOMPARE(rig.failures, QStringList{"demoted:frozen"});
    } else if (event == "sendTakeover") {
        QTest::ignoreMessage(QtWarningMsg, "SYNC taking over from the leader: its ON AIR output is stalled");
        c.sendTakeover(QStringLiteral("stalled"));
        // The flag belongs to the secondary. A recovering primary that takes over leads as well,
        // but does not set it.
        QCOMPARE(c.hasTakenOver(), role == SyncRole::Secondary);
        QCOMPARE(c.currentTakeoverReason(), QStringLiteral("stalled"));
        QCOMPARE(c.currentStatusDetail(), QStringLiteral("leader output stalled"));
        QCOMPARE(rig.failures, QStringList{"stalled:true"});
        // The takeover must be the first message sent, ahead of the project, so that the old
        // leader has stepped down before a project reaches it. A leader ignores incoming projects.
        QCOMPARE(rig.link.sent.first().value("reason").toString(), QStringLiteral("stalled"));
        QCOMPARE(rig.link.sent.first().value("role").toString(), syncRoleName(role));
    } else if (event == "sendTakeover-fails") {
        // If the takeover cannot be sent, the follower stays a follower. The leader has not been
        // told to step down, so leading anyway could leave two leaders.
        rig.link.sendSucceeds = false;
        QTest::ignoreMessage(QtWarningMsg, "SYNC taking over from the leader: its ON AIR output is stalled");
        QTest::ignoreMessage(QtWarningMsg, "SYNC takeover message not sent; waiting for the connection loss");
        c.sendTakeover(QStringLiteral("stalled"));
        QVERIFY(!c.hasTakenOver());
        QVERIFY(rig.failures.isEmpty());
    } else if (event == "ready-offair") {
        // Set before "ready" is delivered: with nothing on air the handover must start within that
        // same message. The next branch leaves item 5 on air, and there the readiness is merely
        // remembered.
        rig.host.state.item = 0;
        rig.deliver(CoordinatorRig::message("ready"));
        QVERIFY(c.isHandoverAckPending());
    } else if (event == "ready-onair") {
        rig.deliver(CoordinatorRig::message("ready"));
        QVERIFY(c.isPrimaryReady());
    } else if (event == "ready-then-offair") {
        rig.deliver(CoordinatorRig::message("ready"));
        QCOMPARE(rig.mode(), Mode::Leading);
        // Going ON AIR with a ready primary changes nothing; the call with false starts the
        // handover. The host's item stays 5 throughout, so the argument is what decides here.
        c.localOnAirChanged(true);
        QCOMPARE(rig.mode(), Mode::Leading);
        c.localOnAirChanged(false);
    } else if (event == "takeBack") {
        rig.deliver(CoordinatorRig::message("takeBack"));
    } else if (event == "offair-unlinked") {
        rig.deliver(CoordinatorRig::message("ready"));
        c.localOnAirChanged(false);
    } else if (event == "handoverAck") {
        // The acknowledgement ends the secondary's turn completely. A takeover flag left set would
        // make it claim the lead again at the next hello.
        rig.deliver(CoordinatorRig::message("handoverAck"));
        QVERIFY(!c.isHandoverAckPending());
        QVERIFY(!c.hasTakenOver());
        QVERIFY(!c.isPrimaryReady());
    } else if (event == "ackTimeout") {
        // The slot is called directly instead of waiting for the timer, after a check that the
        // timer is really running. The primary still counts as ready afterwards.
        QVERIFY(c.isHandoverAckPending());
        QTest::ignoreMessage(QtWarningMsg, "SYNC handover was not acknowledged; the secondary keeps leading");
        c.handoverAckTimeout();
        QVERIFY(c.isPrimaryReady());
    } else if (event == "handover") {
        rig.deliver(CoordinatorRig::message("handover"));
        QVERIFY(!c.isDemoted());
        QCOMPARE(c.currentDemotedReason(), QString());
    } else {
        QFAIL("unknown event");
    }

    QCOMPARE(int(rig.mode()), expected);
    // Each listed call must be among the recorded ones. Neither their order nor additional calls
    // are checked.
    for (const QString& call : hostCalls)
        QVERIFY2(rig.host.called(call), qPrintable(call + " not in " + rig.host.calls.join(", ")));
    if (!sent.isEmpty())
        QVERIFY2(rig.link.sentTypes().contains(sent), qPrintable(rig.link.sentTypes().join(", ")));
    if (!noticeText.isEmpty())
        QVERIFY2(rig.notices.contains(noticeText), qPrintable(rig.notices.join(" | ")));
    // setFollowing follows every mode change.
    if (!rig.modes.isEmpty()) {
        // HandingOver counts as following for the host, even though the acknowledgement is still
        // to come. Rows that cause no mode change, such as a takeover that could not be sent, skip
        // this check.
        const bool follows = expected == int(Mode::Following) || expected == int(Mode::Recovering)
            || expected == int(Mode::HandingOver);
        QVERIFY(rig.host.called(follows ? "setFollowing:true" : "setFollowing:false"));
    }
}

// Every message here is either meant for another role or mode, or has a type that cannot be
// recognised. The setups cover both roles, since a message that is valid for one may mean nothing
// to the other.
void TestSyncCoordinator::messagesOutOfPlaceAreIgnored_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QJsonObject>("message");

    const auto m = [](const char* type) { return CoordinatorRig::message(type); };
    QTest::newRow("handover at leading primary") << "primary-leading" << m("handover");
    QTest::newRow("handover at following secondary") << "secondary-following" << m("handover");
    QTest::newRow("handoverAck at leading secondary") << "secondary-leading" << m("handoverAck");
    QTest::newRow("handoverAck at recovering primary") << "primary-recovering" << m("handoverAck");
    QTest::newRow("ready at leading primary") << "primary-leading" << m("ready");
    QTest::newRow("ready at following secondary") << "secondary-following" << m("ready");
    QTest::newRow("takeBack at leading primary") << "primary-leading" << m("takeBack");
    QTest::newRow("takeBackWaiting at following secondary") << "secondary-following" << m("takeBackWaiting");
    // A takeover is obeyed by a PC that is leading or handing over. A follower or a PC on its own
    // has no lead to give up.
    QTest::newRow("takeover at follower") << "secondary-following" << m("takeover");
    QTest::newRow("takeover at standalone") << "primary-standalone" << m("takeover");
    QTest::newRow("remoteTake at follower") << "secondary-following" << m("remoteTake");
    QTest::newRow("needProject at follower") << "secondary-following" << m("needProject");
    QTest::newRow("project at leader") << "primary-leading" << m("project");
    QTest::newRow("project at standalone") << "secondary-standalone" << m("project");
    // The last three rows test the type itself: an unknown name, no type at all and a number in
    // place of a string. They must be dropped like a misplaced message.
    QTest::newRow("unknown type") << "primary-leading" << m("bogus");
    QTest::newRow("no type") << "secondary-leading" << QJsonObject{{"reason", "frozen"}};
    QTest::newRow("type not a string") << "primary-recovering" << QJsonObject{{"type", 3}};
}

// To be ignored means leaving no trace: mode, status detail, messages, host calls and notices all
// stay as they were.
void TestSyncCoordinator::messagesOutOfPlaceAreIgnored()
{
    QFETCH(QString, setup);
    QFETCH(QJsonObject, message);

    CoordinatorRig rig;
    prepare(rig, setup);
    rig.clearRecords();
    const Mode before = rig.mode();
    const QString detail = rig.c().currentStatusDetail();
    // Created after the setup, so that it counts just the status changes caused by the delivered
    // message.
    QSignalSpy status(&rig.c(), &SyncCoordinator::statusChanged);
    rig.deliver(message);
    QCOMPARE(rig.mode(), before);
    QVERIFY(rig.modes.isEmpty());
    QVERIFY2(rig.link.sent.isEmpty(), qPrintable(rig.link.sentTypes().join(", ")));
    QVERIFY2(rig.host.calls.isEmpty(), qPrintable(rig.host.calls.join(", ")));
    QVERIFY(rig.notices.isEmpty());
    QCOMPARE(status.count(), 0);
    QCOMPARE(rig.c().currentStatusDetail(), detail);
}

// The coordinator is never started here, so it is still in Disabled. Calls from the peer, the
// heartbeat and the local host must all leave it there, with nothing sent and no host call made.
void TestSyncCoordinator::disabledIgnoresEverything()
{
    CoordinatorRig rig;
    rig.c().sendHello();
    rig.peerHello();
    rig.c().handlePeerLost(QStringLiteral("x"));
    rig.c().handleHeartbeat(QJsonObject{{"mode", "leading"}}, 100);
    rig.c().localOnAirChanged(false);
    rig.c().forwardSwitcherTake();
    QCOMPARE(rig.mode(), Mode::Disabled);
    QVERIFY(rig.link.sent.isEmpty());
    QVERIFY(rig.host.calls.isEmpty());
    QVERIFY(rig.notices.isEmpty());
    QVERIFY(!rig.c().takeoverReadiness().known);
}

// The peer takes over while this secondary waits for a handoverAck. The wait must end with the
// mode, as the acknowledgement it stood for no longer matters. The message has a reason but no
// role, and is accepted all the same.
void TestSyncCoordinator::takeoverByPeerWhileHandingOverStopsTheAckTimer()
{
    CoordinatorRig rig;
    rig.secondaryHandingOver();
    QVERIFY(rig.c().isHandoverAckPending());
    QTest::ignoreMessage(QtWarningMsg, "SYNC the other PC took over: this PC's ON AIR output was reported jumping");
    rig.deliver(CoordinatorRig::message("takeover", {{"reason", "jumping"}}));
    QVERIFY(!rig.c().isHandoverAckPending());
    QCOMPARE(rig.mode(), Mode::Following);
}

// Stopping during a handover must end the wait as well. If the timeout still acted afterwards, it
// would move a stopped coordinator to Leading or Standalone.
void TestSyncCoordinator::stopWhileHandingOverLogsNoTimeout()
{
    CoordinatorRig rig;
    rig.secondaryHandingOver();
    rig.c().stop();
    QVERIFY(!rig.c().isHandoverAckPending());
    // A late call of the slot finds the mode changed and does nothing.
    rig.c().handoverAckTimeout();
    QCOMPARE(rig.mode(), Mode::Disabled);
}

// Follows a demoted primary from silence to its operator's request. It may ask to lead again once
// its own output works, and the request goes out when it is in step with the secondary.
void TestSyncCoordinator::takeBackOfADemotedPrimary()
{
    CoordinatorRig rig;
    rig.primaryRecovering(true);
    rig.clearRecords();
    // A demoted primary announces nothing by itself.
    rig.c().sendReadyWhenInStep();
    QVERIFY(rig.link.sent.isEmpty());

    // Its own output does not work yet: no take-back.
    rig.host.state.stall = true;
    QVERIFY(!rig.c().canTakeBack());
    rig.c().requestTakeBack();
    QVERIFY(!rig.c().isTakeBackRequested());
    rig.host.state.stall.reset();
    rig.host.state.render = false;
    QVERIFY(!rig.c().canTakeBack());
    rig.host.state.render = true;
    QVERIFY(rig.c().canTakeBack());

    // The space before the closing bracket comes from QDebug, which puts one between streamed
    // values. The text must match the log line exactly.
    QTest::ignoreMessage(QtInfoMsg, "SYNC primary asked to lead again now (ready sent: false )");
    rig.c().requestTakeBack();
    QVERIFY(rig.c().isTakeBackRequested());
    // The request is so far only remembered. The next in-step report sends "ready" and then
    // "takeBack", in that order, and a further report must not send either of them again.
    QVERIFY(rig.link.sent.isEmpty());
    rig.c().sendReadyWhenInStep();
    QCOMPARE(rig.link.sentTypes(), (QStringList{"ready", "takeBack"}));
    rig.c().sendReadyWhenInStep();
    QCOMPARE(rig.link.sent.size(), 2);

    // Asked again after "ready": "takeBack" goes at once.
    rig.c().requestTakeBack();
    QCOMPARE(rig.link.sentTypes(), (QStringList{"ready", "takeBack", "takeBack"}));

    rig.link.connected = false;
    QVERIFY(!rig.c().canTakeBack());
}

// In MULTI, a take-back during a row waits for the next one, so that the change does not fall in
// the middle of a row. The row on air when the request arrives, 11 here, is the one to wait out.
void TestSyncCoordinator::takeBackWaitsForTheNextMultiRow()
{
    CoordinatorRig rig;
    rig.secondaryLeading();
    rig.host.multi = true;
    rig.host.state.item = 11;
    rig.clearRecords();
    QTest::ignoreMessage(QtInfoMsg, "SYNC take back waits for the next MULTI row (ON AIR item 11 )");
    rig.deliver(CoordinatorRig::message("takeBack"));
    QVERIFY(rig.c().takeBackWaitsForNextRow());
    QCOMPARE(rig.link.sentTypes(), QStringList{"takeBackWaiting"});
    QVERIFY(rig.notices.contains(
        "The primary operator asked to lead again. Handing over at the start of the next row."));

    // The follower, in step, reports the same row: still waiting.
    SyncPlayState follower = rig.host.state;
    // The follower's state is a copy of the host's, and its revision is set to the last one sent.
    // Without that revision it would not stand for a primary that has the current project.
    follower.rev = rig.c().sentProjectRevision();
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.mode(), Mode::Leading);

    // The next row starts and the primary is in step with it.
    rig.host.state.item = 12;
    // Both sides move on to 12: the host shows that a new row has started, the follower that the
    // primary has started it too. Either one alone would not be enough for the handover.
    follower.item = 12;
    rig.clockMs += 100;
    QTest::ignoreMessage(QtInfoMsg, "SYNC handing over at the start of MULTI row 12");
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.mode(), Mode::HandingOver);
    QVERIFY(!rig.c().takeBackWaitsForNextRow());
}

// A new row starts while the primary is not in step. The secondary gives the primary a limited
// time to catch up, then lets this row pass and waits for another.
void TestSyncCoordinator::rowWaitSkipsARowThePrimaryIsNotInStepWith()
{
    CoordinatorRig rig;
    rig.secondaryLeading();
    rig.host.multi = true;
    rig.host.state.item = 11;
    rig.deliver(CoordinatorRig::message("takeBack"));
    rig.host.state.item = 12;
    // The item is left at its default while the host plays row 12, and just the revision matches.
    // This keeps the primary out of step for the whole test.
    SyncPlayState follower;  // still OFF AIR: not in step
    follower.rev = rig.c().sentProjectRevision();
    rig.c().evaluateFollower(follower, rig.clockMs);
    // The time runs from the evaluation that first saw row 12. At exactly 5000 ms the secondary
    // still waits for the primary to catch up; one millisecond later, at 5001, it gives the row up
    // and logs it.
    rig.clockMs += 5000;
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.mode(), Mode::Leading);
    rig.clockMs += 1;
    QTest::ignoreMessage(QtInfoMsg, "SYNC take back: primary not in step at the start of row 12 - waiting for the next row");
    rig.c().evaluateFollower(follower, rig.clockMs);
    QCOMPARE(rig.mode(), Mode::Leading);
    QVERIFY(rig.c().takeBackWaitsForNextRow());
    // Going OFF AIR hands over at once.
    rig.host.state.item = 0;
    // OFF AIR ends the wait even though the follower is still not in step, because there is no row
    // left that a handover could interrupt.
    rig.c().evaluateFollower(follower, rig.clockMs + 100);
    QCOMPARE(rig.mode(), Mode::HandingOver);
}

// The other end of the wait for a row: the primary is told that its request is held back,
// remembers it and reports one status change so that a display can show it.
void TestSyncCoordinator::peerWaitsForRowOnThePrimary()
{
    CoordinatorRig rig;
    rig.primaryRecovering(false);
    QSignalSpy status(&rig.c(), &SyncCoordinator::statusChanged);
    rig.deliver(CoordinatorRig::message("takeBackWaiting"));
    QVERIFY(rig.c().peerWaitsForNextRow());
    QCOMPARE(status.count(), 1);
    // Leaving Recovering clears it.
    rig.deliver(CoordinatorRig::message("handover"));
    QVERIFY(!rig.c().peerWaitsForNextRow());
}

// The round trip time appears only with a link and a known value. Zero is a real measurement and
// is shown, -1 means unknown and is left out, and 5 without a link is left out too. The detail
// follows in brackets when there is one.
void TestSyncCoordinator::statusText_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<qint64>("rtt");
    QTest::addColumn<bool>("takeover");
    QTest::addColumn<QString>("expected");

    QTest::newRow("connected with rtt and detail") << true << qint64(2) << true << "secondary leading rtt=2ms (leader output frozen)";
    QTest::newRow("rtt unknown") << true << qint64(-1) << false << "secondary following";
    QTest::newRow("rtt zero") << true << qint64(0) << false << "secondary following rtt=0ms";
    QTest::newRow("no link") << false << qint64(5) << false << "secondary following";
}

void TestSyncCoordinator::statusText()
{
    QFETCH(bool, connected);
    QFETCH(qint64, rtt);
    QFETCH(bool, takeover);
    QFETCH(QString, expected);

    CoordinatorRig rig;
    rig.secondaryFollowing();
    // The takeover comes before the link fields are changed, so that it is sent over the link as
    // the setup left it.
    if (takeover) {
        QTest::ignoreMessage(QtWarningMsg, "SYNC taking over from the leader: its ON AIR output is frozen");
        rig.c().sendTakeover(QStringLiteral("frozen"));
    }
    rig.link.connected = connected;
    rig.link.rttMs = rtt;
    QCOMPARE(rig.c().statusText(), expected);
}

// A switcher take belongs to the PC that leads. A follower passes it on as "remoteTake", while a
// leader has nobody to forward it to and sends nothing.
void TestSyncCoordinator::switcherTakeIsForwardedOnlyByAFollower()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.clearRecords();
    rig.c().forwardSwitcherTake();
    QVERIFY(rig.link.sent.isEmpty());

    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    QTest::ignoreMessage(QtInfoMsg, "SYNC switcher take forwarded to the leading PC");
    follower.c().forwardSwitcherTake();
    QCOMPARE(follower.link.sentTypes(), QStringList{"remoteTake"});

    // The first rig is used again as the receiving end: the leading primary turns the message into
    // a single call to its host.
    rig.deliver(CoordinatorRig::message("remoteTake"));
    QCOMPARE(rig.host.calls, QStringList{"remoteSwitcherTake"});
}

// The payload is built anew at each call of the provider, so a second call after the takeover must
// show the new mode, revision and demoted state.
void TestSyncCoordinator::heartbeatPayloadCarriesRevisionAndDemoted()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    QVERIFY(rig.link.provider);
    QJsonObject payload = rig.link.provider();
    QCOMPARE(payload.value("mode").toString(), QStringLiteral("leading"));
    QCOMPARE(payload.value("tookOver").toBool(true), false);
    SyncPlayState state = readSyncStateJson(payload.value("st").toObject());
    // Which revision is reported depends on the mode: a leader gives the one it sent, a recovering
    // PC the one it received. The leader compares the latter with its own to see whether the
    // follower has the current project.
    QCOMPARE(state.rev, rig.c().sentProjectRevision());
    // When the PC is not demoted the field is absent, not false, hence the optional.
    QVERIFY(!state.demoted.has_value());

    QTest::ignoreMessage(QtWarningMsg, "SYNC the other PC took over: this PC's ON AIR output was reported frozen");
    rig.deliver(CoordinatorRig::message("takeover", {{"reason", "frozen"}}));
    payload = rig.link.provider();
    QCOMPARE(payload.value("mode").toString(), QStringLiteral("recovering"));
    state = readSyncStateJson(payload.value("st").toObject());
    QCOMPARE(state.rev, rig.c().receivedProjectRevision());
    QCOMPARE(state.demoted, std::optional<bool>(true));
}

// Runs with a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSyncCoordinator)
#include "tst_synccoordinator.moc"
