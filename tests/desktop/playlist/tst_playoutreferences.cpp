// The playout references (ON AIR, CUE, DSK, EDIT), offline marking after a failed open, and the
// single-field setters of clips and playlists: refusals, stored values and the exact signals.

#include "playlist/mediaavailabilitymonitor.h"
#include "playlist/playlistmodel.h"

#include "support/fakefilecheck.h"
#include "support/playlistmodeltestaccess.h"
#include "support/playlistsignalrecorder.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTest>

#include <functional>

using Access = PlaylistModelTestAccess;
using MonitorAccess = MediaAvailabilityMonitorTestAccess;
using plovis::test::FakeFileCheck;
using plovis::test::PlaylistSignalRecorder;
using plovis::test::testClip;

namespace {

// Playlist 1 with clips 1..4; clip 4 is under media analysis.
std::unique_ptr<PlaylistModel> newPopulatedModel()
{
    // Ids run from 1 to 4 in playlist 1. Clips 1 to 3 are free to use and clip 4 stands for a clip
    // that playout references and settings refuse, so the tables can name ids without any set-up
    // of their own.
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 4);
    // The state is put in place through the test access, so the clip counts as under analysis
    // without a real analysis having to run.
    Access::setAnalysisState(*model, 4, {});
    return model;
}

// Starts from default settings and applies one change, so a row spells out just the fields that
// matter to it and the others keep their defaults.
PlaylistItemSettings settingsWith(const std::function<void(PlaylistItemSettings&)>& change)
{
    // A fresh object for each call keeps a change made for one row from leaking into the next.
    PlaylistItemSettings settings;
    change(settings);
    return settings;
}

using ModelEdit = std::function<void(PlaylistModel&)>;
// An operation and its result; operations without a result give true.
using ModelOp = std::function<bool(PlaylistModel&)>;

} // namespace

// QTest stores table cells as QVariant, so both function types must be known to the meta-type
// system before addColumn and QFETCH use them. The macro specialises a Qt template and therefore
// has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(ModelEdit)
Q_DECLARE_METATYPE(ModelOp)

class TestPlayoutReferences : public QObject {
    Q_OBJECT

private slots:
    // QTest runs each private slot as a test and pairs it by name with the slot ending in _data,
    // which supplies its rows. Renaming one of a pair without the other cuts the test off from its
    // table.
    void references_data();
    void references();
    void onAirLeavesRepeatPassOfPrevious();
    void markOffline_data();
    void markOffline();
    void markOfflineStartsScanWhenDoubtful();
    void clipFieldSetters_data();
    void clipFieldSetters();
    void knownDuration_data();
    void knownDuration();
    void itemSettings_data();
    void itemSettings();
    void playlistSetters_data();
    void playlistSetters();
    void manualCrossfadeDuration_data();
    void manualCrossfadeDuration();
    void macros();
    void renumberRows_data();
    void renumberRows();
};

// Each row: set-up, then the operation under test with the signals it must emit exactly.
void TestPlayoutReferences::references_data()
{
    // Cells are streamed in the order the columns are added here and fetched by these names in
    // references(), so order, type and name all have to stay in step.
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<ModelEdit>("operation");
    QTest::addColumn<QStringList>("emitted");
    // For example "1|decode|0|0||0|0" reads as clip 1 on air with error "decode", no cue clip, cue
    // state 0, no cue message, nothing on DSK and nothing in edit.
    QTest::addColumn<QString>("state");  // onAir/error/cue/state/message/dsk/edit afterwards

    const ModelEdit none = [](PlaylistModel&) {};
    // The id is captured by value because the function is kept in the table and runs long after
    // this one has returned.
    const auto onAir = [](quint64 id) { return ModelEdit([id](PlaylistModel& m) { m.setOnAirItem(id); }); };
    const auto row = [](const char* name, ModelEdit setup, ModelEdit operation, QStringList emitted,
                        const char* state) {
        // The name must be unique enough to find the row in the test log; the four cells follow
        // the column order above.
        QTest::newRow(name) << setup << operation << emitted << QString::fromLatin1(state);
    };

    // The signal carries the previous id and the new one, with 0 for no clip: from nothing to clip
    // 1 gives (0,1).
    row("on air", none, onAir(1), {"onAirStateChanged(0,1)"}, "1||0|0||0|0");
    row("on air switch", onAir(1), onAir(2), {"onAirStateChanged(1,2)"}, "2||0|0||0|0");
    // Setting the clip that is already on air, with no error pending, changes nothing and must
    // stay silent.
    row("on air same clip", onAir(1), onAir(1), {}, "1||0|0||0|0");
    row("on air clip under analysis", none, onAir(4), {}, "0||0|0||0|0");
    // A refused id leaves the current reference alone: clip 1 stays on air and is not replaced by
    // 0.
    row("on air unknown clip", onAir(1), onAir(99), {}, "1||0|0||0|0");
    // Both ids in the signal are 1 because just the error text changed. A listener that skips
    // equal ids would miss that the error is gone.
    row("on air same clip clears error",
        [](PlaylistModel& m) { m.setOnAirItem(1); m.setOnAirError(QStringLiteral("decode")); },
        onAir(1), {"onAirStateChanged(1,1)"}, "1||0|0||0|0");
    // Clip and error change together, yet one signal covers both; the error of clip 1 must not
    // show up against clip 2.
    row("on air other clip clears error",
        [](PlaylistModel& m) { m.setOnAirItem(1); m.setOnAirError(QStringLiteral("decode")); },
        onAir(2), {"onAirStateChanged(1,2)"}, "2||0|0||0|0");
    row("clear on air", onAir(1), [](PlaylistModel& m) { m.clearOnAirItem(); },
        {"onAirStateChanged(1,0)"}, "0||0|0||0|0");
    row("clear on air without clip", none, [](PlaylistModel& m) { m.clearOnAirItem(); }, {},
        "0||0|0||0|0");
    // An error can exist with no clip on air. Clearing still has work to do then, so it reports
    // (0,0) although the id was 0 before and after.
    row("clear on air leaves only an error",
        [](PlaylistModel& m) { m.setOnAirError(QStringLiteral("x")); },
        [](PlaylistModel& m) { m.clearOnAirItem(); }, {"onAirStateChanged(0,0)"}, "0||0|0||0|0");
    row("error", onAir(1), [](PlaylistModel& m) { m.setOnAirError(QStringLiteral("decode")); },
        {"onAirStateChanged(1,1)"}, "1|decode|0|0||0|0");
    // The text is compared before it is stored, so repeating the same error emits nothing.
    row("same error",
        [](PlaylistModel& m) { m.setOnAirItem(1); m.setOnAirError(QStringLiteral("decode")); },
        [](PlaylistModel& m) { m.setOnAirError(QStringLiteral("decode")); }, {}, "1|decode|0|0||0|0");
    // The error is not tied to a clip, so it is accepted and signalled with 0 on both sides.
    row("error without clip", none,
        [](PlaylistModel& m) { m.setOnAirError(QStringLiteral("decode")); },
        {"onAirStateChanged(0,0)"}, "0|decode|0|0||0|0");

    // The closure keeps the message as a bare pointer and converts it when it runs. That works
    // because the rows pass string literals, which live as long as the program; a temporary buffer
    // would dangle.
    const auto cue = [](quint64 id, PlaylistCueState state, const char* message) {
        return ModelEdit([=](PlaylistModel& m) { m.setCueState(id, state, QString::fromLatin1(message)); });
    };
    // The fourth field of the state shows the numeric cue state. Across these rows Requested is 1,
    // Preparing 2, Ready 3 and Failed 4, so reordering the enum would break the expected strings.
    row("cue requested", none, cue(2, PlaylistCueState::Requested, ""), {"cueStateChanged(0,2)"},
        "0||2|1||0|0");
    row("cue state advances", cue(2, PlaylistCueState::Requested, ""),
        cue(2, PlaylistCueState::Preparing, ""), {"cueStateChanged(2,2)"}, "0||2|2||0|0");
    // Clip and state stay at 2 and Failed. The message alone is enough to count as a change, and
    // it replaces the old one.
    row("cue message alone", cue(2, PlaylistCueState::Failed, "a"), cue(2, PlaylistCueState::Failed, "b"),
        {"cueStateChanged(2,2)"}, "0||2|4|b|0|0");
    row("cue unchanged", cue(2, PlaylistCueState::Ready, ""), cue(2, PlaylistCueState::Ready, ""), {},
        "0||2|3||0|0");
    // Clip 0 is accepted here, unlike an unknown clip for on air or edit: a cue can fail without
    // belonging to a clip, and its state and message are kept.
    row("cue clip 0 failed", cue(2, PlaylistCueState::Preparing, ""),
        cue(0, PlaylistCueState::Failed, "no deck"), {"cueStateChanged(2,0)"}, "0||0|4|no deck|0|0");
    // The state is stored as given, with no range check, so 17 comes back as 17. Clip colours
    // behave differently and are refused outside their range.
    row("cue any stored value", none, cue(1, static_cast<PlaylistCueState>(17), ""),
        {"cueStateChanged(0,1)"}, "0||1|17||0|0");
    row("cue under analysis", none, cue(4, PlaylistCueState::Requested, ""), {}, "0||0|0||0|0");
    // Clearing resets id, state and message together, so neither the Ready state nor the text "ok"
    // survives.
    row("clear cue", cue(2, PlaylistCueState::Ready, "ok"), [](PlaylistModel& m) { m.clearCue(); },
        {"cueStateChanged(2,0)"}, "0||0|0||0|0");
    row("clear clear cue", none, [](PlaylistModel& m) { m.clearCue(); }, {}, "0||0|0||0|0");
    // The id is 0 already, but state and message are still set. Clearing has to look at all three,
    // otherwise this failure would stay for good.
    row("clear cue of clip 0 with a message", cue(0, PlaylistCueState::Failed, "x"),
        [](PlaylistModel& m) { m.clearCue(); }, {"cueStateChanged(0,0)"}, "0||0|0||0|0");

    // The DSK and edit references follow the same pattern as on air: a signal with old and new id
    // on a change, silence when nothing changes.
    row("dsk", none, [](PlaylistModel& m) { m.setDskItem(3); }, {"dskStateChanged(0,3)"}, "0||0|0||3|0");
    row("dsk same", [](PlaylistModel& m) { m.setDskItem(3); }, [](PlaylistModel& m) { m.setDskItem(3); },
        {}, "0||0|0||3|0");
    // Clip 4 is refused without a signal, and the reference stays at 0.
    row("dsk under analysis", none, [](PlaylistModel& m) { m.setDskItem(4); }, {}, "0||0|0||0|0");
    row("clear dsk", [](PlaylistModel& m) { m.setDskItem(3); }, [](PlaylistModel& m) { m.clearDskItem(); },
        {"dskStateChanged(3,0)"}, "0||0|0||0|0");
    row("clear clear dsk", none, [](PlaylistModel& m) { m.clearDskItem(); }, {}, "0||0|0||0|0");
    row("edit", none, [](PlaylistModel& m) { m.setEditItem(2); }, {"editStateChanged(0,2)"}, "0||0|0||0|2");
    // A switch goes straight from 2 to 1 in one signal, with no step through 0 in between.
    row("edit switch", [](PlaylistModel& m) { m.setEditItem(2); }, [](PlaylistModel& m) { m.setEditItem(1); },
        {"editStateChanged(2,1)"}, "0||0|0||0|1");
    row("edit unknown", none, [](PlaylistModel& m) { m.setEditItem(77); }, {}, "0||0|0||0|0");
    row("clear edit", [](PlaylistModel& m) { m.setEditItem(2); }, [](PlaylistModel& m) { m.clearEditItem(); },
        {"editStateChanged(2,0)"}, "0||0|0||0|0");
}

// Runs one row: set-up, operation, then the exact signal list and the complete set of references.
// Comparing the whole state also catches an operation that disturbs a reference it has no business
// with.
void TestPlayoutReferences::references()
{
    QFETCH(ModelEdit, setup);
    QFETCH(ModelEdit, operation);
    QFETCH(QStringList, emitted);
    QFETCH(QString, state);

    auto model = newPopulatedModel();
    setup(*model);
    // Checked before the operation too, so a broken set-up is not blamed on the operation under
    // test.
    PLAYLIST_VERIFY_INVARIANTS(*model);
    // The recorder is attached after the set-up, so signals from the set-up do not end up in the
    // expected list.
    PlaylistSignalRecorder recorder(model.get());
    operation(*model);
    QCOMPARE(recorder.takeLines(), emitted);
    // The fields must be joined in the order given for the state column. Empty texts leave two
    // bars side by side, which is how a missing error or message shows.
    const QString actual = QStringList{QString::number(model->onAirItemId()), model->onAirError(),
                                       QString::number(model->cueItemId()),
                                       QString::number(static_cast<int>(model->cueState())),
                                       model->cueMessage(), QString::number(model->dskItemId()),
                                       QString::number(model->editItemId())}
                               .join(QLatin1Char('|'));
    QCOMPARE(actual, state);
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// The repeat pass belongs to the time a clip spends on air: it survives setting the same clip
// again and is dropped when another clip takes over.
void TestPlayoutReferences::onAirLeavesRepeatPassOfPrevious()
{
    auto model = newPopulatedModel();
    model->setOnAirItem(1);
    model->setItemRepeatPass(1, 3);
    // The pending error gives the next call something to change. Without it, setting clip 1 again
    // would emit nothing.
    model->setOnAirError(QStringLiteral("late"));
    PlaylistSignalRecorder recorder(model.get());

    // The same clip again: the error goes, the pass stays.
    model->setOnAirItem(1);
    QCOMPARE(recorder.takeLines(), QStringList{"onAirStateChanged(1,1)"});
    QCOMPARE(model->itemRepeatPass(1), 3);

    // Clip 1 loses its pass of 3, which is a change of the clip itself, so itemChanged(1) comes
    // first and the new reference is reported after it.
    model->setOnAirItem(2);
    QCOMPARE(recorder.takeLines(), (QStringList{"itemChanged(1)", "onAirStateChanged(1,2)"}));
    QCOMPARE(model->itemRepeatPass(1), 0);
    QVERIFY(model->onAirError().isEmpty());

    // Off air: clip 2 had no pass, so only the reference changes.
    model->clearOnAirItem();
    // No itemChanged(2) may appear here, since a pass that was 0 and stays 0 is no change.
    QCOMPARE(recorder.takeLines(), QStringList{"onAirStateChanged(2,0)"});
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::markOffline_data()
{
    QTest::addColumn<ModelEdit>("setup");
    // The id handed to markItemMediaOffline, which is the clip whose file could not be opened.
    QTest::addColumn<quint64>("failing");
    QTest::addColumn<QStringList>("emitted");
    // Ids in ascending order, to match the sorted list built in the test.
    QTest::addColumn<QList<quint64>>("offline");
    // True where the failure is doubtful. Then the failing clip alone is marked and a scan has to
    // settle the others.
    QTest::addColumn<bool>("scanStarted");

    // Clips 1, 2 and 3 share one file; clip 5 has another.
    const ModelEdit none = [](PlaylistModel&) {};
    QTest::newRow("undoubted failure marks every clip of the file")
        << none << quint64(1)
        << QStringList{"itemMediaAvailabilityChanged(1,true)", "itemMediaAvailabilityChanged(2,true)",
                       "itemMediaAvailabilityChanged(3,true)"}
        << QList<quint64>{1, 2, 3} << false;
    // Clip 2 is offline beforehand and stays so, but it gets no second signal because its
    // availability does not change.
    QTest::newRow("already offline clips are skipped")
        << ModelEdit([](PlaylistModel& m) { Access::setOffline(m, 2, true); }) << quint64(1)
        << QStringList{"itemMediaAvailabilityChanged(1,true)", "itemMediaAvailabilityChanged(3,true)"}
        << QList<quint64>{1, 2, 3} << false;
    // With all three clips offline already there is nothing to mark, so there are no signals, no
    // scan and no new generation.
    QTest::newRow("failing clip already offline")
        << ModelEdit([](PlaylistModel& m) {
               for (quint64 id : {1, 2, 3})
                   Access::setOffline(m, id, true);
           })
        << quint64(1) << QStringList{} << QList<quint64>{1, 2, 3} << false;
    // Clip 2 is playing from the same file, which speaks against the file being gone. Marking it
    // offline on the word of clip 1 would be rash, so clip 1 alone is marked and a scan starts.
    QTest::newRow("another clip of the file on air")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(2); }) << quint64(1)
        << QStringList{"itemMediaAvailabilityChanged(1,true)"} << QList<quint64>{1} << true;
    // Clip 3 on DSK raises the same doubt as a clip on air.
    QTest::newRow("another clip of the file on dsk")
        << ModelEdit([](PlaylistModel& m) { m.setDskItem(3); }) << quint64(1)
        << QStringList{"itemMediaAvailabilityChanged(1,true)"} << QList<quint64>{1} << true;
    // The doubt has to come from a different clip. Clip 1 on air is the one that just failed, so
    // it says nothing in favour of the file.
    QTest::newRow("the failing clip itself on air is no doubt")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); }) << quint64(1)
        << QStringList{"itemMediaAvailabilityChanged(1,true)", "itemMediaAvailabilityChanged(2,true)",
                       "itemMediaAvailabilityChanged(3,true)"}
        << QList<quint64>{1, 2, 3} << false;
    // A recent sighting of the file contradicts the failure, so clip 2 alone is marked. The
    // failing clip is the second one here, which shows that the mark follows the id and not the
    // first match.
    QTest::newRow("file found present moments ago")
        << ModelEdit([](PlaylistModel& m) {
               MonitorAccess::setLastAvailableAgo(Access::monitor(m), QStringLiteral("/share/same.mp4"), 100);
           })
        << quint64(2) << QStringList{"itemMediaAvailabilityChanged(2,true)"} << QList<quint64>{2}
        << true;
    // The same set-up with an older sighting: at 30000 it no longer counts and all three clips are
    // marked. The limit lies somewhere between 100 and 30000; these rows do not pin it down.
    QTest::newRow("file found present long ago")
        << ModelEdit([](PlaylistModel& m) {
               MonitorAccess::setLastAvailableAgo(Access::monitor(m), QStringLiteral("/share/same.mp4"), 30000);
           })
        << quint64(2)
        << QStringList{"itemMediaAvailabilityChanged(1,true)", "itemMediaAvailabilityChanged(2,true)",
                       "itemMediaAvailabilityChanged(3,true)"}
        << QList<quint64>{1, 2, 3} << false;
    QTest::newRow("unknown clip") << none << quint64(42) << QStringList{} << QList<quint64>{} << false;
}

void TestPlayoutReferences::markOffline()
{
    QFETCH(ModelEdit, setup);
    QFETCH(quint64, failing);
    QFETCH(QStringList, emitted);
    QFETCH(QList<quint64>, offline);
    QFETCH(bool, scanStarted);

    // Declared before the model, so it is destroyed after it and outlives the model that was given
    // its check function.
    FakeFileCheck files;
    // A probe that answered at once could finish the scan before isScanning is read, and the
    // scanStarted column would then be unreliable.
    files.hang(QStringLiteral("/share/same.mp4"));  // a started scan stays visible
    auto model = std::make_unique<PlaylistModel>(nullptr, files.check(), 60000);
    for (quint64 id : {1, 2, 3})
        Access::appendItem(*model, testClip(id, 1, QStringLiteral("/share/same.mp4")));
    // The path differs from the others just in the capital S. Clip 5 stays online in all rows,
    // which shows that paths are compared with regard to case.
    Access::appendItem(*model, testClip(5, 1, QStringLiteral("/share/Same.mp4")));
    setup(*model);
    // Read after the set-up, so the later comparison sees just what the failed open itself did.
    const quint64 generation = MonitorAccess::generation(Access::monitor(*model));
    PlaylistSignalRecorder recorder(model.get());

    model->markItemMediaOffline(failing);
    QCOMPARE(recorder.takeLines(), emitted);
    // The ids come from a container without a dependable order, so they are sorted before being
    // compared with the list.
    QList<quint64> actual = MonitorAccess::offlineItemIds(Access::monitor(*model)).values();
    std::sort(actual.begin(), actual.end());
    QCOMPARE(actual, offline);
    QCOMPARE(MonitorAccess::isScanning(Access::monitor(*model)), scanStarted);
    // Any mark bumps the generation so a running scan cannot overwrite it with old answers.
    QCOMPARE(MonitorAccess::generation(Access::monitor(*model)) > generation, !emitted.isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
    // In the doubtful rows the probe is still hanging at this point, so the checks are suspended
    // before the model goes away.
    model->suspendMediaAvailabilityChecks();
}

// Follows a doubtful failure to its end: clip 1 is marked at once, and the scan then finds the
// file and takes the mark back.
void TestPlayoutReferences::markOfflineStartsScanWhenDoubtful()
{
    // The doubtful failure's scan decides for every clip of the file from a fresh probe.
    FakeFileCheck files;
    // The fake reports the file as present, so the scan contradicts the failed open.
    files.setExists(QStringLiteral("/share/same.mp4"), true);
    auto model = std::make_unique<PlaylistModel>(nullptr, files.check(), 60000);
    for (quint64 id : {1, 2})
        Access::appendItem(*model, testClip(id, 1, QStringLiteral("/share/same.mp4")));
    // Clip 2 shares the file and is on air, which is what makes the failure of clip 1 doubtful and
    // triggers the scan.
    model->setOnAirItem(2);
    PlaylistSignalRecorder recorder(model.get());
    model->markItemMediaOffline(1);
    // The mark must be there as soon as the call returns, before the scan has had a chance to
    // answer.
    QVERIFY(model->isItemOffline(1));
    // The scan finishes asynchronously, so the event loop has to run while waiting; a plain
    // QVERIFY would look too early.
    QTRY_VERIFY(model->isMediaAvailabilityIdle());
    // Clip 2 was never marked, so it does not appear: the scan reports differences and not every
    // clip it looked at.
    QCOMPARE(recorder.takeLines(), (QStringList{"itemMediaAvailabilityChanged(1,true)",
                                                "itemMediaAvailabilityChanged(1,false)"}));
    QVERIFY(!model->isItemOffline(1));

    // Suspended: the clip is still marked, but no scan starts.
    model->suspendMediaAvailabilityChecks();
    // Clip 2 is still on air, so the failure is as doubtful as before and just the suspension
    // keeps the scan from starting.
    model->markItemMediaOffline(1);
    QCOMPARE(recorder.takeLines(), QStringList{"itemMediaAvailabilityChanged(1,true)"});
    QVERIFY(!MonitorAccess::isScanning(Access::monitor(*model)));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::clipFieldSetters_data()
{
    QTest::addColumn<ModelOp>("operation");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("state");  // colour|name|separator|rowItem|pass|locked of clip 1

    // The result tells acceptance, not change: a value that is already stored gives true with no
    // signal, while a refusal gives false with no signal.
    const auto row = [](const char* name, ModelOp op, bool result, QStringList emitted,
                        const char* state) {
        QTest::newRow(name) << op << result << emitted << QString::fromLatin1(state);
    };
    // Clip 1 as the set-up leaves it: colour 0, name "clip1", no separator, row item 0, pass 0,
    // unlocked. Rows that refuse or change nothing expect exactly this.
    const char* untouched = "0|clip1|false|0|0|false";
    // Green is stored as 4, the first field of the expected state.
    row("colour", [](PlaylistModel& m) { return m.setItemColor(1, PlaylistItemColor::Green); }, true,
        {"itemChanged(1)"}, "4|clip1|false|0|0|false");
    row("same colour", [](PlaylistModel& m) { return m.setItemColor(1, PlaylistItemColor::Default); },
        true, {}, untouched);
    // The value 5 lies directly above Green, which is 4, and is refused. With the row for -1 this
    // checks both ends of the range.
    row("colour out of range", [](PlaylistModel& m) { return m.setItemColor(1, static_cast<PlaylistItemColor>(5)); },
        false, {}, untouched);
    row("negative colour", [](PlaylistModel& m) { return m.setItemColor(1, static_cast<PlaylistItemColor>(-1)); },
        false, {}, untouched);
    row("colour of unknown clip", [](PlaylistModel& m) { return m.setItemColor(9, PlaylistItemColor::Red); },
        false, {}, untouched);
    // Blanks and tabs at both ends are removed before storing, so "  Intro \t" becomes "Intro".
    row("name trimmed", [](PlaylistModel& m) { return m.setItemDisplayName(1, QStringLiteral("  Intro \t")); },
        true, {"itemChanged(1)"}, "0|Intro|false|0|0|false");
    // Trimming leaves an empty name, which a clip may not have, so the old name stays.
    row("name of spaces", [](PlaylistModel& m) { return m.setItemDisplayName(1, QStringLiteral("   ")); },
        false, {}, untouched);
    // The comparison is made with the trimmed text: " clip1 " becomes "clip1", equals the stored
    // name and is accepted without a signal.
    row("same name after trimming", [](PlaylistModel& m) { return m.setItemDisplayName(1, QStringLiteral(" clip1 ")); },
        true, {}, untouched);
    row("separator", [](PlaylistModel& m) { return m.setItemSeparatorBelow(1, true); }, true,
        {"itemChanged(1)"}, "0|clip1|true|0|0|false");
    row("same separator", [](PlaylistModel& m) { return m.setItemSeparatorBelow(1, false); }, true, {},
        untouched);
    row("separator of unknown clip", [](PlaylistModel& m) { return m.setItemSeparatorBelow(0, true); },
        false, {}, untouched);
    // The value 12345 names no clip of this model and is stored all the same; the setter checks
    // the clip it changes but not the value.
    row("row item unchecked", [](PlaylistModel& m) { return m.setItemRowItem(1, 12345); }, true,
        {"itemChanged(1)"}, "0|clip1|false|12345|0|false");
    row("same row item", [](PlaylistModel& m) { return m.setItemRowItem(1, 0); }, true, {}, untouched);
    row("row item of unknown clip", [](PlaylistModel& m) { return m.setItemRowItem(9, 1); }, false, {},
        untouched);
    // The setter gives no result, so the row returns true itself and the outcome shows in signals
    // and state. 9999 is the highest pass accepted.
    row("repeat pass", [](PlaylistModel& m) { m.setItemRepeatPass(1, 9999); return true; }, true,
        {"itemChanged(1)"}, "0|clip1|false|0|9999|false");
    // A pass beyond the range is ignored, not cut down to 9999; otherwise the state would show
    // 9999 and a signal would appear.
    row("repeat pass 10000", [](PlaylistModel& m) { m.setItemRepeatPass(1, 10000); return true; }, true,
        {}, untouched);
    row("repeat pass -1", [](PlaylistModel& m) { m.setItemRepeatPass(1, -1); return true; }, true, {},
        untouched);
    row("repeat pass 0 without pass", [](PlaylistModel& m) { m.setItemRepeatPass(1, 0); return true; },
        true, {}, untouched);
    // Setting and removing are two separate changes, so the clip is reported twice although it
    // ends up as it began.
    row("repeat pass removed", [](PlaylistModel& m) {
        m.setItemRepeatPass(1, 2);
        m.setItemRepeatPass(1, 0);
        return true;
    }, true, {"itemChanged(1)", "itemChanged(1)"}, untouched);
    // The lock has a signal of its own and does not come with itemChanged.
    row("lock", [](PlaylistModel& m) { m.setItemSettingsLocked(1, true); return true; }, true,
        {"itemSettingsLockChanged(1,true)"}, "0|clip1|false|0|0|true");
    row("unlock unlocked", [](PlaylistModel& m) { m.setItemSettingsLocked(1, false); return true; }, true,
        {}, untouched);
    // The second lock in the middle is silent, so three calls give two signals.
    row("lock and unlock", [](PlaylistModel& m) {
        m.setItemSettingsLocked(1, true);
        m.setItemSettingsLocked(1, true);
        m.setItemSettingsLocked(1, false);
        return true;
    }, true, {"itemSettingsLockChanged(1,true)", "itemSettingsLockChanged(1,false)"}, untouched);
    // Id 0 stands for no clip and must not enter the set of locked clips. The test checks this
    // after each row.
    row("lock clip 0", [](PlaylistModel& m) { m.setItemSettingsLocked(0, true); return true; }, true, {},
        untouched);
}

void TestPlayoutReferences::clipFieldSetters()
{
    QFETCH(ModelOp, operation);
    QFETCH(bool, expectedResult);
    QFETCH(QStringList, emitted);
    QFETCH(QString, state);

    auto model = newPopulatedModel();
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(operation(*model), expectedResult);
    QCOMPARE(recorder.takeLines(), emitted);
    // item() gives an optional by value, so the clip is copied out here rather than referring into
    // a temporary.
    const PlaylistItem clip = *model->item(1);
    // Pass and lock are asked from the model, while the first four fields are read from the clip
    // itself.
    const QString actual = QStringList{QString::number(static_cast<int>(clip.color)), clip.displayName,
                                       clip.separatorBelow ? "true" : "false",
                                       QString::number(clip.rowItem),
                                       QString::number(model->itemRepeatPass(1)),
                                       model->isItemSettingsLocked(1) ? "true" : "false"}
                               .join(QLatin1Char('|'));
    QCOMPARE(actual, state);
    QVERIFY(!Access::settingsLockedItems(*model).contains(0));
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::knownDuration_data()
{
    QTest::addColumn<PlaylistMediaType>("mediaType");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("stored");  // -1 = no entry
    // Video, audio and the unknown type take any duration above zero; the audio row uses 1, the
    // smallest.
    QTest::newRow("video") << PlaylistMediaType::Video << qint64(12000) << qint64(12000);
    QTest::newRow("audio") << PlaylistMediaType::Audio << qint64(1) << qint64(1);
    QTest::newRow("unknown type") << PlaylistMediaType::Unknown << qint64(50) << qint64(50);
    // A still image keeps no known duration even when the value offered is a valid one.
    QTest::newRow("still image") << PlaylistMediaType::StillImage << qint64(5000) << qint64(-1);
    // Zero and negative values are not stored, and they also remove the entry that was there.
    QTest::newRow("zero") << PlaylistMediaType::Video << qint64(0) << qint64(-1);
    QTest::newRow("negative") << PlaylistMediaType::Video << qint64(-1) << qint64(-1);
}

void TestPlayoutReferences::knownDuration()
{
    QFETCH(PlaylistMediaType, mediaType);
    QFETCH(qint64, durationMs);
    QFETCH(qint64, stored);

    auto model = newPopulatedModel();
    // The type is written straight into the stored clip, so the row needs no media file or
    // analysis to get it.
    Access::items(*model)[1].mediaType = mediaType;
    // With 777 in place beforehand, each row tells replacing and dropping apart from leaving the
    // old entry alone.
    Access::setKnownDuration(*model, 1, 777);  // replaced or dropped
    PlaylistSignalRecorder recorder(model.get());
    model->setKnownDuration(1, durationMs);
    model->setKnownDuration(99, durationMs);  // unknown clip: nothing
    // A missing entry reads as -1. This cannot be confused with a stored value because negative
    // durations are never kept.
    QCOMPARE(Access::knownDuration(*model, 1).value_or(-1), stored);
    QVERIFY(!Access::knownDuration(*model, 99));
    QVERIFY(recorder.lines().isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::itemSettings_data()
{
    QTest::addColumn<ModelEdit>("setup");
    QTest::addColumn<quint64>("itemId");
    QTest::addColumn<PlaylistItemSettings>("settings");
    QTest::addColumn<bool>("accepted");

    const ModelEdit none = [](PlaylistModel&) {};
    const auto with = settingsWith;
    // These three settings are shared by several rows, so the rows differ just in clip and set-up
    // and show which condition decides.
    const PlaylistItemSettings endNext = with([](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Next; });
    const PlaylistItemSettings newOut = with([](PlaylistItemSettings& s) { s.outPointMs = 4000; });
    const PlaylistItemSettings newIn = with([](PlaylistItemSettings& s) { s.inPointMs = 500; });

    QTest::newRow("end mode") << none << quint64(1) << endNext << true;
    QTest::newRow("goto an existing clip") << none << quint64(1)
        << with([](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Goto; s.gotoTargetItemId = 3; })
        << true;
    // The target is checked even though the row leaves the end mode at its default, so a dangling
    // id cannot wait there until the mode becomes Goto.
    QTest::newRow("goto no clip") << none << quint64(1)
        << with([](PlaylistItemSettings& s) { s.gotoTargetItemId = 50; }) << false;
    QTest::newRow("invalid settings") << none << quint64(1)
        << with([](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = 61; }) << false;
    // In and Out are both 4000, which would leave nothing to play. In has to be strictly below
    // Out.
    QTest::newRow("In not below Out") << none << quint64(1)
        << with([](PlaylistItemSettings& s) { s.inPointMs = 4000; s.outPointMs = 4000; }) << false;
    QTest::newRow("unknown clip") << none << quint64(9) << endNext << false;
    QTest::newRow("under analysis") << none << quint64(4) << endNext << false;
    QTest::newRow("locked") << ModelEdit([](PlaylistModel& m) { m.setItemSettingsLocked(1, true); })
        << quint64(1) << endNext << false;
    // In is 500 and so is the duration, which leaves no material after In, so equality is refused.
    QTest::newRow("In at the known duration")
        << ModelEdit([](PlaylistModel& m) { Access::setKnownDuration(m, 1, 500); }) << quint64(1) << newIn
        << false;
    // Out may equal the duration: 4000 of 4000 is accepted, and the next row shows 4000 of 3999
    // refused by a single millisecond.
    QTest::newRow("Out within the known duration")
        << ModelEdit([](PlaylistModel& m) { Access::setKnownDuration(m, 1, 4000); }) << quint64(1) << newOut
        << true;
    QTest::newRow("Out beyond the known duration")
        << ModelEdit([](PlaylistModel& m) { Access::setKnownDuration(m, 1, 3999); }) << quint64(1) << newOut
        << false;
    // Being on air freezes In and Out but not what happens at the end of the clip.
    QTest::newRow("on air: end mode may change")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); }) << quint64(1) << endNext << true;
    // The end mode alone would be allowed, but the frozen Out refuses the whole set. Nothing is
    // applied in part.
    QTest::newRow("on air: Out is frozen")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); }) << quint64(1)
        << with([](PlaylistItemSettings& s) { s.outPointMs = 4000; s.endMode = PlaylistEndMode::Next; })
        << false;
    QTest::newRow("on air: In is frozen")
        << ModelEdit([](PlaylistModel& m) { m.setOnAirItem(1); }) << quint64(1) << newIn << false;
}

void TestPlayoutReferences::itemSettings()
{
    QFETCH(ModelEdit, setup);
    QFETCH(quint64, itemId);
    QFETCH(PlaylistItemSettings, settings);
    QFETCH(bool, accepted);

    auto model = newPopulatedModel();
    setup(*model);
    // Taken after the set-up and before the call. For unknown clip 9 it is empty, and the refused
    // branch then compares empty with empty.
    const std::optional<PlaylistItem> before = model->item(itemId);
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(model->setItemSettings(itemId, settings), accepted);
    if (accepted) {
        // Both signals are expected in this order: first the general change of the clip, then the
        // one that carries the new settings.
        QCOMPARE(recorder.takeLines(),
                 (QStringList{QStringLiteral("itemChanged(%1)").arg(itemId),
                              QStringLiteral("itemSettingsChanged(%1,%2)")
                                  .arg(itemId)
                                  .arg(plovis::test::describeItemSettings(settings))}));
        QCOMPARE(model->item(itemId)->settings, settings);
        // The same settings again: accepted, silent.
        QVERIFY(model->setItemSettings(itemId, settings));
        QVERIFY(recorder.lines().isEmpty());
    } else {
        QVERIFY(recorder.lines().isEmpty());
        // The entire clip is compared, so a refused call may not have touched any field, not just
        // the settings.
        QCOMPARE(model->item(itemId), before);
    }
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::playlistSetters_data()
{
    QTest::addColumn<ModelOp>("operation");
    QTest::addColumn<bool>("expectedResult");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("state");  // active|name of 1|name of 2|crossfade of 2

    // Playlists 1 (active, clips 1..4), 2 (one clip), the library 6 and OUT2's playlist 7.
    const auto row = [](const char* name, ModelOp op, bool result, QStringList emitted, const char* state) {
        QTest::newRow(name) << op << result << emitted << QString::fromLatin1(state);
    };
    // The count signal follows because the active playlist now has one clip instead of four.
    // Playlist 1 has an empty name, hence the two bars after the 2.
    row("activate", [](PlaylistModel& m) { return m.setActivePlaylist(2); }, true,
        {"activePlaylistChanged(1,2)", "countChanged(1)"}, "2||P2|false");
    row("activate the active one", [](PlaylistModel& m) { return m.setActivePlaylist(1); }, true, {},
        "1||P2|false");
    // The library, a playlist of another output and a missing number are all refused, and playlist
    // 1 stays active.
    row("activate the library", [](PlaylistModel& m) { return m.setActivePlaylist(6); }, false, {},
        "1||P2|false");
    row("activate an aux-output playlist", [](PlaylistModel& m) { return m.setActivePlaylist(7); }, false,
        {}, "1||P2|false");
    row("activate a missing playlist", [](PlaylistModel& m) { return m.setActivePlaylist(3); }, false, {},
        "1||P2|false");
    // Unlike clip names, playlist names are stored as given, blanks included.
    row("rename", [](PlaylistModel& m) { return m.renamePlaylist(2, QStringLiteral(" Show ")); }, true,
        {"playlistNameChanged(2,\" Show \")"}, "1||\" Show \"|false");
    // An empty name is allowed for a playlist, whereas a clip refuses it.
    row("rename to empty", [](PlaylistModel& m) { return m.renamePlaylist(2, QString()); }, true,
        {"playlistNameChanged(2,\"\")"}, "1|||false");
    row("rename to the same name", [](PlaylistModel& m) { return m.renamePlaylist(2, QStringLiteral("P2")); },
        true, {}, "1||P2|false");
    row("rename a missing playlist", [](PlaylistModel& m) { return m.renamePlaylist(3, QStringLiteral("x")); },
        false, {}, "1||P2|false");
    // Three conditions in one: the rename succeeds, playlist 6 is still the library and it still
    // cannot be activated. Its kind does not depend on its name.
    row("rename the library keeps its kind", [](PlaylistModel& m) {
        return m.renamePlaylist(6, QStringLiteral("Filler")) && m.isLibraryPlaylist(6)
            && !m.setActivePlaylist(6);
    }, true, {"playlistNameChanged(6,\"Filler\")"}, "1||P2|false");
    // The switch is stored without any signal, so the change shows in the state alone.
    row("crossfade", [](PlaylistModel& m) { m.setPlaylistManualCrossfade(2, true); return true; }, true, {},
        "1||P2|true");
    // Setting the switch for playlist 3 must neither create an entry nor make a later query report
    // it as enabled.
    row("crossfade of a missing playlist", [](PlaylistModel& m) {
        m.setPlaylistManualCrossfade(3, true);
        return !m.isManualCrossfadeEnabled(3);
    }, true, {}, "1||P2|false");
}

void TestPlayoutReferences::playlistSetters()
{
    QFETCH(ModelOp, operation);
    QFETCH(bool, expectedResult);
    QFETCH(QStringList, emitted);
    QFETCH(QString, state);

    // Adds the other three playlists before the recorder is attached, so their creation leaves no
    // signals in the list.
    auto model = newPopulatedModel();
    Access::appendPlaylist(*model, plovis::test::testHeader(2));
    Access::appendItem(*model, testClip(5, 2));
    Access::appendPlaylist(*model, plovis::test::testHeader(7, false, 2));
    Access::appendPlaylist(*model, plovis::test::testHeader(6, true));
    PlaylistSignalRecorder recorder(model.get());
    QCOMPARE(operation(*model), expectedResult);
    for (QString& line : emitted)
        line.replace(QLatin1String("\\\""), QLatin1String("\""));
    QCOMPARE(recorder.takeLines(), emitted);
    const QString name2 = model->playlistName(2);
    // A name with blanks at its ends is put in quotes so that they show in the comparison: " Show
    // " appears quoted, "P2" does not.
    const QString actual = QStringList{QString::number(model->activePlaylistNumber()),
                                       model->playlistName(1),
                                       name2.trimmed() == name2 ? name2 : QLatin1Char('"') + name2 + QLatin1Char('"'),
                                       model->isManualCrossfadeEnabled(2) ? "true" : "false"}
                               .join(QLatin1Char('|'));
    QCOMPARE(actual, state);
    PLAYLIST_VERIFY_MODEL(*model);
}

// Values outside 100 to 60000 are pulled to the nearer limit, so 50 becomes 100 and 70000 becomes
// 60000. The repeat pass, by contrast, ignores values out of range.
void TestPlayoutReferences::manualCrossfadeDuration_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("50") << qint64(50) << qint64(100);
    QTest::newRow("100") << qint64(100) << qint64(100);
    QTest::newRow("2500") << qint64(2500) << qint64(2500);
    QTest::newRow("60000") << qint64(60000) << qint64(60000);
    QTest::newRow("70000") << qint64(70000) << qint64(60000);
    // The extremes of the type check that limiting works by comparison and does not overflow on
    // the way.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << qint64(100);
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << qint64(60000);
}

void TestPlayoutReferences::manualCrossfadeDuration()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, stored);
    auto model = newPopulatedModel();
    PlaylistSignalRecorder recorder(model.get());
    model->setManualCrossfadeDurationMs(durationMs);
    QCOMPARE(model->manualCrossfadeDurationMs(), stored);
    // The duration is stored silently, so whoever shows it cannot wait for a signal.
    QVERIFY(recorder.lines().isEmpty());
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

// A macro list is accepted or refused as a whole, and accepting it must keep the ids that its
// steps name from being handed out to new clips.
void TestPlayoutReferences::macros()
{
    auto model = newPopulatedModel();
    PlaylistSignalRecorder recorder(model.get());
    MacroStep step;
    step.id = QStringLiteral("0b5f9e55-3c4e-4a55-9b57-2f0c1c2d3e4f");
    step.type = MacroStepType::Cue;
    // The step names this model's own document, so its clip id falls into the range this model
    // hands out.
    step.documentId = model->documentId();
    step.itemId = 40;  // names a clip not issued yet: the counter rises above it
    MacroDefinition macro;
    macro.id = QStringLiteral("7d0c2c8e-9a0a-4a8e-b2f5-4f3c9f6a1b21");
    macro.name = QStringLiteral("Opening");
    macro.steps = {step};

    // The old text shows that success clears the error and does not merely leave it alone.
    QString error = QStringLiteral("stale");
    QVERIFY2(model->setMacros({macro}, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(recorder.takeLines(), QStringList{"macrosChanged()"});
    // The highest id named is 40, so the next one handed out is 41.
    QCOMPARE(Access::nextItemId(*model), quint64(41));
    QCOMPARE(model->macros(), QList<MacroDefinition>{macro});

    // The same list: accepted, nothing changes (the counter neither).
    Access::setNextItemId(*model, 45);
    // The error pointer is optional; null is accepted.
    QVERIFY(model->setMacros({macro}, nullptr));
    QVERIFY(recorder.lines().isEmpty());
    QCOMPARE(Access::nextItemId(*model), quint64(45));

    // A step naming the all-ones ID cannot raise the counter: refused with the reason.
    MacroDefinition exhausted = macro;
    // One above this value would wrap to 0, the id that stands for no clip, so there is no next id
    // left to set.
    exhausted.steps[0].itemId = std::numeric_limits<quint64>::max();
    QVERIFY(!model->setMacros({exhausted}, &error));
    QCOMPARE(error, QStringLiteral("The playlist clip ID range is exhausted."));
    QVERIFY(recorder.lines().isEmpty());
    // The refusal leaves the earlier list in place and the counter at 45, so nothing has been half
    // applied.
    QCOMPARE(model->macros(), QList<MacroDefinition>{macro});
    QCOMPARE(Access::nextItemId(*model), quint64(45));

    // An invalid macro list is refused by the validator.
    MacroDefinition broken = macro;
    broken.id = QStringLiteral("not a uuid");
    QVERIFY(!model->setMacros({broken}, &error));
    // Just the presence of a reason is checked, so the validator may reword its text without
    // breaking the test.
    QVERIFY(!error.isEmpty());
    QVERIFY(recorder.lines().isEmpty());

    // An empty list is valid and removes all macros, which counts as a change and is signalled.
    QVERIFY(model->setMacros({}, &error));
    QCOMPARE(recorder.takeLines(), QStringList{"macrosChanged()"});
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

void TestPlayoutReferences::renumberRows_data()
{
    // Both bounds are zero-based positions and inclusive, while the stored rows start at 1. A last
    // of -1 means up to the final clip.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("rows");  // rows of the five clips afterwards (all start at 9)
    // Positions 3 and 4 are rewritten to rows 4 and 5; the first three clips keep their 9.
    QTest::newRow("3 to the end") << 3 << -1 << QList<int>{9, 9, 9, 4, 5};
    // A first beyond the end is pulled back to the last position, 4, which then gets row 5.
    QTest::newRow("7 rewrites the last") << 7 << -1 << QList<int>{9, 9, 9, 9, 5};
    // The -4 is raised to 0, so positions 0 and 1 get rows 1 and 2.
    QTest::newRow("negative first") << -4 << 1 << QList<int>{1, 2, 9, 9, 9};
    // A last below first is raised to first, so position 2 alone is rewritten, just as in the row
    // "one".
    QTest::newRow("last below first") << 2 << 0 << QList<int>{9, 9, 3, 9, 9};
    QTest::newRow("last beyond the end") << 1 << 40 << QList<int>{9, 2, 3, 4, 5};
    QTest::newRow("one") << 2 << 2 << QList<int>{9, 9, 3, 9, 9};
}

void TestPlayoutReferences::renumberRows()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<int>, rows);
    auto model = plovis::test::newQuietModel();
    plovis::test::appendTestClips(*model, 1, 1, 5);
    // The wrong row 9 is written straight into the stored clips, which makes visible exactly which
    // positions the call rewrites.
    for (quint64 id = 1; id <= 5; ++id)
        Access::items(*model)[id].row = 9;
    PlaylistSignalRecorder recorder(model.get());
    model->renumberRows(1, first, last);
    // The clips of playlist 1 must not be touched by this; the comparison below would show it as
    // rows 1 to 5.
    model->renumberRows(2, 0, -1);  // no such playlist: nothing
    QList<int> actual;
    for (quint64 id = 1; id <= 5; ++id)
        actual << model->item(id)->row;
    QCOMPARE(actual, rows);
    // Renumbering emits nothing, not even for clips whose row has changed.
    QVERIFY(recorder.lines().isEmpty());
    // The whole playlist rewritten restores the rows set up out of place above.
    model->renumberRows(1, 0, -1);
    // The rows are 1 to 5 again by now. Checked earlier, the leftover 9s would count as broken
    // invariants.
    PLAYLIST_VERIFY_INVARIANTS(*model);
}

PLOVIS_TEST_GUILESS_MAIN(TestPlayoutReferences)
#include "tst_playoutreferences.moc"
