// The overlay's pixel passes: guide pixels recoloured against the picture at their own alpha,
// untouched where no guide is, and the opaque picture and shape mask of a window without a
// compositing manager.

#include "previewguides/adaptiveguides.h"

#include "support/testmain.h"

#include <QTest>

namespace {

QImage guidePixels(int width, int height, const QList<std::pair<QPoint, int>>& alphas)
{
    QImage guides(width, height, QImage::Format_ARGB32_Premultiplied);
    guides.fill(Qt::transparent);
    for (const auto& [point, alpha] : alphas)
        guides.setPixel(point, qRgba(alpha, alpha, alpha, alpha));  // premultiplied white
    return guides;
}

} // namespace

class TestAdaptiveGuides : public QObject
{
    Q_OBJECT

private slots:
    void recolour_data()
    {
        QTest::addColumn<QRgb>("beneath");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QRgb>("expected");  // premultiplied
        QTest::newRow("mid-grey below 128, full alpha: white") << qRgb(100, 100, 100) << 255 << qRgba(255, 255, 255, 255);
        QTest::newRow("mid-grey from 128: black") << qRgb(150, 150, 150) << 220 << qRgba(0, 0, 0, 220);
        QTest::newRow("dark: inverse at alpha 170") << qRgb(20, 40, 60) << 170 << qRgba(235 * 170 / 255, 215 * 170 / 255, 195 * 170 / 255, 170);
        QTest::newRow("bright: inverse") << qRgb(230, 230, 230) << 235 << qRgba(25 * 235 / 255, 25 * 235 / 255, 25 * 235 / 255, 235);
    }
    void recolour()
    {
        QFETCH(QRgb, beneath);
        QFETCH(int, alpha);
        QFETCH(QRgb, expected);
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(beneath);
        QImage guides = guidePixels(4, 3, {{QPoint(2, 1), alpha}});
        recolourAdaptiveGuides(guides, picture);
        QCOMPARE(QString::number(reinterpret_cast<const QRgb*>(guides.constScanLine(1))[2], 16),
                 QString::number(expected, 16));
        // Pixels without a guide stay transparent.
        QCOMPARE(reinterpret_cast<const QRgb*>(guides.constScanLine(0))[0], QRgb(0));
        QCOMPARE(reinterpret_cast<const QRgb*>(guides.constScanLine(1))[1], QRgb(0));
    }

    void recolourStaysInsideBothImages()
    {
        // A picture smaller than the guides: pixels beyond it keep their guide colour.
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(qRgb(100, 100, 100));
        QImage guides = guidePixels(4, 4, {{QPoint(1, 1), 255}, {QPoint(3, 3), 128}});
        recolourAdaptiveGuides(guides, picture);
        QCOMPARE(guides.pixel(1, 1), qRgba(255, 255, 255, 255));
        QCOMPARE(reinterpret_cast<const QRgb*>(guides.constScanLine(3))[3], qRgba(128, 128, 128, 128));
        // A guide image in another format is left alone.
        QImage other(2, 2, QImage::Format_RGB32);
        other.fill(qRgb(1, 2, 3));
        recolourAdaptiveGuides(other, picture);
        QCOMPARE(other.pixel(0, 0), qRgb(1, 2, 3));
    }

    void opaqueAndShape()
    {
        QImage content(6, 3, QImage::Format_ARGB32_Premultiplied);
        content.fill(Qt::transparent);
        // Thirds white at alpha 90 and a black cell at alpha 77, premultiplied.
        content.setPixel(1, 0, qRgba(90, 90, 90, 90));
        content.setPixel(2, 0, qRgba(90, 90, 90, 90));
        content.setPixel(4, 2, qRgba(0, 0, 0, 77));
        const QImage opaque = makeOpaque(content);
        QCOMPARE(opaque.pixel(1, 0), qRgb(255, 255, 255));
        QCOMPARE(opaque.pixel(4, 2), qRgb(0, 0, 0));
        QCOMPARE(qAlpha(opaque.pixel(0, 0)), 0);
        const QRegion shape = opaqueShape(opaque);
        QCOMPARE(shape, QRegion(1, 0, 2, 1) + QRegion(4, 2, 1, 1));
        QImage empty(3, 3, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        QVERIFY(opaqueShape(empty).isEmpty());
    }
};

PLOVIS_TEST_GUI_MAIN(TestAdaptiveGuides)

#include "tst_adaptiveguides.moc"
