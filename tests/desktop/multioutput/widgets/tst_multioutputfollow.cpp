// Deck follow of the multi-output window: the real window with recording stand-in decks, a real
// playlist model with OUT2/OUT3 clips bound to main clips, and the ON AIR state injected through
// the hooks. Leads, positions and latencies are injected; nothing depends on elapsed time.

#include "fakeauxoutputdeck.h"
#include "tests/desktop/multioutput/rowclipspec.h"

#include "multioutput/combinedtiming.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputfollow.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using plovis::AuxLoopRange;
using plovis::MultiOutputWindow;
using plovis::RowTimeline;
using State = FakeAuxOutputDeck::State;

namespace plovis {

struct MultiOutputWindowTestAccess
{
    // The test drives every step itself.
    static void stopTimers(MultiOutputWindow& w)
    {
        if (w.followTimer)
            w.followTimer->stop();
        if (w.refreshTimer)
            w.refreshTimer->stop();
    }
    static MultiOutputConfig& config(MultiOutputWindow& w) { return w.config; }
    static MultiOutputFollowState& follow(MultiOutputWindow& w) { return w.follow->follow; }
    static MultiOutputDeckFollowState& deck(MultiOutputWindow& w, int d) { return w.follow->follow.decks[std::size_t(d)]; }
    static MultiOutputAssignmentState& assignments(MultiOutputWindow& w) { return w.assignments->state; }
    static void step(MultiOutputWindow& w) { w.follow->step(); }
    static void syncCheck(MultiOutputWindow& w, int d, qint64 targetMs)
    {
        w.follow->correctOutputDeckSync(d, w.decks[std::size_t(d)], targetMs);
    }
    static AuxLoopRange loopRange(MultiOutputWindow& w, const RowTimeline& t, int d, qint64 inMs)
    {
        return w.follow->deckLoopRange(t, d, inMs);
    }
    static qint64 startLead(const MultiOutputWindow& w, int d) { return w.follow->deckStartLeadMs(d); }
    static void updateLead(qint64& lead, qint64 measuredMs, qint64 capMs)
    {
        MultiOutputFollow::updateLearnedLead(lead, measuredMs, capMs);
    }
    static void prepareNextRow(MultiOutputWindow& w, quint64 onAirItemId) { w.follow->prepareNextRow(onAirItemId); }
};

} // namespace plovis

using Access = plovis::MultiOutputWindowTestAccess;

namespace {

using ClipSpec = RowClipSpec;

ClipSpec lengthOf(qint64 ms)
{
    ClipSpec spec;
    spec.outMs = ms;
    return spec;
}

// What the playout side reports through the hooks.
struct OnAirState
{
    quint64 itemId = 0;
    bool running = false;
    qint64 elapsedMs = -1;
    quint64 nextItemId = 0;
    bool lengthsKnown = true;
    int refreshViewsCalls = 0;
};

// A window with both extra outputs on and synced, stand-in decks and a real model.
struct Fixture
{
    explicit Fixture(bool withHooks = true)
    {
        plovis::MultiOutputHooks hooks;
        if (withHooks) {
            hooks.model = &model;
            hooks.onAirItemId = [this] { return onAir.itemId; };
            hooks.isOnAirRunning = [this] { return onAir.running; };
            hooks.onAirElapsedMs = [this] { return onAir.elapsedMs; };
            hooks.nextItemId = [this] { return onAir.nextItemId; };
            hooks.refreshViews = [this] { ++onAir.refreshViewsCalls; };
            hooks.itemPlayableMs = [this](quint64 id) -> qint64 {
                const auto item = model.item(id);
                return item && onAir.lengthsKnown ? plovis::playableLengthMs(*item, -1) : -1;
            };
        }
        window = std::make_unique<MultiOutputWindow>(std::move(hooks));
        Access::stopTimers(*window);
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        MultiOutputConfig& config = Access::config(*window);
        config.enabled = config.multiDeckMode = true;
        for (auto& aux : config.aux) {
            aux.enabled = true;
            aux.sync = true;
        }
        clearCalls();
    }

    quint64 add(const ClipSpec& spec, int playlistNumber = 0)
    {
        return addRowClip(model, dir.filePath(QStringLiteral("clip%1.mp4").arg(++fileCount)), spec, playlistNumber);
    }

    // A clip for deck d bound to the row of mainId, in the model and in the window's index as
    // the index would hold it.
    QString bind(int d, quint64 mainId, const ClipSpec& spec)
    {
        const quint64 id = add(spec, model.ensureAuxOutputPlaylist(d + 2));
        model.setItemRowItem(id, mainId);
        const QString path = model.item(id)->filePath;
        Access::assignments(*window).assignedItems[std::size_t(d)].insert(mainId, id);
        Access::assignments(*window).assignedPaths[std::size_t(d)].insert(mainId, path);
        return path;
    }

    void clearCalls()
    {
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();
    }

    void step() { Access::step(*window); }

    // Runs what model changes queued on the window, then counts view refreshes from zero.
    void flushEvents()
    {
        QCoreApplication::processEvents();
        onAir.refreshViewsCalls = 0;
    }

    // The load line the stand-in records for deck d and main clip mainId.
    QString loadLine(int d, quint64 mainId, const QString& path, bool play, qint64 targetMs, qint64 leadMs,
                     const AuxLoopRange& loop = {}) const
    {
        return QStringLiteral("load %1 play=%2 start=%3 loop=%4..%5 trims=%6")
            .arg(path)
            .arg(play ? 1 : 0)
            .arg(targetMs + window->assignedInPointMs(d, mainId) + leadMs)
            .arg(loop.inMs)
            .arg(loop.outMs)
            .arg(window->assignedChannelTrims(d, mainId));
    }

    // Goes ON AIR with mainId running at elapsedMs and lets the decks load it; afterwards the
    // decks count as playing the clip with nothing pending.
    void startPlaying(quint64 mainId, qint64 elapsedMs)
    {
        onAir.itemId = mainId;
        onAir.running = true;
        onAir.elapsedMs = elapsedMs;
        step();
        for (int d = 0; d < 2; ++d) {
            decks[std::size_t(d)]->setFakeState(State::Playing);
            auto& state = Access::deck(*window, d);
            state.settleCalls = 0;
            state.pendingLead = 0;
        }
        Access::follow(*window).syncCounter = 0;
        clearCalls();
    }

    QTemporaryDir dir;
    PlaylistModel model;
    int fileCount = 0;
    OnAirState onAir;
    std::unique_ptr<MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};
};

const QStringList kDiscard{QStringLiteral("discardPrepared")};

} // namespace

class TestMultiOutputFollow : public QObject
{
    Q_OBJECT

private slots:
    void combinedTimingFollowsTheWindow();
    void emptyHooksSeeNothingOnAir();
    void nothingHappensOutsideMultiDeckMode();
    void elapsedFromPositionWithoutElapsedHook();
    void newClipLoads_data();
    void newClipLoads();
    void newClipBeforeItsStartIsBlackUnlessStartPaused_data();
    void newClipBeforeItsStartIsBlackUnlessStartPaused();
    void soloOut1KeepsTheExtraDecks();
    void soloKeepsItsDeckUntilTheClipChanges();
    void settleCountdownAndSyncTickRunTheSyncCheck();
    void jumpedRowPositionSeeksAgain_data();
    void jumpedRowPositionSeeksAgain();
    void restartUsesTheStartLead_data();
    void restartUsesTheStartLead();
    void pausedOnAirTakesTheDeckAlong();
    void heldDeckWaitsAtItsStartOrEnd();
    void wrappedLoopSeeksUnlessTheDeckLoops();
    void nextRowIsPrepared();
    void syncCheck_data();
    void syncCheck();
    void learnedLead_data();
    void learnedLead();
    void startLead_data();
    void startLead();
    void loopRange_data();
    void loopRange();
};

void TestMultiOutputFollow::combinedTimingFollowsTheWindow()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(10000));
    ClipSpec open;
    open.inMs = 1000;
    const QString path = f.bind(0, main, lengthOf(30000));
    const QString openPath = f.bind(1, main, open);  // no Out point: its length is unknown to the model

    RowTimeline t = f.window->combinedTiming(main);
    QVERIFY(t.hasExtraClips);
    QCOMPARE(t.rowLengthMs, 30000);
    QCOMPARE(t.longestColumn, 1);
    QCOMPARE(t.columns[2].lengthMs, -1);

    // The deck that has the file open knows its duration.
    f.decks[1]->fakePath = openPath;
    f.decks[1]->fakeDurationMs = 41000;
    t = f.window->combinedTiming(main);
    QCOMPARE(t.columns[2].lengthMs, 40000);
    QCOMPARE(t.longestColumn, 2);

    // Without a length from the hook the deck's duration counts for every open file.
    f.onAir.lengthsKnown = false;
    f.decks[0]->fakePath = path;
    f.decks[0]->fakeDurationMs = 50000;
    t = f.window->combinedTiming(main);
    QCOMPARE(t.columns[0].lengthMs, -1);
    QCOMPARE(t.columns[1].lengthMs, 30000);  // its Out point, not the file's duration
    f.onAir.lengthsKnown = true;

    Access::config(*f.window).aux[0].sync = false;
    t = f.window->combinedTiming(main);
    QVERIFY(!t.columns[1].present);
    QVERIFY(t.columns[2].present);
    Access::config(*f.window).aux[0].sync = true;

    f.window->setSuspended(true);
    QCOMPARE(f.window->combinedTiming(main).rowLengthMs, -1);
    f.window->setSuspended(false);
    Access::config(*f.window).multiDeckMode = false;
    QCOMPARE(f.window->combinedTiming(main).rowLengthMs, -1);
    QVERIFY(!f.window->combinedTiming(main).columns[0].present);
}

void TestMultiOutputFollow::emptyHooksSeeNothingOnAir()
{
    Fixture f(false);
    f.step();
    f.step();
    // No clip, no file: the decks are only told that nothing is prepared.
    QCOMPARE(f.decks[0]->calls, kDiscard + kDiscard);
    QCOMPARE(f.decks[1]->calls, kDiscard + kDiscard);
    QCOMPARE(Access::follow(*f.window).lastRowPositionMs, -1);
    QCOMPARE(Access::follow(*f.window).syncCounter, 0);
    QCOMPARE(f.window->combinedTiming(1).rowLengthMs, -1);
}

void TestMultiOutputFollow::nothingHappensOutsideMultiDeckMode()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(10000));
    f.bind(0, main, lengthOf(10000));
    f.onAir.itemId = main;
    f.onAir.running = true;
    f.onAir.elapsedMs = 100;

    Access::config(*f.window).multiDeckMode = false;
    f.step();
    f.window->setSuspended(true);
    Access::config(*f.window).multiDeckMode = true;
    f.clearCalls();
    f.step();
    QVERIFY(f.decks[0]->calls.isEmpty());
    QVERIFY(f.decks[1]->calls.isEmpty());
    QCOMPARE(Access::follow(*f.window).lastOnAirItemId, 0);
}

void TestMultiOutputFollow::elapsedFromPositionWithoutElapsedHook()
{
    qint64 positionMs = 500;
    plovis::MultiOutputHooks hooks;
    hooks.onAirItemId = [] { return quint64(7); };
    hooks.onAirPositionMs = [&positionMs] { return positionMs; };
    hooks.itemInPointMs = [](quint64 id) { return id == 7 ? qint64(1200) : qint64(0); };
    MultiOutputWindow window(std::move(hooks));
    Access::stopTimers(window);
    plovis::MultiOutputWindowFakeDecks::install(window);
    Access::config(window).enabled = Access::config(window).multiDeckMode = true;

    window.followOnAirEntry();
    QCOMPARE(Access::follow(window).lastRowPositionMs, 0);  // before the In point: the start
    positionMs = 4200;
    window.followOnAirEntry();
    QCOMPARE(Access::follow(window).lastRowPositionMs, 3000);
    positionMs = -1;
    window.followOnAirEntry();
    QCOMPARE(Access::follow(window).lastRowPositionMs, -1);
    QVERIFY(!Access::follow(window).lastOnAirRunning);
}

void TestMultiOutputFollow::newClipLoads_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("latencyMs");
    QTest::addColumn<qint64>("startLeadMs");  // learned
    QTest::addColumn<qint64>("loadLeadMs");   // learned
    QTest::addColumn<qint64>("expectedLeadMs");
    QTest::addColumn<int>("pendingLead");
    QTest::addColumn<int>("settleCalls");

    QTest::newRow("not prepared: load lead") << true << false << qint64(2000) << qint64(0) << qint64(0)
                                             << qint64(300) << qint64(300) << 2 << 20;
    QTest::newRow("not prepared: lead cut at the clip end")
        << true << false << qint64(29900) << qint64(0) << qint64(0) << qint64(300) << qint64(99) << 2 << 20;
    QTest::newRow("not prepared, nothing learned") << true << false << qint64(2000) << qint64(0) << qint64(0)
                                                   << qint64(0) << qint64(0) << 2 << 20;
    QTest::newRow("prepared: start lead from latency") << true << true << qint64(2000) << qint64(150) << qint64(0)
                                                       << qint64(300) << qint64(150) << 3 << 12;
    QTest::newRow("prepared: learned start lead") << true << true << qint64(2000) << qint64(150) << qint64(90)
                                                  << qint64(300) << qint64(90) << 3 << 12;
    QTest::newRow("not running: no lead") << false << false << qint64(2000) << qint64(150) << qint64(90)
                                          << qint64(300) << qint64(0) << 0 << 20;
    QTest::newRow("prepared, not running") << false << true << qint64(2000) << qint64(150) << qint64(90)
                                           << qint64(300) << qint64(0) << 0 << 12;
}

void TestMultiOutputFollow::newClipLoads()
{
    QFETCH(bool, running);
    QFETCH(bool, prepared);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, latencyMs);
    QFETCH(qint64, startLeadMs);
    QFETCH(qint64, loadLeadMs);
    QFETCH(qint64, expectedLeadMs);
    QFETCH(int, pendingLead);
    QFETCH(int, settleCalls);

    Fixture f;
    const quint64 main = f.add(lengthOf(10000));
    const QString path = f.bind(0, main, lengthOf(30000));  // OUT2 sets the row
    f.decks[0]->fakePreparedReady = prepared;
    f.decks[0]->fakeLatencyMs = latencyMs;
    Access::deck(*f.window, 0).startLeadMs = startLeadMs;
    Access::deck(*f.window, 0).loadLeadMs = loadLeadMs;
    f.onAir.itemId = main;
    f.onAir.running = running;
    f.onAir.elapsedMs = elapsedMs;

    f.step();
    const QStringList expected{QStringLiteral("setBlack 0"),
                               f.loadLine(0, main, path, running, elapsedMs, expectedLeadMs),
                               QStringLiteral("discardPrepared")};
    QCOMPARE(f.decks[0]->calls, expected);
    const auto& state = Access::deck(*f.window, 0);
    QCOMPARE(state.pendingLead, pendingLead);
    QCOMPARE(state.settleCalls, settleCalls);
    QCOMPARE(state.appliedLeadMs, expectedLeadMs);
    QVERIFY(state.lastPlanPlay);
    QCOMPARE(state.lastTargetMs, elapsedMs);
    // OUT3 has nothing for this clip.
    QCOMPARE(f.decks[1]->calls, QStringList({QStringLiteral("stop"), QStringLiteral("discardPrepared")}));
    QCOMPARE(Access::follow(*f.window).lastOnAirItemId, main);
    QCOMPARE(Access::follow(*f.window).lastRowPositionMs, elapsedMs);
}

void TestMultiOutputFollow::newClipBeforeItsStartIsBlackUnlessStartPaused_data()
{
    QTest::addColumn<bool>("startPaused");
    QTest::newRow("black while waiting") << false;
    QTest::newRow("start pause shows the first frame") << true;
}

void TestMultiOutputFollow::newClipBeforeItsStartIsBlackUnlessStartPaused()
{
    QFETCH(bool, startPaused);
    Fixture f;
    const quint64 main = f.add(lengthOf(10000));
    ClipSpec later = lengthOf(4000);
    later.rowStartMs = 5000;
    later.startMode = startPaused ? PlaylistStartMode::Pause : PlaylistStartMode::Play;
    const QString path = f.bind(0, main, later);
    f.onAir.itemId = main;
    f.onAir.running = true;
    f.onAir.elapsedMs = 1000;

    f.step();
    QCOMPARE(f.decks[0]->calls.value(0), QStringLiteral("setBlack %1").arg(startPaused ? 0 : 1));
    QCOMPARE(f.decks[0]->calls.value(1), f.loadLine(0, main, path, false, 0, 0));
    QCOMPARE(Access::deck(*f.window, 0).pendingLead, 0);
    QVERIFY(!Access::deck(*f.window, 0).lastPlanPlay);
}

void TestMultiOutputFollow::soloOut1KeepsTheExtraDecks()
{
    Fixture f;
    const quint64 first = f.add(lengthOf(10000));
    const quint64 second = f.add(lengthOf(10000));
    f.bind(0, first, lengthOf(10000));
    f.bind(0, second, lengthOf(10000));
    f.startPlaying(first, 1000);

    f.window->armSoloOut1();
    f.onAir.itemId = second;
    f.onAir.elapsedMs = 0;
    f.step();
    // Only the next-row preparation ran; OUT2 goes on with the first clip's file.
    QCOMPARE(f.decks[0]->calls, kDiscard);
    QCOMPARE(f.decks[1]->calls, kDiscard);
    QVERIFY(!Access::follow(*f.window).soloOut1Armed);
    QCOMPARE(Access::follow(*f.window).lastOnAirItemId, second);

    // Later steps take the new clip as the same clip: no reload.
    f.clearCalls();
    f.onAir.elapsedMs = 40;
    f.step();
    QVERIFY(!f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("load ")));
    QVERIFY(!f.decks[0]->calls.contains(QStringLiteral("stop")));

    // Armed, then a forced reload (after a solo was stopped): the decks reload.
    f.window->armSoloOut1();
    Access::follow(*f.window).lastOnAirItemId = plovis::MultiOutputFollowState::kAfterSolo;
    f.clearCalls();
    f.step();
    QVERIFY(f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("load ")));
}

void TestMultiOutputFollow::soloKeepsItsDeckUntilTheClipChanges()
{
    Fixture f;
    const quint64 first = f.add(lengthOf(10000));
    const quint64 second = f.add(lengthOf(10000));
    f.bind(0, first, lengthOf(10000));
    f.bind(1, first, lengthOf(10000));
    const QString secondPath = f.bind(0, second, lengthOf(10000));
    f.startPlaying(first, 1000);
    f.flushEvents();
    auto& assignments = Access::assignments(*f.window);
    assignments.soloItemId[0] = first;

    f.onAir.elapsedMs = 1040;
    f.step();
    QCOMPARE(f.decks[0]->calls, kDiscard);     // left to its solo
    QVERIFY(f.decks[1]->calls.size() > 1);     // OUT3 follows as before

    // A stopped solo of the other deck reloads this one, but the solo stays.
    Access::follow(*f.window).lastOnAirItemId = plovis::MultiOutputFollowState::kAfterSolo;
    f.clearCalls();
    f.step();
    QCOMPARE(f.decks[0]->calls, kDiscard);
    QCOMPARE(assignments.soloItemId[0], first);
    QVERIFY(f.decks[1]->calls.join(QLatin1Char('\n')).contains(QLatin1String("load ")));

    // The next ON AIR clip ends the solo and takes the deck back.
    f.onAir.itemId = second;
    f.onAir.elapsedMs = 0;
    f.clearCalls();
    f.step();
    QCOMPARE(assignments.soloItemId[0], 0);
    QCOMPARE(f.decks[0]->calls.value(1), f.loadLine(0, second, secondPath, true, 0, 0));
    QCOMPARE(f.onAir.refreshViewsCalls, 0);  // on the next event-loop turn
    QTRY_COMPARE_WITH_TIMEOUT(f.onAir.refreshViewsCalls, 1, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(f.onAir.refreshViewsCalls, 1);
}

void TestMultiOutputFollow::settleCountdownAndSyncTickRunTheSyncCheck()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(30000));
    f.bind(0, main, lengthOf(10000));
    f.startPlaying(main, 2000);
    auto& state = Access::deck(*f.window, 0);
    const qint64 inMs = f.window->assignedInPointMs(0, main);
    state.seekLeadMs = 70;
    f.decks[0]->fakePositionMs = inMs + 1900;  // 100 ms behind

    // A countdown that reaches 0 checks at once.
    state.settleCalls = 2;
    f.step();
    QVERIFY(!f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("seek")));
    QCOMPARE(state.settleCalls, 1);
    QTest::ignoreMessage(QtInfoMsg, "MULTI SYNC correct deck= 2 errorMs= 100 seekLeadMs= 70 startLeadMs= 0");
    f.step();
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(inMs + 2000 + 70)));
    QCOMPARE(state.settleCalls, 15);
    QCOMPARE(state.pendingLead, 1);
    QCOMPARE(state.appliedLeadMs, 70);

    // With nothing to settle only every 25th running step checks.
    state.settleCalls = 0;
    state.pendingLead = 0;
    Access::follow(*f.window).syncCounter = 22;
    f.clearCalls();
    f.step();
    f.step();
    QVERIFY(!f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("seek")));
    QCOMPARE(Access::follow(*f.window).syncCounter, 24);
    QTest::ignoreMessage(QtInfoMsg, "MULTI SYNC correct deck= 2 errorMs= 100 seekLeadMs= 70 startLeadMs= 0");
    f.step();
    QCOMPARE(Access::follow(*f.window).syncCounter, 0);
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(inMs + 2000 + 70)));

    // While the deck is still loading nothing counts down.
    f.decks[0]->setFakeState(State::Loading);
    state.settleCalls = 1;
    f.step();
    QCOMPARE(state.settleCalls, 1);
}

void TestMultiOutputFollow::jumpedRowPositionSeeksAgain_data()
{
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::addColumn<bool>("seeks");
    QTest::newRow("back 301") << qint64(5000) << qint64(4699) << true;
    QTest::newRow("back 300") << qint64(5000) << qint64(4700) << false;
    QTest::newRow("forward 1001") << qint64(5000) << qint64(6001) << true;
    QTest::newRow("forward 1000") << qint64(5000) << qint64(6000) << false;
}

void TestMultiOutputFollow::jumpedRowPositionSeeksAgain()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    QFETCH(bool, seeks);
    Fixture f;
    const quint64 main = f.add(lengthOf(30000));
    f.bind(0, main, lengthOf(30000));
    f.startPlaying(main, fromMs);
    Access::deck(*f.window, 0).seekLeadMs = 30;
    f.decks[0]->fakePositionMs = -1;  // no sync check can interfere

    f.onAir.elapsedMs = toMs;
    f.step();
    const qint64 targetMs = toMs + f.window->assignedInPointMs(0, main);
    QCOMPARE(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(targetMs + 30)), seeks);
    QCOMPARE(f.decks[0]->calls.contains(QStringLiteral("play")), seeks);
    QCOMPARE(Access::deck(*f.window, 0).pendingLead, seeks ? 1 : 0);
    QCOMPARE(Access::deck(*f.window, 0).settleCalls, seeks ? 15 : 0);
}

void TestMultiOutputFollow::restartUsesTheStartLead_data()
{
    QTest::addColumn<qint64>("positionOffsetMs");  // deck position minus the start target; 1e9 = none
    QTest::addColumn<bool>("seeks");
    QTest::newRow("no position") << qint64(1000000000) << true;
    QTest::newRow("41 off") << qint64(41) << true;
    QTest::newRow("40 off") << qint64(-40) << false;
}

void TestMultiOutputFollow::restartUsesTheStartLead()
{
    QFETCH(qint64, positionOffsetMs);
    QFETCH(bool, seeks);
    Fixture f;
    const quint64 main = f.add(lengthOf(30000));
    f.bind(0, main, lengthOf(30000));
    f.startPlaying(main, 3000);
    f.onAir.running = false;
    f.step();  // ON AIR paused
    f.decks[0]->setFakeState(State::Paused);
    f.decks[0]->fakeLatencyMs = 150;
    const qint64 startMs = 3000 + f.window->assignedInPointMs(0, main) + 150;
    f.decks[0]->fakePositionMs = positionOffsetMs == 1000000000 ? -1 : startMs + positionOffsetMs;
    f.clearCalls();

    f.onAir.running = true;
    f.step();
    QStringList expected{QStringLiteral("setChannelTrims %1").arg(f.window->assignedChannelTrims(0, main)),
                         QStringLiteral("setBlack 0")};
    if (seeks)
        expected << QStringLiteral("seek %1").arg(startMs);
    expected << QStringLiteral("play") << QStringLiteral("discardPrepared");
    QCOMPARE(f.decks[0]->calls, expected);
    const auto& state = Access::deck(*f.window, 0);
    QCOMPARE(state.pendingLead, 3);
    QCOMPARE(state.appliedLeadMs, 150);
    QCOMPARE(state.settleCalls, 10);
}

void TestMultiOutputFollow::pausedOnAirTakesTheDeckAlong()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(30000));
    f.bind(0, main, lengthOf(30000));
    f.startPlaying(main, 3000);
    const qint64 inMs = f.window->assignedInPointMs(0, main);
    const QString trims = QStringLiteral("setChannelTrims %1").arg(f.window->assignedChannelTrims(0, main));

    f.onAir.running = false;
    f.step();
    QCOMPARE(f.decks[0]->calls, QStringList({trims, QStringLiteral("setBlack 0"), QStringLiteral("pause"),
                                             QStringLiteral("seek %1").arg(inMs + 3000), kDiscard.first()}));
    f.decks[0]->setFakeState(State::Paused);

    // Still paused, same position: nothing to do.
    f.clearCalls();
    f.step();
    QCOMPARE(f.decks[0]->calls, QStringList({trims, QStringLiteral("setBlack 0"), kDiscard.first()}));

    // Scrubbing the paused clip moves the deck.
    f.clearCalls();
    f.onAir.elapsedMs = 8000;
    f.step();
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(inMs + 8000)));
    QVERIFY(!f.decks[0]->calls.contains(QStringLiteral("pause")));
}

void TestMultiOutputFollow::heldDeckWaitsAtItsStartOrEnd()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(20000));
    ClipSpec later = lengthOf(4000);
    later.rowStartMs = 10000;
    f.bind(0, main, later);
    ClipSpec early = lengthOf(5000);
    early.endMode = PlaylistEndMode::Pause;
    f.bind(1, main, early);
    f.startPlaying(main, 1000);
    for (FakeAuxOutputDeck* deck : f.decks)
        deck->setFakeState(State::Paused);
    const qint64 in0 = f.window->assignedInPointMs(0, main);
    const qint64 in1 = f.window->assignedInPointMs(1, main);

    // OUT2 waits for its start at 10000: it stands at its In point plus the start lead (60).
    f.decks[0]->fakePositionMs = in0 + 500;
    f.step();
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("setBlack 1")));
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(in0 + 60)));
    f.clearCalls();
    f.decks[0]->fakePositionMs = in0 + 70;  // within 20 ms
    f.step();
    QVERIFY(!f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("seek")));

    // OUT3 ended at 5000 with End Mode pause: it holds 40 ms before its end.
    f.clearCalls();
    f.onAir.elapsedMs = 6000;
    f.decks[1]->fakePositionMs = -1;
    f.step();
    QVERIFY(f.decks[1]->calls.contains(QStringLiteral("setBlack 0")));
    QVERIFY(f.decks[1]->calls.contains(QStringLiteral("seek %1").arg(in1 + 4960)));
    f.clearCalls();
    f.decks[1]->fakePositionMs = in1 + 4960 + 80;
    f.step();
    QVERIFY(!f.decks[1]->calls.join(QLatin1Char('\n')).contains(QLatin1String("seek")));

    // A playing deck whose plan does not play is paused.
    f.decks[1]->setFakeState(State::Playing);
    f.clearCalls();
    f.step();
    QVERIFY(f.decks[1]->calls.contains(QStringLiteral("pause")));
}

void TestMultiOutputFollow::wrappedLoopSeeksUnlessTheDeckLoops()
{
    Fixture f;
    const quint64 main = f.add(lengthOf(10000));
    ClipSpec loop = lengthOf(1000);
    loop.rowTiming = PlaylistRowTiming::Repeat;
    f.bind(0, main, loop);
    f.startPlaying(main, 900);
    QCOMPARE(Access::deck(*f.window, 0).lastTargetMs, 900);
    QCOMPARE(Access::deck(*f.window, 0).loopPeriodMs, 1000);
    f.decks[0]->fakePositionMs = -1;
    const qint64 inMs = f.window->assignedInPointMs(0, main);

    // The deck loops by itself: the target going back is no reason to seek.
    f.decks[0]->fakeLoopRange = true;
    f.onAir.elapsedMs = 1050;
    f.step();
    QVERIFY(!f.decks[0]->calls.join(QLatin1Char('\n')).contains(QLatin1String("seek")));
    QCOMPARE(Access::deck(*f.window, 0).lastTargetMs, 50);

    // Without a loop range the wrap is the follow step's job.
    f.decks[0]->fakeLoopRange = false;
    f.onAir.elapsedMs = 1950;
    f.step();
    f.clearCalls();
    f.onAir.elapsedMs = 2050;
    f.step();
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("seek %1").arg(inMs + 50)));
    QVERIFY(f.decks[0]->calls.contains(QStringLiteral("play")));
}

void TestMultiOutputFollow::nextRowIsPrepared()
{
    Fixture f;
    const quint64 onAir = f.add(lengthOf(10000));
    const quint64 next = f.add(lengthOf(10000));
    ClipSpec loop = lengthOf(2000);
    loop.rowTiming = PlaylistRowTiming::Repeat;
    const QString nextPath = f.bind(0, next, loop);
    ClipSpec onAirLoop = lengthOf(3000);
    onAirLoop.rowTiming = PlaylistRowTiming::Repeat;
    f.bind(0, onAir, onAirLoop);
    f.onAir.nextItemId = next;
    f.decks[0]->fakeLatencyMs = 120;
    f.startPlaying(onAir, 100);
    QCOMPARE(Access::deck(*f.window, 0).loopPeriodMs, 3000);

    f.clearCalls();
    Access::prepareNextRow(*f.window, onAir);
    const qint64 inMs = f.window->assignedInPointMs(0, next);
    QCOMPARE(f.decks[0]->calls, QStringList({QStringLiteral("prepare %1 start=%2 loop=%3..%4 trims=%5")
                                                 .arg(nextPath)
                                                 .arg(inMs + 120)
                                                 .arg(inMs)
                                                 .arg(inMs + 2000)
                                                 .arg(f.window->assignedChannelTrims(0, next))}));
    QCOMPARE(f.decks[1]->calls, kDiscard);
    // The ON AIR row's loop period stays.
    QCOMPARE(Access::deck(*f.window, 0).loopPeriodMs, 3000);

    // Nothing to prepare: the next clip is the ON AIR clip, or the deck does not follow.
    f.clearCalls();
    Access::prepareNextRow(*f.window, next);
    QCOMPARE(f.decks[0]->calls, kDiscard);
    Access::config(*f.window).aux[0].sync = false;
    f.clearCalls();
    Access::prepareNextRow(*f.window, onAir);
    QCOMPARE(f.decks[0]->calls, kDiscard);
}

void TestMultiOutputFollow::syncCheck_data()
{
    QTest::addColumn<qint64>("targetMs");
    QTest::addColumn<qint64>("positionMs");
    QTest::addColumn<qint64>("loopPeriodMs");  // > 0: the deck plays a loop range
    QTest::addColumn<int>("pendingLead");
    QTest::addColumn<qint64>("appliedLeadMs");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("settleCalls");
    QTest::addColumn<int>("pendingAfter");
    QTest::addColumn<qint64>("seekLeadMs");
    QTest::addColumn<qint64>("loadLeadMs");
    QTest::addColumn<qint64>("startLeadMs");

    // Learned leads start at seek 70, load 0, start 0; settleCalls at 3.
    QTest::newRow("45 ahead: hold") << qint64(1000) << qint64(1045) << qint64(0) << 0 << qint64(0)
                                    << QStringLiteral("holdFor 45") << QStringLiteral("MULTI SYNC hold deck= 2 aheadMs= 45")
                                    << 15 << 0 << qint64(70) << qint64(0) << qint64(0);
    QTest::newRow("40 ahead: left alone") << qint64(1000) << qint64(1040) << qint64(0) << 0 << qint64(0) << QString()
                                          << QString() << 3 << 0 << qint64(70) << qint64(0) << qint64(0);
    QTest::newRow("51 behind: seek with the seek lead")
        << qint64(1000) << qint64(949) << qint64(0) << 0 << qint64(0) << QStringLiteral("seek 1070")
        << QStringLiteral("MULTI SYNC correct deck= 2 errorMs= 51 seekLeadMs= 70 startLeadMs= 0") << 15 << 1
        << qint64(70) << qint64(0) << qint64(0);
    QTest::newRow("50 behind: left alone") << qint64(1000) << qint64(950) << qint64(0) << 0 << qint64(0) << QString()
                                           << QString() << 3 << 0 << qint64(70) << qint64(0) << qint64(0);
    QTest::newRow("across the loop seam: +30") << qint64(20) << qint64(9990) << qint64(10000) << 3 << qint64(0)
                                               << QString() << QString() << 3 << 0 << qint64(70) << qint64(0)
                                               << qint64(30);
    QTest::newRow("no position: nothing, the lead stays pending")
        << qint64(1000) << qint64(-1) << qint64(0) << 3 << qint64(100) << QString() << QString() << 3 << 3
        << qint64(70) << qint64(0) << qint64(0);
    QTest::newRow("learns the load lead") << qint64(1000) << qint64(980) << qint64(0) << 2 << qint64(300)
                                          << QString() << QString() << 3 << 0 << qint64(70) << qint64(320)
                                          << qint64(0);
    QTest::newRow("learns the seek lead, then corrects")
        << qint64(1000) << qint64(900) << qint64(0) << 1 << qint64(70) << QStringLiteral("seek 1120")
        << QStringLiteral("MULTI SYNC correct deck= 2 errorMs= 100 seekLeadMs= 120 startLeadMs= 0") << 15 << 1
        << qint64(120) << qint64(0) << qint64(0);
}

void TestMultiOutputFollow::syncCheck()
{
    QFETCH(qint64, targetMs);
    QFETCH(qint64, positionMs);
    QFETCH(qint64, loopPeriodMs);
    QFETCH(int, pendingLead);
    QFETCH(qint64, appliedLeadMs);
    QFETCH(QString, call);
    QFETCH(QString, log);
    QFETCH(int, settleCalls);
    QFETCH(int, pendingAfter);
    QFETCH(qint64, seekLeadMs);
    QFETCH(qint64, loadLeadMs);
    QFETCH(qint64, startLeadMs);

    Fixture f;
    auto& state = Access::deck(*f.window, 0);
    state.seekLeadMs = 70;
    state.settleCalls = 3;
    state.pendingLead = pendingLead;
    state.appliedLeadMs = appliedLeadMs;
    state.loopPeriodMs = loopPeriodMs;
    f.decks[0]->fakeLoopRange = loopPeriodMs > 0;
    f.decks[0]->fakePositionMs = positionMs;
    if (!log.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, log.toUtf8().constData());

    Access::syncCheck(*f.window, 0, targetMs);
    QCOMPARE(f.decks[0]->calls, call.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(state.settleCalls, settleCalls);
    QCOMPARE(state.pendingLead, pendingAfter);
    QCOMPARE(state.seekLeadMs, seekLeadMs);
    QCOMPARE(state.loadLeadMs, loadLeadMs);
    QCOMPARE(state.startLeadMs, startLeadMs);
}

void TestMultiOutputFollow::learnedLead_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("measured");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("first load lead capped") << qint64(0) << qint64(1800) << qint64(1500) << qint64(1500);
    QTest::newRow("close: averaged") << qint64(200) << qint64(260) << qint64(300) << qint64(230);
    QTest::newRow("start lead: capped, then averaged") << qint64(200) << qint64(350) << qint64(300) << qint64(250);
    QTest::newRow("seek lead: too far apart, replaced") << qint64(200) << qint64(350) << qint64(400) << qint64(350);
    QTest::newRow("exactly 100 apart: averaged") << qint64(200) << qint64(300) << qint64(400) << qint64(250);
    QTest::newRow("negative measurement is 0") << qint64(0) << qint64(-80) << qint64(400) << qint64(0);
    QTest::newRow("negative against a small lead") << qint64(50) << qint64(-80) << qint64(400) << qint64(25);
}

void TestMultiOutputFollow::learnedLead()
{
    QFETCH(qint64, stored);
    QFETCH(qint64, measured);
    QFETCH(qint64, cap);
    QFETCH(qint64, expected);
    qint64 lead = stored;
    Access::updateLead(lead, measured, cap);
    QCOMPARE(lead, expected);
}

void TestMultiOutputFollow::startLead_data()
{
    QTest::addColumn<qint64>("learnedMs");
    QTest::addColumn<qint64>("latencyMs");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("no latency yet") << qint64(0) << qint64(0) << qint64(60);
    QTest::newRow("latency") << qint64(0) << qint64(150) << qint64(150);
    QTest::newRow("latency capped") << qint64(0) << qint64(500) << qint64(200);
    QTest::newRow("learned wins") << qint64(90) << qint64(500) << qint64(90);
}

void TestMultiOutputFollow::startLead()
{
    QFETCH(qint64, learnedMs);
    QFETCH(qint64, latencyMs);
    QFETCH(qint64, expected);
    Fixture f;
    Access::deck(*f.window, 1).startLeadMs = learnedMs;
    f.decks[1]->fakeLatencyMs = latencyMs;
    QCOMPARE(Access::startLead(*f.window, 1), expected);
    QCOMPARE(Access::startLead(*f.window, 0), 60);  // each deck its own
}

void TestMultiOutputFollow::loopRange_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("still");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("longestColumn");
    QTest::addColumn<qint64>("rowLengthMs");
    QTest::addColumn<qint64>("expectedOutMs");  // -1: no loop
    QTest::newRow("repeat loops") << true << false << qint64(3000) << 0 << qint64(10000) << qint64(4000);
    QTest::newRow("once does not") << false << false << qint64(3000) << 0 << qint64(10000) << qint64(-1);
    QTest::newRow("still does not") << true << true << qint64(3000) << 0 << qint64(10000) << qint64(-1);
    QTest::newRow("unknown length") << true << false << qint64(-1) << 0 << qint64(10000) << qint64(-1);
    QTest::newRow("longest column") << true << false << qint64(3000) << 1 << qint64(3000) << qint64(-1);
    QTest::newRow("no row length") << true << false << qint64(3000) << 0 << qint64(-1) << qint64(-1);
}

void TestMultiOutputFollow::loopRange()
{
    QFETCH(bool, repeat);
    QFETCH(bool, still);
    QFETCH(qint64, lengthMs);
    QFETCH(int, longestColumn);
    QFETCH(qint64, rowLengthMs);
    QFETCH(qint64, expectedOutMs);
    RowTimeline t;
    t.columns[1].present = true;
    t.columns[1].repeat = repeat;
    t.columns[1].still = still;
    t.columns[1].lengthMs = lengthMs;
    t.longestColumn = longestColumn;
    t.rowLengthMs = rowLengthMs;

    Fixture f;
    Access::deck(*f.window, 0).loopPeriodMs = 777;
    const AuxLoopRange range = Access::loopRange(*f.window, t, 0, 1000);
    const bool loops = expectedOutMs >= 0;
    QCOMPARE(range.isValid(), loops);
    QCOMPARE(range.inMs, loops ? 1000 : 0);
    QCOMPARE(range.outMs, expectedOutMs);
    QCOMPARE(Access::deck(*f.window, 0).loopPeriodMs, loops ? lengthMs : 0);
    // OUT3's column is absent.
    QVERIFY(!Access::loopRange(*f.window, t, 1, 1000).isValid());
}

PLOVIS_TEST_MAIN(TestMultiOutputFollow)
#include "tst_multioutputfollow.moc"
