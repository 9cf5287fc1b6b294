// Two SyncRuntime objects, a primary and a secondary, each with its own playlist model, request
// path and playout on the fake engine, joined by a real link on 127.0.0.1: what the leader's
// operator does reaches the follower under the source "Sync", the follower's own ON AIR
// actions are refused with a notice at most every 2000 ms, and an apply restarts the link only
// when a setting or the key changed.

#include "sync/runtime/syncruntime.h"

#include "runtimepair.h"
#include "../syncports.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace plovis::sync;
using namespace plovis::sync::test;
using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::LogCapture;

class TestSyncRuntime : public QObject
{
    Q_OBJECT

private slots:
    void leaderTakeRunsOnFollowerUnderSync();
    void aClipInUseKeepingItsOwnFileIsNotInStep();
    void leaderTakeWaitingForItsCueSendsNoStartTime();
    void mirroredTakeStartsAtTheLeadersPosition_data();
    void mirroredTakeStartsAtTheLeadersPosition();
    void mirroredTakeStartsOnceItsCueIsReady_data();
    void mirroredTakeStartsOnceItsCueIsReady();
    void followerTakeRefusedWithOneNoticePerInterval();
    void libraryTakeAndReturnMirrored();
    void applyRestartsOnlyOnChange_data();
    void applyRestartsOnlyOnChange();
    void syncOffLetsEverythingThrough();
    void shutdownTwiceIsNoOp();
    void statusTextFollowsTheLink();
    void otherPassPhraseShownOnBothSides();
    void peerNameNotFoundIsShown();
};

// The follower had its own project open, a clip of the same ID as the leader's in EDIT, when it
// was linked: the merge leaves that clip its own file, so the follower is not in step and says
// which clip and why, while the leader's file is fetched; once the clip is free the next project
// gives it the leader's file and the follower is in step.
void TestSyncRuntime::aClipInUseKeepingItsOwnFileIsNotInStep()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    Machine& leader = pair.primary;
    Machine& follower = pair.secondary;
    const auto addClip = [](Machine& machine, const QString& name) {
        PlaylistItemRequest request;
        request.filePath = machine.dir.filePath(name);
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8());
        request.mediaType = PlaylistMediaType::Video;
        const QList<quint64> ids = machine.model.addItems({request});
        return ids.isEmpty() ? quint64(0) : ids.first();
    };
    const quint64 clip = addClip(leader, QStringLiteral("Long.mp4"));
    QVERIFY(clip != 0);
    QCOMPARE(addClip(follower, QStringLiteral("Own.mp4")), clip);
    const QString own = follower.dir.filePath(QStringLiteral("Own.mp4"));
    const QString leaderCopy = follower.settings.syncRoot + QStringLiteral("/primary/ROOT")
        + QFileInfo(leader.dir.filePath(QStringLiteral("Long.mp4"))).absoluteFilePath();
    follower.model.setEditItem(clip);

    leader.runtime->applyEnabled();
    follower.runtime->applyEnabled();
    const quint64 other = follower.show.at(0);
    const QString otherOwn = follower.model.item(other)->filePath;
    QTRY_VERIFY_WITH_TIMEOUT(follower.model.item(other)->filePath != otherOwn, 20000);
    QCOMPARE(follower.model.item(clip)->filePath, own);
    const QString reason = QStringLiteral("clip %1 is in use here and keeps Own.mp4, not the leader's Long.mp4").arg(clip);
    QTRY_VERIFY_WITH_TIMEOUT(follower.runtime->coordinator().statusText().contains(reason), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(leader.runtime->coordinator().currentFollowerStatus().valid, 10000);
    QVERIFY(!leader.runtime->coordinator().currentFollowerStatus().project);
    // The leader's file comes while the clip keeps its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(leaderCopy), 20000);
    QVERIFY(!leader.runtime->coordinator().currentFollowerStatus().project);
    QCOMPARE(follower.model.item(clip)->filePath, own);

    follower.model.clearEditItem();
    QTRY_COMPARE_WITH_TIMEOUT(follower.model.item(clip)->filePath, leaderCopy, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(leader.runtime->coordinator().currentFollowerStatus().project, 10000);
    QVERIFY(!follower.runtime->coordinator().statusText().contains(QStringLiteral("project not applied")));
}

void TestSyncRuntime::leaderTakeRunsOnFollowerUnderSync()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());
    QVERIFY(pair.secondary.runtime->isFollowing());
    QVERIFY(!pair.primary.runtime->isFollowing());
    QSignalSpy atLeader(&pair.primary.runtime->link(), &SyncLink::controlMessage);
    QSignalSpy atFollower(&pair.secondary.runtime->link(), &SyncLink::controlMessage);

    const quint64 clip = pair.primary.show.at(1);
    pair.primary.selection.select(clip);
    pair.primary.playout->pollOnAir();
    QCOMPARE(pair.primary.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Invoked);
    QTRY_COMPARE(pair.primary.model.onAirItemId(), clip);
    QVERIFY(pair.primary.executed.contains("TakeSelectedOnAir/Shortcut"));

    // The follower selects the leader's clip, whatever its own selection, and takes it.
    QTRY_VERIFY_WITH_TIMEOUT(pair.secondary.executed.contains("TakeSelectedOnAir/Sync"), 10000);
    QVERIFY(pair.secondary.executed.contains("SelectItem/Sync"));
    QTRY_COMPARE_WITH_TIMEOUT(pair.secondary.model.onAirItemId(), clip, 10000);
    // The TAKE told when it began on the leader's clock.
    bool stamped = false;
    for (const QList<QVariant>& args : atFollower) {
        const QJsonObject message = args.at(0).toJsonObject();
        if (message.value(QStringLiteral("type")) == QLatin1String("op")) {
            bool ok = false;
            message.value(QStringLiteral("ctx")).toObject().value(QStringLiteral("at")).toString().toLongLong(&ok);
            stamped = ok;
        }
    }
    QVERIFY(stamped);
    // Nothing run for the leader comes back to it: once a message the follower sends after
    // its TAKE has reached the leader, any echo on the same ordered channel would have too.
    const QJsonObject sentinel{{"type", "testSentinel"}, {"after", "TakeSelectedOnAir"}};
    QVERIFY(pair.secondary.runtime->link().sendControl(sentinel));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(atLeader.cbegin(), atLeader.cend(),
                                         [&](const QList<QVariant>& args) { return args.at(0).toJsonObject() == sentinel; }),
                             10000);
    QCoreApplication::processEvents();
    QVERIFY(!pair.primary.executed.contains("TakeSelectedOnAir/Sync"));
    for (const QList<QVariant>& args : atLeader)
        QVERIFY2(args.at(0).toJsonObject().value(QStringLiteral("type")) != QLatin1String("op"),
                 QJsonDocument(args.at(0).toJsonObject()).toJson().constData());
}

// A leader's TAKE that waits for its own CUE starts its clip only once that is ready: the
// follower is told no start time, so its clip starts with its own deck, not ahead of the
// leader's.
void TestSyncRuntime::leaderTakeWaitingForItsCueSendsNoStartTime()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port, 0);
    QVERIFY(pair.connect());
    QSignalSpy atFollower(&pair.secondary.runtime->link(), &SyncLink::controlMessage);
    FakeCueOutcome slowCue;
    slowCue.durationMs = 600000;
    slowCue.readyAfterMs = 500;
    pair.primary.engine->scriptCue(slowCue);
    const quint64 clip = pair.primary.show.at(1);
    pair.primary.selection.select(clip);
    pair.primary.playout->pollOnAir();
    QCOMPARE(pair.primary.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Invoked);
    QCOMPARE(pair.primary.playout->pendingManualTake(), std::optional<quint64>(clip));
    QJsonObject op;
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(atFollower.cbegin(), atFollower.cend(),
                                         [&](const QList<QVariant>& args) {
                                             op = args.at(0).toJsonObject();
                                             return op.value(QStringLiteral("type")) == QLatin1String("op");
                                         }),
                             10000);
    QVERIFY2(!op.value(QStringLiteral("ctx")).toObject().contains(SyncCoordinator::kOperationStartedAtKey),
             QJsonDocument(op).toJson().constData());
    pair.primary.engine->advanceMs(500);
    pair.primary.playout->pollOnAir();
    QCOMPARE(pair.primary.model.onAirItemId(), clip);
    QTRY_COMPARE_WITH_TIMEOUT(pair.secondary.model.onAirItemId(), clip, 10000);
    QVERIFY(pair.secondary.engine->cueSeeks().isEmpty());
}

// The follower runs the leader's TAKE some time after the leader's began (the context's
// elapsed time, which the coordinator projects). A TAKE late by more than a seek's own
// stand-still starts the clip that far in with a seek; one only a little late has its ready
// deck moved that far in before it plays (never a seek of the playing picture); one without a
// time starts at its In point. A clip that starts paused stands at its In point on the leader,
// however late the TAKE: so does the follower's.
void TestSyncRuntime::mirroredTakeStartsAtTheLeadersPosition_data()
{
    QTest::addColumn<QJsonValue>("elapsedMs");
    QTest::addColumn<PlaylistStartMode>("startMode");
    QTest::addColumn<bool>("seeks");
    QTest::addColumn<bool>("deckMoved");
    QTest::newRow("29 ms after the leader's TAKE") << QJsonValue(29) << PlaylistStartMode::Play << false << true;
    QTest::newRow("600 ms after the leader's TAKE") << QJsonValue(600) << PlaylistStartMode::Play << true << false;
    QTest::newRow("no time") << QJsonValue(QJsonValue::Undefined) << PlaylistStartMode::Play << false << false;
    QTest::newRow("29 ms after the TAKE of a paused start") << QJsonValue(29) << PlaylistStartMode::Pause << false << false;
    QTest::newRow("600 ms after the TAKE of a paused start") << QJsonValue(600) << PlaylistStartMode::Pause << false << false;
}

void TestSyncRuntime::mirroredTakeStartsAtTheLeadersPosition()
{
    QFETCH(QJsonValue, elapsedMs);
    QFETCH(PlaylistStartMode, startMode);
    QFETCH(bool, seeks);
    QFETCH(bool, deckMoved);
    Machine follower(SyncRole::Secondary, 47810);
    const quint64 clip = follower.show.at(0);
    PlaylistItemSettings settings = follower.model.item(clip)->settings;
    settings.startMode = startMode;
    QVERIFY(follower.model.setItemSettings(clip, settings));
    follower.playout->pollOnAir();
    QJsonObject context{{"selected", QString::number(clip)}};
    if (!elapsedMs.isUndefined())
        context.insert(SyncCoordinator::kOperationElapsedKey, elapsedMs);
    QVERIFY(follower.runtime->runOperation(QStringLiteral("TakeSelectedOnAir"), {}, context));
    QTRY_COMPARE(follower.model.onAirItemId(), clip);
    QCOMPARE(follower.playout->isOnAirPlaying(), startMode == PlaylistStartMode::Play);
    QCOMPARE(follower.executed.contains("ProgramSeek/Sync"), seeks);
    QCOMPARE(!follower.engine->cueSeeks().isEmpty(), deckMoved);
    if (deckMoved) {
        // The engine's clock stands still here: the clip plays from where its deck was moved,
        // the leader's 29 ms plus what the TAKE took here and the move's lead.
        QVERIFY(follower.engine->seeks().isEmpty());
        const qint64 startedAt = follower.playout->onAirPositionMs();
        QVERIFY2(startedAt >= 29 && startedAt <= 29 + SyncCoordinator::kMaxTravelMs + 400, qPrintable(QString::number(startedAt)));
    } else if (!seeks) {
        QCOMPARE(follower.playout->onAirPositionMs(), qint64(0));
    }
    if (seeks) {
        QTRY_VERIFY(!follower.engine->seeks().isEmpty());
        const qint64 startedAt = follower.engine->seeks().last();
        // The leader's 600 ms, plus what the TAKE took here, bounded like any travel.
        QVERIFY2(startedAt >= 600 && startedAt <= 600 + SyncCoordinator::kMaxTravelMs, qPrintable(QString::number(startedAt)));
    }
}

// The playout reads its CUE's state at its ON AIR poll: a mirrored TAKE that arrives after the
// deck became ready but before that poll starts the clip at once, and one that arrives before
// the deck is ready starts it as soon as it is, not a poll later. A TAKE that waited for its
// deck and knows when the leader's began starts the deck where the leader's clip has come to
// (set while the deck stands): never a seek of the playing picture, however late.
void TestSyncRuntime::mirroredTakeStartsOnceItsCueIsReady_data()
{
    QTest::addColumn<bool>("readyBeforeTheTake");
    QTest::addColumn<QJsonValue>("elapsedMs");
    QTest::newRow("deck ready since the last poll") << true << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("deck ready after the TAKE") << false << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("deck ready after a TAKE 57 ms late") << false << QJsonValue(57);
    QTest::newRow("deck ready after a TAKE 600 ms late") << false << QJsonValue(600);
}

void TestSyncRuntime::mirroredTakeStartsOnceItsCueIsReady()
{
    QFETCH(bool, readyBeforeTheTake);
    QFETCH(QJsonValue, elapsedMs);
    Machine follower(SyncRole::Secondary, 47810, 0);
    FakeCueOutcome slowCue;
    slowCue.durationMs = 600000;
    slowCue.readyAfterMs = 200;
    follower.engine->scriptCue(slowCue);
    const quint64 clip = follower.show.at(0);
    follower.playout->pollOnAir();
    follower.selection.select(clip);
    follower.playout->pollOnAir();
    QVERIFY(!follower.playout->isSelectedClipStandbyReady());
    if (readyBeforeTheTake)
        follower.engine->advanceMs(250);
    QJsonObject context{{"selected", QString::number(clip)}};
    if (!elapsedMs.isUndefined())
        context.insert(SyncCoordinator::kOperationElapsedKey, elapsedMs);
    QVERIFY(follower.runtime->runOperation(QStringLiteral("TakeSelectedOnAir"), {}, context));
    if (readyBeforeTheTake) {
        QCOMPARE(follower.model.onAirItemId(), clip);
        QVERIFY(!follower.playout->pendingManualTake());
    } else {
        QCOMPARE(follower.playout->pendingManualTake(), std::optional<quint64>(clip));
        follower.engine->advanceMs(250);
        QTRY_COMPARE(follower.model.onAirItemId(), clip);
    }
    QVERIFY(!follower.executed.contains("ProgramSeek/Sync"));
    QVERIFY(follower.engine->seeks().isEmpty());
    if (elapsedMs.isUndefined()) {
        QVERIFY(follower.engine->cueSeeks().isEmpty());
    } else {
        // The leader's time, plus what the TAKE took here and the deck's move aimed ahead.
        QCOMPARE(follower.engine->cueSeeks().size(), 1);
        const qint64 startedAt = follower.engine->cueSeeks().first();
        QVERIFY2(startedAt >= elapsedMs.toInteger() && startedAt <= elapsedMs.toInteger() + SyncCoordinator::kMaxTravelMs + 400,
                 qPrintable(QString::number(startedAt)));
    }
}

void TestSyncRuntime::followerTakeRefusedWithOneNoticePerInterval()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());
    Machine& follower = pair.secondary;
    follower.clearMessages();
    LogCapture log;

    follower.selection.select(follower.show.at(0));
    QCOMPARE(follower.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Rejected);
    QCOMPARE(follower.model.onAirItemId(), quint64(0));
    QCOMPARE(follower.info.source(), QStringLiteral("SYNC"));
    QCOMPARE(follower.info.currentMessage().text, LocalizedText("sync.locked"));
    follower.clearMessages();

    follower.clockMs += 1000;
    QCOMPARE(follower.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Rejected);
    QVERIFY(follower.info.source().isEmpty());
    QCOMPARE(log.matching("SYNC refused local operation TakeSelectedOnAir source= Shortcut").size(), 2);

    follower.clockMs += 1500;
    QCOMPARE(follower.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Rejected);
    QCOMPARE(follower.info.currentMessage().text, LocalizedText("sync.locked"));
    QVERIFY(!follower.executed.contains("TakeSelectedOnAir/Shortcut"));

    // The follower's own local actions pass.
    QCOMPARE(follower.operations.executeFrom("Shortcut", Action::SelectItem, qulonglong(follower.show.at(1))).status,
             Status::Invoked);
    // A library TAKE on the follower is refused like a TAKE from "UI".
    follower.clockMs += 2500;
    follower.clearMessages();
    QVERIFY(!follower.runtime->libraryTake(follower.filler.at(0)));
    QCOMPARE(follower.model.onAirItemId(), quint64(0));
    QCOMPARE(follower.info.currentMessage().text, LocalizedText("sync.locked"));
    QVERIFY(log.contains("SYNC refused local operation TakeSelectedOnAir source= UI"));
}

void TestSyncRuntime::libraryTakeAndReturnMirrored()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());

    const quint64 clip = pair.primary.filler.at(0);
    pair.primary.playout->pollOnAir();
    QVERIFY(pair.primary.runtime->libraryTake(clip));
    QTRY_COMPARE(pair.primary.model.onAirItemId(), clip);
    QTRY_COMPARE_WITH_TIMEOUT(pair.secondary.model.onAirItemId(), clip, 10000);
    QVERIFY(pair.secondary.playout->isOnAirFromFillerLibrary());

    pair.primary.runtime->libraryReturn();
    QTRY_COMPARE(pair.primary.model.onAirItemId(), quint64(0));
    QTRY_COMPARE_WITH_TIMEOUT(pair.secondary.model.onAirItemId(), quint64(0), 10000);
}

void TestSyncRuntime::applyRestartsOnlyOnChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("key") << QStringLiteral("key") << true;
    QTest::newRow("rate") << QStringLiteral("rate") << true;
    QTest::newRow("sync folder") << QStringLiteral("root") << true;
}

void TestSyncRuntime::applyRestartsOnlyOnChange()
{
    QFETCH(QString, change);
    QFETCH(bool, restarts);
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());
    Machine& machine = pair.primary;
    LogCapture log;
    QSignalSpy lost(&machine.runtime->link(), &SyncLink::peerLost);

    if (change == QLatin1String("key")) {
        machine.key = keyOf('n');
    } else if (change == QLatin1String("rate")) {
        machine.settings.transferRateMBps = 40;
    } else if (change == QLatin1String("root")) {
        machine.settings.syncRoot = machine.dir.filePath(QStringLiteral("other"));
    }
    machine.runtime->applyEnabled();

    QCOMPARE(log.contains("SYNC enabled role= primary peer= 127.0.0.1"), restarts);
    QCOMPARE(lost.size() > 0, restarts);
    QVERIFY(machine.runtime->isRunning());
    if (!restarts)
        QCOMPARE(machine.runtime->coordinator().mode(), SyncCoordinator::Leading);
}

void TestSyncRuntime::syncOffLetsEverythingThrough()
{
    Machine machine(SyncRole::Secondary, 47810);
    machine.settings.enabled = false;
    machine.runtime->applyEnabled();
    QVERIFY(!machine.runtime->isRunning());
    QVERIFY(!machine.runtime->isFollowing());
    bool decided = false;
    bool following = true;
    machine.runtime->startupRole(&decided, &following);
    QVERIFY(decided);
    QVERIFY(!following);
    QVERIFY(machine.runtime->allowProjectChange());
    machine.selection.select(machine.show.at(0));
    machine.playout->pollOnAir();
    QCOMPARE(machine.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Invoked);
    QTRY_COMPARE(machine.model.onAirItemId(), machine.show.at(0));
}

void TestSyncRuntime::shutdownTwiceIsNoOp()
{
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Machine machine(SyncRole::Primary, port);
    machine.runtime->applyEnabled();
    QVERIFY(machine.runtime->isRunning());
    machine.runtime->shutdown();
    QVERIFY(!machine.runtime->link().isRunning());
    QCOMPARE(machine.runtime->coordinator().mode(), SyncCoordinator::Disabled);
    machine.runtime->shutdown();
    QVERIFY(machine.runtime->isShutDown());
    // The filter is gone: requests run unfiltered.
    machine.selection.select(machine.show.at(0));
    machine.playout->pollOnAir();
    QCOMPARE(machine.operations.executeFrom("Shortcut", Action::TakeSelectedOnAir).status, Status::Invoked);
}

// The one-line status the settings page and the tooltips show: off, alone with the machine's
// role, then linked with what is in step and the takeover readiness.
void TestSyncRuntime::statusTextFollowsTheLink()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    Machine off(SyncRole::Secondary, 47812);
    off.settings.enabled = false;
    off.runtime->applyEnabled();
    QCOMPARE(off.runtime->syncStatusText(), QStringLiteral("SYNC off"));
    QCOMPARE(off.runtime->transferStatusText(), QString());

    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Machine alone(SyncRole::Primary, port);
    alone.runtime->applyEnabled();
    QCOMPARE(alone.runtime->coordinator().mode(), SyncCoordinator::Standalone);
    QVERIFY(alone.runtime->syncStatusText().startsWith(QStringLiteral("SYNC alone (Primary)")));
    alone.runtime->shutdown();

    Pair pair(port);
    QVERIFY(pair.connect());
    const QString settled = QStringLiteral("Settings synced \u00b7 Media synced \u00b7 Standby synced");
    QTRY_COMPARE_WITH_TIMEOUT(pair.primary.runtime->transferStatusText(), settled, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(pair.secondary.runtime->syncStatusText().startsWith(
                                 QStringLiteral("SYNC follow (Secondary)  |  ") + settled),
                             10000);
    QVERIFY2(pair.primary.runtime->syncStatusText().startsWith(QStringLiteral("SYNC lead (Primary)  |  ") + settled),
             qPrintable(pair.primary.runtime->syncStatusText()));
}

// Another pass phrase on the secondary: each side shows that the other PC answers but the pass
// phrases differ (status line, footer message and banner), not only that it is not connected.
void TestSyncRuntime::otherPassPhraseShownOnBothSides()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    pair.secondary.key = keyOf('x');
    pair.primary.runtime->applyEnabled();
    pair.secondary.runtime->applyEnabled();
    for (Machine* machine : {&pair.primary, &pair.secondary}) {
        QTRY_VERIFY_WITH_TIMEOUT(machine->runtime->syncStatusText().contains(
                                     QStringLiteral("Other PC answers, but the passphrase differs (compare the key codes)")),
                                 10000);
        const SyncDisplayState state = machine->runtime->displayState();
        QVERIFY(syncFooterMessages(state).contains(QStringLiteral("Passphrase differs")));
        QCOMPARE(chooseSyncBanner(state).banner, SyncBanner::KeyMismatch);
    }
    QCOMPARE(pair.primary.runtime->coordinator().mode(), SyncCoordinator::Standalone);
}

// A peer host name that no address is found for: the status line names it and the footer says
// the other PC is not found, instead of a bare "not connected"; a literal address clears it.
void TestSyncRuntime::peerNameNotFoundIsShown()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    LogCapture log;
    const quint16 port = test::freeSyncBasePort();
    QVERIFY(port != 0);
    Machine secondary(SyncRole::Secondary, port);
    // Refused before any query is sent, so no name server is needed.
    secondary.settings.peerHost = QStringLiteral(" bad..host ");
    secondary.runtime->applyEnabled();
    const QString notFound = QStringLiteral("Cannot find the other PC \"bad..host\" (check the name, or enter its IP address)");
    QTRY_VERIFY_WITH_TIMEOUT(secondary.runtime->syncStatusText().contains(notFound), 10000);
    QVERIFY(syncFooterMessages(secondary.runtime->displayState()).contains(QStringLiteral("Other PC not found")));
    QVERIFY(log.contains(QStringLiteral("SYNC cannot resolve bad..host:")));

    secondary.settings.peerHost = QStringLiteral("127.0.0.1");
    secondary.runtime->applyEnabled();
    QVERIFY(!secondary.runtime->syncStatusText().contains(QStringLiteral("Cannot find")));
    QVERIFY(!syncFooterMessages(secondary.runtime->displayState()).contains(QStringLiteral("Other PC not found")));
    secondary.runtime->shutdown();
}

PLOVIS_TEST_MAIN(TestSyncRuntime)
#include "tst_syncruntime.moc"
