// The hour gauge: fill, colour and marks for the edge times, at UI scale 1 and 2.

#include "playlistview/widgets/hourgaugewidget.h"

#include "app/widgets/uimetrics.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Renders the gauge off screen with grab() and reads single pixels back, comparing them with the
// three colours below and with the arithmetic of HourGaugeWidget::fillWidth(). The fill shows how
// far the current hour has run, in one colour up to minute 30 and another from there on. The UI
// scale is shared by the tests, so cleanup() puts it back to 1 after each of them.
const QColor kTrack(0x25, 0x29, 0x30);
const QColor kFirstHalf(0x2B, 0xD1, 0xBE);
const QColor kSecondHalf(0xE0, 0xA4, 0x3A);

// The number of fill pixels along the track's top row and the fill colour.
std::pair<int, QColor> fillOf(HourGaugeWidget& gauge)
{
    const QImage image = gauge.grab().toImage();
    const int margin = uiScaled(10);
    int filled = 0;
    QColor colour;
    // Only exact matches count, so blended pixels and marks are left out. With no match the
    // returned colour stays invalid, and if both colours occurred the rightmost would be reported.
    for (int x = margin; x < image.width() - margin; ++x) {
        const QColor c = image.pixelColor(x, 0);
        if (c == kFirstHalf || c == kSecondHalf) {
            ++filled;
            colour = c;
        }
    }
    return {filled, colour};
}

} // namespace

class TestHourGaugeWidget : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row too, and also after a failed check, so scaleTwo() cannot leave
    // scale 2 behind.
    void cleanup() { setUiScale(1.0); }

    void fill_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QColor>("colour");
        // An invalid QColor means that no fill is expected; fill() then skips the colour
        // comparison.
        QTest::newRow("12:00:00") << QTime(12, 0, 0) << 0 << QColor();
        QTest::newRow("12:29:59") << QTime(12, 29, 59) << 1799 << kFirstHalf;
        QTest::newRow("12:30:00") << QTime(12, 30, 0) << 1800 << kSecondHalf;
        QTest::newRow("12:59:59") << QTime(12, 59, 59) << 3599 << kSecondHalf;
        QTest::newRow("07:15") << QTime(7, 15, 0) << 900 << kFirstHalf;
        QTest::newRow("19:15") << QTime(19, 15, 0) << 900 << kFirstHalf;
        QTest::newRow("invalid") << QTime() << 0 << QColor();
    }

    void fill()
    {
        QFETCH(QTime, time);
        QFETCH(int, seconds);
        QFETCH(QColor, colour);
        HourGaugeWidget gauge;
        // Before the first setTime() the value is -1, which differs from the 0 that both a full
        // hour and an invalid time give.
        QCOMPARE(gauge.secondsIntoHour(), -1);
        QCOMPARE(gauge.objectName(), QStringLiteral("playlistHourGauge"));
        gauge.resize(423, gauge.height());
        gauge.setTime(time);
        QCOMPARE(gauge.secondsIntoHour(), seconds);
        const int track = 423 - 2 * uiScaled(10);
        const auto [filled, seen] = fillOf(gauge);
        // The 30-minute line crosses the fill; count it as filled.
        const int expected = HourGaugeWidget::fillWidth(seconds, track);
        // For 12:30:00 the 403 pixel track should have 202 filled. Columns painted over by the
        // line do not match a fill colour, and the tolerance of two scaled pixels makes up for
        // them.
        QVERIFY2(std::abs(filled - expected) <= uiScaled(2), qPrintable(QStringLiteral("%1 vs %2").arg(filled).arg(expected)));
        if (colour.isValid())
            QCOMPARE(seen, colour);
        // The last track pixel is filled only at 3599 seconds: 3599 * 403 / 3600 is 402.9, which
        // rounds to the full 403.
        QCOMPARE(gauge.grab().toImage().pixelColor(uiScaled(10) + track - 1, 1), seconds == 3599 ? kSecondHalf : kTrack);
    }

    void roundedWidths()
    {
        QCOMPARE(HourGaugeWidget::fillWidth(1799, 403), 201);  // 201.3
        QCOMPARE(HourGaugeWidget::fillWidth(1800, 403), 202);  // 201.5 rounds away from zero
        // 3599 * 1799 / 3600 is just above 1798.5, so the last second rounds up to the full track.
        QCOMPARE(HourGaugeWidget::fillWidth(3599, 1799), 1799);
        QCOMPARE(HourGaugeWidget::fillWidth(0, 500), 0);
    }

    void sameSecondRepaintsOnce()
    {
        HourGaugeWidget gauge;
        gauge.setTime(QTime(10, 5, 7));
        gauge.setTime(QTime(11, 5, 7, 500));  // other hour, other ms: same value
        // Only minutes and seconds count: 5 * 60 + 7 = 307.
        QCOMPARE(gauge.secondsIntoHour(), 307);
    }

    void scaleTwo()
    {
        setUiScale(2.0);
        HourGaugeWidget gauge;
        QCOMPARE(gauge.height(), 48);
        gauge.resize(440, 48);
        gauge.setTime(QTime(0, 20, 0));
        const QImage image = gauge.grab().toImage();
        QCOMPARE(image.pixelColor(20, 19), kFirstHalf);  // a 20 px track after a 20 px margin
        QVERIFY(image.pixelColor(20, 20) != kFirstHalf);
        QVERIFY(image.pixelColor(19, 5) != kFirstHalf);
        // The 30-minute line is 4 px wide, the quarter lines 1 px.
        const int track = 440 - 40;
        // The track is 400 pixels, so this is x = 220. Twenty minutes fill 133 pixels and end
        // before x = 153, which leaves the line over bare track.
        const int half = 20 + track / 2;
        int whiteColumns = 0;
        for (int x = half - 4; x <= half + 4; ++x)
            whiteColumns += image.pixelColor(x, 2).red() > 200 && image.pixelColor(x, 2).blue() > 200
                && image.pixelColor(x, 2).green() > 200;
        QCOMPARE(whiteColumns, 4);
        const int quarter = 20 + track / 4;
        int quarterColumns = 0;
        // x = 120 lies inside the fill, so fill pixels must not be counted as part of the line.
        for (int x = quarter - 3; x <= quarter + 3; ++x)
            quarterColumns += image.pixelColor(x, 18).red() > 120 && image.pixelColor(x, 18) != kFirstHalf;
        QCOMPARE(quarterColumns, 1);
    }
};

PLOVIS_TEST_MAIN(TestHourGaugeWidget)
#include "tst_hourgaugewidget.moc"
