// DeckClipState: loading, the transition table from every phase, repeat sequencing with the live
// End Mode, the pass counter's cap, and a clip or model that vanishes while the deck plays.

#include "playlist/deckclipstate.h"
#include "playlist/playlistmodel.h"

#include "support/playlistmodeltestaccess.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>
#include <memory>

using Access = PlaylistModelTestAccess;

namespace {

// Gives QCOMPARE text to compare, so a mismatch prints phase names rather than bare values. The
// switch has no default, which lets the compiler warn when a new phase lacks a case; a value
// outside the enum reads "?".
const char* phaseName(DeckClipPhase phase)
{
    switch (phase) {
    case DeckClipPhase::Idle: return "Idle";
    case DeckClipPhase::Loaded: return "Loaded";
    case DeckClipPhase::Playing: return "Playing";
    case DeckClipPhase::Held: return "Held";
    case DeckClipPhase::Completed: return "Completed";
    case DeckClipPhase::Invalid: return "Invalid";
    }
    return "?";
}

// Keeps three outcomes apart: no answer at all ("none"), a named mode, and an enum value outside
// the known ones ("stray").
QString endModeText(std::optional<PlaylistEndMode> mode)
{
    if (!mode)
        return QStringLiteral("none");
    switch (*mode) {
    case PlaylistEndMode::Stop: return QStringLiteral("Stop");
    case PlaylistEndMode::Pause: return QStringLiteral("Pause");
    case PlaylistEndMode::Repeat: return QStringLiteral("Repeat");
    case PlaylistEndMode::Next: return QStringLiteral("Next");
    case PlaylistEndMode::Goto: return QStringLiteral("Goto");
    }
    return QStringLiteral("stray");
}

// Anything other than Play reads "Pause", so a stray value would not stand out here as it does in
// endModeText().
QString startModeText(std::optional<PlaylistStartMode> mode)
{
    if (!mode)
        return QStringLiteral("none");
    return *mode == PlaylistStartMode::Play ? QStringLiteral("Play") : QStringLiteral("Pause");
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Despite the name, the End Mode is the caller's choice; passSequences() also builds Stop, Pause,
// Next and Goto clips with it. A repeatCount of 0 repeats without end. Start Mode is Play because
// reach() and passSequences() expect that answer from start().
PlaylistItem repeatingClip(quint64 id, PlaylistEndMode endMode, int repeatCount,
                           PlaylistRepeatEndMode repeatEndMode)
{
    PlaylistItem item = plovis::test::testClip(id, 1);
    item.settings.startMode = PlaylistStartMode::Play;
    item.settings.endMode = endMode;
    item.settings.repeatCount = repeatCount;
    item.settings.repeatEndMode = repeatEndMode;
    // load() expects exactly these two points in the snapshot.
    item.settings.inPointMs = 200;
    item.settings.outPointMs = 10000;
    return item;
}

// Clip 1 repeats three times, then goes to the next clip; clip 2 is a plain clip.
std::unique_ptr<PlaylistModel> newDeckModel()
{
    auto model = plovis::test::newQuietModel();
    // A count of 3 leaves room for two Repeat answers: reach() uses up the first pass, and a
    // completePass() after it ends the second, still short of three.
    Access::appendItem(*model, repeatingClip(1, PlaylistEndMode::Repeat, 3, PlaylistRepeatEndMode::Next));
    Access::appendItem(*model, plovis::test::testClip(2, 1));
    return model;
}

// Brings a fresh state to a named starting point; the "after a repeat" ones have one pass done.
void reach(DeckClipState& state, const QString& start)
{
    // The checks in this helper return from the helper alone, not from the test that called it, so
    // the caller must look at QTest::currentTestFailed() before going on.
    if (start == QLatin1String("idle"))
        return;
    if (start == QLatin1String("invalid without snapshot")) {
        // ID 0 names no clip, so the load fails and leaves the Invalid phase with nothing loaded.
        // That failure is the wanted starting point, which is why the result is not checked.
        state.load(0);
        return;
    }
    QVERIFY(state.load(1));
    if (start == QLatin1String("loaded"))
        return;
    // Completed straight from Loaded, with no pass run. Its replay starts at pass 1, whereas the
    // state completed after a repeat goes on at pass 2.
    if (start == QLatin1String("completed fresh")) {
        state.markCompleted();
        return;
    }
    // start() begins pass 1. completePass() counts it and, as 1 is below the clip's count of 3,
    // answers Repeat and stays in Playing with pass 2 running.
    QCOMPARE(startModeText(state.start()), QStringLiteral("Play"));
    QCOMPARE(endModeText(state.completePass()), QStringLiteral("Repeat"));
    // The closing else compares the name itself, so a misspelt starting point fails the row
    // instead of quietly testing the playing state.
    if (start == QLatin1String("held after a repeat"))
        QVERIFY(state.hold());
    else if (start == QLatin1String("completed after a repeat"))
        state.markCompleted();
    else if (start == QLatin1String("invalid with snapshot"))
        state.invalidate();
    else
        QCOMPARE(start, QStringLiteral("playing after a repeat"));
}

// Runs one operation; "-" for those without a result.
QString apply(DeckClipState& state, const QString& operation)
{
    // Each answer becomes text, so one QString column in the table can hold a bool, an optional
    // Start Mode or an optional End Mode.
    if (operation == QLatin1String("load 1"))
        return boolText(state.load(1));
    if (operation == QLatin1String("load 2"))
        return boolText(state.load(2));
    if (operation == QLatin1String("start"))
        return startModeText(state.start());
    if (operation == QLatin1String("endAction"))
        return endModeText(state.endAction());
    if (operation == QLatin1String("completePass"))
        return endModeText(state.completePass());
    if (operation == QLatin1String("hold"))
        return boolText(state.hold());
    if (operation == QLatin1String("replay"))
        return boolText(state.replay());
    if (operation == QLatin1String("rearm"))
        return boolText(state.rearm());
    // These three operations return nothing and share the "-" at the end. An unknown name ends the
    // run, so a typo in a row cannot pass as an operation without effect.
    if (operation == QLatin1String("markCompleted"))
        state.markCompleted();
    else if (operation == QLatin1String("invalidate"))
        state.invalidate();
    else if (operation == QLatin1String("clear"))
        state.clear();
    else
        qFatal("unknown operation %s", qPrintable(operation));
    return QStringLiteral("-");
}

} // namespace

// Three data tables carry the rules: what load() accepts, what each operation does from each
// starting phase, and which answers a clip gives pass by pass. The plain slots change the model
// under a loaded or playing state, because the snapshot is fixed at load while the End Mode and
// repeat count are read from the model when a pass ends.
class TestDeckClipState : public QObject {
    Q_OBJECT

private slots:
    void newState();
    void load_data();
    void load();
    void loadReplacesInAnyPhase();
    void snapshotIsFrozenAtLoad();
    void transitions_data();
    void transitions();
    void passSequences_data();
    void passSequences();
    void endlessRepeatCapsThePassCount();
    void endModeChangeTakesEffectAtPassEnd();
    void clipRemovedFromModel();
    void modelDestroyedOrAbsent();
    void endActionAfterRepeats_data();
    void endActionAfterRepeats();
};

void TestDeckClipState::newState()
{
    auto model = newDeckModel();
    // Being const, this object also shows that the four queries below can be called without
    // changing the state.
    const DeckClipState state(model.get());
    QCOMPARE(state.phase(), DeckClipPhase::Idle);
    // 0 means that no pass is running and none has been counted.
    QCOMPARE(state.repeatPass(), 0);
    QVERIFY(!state.loadedClip());
    QVERIFY(!state.endAction());
}

void TestDeckClipState::load_data()
{
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("clip") << quint64(1) << false << true;
    QTest::newRow("ID 0") << quint64(0) << false << false;
    QTest::newRow("absent clip") << quint64(99) << false << false;
    QTest::newRow("empty file path") << quint64(1) << true << false;
}

void TestDeckClipState::load()
{
    QFETCH(quint64, itemId);
    QFETCH(bool, emptyPath);
    QFETCH(bool, loaded);

    auto model = newDeckModel();
    if (emptyPath)
        Access::items(*model)[1].filePath.clear();
    DeckClipState state(model.get());
    QCOMPARE(state.load(itemId), loaded);
    // A refused load ends in Invalid, not back in Idle, so a failed attempt can be told from a
    // state that was never used.
    QCOMPARE(state.phase(), loaded ? DeckClipPhase::Loaded : DeckClipPhase::Invalid);
    QCOMPARE(state.repeatPass(), 0);
    if (loaded) {
        QVERIFY(state.loadedClip());
        // The values come from repeatingClip(): the snapshot holds the ID, the file and the two
        // points, and none of the repeat settings.
        const DeckClipSnapshot expected{1, QStringLiteral("/media/clip1.mp4"), 200, 10000};
        QCOMPARE(*state.loadedClip(), expected);
    } else {
        QVERIFY(!state.loadedClip());
        state.markCompleted();
        QCOMPARE(state.phase(), DeckClipPhase::Invalid);  // nothing to complete
    }
    if (!emptyPath)  // a clip without a file is broken on purpose
        PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestDeckClipState::loadReplacesInAnyPhase()
{
    auto model = newDeckModel();
    DeckClipState state(model.get());
    QVERIFY(state.load(1));
    // Checks that start() gave an answer at all; which Start Mode it was does not matter here.
    QVERIFY(state.start());
    QCOMPARE(state.completePass(), PlaylistEndMode::Repeat);
    // One pass is counted and the next is running, so there is something for the coming load to
    // reset.
    QCOMPARE(state.repeatPass(), 2);

    QVERIFY(state.load(2));
    QCOMPARE(state.phase(), DeckClipPhase::Loaded);
    QCOMPARE(state.loadedClip()->id, 2u);
    QVERIFY(state.start());
    QCOMPARE(state.repeatPass(), 1);  // the pass count starts afresh

    // A failed load drops what was there.
    QVERIFY(!state.load(99));
    QVERIFY(!state.loadedClip());
    QCOMPARE(state.phase(), DeckClipPhase::Invalid);
    // With no clip left there is nothing to hold. The load after this shows that Invalid is not
    // final.
    QVERIFY(!state.hold());
    QVERIFY(state.load(1));
    QCOMPARE(state.phase(), DeckClipPhase::Loaded);
}

// A deck keeps the points it was loaded with: setItemSettings() changes the model at once, but the
// snapshot still reads 200 and 10000 until the clip is loaded again. Contrast
// endModeChangeTakesEffectAtPassEnd(), where a change does reach the running clip.
void TestDeckClipState::snapshotIsFrozenAtLoad()
{
    auto model = newDeckModel();
    DeckClipState state(model.get());
    QVERIFY(state.load(1));
    QVERIFY(state.start());
    PlaylistItemSettings changed = model->item(1)->settings;
    changed.inPointMs = 1000;
    changed.outPointMs = 5000;
    QVERIFY(model->setItemSettings(1, changed));
    QCOMPARE(state.loadedClip()->inPointMs, 200);
    QCOMPARE(state.loadedClip()->outPointMs, std::optional<qint64>(10000));
    QVERIFY(state.load(1));
    QCOMPARE(state.loadedClip()->inPointMs, 1000);
    QCOMPARE(state.loadedClip()->outPointMs, std::optional<qint64>(5000));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// How to read the repeatPass column: while Playing it is the number of counted passes plus one, in
// Held and Completed it is the count itself, and in Idle, Loaded and Invalid it is 0. After one
// repeat the count is 1, so the playing rows show 2 and the held and completed rows show 1.
void TestDeckClipState::transitions_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("result");
    QTest::addColumn<DeckClipPhase>("phase");
    QTest::addColumn<int>("repeatPass");
    QTest::addColumn<bool>("snapshot");

    using P = DeckClipPhase;
    // The row name is built from the start and the operation, so a failure names the transition
    // that broke.
    const auto row = [](const char* start, const char* operation, const char* result, P phase,
                        int repeatPass, bool snapshot) {
        QTest::addRow("%s: %s", start, operation)
            << QString::fromLatin1(start) << QString::fromLatin1(operation)
            << QString::fromLatin1(result) << phase << repeatPass << snapshot;
    };

    // With no clip, only load and invalidate leave Idle; the rest answer "none", "false" or "-"
    // and change nothing.
    row("idle", "load 1", "true", P::Loaded, 0, true);
    row("idle", "start", "none", P::Idle, 0, false);
    row("idle", "endAction", "none", P::Idle, 0, false);
    row("idle", "completePass", "none", P::Idle, 0, false);
    row("idle", "hold", "false", P::Idle, 0, false);
    row("idle", "replay", "false", P::Idle, 0, false);
    row("idle", "rearm", "false", P::Idle, 0, false);
    row("idle", "markCompleted", "-", P::Idle, 0, false);
    row("idle", "invalidate", "-", P::Invalid, 0, false);
    row("idle", "clear", "-", P::Idle, 0, false);

    row("loaded", "load 2", "true", P::Loaded, 0, true);
    row("loaded", "start", "Play", P::Playing, 1, true);
    row("loaded", "endAction", "none", P::Loaded, 0, true);
    row("loaded", "completePass", "none", P::Loaded, 0, true);
    // hold() and markCompleted() work on a loaded clip that has not played yet, while endAction
    // and completePass need a running pass.
    row("loaded", "hold", "true", P::Held, 0, true);
    row("loaded", "replay", "true", P::Playing, 1, true);
    row("loaded", "rearm", "true", P::Loaded, 0, true);
    row("loaded", "markCompleted", "-", P::Completed, 0, true);
    row("loaded", "invalidate", "-", P::Invalid, 0, true);
    row("loaded", "clear", "-", P::Idle, 0, false);

    row("playing after a repeat", "load 1", "true", P::Loaded, 0, true);
    // A second start() is refused and must not disturb the running pass.
    row("playing after a repeat", "start", "none", P::Playing, 2, true);
    row("playing after a repeat", "endAction", "Repeat", P::Playing, 2, true);
    row("playing after a repeat", "completePass", "Repeat", P::Playing, 3, true);
    // The pass drops from 2 to 1 because the interrupted second pass was never counted.
    row("playing after a repeat", "hold", "true", P::Held, 1, true);
    // Replaying in the middle of a pass keeps the count, so the clip is on pass 2 again.
    row("playing after a repeat", "replay", "true", P::Playing, 2, true);
    row("playing after a repeat", "rearm", "true", P::Loaded, 0, true);
    row("playing after a repeat", "markCompleted", "-", P::Completed, 1, true);
    // The snapshot outlives invalidate(); clear() and a failed load are what drop it.
    row("playing after a repeat", "invalidate", "-", P::Invalid, 0, true);
    row("playing after a repeat", "clear", "-", P::Idle, 0, false);

    // Holding ends the pass, so start, endAction and completePass have nothing to answer until
    // replay() or rearm().
    row("held after a repeat", "start", "none", P::Held, 1, true);
    row("held after a repeat", "endAction", "none", P::Held, 1, true);
    row("held after a repeat", "completePass", "none", P::Held, 1, true);
    row("held after a repeat", "hold", "true", P::Held, 1, true);
    row("held after a repeat", "replay", "true", P::Playing, 1, true);  // passes start afresh
    row("held after a repeat", "rearm", "true", P::Loaded, 0, true);
    row("held after a repeat", "markCompleted", "-", P::Completed, 1, true);
    row("held after a repeat", "invalidate", "-", P::Invalid, 0, true);
    row("held after a repeat", "clear", "-", P::Idle, 0, false);

    row("completed after a repeat", "start", "none", P::Completed, 1, true);
    row("completed after a repeat", "endAction", "none", P::Completed, 1, true);
    row("completed after a repeat", "completePass", "none", P::Completed, 1, true);
    // hold() is accepted from Completed as well and leaves the count alone.
    row("completed after a repeat", "hold", "true", P::Held, 1, true);
    row("completed after a repeat", "replay", "true", P::Playing, 2, true);  // passes kept
    row("completed after a repeat", "rearm", "true", P::Loaded, 0, true);
    row("completed after a repeat", "markCompleted", "-", P::Completed, 1, true);
    row("completed fresh", "replay", "true", P::Playing, 1, true);

    row("invalid with snapshot", "start", "none", P::Invalid, 0, true);
    row("invalid with snapshot", "endAction", "none", P::Invalid, 0, true);
    row("invalid with snapshot", "completePass", "none", P::Invalid, 0, true);
    row("invalid with snapshot", "hold", "false", P::Invalid, 0, true);
    row("invalid with snapshot", "replay", "false", P::Invalid, 0, true);
    row("invalid with snapshot", "rearm", "false", P::Invalid, 0, true);
    // The snapshot allows completion even from Invalid. The pass reads 1 again, so the count was
    // kept all along while Invalid reported 0.
    row("invalid with snapshot", "markCompleted", "-", P::Completed, 1, true);
    row("invalid with snapshot", "load 2", "true", P::Loaded, 0, true);
    row("invalid with snapshot", "clear", "-", P::Idle, 0, false);

    // The same call with no snapshot leaves the phase at Invalid.
    row("invalid without snapshot", "markCompleted", "-", P::Invalid, 0, false);
    row("invalid without snapshot", "replay", "false", P::Invalid, 0, false);
    row("invalid without snapshot", "hold", "false", P::Invalid, 0, false);
    row("invalid without snapshot", "load 1", "true", P::Loaded, 0, true);
    row("invalid without snapshot", "clear", "-", P::Idle, 0, false);
}

void TestDeckClipState::transitions()
{
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(QString, result);
    QFETCH(DeckClipPhase, phase);
    QFETCH(int, repeatPass);
    QFETCH(bool, snapshot);

    // A new model and state per row, so no row depends on what an earlier one did.
    auto model = newDeckModel();
    DeckClipState state(model.get());
    reach(state, start);
    // A failed check inside reach() has returned from reach() alone; going on would add misleading
    // failures from a wrong starting phase.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(apply(state, operation), result);
    QCOMPARE(phaseName(state.phase()), phaseName(phase));
    QCOMPARE(state.repeatPass(), repeatPass);
    QCOMPARE(state.loadedClip() != nullptr, snapshot);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// completePass() counts the pass first and then compares: with a count of 3 the answers after
// passes 1 and 2 are Repeat, and after pass 3 the repeat end mode decides. Whatever ends the clip,
// the phase becomes Held; going on to the next clip or to a target is left to the caller, who gets
// just the answer.
void TestDeckClipState::passSequences_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<PlaylistRepeatEndMode>("repeatEndMode");
    QTest::addColumn<QStringList>("answers");  // of completePass, one per pass
    QTest::addColumn<DeckClipPhase>("finalPhase");
    QTest::addColumn<int>("finalRepeatPass");

    using E = PlaylistEndMode;
    using R = PlaylistRepeatEndMode;
    const auto list = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("three passes, then next") << E::Repeat << 3 << R::Next
                                             << list("Repeat Repeat Next") << DeckClipPhase::Held << 3;
    // The first pass already satisfies a count of 1, so the clip is never repeated.
    QTest::newRow("one pass, then the mapped end") << E::Repeat << 1 << R::Stop << list("Stop")
                                                   << DeckClipPhase::Held << 1;
    QTest::newRow("two passes, then pause") << E::Repeat << 2 << R::Pause << list("Repeat Pause")
                                            << DeckClipPhase::Held << 2;
    QTest::newRow("two passes, then goto") << E::Repeat << 2 << R::Goto << list("Repeat Goto")
                                           << DeckClipPhase::Held << 2;
    // 7 is outside the enum; the clip must come to rest in Pause rather than return an unknown
    // mode.
    QTest::newRow("stray repeat end mode pauses") << E::Repeat << 1 << static_cast<R>(7)
                                                  << list("Pause") << DeckClipPhase::Held << 1;
    // A count of 0 never runs out: after four answers of Repeat the fifth pass is running.
    QTest::newRow("endless repeat") << E::Repeat << 0 << R::Next
                                    << list("Repeat Repeat Repeat Repeat") << DeckClipPhase::Playing << 5;
    // Passes are counted under End Mode Repeat alone. Here the count of 3 is ignored and the held
    // state reports 0.
    QTest::newRow("stop counts no pass") << E::Stop << 3 << R::Next << list("Stop")
                                         << DeckClipPhase::Held << 0;
    QTest::newRow("pause") << E::Pause << 0 << R::Next << list("Pause") << DeckClipPhase::Held << 0;
    QTest::newRow("next") << E::Next << 2 << R::Stop << list("Next") << DeckClipPhase::Held << 0;
    QTest::newRow("goto") << E::Goto << 2 << R::Stop << list("Goto") << DeckClipPhase::Held << 0;
}

void TestDeckClipState::passSequences()
{
    QFETCH(PlaylistEndMode, endMode);
    QFETCH(int, repeatCount);
    QFETCH(PlaylistRepeatEndMode, repeatEndMode);
    QFETCH(QStringList, answers);
    QFETCH(DeckClipPhase, finalPhase);
    QFETCH(int, finalRepeatPass);

    auto model = plovis::test::newQuietModel();
    Access::appendItem(*model, repeatingClip(1, endMode, repeatCount, repeatEndMode));
    DeckClipState state(model.get());
    QVERIFY(state.load(1));
    QCOMPARE(state.start(), PlaylistStartMode::Play);
    // A Repeat answer must leave the state in Playing with the next pass under way, as start() is
    // called just once, before the loop.
    for (qsizetype pass = 0; pass < answers.size(); ++pass) {
        QCOMPARE(state.phase(), DeckClipPhase::Playing);
        QCOMPARE(state.repeatPass(), int(pass) + 1);
        // endAction foretells what the pass ends with, and changes nothing.
        QCOMPARE(endModeText(state.endAction()), answers.at(pass));
        QCOMPARE(state.repeatPass(), int(pass) + 1);
        QCOMPARE(endModeText(state.completePass()), answers.at(pass));
    }
    QCOMPARE(phaseName(state.phase()), phaseName(finalPhase));
    QCOMPARE(state.repeatPass(), finalRepeatPass);
    if (isValidItemSettings(model->item(1)->settings))  // a stray repeat end mode is not
        PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestDeckClipState::endlessRepeatCapsThePassCount()
{
    auto model = plovis::test::newQuietModel();
    Access::appendItem(*model, repeatingClip(1, PlaylistEndMode::Repeat, 0, PlaylistRepeatEndMode::Next));
    DeckClipState state(model.get());
    QVERIFY(state.load(1));
    QVERIFY(state.start());
    // Runs two passes beyond the cap, so both reaching it and staying there are covered.
    for (int pass = 1; pass <= DeckClipState::kMaxCompletedPasses + 2; ++pass) {
        QCOMPARE(state.repeatPass(), qMin(pass, DeckClipState::kMaxCompletedPasses));
        QCOMPARE(state.completePass(), PlaylistEndMode::Repeat);
    }
    QCOMPARE(state.repeatPass(), DeckClipState::kMaxCompletedPasses);
    // In Held the counter is reported without the running pass added. Still reading the maximum
    // here shows that the counter itself stopped, and not merely the number shown while playing.
    QVERIFY(state.hold());
    QCOMPARE(state.repeatPass(), DeckClipState::kMaxCompletedPasses);

    // A count of 9999 ends once the capped counter says the last pass runs.
    PlaylistItemSettings settings = model->item(1)->settings;
    settings.repeatCount = 9999;
    QVERIFY(model->setItemSettings(1, settings));
    // rearm() goes back to Loaded but has to keep the counter, although Loaded reports pass 0. Had
    // it been reset, the coming pass would be the first of 9999 and would answer Repeat, not Next.
    QVERIFY(state.rearm());
    QVERIFY(state.start());
    QCOMPARE(state.completePass(), PlaylistEndMode::Next);
    QCOMPARE(state.phase(), DeckClipPhase::Held);
}

// End Mode, repeat count and repeat end mode are read from the model when a pass ends, so an edit
// made during playback decides what that pass ends with.
void TestDeckClipState::endModeChangeTakesEffectAtPassEnd()
{
    auto model = plovis::test::newQuietModel();
    Access::appendItem(*model, repeatingClip(1, PlaylistEndMode::Repeat, 0, PlaylistRepeatEndMode::Stop));
    DeckClipState state(model.get());
    QVERIFY(state.load(1));
    QVERIFY(state.start());
    QCOMPARE(state.completePass(), PlaylistEndMode::Repeat);

    PlaylistItemSettings settings = model->item(1)->settings;
    // Changed while the second pass runs; this pass then ends the clip and is not counted.
    settings.endMode = PlaylistEndMode::Next;
    QVERIFY(model->setItemSettings(1, settings));
    QCOMPARE(state.endAction(), PlaylistEndMode::Next);
    QCOMPARE(state.completePass(), PlaylistEndMode::Next);
    QCOMPARE(state.phase(), DeckClipPhase::Held);
    QCOMPARE(state.repeatPass(), 1);  // only the Repeat pass was counted

    // A lowered repeat count also applies to the running pass.
    settings.endMode = PlaylistEndMode::Repeat;
    settings.repeatCount = 5;
    settings.repeatEndMode = PlaylistRepeatEndMode::Goto;
    QVERIFY(model->setItemSettings(1, settings));
    // Replay from Held starts the count afresh. Pass 1 of 5 answers Repeat; the count is then
    // lowered to 2 during pass 2, which becomes the last and answers Goto. With the old count
    // kept, the final number would be 3, not 2.
    QVERIFY(state.replay());
    QCOMPARE(state.completePass(), PlaylistEndMode::Repeat);
    settings.repeatCount = 2;
    QVERIFY(model->setItemSettings(1, settings));
    QCOMPARE(state.completePass(), PlaylistEndMode::Goto);
    QCOMPARE(state.repeatPass(), 2);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// Two states share the model, one playing and one just loaded, because each finds out about the
// removal through a different call: completePass() for the first, start() for the second.
void TestDeckClipState::clipRemovedFromModel()
{
    auto model = newDeckModel();
    DeckClipState playing(model.get());
    QVERIFY(playing.load(1));
    QVERIFY(playing.start());
    DeckClipState loaded(model.get());
    QVERIFY(loaded.load(1));

    QVERIFY(model->removeItem(1));
    QVERIFY(!playing.endAction());
    QCOMPARE(playing.phase(), DeckClipPhase::Playing);  // endAction changes nothing
    // Unlike endAction(), this call acts on the missing clip and moves to Invalid. The snapshot
    // stays, so the deck can still tell which clip it was showing and can be marked completed.
    QVERIFY(!playing.completePass());
    QCOMPARE(playing.phase(), DeckClipPhase::Invalid);
    QVERIFY(playing.loadedClip());
    QCOMPARE(playing.loadedClip()->id, 1u);
    playing.markCompleted();
    QCOMPARE(playing.phase(), DeckClipPhase::Completed);

    // The Start Mode cannot be answered for a clip that is gone, so the state turns Invalid
    // instead of playing from its snapshot.
    QVERIFY(!loaded.start());
    QCOMPARE(loaded.phase(), DeckClipPhase::Invalid);
    QVERIFY(loaded.loadedClip());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestDeckClipState::modelDestroyedOrAbsent()
{
    // A null model is allowed at construction; it shows as a failed load.
    DeckClipState withoutModel(nullptr);
    QVERIFY(!withoutModel.load(1));
    QCOMPARE(withoutModel.phase(), DeckClipPhase::Invalid);

    auto model = newDeckModel();
    DeckClipState loaded(model.get());
    DeckClipState playing(model.get());
    QVERIFY(loaded.load(1));
    QVERIFY(playing.load(1));
    QVERIFY(playing.start());
    // Both states outlive the model here. The calls that follow must notice that it is gone and
    // answer as they do for a removed clip.
    model.reset();

    QVERIFY(!loaded.start());
    QCOMPARE(loaded.phase(), DeckClipPhase::Invalid);
    QVERIFY(!playing.endAction());
    QVERIFY(!playing.completePass());
    QCOMPARE(playing.phase(), DeckClipPhase::Invalid);
    // The path is still readable, so the snapshot does not depend on the destroyed model.
    QCOMPARE(playing.loadedClip()->filePath, QStringLiteral("/media/clip1.mp4"));
    // A failed load drops the snapshot, which completePass() had kept.
    QVERIFY(!playing.load(1));
    QVERIFY(!playing.loadedClip());
}

void TestDeckClipState::endActionAfterRepeats_data()
{
    // The column is an int so that rows can hold numbers that name no repeat end mode.
    QTest::addColumn<int>("repeatEndMode");
    QTest::addColumn<PlaylistEndMode>("action");

    QTest::newRow("stop") << 0 << PlaylistEndMode::Stop;
    QTest::newRow("pause") << 1 << PlaylistEndMode::Pause;
    QTest::newRow("next") << 2 << PlaylistEndMode::Next;
    QTest::newRow("goto") << 3 << PlaylistEndMode::Goto;
    // Numbers on either side of the range 0 to 3 fall back to Pause.
    QTest::newRow("above the range") << 4 << PlaylistEndMode::Pause;
    QTest::newRow("negative") << -1 << PlaylistEndMode::Pause;
}

void TestDeckClipState::endActionAfterRepeats()
{
    QFETCH(int, repeatEndMode);
    QFETCH(PlaylistEndMode, action);
    // The leading :: is needed because this test method has the same name as the free function and
    // would hide it.
    QCOMPARE(::endActionAfterRepeats(static_cast<PlaylistRepeatEndMode>(repeatEndMode)), action);
}

// As moc's output for this Q_OBJECT class is included below, the class has to be complete by this
// point.
PLOVIS_TEST_GUILESS_MAIN(TestDeckClipState)

#include "tst_deckclipstate.moc"
