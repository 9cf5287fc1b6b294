// Where the compositor says a deck's picture stands when it is asked between two ticks: the
// frame's stream time plus how long it has been shown, never more than its own duration.

#include "support/testmain.h"

#include "video/programgpuoutput.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Integer division: 16666666 ns, the tick length that the expected values below are built on.
constexpr std::int64_t kFrameNs = 1000000000 / 60;
// The clock side counts in microseconds and the stream side in nanoseconds, so elapsed time is
// multiplied by 1000 on the way.
constexpr std::int64_t kShownAtUs = 5000000;

} // namespace

class PresentedDeckFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void positionBetweenTicks_data()
    {
        QTest::addColumn<std::int64_t>("durationNs");
        QTest::addColumn<double>("rate");
        QTest::addColumn<std::int64_t>("sinceShownUs");
        QTest::addColumn<std::int64_t>("expectedNs");

        // Must equal the stream time put into the frame in positionBetweenTicks().
        const std::int64_t frameStart = 2000000000;
        QTest::newRow("just shown") << kFrameNs << 1.0 << std::int64_t(0) << frameStart;
        QTest::newRow("half a frame on") << kFrameNs << 1.0 << std::int64_t(8000) << frameStart + 8000000;
        // 500 ms have passed, but the position stops at the frame's end: 2000000000 + 16666666 ns.
        QTest::newRow("standing past its frame") << kFrameNs << 1.0 << std::int64_t(500000) << frameStart + kFrameNs;
        // 30 ms is longer than a tick but within this frame's own 40 ms, so nothing is cut off.
        QTest::newRow("a 25 fps frame") << std::int64_t(40000000) << 1.0 << std::int64_t(30000) << frameStart + 30000000;
        QTest::newRow("no duration: one tick") << std::int64_t(-1) << 1.0 << std::int64_t(30000) << frameStart + kFrameNs;
        // 10 ms of clock time at rate 2 is 20 ms of stream time, still below the 40 ms limit.
        QTest::newRow("twice as fast") << std::int64_t(40000000) << 2.0 << std::int64_t(10000) << frameStart + 20000000;
        QTest::newRow("a clock behind the record") << kFrameNs << 1.0 << std::int64_t(-3000) << frameStart;
        // A rate that is NaN or negative adds nothing, so the position stays at the frame's start.
        QTest::newRow("rate not a number") << kFrameNs << std::nan("") << std::int64_t(8000) << frameStart;
        QTest::newRow("backwards") << kFrameNs << -1.0 << std::int64_t(8000) << frameStart;
    }

    void positionBetweenTicks()
    {
        QFETCH(std::int64_t, durationNs);
        QFETCH(double, rate);
        QFETCH(std::int64_t, sinceShownUs);
        QFETCH(std::int64_t, expectedNs);
        const PresentedDeckFrame frame{1, 2000000000, kShownAtUs, durationNs, rate};
        QCOMPARE(presentedStreamTimeNs(frame, kShownAtUs + sinceShownUs), expectedNs);
    }

    void noFrameHasNoPosition()
    {
        // -1 stands for no position; 0 would be a valid stream time.
        QCOMPARE(presentedStreamTimeNs(PresentedDeckFrame{}, kShownAtUs), std::int64_t(-1));
    }
};

PLOVIS_TEST_GUILESS_MAIN(PresentedDeckFrameTest)
#include "tst_presenteddeckframe.moc"
