// The guide and counter drawing as pixels: frames and their shades, the guide pens, the counter
// cells' sizes and places (one shrink, never below 7 px), empty labels, red ending-soon rows and
// the adaptive colour's bands.

#include "previewguides/previewguidedrawing.h"

#include "support/testmain.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// A new QImage holds undefined pixels, so it is cleared first. The format is not premultiplied, so
// pixel() returns the pen's colour together with its alpha.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The bounding box of the pixels whose alpha is at least minimumAlpha.
QRect paintedBounds(const QImage& image, int minimumAlpha = 1)
{
    // Uniting a null rectangle with another gives the other one, so the first hit sets the bounds,
    // and an image without hits returns a null rectangle that callers test with isNull().
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= minimumAlpha)
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

// Both corners are included: x from 52 to 55 looks at four pixels. The range has to lie inside the
// image.
int countPainted(const QImage& image, int x0, int y0, int x1, int y1)
{
    int painted = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return painted;
}

QImage shaded(const QRectF& guideRect, int mask, QSize size = QSize(160, 90))
{
    QImage image = transparentImage(size.width(), size.height());
    QPainter painter(&image);
    shadePreviewFrames(painter, guideRect, mask);
    // The painter is ended before the image is returned, as an image should not be handed on while
    // something still paints on it.
    painter.end();
    return image;
}

QImage guides(int mask, bool adaptive, double penWidth = 1)
{
    QImage image = transparentImage(160, 90);
    QPainter painter(&image);
    // The half-pixel offset puts a one-pixel line on the middle of a pixel: an edge at 0.5 covers
    // exactly pixel 0 and does not straddle two.
    drawPreviewGuides(painter, QRectF(0.5, 0.5, 159, 89), mask, adaptive, penWidth);
    painter.end();
    return image;
}

QImage counters(const QRectF& area, const QList<PreviewCounterRow>& rows, double largest, QSize size)
{
    QImage image = transparentImage(size.width(), size.height());
    QPainter painter(&image);
    drawPreviewCounters(painter, area, rows, largest);
    painter.end();
    return image;
}

// Repeats the font the layout measures values with: the system's fixed font at weight 600. If the
// drawing changes its font, this has to follow, or the width checks fail.
QFont valueFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(QFont::Weight(600));
    font.setPixelSize(pixelSize);
    return font;
}

// The label counterpart in the lighter weight 400. The caller passes the label's smaller pixel
// size.
QFont labelFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(QFont::Weight(400));
    font.setPixelSize(pixelSize);
    return font;
}

// An absolute tolerance, which also works for an expected value of 0.
bool near(double a, double b, double tolerance = 0.01) { return std::abs(a - b) <= tolerance; }

} // namespace

class TestPreviewGuideDrawing : public QObject
{
    Q_OBJECT

private slots:
    void aspectFrames_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("expected");
        // A rectangle without a positive height, or a ratio of 0, comes back unchanged, so callers
        // get no division by zero and no inverted frame.
        QTest::newRow("height 0") << QRectF(10, 10, 100, 0) << 4.0 / 3.0 << QRectF(10, 10, 100, 0);
        QTest::newRow("negative height") << QRectF(10, 10, 100, -5) << 1.0 << QRectF(10, 10, 100, -5);
        QTest::newRow("ratio 0") << QRectF(0, 0, 160, 90) << 0.0 << QRectF(0, 0, 160, 90);
        // 4:3 is narrower than 16:9, so the height stays and the width becomes 90 x 4/3 = 120,
        // centred at (160 - 120) / 2 = 20.
        QTest::newRow("4:3 on 16:9 full height") << QRectF(0, 0, 160, 90) << 4.0 / 3.0 << QRectF(20, 0, 120, 90);
        // The same rule for an upright frame: 90 x 0.5625 = 50.625 wide, starting at (160 -
        // 50.625) / 2 = 54.6875.
        QTest::newRow("9:16 on 16:9") << QRectF(0, 0, 160, 90) << 0.5625 << QRectF(54.6875, 0, 50.625, 90);
        // A ratio wider than the picture keeps the width instead: 160 / 2.39 is about 66.95 high,
        // so the top lies at about 45 - 33.47 = 11.53.
        QTest::newRow("2.39 on 16:9 full width")
            << QRectF(0, 0, 160, 90) << 2.39 << QRectF(0, 45 - 80 / 2.39, 160, 160 / 2.39);
        QTest::newRow("equal ratio keeps the width") << QRectF(5, 5, 100, 100) << 1.0 << QRectF(5, 5, 100, 100);
    }
    void aspectFrames()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, ratio);
        QFETCH(QRectF, expected);
        const QRectF frame = aspectFrameRect(rect, ratio);
        QVERIFY2(near(frame.x(), expected.x()) && near(frame.y(), expected.y()) && near(frame.width(), expected.width())
                     && near(frame.height(), expected.height()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    }

    void scaledCentred()
    {
        // 0.9 of 200x100 is 180x90; half of what is left over, 10 and 5, goes to each side.
        QCOMPARE(scaledCentredRect(QRectF(0, 0, 200, 100), 0.9), QRectF(10, 5, 180, 90));
        QCOMPARE(scaledCentredRect(QRectF(10, 20, 100, 50), 1.0), QRectF(10, 20, 100, 50));
    }

    void shadeHeightZeroIsEmpty()
    {
        // Several frame bits are set, so an empty image shows that the degenerate rectangle stops
        // the shading and not an empty mask.
        QVERIFY(paintedBounds(shaded(QRectF(10, 10, 100, 0), 15)).isNull());
        QVERIFY(paintedBounds(shaded(QRectF(10, 10, 100, -4), 15)).isNull());
    }

    // Alpha of the shade at a pixel: 70 once, about 121 where two bands overlap, 0 inside.
    void shadePixels_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        // The 4:3 frame spans x from 20 to 140, so the pixels at 5 and 150 lie in the shaded bands
        // beside it.
        QTest::newRow("4:3 left band") << int(PreviewGuideRatio4x3) << QPoint(5, 45) << 70;
        QTest::newRow("4:3 right band") << int(PreviewGuideRatio4x3) << QPoint(150, 45) << 70;
        QTest::newRow("4:3 inside") << int(PreviewGuideRatio4x3) << QPoint(80, 5) << 0;
        // One pixel inside the frame's left edge at 20 there must be no shade yet.
        QTest::newRow("4:3 inside at the edge") << int(PreviewGuideRatio4x3) << QPoint(21, 88) << 0;
        // The 2.39 frame spans y from about 11.5 to 78.5, so rows 5 and 85 are in its bands while
        // row 45 is inside.
        QTest::newRow("2.39 top band") << int(PreviewGuideRatio239x1) << QPoint(80, 5) << 70;
        QTest::newRow("2.39 bottom band") << int(PreviewGuideRatio239x1) << QPoint(80, 85) << 70;
        QTest::newRow("2.39 inside") << int(PreviewGuideRatio239x1) << QPoint(5, 45) << 0;
        // Each frame is shaded on its own, so the bands blend in the corner: 70 + 70 x (255 - 70)
        // / 255 is about 121.
        QTest::newRow("both add up in the corner") << (PreviewGuideRatio4x3 | PreviewGuideRatio239x1) << QPoint(5, 5)
                                                   << 121;
        QTest::newRow("both: band of one") << (PreviewGuideRatio4x3 | PreviewGuideRatio239x1) << QPoint(80, 5) << 70;
        QTest::newRow("guides without frames shade nothing")
            << (PreviewGuideSafeAreas | PreviewGuideThirds | PreviewGuideCenter | 128) << QPoint(5, 5) << 0;
    }
    void shadePixels()
    {
        QFETCH(int, mask);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        const QRgb rgba = shaded(QRectF(0, 0, 160, 90), mask).pixel(pixel);
        QVERIFY2(std::abs(qAlpha(rgba) - alpha) <= 2, qPrintable(QString::number(qAlpha(rgba))));
        // The shade must be pure black; just its alpha varies between the cases.
        QCOMPARE(qRed(rgba), 0);
    }

    // Pixels of the one-pixel guides: colour and alpha per guide, solid lines fully drawn, dashed
    // and dotted ones with gaps.
    void guidePixels_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<QRect>("line");   // one pixel wide, along the guide
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("gaps");
        // 4:3 frame of (0.5, 0.5, 159x89): x from 20.17 to 139.83.
        QTest::newRow("4:3 dashed") << 1 << false << QRect(20, 10, 1, 70) << QColor(43, 209, 190, 220) << true;
        QTest::newRow("4:3 adaptive") << 1 << true << QRect(20, 10, 1, 70) << QColor(255, 255, 255, 235) << true;
        // Action safe 93 %: x from 6.07; title safe 90 %: x from 8.45.
        QTest::newRow("action safe solid") << 16 << false << QRect(6, 10, 1, 70) << QColor(255, 255, 255, 150) << false;
        // The dotted title safe line shares its pen colour with the solid action safe line, so the
        // gaps are what tells the two apart.
        QTest::newRow("title safe dotted") << 16 << false << QRect(8, 10, 1, 70) << QColor(255, 255, 255, 150) << true;
        QTest::newRow("safe adaptive") << 16 << true << QRect(6, 10, 1, 70) << QColor(255, 255, 255, 220) << false;
        // Thirds at x = 53.5 and 106.5, y = 30.17 and 59.83; crossings add up, so the rows stop short.
        QTest::newRow("thirds vertical") << 32 << false << QRect(53, 0, 1, 28) << QColor(255, 255, 255, 90) << false;
        // The strip covers x from 0 to 49 and so ends before the vertical third at 53, where two
        // translucent lines would add up to a higher alpha.
        QTest::newRow("thirds horizontal") << 32 << false << QRect(0, 59, 50, 1) << QColor(255, 255, 255, 90) << false;
        QTest::newRow("thirds adaptive") << 32 << true << QRect(106, 62, 1, 28) << QColor(255, 255, 255, 170) << false;
        // Centre (80, 45), arms 0.04 x 89 = 3.56; the left arm up to the crossing.
        QTest::newRow("centre mark") << 64 << false << QRect(77, 45, 3, 1) << QColor(255, 255, 255, 150) << false;
    }
    void guidePixels()
    {
        QFETCH(int, mask);
        QFETCH(bool, adaptive);
        QFETCH(QRect, line);
        QFETCH(QColor, colour);
        QFETCH(bool, gaps);
        const QImage image = guides(mask, adaptive);
        int painted = 0;
        for (int y = line.top(); y <= line.bottom(); ++y) {
            for (int x = line.left(); x <= line.right(); ++x) {
                const QRgb rgba = image.pixel(x, y);
                if (qAlpha(rgba) == 0)
                    continue;
                ++painted;
                // The colour has to match exactly in each painted pixel, so a line smeared over
                // two columns by antialiasing would fail here.
                QCOMPARE(QColor::fromRgba(rgba), colour);
            }
        }
        // One side of the strip is 1, so the product is its length. For a 70 pixel line with gaps,
        // more than 17 and fewer than 52 pixels must be painted; the exact pattern is left open.
        const int length = line.width() * line.height();
        if (gaps)
            QVERIFY2(painted > length / 4 && painted < length * 3 / 4, qPrintable(QString::number(painted)));
        else
            QCOMPARE(painted, length);
    }

    void guideMaskSelectsOnlyItsGuides()
    {
        // The centre mark alone touches nothing but its cross.
        const QImage centre = guides(64, false);
        // The arms reach from 76.44 to 83.56 and from 41.44 to 48.56, which touches pixels 76 to
        // 83 and 41 to 48, eight each way.
        QCOMPARE(paintedBounds(centre), QRect(76, 41, 8, 8));
        // Unknown bits draw nothing.
        QVERIFY(paintedBounds(guides(128 | 256, false)).isNull());
        // A two-pixel pen widens the solid thirds line.
        const QImage wide = guides(32, false, 2);
        // Row 45 lies between the two horizontal thirds, so just the vertical line at 53.5 can
        // paint in these four pixels, and a pen of 2 must fill two of them.
        QCOMPARE(countPainted(wide, 52, 45, 55, 45), 2);
    }

    void counterLayout_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("textSize");
        // 6 % of 360 is 21.6, which lies between the lower limit of 10 and the given largest size
        // of 30.
        QTest::newRow("one row: 6 % of the height") << QRectF(0, 0, 640, 360) << 1 << 30.0 << 21.6;
        // 6 % of 100 would be 6, so the lower limit of 10 applies.
        QTest::newRow("one row: at least 10") << QRectF(0, 0, 640, 100) << 1 << 30.0 << 10.0;
        QTest::newRow("one row: at most P") << QRectF(0, 0, 1920, 1080) << 1 << 30.0 << 30.0;
        // The largest size is applied after the lower limit, so a largest size of 8 wins over 10.
        QTest::newRow("P below 10 wins") << QRectF(0, 0, 640, 100) << 1 << 8.0 << 8.0;
        // With three rows the cells need two lines, and the share of the height drops from 6 % to
        // 5 %: 18 instead of 21.6.
        QTest::newRow("three rows: 5 %") << QRectF(0, 0, 640, 360) << 3 << 30.0 << 18.0;
        QTest::newRow("two rows stay on one line") << QRectF(0, 0, 640, 360) << 2 << 30.0 << 21.6;
    }
    void counterLayout()
    {
        QFETCH(QRectF, area);
        QFETCH(int, rows);
        QFETCH(double, largest);
        QFETCH(double, textSize);
        QList<PreviewCounterRow> list;
        for (int i = 0; i < rows; ++i)
            list.append({QStringLiteral("TC"), QStringLiteral("00:00:0%1").arg(i), false});
        const PreviewCounterLayout layout = previewCounterLayout(area, list, largest);
        QVERIFY(near(layout.textSize, textSize));
        // The font sizes are cut to whole pixels while the cell sizes use the exact value: 21.6
        // gives a value font of 21 and a label font of int(11.88) = 11.
        QCOMPARE(layout.valuePixelSize, std::max(1, int(textSize)));
        QCOMPARE(layout.labelPixelSize, std::max(1, int(0.55 * textSize)));
        QCOMPARE(layout.cells.size(), rows);
        // For a text size of 21.6 in a height of 360 the cells are 29.16 high and end 7.2 above
        // the bottom edge. The margin never drops below 2.
        const double h = 1.35 * textSize;
        const double m = std::max(0.02 * area.height(), 2.0);
        for (const QRectF& cell : layout.cells)
            QVERIFY(near(cell.height(), h));
        QVERIFY(near(layout.cells.last().bottom(), area.bottom() - m));
        if (rows == 1)
            QVERIFY(near(layout.cells[0].center().x(), area.center().x()));
        if (rows == 2) {
            QVERIFY(near(layout.cells[0].top(), layout.cells[1].top()));
            // The gap between neighbouring cells scales with the text as well: 0.4 x 21.6 = 8.64.
            QVERIFY(near(layout.cells[1].left() - layout.cells[0].right(), 0.4 * textSize));
            QVERIFY(near((layout.cells[0].left() + layout.cells[1].right()) / 2, area.center().x()));
        }
        if (rows == 3) {
            // Two cells on the upper line, the third centred on the line below.
            QVERIFY(near(layout.cells[0].top(), layout.cells[1].top()));
            QVERIFY(near(layout.cells[2].top() - layout.cells[0].bottom(), 0.25 * textSize));
            QVERIFY(near(layout.cells[2].center().x(), area.center().x()));
            QVERIFY(near((layout.cells[0].left() + layout.cells[1].right()) / 2, area.center().x()));
        }
    }

    void counterCellsAsPixels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void counterCellsAsPixels()
    {
        QFETCH(int, rows);
        QList<PreviewCounterRow> list;
        for (int i = 0; i < rows; ++i)
            list.append({QStringLiteral("REMAIN"), QStringLiteral("00:00:1%1.00").arg(i), false});
        const QRectF area(0, 0, 640, 360);
        const PreviewCounterLayout layout = previewCounterLayout(area, list, 30);
        const QImage image = counters(area, list, 30, QSize(640, 360));
        // The threshold of 40 is below the fill's alpha of 77 and above faint edge pixels, so the
        // bounds follow the cells and not their antialiased rim.
        const QRect drawn = paintedBounds(image, 40);
        const QRectF expected = layout.bounds();
        // QRect::right() and bottom() name the last pixel inside, so 1 is added before comparing
        // them with the edges of a QRectF.
        QVERIFY2(std::abs(drawn.left() - expected.left()) <= 1 && std::abs(drawn.right() + 1 - expected.right()) <= 1
                     && std::abs(drawn.top() - expected.top()) <= 1
                     && std::abs(drawn.bottom() + 1 - expected.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        // Inside a cell away from the text the fill is black at alpha 77.
        const QRectF first = layout.cells[0];
        // A quarter of the text size from the left is inside the inner margin of half a text size,
        // so the sample meets the fill and no glyph.
        const QRgb fill = image.pixel(int(first.left() + 0.25 * layout.textSize), int(first.center().y()));
        QVERIFY2(std::abs(qAlpha(fill) - 77) <= 1 && qRed(fill) == 0, qPrintable(QString::number(qAlpha(fill))));
        if (rows == 3) {
            // Between the two lines nothing is drawn.
            const int gapY = int((layout.cells[0].bottom() + layout.cells[2].top()) / 2);
            QCOMPARE(countPainted(image, 0, gapY, 639, gapY), 0);
        }
    }

    void counterShrinksOnce_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("fitsAfter");
        // The row of cells may take 96 % of the width: 249.6 of 260 can be reached by shrinking,
        // 38.4 of 40 cannot with text of at least 7 pixels.
        QTest::newRow("shrinks to fit") << 260.0 << true;
        QTest::newRow("never below 7 px, drawn too wide") << 40.0 << false;
    }
    void counterShrinksOnce()
    {
        QFETCH(double, width);
        QFETCH(bool, fitsAfter);
        const QList<PreviewCounterRow> rows{{QStringLiteral("REMAIN TIMER"), QStringLiteral("00:00:04.00"), false},
                                            {QStringLiteral("TOTAL"), QStringLiteral("01:23:45.67"), false}};
        const QRectF area(0, 0, width, 360);
        const PreviewCounterLayout layout = previewCounterLayout(area, rows, 30);
        // An area 360 high would give 21.6 without shrinking, so a smaller size proves that the
        // width took effect.
        QVERIFY(layout.textSize < 21.6);
        QVERIFY(layout.textSize >= 7.0);
        const double total = layout.bounds().width();
        if (fitsAfter) {
            QVERIFY(layout.textSize > 7.0);
            // The one pass re-measures with the shrunk font: close to 96 % of the width, never far over.
            QVERIFY2(total <= 0.96 * width * 1.08, qPrintable(QString::number(total)));
        } else {
            // At the lower limit the size is exactly 7, and the cells run past the area instead of
            // getting smaller still.
            QCOMPARE(layout.textSize, 7.0);
            QVERIFY(total > 0.96 * width);
            // Centred even when too wide.
            QVERIFY(near(layout.bounds().center().x(), area.center().x()));
        }
    }

    void counterEmptyLabel()
    {
        const QRectF area(0, 0, 640, 360);
        const PreviewCounterRow labelled{QStringLiteral("TC"), QStringLiteral("00:00:01:00"), false};
        const PreviewCounterRow bare{QString(), QStringLiteral("00:00:01:00"), false};
        const PreviewCounterLayout withLabel = previewCounterLayout(area, {labelled}, 30);
        const PreviewCounterLayout without = previewCounterLayout(area, {bare}, 30);
        const double s = withLabel.textSize;
        const double labelWidth = QFontMetricsF(labelFont(withLabel.labelPixelSize)).horizontalAdvance(QStringLiteral("TC"));
        // A label costs its own width and a gap of half the text size. An empty label must remove
        // both, not leave the gap behind.
        QVERIFY(near(withLabel.cells[0].width() - without.cells[0].width(), labelWidth + 0.5 * s));
        const double valueWidth = QFontMetricsF(valueFont(without.valuePixelSize)).horizontalAdvance(bare.value);
        // The cell holds the value and an inner margin of half a text size on each side, together
        // one full text size.
        QVERIFY(near(without.cells[0].width(), valueWidth + s));

        // Only the value: bright text pixels all lie in the right part of the cell, ending at the
        // inner margin.
        const QImage image = counters(area, {bare}, 30, QSize(640, 360));
        const QRectF cell = without.cells[0];
        QRect bright;
        for (int y = int(cell.top()); y < int(cell.bottom()); ++y) {
            for (int x = int(cell.left()); x < int(cell.right()); ++x) {
                const QRgb p = image.pixel(x, y);
                // White text pixels pass both limits, while the black fill at alpha 77 passes
                // neither.
                if (qAlpha(p) > 200 && qRed(p) > 200)
                    bright = bright.united(QRect(x, y, 1, 1));
            }
        }
        QVERIFY(!bright.isNull());
        QVERIFY(bright.left() >= cell.left() + 0.5 * s - 1);
        QVERIFY(bright.right() <= cell.right() - 0.5 * s + 1);
        // The text also has to begin near the left margin, within a fifth of its width, which
        // shows that no room is kept for the missing label.
        QVERIFY(bright.left() < cell.left() + 0.5 * s + 0.2 * valueWidth);
    }

    void counterEndingSoonIsRed_data()
    {
        QTest::addColumn<bool>("endingSoon");
        QTest::newRow("normal white") << false;
        QTest::newRow("ending soon red") << true;
    }
    void counterEndingSoonIsRed()
    {
        QFETCH(bool, endingSoon);
        const QRectF area(0, 0, 640, 360);
        const QList<PreviewCounterRow> rows{{QStringLiteral("REMAIN"), QStringLiteral("00:00:04.00"), endingSoon}};
        const QImage image = counters(area, rows, 30, QSize(640, 360));
        const PreviewCounterLayout layout = previewCounterLayout(area, rows, 30);
        const QRectF cell = layout.cells[0];
        // Splitting the cell in the middle lets the test look for the colour in both halves
        // instead of accepting it in one place.
        const double split = cell.left() + cell.width() / 2;
        int redLabel = 0, redValue = 0, whiteLabel = 0, whiteValue = 0;
        for (int y = int(cell.top()); y < int(cell.bottom()); ++y) {
            for (int x = int(cell.left()); x < int(cell.right()); ++x) {
                const QRgb p = image.pixel(x, y);
                // Skips the fill and soft glyph edges, whose mixed colours would fit neither of
                // the two tests below.
                if (qAlpha(p) < 180)
                    continue;
                const bool red = qRed(p) > 200 && qGreen(p) < 130 && qBlue(p) < 130;
                const bool white = qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
                (x < split ? redLabel : redValue) += red ? 1 : 0;
                (x < split ? whiteLabel : whiteValue) += white ? 1 : 0;
            }
        }
        if (endingSoon) {
            QVERIFY(redValue > 10);
            QVERIFY(redLabel > 0);
            // An ending-soon row turns red as a whole, so no white pixel may remain in either
            // half.
            QCOMPARE(whiteValue + whiteLabel, 0);
        } else {
            QVERIFY(whiteValue > 10);
            QCOMPARE(redValue + redLabel, 0);
        }
    }

    void counterNothingForNoRows()
    {
        QVERIFY(paintedBounds(counters(QRectF(0, 0, 320, 180), {}, 30, QSize(320, 180))).isNull());
        // No rows give an empty layout and no drawing, so code that takes the first cell has to
        // check for rows beforehand.
        QVERIFY(previewCounterLayout(QRectF(0, 0, 320, 180), {}, 30).cells.isEmpty());
    }

    void adaptiveColour_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        // Grey g has luma g.
        QTest::newRow("luma 92 inverse") << qRgb(92, 92, 92) << qRgb(163, 163, 163);
        QTest::newRow("luma 93 white") << qRgb(93, 93, 93) << qRgb(255, 255, 255);
        // Inverting 127 would give 128, which nobody could tell from the picture. That is why luma
        // 93 to 163 switches to plain white or black instead.
        QTest::newRow("luma 127 white") << qRgb(127, 127, 127) << qRgb(255, 255, 255);
        QTest::newRow("luma 128 black") << qRgb(128, 128, 128) << qRgb(0, 0, 0);
        QTest::newRow("luma 163 black") << qRgb(163, 163, 163) << qRgb(0, 0, 0);
        QTest::newRow("luma 164 inverse") << qRgb(164, 164, 164) << qRgb(91, 91, 91);
        // The weighted luma is 299 x 255 / 1000, about 76, which is below the middle band, so red
        // is inverted to cyan.
        QTest::newRow("red luma 76 inverse") << qRgb(255, 0, 0) << qRgb(0, 255, 255);
        // 299*0 + 587*200 + 114*0 = 117400 -> 117: white.
        QTest::newRow("green mid band") << qRgb(0, 200, 0) << qRgb(255, 255, 255);
        // The luma is 18150 / 1000, about 18, so each channel is inverted; the input's alpha of 0
        // is not carried over to the result.
        QTest::newRow("alpha ignored, result opaque") << qRgba(10, 20, 30, 0) << qRgb(245, 235, 225);
    }
    void adaptiveColour()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        QCOMPARE(adaptiveGuideColor(pixel), expected);
    }
};

PLOVIS_TEST_GUI_MAIN(TestPreviewGuideDrawing)

#include "tst_previewguidedrawing.moc"
