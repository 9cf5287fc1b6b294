// The footer, banner and status decisions from one snapshot, without widgets: the lamp colours
// and their blinking, the lamps and the offset text for every link state, the order of the
// footer messages and every banner row. The coordinator is put into its states through the
// messages a peer would send (CoordinatorRig).

#include "sync/runtime/syncdisplay.h"

#include "../coordinatorrig.h"

#include "support/testmain.h"

#include <QTranslator>
#include <QtTest>

#include <limits>

using namespace plovis::sync;
using plovis::sync::test::CoordinatorRig;

// Compares what the sync display functions make of a SyncDisplayState with fixed expected colours,
// lamps, texts and banners. States come by two routes: linked() and inStep() build them by hand,
// or CoordinatorRig drives a coordinator into a named setup and syncDisplayState() turns it into a
// state. The _data slots hold the cases as table rows, and the slot of the same name without the
// suffix runs once for each row. The time is passed in as a number, so no check waits for a clock.
// What the tests share is the installed English translator, which must be in place before the
// texts are compared.
Q_DECLARE_METATYPE(plovis::sync::SyncLamp)
Q_DECLARE_METATYPE(plovis::sync::SyncBanner)
Q_DECLARE_METATYPE(plovis::sync::SyncDisplayState)

namespace {

// Stands for "no offset reported" in the tables, because 0 is a real offset that has its own text.
// The row "wild offset" therefore uses the minimum plus one, which is also the lowest value that
// can be negated without overflow.
constexpr qint64 kNoOffset = std::numeric_limits<qint64>::min();

// Gives a valid status whose other fields keep their defaults. The rows rely on those defaults
// causing no footer message: with media and xferPct changed, "Media copying 3 (45%)" must be the
// whole list.
FollowerStatus inStep(qint64 offsetMs = kNoOffset)
{
    FollowerStatus status;
    status.valid = true;
    status.hasOffset = offsetMs != kNoOffset;
    // The sentinel must not leak into the status as a number, so a status without an offset
    // carries 0 and hasOffset tells it apart from a measured 0.
    status.offsetMs = status.hasOffset ? offsetMs : 0;
    return status;
}

// Base state for the hand-written rows, which then change the few fields they are about. The mode
// may also be Standalone, and linkConnected stays at its default here: rows that depend on a
// connected link set it themselves.
SyncDisplayState linked(SyncCoordinator::Mode mode, SyncRole role, const FollowerStatus& status = inStep())
{
    SyncDisplayState state;
    state.enabled = true;
    state.role = role;
    state.mode = mode;
    state.followerStatus = status;
    // The second value is the set of takeover problems: 0 adds no message, while ReadinessMedia or
    // ReadinessPeer in the footer rows brings "Takeover NG".
    state.readiness = {true, 0};
    return state;
}

} // namespace

// Qt Test finds the private slots through the meta-object, runs initTestCase() first and
// cleanupTestCase() last, and pairs each _data slot with its test by name. Renaming one of a pair
// without the other leaves the test without its rows.
class TestSyncDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lampColourBlinksByKind_data();
    void lampColourBlinksByKind();
    void lampsAndOffsetForEveryLinkState_data();
    void lampsAndOffsetForEveryLinkState();
    void footerTextShowsRolesLampsAndOffset();
    void footerMessagesInOrder_data();
    void footerMessagesInOrder();
    void bannerRows_data();
    void bannerRows();
    void bannerFromTheCoordinatorsStates_data();
    void bannerFromTheCoordinatorsStates();
    void bannerStyleSheetFillsTheTemplate();

private:
    // installTranslator() keeps only a pointer, so the translator is a member and lives through
    // all the tests instead of being a local of initTestCase().
    QTranslator english;
};

void TestSyncDisplay::initTestCase()
{
    // The expected texts are the English ones. When the load fails, Qt Test runs none of the test
    // functions, so there is one clear failure instead of a wrong text in many rows.
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
}

void TestSyncDisplay::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&english);
}

// The rows sit on both sides of each change. Green changes every 1000 ms: 999 / 1000 is phase 0,
// on, and 1000 / 1000 is phase 1, off. Yellow changes every 500 ms, so 499 is on and 500 is off.
void TestSyncDisplay::lampColourBlinksByKind_data()
{
    QTest::addColumn<SyncLamp>("lamp");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<QString>("colour");
    QTest::newRow("green on") << SyncLamp::Green << qint64(0) << "#3ddc68";
    QTest::newRow("green still on") << SyncLamp::Green << qint64(999) << "#3ddc68";
    QTest::newRow("green off") << SyncLamp::Green << qint64(1000) << "#1f5f33";
    QTest::newRow("green on again") << SyncLamp::Green << qint64(2000) << "#3ddc68";
    // A time of the size a real clock gives: 1767000001500 / 1000 is 1767000001, an odd phase, so
    // the lamp is off. A calculation cut to 32 bits could not be relied on for this.
    QTest::newRow("green epoch time") << SyncLamp::Green << qint64(1767000001500) << "#1f5f33";
    QTest::newRow("yellow on") << SyncLamp::Yellow << qint64(499) << "#ffd60a";
    QTest::newRow("yellow off") << SyncLamp::Yellow << qint64(500) << "#6b5a00";
    QTest::newRow("yellow on again") << SyncLamp::Yellow << qint64(1000) << "#ffd60a";
    // Division rounds towards zero: -1 ms is still in the first on phase.
    QTest::newRow("green before the epoch") << SyncLamp::Green << qint64(-1) << "#3ddc68";
    // -500 / 500 is phase -1, and in C++ its remainder by 2 is -1, not 1. The off phase therefore
    // has to be recognised as "not 0"; a comparison with 1 would show the bright colour.
    QTest::newRow("yellow before the epoch") << SyncLamp::Yellow << qint64(-500) << "#6b5a00";
    QTest::newRow("red at 0") << SyncLamp::Red << qint64(0) << "#ff3b30";
    // 1500 ms falls into an off phase of both green and yellow, so this row shows that red does
    // not blink at all.
    QTest::newRow("red steady") << SyncLamp::Red << qint64(1500) << "#ff3b30";
}

void TestSyncDisplay::lampColourBlinksByKind()
{
    QFETCH(SyncLamp, lamp);
    QFETCH(qint64, nowMs);
    QFETCH(QString, colour);
    QCOMPARE(syncLampColor(lamp, nowMs), colour);
    // The HTML must carry the same colour as syncLampColor() gives for that moment, so that the
    // lamp's mark blinks in step with it.
    QCOMPARE(syncLampHtml(lamp, nowMs), QStringLiteral("<span style=\"color:%1\">\u25CF</span>").arg(colour));
}

// The lamp of the PC that leads or stands alone is green, and the other lamp tells how well the
// follower keeps up. Recovering and handing over differ: once a status is there, both lamps show
// the same colour.
void TestSyncDisplay::lampsAndOffsetForEveryLinkState_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<bool>("outOfStep");
    QTest::addColumn<SyncLamp>("pri");
    QTest::addColumn<SyncLamp>("sec");
    QTest::addColumn<QString>("offsetText");
    const auto G = SyncLamp::Green;
    const auto Y = SyncLamp::Yellow;
    const auto R = SyncLamp::Red;
    QTest::newRow("primary alone") << "primary-standalone" << false << kNoOffset << false << G << R << "";
    QTest::newRow("secondary alone") << "secondary-standalone" << false << kNoOffset << false << R << G << "";
    QTest::newRow("secondary after losing the primary") << "secondary-tookover" << false << kNoOffset << false << R << G
                                                         << "";
    // The offset of 12 is passed on with a status marked as not valid. It must count for nothing:
    // the follower's lamp stays red and no offset is shown.
    QTest::newRow("leading, no status yet") << "primary-leading" << false << qint64(12) << false << G << R << "";
    QTest::newRow("leading in step, no offset") << "primary-leading" << true << kNoOffset << false << G << G << "";
    QTest::newRow("leading in step +12") << "primary-leading" << true << qint64(12) << false << G << G << " +12ms";
    // 33 ms is the last offset that counts as in step and 34 ms the first that turns the
    // follower's lamp yellow. The sign does not matter, as the row with -34 shows.
    QTest::newRow("leading in step +33") << "primary-leading" << true << qint64(33) << false << G << G << " +33ms";
    QTest::newRow("leading +34 catching up") << "primary-leading" << true << qint64(34) << false << G << Y << " +34ms";
    QTest::newRow("leading -34 catching up") << "primary-leading" << true << qint64(-34) << false << G << Y
                                             << " \u221234ms";
    // Zero gets a plus-minus sign, and negative offsets use the minus sign U+2212 instead of a
    // hyphen, so the expected texts must be written with these characters.
    QTest::newRow("leading offset 0") << "primary-leading" << true << qint64(0) << false << G << G << " \u00B10ms";
    QTest::newRow("leading -7") << "primary-leading" << true << qint64(-7) << false << G << G << " \u22127ms";
    // Out of step outranks the offset: 5 ms alone would be green, but the flag makes the
    // follower's lamp red while the number is still shown.
    QTest::newRow("leading, follower out of step") << "primary-leading" << true << qint64(5) << true << G << R
                                                   << " +5ms";
    QTest::newRow("following in step") << "secondary-following" << true << qint64(3) << false << G << G << " +3ms";
    QTest::newRow("following +40") << "secondary-following" << true << qint64(40) << false << G << Y << " +40ms";
    QTest::newRow("following out of step") << "secondary-following" << true << qint64(0) << true << G << R
                                           << " \u00B10ms";
    QTest::newRow("secondary leading in step") << "secondary-leading" << true << qint64(1) << false << G << G
                                               << " +1ms";
    // Here the primary is the follower, so the yellow lamp moves to PRI. The lamps go by who
    // leads, not by the role's name.
    QTest::newRow("secondary leading, primary behind") << "secondary-leading" << true << qint64(-50) << false << Y
                                                       << G << " \u221250ms";
    // An offset of 2 ms would be green while leading. In this state it is yellow on both lamps,
    // since the change of leader is still ahead.
    QTest::newRow("recovering") << "primary-recovering" << true << qint64(2) << false << Y << Y << " +2ms";
    QTest::newRow("recovering out of step") << "primary-recovering" << true << qint64(2) << true << R << R << " +2ms";
    QTest::newRow("recovering, no status yet") << "primary-recovering" << false << kNoOffset << false << G << R << "";
    QTest::newRow("handing over") << "secondary-handingover" << true << qint64(0) << false << Y << Y << " \u00B10ms";
    // The most negative offset a peer could report does not overflow.
    QTest::newRow("wild offset") << "primary-leading" << true << std::numeric_limits<qint64>::min() + 1 << false << G
                                 << Y << " \u22129223372036854775807ms";
}

void TestSyncDisplay::lampsAndOffsetForEveryLinkState()
{
    QFETCH(QString, setup);
    QFETCH(bool, valid);
    QFETCH(qint64, offsetMs);
    QFETCH(bool, outOfStep);
    QFETCH(SyncLamp, pri);
    QFETCH(SyncLamp, sec);
    QFETCH(QString, offsetText);
    CoordinatorRig rig;
    QVERIFY(rig.enter(setup));
    // Rows with neither a valid status nor an offset leave the coordinator just as the rig's setup
    // left it, so they check the state before any status has been given.
    if (valid || offsetMs != kNoOffset) {
        FollowerStatus status = inStep(offsetMs);
        // inStep() marks its status as valid, so the row's own value has to be written over it
        // afterwards.
        status.valid = valid;
        rig.c().setFollowerStatus(status, outOfStep);
        rig.c().setReadiness({true, 0});
    }
    const SyncDisplayState state = syncDisplayState(rig.c(), true, rig.c().role());
    const SyncFooterLamps lamps = syncFooterLamps(state);
    QCOMPARE(lamps.primary, pri);
    QCOMPARE(lamps.secondary, sec);
    QCOMPARE(syncOffsetText(state), offsetText);
}

void TestSyncDisplay::footerTextShowsRolesLampsAndOffset()
{
    // 34 ms makes the follower yellow, and the time 0 used below is in the on phase of both
    // colours, so the expected HTML can be built with the same time.
    SyncDisplayState state = linked(SyncCoordinator::Leading, SyncRole::Primary, inStep(34));
    const QString green = syncLampHtml(SyncLamp::Green, 0);
    const QString yellow = syncLampHtml(SyncLamp::Yellow, 0);
    QCOMPARE(syncFooterText(state, 0), QStringLiteral("PRI ") + green + QStringLiteral(" SEC ") + yellow
                                           + QStringLiteral(" +34ms"));
    // The secondary's own lamp is SEC.
    state = linked(SyncCoordinator::Following, SyncRole::Secondary, inStep(-40));
    QCOMPARE(syncFooterText(state, 0), QStringLiteral("PRI ") + green + QStringLiteral(" SEC ") + yellow
                                           + QStringLiteral(" \u221240ms"));
    // Only this flag changes; role, mode and the -40 ms status stay filled in. Switched off must
    // win over all of them in the footer, the messages and the status text.
    state.enabled = false;
    QCOMPARE(syncFooterText(state, 0), QStringLiteral("SYNC off"));
    QVERIFY(syncFooterMessages(state).isEmpty());
    QCOMPARE(syncStatusText(state), QStringLiteral("SYNC off"));
}

void TestSyncDisplay::footerMessagesInOrder_data()
{
    QTest::addColumn<SyncDisplayState>("state");
    QTest::addColumn<QStringList>("messages");
    // Every cause of a message for a linked pair is set in this one state, so the row fixes the
    // order of the list and not only its contents.
    SyncDisplayState all = linked(SyncCoordinator::Leading, SyncRole::Primary);
    // A correction is shown as SEEK for less than 3000 ms: 2999 still shows it, and the row "a
    // seek 3 s ago is over" has 3000 and shows nothing.
    all.msSinceLastCorrection = 2999;
    all.followerOutOfStep = true;
    all.followerStatus.project = false;
    all.followerStatus.media = 2;
    all.followerStatus.standby = false;
    all.readiness = {true, ReadinessMedia};
    QTest::newRow("everything at once")
        << all << QStringList{"SEEK", "ASYNC", "Settings syncing…", "Media copying 2", "Standby preparing…", "Takeover NG"};
    SyncDisplayState percent = linked(SyncCoordinator::Following, SyncRole::Secondary);
    percent.followerStatus.media = 3;
    // The percentage is added only when there is one. The row above leaves xferPct at its default
    // and gets "Media copying 2" without brackets.
    percent.followerStatus.xferPct = 45;
    QTest::newRow("media with its percentage") << percent << QStringList{"Media copying 3 (45%)"};
    SyncDisplayState seekAge = linked(SyncCoordinator::Following, SyncRole::Secondary);
    // SEEK has two sources, this PC's own last correction and the follower's reported seek. Here
    // only the second is set, and an age of 0 counts as a seek just made.
    seekAge.followerStatus.seekAge = 0;
    QTest::newRow("the follower's seek") << seekAge << QStringList{"SEEK"};
    SyncDisplayState oldSeek = seekAge;
    oldSeek.followerStatus.seekAge = 3000;
    // Both sources are set to the limit, because either one still below 3000 would keep the
    // message.
    oldSeek.msSinceLastCorrection = 3000;
    QTest::newRow("a seek 3 s ago is over") << oldSeek << QStringList{};
    SyncDisplayState alone;
    alone.enabled = true;
    alone.mode = SyncCoordinator::Standalone;
    alone.filesToReceive = 4;
    alone.readiness = {true, ReadinessPeer};
    QTest::newRow("alone with files to copy") << alone << QStringList{"4 files to copy", "Takeover NG"};
    SyncDisplayState waiting = linked(SyncCoordinator::Leading, SyncRole::Primary);
    waiting.followerStatus.valid = false;
    // While linked without a valid status, the waiting message stands alone and the four files are
    // not mentioned, unlike in the row for a PC on its own.
    waiting.filesToReceive = 4;
    QTest::newRow("linked, no status yet") << waiting << QStringList{"Waiting for the other PC"};
    SyncDisplayState keys = alone;
    keys.filesToReceive = 0;
    keys.peerKeyMismatch = true;
    QTest::newRow("the other PC answers with another pass phrase") << keys << QStringList{"Passphrase differs", "Takeover NG"};
    // peerKeyMismatch is still set. A connected link outranks it, so an old mismatch does not stay
    // in the footer once the two PCs have linked.
    keys.linkConnected = true;
    QTest::newRow("linked after all") << keys << QStringList{"Takeover NG"};
    SyncDisplayState notFound = alone;
    notFound.filesToReceive = 0;
    notFound.unresolvedPeer = QStringLiteral("peer.example");
    QTest::newRow("the other PC's name not found") << notFound << QStringList{"Other PC not found", "Takeover NG"};
    SyncDisplayState off = all;
    off.enabled = false;
    QTest::newRow("sync off") << off << QStringList{};
}

void TestSyncDisplay::footerMessagesInOrder()
{
    QFETCH(SyncDisplayState, state);
    QFETCH(QStringList, messages);
    QCOMPARE(syncFooterMessages(state), messages);
}

// Several rows set more than one cause, which fixes the order of precedence between banners. Rows
// reuse s and change it step by step, so moving a row can change its meaning; rows already added
// keep their own copy of the state.
void TestSyncDisplay::bannerRows_data()
{
    QTest::addColumn<SyncDisplayState>("state");
    QTest::addColumn<SyncBanner>("banner");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colours");
    QTest::addColumn<bool>("button");
    // The three colours are background, border and text, in the order in which
    // syncBannerStyleSheet() takes them.
    const QString red = QStringLiteral("#4a0e0e,#ff4040,#ffd0d0");
    const QString teal = QStringLiteral("#0e3a2a,#2BD1BE,#c8fff4");
    const QString blue = QStringLiteral("#0e2a4a,#40a0ff,#d0e8ff");
    const QString amber = QStringLiteral("#3a2a08,#f0a020,#ffd98a");
    const QString demotedPrimary = QStringLiteral(
        "The secondary took over because this PC's ON AIR output stopped. Restart Orvane on this PC, then take back as usual.");

    SyncDisplayState s = linked(SyncCoordinator::Standalone, SyncRole::Secondary);
    s.tookOver = true;
    QTest::newRow("primary lost") << s << SyncBanner::PrimaryLost
                                  << "PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here." << red
                                  << false;
    s = linked(SyncCoordinator::HandingOver, SyncRole::Secondary);
    s.peerWaitsForRow = true;
    // With primaryReady also set, the banner about the pending handover must win over "Primary is
    // back".
    s.primaryReady = true;
    QTest::newRow("handover at the next row")
        << s << SyncBanner::HandoverRow
        << "The primary asked to lead again: handing over at the start of the next row (or at OFF AIR)." << teal << false;
    s = linked(SyncCoordinator::Leading, SyncRole::Secondary);
    s.primaryReady = true;
    s.demoted = true;
    QTest::newRow("primary ready, before demoted")
        << s << SyncBanner::PrimaryReady << "Primary is back and in step. It takes over when you go OFF AIR." << teal
        << false;
    s = linked(SyncCoordinator::Recovering, SyncRole::Primary);
    // The mode alone would give the Recovering banner; demoted outranks it because the operator
    // first has to restart this PC's output. The take-back button still follows canTakeBack, as
    // the next row shows.
    s.demoted = true;
    s.canTakeBack = true;
    QTest::newRow("demoted primary") << s << SyncBanner::Demoted << demotedPrimary << red << true;
    s.canTakeBack = false;
    QTest::newRow("demoted primary, cannot take back") << s << SyncBanner::Demoted << demotedPrimary << red << false;
    s = linked(SyncCoordinator::Following, SyncRole::Secondary);
    s.demoted = true;
    QTest::newRow("demoted secondary")
        << s << SyncBanner::Demoted
        << "The primary took over because this PC's ON AIR output stopped. Restart Orvane on this PC so that it can back up the primary again."
        << red << false;
    s = linked(SyncCoordinator::Leading, SyncRole::Secondary);
    // A known reason code is replaced by words: "frozen" appears in the banner as "picture not
    // moving".
    s.takeoverReason = QStringLiteral("frozen");
    QTest::newRow("leader failed") << s << SyncBanner::LeaderFailed
                                   << "Primary ON AIR OUTPUT FAILED (picture not moving) - this PC took over. Operate Orvane on this PC."
                                   << red << false;
    s.takeoverReason = QStringLiteral("<b>odd</b>");
    QTest::newRow("leader failed, unknown reason as it came")
        << s << SyncBanner::LeaderFailed
        << "Primary ON AIR OUTPUT FAILED (<b>odd</b>) - this PC took over. Operate Orvane on this PC." << red << false;
    s = linked(SyncCoordinator::Following, SyncRole::Secondary);
    s.notFollowingLeader = true;
    QTest::newRow("leader unhealthy") << s << SyncBanner::LeaderUnhealthy
                                      << "The Primary's ON AIR output is not working. This PC plays on without following it."
                                      << red << false;
    s = linked(SyncCoordinator::Leading, SyncRole::Primary);
    s.followerOutOfStep = true;
    // The bracket in the expected text speaks of media still copying and of a different clip or
    // position, which match the two status fields set here.
    s.followerStatus.media = 1;
    s.followerStatus.onAir = false;
    QTest::newRow("out of step")
        << s << SyncBanner::OutOfStep
        << "ASYNC - the secondary is not in step with this ON AIR (media still copying, different clip or position). Redundancy is not guaranteed until it catches up."
        << red << false;
    s = linked(SyncCoordinator::Recovering, SyncRole::Primary);
    s.canTakeBack = true;
    QTest::newRow("recovering") << s << SyncBanner::Recovering
                                << "Following the secondary. The primary takes over when the secondary goes OFF AIR."
                                << blue << true;
    s.canTakeBack = false;
    QTest::newRow("recovering, own output not working") << s << SyncBanner::Recovering
                                                        << "Following the secondary. The primary takes over when the secondary goes OFF AIR."
                                                        << blue << false;
    s.canTakeBack = true;
    // canTakeBack is still true, yet the button has to go: the request has been made and a second
    // press would add nothing.
    s.takeBackRequested = true;
    QTest::newRow("take-back pending") << s << SyncBanner::TakeBackPending
                                       << "Returning to the primary as soon as it is in step with the secondary…" << blue
                                       << false;
    // Builds on the request set above; waiting for the row only changes which pending text is
    // shown.
    s.takeBackWaitsForRow = true;
    QTest::newRow("take-back at the next row")
        << s << SyncBanner::TakeBackRow
        << "MULTI is ON AIR: returning to the primary at the start of the next row (or at OFF AIR)." << blue << false;
    s = linked(SyncCoordinator::Standalone, SyncRole::Primary);
    // A loss can be reported only for a secondary that was there before. With peerSeen false, the
    // same state gives no banner, as "secondary never seen" shows.
    s.peerSeen = true;
    QTest::newRow("secondary lost") << s << SyncBanner::SecondaryLost
                                    << "SECONDARY LOST - redundancy is not available." << amber << false;
    const QString keysDiffer = QStringLiteral(
        "The other PC answers, but its passphrase differs. Set the same passphrase on both PCs and compare the key codes.");
    // A record that fails the pass phrase never hides the loss (the footer names it beside).
    s.peerKeyMismatch = true;
    QTest::newRow("other pass phrase after the secondary was lost")
        << s << SyncBanner::SecondaryLost << "SECONDARY LOST - redundancy is not available." << amber << false;
    s.peerKeyMismatch = false;
    s.peerSeen = false;
    QTest::newRow("secondary never seen") << s << SyncBanner::None << "" << "" << false;
    s.peerKeyMismatch = true;
    QTest::newRow("other pass phrase on the primary") << s << SyncBanner::KeyMismatch << keysDiffer << amber << false;
    s.peerKeyMismatch = false;
    s.peerSeen = true;
    s.linkConnected = true;
    QTest::newRow("secondary connected") << s << SyncBanner::None << "" << "" << false;
    s = linked(SyncCoordinator::Standalone, SyncRole::Secondary);
    s.peerSeen = true;
    QTest::newRow("a secondary shows no lost secondary") << s << SyncBanner::None << "" << "" << false;
    // peerSeen is still true, but on a secondary it brings no loss banner that could take
    // precedence, so the mismatch is shown here, unlike on the primary.
    s.peerKeyMismatch = true;
    QTest::newRow("other pass phrase on the secondary") << s << SyncBanner::KeyMismatch << keysDiffer << amber << false;
    s = linked(SyncCoordinator::Leading, SyncRole::Primary);
    QTest::newRow("leading in step") << s << SyncBanner::None << "" << "" << false;
    s = linked(SyncCoordinator::Standalone, SyncRole::Secondary);
    s.tookOver = true;
    // This is the state of the first row, "primary lost", with sync switched off: even the most
    // urgent banner must not appear then.
    s.enabled = false;
    QTest::newRow("sync off") << s << SyncBanner::None << "" << "" << false;
}

void TestSyncDisplay::bannerRows()
{
    QFETCH(SyncDisplayState, state);
    QFETCH(SyncBanner, banner);
    QFETCH(QString, text);
    QFETCH(QString, colours);
    QFETCH(bool, button);
    const SyncBannerChoice choice = chooseSyncBanner(state);
    QCOMPARE(choice.banner, banner);
    QCOMPARE(choice.text, text);
    QCOMPARE(choice.colours, colours);
    QCOMPARE(choice.takeBackButton, button);
}

// The hand-written rows could describe states the coordinator never reaches. These rows check the
// fields as a real coordinator fills them, including that a primary still recovering loses its
// button when the link is down.
void TestSyncDisplay::bannerFromTheCoordinatorsStates_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<SyncBanner>("banner");
    QTest::addColumn<bool>("button");
    QTest::newRow("primary leading") << "primary-leading" << true << SyncBanner::None << false;
    QTest::newRow("primary recovering") << "primary-recovering" << true << SyncBanner::Recovering << true;
    QTest::newRow("primary recovering, link down") << "primary-recovering" << false << SyncBanner::Recovering << false;
    QTest::newRow("primary demoted") << "primary-recovering-demoted" << true << SyncBanner::Demoted << true;
    QTest::newRow("secondary following") << "secondary-following" << true << SyncBanner::None << false;
    QTest::newRow("secondary took over, alone") << "secondary-tookover" << false << SyncBanner::PrimaryLost << false;
    QTest::newRow("secondary demoted") << "secondary-demoted" << true << SyncBanner::Demoted << false;
}

void TestSyncDisplay::bannerFromTheCoordinatorsStates()
{
    QFETCH(QString, setup);
    QFETCH(bool, linkUp);
    QFETCH(SyncBanner, banner);
    QFETCH(bool, button);
    CoordinatorRig rig;
    QVERIFY(rig.enter(setup));
    // The link is changed only after enter() has brought the coordinator into its state, and
    // before canTakeBack() is asked below; the other way round the "link down" row would get the
    // answer for a working link.
    rig.link.connected = linkUp;
    SyncDisplayState state = syncDisplayState(rig.c(), true, rig.c().role());
    state.canTakeBack = rig.c().canTakeBack();
    state.linkConnected = linkUp;
    const SyncBannerChoice choice = chooseSyncBanner(state);
    QCOMPARE(choice.banner, banner);
    QCOMPARE(choice.takeBackButton, button);
}

void TestSyncDisplay::bannerStyleSheetFillsTheTemplate()
{
    // 3 is the corner radius and 8 the side padding, both in pixels. The button's hover rule swaps
    // colours: the border colour becomes its background and the banner's background becomes its
    // text.
    const QString sheet = syncBannerStyleSheet(QStringLiteral("#0e2a4a,#40a0ff,#d0e8ff"), 3, 8);
    QVERIFY2(sheet.startsWith(QStringLiteral("#syncBanner { background: #0e2a4a; border: 1px solid #40a0ff; border-radius: 3px; }"
                                             "#syncBannerLabel { color: #d0e8ff; font-weight: 700;")),
             qPrintable(sheet));
    QVERIFY(sheet.contains(QStringLiteral("padding: 0 8px;")));
    QVERIFY(sheet.endsWith(QStringLiteral("#syncTakeBackButton:hover { background: #40a0ff; color: #0e2a4a; }")));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that include the meta-object code that Q_OBJECT asks for would be undefined at link time.
PLOVIS_TEST_MAIN(TestSyncDisplay)
#include "tst_syncdisplay.moc"
