// The row painting primitives: the LOADING panel and its repaint request, status text, mode
// chips, badges and the small pixmaps.

#include "playlistview/widgets/rowpainting.h"

#include "app/widgets/uimetrics.h"
#include "delegatetestsupport.h"
#include "support/testmain.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace playlist_view;

namespace {

const QColor kSegment(0x3F, 0xB5, 0xFF);

int countColour(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x10, 0x10, 0x10));
    return image;
}

} // namespace

class TestRowPainting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::useStablePaintingSetup(); }
    void init() { setUiScale(1.0); }

    void loadingPaintRaisesTheRepaintRequestOnce()
    {
        takeRepaintRequest();
        QVERIFY(!takeRepaintRequest());
        QImage image = blank(120, 68);
        QPainter painter(&image);
        paintLoadingOverlay(&painter, image.rect(), QFont());
        QVERIFY(takeRepaintRequest());
        QVERIFY(!takeRepaintRequest());
        paintLoadingOverlayAt(&painter, image.rect(), QFont(), 0);
        QVERIFY(repaintRequestFlag());
        QVERIFY(takeRepaintRequest());
        QVERIFY(!takeRepaintRequest());
    }

    void loadingSegmentCrossesTheTrack_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }

    void loadingSegmentCrossesTheTrack()
    {
        QFETCH(double, scale);
        setUiScale(scale);
        const QRect cell(10, 10, uiScaled(120), uiScaled(68));
        const QRect track = loadingTrackRect(cell);
        QCOMPARE(track.left(), cell.left() + uiScaled(6));
        QCOMPARE(track.width(), cell.width() - uiScaled(12));
        const QRect atStart = loadingSegmentRect(track, 0);
        QCOMPARE(atStart.right() + 1, track.left());
        QVERIFY(atStart.intersected(track).isEmpty());
        const QRect atEnd = loadingSegmentRect(track, 1199);
        QVERIFY(atEnd.intersects(track));
        QVERIFY(atEnd.left() >= track.right() - 1);
        QCOMPARE(loadingSegmentRect(track, 1200), atStart);
        QCOMPARE(loadingSegmentRect(track, 1200 * 1000 + 600), loadingSegmentRect(track, 600));

        QImage image = blank(cell.right() + 10, cell.bottom() + 10);
        QPainter painter(&image);
        paintLoadingOverlayAt(&painter, cell, QFont(), 0);
        painter.end();
        QCOMPARE(countColour(image, kSegment), 0);
        QPainter again(&image);
        paintLoadingOverlayAt(&again, cell, QFont(), 600);
        again.end();
        QVERIFY(countColour(image, kSegment) > 0);
        QCOMPARE(image.pixelColor(cell.topLeft()), QColor(0x13, 0x20, 0x2C));
    }

    void narrowTracks()
    {
        const QRect narrowTrack(0, 0, 20, 3);
        QCOMPARE(loadingSegmentRect(narrowTrack, 0).width(), uiScaled(10));
        QCOMPARE(loadingTrackRect(QRect(0, 0, 8, 40)).width(), 1);
    }

    void emptyStatusTextLeavesThePainterAlone()
    {
        QImage image = blank(100, 20);
        const QImage before = image;
        QPainter painter(&image);
        const QPen pen(Qt::green);
        painter.setPen(pen);
        paintStatusText(&painter, image.rect(), QFont(), ItemStatusDisplay{});
        QCOMPARE(painter.pen(), pen);
        painter.end();
        QCOMPARE(image, before);
        QCOMPARE(statusTextWidth(QFont(), QString()), 0);
        QVERIFY(statusTextWidth(QFont(), QStringLiteral("ON AIR")) > 0);
    }

    void modeChips()
    {
        const QRect chip(0, 0, 28, 30);
        const QColor fill(0x22, 0x2B, 0x36);
        const QColor startAccent(0x7F, 0xD8, 0x8A);
        const QColor endAccent(0xE8, 0xA9, 0x3A);
        const auto paintChip = [&](bool start, int mode) {
            QImage image = blank(chip.width(), chip.height());
            QPainter painter(&image);
            paintModeChip(&painter, chip, start, mode);
            return image;
        };
        // Glyph area centre of an end chip: the strip is on the right.
        const int strip = uiScaled(3);
        const QPoint endCentre((chip.width() - strip) / 2, chip.height() / 2);
        const QImage unknownEnd = paintChip(false, 9);
        QCOMPARE(unknownEnd.pixelColor(endCentre), fill);
        QCOMPARE(unknownEnd.pixelColor(chip.right(), chip.height() / 2), endAccent);
        QCOMPARE(paintChip(false, -1), unknownEnd);
        QCOMPARE(paintChip(false, 0).pixelColor(endCentre), endAccent);  // the stop square

        // A start chip with mode 0 shows the pause glyph: two bars with a gap in the middle.
        const double cx = strip + (chip.width() - strip) / 2.0;
        const double s = 0.24 * std::min(chip.width() - strip, chip.height());
        const QImage pause = paintChip(true, 0);
        QCOMPARE(pause.pixelColor(int(cx - 0.6 * s), chip.height() / 2), startAccent);
        QCOMPARE(pause.pixelColor(int(cx), chip.height() / 2), fill);
        QCOMPARE(pause.pixelColor(0, chip.height() / 2), startAccent);
        QVERIFY(paintChip(true, 1) != pause);
        QCOMPARE(paintChip(true, 7), pause);
    }

    // The first badge that does not fit under the thumbnail moves on; one that does not fit
    // there either is dropped, and a later shorter one is still tried at the same place.
    void rowBadgesFlowAndSkip()
    {
        QImage image = blank(400, 40);
        QPainter painter(&image);
        RowBadgeContext context{&painter, QFont(), 9, 8, 5, 0, false, QRect(0, 0, 60, 20), 100, QRect(100, 0, 80, 20), 0, 14};
        const QFontMetrics metrics([] {
            QFont f;
            f.setBold(true);
            f.setPixelSize(9);
            return f;
        }());
        QVERIFY(paintRowBadge(context, true, QStringLiteral("ON"), Qt::red, 1.0));
        QCOMPARE(context.x, 8 + metrics.horizontalAdvance(QStringLiteral("ON")) - 1 + 5);
        QVERIFY(!context.moved);
        QVERIFY(!paintRowBadge(context, true, QStringLiteral("A VERY LONG BADGE TEXT"), Qt::red, 1.0));
        QVERIFY(context.moved);
        QCOMPARE(context.x, 100);
        QVERIFY(paintRowBadge(context, true, QStringLiteral("EDIT"), Qt::green, 0.0));
        QCOMPARE(context.x, 100 + 8 + metrics.horizontalAdvance(QStringLiteral("EDIT")) - 1 + 5);
        const int x = context.x;
        QVERIFY(!paintRowBadge(context, false, QStringLiteral("DSK"), Qt::blue, 1.0));
        QCOMPARE(context.x, x);
    }

    void tileBadgesStackEvenWhenInvisible()
    {
        QImage image = blank(200, 200);
        QPainter painter(&image);
        TileBadgeContext context{&painter, QFont(), QRect(0, 0, 150, 100), 3};
        paintTileBadge(context, true, QStringLiteral("ON AIR"), Qt::red, 0.0);
        QCOMPARE(context.y, 3 + uiScaled(15) - 1 + uiScaled(3));
        const int y = context.y;
        paintTileBadge(context, false, QStringLiteral("DSK"), Qt::blue, 1.0);
        QCOMPARE(context.y, y);
    }

    void statusIcons()
    {
        const QIcon& none = statusIcon(0);
        QVERIFY(!none.isNull());
        const QImage empty = none.pixmap(12, 12).toImage();
        QCOMPARE(empty.size(), QSize(12, 12));

        bool anyVisible = false;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                anyVisible = anyVisible || qAlpha(empty.pixel(x, y)) != 0;
        QVERIFY(!anyVisible);
        QCOMPARE(&statusIcon(4), &statusIcon(4));
        QCOMPARE(statusIcon(4).pixmap(12, 12).toImage().pixelColor(6, 6), QColor(0xd6, 0x2f, 0x3a));
        QCOMPARE(statusIcon(1).pixmap(12, 12).toImage().pixelColor(6, 6), QColor(0x65, 0xa7, 0xd8));
        QCOMPARE(qAlpha(statusIcon(2).pixmap(12, 12).toImage().pixel(6, 6)), 0);  // a ring
    }

    void iconsFollowTheScale()
    {
        setUiScale(2.0);
        QCOMPARE(viewModeIcon(true).availableSizes().value(0), QSize(32, 32));
        QCOMPARE(itemColorIcon(1).availableSizes().value(0), QSize(28, 28));
        const QImage red = itemColorIcon(1).pixmap(28, 28).toImage();
        QCOMPARE(red.pixelColor(14, 14), QColor(255, 120, 120));
        const QImage none = itemColorIcon(0).pixmap(28, 28).toImage();
        QCOMPARE(none.pixelColor(20, 8), QColor(0x2b, 0x30, 0x33));
        PlaylistItem item;
        item.mediaType = PlaylistMediaType::Audio;
        QCOMPARE(generatingThumbnailPixmap(item).size(), QSize(240, 136));
    }
};

PLOVIS_TEST_MAIN(TestRowPainting)
#include "tst_rowpainting.moc"
