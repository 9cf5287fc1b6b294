/*
 * Tests the plan that tells an extra output's deck what to do at a given row position: play, wait
 * for its start, or stay ended, and at which clip position. Small builders make column timings and
 * expected plans, and a table pairs them with a row length, the longest column and a position. The
 * plan is a pure function of the timeline, the column and the position, so each row also runs on
 * another column. The timelines are filled by hand and need not agree with lengths a model would
 * give.
 */
#include "multioutput/deckfollowplan.h"

#include "support/testmain.h"

#include <QTest>

using plovis::DeckFollowPlan;
using plovis::RowColumnTiming;
using plovis::RowTimeline;

// QTest data columns keep their values in QVariant, so the types must be known to Qt's meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(plovis::RowColumnTiming)
Q_DECLARE_METATYPE(plovis::DeckFollowPlan)

namespace {

// Leaves the flags at their defaults; the modifiers below take a column by value and return the
// changed copy, so they can be nested.
RowColumnTiming once(qint64 lengthMs, qint64 rowStartMs = 0)
{
    RowColumnTiming c;
    c.present = true;
    c.lengthMs = lengthMs;
    c.rowStartMs = rowStartMs;
    return c;
}

RowColumnTiming repeating(qint64 lengthMs)
{
    RowColumnTiming c = once(lengthMs);
    c.repeat = true;
    return c;
}

RowColumnTiming still(RowColumnTiming c)
{
    c.still = true;
    return c;
}

RowColumnTiming startPaused(RowColumnTiming c)
{
    c.startPaused = true;
    return c;
}

RowColumnTiming endPaused(RowColumnTiming c)
{
    c.endPaused = true;
    return c;
}

// Leaves play, visible, waiting and ended at the struct's defaults, so the table also depends on
// those defaults.
DeckFollowPlan plays(qint64 targetMs, qint64 rowOffsetMs, qint64 endMs, bool loop = false)
{
    DeckFollowPlan p;
    p.targetMs = targetMs;
    p.rowOffsetMs = rowOffsetMs;
    p.endMs = endMs;
    p.loop = loop;
    return p;
}

// The offset is negative here: it counts from the clip's start, so -1 is one millisecond before
// it.
DeckFollowPlan waits(bool visible, qint64 rowOffsetMs, qint64 endMs)
{
    DeckFollowPlan p;
    p.play = false;
    p.waiting = true;
    p.visible = visible;
    p.rowOffsetMs = rowOffsetMs;
    p.endMs = endMs;
    return p;
}

// The clip is past its end; `visible` tells a held last frame from black.
DeckFollowPlan ended(bool visible, qint64 targetMs, qint64 rowOffsetMs, qint64 endMs)
{
    DeckFollowPlan p;
    p.play = false;
    p.ended = true;
    p.visible = visible;
    p.targetMs = targetMs;
    p.rowOffsetMs = rowOffsetMs;
    p.endMs = endMs;
    return p;
}

} // namespace

class TestDeckFollowPlan : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void columnOutOfRangeDoesNotPlay();
};

void TestDeckFollowPlan::plan_data()
{
    QTest::addColumn<RowColumnTiming>("clip");  // on column 1 (OUT2)
    QTest::addColumn<qint64>("rowLengthMs");
    QTest::addColumn<int>("longestColumn");
    QTest::addColumn<qint64>("rowPositionMs");
    QTest::addColumn<DeckFollowPlan>("expected");

    DeckFollowPlan absent;
    absent.play = false;
    QTest::newRow("no clip: black") << RowColumnTiming{} << qint64(10000) << 0 << qint64(3000) << absent;

    // The clip position is the offset modulo the clip length: 23500 % 10000 = 3500. A looping clip
    // has no end of its own, so its end is the row's.
    QTest::newRow("repeat in a longer row")
        << repeating(10000) << qint64(25000) << 0 << qint64(23500) << plays(3500, 23500, 25000, true);
    QTest::newRow("repeat at a whole period")
        << repeating(10000) << qint64(25000) << 0 << qint64(20000) << plays(0, 20000, 25000, true);
    QTest::newRow("repeating still stays on its frame")
        << still(repeating(10000)) << qint64(25000) << 0 << qint64(23500) << plays(0, 23500, 25000, true);

    // A ONCE clip of 5000 asked to start at 8000 in a 10000 row is moved to 5000.
    QTest::newRow("start clamped: waits") << once(5000, 8000) << qint64(10000) << 0 << qint64(4999)
                                          << waits(false, -1, 5000);
    QTest::newRow("waiting with start pause shows its frame")
        << startPaused(once(5000, 8000)) << qint64(10000) << 0 << qint64(4999) << waits(true, -1, 5000);
    QTest::newRow("start clamped: runs") << once(5000, 8000) << qint64(10000) << 0 << qint64(7000)
                                         << plays(2000, 2000, 5000);
    // The latest start that still lets the whole clip fit is 10000 - 5000 = 5000, so 2000 is kept
    // and the clip is at its first frame now.
    QTest::newRow("runs from its start") << once(5000, 2000) << qint64(10000) << 0 << qint64(2000)
                                         << plays(0, 0, 5000);
    QTest::newRow("negative start is the row start")
        << once(5000, -700) << qint64(10000) << 0 << qint64(1000) << plays(1000, 1000, 5000);

    // The row goes on for only 30 ms after the clip, so the clip is not ended; its target stops at
    // its length, 5000, while the offset runs on to 5010.
    QTest::newRow("ends within 40 ms of the row end: still running")
        << once(5000) << qint64(5030) << 0 << qint64(5010) << plays(5000, 5010, 5000);
    QTest::newRow("ended before the row end: black")
        << once(5000) << qint64(6000) << 0 << qint64(5010) << ended(false, 5000, 5010, 5000);
    QTest::newRow("ended at its exact end") << once(5000) << qint64(10000) << 0 << qint64(5000)
                                            << ended(false, 5000, 5000, 5000);
    // The held position is 40 ms before the end, 5000 - 40 = 4960, so that a frame is there to
    // show. A still has one frame and is held at 0, as the next row shows.
    QTest::newRow("ended with end pause holds before the end")
        << endPaused(once(5000)) << qint64(6000) << 0 << qint64(5500) << ended(true, 4960, 5500, 5000);
    QTest::newRow("ended still") << endPaused(still(once(5000))) << qint64(6000) << 0 << qint64(5500)
                                 << ended(true, 0, 5500, 5000);

    // The start of 4000 is ignored: the column that sets the row length runs from the row's start,
    // so clip and row positions are equal.
    QTest::newRow("longest column follows the row")
        << once(20000, 4000) << qint64(20000) << 1 << qint64(12345) << plays(12345, 12345, 20000);
    QTest::newRow("longest still") << still(once(20000)) << qint64(20000) << 1 << qint64(12345)
                                   << plays(0, 12345, 20000);
    // Without a row length there is nothing to clamp a start against, so the start of 1000 is
    // ignored and the end is the clip's own length.
    QTest::newRow("no row length: every column follows the row")
        << once(3000, 1000) << qint64(-1) << 0 << qint64(7000) << plays(7000, 7000, 3000);
    // Repeating needs a period. With the length unknown the plan does not loop, and its end is
    // unknown too.
    QTest::newRow("unknown clip length follows the row")
        << repeating(-1) << qint64(9000) << 0 << qint64(7000) << plays(7000, 7000, -1);
    // The position is raised to 0 first, so the offset is 0 - 1000 = -1000 and not -1500.
    QTest::newRow("position before the row is its start")
        << once(5000, 1000) << qint64(10000) << 0 << qint64(-500) << waits(false, -1000, 5000);

    // OUT1 ends the row before the extra clip does: its window is cut at the row end.
    QTest::newRow("longer than a row OUT1 ends")
        << once(6000, 1000) << qint64(4000) << 0 << qint64(3000) << plays(3000, 3000, 4000);
}

void TestDeckFollowPlan::plan()
{
    QFETCH(RowColumnTiming, clip);
    QFETCH(qint64, rowLengthMs);
    QFETCH(int, longestColumn);
    QFETCH(qint64, rowPositionMs);
    QFETCH(DeckFollowPlan, expected);

    // OUT1 only fills its column here. The row length and the longest column are set apart from
    // it, so a row may last 25000 while OUT1's clip lasts 1000.
    RowTimeline timeline;
    timeline.columns[0] = once(1000);
    timeline.columns[1] = clip;
    timeline.rowLengthMs = rowLengthMs;
    timeline.longestColumn = longestColumn;

    const DeckFollowPlan plan = plovis::computeDeckFollowPlan(timeline, 1, rowPositionMs);
    QCOMPARE(plan.play, expected.play);
    QCOMPARE(plan.visible, expected.visible);
    QCOMPARE(plan.targetMs, expected.targetMs);
    QCOMPARE(plan.waiting, expected.waiting);
    QCOMPARE(plan.ended, expected.ended);
    QCOMPARE(plan.loop, expected.loop);
    QCOMPARE(plan.rowOffsetMs, expected.rowOffsetMs);
    QCOMPARE(plan.endMs, expected.endMs);

    // The plan keeps no state and looks at its own column only.
    RowTimeline onOut3 = timeline;
    // The same clip moves to column 2. The longest column has to move along with it, or a clip
    // that sets the row length would be planned as an ordinary one.
    std::swap(onOut3.columns[1], onOut3.columns[2]);
    if (longestColumn == 1)
        onOut3.longestColumn = 2;
    const DeckFollowPlan same = plovis::computeDeckFollowPlan(onOut3, 2, rowPositionMs);
    QCOMPARE(same.targetMs, plan.targetMs);
    QCOMPARE(same.play, plan.play);
    QCOMPARE(same.endMs, plan.endMs);
}

void TestDeckFollowPlan::columnOutOfRangeDoesNotPlay()
{
    RowTimeline timeline;
    timeline.columns[0] = timeline.columns[1] = timeline.columns[2] = once(5000);
    // There are three columns, so 3 is just past the end; index 2 is the last one that plays.
    QVERIFY(!plovis::computeDeckFollowPlan(timeline, 3, 100).play);
    QVERIFY(!plovis::computeDeckFollowPlan(timeline, -1, 100).play);
    QVERIFY(plovis::computeDeckFollowPlan(timeline, 2, 100).play);
}

PLOVIS_TEST_GUILESS_MAIN(TestDeckFollowPlan)
#include "tst_deckfollowplan.moc"
