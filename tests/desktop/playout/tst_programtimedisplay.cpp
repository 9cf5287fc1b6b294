/*
 * Checks how clip times become text and which time an ON AIR remaining display picks, on plain
 * state values without a widget. Each _data function fills a table, and the test function of the
 * same name runs once per row and fetches the columns by name. Small builders make the states: a
 * plain remaining time, a position against an In/Out span, or a Total. The expected precedence is
 * a known Total when asked for, then a valid span with media and a file, then the plain remaining
 * time.
 */
#include "playout/programtimedisplay.h"

#include "support/testmain.h"

#include <QtTest>

#include <limits>

Q_DECLARE_METATYPE(ProgramTimeState)

namespace {

// Sets these two fields alone, so neither a span nor a Total competes with the plain remaining
// time.
ProgramTimeState remaining(qint64 ms, double rate = 1.0)
{
    ProgramTimeState state;
    state.remainingMs = ms;
    state.playbackRate = rate;
    return state;
}

ProgramTimeState spanned(qint64 position, qint64 in, qint64 out, double rate = 1.0)
{
    ProgramTimeState state;
    state.hasMedia = true;
    state.hasFilePath = true;
    state.positionMs = position;
    state.inOutRange = {in, out, true};
    state.playbackRate = rate;
    state.remainingMs = 999999; // the span wins over the plain remaining time
    return state;
}

ProgramTimeState totalOf(qint64 total, bool infinite, double rate = 1.0)
{
    ProgramTimeState state = remaining(1000, rate);
    state.totalMs = total;
    state.hasTotal = !infinite;
    state.totalInfinite = infinite;
    return state;
}

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

} // namespace

class TestProgramTimeDisplay : public QObject
{
    Q_OBJECT

private slots:
    void panelTimes_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00.00";
        // Below zero the text stays at zero, without a sign.
        QTest::newRow("negative") << qint64(-5) << "00:00:00.00";
        QTest::newRow("9 ms") << qint64(9) << "00:00:00.00";
        QTest::newRow("10 ms") << qint64(10) << "00:00:00.01";
        // Hundredths are cut, not rounded: 12345 ms is 12 s and 345 ms, shown as .34.
        QTest::newRow("12345") << qint64(12345) << "00:00:12.34";
        QTest::newRow("59999") << qint64(59999) << "00:00:59.99";
        QTest::newRow("one hour") << qint64(3600000) << "01:00:00.00";
        QTest::newRow("100 hours") << qint64(360000000) << "100:00:00.00";
        // 9223372036854775807 ms is 2562047788015 h, 12 min and 55.807 s; the hour field has to
        // grow rather than wrap.
        QTest::newRow("largest") << kMax << "2562047788015:12:55.80";
    }

    void panelTimes()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatPanelTime(ms), text);
    }

    void remainingDisplays_data()
    {
        QTest::addColumn<ProgramTimeState>("state");
        QTest::addColumn<bool>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("endingSoon");
        QTest::addColumn<bool>("infinite");

        QTest::newRow("rate 1") << remaining(12345) << false << "00:00:12.34" << false << false;
        QTest::newRow("rate 2 rounds up") << remaining(12345, 2.0) << false << "00:00:06.17" << false << false;
        QTest::newRow("rate 0.5") << remaining(12345, 0.5) << false << "00:00:24.69" << false << false;
        QTest::newRow("5000 is ending soon") << remaining(5000) << false << "00:00:05.00" << true << false;
        QTest::newRow("5001 is not") << remaining(5001) << false << "00:00:05.00" << false << false;
        QTest::newRow("1 ms is ending soon") << remaining(1) << false << "00:00:00.00" << true << false;
        QTest::newRow("zero is not") << remaining(0) << false << "00:00:00.00" << false << false;
        QTest::newRow("negative shows zero") << remaining(-400) << false << "00:00:00.00" << false << false;
        // The limit is tested on the rounded time after the rate: 10001 / 2 = 5000.5 becomes 5001,
        // just above 5000, while 9999 / 2 = 4999.5 becomes 5000 and shows 05.00, not 04.99.
        QTest::newRow("10001 at rate 2 is not")
            << remaining(10001, 2.0) << false << "00:00:05.00" << false << false;
        QTest::newRow("9999 at rate 2") << remaining(9999, 2.0) << false << "00:00:05.00" << true << false;
        QTest::newRow("100 hours") << remaining(360000000) << false << "100:00:00.00" << false << false;
        // The quotient is far beyond qint64, where converting the double is undefined, so the
        // result has to stop at the largest value.
        QTest::newRow("huge at a tiny rate saturates")
            << remaining(kMax, 1e-300) << false << "2562047788015:12:55.80" << false << false;

        QTest::newRow("span: to Out") << spanned(3000, 1000, 5000) << false << "00:00:02.00" << true << false;
        QTest::newRow("span: to Out at rate 0.5")
            << spanned(3000, 1000, 5000, 0.5) << false << "00:00:04.00" << true << false;
        // Before In the distance to In gets a minus sign: 500 - 1000 = -500 ms.
        QTest::newRow("span: before In") << spanned(500, 1000, 9000) << false << "-00:00:00.50" << false << false;
        // Past Out the overrun counts up with a plus sign, 6000 - 5000 = 1000 ms, and the warning
        // stays lit.
        QTest::newRow("span: past Out") << spanned(6000, 1000, 5000) << false << "+00:00:01.00" << true << false;
        QTest::newRow("span: far from Out") << spanned(1000, 1000, 61000) << false << "00:01:00.00" << false << false;
        // The lowest position minus the largest In does not fit in qint64, so the distance has to
        // saturate before it is formatted.
        QTest::newRow("span: extreme positions")
            << spanned(std::numeric_limits<qint64>::min(), kMax, kMax) << false << "-2562047788015:12:55.80" << false
            << false;

        // The Total is not divided by the rate: at rate 2 it still reads 2 h.
        QTest::newRow("total") << totalOf(7200000, false, 2.0) << true << "02:00:00.00" << false << false;
        QTest::newRow("total ending soon") << totalOf(4000, false) << true << "00:00:04.00" << true << false;
        QTest::newRow("total infinite") << totalOf(0, true) << true << QStringLiteral("\u221E") << false << true;
        QTest::newRow("total beats span") << [] {
            ProgramTimeState state = spanned(3000, 1000, 5000);
            state.totalMs = 60000;
            state.hasTotal = true;
            return state;
        }() << true << "00:01:00.00" << false << false;
        QTest::newRow("total unknown: the clip's time") << remaining(3000) << true << "00:00:03.00" << true << false;
    }

    void remainingDisplays()
    {
        QFETCH(ProgramTimeState, state);
        QFETCH(bool, total);
        QFETCH(QString, text);
        QFETCH(bool, endingSoon);
        QFETCH(bool, infinite);
        const RemainingDisplay display = remainingDisplay(state, total);
        QCOMPARE(display.text, text);
        QCOMPARE(display.endingSoon, endingSoon);
        QCOMPARE(display.infinite, infinite);
    }

    void rangeNeedsMediaAndFile()
    {
        ProgramTimeState state = spanned(3000, 1000, 5000);
        state.hasMedia = false;
        // 999999 ms is 16 min 39.999 s, the plain remaining time planted by spanned(); seeing it
        // proves that the span was ignored.
        QCOMPARE(remainingDisplay(state, false).text, QStringLiteral("00:16:39.99"));
        state.hasMedia = true;
        state.hasFilePath = false;
        QCOMPARE(remainingDisplay(state, false).text, QStringLiteral("00:16:39.99"));
    }

    void rangesCompare()
    {
        // Bounds count only in valid ranges; two invalid ones are equal whatever they hold.
        QVERIFY((ProgramInOutRange{1, 2, false}) == (ProgramInOutRange{3, 4, false}));
        QVERIFY((ProgramInOutRange{1, 2, true}) == (ProgramInOutRange{1, 2, true}));
        QVERIFY((ProgramInOutRange{1, 2, true}) != (ProgramInOutRange{1, 3, true}));
        QVERIFY((ProgramInOutRange{1, 2, true}) != (ProgramInOutRange{1, 2, false}));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramTimeDisplay)
#include "tst_programtimedisplay.moc"
