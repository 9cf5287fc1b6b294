// The MULTI row clock's arithmetic without a widget: saturation, when a row gets its own clock,
// the row time a main clip position stands for, the drift rule and where a row seek lands.

#include "playout/multirowtiming.h"

#include "support/testmain.h"

#include <QtTest>

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// A row of 10 s whose 4 s main clip starts at 3 s (or repeats).
MultiRowState row(bool repeat, int passCount = 0)
{
    MultiRowState state;
    state.active = true;
    state.rowLengthMs = 10000;
    state.out1Ms = 4000;
    // Once, the main clip fills 3000 to 7000 ms, leaving row time before and after it. Repeating,
    // it starts at 0 and its passes begin at 0, 4000 and 8000, the third cut off by the row end at
    // 10000.
    state.startMs = repeat ? 0 : 3000;
    state.repeat = repeat;
    state.passCount = passCount;
    return state;
}

} // namespace

class TestMultiRowTiming : public QObject
{
    Q_OBJECT

private slots:
    void sumsDifferencesAndProductsSaturate()
    {
        // Plain qint64 arithmetic would overflow here, which is undefined behaviour in C++; the
        // helpers stop at the end of the range instead.
        QCOMPARE(addSaturatedMs(kMax, 1), kMax);
        QCOMPARE(addSaturatedMs(kMin, -1), kMin);
        QCOMPARE(addSaturatedMs(40, 2), qint64(42));
        QCOMPARE(subSaturatedMs(kMin, 1), kMin);
        QCOMPARE(subSaturatedMs(kMax, -1), kMax);
        QCOMPARE(subSaturatedMs(40, 2), qint64(38));
        QCOMPARE(mulSaturatedMs(kMax, 2), kMax);
        // The sign of the true product picks the end it stops at.
        QCOMPARE(mulSaturatedMs(kMax, -2), kMin);
        QCOMPARE(mulSaturatedMs(-3, 4), qint64(-12));
    }

    void aRowGetsAClockOnlyWhenAnExtraClipOutlastsTheMainClip_data()
    {
        QTest::addColumn<bool>("extra");
        QTest::addColumn<int>("longest");
        QTest::addColumn<qint64>("rowMs");
        QTest::addColumn<qint64>("mainMs");
        QTest::addColumn<bool>("outlasts");
        QTest::newRow("longer extra clip") << true << 1 << qint64(10000) << qint64(4000) << true;
        QTest::newRow("no extra clips") << false << 1 << qint64(10000) << qint64(4000) << false;
        // Index 0 is the main clip itself, so a row whose longest clip is 0 needs no clock of its
        // own.
        QTest::newRow("the main clip is the longest") << true << 0 << qint64(10000) << qint64(4000) << false;
        // The margin is 40 ms and inclusive: 4040 - 4000 = 40 is not enough, 41 is.
        QTest::newRow("within the margin") << true << 1 << qint64(4040) << qint64(4000) << false;
        QTest::newRow("just beyond the margin") << true << 1 << qint64(4041) << qint64(4000) << true;
        QTest::newRow("empty main clip") << true << 1 << qint64(10000) << qint64(0) << false;
        // Subtracting 4000 from the lowest value would wrap to a huge positive number and look
        // like a longer row.
        QTest::newRow("row length at the bottom of the range") << true << 1 << kMin << qint64(4000) << false;
    }
    void aRowGetsAClockOnlyWhenAnExtraClipOutlastsTheMainClip()
    {
        QFETCH(bool, extra);
        QFETCH(int, longest);
        QFETCH(qint64, rowMs);
        QFETCH(qint64, mainMs);
        QFETCH(bool, outlasts);
        QCOMPARE(rowOutlastsMainClip(extra, longest, rowMs, mainMs), outlasts);
    }

    void theMainClipPositionStandsForARowTime()
    {
        // Row start plus clip position: 3000 + 1000.
        QCOMPARE(expectedRowTimeMs(row(false), 1000), qint64(4000));
        // Two finished passes of 4000 ms plus 1000 ms into the third.
        QCOMPARE(expectedRowTimeMs(row(true, 2), 1000), qint64(9000));
        MultiRowState huge = row(true, std::numeric_limits<int>::max());
        // The pass count times this length is far beyond qint64, so the row time must stop at the
        // maximum.
        huge.out1Ms = kMax / 2;
        QCOMPARE(expectedRowTimeMs(huge, 1000), kMax);
    }

    void aDriftBelow151MsIsInStep()
    {
        QVERIFY(isRowClockInStep(5000, 5000));
        // A drift of 150 ms either way is still in step; 151 is not.
        QVERIFY(isRowClockInStep(5150, 5000));
        QVERIFY(isRowClockInStep(4850, 5000));
        QVERIFY(!isRowClockInStep(5151, 5000));
        QVERIFY(!isRowClockInStep(4849, 5000));
        // A wrapped difference between these two would be -1 and would pass as in step.
        QVERIFY(!isRowClockInStep(kMax, kMin));
    }

    void aRowSeekLandsInItsPhase_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<qint64>("seekMs");
        QTest::addColumn<qint64>("rowMs");
        QTest::addColumn<int>("phase");
        QTest::addColumn<qint64>("mainMs");
        QTest::addColumn<int>("passes");
        // Phase 0 is before the main clip, 1 in it and 2 after it. Outside phase 1 the main
        // position is 0.
        QTest::newRow("before the main clip") << false << qint64(1000) << qint64(1000) << 0 << qint64(0) << 0;
        // 4500 - 3000 puts the main clip at 1500 ms.
        QTest::newRow("in the main clip") << false << qint64(4500) << qint64(4500) << 1 << qint64(1500) << 0;
        QTest::newRow("after the main clip") << false << qint64(8000) << qint64(8000) << 2 << qint64(0) << 0;
        // A seek is held at least 120 ms before the row end: 10000 - 120 = 9880.
        QTest::newRow("kept before the row end") << false << qint64(9999) << qint64(9880) << 2 << qint64(0) << 0;
        QTest::newRow("negative") << false << qint64(-5) << qint64(0) << 0 << qint64(0) << 0;
        // 9000 = 2 x 4000 + 1000: two passes done, 1000 ms into the third.
        QTest::newRow("repeat, third pass") << true << qint64(9000) << qint64(9000) << 1 << qint64(1000) << 2;
        // Held at 9880 first and divided into passes afterwards: 9880 - 8000 = 1880.
        QTest::newRow("repeat, far past the end") << true << kMax << qint64(9880) << 1 << qint64(1880) << 2;
    }
    void aRowSeekLandsInItsPhase()
    {
        QFETCH(bool, repeat);
        QFETCH(qint64, seekMs);
        QFETCH(qint64, rowMs);
        QFETCH(int, phase);
        QFETCH(qint64, mainMs);
        QFETCH(int, passes);
        // The row goes in with a pass count of 0, so the passes checked below come from the seek
        // position alone.
        const MultiRowSeekTarget target = planMultiRowSeek(row(repeat), seekMs);
        QCOMPARE(target.rowMs, rowMs);
        QCOMPARE(target.phase, phase);
        QCOMPARE(target.mainPositionMs, mainMs);
        QCOMPARE(target.passCount, passes);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestMultiRowTiming)
#include "tst_multirowtiming.moc"
