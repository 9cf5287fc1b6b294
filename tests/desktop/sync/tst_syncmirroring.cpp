// Project and operation mirroring on a fake host and link: the debounced and held project send,
// path rewriting both ways with a refused outside path, standby and operation messages, the
// follower's allow-list, and a project too large for one frame.

#include "coordinatorrig.h"

#include "sync/syncactionsets.h"
#include "sync/syncoperationargs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

// A host with only what it must implement.
class MinimalHost : public SyncHost
{
public:
    SyncPlayState currentState() override { return {}; }
    // An empty JSON object is still a project that can be sent; an empty byte array would not be.
    QByteArray serializeProject() override { return "{}"; }
    // The comma operator counts the call and then returns true, so each project counts as applied.
    bool applyProject(const QByteArray&, QString*) override { return ++applied, true; }
    bool runOperation(const QString&, const QVariantList&, const QJsonObject&) override { return true; }
    void followState(const SyncPlayState&) override {}
    void setFollowing(bool) override {}
    void selectSwitcherInput(int) override {}
    QString syncRoot() override { return {}; }
    int applied = 0;
};

// Builds one playlist with one clip for each path, in the given order. The indented output differs
// from the compact form that the coordinator writes, so a test can tell whether a document has
// been through it.
QByteArray documentWithPaths(const QStringList& paths)
{
    QJsonArray clips;
    for (const QString& path : paths)
        clips.append(QJsonObject{{"filePath", path}, {"name", "clip"}});
    const QJsonObject doc{{"format", "plovis-playlist"},
                          {"version", 1},
                          {"playlists", QJsonArray{QJsonObject{{"clips", clips}}}}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

// The reverse of documentWithPaths: reads the clips of the first playlist only. Missing members
// give empty values in Qt's JSON classes, so a document of another shape yields an empty list
// instead of a crash.
QStringList pathsOf(const QByteArray& document)
{
    QStringList paths;
    const QJsonArray clips = QJsonDocument::fromJson(document)
                                 .object()
                                 .value("playlists")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value("clips")
                                 .toArray();
    for (const QJsonValue& clip : clips)
        paths << clip.toObject().value("filePath").toString();
    return paths;
}

} // namespace

// Most tests join two rigs by hand: a message is taken from one rig's link.sent and given to the
// other with deliver(), so order and content are under the test's control. Entering a state can
// itself send messages, a project for instance, which is why many tests call clearRecords() before
// the step they examine.
class TestSyncMirroring : public QObject
{
    Q_OBJECT

private slots:
    void hostWithOnlyThePureOperations();
    void burstOfChangesSendsOneProject();
    void projectSendingHeldAndReleased();
    void emptyProjectIsNotSent();
    void emptyPathsTravelUnchanged();
    void pathsAreRewrittenBothWays_data();
    void pathsAreRewrittenBothWays();
    void outsidePathRefusesTheProject();
    void projectFlagsOnlyReachASecondary();
    void failedApplyKeepsTheRevision();
    void tooLargeProjectIsReportedOnce();
    void standbyMessages();
    void operationsAreMirrored();
    void mirroredRateIsHeldToThePlayoutsRange_data();
    void mirroredRateIsHeldToThePlayoutsRange();
    void takeCarriesTheTimeSinceTheLeadersTake_data();
    void takeCarriesTheTimeSinceTheLeadersTake();
    void staleOperationsAreLeftToTheHeartbeat_data();
    void staleOperationsAreLeftToTheHeartbeat();
    void followerIgnoresOperationsOutsideTheSet();
    void allowList_data();
    void allowList();
    void actionSets();
};

// Runs both roles on hosts that override nothing optional, so that the defaults of SyncHost are
// exercised by a take request, the project flags and a standby. Those calls have to return without
// disturbing the coordinator; the one visible effect is the applied project and its revision.
void TestSyncMirroring::hostWithOnlyThePureOperations()
{
    MinimalHost leaderHost, followerHost;
    FakeSyncLink leaderLink, followerLink;
    SyncCoordinator leader(&leaderHost, &leaderLink);
    SyncCoordinator follower(&followerHost, &followerLink);
    leader.start(SyncRole::Primary);
    leader.onControlMessage(CoordinatorRig::hello(SyncRole::Secondary));
    const QJsonObject project = leaderLink.sent.last();
    // The fallback is the opposite of the expected value: a missing or non-boolean member would
    // read as true and fail, so the leader has to write both flags even when they are false.
    QCOMPARE(project.value("audioOnly").toBool(true), false);
    QCOMPARE(project.value("multi").toBool(true), false);
    leader.onControlMessage(CoordinatorRig::message("remoteTake"));

    follower.start(SyncRole::Secondary);
    follower.onControlMessage(CoordinatorRig::hello(SyncRole::Primary));
    QJsonObject flagged = project;
    // The flags are turned on to make the follower go through its flag handling on a host that
    // does not override it.
    flagged.insert("audioOnly", true);
    flagged.insert("multi", true);
    follower.onControlMessage(flagged);
    follower.onControlMessage(CoordinatorRig::message("standby", {{"item", "4"}}));
    QCOMPARE(followerHost.applied, 1);
    QCOMPARE(follower.receivedProjectRevision(), leader.sentProjectRevision());
}

// Five changes 20 ms apart must end in one project message. The revision rises by one for what is
// sent, not for each change, and a follower does not even mark a send as pending.
void TestSyncMirroring::burstOfChangesSendsOneProject()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.clearRecords();
    // Taking the lead may already have sent a project, so the expected revision is counted from
    // here and not from zero.
    const quint64 before = rig.c().sentProjectRevision();
    for (int i = 0; i < 5; ++i) {
        rig.c().projectChanged();
        QTest::qWait(20);
    }
    // Still pending after the loop: the changes came faster than the delay runs out, so none of
    // them has been sent on its own.
    QVERIFY(rig.c().isProjectSendPending());
    // QTRY_COMPARE keeps the event loop running until the delayed send happens. The whole list is
    // compared, so a second message recorded by then would fail too.
    QTRY_COMPARE(rig.link.sentTypes(), QStringList{"project"});
    QCOMPARE(rig.link.sent.first().value("rev").toString(), QString::number(before + 1));
    QVERIFY(!rig.c().isProjectSendPending());

    // A follower never sends its project.
    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    follower.c().projectChanged();
    QVERIFY(!follower.c().isProjectSendPending());
}

// While the hold is set, neither the delay nor an explicit flush may send, yet the change must not
// be forgotten: the release sends it at once, which is why the check after it does not wait.
void TestSyncMirroring::projectSendingHeldAndReleased()
{
    CoordinatorRig rig;
    rig.primaryLeading();
    rig.clearRecords();
    // ignoreMessage has to come before the call that logs. It also fails the test if the message
    // never appears, so it serves as a check of the log line.
    QTest::ignoreMessage(QtInfoMsg, "SYNC project sending held until the startup project is loaded");
    rig.c().setProjectSendHeld(true);
    rig.c().projectChanged();
    rig.c().flushPendingProject();
    QVERIFY(rig.link.sent.isEmpty());
    QTest::ignoreMessage(QtInfoMsg, "SYNC project sending released");
    rig.c().setProjectSendHeld(false);
    QCOMPARE(rig.link.sentTypes(), QStringList{"project"});

    // Releasing with nothing pending sends nothing.
    rig.clearRecords();
    rig.c().setProjectSendHeld(true);
    rig.c().setProjectSendHeld(false);
    QVERIFY(rig.link.sent.isEmpty());
}

// A peer must never receive a document that cannot be read. Neither an empty project nor text that
// is not JSON is sent, and neither uses up a revision, which stays at 0.
void TestSyncMirroring::emptyProjectIsNotSent()
{
    CoordinatorRig rig;
    rig.host.project.clear();
    rig.primaryLeading();
    QVERIFY(!rig.link.sentTypes().contains("project"));
    QCOMPARE(rig.c().sentProjectRevision(), quint64(0));
    rig.host.project = "not json";
    rig.c().sendProject();
    QCOMPARE(rig.c().sentProjectRevision(), quint64(0));
}

// Covers the walk through the document by itself. With true as its second argument, rewritePaths
// puts the owner's role and a bar before each path, but an empty path names no file and gets no
// owner. The result is compact JSON even when no path was changed.
void TestSyncMirroring::emptyPathsTravelUnchanged()
{
    CoordinatorRig rig;
    const QByteArray doc = documentWithPaths({"", ""});
    QCOMPARE(rig.c().rewritePaths(doc, true), QJsonDocument::fromJson(doc).toJson(QJsonDocument::Compact));
    // Members named filePath that are not strings are walked like anything else.
    const QByteArray nested = R"({"filePath":{"filePath":"/x/a.mp4"},"list":[[{"filePath":"/y/b.mp4"}]]})";
    // The role has to be set first, since it becomes the owner written before each path: /x/a.mp4
    // turns into primary|/x/a.mp4.
    rig.c().start(SyncRole::Primary);
    const QByteArray out = rig.c().rewritePaths(nested, true);
    QVERIFY(out.contains(R"("filePath":"primary|/x/a.mp4")"));
    QVERIFY(out.contains(R"("filePath":"primary|/y/b.mp4")"));
    // The top level may be an array as well as an object.
    const QByteArray array = R"([{"filePath":"/z/c.mp4"}])";
    QCOMPARE(rig.c().rewritePaths(array, true), QByteArray(R"([{"filePath":"primary|/z/c.mp4"}])"));
}

// Each kind of absolute path gets its own first folder, so files from different roots cannot meet
// at one place: the drive letter in upper case, UNC for a network share and ROOT for a posix path.
// Backslashes become slashes, so d:\Media\news\b.mov ends as D/Media/news/b.mov.
void TestSyncMirroring::pathsAreRewrittenBothWays_data()
{
    QTest::addColumn<QString>("leaderPath");
    QTest::addColumn<QString>("tail");  // below "<sync folder>/primary/"

    QTest::newRow("drive letter") << "C:/clips/a.mp4" << "C/clips/a.mp4";
    QTest::newRow("drive letter, backslashes") << "d:\\Media\\news\\b.mov" << "D/Media/news/b.mov";
    QTest::newRow("network share") << "\\\\server\\share\\c.mxf" << "UNC/server/share/c.mxf";
    QTest::newRow("posix") << "/home/op/clip.mp4" << "ROOT/home/op/clip.mp4";
}

// Sends a real project from one rig to another, so both halves of the rewriting are tested against
// each other. The follower looks for the leader's files in its own sync folder, below a folder
// named after the owner's role.
void TestSyncMirroring::pathsAreRewrittenBothWays()
{
    QFETCH(QString, leaderPath);
    QFETCH(QString, tail);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CoordinatorRig leader;
    leader.host.project = documentWithPaths({leaderPath});
    leader.primaryLeading();
    // The project is the last message sent on taking the lead; the type is checked so that a
    // change in that order fails here and not further down.
    const QJsonObject project = leader.link.sent.last();
    QCOMPARE(project.value("type").toString(), QStringLiteral("project"));

    CoordinatorRig follower;
    follower.host.root = folder.path();
    follower.secondaryFollowing();
    follower.deliver(project);
    QCOMPARE(follower.host.appliedProjects.size(), 1);
    const QStringList paths = pathsOf(follower.host.appliedProjects.first());
    QCOMPARE(paths, QStringList{QDir(folder.path()).absolutePath() + "/primary/" + tail});
    // ".." in the leader's path never leaves the folder.
    CoordinatorRig climbing;
    climbing.host.root = folder.path();
    climbing.secondaryFollowing();
    climbing.deliver(CoordinatorRig::message(
        "project", {{"rev", "1"}, {"doc", QString::fromUtf8(documentWithPaths({"primary|/../../etc/passwd"}))}}));
    // Unlike the malformed paths of the next test, this one has an owner and an absolute path, so
    // the project is applied with the path placed below the owner's folder.
    QCOMPARE(climbing.host.appliedProjects.size(), 1);
    QVERIFY(pathsOf(climbing.host.appliedProjects.first()).first().startsWith(QDir(folder.path()).absolutePath() + "/primary/"));
    // After a successful apply the follower holds the leader's own revision number, which lets the
    // two sides compare what they have.
    QCOMPARE(follower.c().receivedProjectRevision(), leader.c().sentProjectRevision());
}

// A project is applied whole or not at all. One path that cannot be placed stops it before the
// host sees anything, the revision stays at 0 although the message carried 4, and the status
// detail tells the operator.
void TestSyncMirroring::outsidePathRefusesTheProject()
{
    QTemporaryDir folder;
    CoordinatorRig follower;
    follower.host.root = folder.path();
    follower.secondaryFollowing();
    follower.clearRecords();
    // One good path beside a hostile one: the whole project is refused.
    const QStringList hostile = {"primary|", "primary|relative/a.mp4", "secondary|relative/x.mp4", "no-owner",
                                 "other|/x.mp4"};
    for (const QString& path : hostile) {
        const QByteArray doc = documentWithPaths({"primary|/home/op/ok.mp4", path});
        // Each call covers one message, so it is repeated for every path.
        QTest::ignoreMessage(QtWarningMsg, "SYNC could not apply the peer project: ");
        follower.deliver(CoordinatorRig::message("project", {{"rev", "4"}, {"doc", QString::fromUtf8(doc)}}));
        QVERIFY2(follower.host.appliedProjects.isEmpty(), qPrintable(path));
        QCOMPARE(follower.c().currentStatusDetail(), QStringLiteral("project not applied: "));
        QCOMPARE(follower.c().receivedProjectRevision(), quint64(0));
    }

    // An empty sync folder places nothing of the other machine.
    CoordinatorRig noFolder;
    noFolder.secondaryFollowing();
    QTest::ignoreMessage(QtWarningMsg, "SYNC could not apply the peer project: ");
    noFolder.deliver(CoordinatorRig::message(
        "project", {{"rev", "1"}, {"doc", QString::fromUtf8(documentWithPaths({"primary|C:/clips/a.mp4"}))}}));
    QVERIFY(noFolder.host.appliedProjects.isEmpty());
    QCOMPARE(noFolder.c().currentStatusDetail(), QStringLiteral("project not applied: "));
}

// The audio-only and multi settings travel with the project, but only a secondary takes them over.
// A primary that is recovering applies the same project and keeps its own settings.
void TestSyncMirroring::projectFlagsOnlyReachASecondary()
{
    CoordinatorRig leader;
    leader.host.audioOnly = true;
    leader.host.multi = true;
    leader.primaryLeading();
    const QJsonObject project = leader.link.sent.last();
    QCOMPARE(project.value("audioOnly").toBool(false), true);
    QCOMPARE(project.value("multi").toBool(false), true);

    CoordinatorRig secondary;
    secondary.secondaryFollowing();
    secondary.deliver(project);
    QVERIFY(secondary.host.called("applyPeerAudioOnly:true"));
    QVERIFY(secondary.host.called("applyPeerMulti:true"));

    // "multi" that is not a JSON bool is dropped.
    QJsonObject oddMulti = project;
    // The flag is not converted: the text "yes" counts neither as true nor as false, so the host
    // is not called for it.
    oddMulti.insert("multi", "yes");
    secondary.host.calls.clear();
    secondary.deliver(oddMulti);
    QVERIFY(!secondary.host.calls.filter("applyPeerMulti").size());

    CoordinatorRig primary;
    primary.primaryRecovering(false);
    primary.deliver(project);
    QVERIFY(primary.host.called("applyProject"));
    // The filter matches both applyPeerAudioOnly and applyPeerMulti, so one check rules out the
    // two calls.
    QVERIFY(primary.host.calls.filter("applyPeer").isEmpty());
}

// The host has the last word on a project. When it refuses, its reason goes into the log and the
// status detail, and revision 3 is not recorded: recording it would claim a project that the host
// does not hold.
void TestSyncMirroring::failedApplyKeepsTheRevision()
{
    CoordinatorRig follower;
    follower.host.applyResult = false;
    follower.host.applyError = "unsupported version";
    follower.secondaryFollowing();
    QTest::ignoreMessage(QtWarningMsg, "SYNC could not apply the peer project: unsupported version");
    follower.deliver(CoordinatorRig::message("project", {{"rev", "3"}, {"doc", "{}"}}));
    QCOMPARE(follower.c().receivedProjectRevision(), quint64(0));
    QCOMPARE(follower.c().currentStatusDetail(), QStringLiteral("project not applied: unsupported version"));
}

// A project that cannot fit is held back before sending and uses up no revision, however often the
// peer asks. The status detail stays until a project goes out.
void TestSyncMirroring::tooLargeProjectIsReportedOnce()
{
    CoordinatorRig rig;
    QByteArray big = "{\"notes\":\"";
    // 17 MiB is 17825792 bytes, above the 16777216 that a record may have. It is a single long
    // string, so writing the JSON compactly cannot bring it under the limit.
    big += QByteArray(17 * 1024 * 1024, 'a');
    big += "\"}";
    rig.host.project = big;
    // The byte count is matched by pattern, as the test does not depend on the exact size that is
    // logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SYNC project too large to send \\(\\d+ bytes\\)$"));
    rig.primaryLeading();
    QVERIFY(rig.link.sent.isEmpty() || !rig.link.sentTypes().contains("project"));
    QCOMPARE(rig.c().sentProjectRevision(), quint64(0));
    QCOMPARE(rig.c().currentStatusDetail(), QStringLiteral("project too large to send"));
    // The follower keeps asking: no second log for the same revision.
    rig.deliver(CoordinatorRig::message("needProject"));
    rig.deliver(CoordinatorRig::message("needProject"));
    QCOMPARE(rig.c().sentProjectRevision(), quint64(0));

    // Once it fits again it goes out and the detail clears.
    rig.host.project = "{}";
    rig.deliver(CoordinatorRig::message("needProject"));
    // The first project that fits gets revision 1, which shows that the refused attempts before it
    // were not counted.
    QCOMPARE(rig.c().sentProjectRevision(), quint64(1));
    QCOMPARE(rig.c().currentStatusDetail(), QString());
}

// Cueing an item by id only makes sense once the follower has the project containing it, so a
// pending project is sent ahead of the standby without waiting for its delay.
void TestSyncMirroring::standbyMessages()
{
    CoordinatorRig leader;
    leader.primaryLeading();
    leader.clearRecords();
    leader.c().projectChanged();
    leader.c().sendStandby(77);
    // The pending project goes first.
    QCOMPARE(leader.link.sentTypes(), (QStringList{"project", "standby"}));
    // Ids travel as decimal text. A JSON number is a double and exact only up to 2^53, too little
    // for a 64-bit id.
    QCOMPARE(leader.link.sent.last().value("item").toString(), QStringLiteral("77"));

    CoordinatorRig follower;
    follower.secondaryFollowing();
    // With item 5 already selected, none of the next four messages may reach the host: 0 is no
    // item, 5 would change nothing, -3 is not an unsigned number, and 9 is a JSON number where
    // text is required.
    follower.host.state.sel = 5;
    follower.clearRecords();
    follower.deliver(CoordinatorRig::message("standby", {{"item", "0"}}));
    follower.deliver(CoordinatorRig::message("standby", {{"item", "5"}}));
    follower.deliver(CoordinatorRig::message("standby", {{"item", "-3"}}));
    follower.deliver(CoordinatorRig::message("standby", {{"item", 9}}));
    QVERIFY(follower.host.calls.isEmpty());
    // The largest unsigned 64-bit value, 2^64 - 1, has to arrive with every digit; a signed or
    // floating-point conversion on the way would change it.
    follower.deliver(CoordinatorRig::message("standby", {{"item", "18446744073709551615"}}));
    QCOMPARE(follower.host.calls, QStringList{"cueStandby:18446744073709551615"});

    // A follower sends no standby.
    follower.clearRecords();
    follower.c().sendStandby(3);
    QVERIFY(follower.link.sent.isEmpty());
}

// An operation is sent only by a leader, only if it is in the mirrored set and only if all its
// arguments can be encoded. The receiving side has its own rule: a follower runs it, a leader
// leaves it alone.
void TestSyncMirroring::operationsAreMirrored()
{
    CoordinatorRig leader;
    leader.primaryLeading();
    leader.clearRecords();
    const QJsonObject context{{"item", "12"}};
    leader.c().sendOperation("ProgramSeek", {QVariant::fromValue<qint64>(65000)}, context);
    leader.c().sendOperation("EditPlay", {}, {});  // not mirrored
    QCOMPARE(leader.link.sentTypes(), QStringList{"op"});
    const QJsonObject op = leader.link.sent.first();
    QCOMPARE(op.value("action").toString(), QStringLiteral("ProgramSeek"));
    // The context arrives exactly as given, so nothing was added to it for this action.
    QCOMPARE(op.value("ctx").toObject(), context);

    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    follower.deliver(op);
    QCOMPARE(follower.host.calls, QStringList{"runOperation:ProgramSeek"});

    // Nothing is mirrored while handing over or by a follower.
    follower.clearRecords();
    follower.c().sendOperation("ProgramPlay", {}, {});
    QVERIFY(follower.link.sent.isEmpty());

    // An argument that cannot travel.
    leader.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, "SYNC cannot send arguments of ProgramPlay");
    // The variant holds a plain C string pointer, which has no encoding. The whole operation is
    // dropped, as running it on the follower without its argument would do something else.
    leader.c().sendOperation("ProgramPlay", {QVariant::fromValue(QObject::staticMetaObject.className())}, {});
    QVERIFY(leader.link.sent.isEmpty());

    // "op" at a leader is ignored without a log.
    leader.deliver(op);
    QVERIFY(leader.host.calls.isEmpty());
}

// A rate the playout's buttons do not reach arrives as the nearest one they do; what is no
// positive number is left for the playout to refuse.
void TestSyncMirroring::mirroredRateIsHeldToThePlayoutsRange_data()
{
    QTest::addColumn<QJsonObject>("argument");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("in range") << QJsonObject{{"t", "double"}, {"v", 1.25}} << QVariant(1.25);
    // The upper end is 3.0, so 1e308 and 3.5 both arrive as 3.0.
    QTest::newRow("huge") << QJsonObject{{"t", "double"}, {"v", 1e308}} << QVariant(3.0);
    QTest::newRow("just above") << QJsonObject{{"t", "double"}, {"v", 3.5}} << QVariant(3.0);
    // The smallest positive double is still positive and is raised to the lower end, 0.5. The next
    // two rows show the other side of that border: zero and negative values pass unchanged.
    QTest::newRow("tiny") << QJsonObject{{"t", "double"}, {"v", 5e-324}} << QVariant(0.5);
    QTest::newRow("zero") << QJsonObject{{"t", "double"}, {"v", 0.0}} << QVariant(0.0);
    QTest::newRow("negative") << QJsonObject{{"t", "double"}, {"v", -1e308}} << QVariant(-1e308);
    // Only arguments sent as a double are limited; an int of 100 reaches the host as 100.
    QTest::newRow("not a double") << QJsonObject{{"t", "int"}, {"v", 100}} << QVariant(100);
}

// Delivers a hand-made message, because the values have to arrive in the tagged form of the wire,
// type under "t" and value under "v", including ones that a leader would not produce.
void TestSyncMirroring::mirroredRateIsHeldToThePlayoutsRange()
{
    QFETCH(QJsonObject, argument);
    QFETCH(QVariant, expected);
    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    follower.deliver(CoordinatorRig::message(
        "op", {{"action", "ProgramPlaybackRate"}, {"args", QJsonArray{argument}}, {"ctx", QJsonObject{}}}));
    QCOMPARE(follower.host.calls, QStringList{"runOperation:ProgramPlaybackRate"});
    QCOMPARE(follower.host.operationArguments.size(), 1);
    QCOMPARE(follower.host.operationArguments.first(), QVariantList{expected});
}

// The leader's context says when its TAKE began on its own clock; the follower's host is told
// how long ago that was on the follower's clock, so that it starts the clip where the leader's
// picture is now. A context without a usable time, or a peer's own "elapsedMs", tells nothing.
void TestSyncMirroring::takeCarriesTheTimeSinceTheLeadersTake_data()
{
    QTest::addColumn<qint64>("peerAheadMs");
    QTest::addColumn<QJsonValue>("at");            // relative to the follower's clock, or a text
    QTest::addColumn<QJsonValue>("peerElapsed");   // an "elapsedMs" the peer put in itself
    QTest::addColumn<QJsonValue>("elapsedMs");     // what the host is given; undefined for none
    QTest::newRow("29 ms ago") << qint64(0) << QJsonValue(-29) << QJsonValue() << QJsonValue(29);
    QTest::newRow("29 ms ago, peer clock 5 s ahead") << qint64(5000) << QJsonValue(-29) << QJsonValue() << QJsonValue(29);
    QTest::newRow("peer clock 5 s behind") << qint64(-5000) << QJsonValue(-40) << QJsonValue() << QJsonValue(40);
    // A start that still lies ahead on the follower's clock is held to 0, so the host is never
    // given a negative time.
    QTest::newRow("not yet") << qint64(0) << QJsonValue(100) << QJsonValue() << QJsonValue(0);
    // The limit itself still counts as usable.
    QTest::newRow("at the travel limit") << qint64(0) << QJsonValue(-double(SyncCoordinator::kMaxTravelMs))
                                         << QJsonValue() << QJsonValue(double(SyncCoordinator::kMaxTravelMs));
    QTest::newRow("no time") << qint64(0) << QJsonValue() << QJsonValue() << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("not a number") << qint64(0) << QJsonValue(QStringLiteral("soon")) << QJsonValue()
                                  << QJsonValue(QJsonValue::Undefined);
    // The peer's 2500 must not reach the host: the elapsed time is worked out by the follower
    // alone, and without a start time there is none.
    QTest::newRow("peer's own elapsed time") << qint64(0) << QJsonValue() << QJsonValue(2500)
                                             << QJsonValue(QJsonValue::Undefined);
}

void TestSyncMirroring::takeCarriesTheTimeSinceTheLeadersTake()
{
    QFETCH(qint64, peerAheadMs);
    QFETCH(QJsonValue, at);
    QFETCH(QJsonValue, peerElapsed);
    QFETCH(QJsonValue, elapsedMs);
    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    follower.link.peerMinusLocalMs = peerAheadMs;
    follower.clockMs = 50000000;  // hours into the run
    QJsonObject context{{"selected", "42"}};
    // Turns the row's offset into a time on the peer's clock. With the peer 5000 ms ahead and an
    // offset of -29, the text is 50000000 + 5000 - 29 = 50004971; the follower takes the 5000 off
    // again and finds 29 ms.
    if (at.isDouble())
        context.insert(SyncCoordinator::kOperationStartedAtKey,
                       QString::number(follower.clockMs + peerAheadMs + qint64(at.toDouble())));
    else if (at.isString())
        context.insert(SyncCoordinator::kOperationStartedAtKey, at);
    if (!peerElapsed.isNull())
        context.insert(SyncCoordinator::kOperationElapsedKey, peerElapsed);
    follower.deliver(CoordinatorRig::message("op", {{"action", "TakeSelectedOnAir"}, {"args", QJsonArray{}}, {"ctx", context}}));
    QCOMPARE(follower.host.calls, QStringList{"runOperation:TakeSelectedOnAir"});
    const QJsonObject given = follower.host.contexts.first();
    QCOMPARE(given.value("selected").toString(), QStringLiteral("42"));
    // A missing member reads as Undefined, so comparing with Undefined checks that the key is
    // absent, not that it holds null or 0.
    QCOMPARE(given.value(SyncCoordinator::kOperationElapsedKey), elapsedMs);
}

// A control connection that stalls while the heartbeats go on (TCP lost, UDP not) delivers its
// operations late, after the heartbeat has already corrected the follower's playout. What the
// heartbeat restores is not run again so late; what it does not restore still is.
void TestSyncMirroring::staleOperationsAreLeftToTheHeartbeat_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("peerAheadMs");
    QTest::addColumn<QJsonValue>("ageMs");  // undefined for a context without a time
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("offsetMeasured");
    // The rows at the limit and one past it use the coordinator's own constant and so keep testing
    // the border if it is changed.
    const double limit = double(SyncCoordinator::kMaxTravelMs);
    // Ages are positive here, while the offsets of the previous test were negative for the past.
    QTest::newRow("TAKE 27 s late") << "TakeSelectedOnAir" << qint64(0) << QJsonValue(27000) << false << true;
    QTest::newRow("TAKE 27 s late by a clock not yet measured")
        << "TakeSelectedOnAir" << qint64(0) << QJsonValue(27000) << true << false;
    // Without the clock correction this TAKE would seem 5000 ms younger and would be run, so the
    // row also proves that the offset is applied.
    QTest::newRow("TAKE past the limit, peer clock ahead")
        << "TakeSelectedOnAir" << qint64(5000) << QJsonValue(limit + 1) << false << true;
    // The limit is inclusive: exactly this old still runs, one millisecond more is skipped.
    QTest::newRow("TAKE at the limit") << "TakeSelectedOnAir" << qint64(0) << QJsonValue(limit) << true << true;
    QTest::newRow("TAKE without a time")
        << "TakeSelectedOnAir" << qint64(0) << QJsonValue(QJsonValue::Undefined) << true << true;
    QTest::newRow("FTB toggle 13 s late") << "ToggleFtb" << qint64(0) << QJsonValue(13000) << false << true;
    QTest::newRow("play toggle 5 s late, peer clock behind") << "ProgramTogglePlayback" << qint64(-5000)
                                                             << QJsonValue(5000) << false << true;
    QTest::newRow("OFF AIR 10 s late") << "OffAir" << qint64(0) << QJsonValue(10000) << false << true;
    // This action and the next are not restored by the heartbeat. Skipping them would leave the
    // two machines different for good, so they run however late they are.
    QTest::newRow("mute toggle 27 s late") << "MasterMute" << qint64(0) << QJsonValue(27000) << true << true;
    QTest::newRow("filler TAKE 27 s late") << "LibraryTake" << qint64(0) << QJsonValue(27000) << true << true;
}

// Being skipped takes three things together: an action that the heartbeat corrects, a known clock
// offset and an age past the limit. If one is missing, the operation runs, as in the rows without
// a time or without a measured offset.
void TestSyncMirroring::staleOperationsAreLeftToTheHeartbeat()
{
    QFETCH(QString, action);
    QFETCH(qint64, peerAheadMs);
    QFETCH(QJsonValue, ageMs);
    QFETCH(bool, run);
    QFETCH(bool, offsetMeasured);
    CoordinatorRig follower;
    follower.secondaryFollowing();
    follower.clearRecords();
    follower.link.peerMinusLocalMs = peerAheadMs;
    // A negative round trip time stands for an offset not measured yet. The age cannot be trusted
    // then, so a TAKE that looks 27 s old is still run.
    follower.link.rttMs = offsetMeasured ? 2 : -1;
    follower.clockMs = 50000000;
    QJsonObject context{{"selected", "42"}};
    if (ageMs.isDouble())
        context.insert(SyncCoordinator::kOperationStartedAtKey,
                       QString::number(follower.clockMs + peerAheadMs - qint64(ageMs.toDouble())));
    // The log line is expected only for skipped rows; expecting it in the others would fail them,
    // as it never comes.
    if (!run)
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("SYNC skipped %1 that arrived %2 ms after the leader "
                                                                  "ran it (playout is corrected from the heartbeat)")
                                                       .arg(action)
                                                       .arg(qint64(ageMs.toDouble()))));
    follower.deliver(CoordinatorRig::message("op", {{"action", action}, {"args", QJsonArray{}}, {"ctx", context}}));
    QCOMPARE(follower.host.calls, run ? QStringList{"runOperation:" + action} : QStringList{});
}

// Uses a recovering primary, which follows like a secondary. The receiver checks for itself and
// does not rely on the peer: Exit is not in the set, ProgramSeek is but carries an argument of
// unknown type, and the third name differs only in case. All three end in the same log line.
void TestSyncMirroring::followerIgnoresOperationsOutsideTheSet()
{
    CoordinatorRig follower;
    follower.primaryRecovering(false);
    follower.clearRecords();
    QTest::ignoreMessage(QtWarningMsg, "SYNC ignored operation Exit");
    follower.deliver(CoordinatorRig::message("op", {{"action", "Exit"}, {"args", QJsonArray{}}}));
    QTest::ignoreMessage(QtWarningMsg, "SYNC ignored operation ProgramSeek");
    follower.deliver(CoordinatorRig::message("op", {{"action", "ProgramSeek"}, {"args", QJsonArray{QJsonObject{{"t", "nope"}}}}}));
    QTest::ignoreMessage(QtWarningMsg, "SYNC ignored operation takeselectedonair");
    follower.deliver(CoordinatorRig::message("op", {{"action", "takeselectedonair"}, {"args", QJsonArray{}}}));
    QVERIFY(follower.host.calls.isEmpty());
}

void TestSyncMirroring::allowList_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("allowed");

    // The first group takes its playout from the peer, also while handing over; the second is free
    // to act, including with syncing disabled.
    const char* const followers[] = {"secondary-following", "primary-recovering", "secondary-handingover"};
    const char* const others[] = {"primary-leading", "secondary-leading", "primary-standalone", "disabled"};
    for (const char* setup : followers) {
        QTest::addRow("%s TAKE by shortcut", setup) << setup << "TakeSelectedOnAir" << "Shortcut" << false;
        // The source decides here: the TAKE refused from a shortcut is allowed when it comes over
        // the link, or mirroring itself would be blocked.
        QTest::addRow("%s TAKE by the link", setup) << setup << "TakeSelectedOnAir" << "Sync" << true;
        QTest::addRow("%s OFF AIR by MIDI", setup) << setup << "OffAir" << "MIDI" << false;
        QTest::addRow("%s EDIT play", setup) << setup << "EditPlay" << "Menu" << true;
        QTest::addRow("%s select", setup) << setup << "SelectItem" << "STREAMDECK" << true;
        QTest::addRow("%s exit", setup) << setup << "Exit" << "Menu" << true;
        // A macro is refused as a whole on a follower, whatever it contains.
        QTest::addRow("%s macro", setup) << setup << "RunMacro" << "Macro" << false;
        // Names are compared exactly, and a name that is not in the follower's list is refused.
        QTest::addRow("%s wrong case", setup) << setup << "editplay" << "Menu" << false;
    }
    for (const char* setup : others) {
        QTest::addRow("%s TAKE by shortcut", setup) << setup << "TakeSelectedOnAir" << "Shortcut" << true;
        QTest::addRow("%s macro", setup) << setup << "RunMacro" << "Macro" << true;
    }
}

void TestSyncMirroring::allowList()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QString, source);
    QFETCH(bool, allowed);
    CoordinatorRig rig;
    // A setup that cannot be entered ends the row here, so that the answer below is not taken from
    // some other state.
    QVERIFY(rig.enter(setup));
    QCOMPARE(rig.c().allowsLocalOperation(action, source), allowed);
}

// The sizes are fixed on purpose: adding or removing an action fails here until the number is
// changed too, which makes one decide which set it belongs to.
void TestSyncMirroring::actionSets()
{
    QCOMPARE(mirroredProgramActions().size(), 28);
    QCOMPARE(followerLocalActions().size(), 28);
    QCOMPARE(heartbeatCorrectedActions().size(), 10);
    // What the heartbeat corrects must be part of what is mirrored, since the age check applies to
    // operations that arrive over the link.
    QVERIFY(mirroredProgramActions().contains(heartbeatCorrectedActions()));
    // An action in both sets could be started on the follower itself and also arrive from the
    // leader, and would then run twice or drive the two playouts apart.
    QVERIFY(!mirroredProgramActions().intersects(followerLocalActions()));
    QVERIFY(SyncCoordinator::isMirroredAction("LibraryTake"));
    QVERIFY(!SyncCoordinator::isMirroredAction("Exit"));
}

// Creates a QCoreApplication without a GUI, so the tests need no display but still have the event
// loop that the delayed project send depends on.
QTEST_GUILESS_MAIN(TestSyncMirroring)
#include "tst_syncmirroring.moc"
