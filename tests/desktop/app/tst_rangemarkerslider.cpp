// The seek bar's millisecond mapping (also for clips far longer than the int range), its marker
// state and description, and where the markers land on screen.

#include "app/widgets/rangemarkerslider.h"

#include "app/localizedtext.h"

#include "desktop/widgetsupport/taggingtranslator.h"
#include "support/testmain.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTranslator>
#include <QtTest>

#include <limits>

namespace {

// Each test drives a slider through its public setters and then checks what comes out: mapped
// values, stored markers, the accessible text, or pixels in an image. The mapping tests are table
// driven, with a data function feeding rows to the test of the same name, while the drawing tests
// go through ProbeSlider, which records paints and exposes the groove. Expected pixel positions
// come from the slider's own mapping after size and duration are set, so those calls must come
// first. Tests that grab the widget need no window; the repaint tests show one and wait for it.
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();

// Exposes the style geometry the markers are placed on and counts paints.
class ProbeSlider : public RangeMarkerSlider
{
public:
    // Asks the current style for the groove, with the option filled by the protected
    // initStyleOption, which is why a subclass is needed. The result follows the slider's size, so
    // read it after resize.
    QRect grooveRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    }
    // Also counts the paints caused by grab(), so take a baseline right before the step being
    // measured.
    int paints = 0;
    // What the paints since the last clear repainted.
    QRegion painted;

protected:
    // Records before handing on to the real painting. Paints delivered separately are united into
    // one region, so a test that wants a single step must clear the region first.
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        painted += event->region();
        RangeMarkerSlider::paintEvent(event);
    }
};

// Expected texts are built from the same message ids and arguments as the widget's description, so
// the comparisons do not depend on the wording or the language.
QString inOnly(qint64 in)
{
    return LocalizedText("range_markers.in_only").arg(in).text();
}

QString both(qint64 in, qint64 out)
{
    return LocalizedText("range_markers.both").arg(in).arg(out).text();
}

} // namespace

// Qt Test finds the private slots by name, and a slot ending in _data supplies the rows for the
// slot without that suffix. Each row runs the test again with a new slider.
class TestRangeMarkerSlider : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void valueForMs_data();
    void valueForMs();
    void msForValue_data();
    void msForValue();
    void hugeDurationRoundTrip();
    void markerState();
    void equalMarkersDoNotRepaint();
    void languageChangeUpdatesDescription();
    void markerPixels();
    void inOnlyShadesBeforeIn();
    void noInMarkerDrawsPlainBar();
    void tickMarksStillDrawn();
    void movedHandleRepaintsItsSpan_data();
    void movedHandleRepaintsItsSpan();
};

void TestRangeMarkerSlider::construction()
{
    RangeMarkerSlider slider;
    // A plain QSlider starts vertical and with a maximum of 99, so orientation and range have to
    // be set by the widget itself. Duration -1 stands for no clip and gives the empty range 0 to
    // 0.
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QCOMPARE(slider.durationMs(), qint64(-1));
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), 0);
    QVERIFY(slider.hasTracking());
    QCOMPARE(slider.minimumHeight(), 22);
    QVERIFY(!slider.inMarkerMs());
    QCOMPARE(slider.accessibleDescription(), qtTrId("range_markers.none"));
    QCOMPARE(slider.positionMs(), qint64(0));
}

void TestRangeMarkerSlider::valueForMs_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    QTest::newRow("no clip") << qint64(-1) << qint64(500) << 0 << 0;
    QTest::newRow("zero duration") << qint64(0) << qint64(500) << 0 << 0;
    QTest::newRow("negative duration") << qint64(-20) << qint64(-5) << 0 << 0;
    QTest::newRow("one to one") << qint64(10000) << qint64(1234) << 10000 << 1234;
    QTest::newRow("clamped low") << qint64(10000) << qint64(-50) << 10000 << 0;
    QTest::newRow("clamped high") << qint64(10000) << qint64(99999) << 10000 << 10000;
    // The last duration that still maps one millisecond to one slider step; above it the range
    // stays at the int maximum and values are scaled.
    QTest::newRow("int max one to one") << qint64(kIntMax) << qint64(kIntMax) << kIntMax << kIntMax;
    // Scaled values round down: half of 2147483647 is 1073741823.5, so the expected value is
    // 1073741823.
    QTest::newRow("3e9 middle") << qint64(3000000000) << qint64(1500000000) << kIntMax << 1073741823;
    QTest::newRow("3e9 end") << qint64(3000000000) << qint64(3000000000) << kIntMax << kIntMax;
    QTest::newRow("3e9 past end") << qint64(3000000000) << kInt64Max << kIntMax << kIntMax;
    // Here a plain 64-bit product of milliseconds and slider maximum would overflow, while at
    // 3000000000 ms it still fits (about 6.4e18 against 9.2e18). These rows cover the range where
    // the order and width of the arithmetic matter.
    QTest::newRow("int64 end") << kInt64Max << kInt64Max << kIntMax << kIntMax;
    QTest::newRow("int64 middle") << kInt64Max << kInt64Max / 2 << kIntMax << 1073741823;
    QTest::newRow("int64 start") << kInt64Max << qint64(0) << kIntMax << 0;
    QTest::newRow("int64 negative") << kInt64Max << std::numeric_limits<qint64>::min() << kIntMax << 0;
}

void TestRangeMarkerSlider::valueForMs()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, ms);
    QFETCH(int, maximum);
    QFETCH(int, value);

    RangeMarkerSlider slider;
    slider.setDurationMs(duration);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.maximum(), maximum);
    QCOMPARE(slider.sliderValueForMs(ms), value);
    // The setter must land on the same value as the direct conversion, including for times outside
    // the clip.
    slider.setPositionMs(ms);
    QCOMPARE(slider.value(), value);
}

void TestRangeMarkerSlider::msForValue_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint64>("ms");

    QTest::newRow("no clip") << qint64(-1) << 7 << qint64(0);
    QTest::newRow("zero duration") << qint64(0) << 7 << qint64(0);
    QTest::newRow("one to one") << qint64(10000) << 4321 << qint64(4321);
    // A value past the maximum counts as the maximum: 2147483647 on a 10000 ms clip gives 10000.
    QTest::newRow("clamped") << qint64(10000) << kIntMax << qint64(10000);
    QTest::newRow("3e9 end") << qint64(3000000000) << kIntMax << qint64(3000000000);
    QTest::newRow("3e9 start") << qint64(3000000000) << 0 << qint64(0);
    QTest::newRow("3e9 below start") << qint64(3000000000) << -5 << qint64(0);
    // The top value must return the exact duration, with no millisecond lost to rounding, or the
    // end of a long clip could not be reached.
    QTest::newRow("int64 end") << kInt64Max << kIntMax << kInt64Max;
    QTest::newRow("int64 start") << kInt64Max << 0 << qint64(0);
}

void TestRangeMarkerSlider::msForValue()
{
    QFETCH(qint64, duration);
    QFETCH(int, value);
    QFETCH(qint64, ms);

    RangeMarkerSlider slider;
    slider.setDurationMs(duration);
    QCOMPARE(slider.msForSliderValue(value), ms);
    // setValue clamps to the range on its own, so 7 on a bar without a clip becomes 0 and the
    // position reads 0.
    slider.setValue(value);
    QCOMPARE(slider.positionMs(), ms);
}

void TestRangeMarkerSlider::hugeDurationRoundTrip()
{
    for (const qint64 duration : {qint64(3000000000), kInt64Max, kInt64Max - 1}) {
        RangeMarkerSlider slider;
        slider.setDurationMs(duration);
        qint64 previous = -1;
        for (const int value : {1, 2, 1000, 1073741823, 1073741824, kIntMax - 1, kIntMax}) {
            const qint64 ms = slider.msForSliderValue(value);
            QVERIFY2(ms >= 0 && ms <= duration, qPrintable(QString::number(ms)));
            // For these durations one slider step is worth more than a millisecond (about 1.397 at
            // 3000000000 ms), so even the neighbours 1073741823 and 1073741824 must give different
            // times.
            QVERIFY(ms > previous);
            previous = ms;
            const int back = slider.sliderValueForMs(ms);
            // One step may be lost on the way back. With 3000000000 ms, value 1 stands for 1.397
            // ms and is held as 1 ms; that maps to 0.716, which rounds down to 0, one below the
            // start value. Larger losses or any gain fail.
            QVERIFY2(back == value || back == value - 1, qPrintable(QString::number(back)));
        }
    }
}

void TestRangeMarkerSlider::markerState()
{
    RangeMarkerSlider slider;
    slider.setDurationMs(10000);

    // A negative In is stored as 0, and leaving out the second argument means no Out marker.
    slider.setRangeMarkers(-300);
    QCOMPARE(slider.inMarkerMs(), std::optional<qint64>(0));
    QVERIFY(!slider.outMarkerMs());
    QCOMPARE(slider.accessibleDescription(), inOnly(0));

    slider.setRangeMarkers(1500, qint64(-1));
    QCOMPARE(slider.outMarkerMs(), std::optional<qint64>(0));
    slider.setRangeMarkers(1500, qint64(20000)); // beyond the duration: kept, clamped only on screen
    QCOMPARE(slider.outMarkerMs(), std::optional<qint64>(20000));
    QCOMPARE(slider.accessibleDescription(), both(1500, 20000));

    // ShowTime markers, unlike In and Out, keep a negative time as given, and they leave the
    // description alone.
    slider.setShowTimeMarkers(qint64(-10), std::nullopt);
    QCOMPARE(slider.showTimeStartMs(), std::optional<qint64>(-10));
    QCOMPARE(slider.accessibleDescription(), both(1500, 20000));

    slider.clearRangeMarkers();
    QVERIFY(!slider.inMarkerMs());
    QVERIFY(!slider.outMarkerMs());
    QVERIFY(!slider.showTimeStartMs());
    QVERIFY(!slider.showTimeEndMs());
    QCOMPARE(slider.accessibleDescription(), qtTrId("range_markers.none"));
}

void TestRangeMarkerSlider::equalMarkersDoNotRepaint()
{
    ProbeSlider slider;
    slider.resize(300, 30);
    slider.setDurationMs(10000);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));

    slider.setRangeMarkers(1000, qint64(5000));
    QTRY_VERIFY(slider.paints > 0);
    // The exposure may already have counted a paint, so the wait above can pass before the marker
    // update is drawn. Draining the events here keeps that paint out of the baseline.
    QCoreApplication::processEvents();
    const int painted = slider.paints;

    slider.setRangeMarkers(1000, qint64(5000));
    slider.setShowTimeMarkers(std::nullopt, std::nullopt);
    QCoreApplication::processEvents();
    // Gives a late update time to arrive; without the wait an unwanted repaint could slip past the
    // comparison.
    QTest::qWait(50);
    QCOMPARE(slider.paints, painted);

    // Dropping only Out is a real change and must paint, which shows that the unchanged count
    // above was not due to a window that had stopped painting.
    slider.setRangeMarkers(1000, std::nullopt);
    QTRY_VERIFY(slider.paints > painted);
}

void TestRangeMarkerSlider::languageChangeUpdatesDescription()
{
    RangeMarkerSlider slider;
    slider.setDurationMs(10000);
    slider.setRangeMarkers(250, qint64(750));
    const QString before = slider.accessibleDescription();

    plovis::test::TaggingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The change reaches the widget through the event loop, hence the retrying comparison. The
    // text must be built again from the stored 250 and 750, not just kept from before.
    QTRY_COMPARE(slider.accessibleDescription(), QStringLiteral("T[range_markers.both] 250 750"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(slider.accessibleDescription(), before);
}

void TestRangeMarkerSlider::markerPixels()
{
    ProbeSlider slider;
    slider.resize(400, 40);
    slider.setDurationMs(10000);
    // Keeps the handle at the left end, away from the pixels sampled below.
    slider.setPositionMs(0);
    slider.setRangeMarkers(2000, qint64(8000));
    slider.setShowTimeMarkers(qint64(5000), qint64(9000));
    const QImage image = slider.grab().toImage();

    const int left = slider.xForSliderValue(0);
    const int right = slider.xForSliderValue(10000);
    const int inX = slider.xForSliderValue(2000);
    const int outX = slider.xForSliderValue(8000);
    const int showX = slider.xForSliderValue(5000);
    const int showEndX = slider.xForSliderValue(9000);
    const int centreY = slider.grooveRect().center().y();
    // The midpoints sampled below are only meaningful if the marks are in this order and do not
    // coincide.
    QVERIFY(left < inX && inX < showX && showX < outX && outX < showEndX && showEndX < right);

    const QColor band(QStringLiteral("#44494b"));
    // Inactive band: before In and after Out, 4 px tall around the groove's centre line.
    QCOMPARE(image.pixelColor((left + inX) / 2, centreY), band);
    // With the centre at row 20 the band fills rows 18 to 21, so row 17 must show something else.
    QCOMPARE(image.pixelColor((left + inX) / 2, centreY - 2), band);
    QCOMPARE(image.pixelColor((left + inX) / 2, centreY + 1), band);
    QCOMPARE(image.pixelColor(inX - 1, centreY), band);
    QCOMPARE(image.pixelColor(outX + 1, centreY), band);
    QCOMPARE(image.pixelColor(right, centreY), band);
    QVERIFY(image.pixelColor((inX + showX) / 2, centreY) != band);
    QVERIFY(image.pixelColor(right + 1, centreY) != band);
    QVERIFY(image.pixelColor((left + inX) / 2, centreY - 3) != band);

    // In triangle hangs from the top edge, Out triangle stands on the bottom edge.
    QCOMPARE(image.pixelColor(inX, 3), QColor(QStringLiteral("#66d19e")));
    // Row 36 of 40 mirrors row 3 at the top, as both lie three rows in from their edge.
    QCOMPARE(image.pixelColor(outX, slider.height() - 4), QColor(QStringLiteral("#f2a65a")));
    QCOMPARE(image.pixelColor(inX - 5, 1), QColor(QStringLiteral("#101112")));
    QVERIFY(image.pixelColor(inX, slider.height() - 4) != QColor(QStringLiteral("#f2a65a")));

    // ShowTime bars: 2 px wide from x - 1, 2 px from the top and bottom.
    const QColor bar(QStringLiteral("#FFB020"));
    // The second bar, at 9000 ms, stands inside the shaded part after Out, so this also checks
    // that bars are drawn over the band. At x = 200 a bar covers columns 199 and 200, and at
    // height 40 rows 2 to 37.
    for (const int x : {showX, showEndX}) {
        QCOMPARE(image.pixelColor(x - 1, slider.height() / 2), bar);
        QCOMPARE(image.pixelColor(x, slider.height() / 2), bar);
        QCOMPARE(image.pixelColor(x, 2), bar);
        QCOMPARE(image.pixelColor(x, slider.height() - 3), bar);
        QVERIFY(image.pixelColor(x + 1, slider.height() / 2) != bar);
        QVERIFY(image.pixelColor(x, 1) != bar);
        QVERIFY(image.pixelColor(x, slider.height() - 2) != bar);
    }
}

void TestRangeMarkerSlider::inOnlyShadesBeforeIn()
{
    ProbeSlider slider;
    slider.resize(400, 40);
    slider.setDurationMs(10000);
    slider.setRangeMarkers(5000);
    QCOMPARE(slider.accessibleDescription(), inOnly(5000));
    const QImage image = slider.grab().toImage();

    const int left = slider.xForSliderValue(0);
    const int right = slider.xForSliderValue(10000);
    const int inX = slider.xForSliderValue(5000);
    const int centreY = slider.grooveRect().center().y();
    const QColor band(QStringLiteral("#44494b"));
    QCOMPARE(image.pixelColor((left + inX) / 2, centreY), band);
    // Without Out, nothing after In may be shaded.
    QVERIFY(image.pixelColor((inX + right) / 2, centreY) != band);
    QCOMPARE(image.pixelColor(inX, 3), QColor(QStringLiteral("#66d19e")));
    // Scans the whole row where an Out triangle would show, since there is no Out position to
    // sample.
    for (int x = inX + 10; x < right; ++x)
        QVERIFY(image.pixelColor(x, slider.height() - 4) != QColor(QStringLiteral("#f2a65a")));
}

void TestRangeMarkerSlider::noInMarkerDrawsPlainBar()
{
    ProbeSlider plain;
    plain.resize(400, 40);
    plain.setDurationMs(10000);
    const QImage reference = plain.grab().toImage();

    ProbeSlider withShowTime;
    withShowTime.resize(400, 40);
    withShowTime.setDurationMs(10000);
    withShowTime.setShowTimeMarkers(qint64(2000), qint64(6000));
    // ShowTime markers alone draw nothing: without In the whole image must match. Size and
    // duration are equal, so markers are the only possible difference.
    QCOMPARE(withShowTime.grab().toImage(), reference);

    // Markers on a bar without range are not drawn either.
    ProbeSlider noRange;
    noRange.resize(400, 40);
    const QImage empty = noRange.grab().toImage();
    // 0 ms is a valid position even here, so it is the empty range that keeps the markers from
    // being drawn.
    noRange.setRangeMarkers(0, qint64(0));
    QCOMPARE(noRange.grab().toImage(), empty);
}

void TestRangeMarkerSlider::tickMarksStillDrawn()
{
    ProbeSlider slider;
    slider.resize(400, 40);
    slider.setDurationMs(10000);
    // Set before the first image so that the tick position is the only change between the two.
    slider.setTickInterval(1000);
    const QImage without = slider.grab().toImage();
    slider.setTickPosition(QSlider::TicksBelow);
    QVERIFY(slider.grab().toImage() != without);
}

// The two functions defined below can follow this line because the class already declares them.
PLOVIS_TEST_MAIN(TestRangeMarkerSlider)
#include "tst_rangemarkerslider.moc"

void TestRangeMarkerSlider::movedHandleRepaintsItsSpan_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("style") << QString();
    // The played band and the handle as the controller skin draws the ON AIR bar.
    QTest::newRow("style sheet") << QStringLiteral(
        "QSlider::groove:horizontal { height: 6px; background-color: #363A43; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background-color: #F28B82; border-radius: 2px; }"
        "QSlider::add-page:horizontal { background-color: #363A43; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 16px; margin: -5px 0px -5px 0px; border: 2px solid #1C1F24;"
        " border-radius: 8px; background-color: #F28B82; }");
}

// The ON AIR poll gives the same duration and moves the handle a pixel or two at a time: only
// the span between the painted and the new handle is painted again, and what the window shows
// then is the whole bar painted afresh.
void TestRangeMarkerSlider::movedHandleRepaintsItsSpan()
{
    QFETCH(QString, styleSheet);
    ProbeSlider slider;
    slider.setStyleSheet(styleSheet);
    slider.resize(600, 30);
    slider.setDurationMs(60000);
    slider.setRangeMarkers(3000, qint64(50000));
    slider.setPositionMs(10000);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QTRY_VERIFY(slider.paints > 0);
    QCoreApplication::processEvents();

    QRegion moved;
    for (int step = 1; step <= 20; ++step) {
        // Drops the full first paint and earlier steps, so the width check sees one step only.
        slider.painted = QRegion();
        // As the poll does: the same duration, then the new position.
        slider.setDurationMs(60000);
        // 170 ms on a 60000 ms bar of 600 px is under two pixels. The limit is 75 px, so a full
        // repaint, for instance from setting the same duration again, fails.
        slider.setPositionMs(10000 + step * 170);
        QCoreApplication::processEvents();
        moved += slider.painted;
        // A step may bring no paint, which is allowed; the check after the loop demands that some
        // step painted.
        if (!slider.painted.isEmpty())
            QVERIFY2(slider.painted.boundingRect().width() < slider.width() / 8,
                     qPrintable(QStringLiteral("step %1 repainted %2 px").arg(step).arg(slider.painted.boundingRect().width())));
    }
    QVERIFY(!moved.isEmpty());
    // The In marker lies outside every span: never painted again.
    QVERIFY(!moved.contains(QPoint(slider.xForSliderValue(3000), 3)));

    // Reads the pixels from the screen. grab() would render the widget anew and hide any stale
    // ones left by a partial repaint. RGB32 leaves alpha out of the comparison.
    const auto shown = [&slider] {
        return slider.screen()->grabWindow(slider.windowHandle()->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage afterMoves = shown();
    // Paints the whole bar at once, so the image of the partial repaints has to be taken before
    // it.
    slider.repaint();
    QCOMPARE(afterMoves, shown());
}
