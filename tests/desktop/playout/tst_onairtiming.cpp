// The ON AIR poll's timing rules without a widget: the poll interval, the effective end, the
// seek target, the shown position and the repeat's end crossfade.

#include "playlist/deckclipstate.h"
#include "playout/onairtiming.h"

#include "support/testmain.h"

#include <QtTest>

#include <limits>

namespace {

// Serves as a seek request far beyond any clip, to show that the target is also limited when no
// end is known.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kNone = std::numeric_limits<qint64>::min();  // row value: no Out point

// Only the In and Out points vary between rows. With kNone the Out point keeps the snapshot's own
// default, so "no Out point" is tested as an untouched field and not as a special number.
DeckClipSnapshot clip(qint64 inMs, qint64 outMs)
{
    DeckClipSnapshot snapshot;
    snapshot.id = 1;
    snapshot.filePath = QStringLiteral("clip.mp4");
    snapshot.inPointMs = inMs;
    if (outMs != kNone)
        snapshot.outPointMs = outMs;
    return snapshot;
}

} // namespace

class TestOnAirTiming : public QObject
{
    Q_OBJECT

private slots:
    // Either flag alone is enough for the short interval of 16 ms, about one frame at 60 fps; with
    // neither set the poll drops to ten times a second.
    void pollRunsAtFramePaceOnlyNearAnEndAction()
    {
        QCOMPARE(onAirPollIntervalMs(false, false), 100);
        QCOMPARE(onAirPollIntervalMs(true, false), 16);
        QCOMPARE(onAirPollIntervalMs(false, true), 16);
        QCOMPARE(onAirPollIntervalMs(true, true), 16);
    }

    void effectiveEndIsTheEarlierOfOutPointAndDuration_data()
    {
        // The rows use -1 for an unknown duration. It must not take part in a plain minimum: with
        // an Out point of 3000 that would give -1 instead of 3000.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<qint64>("outMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("no clip: the duration") << false << kNone << qint64(5000) << qint64(5000);
        QTest::newRow("no Out point") << true << kNone << qint64(5000) << qint64(5000);
        QTest::newRow("no Out point, duration unknown") << true << kNone << qint64(-1) << qint64(-1);
        QTest::newRow("Out point before the end") << true << qint64(3000) << qint64(5000) << qint64(3000);
        QTest::newRow("Out point after the end") << true << qint64(8000) << qint64(5000) << qint64(5000);
        QTest::newRow("duration unknown: the Out point") << true << qint64(3000) << qint64(-1) << qint64(3000);
    }
    void effectiveEndIsTheEarlierOfOutPointAndDuration()
    {
        QFETCH(bool, loaded);
        QFETCH(qint64, outMs);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, endMs);
        const DeckClipSnapshot snapshot = clip(0, outMs);
        QCOMPARE(effectiveClipEndMs(loaded ? &snapshot : nullptr, durationMs), endMs);
    }

    void seekTargetStaysInsideTheClipAndTheEngineRange_data()
    {
        // The In point is fixed at 1000 ms in the test body, which is why the requests 100 and -50
        // both land on 1000.
        QTest::addColumn<qint64>("requestedMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<qint64>("targetMs");
        QTest::newRow("inside") << qint64(2500) << qint64(5000) << qint64(2500);
        QTest::newRow("before the In point") << qint64(100) << qint64(5000) << qint64(1000);
        QTest::newRow("past the end") << qint64(9000) << qint64(5000) << qint64(5000);
        QTest::newRow("negative") << qint64(-50) << qint64(5000) << qint64(1000);
        // Milliseconds times 1000000 are nanoseconds, so the largest target that still fits a
        // qint64 after that conversion is 9223372036854 ms.
        QTest::newRow("end unknown: only the engine range")
            << kMax << qint64(-1) << qint64(std::numeric_limits<qint64>::max() / 1000000);
    }
    void seekTargetStaysInsideTheClipAndTheEngineRange()
    {
        QFETCH(qint64, requestedMs);
        QFETCH(qint64, endMs);
        QFETCH(qint64, targetMs);
        const DeckClipSnapshot snapshot = clip(1000, kNone);
        QCOMPARE(onAirSeekTargetMs(requestedMs, &snapshot, endMs), targetMs);
    }

    void aHeldClipShowsItsEnd()
    {
        // The hold only moves the position forward: 4200 becomes 5000, but 5600, already past the
        // end, is not pulled back.
        QCOMPARE(shownOnAirPositionMs(4200, 5000, true), qint64(5000));
        QCOMPARE(shownOnAirPositionMs(4200, 5000, false), qint64(4200));
        // Unknown positions and ends stay as they are.
        QCOMPARE(shownOnAirPositionMs(-1, 5000, true), qint64(-1));
        QCOMPARE(shownOnAirPositionMs(4200, -1, true), qint64(4200));
        QCOMPARE(shownOnAirPositionMs(5600, 5000, true), qint64(5600));
    }

    void boundedMsLetsTheLowerBoundWinAnEmptyRange()
    {
        QCOMPARE(boundedMs(50, 0, 100), qint64(50));
        QCOMPARE(boundedMs(-5, 0, 100), qint64(0));
        QCOMPARE(boundedMs(500, 0, 100), qint64(100));
        // The bounds are crossed here. Applying the upper one first gives min(50, 0) = 0 and then
        // max(0, 100) = 100; the other order would give 0. std::clamp is undefined for such a
        // range.
        QCOMPARE(boundedMs(50, 100, 0), qint64(100));
    }

    void repeatCrossfadeIsAtMostHalfAPass_data()
    {
        QTest::addColumn<qint64>("configuredMs");
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("crossfadeMs");
        QTest::newRow("configured fits") << qint64(1000) << qint64(0) << qint64(10000) << 1.0 << qint64(1000);
        QTest::newRow("half a pass") << qint64(3000) << qint64(0) << qint64(4000) << 1.0 << qint64(2000);
        // The limit is in playing time, not clip time: 4000 ms at double rate pass in 2000 ms, and
        // half of that is 1000.
        QTest::newRow("half a pass at double rate") << qint64(3000) << qint64(0) << qint64(4000) << 2.0 << qint64(1000);
        QTest::newRow("whole ms") << qint64(3000) << qint64(0) << qint64(1001) << 1.0 << qint64(500);
        // Half of 150 ms is 75 ms, under the 100 ms minimum, so the result is 0 and not a very
        // short fade.
        QTest::newRow("below 100 ms cuts") << qint64(1000) << qint64(0) << qint64(150) << 1.0 << qint64(0);
        QTest::newRow("empty pass") << qint64(1000) << qint64(5000) << qint64(5000) << 1.0 << qint64(0);
        // Rates that give no usable pass length must end in 0, since dividing by zero or NaN would
        // otherwise reach the conversion to whole milliseconds.
        QTest::newRow("zero rate") << qint64(1000) << qint64(0) << qint64(10000) << 0.0 << qint64(0);
        QTest::newRow("NaN rate") << qint64(1000) << qint64(0) << qint64(10000)
                                  << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinite rate") << qint64(1000) << qint64(0) << qint64(10000)
                                       << std::numeric_limits<double>::infinity() << qint64(0);
    }
    void repeatCrossfadeIsAtMostHalfAPass()
    {
        QFETCH(qint64, configuredMs);
        QFETCH(qint64, inMs);
        QFETCH(qint64, endMs);
        QFETCH(double, rate);
        QFETCH(qint64, crossfadeMs);
        QCOMPARE(repeatEndCrossfadeMs(configuredMs, inMs, endMs, rate), crossfadeMs);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestOnAirTiming)
#include "tst_onairtiming.moc"
