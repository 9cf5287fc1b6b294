/*
 * Puts a single video clip on air through the playout controller, on a fake deck, and checks how a
 * row with further columns extends or delays that main clip. A Rig scripts the deck and the row
 * timeline; take() cues the clip and puts it on air, and each step() moves the fake clock forward
 * and polls the controller, which then updates the row. Results are read from the row state, the
 * deck, the video level and the captured log. Phase 0 is the wait before the main clip, 1 the main
 * clip itself and 2 the rest of the row. take() must precede step(), because it sets the time
 * base.
 */
#include "playout/programplayoutcontroller.h"

#include "support/logcapture.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using plovis::test::LogCapture;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// The defaults give a 300 ms main clip in a 900 ms row, which leaves 600 ms of row after the clip.
// Tests override just the values they are about.
struct RowSpec
{
    qint64 out1Ms = 300;
    qint64 rowMs = 900;
    bool repeat = false;
    // Delay of the main clip within the row: with 400 here and a 300 ms clip, the clip covers 400
    // to 700.
    qint64 rowStartMs = 0;
    // This flag and endPaused select a held picture instead of a blanked one. They are separate
    // from the item's own Start and End Mode, so a test that wants both has to set both.
    bool startPaused = false;
    bool endPaused = false;
};

// Column 0 is the main clip and column 1 the longer one that sets the row length. The row length
// is taken from rowMs as given, without adding up start delay and clip length, so a spec can also
// describe a delay that does not fit in the row.
plovis::RowTimeline timelineOf(const RowSpec& spec)
{
    plovis::RowTimeline t;
    t.hasExtraClips = true;
    t.columns[0].present = t.columns[1].present = true;
    t.columns[0].lengthMs = spec.out1Ms;
    t.columns[0].repeat = spec.repeat;
    t.columns[0].rowStartMs = spec.rowStartMs;
    t.columns[0].startPaused = spec.startPaused;
    t.columns[0].endPaused = spec.endPaused;
    t.columns[1].lengthMs = spec.rowMs;
    t.rowLengthMs = spec.rowMs;
    t.longestColumn = 1;
    return t;
}

// One clip ON AIR on the fake engine, whose clock follows the wall clock (the row clock is a real
// timer), and a provider that answers a scripted timeline for that clip.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    // The deck's clip length is passed apart from spec.out1Ms, so the two can differ: the extremes
    // test declares a 1 ms main clip while the deck holds 5000 ms.
    Rig(const RowSpec& spec, PlaylistStartMode startMode, PlaylistEndMode endMode, qint64 deckDurationMs)
        : ProgramPlayoutRig(1, playoutClip(PlaylistMediaType::Video, startMode, endMode))
        , timeline(timelineOf(spec))
        , id(ids.value(0))
    {
        // Reads the member on each call, so a test can change rig.timeline before or after take()
        // and the controller gets the new values when it next asks. The lambda keeps this, so the
        // Rig has to stay at its address while the controller can still call it.
        controller->setRowTimelineProvider([this](quint64 itemId) {
            return itemId == id ? timeline : plovis::RowTimeline{};
        });
        FakeCueOutcome cue;
        cue.durationMs = deckDurationMs;
        engine->scriptCue(cue);
    }

    // Returns false without going on air when the clip is not Ready after one poll, and also when
    // another item ends up on air.
    bool take()
    {
        selection.select(id);
        controller->pollOnAir();
        if (model.cueState() != PlaylistCueState::Ready)
            return false;
        controller->takeSelectedPlaylistItemOnAir();
        // Wall clock and fake base are taken together, right after the clip went on air, so that
        // time spent on cueing does not count as playing time.
        wall.start();
        fakeBaseMs = engine->nowMs();
        return model.onAirItemId() == id;
    }
    // The fake clock catches up with the wall clock (plus the drift the test chose).
    void sync()
    {
        // With a base of 1000, 40 ms of wall time and a drift of 250, the target is 1290; an
        // engine standing at 1010 is advanced by 280.
        const qint64 targetMs = fakeBaseMs + wall.elapsed() + driftMs;
        // The fake clock only moves forward. If the target is not ahead, as after a reduced drift,
        // it stays where it is until the wall clock catches up.
        if (targetMs > engine->nowMs())
            engine->advanceMs(targetMs - engine->nowMs());
    }
    void step()
    {
        // The deck has to be up to date before the poll, or the controller would compare its row
        // clock with an old deck position.
        sync();
        controller->pollOnAir();
    }
    // Steps before it asks, so even a condition that already holds costs one poll. The short wait
    // keeps the event loop running between steps, and false means that the time ran out.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            step();
            if (done())
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    const MultiRowState& row() const { return controller->multiRowState(); }
    // 0.0 is a blanked output and 1.0 a visible one. A held frame also has 1.0, so deckPlaying()
    // is needed to tell it from a running clip.
    float videoLevel() { return controller->playoutBackend().itemVideoLevel(); }
    bool deckPlaying() { return controller->playoutBackend().isOnAirPlaying(); }

    plovis::RowTimeline timeline;
    quint64 id = 0;
    QElapsedTimer wall;
    qint64 fakeBaseMs = 0;
    // Total lead of the deck over the wall clock, not an amount added per step: going from 100 to
    // 250 moves the deck a further 150 ms.
    qint64 driftMs = 0;
};

} // namespace

// Each test builds its own Rig, so no playout state carries over between tests or data rows. Qt
// Test calls the function with the _data suffix first and then runs the test once per data row.
class TestProgramMultiRow : public QObject
{
    Q_OBJECT

private slots:
    void rowOutlastsMainClip_data();
    void rowOutlastsMainClip();
    void repeatingMainClipRestarts();
    void extension_data();
    void extension();
    void startDelay_data();
    void startDelay();
    void seekInRow_data();
    void seekInRow();
    void seekWithExtremesSaturates_data();
    void seekWithExtremesSaturates();
    void mainClipDrivesTheRowClock();
    void pauseAndPlayOutsideMainClip_data();
    void pauseAndPlayOutsideMainClip();
    void playAfterCompletedRowStartsFromTop();
    void withoutProviderNoRow();
};

// Without repeat: after the main clip the output is blanked, or held when its End Mode is Pause,
// and the End Mode runs only at the row's end.
void TestProgramMultiRow::rowOutlastsMainClip_data()
{
    QTest::addColumn<PlaylistEndMode>("endMode");
    QTest::addColumn<float>("levelAfterMain");
    QTest::newRow("End Mode Stop: blanked") << PlaylistEndMode::Stop << 0.0F;
    QTest::newRow("End Mode Pause: held") << PlaylistEndMode::Pause << 1.0F;
}

void TestProgramMultiRow::rowOutlastsMainClip()
{
    QFETCH(PlaylistEndMode, endMode);
    QFETCH(float, levelAfterMain);
    RowSpec spec;
    spec.endPaused = endMode == PlaylistEndMode::Pause;
    Rig rig(spec, PlaylistStartMode::Play, endMode, 300);
    // Created before take(), so that messages from going on air onwards are captured.
    LogCapture log;
    QVERIFY(rig.take());
    rig.step();
    QCOMPARE(rig.controller->multiRowDurationMs(), qint64(900));
    QCOMPARE(rig.row().phase, 1);
    QVERIFY(log.contains(QStringLiteral("MULTI ROW extended item=%1 rowMs=900 out1Ms=300 repeat=false startMs=0")
                             .arg(rig.id)));

    QVERIFY(rig.runUntil([&] { return rig.row().phase == 2; }));
    QVERIFY(!rig.row().completed);
    QVERIFY(rig.row().clockBaseMs >= 250);  // the main clip's end, not earlier
    // The nominal value is 300. The wide upper bound allows for slow polling but still lies within
    // the 900 ms row.
    QVERIFY(rig.row().clockBaseMs < 860);
    QVERIFY(!rig.deckPlaying());
    QCOMPARE(rig.videoLevel(), levelAfterMain);
    QVERIFY(rig.controller->isOnAirRunning());  // the row goes on
    // The deck has stopped, yet the completion must be held back, since it would run the End Mode
    // 600 ms too early.
    QVERIFY(!log.contains(QStringLiteral("AUTO PROGRAM completion")));

    QVERIFY(rig.runUntil([&] { return rig.row().completed; }));
    // Allows the row to end up to 20 ms short of 900.
    QVERIFY(rig.controller->multiRowElapsedMs() >= 880);
    QVERIFY(log.contains(QStringLiteral("MULTI ROW end item=%1 rowMs=900").arg(rig.id)));
    QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM completion item=%1").arg(rig.id)));
    QVERIFY(!rig.controller->isOnAirRunning());
}

void TestProgramMultiRow::repeatingMainClipRestarts()
{
    RowSpec spec;
    spec.repeat = true;
    spec.rowStartMs = 200;  // ignored with repeat
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 300);
    LogCapture log;
    QVERIFY(rig.take());
    rig.step();
    QCOMPARE(rig.row().startMs, qint64(0));
    QCOMPARE(rig.row().phase, 1);
    // passCount counts finished passes from 0, so 1 means that the second pass has begun, with a
    // seek back to the start and the deck still playing.
    QVERIFY(rig.runUntil([&] { return rig.row().passCount == 1; }));
    QVERIFY(rig.deckPlaying());
    QCOMPARE(qint64(rig.engine->seeks().last()), qint64(0));  // from the In point
    QCOMPARE(rig.videoLevel(), 1.0F);

    QVERIFY(rig.runUntil([&] { return rig.row().completed; }));
    // Passes begin at 0, 300 and 600, so the count is 2 when the row ends at 900. The last pass
    // fills the row to its end, so phase 2 is not entered.
    QCOMPARE(rig.row().passCount, 2);
    QCOMPARE(rig.row().phase, 1);
    QVERIFY(log.contains(QStringLiteral("MULTI ROW end item=%1").arg(rig.id)));
    QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM completion item=%1").arg(rig.id)));
}

void TestProgramMultiRow::extension_data()
{
    QTest::addColumn<qint64>("rowMs");
    QTest::addColumn<int>("longest");
    QTest::addColumn<bool>("extraClips");
    // -1 stands for no row: the clip then ends by its own length.
    QTest::addColumn<qint64>("expected");
    // The main clip lasts 5000 ms, so this row and the next lie on both sides of the tolerance: 40
    // ms more is ignored, 41 ms more extends the clip.
    QTest::newRow("40 ms longer") << qint64(5040) << 1 << true << qint64(-1);
    QTest::newRow("41 ms longer") << qint64(5041) << 1 << true << qint64(5041);
    QTest::newRow("OUT1 is the longest") << qint64(9000) << 0 << true << qint64(-1);
    QTest::newRow("no extra clip") << qint64(9000) << 1 << false << qint64(-1);
    // Subtracting 5000 from this value would overflow, so the length comparison has to cope with
    // it and still report no row.
    QTest::newRow("row length extreme") << kMin << 1 << true << qint64(-1);
}

void TestProgramMultiRow::extension()
{
    QFETCH(qint64, rowMs);
    QFETCH(int, longest);
    QFETCH(bool, extraClips);
    QFETCH(qint64, expected);
    RowSpec spec;
    spec.out1Ms = 5000;
    spec.rowMs = rowMs;
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 5000);
    rig.timeline.longestColumn = longest;
    rig.timeline.hasExtraClips = extraClips;
    QVERIFY(rig.take());
    rig.step();
    // A second poll checks that the decision is stable and not just made once.
    rig.step();
    QCOMPARE(rig.controller->multiRowDurationMs(), expected);
    QCOMPARE(rig.row().active, expected >= 0);

    // A row that stops being longer while the main clip runs lets the clip alone again.
    if (expected >= 0) {
        // 5000 equals the main clip's length, so the row falls back under the tolerance, although
        // the extra clips and the longest column are unchanged.
        rig.timeline.rowLengthMs = 5000;
        rig.step();
        QCOMPARE(rig.controller->multiRowDurationMs(), qint64(-1));
    }
}

// A start delay blanks the output (or holds it with Start Mode Pause) and starts the main clip
// 100 ms before the delay ends.
void TestProgramMultiRow::startDelay_data()
{
    QTest::addColumn<PlaylistStartMode>("startMode");
    QTest::newRow("Start Mode Play: blanked") << PlaylistStartMode::Play;
    QTest::newRow("Start Mode Pause: held") << PlaylistStartMode::Pause;
}

void TestProgramMultiRow::startDelay()
{
    QFETCH(PlaylistStartMode, startMode);
    const bool paused = startMode == PlaylistStartMode::Pause;
    RowSpec spec;
    spec.rowStartMs = 400;
    spec.startPaused = paused;
    Rig rig(spec, startMode, PlaylistEndMode::Stop, 300);
    QVERIFY(rig.take());
    rig.step();
    QCOMPARE(rig.row().phase, 0);
    QCOMPARE(rig.row().startMs, qint64(400));
    QCOMPARE(rig.row().clockBaseMs, qint64(0));
    QVERIFY(!rig.deckPlaying());
    // The deck is parked on its first frame during the delay, which is the picture shown when the
    // start is held.
    QCOMPARE(qint64(rig.engine->seeks().last()), qint64(0));
    QCOMPARE(rig.videoLevel(), paused ? 1.0F : 0.0F);
    QCOMPARE(rig.row().clockRunning, !paused);
    // The PLAY state follows the row clock and not the deck, which stands still in both cases
    // here.
    QCOMPARE(rig.view->isPlayActive(), !paused);

    if (paused) {
        // The row waits for PLAY.
        QTest::qWait(150);
        rig.step();
        QCOMPARE(rig.row().phase, 0);
        QCOMPARE(rig.controller->multiRowElapsedMs(), qint64(0));
        QVERIFY(!rig.controller->isOnAirRunning());
        // During the delay PLAY starts the row clock alone; the deck follows when the delay has
        // nearly run out.
        rig.controller->playOnAir();
        QVERIFY(rig.row().clockRunning);
        QVERIFY(!rig.deckPlaying());
    }
    QVERIFY(rig.runUntil([&] { return rig.row().phase == 1; }));
    QVERIFY(rig.row().clockBaseMs >= 300);  // delay - 100
    QVERIFY(rig.row().clockBaseMs < 900);
    QVERIFY(rig.deckPlaying());
    QCOMPARE(rig.videoLevel(), 1.0F);
}

// These rows use the default lengths, a 300 ms main clip in a 900 ms row.
void TestProgramMultiRow::seekInRow_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<qint64>("rowStartMs");
    QTest::addColumn<bool>("endPaused");
    QTest::addColumn<qint64>("seekMs");
    QTest::addColumn<qint64>("rowMs");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("passCount");
    QTest::addColumn<qint64>("deckSeekMs");  // -1: the deck is not sought
    QTest::addColumn<float>("level");

    QTest::newRow("inside the main clip") << false << qint64(0) << false << qint64(150) << qint64(150) << 1 << 0
                                          << qint64(150) << 1.0F;
    // 5000 is clamped to 900 - 120 = 780, so the row still has 120 ms to run out. That is past the
    // main clip's end at 300, so the output is blanked and the deck left alone.
    QTest::newRow("past the end: row - 120") << false << qint64(0) << false << qint64(5000) << qint64(780) << 2 << 0
                                             << qint64(-1) << 0.0F;
    // The same clamp to 780, but a held end needs a picture: the deck is sought to 300 - 40 = 260,
    // just before the clip's end.
    QTest::newRow("past the end, held on the last frame") << false << qint64(0) << true << qint64(5000) << qint64(780)
                                                         << 2 << 0 << qint64(260) << 1.0F;
    QTest::newRow("negative: row start") << false << qint64(0) << false << qint64(-5) << qint64(0) << 1 << 0
                                         << qint64(0) << 1.0F;
    QTest::newRow("before the delayed start") << false << qint64(400) << false << qint64(100) << qint64(100) << 0 << 0
                                              << qint64(0) << 0.0F;
    // The deck position is the row position less the delay: 450 - 400 = 50.
    QTest::newRow("into the delayed clip") << false << qint64(400) << false << qint64(450) << qint64(450) << 1 << 0
                                           << qint64(50) << 1.0F;
    // 700 / 300 gives two finished passes and a remainder of 100, which is the deck position in
    // the third.
    QTest::newRow("repeat: third pass") << true << qint64(0) << false << qint64(700) << qint64(700) << 1 << 2
                                        << qint64(100) << 1.0F;
}

void TestProgramMultiRow::seekInRow()
{
    QFETCH(bool, repeat);
    QFETCH(qint64, rowStartMs);
    QFETCH(bool, endPaused);
    QFETCH(qint64, seekMs);
    QFETCH(qint64, rowMs);
    QFETCH(int, phase);
    QFETCH(int, passCount);
    QFETCH(qint64, deckSeekMs);
    QFETCH(float, level);
    RowSpec spec;
    spec.repeat = repeat;
    spec.rowStartMs = rowStartMs;
    spec.endPaused = endPaused;
    // End Mode stays Stop for all data rows, so a held last frame comes from the timeline's
    // endPaused alone.
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 300);
    LogCapture log;
    QVERIFY(rig.take());
    rig.step();
    QVERIFY(rig.row().active);
    const int previousPhase = rig.row().phase;
    const quint64 epochBefore = rig.controller->outputEpoch();
    // The count is kept because a seek that must not reach the deck can only be shown by an
    // unchanged number of seeks.
    const qsizetype seeksBefore = rig.engine->seeks().size();

    QVERIFY(rig.controller->seekMultiRow(seekMs));
    // No poll comes between the seek and these checks: clock base, phase, pass count, deck and
    // level must be right when seekMultiRow() returns.
    QCOMPARE(rig.row().clockBaseMs, rowMs);
    QCOMPARE(rig.row().phase, phase);
    QCOMPARE(rig.row().passCount, passCount);
    QVERIFY(rig.controller->outputEpoch() > epochBefore);
    if (deckSeekMs >= 0)
        QCOMPARE(qint64(rig.engine->seeks().last()), qint64(deckSeekMs));
    else
        QCOMPARE(rig.engine->seeks().size(), seeksBefore);
    QCOMPARE(rig.videoLevel(), level);
    QVERIFY(log.contains(QStringLiteral("MULTI ROW seek item=%1 rowMs=%2 phase=%3 was=%4")
                             .arg(rig.id)
                             .arg(rowMs)
                             .arg(phase)
                             .arg(previousPhase)));
    QCOMPARE(rig.controller->multiRowElapsedMs() >= rowMs, true);
}

// Row positions from the sync link are untrusted: the extremes clamp and saturate, never wrap.
void TestProgramMultiRow::seekWithExtremesSaturates_data()
{
    QTest::addColumn<qint64>("out1Ms");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<qint64>("seekMs");
    QTest::addColumn<qint64>("rowMs");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("passCount");

    // The start is cut to kMax - 300 and the seek to kMax - 120, so the position is 180 ms into
    // the main clip, which is phase 1.
    QTest::newRow("delayed clip, max") << qint64(300) << false << kMax << kMax - 120 << 1 << 0;
    QTest::newRow("delayed clip, min") << qint64(300) << false << kMin << qint64(0) << 0 << 0;
    // With a 1 ms clip the number of passes equals the row position, far more than an int can
    // hold, so the counter stops at its maximum.
    QTest::newRow("repeat, max") << qint64(1) << true << kMax << kMax - 120 << 1
                                 << std::numeric_limits<int>::max();
    QTest::newRow("repeat, min") << qint64(1) << true << kMin << qint64(0) << 1 << 0;
}

void TestProgramMultiRow::seekWithExtremesSaturates()
{
    QFETCH(qint64, out1Ms);
    QFETCH(bool, repeat);
    QFETCH(qint64, seekMs);
    QFETCH(qint64, rowMs);
    QFETCH(int, phase);
    QFETCH(int, passCount);
    RowSpec spec;
    spec.out1Ms = out1Ms;
    spec.rowMs = kMax;
    spec.repeat = repeat;
    // Delay plus clip length would overflow, so the controller must not simply add them.
    spec.rowStartMs = kMax;
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 5000);
    LogCapture log;
    QVERIFY(rig.take());
    rig.step();
    QVERIFY(rig.row().active);
    // A delay that does not fit is cut so that the main clip ends exactly with the row: kMax - 300
    // + 300 = kMax. With repeat the delay does not count at all.
    QCOMPARE(rig.row().startMs, repeat ? 0 : kMax - out1Ms);

    QVERIFY(rig.controller->seekMultiRow(seekMs));
    QCOMPARE(rig.row().clockBaseMs, rowMs);
    QCOMPARE(rig.row().phase, phase);
    QCOMPARE(rig.row().passCount, passCount);
    // Five waits of 30 ms exceed the 120 ms left after a seek to the maximum, so the clock is
    // driven up to the end of its range. A wrapped value would show up as negative.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(30);
        rig.step();
        QVERIFY(rig.controller->multiRowElapsedMs() >= 0);
    }
    // The clock saturates at the row's end instead of wrapping; the row then ends (and End Mode
    // Stop takes the clip OFF AIR, which clears the row). A repeating 1 ms clip cannot count the
    // passes of such a row (the pass counter saturates), so the deck's position re-bases the row
    // clock: it must still never wrap.
    if (rowMs > 0 && !repeat)
        QVERIFY(rig.runUntil([&] { return log.contains(QStringLiteral("MULTI ROW end item=%1").arg(rig.id)); }));
    QVERIFY(rig.controller->multiRowElapsedMs() >= 0);
}

// While the main clip runs, the deck's position leads the row clock.
void TestProgramMultiRow::mainClipDrivesTheRowClock()
{
    // Both lengths are far beyond the test's run time, so neither the clip nor the row can end and
    // change the phase in between.
    RowSpec spec;
    spec.out1Ms = 60000;
    spec.rowMs = 120000;
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 60000);
    QVERIFY(rig.take());
    rig.step();
    QCOMPARE(rig.row().phase, 1);
    const qint64 base = rig.row().clockBaseMs;

    rig.driftMs = 100;  // the deck runs 100 ms ahead of the row clock
    rig.step();
    QCOMPARE(rig.row().clockBaseMs, base);

    // 100 ms was within the tolerance and left the clock base alone; 250 ms is beyond it, so the
    // poll sets the base to the deck's position.
    rig.driftMs = 250;
    rig.step();
    // An exact comparison works because the fake clock stands still between steps: the position
    // read here is the one the poll saw.
    QCOMPARE(rig.row().clockBaseMs, rig.controller->playoutBackend().onAirPositionMs());
    QVERIFY(rig.row().clockBaseMs != base);
    const qint64 rebased = rig.row().clockBaseMs;

    // The deck stalls while the wall clock runs on: the row clock goes back to the deck.
    QTest::qWait(400);
    // Polls directly instead of through step(), whose sync() would move the deck on and undo the
    // stall.
    rig.controller->pollOnAir();
    QCOMPARE(rig.row().clockBaseMs, rig.controller->playoutBackend().onAirPositionMs());
    QVERIFY(rig.row().clockBaseMs >= rebased);

    // PAUSE of the main clip is the deck's own; the row clock follows it.
    rig.controller->pauseOnAir();
    QVERIFY(!rig.deckPlaying());
    // The row clock is checked after a poll here, whereas a pause outside the main clip stops it
    // within pauseOnAir() itself.
    rig.step();
    QVERIFY(!rig.row().clockRunning);
    QVERIFY(!rig.controller->isOnAirRunning());
}

void TestProgramMultiRow::pauseAndPlayOutsideMainClip_data()
{
    QTest::addColumn<int>("phase");
    QTest::newRow("waiting for the main clip") << 0;
    QTest::newRow("after the main clip") << 2;
}

void TestProgramMultiRow::pauseAndPlayOutsideMainClip()
{
    QFETCH(int, phase);
    RowSpec spec;
    spec.rowMs = 60000;
    // A delay of 30 s keeps the row in phase 0 for the whole test. Without a delay the 300 ms clip
    // ends soon and leaves almost a minute of phase 2.
    spec.rowStartMs = phase == 0 ? 30000 : 0;
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Stop, 300);
    QVERIFY(rig.take());
    QVERIFY(rig.runUntil([&] { return rig.row().phase == phase; }));
    QVERIFY(rig.row().clockRunning);
    QVERIFY(!rig.deckPlaying());
    const qsizetype seeks = rig.engine->seeks().size();
    const float level = rig.videoLevel();

    quint64 epoch = rig.controller->outputEpoch();
    rig.controller->pauseOnAir();
    QVERIFY(!rig.row().clockRunning);
    QVERIFY(!rig.view->isPlayActive());
    QVERIFY(!rig.controller->isOnAirRunning());
    QVERIFY(rig.controller->outputEpoch() > epoch);
    const qint64 frozen = rig.controller->multiRowElapsedMs();
    QTest::qWait(120);
    rig.step();
    QCOMPARE(rig.controller->multiRowElapsedMs(), frozen);
    QCOMPARE(rig.row().phase, phase);

    // Read again, so that PLAY has to raise the epoch by itself and not profit from the increase
    // made by PAUSE.
    epoch = rig.controller->outputEpoch();
    rig.controller->playOnAir();
    QVERIFY(rig.row().clockRunning);
    QVERIFY(rig.view->isPlayActive());
    QVERIFY(rig.controller->isOnAirRunning());
    QVERIFY(rig.controller->outputEpoch() > epoch);
    // The deck took no part.
    QVERIFY(!rig.deckPlaying());
    QCOMPARE(rig.engine->seeks().size(), seeks);
    QCOMPARE(rig.videoLevel(), level);
    // No step() is needed, since the row clock runs on real time.
    QTRY_VERIFY_WITH_TIMEOUT(rig.controller->multiRowElapsedMs() > frozen, 10000);
}

void TestProgramMultiRow::playAfterCompletedRowStartsFromTop()
{
    RowSpec spec;
    spec.rowMs = 600;
    spec.endPaused = true;
    // End Mode Pause keeps the clip on air after the row's end, so that there is still something
    // for PLAY to start.
    Rig rig(spec, PlaylistStartMode::Play, PlaylistEndMode::Pause, 300);
    QVERIFY(rig.take());
    QVERIFY(rig.runUntil([&] { return rig.row().completed; }));
    QVERIFY(!rig.controller->seekMultiRow(100));  // a finished row is not sought

    rig.controller->playOnAir();
    // PLAY drops the finished row and leaves startFromTop set. The next poll then sets up a new
    // row with clock and pass count at 0.
    QVERIFY(!rig.row().active);
    QVERIFY(rig.row().startFromTop);
    QVERIFY(rig.controller->isOnAirPlaying());  // the ordinary PLAY ran
    rig.step();
    QVERIFY(rig.row().active);
    QVERIFY(!rig.row().completed);
    QCOMPARE(rig.row().phase, 1);
    QCOMPARE(rig.row().clockBaseMs, qint64(0));
    QCOMPARE(rig.row().passCount, 0);
}

void TestProgramMultiRow::withoutProviderNoRow()
{
    Rig rig(RowSpec{}, PlaylistStartMode::Play, PlaylistEndMode::Stop, 300);
    // The default spec would extend the clip to 900 ms, so removing the provider is the one reason
    // why no row appears.
    rig.controller->setRowTimelineProvider({});
    QVERIFY(rig.take());
    rig.step();
    QCOMPARE(rig.controller->multiRowDurationMs(), qint64(-1));
    QVERIFY(!rig.controller->seekMultiRow(100));
    // Without a row the clip simply plays on as an ordinary item.
    QVERIFY(rig.controller->isOnAirRunning());
    QCOMPARE(rig.row().rowItemId, quint64(0));
}

PLOVIS_TEST_GUILESS_MAIN(TestProgramMultiRow)
#include "tst_programmultirow.moc"
