// The kept picture of a row: drawn from its pieces it gives exactly the pixels of the picture,
// its pieces stay below the raster engine's threading height, and long lines of one colour cost
// no pixels.

#include "playlistview/widgets/keptpicture.h"

#include "support/testmain.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QTest>

using namespace playlist_view;

namespace {

// Every pixel premultiplied and drawn from the generator: destinations of every alpha.
QImage noise(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = int(random.bounded(256));
            line[x] = qRgba(int(random.bounded(alpha + 1)), int(random.bounded(alpha + 1)),
                            int(random.bounded(alpha + 1)), alpha);
        }
    }
    return image;
}

// What a list row's picture holds: a translucent tint inside a transparent border, a stripe, an
// opaque block, text and an antialiased frame, a band of lines of different colours.
QImage rowLike(const QSize& deviceSize, qreal ratio)
{
    QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(deviceSize) / ratio);
    painter.fillRect(area.adjusted(4, 4, -4, -4), QColor(120, 40, 40, 60));
    painter.fillRect(QRectF(area.left() + 5, area.top() + 5, 3, area.height() - 10), QColor(0xed, 0x55, 0x5c, 166));
    painter.fillRect(QRectF(area.left() + 12, area.top() + 12, 120, 68), QColor(40, 90, 160));
    for (int line = 0; line < 6; ++line)
        painter.fillRect(QRectF(area.left() + 4, area.bottom() - 14 + line, area.width() - 8, 1),
                         QColor(20 * line, 200, 255 - 30 * line, 40 + 30 * line));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x2B, 0xD1, 0xBE), 2));
    painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0xe6, 0xe9, 0xec));
    painter.drawText(QPointF(area.left() + 150, area.top() + 30), QStringLiteral("Evening news opener.mp4"));
    painter.end();
    return image;
}

QImage picture(const QString& content, const QSize& deviceSize, qreal ratio)
{
    QImage image;
    if (content == QLatin1String("row")) {
        image = rowLike(deviceSize, ratio);
    } else {
        image = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        if (content == QLatin1String("transparent"))
            image.fill(Qt::transparent);
        else if (content == QLatin1String("tint"))
            image.fill(qPremultiply(qRgba(120, 40, 40, 60)));
        else if (content == QLatin1String("opaque"))
            image.fill(qRgb(0x16, 0x19, 0x1d));
        else if (content == QLatin1String("line colours")) {
            for (int y = 0; y < image.height(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(),
                            qPremultiply(qRgba(y % 256, 255 - y % 256, 90, (7 * y) % 256)));
        } else {
            image = noise(deviceSize, 11);
            image.setDevicePixelRatio(ratio);
        }
    }
    return image;
}

// The painter as an item view sets it up, clipped to two bands when asked.
void prepare(QPainter& painter, bool clipped, const QSize& logicalSize)
{
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (clipped) {
        const int band = std::max(1, logicalSize.height() / 3);
        painter.setClipRegion(QRegion(0, 0, logicalSize.width() + 40, band + 7)
                              + QRegion(0, 2 * band + 7, logicalSize.width() + 40, band + 20));
    }
}

} // namespace

class TestKeptPicture : public QObject
{
    Q_OBJECT

private slots:
    void drawsExactlyThePicture_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QSize>("deviceSize");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("clipped");
        const QStringList contents{QStringLiteral("row"), QStringLiteral("transparent"), QStringLiteral("tint"),
                                   QStringLiteral("opaque"), QStringLiteral("line colours"), QStringLiteral("noise")};
        // A list row, a tile, sizes off the block grid, one pixel, a picture taller than the
        // raster engine's threading height.
        const QList<QSize> sizes{{1918, 109}, {158, 128}, {65, 17}, {1, 1}, {300, 300}};
        for (const QString& content : contents) {
            for (const QSize& size : sizes) {
                for (const qreal ratio : {1.0, 2.0}) {
                    for (const bool clipped : {false, true}) {
                        if (ratio == 2 && (size.width() % 2 || size.height() % 2))
                            continue;  // a picture at ratio 2 spans whole logical pixels
                        QTest::addRow("%s %dx%d x%g%s", qPrintable(content), size.width(), size.height(), ratio,
                                      clipped ? " clipped" : "")
                            << content << size << ratio << clipped;
                    }
                }
            }
        }
    }

    void drawsExactlyThePicture()
    {
        QFETCH(QString, content);
        QFETCH(QSize, deviceSize);
        QFETCH(qreal, ratio);
        QFETCH(bool, clipped);
        const QImage image = picture(content, deviceSize, ratio);
        const KeptPicture kept(image);
        const QSize logicalSize = deviceSize / ratio;
        const QPointF at(13, 7);

        QImage expected = noise((logicalSize + QSize(40, 30)) * ratio, 5);
        expected.setDevicePixelRatio(ratio);
        QImage actual = expected;
        {
            QPainter painter(&expected);
            prepare(painter, clipped, logicalSize);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(at, image);
        }
        {
            QPainter painter(&actual);
            prepare(painter, clipped, logicalSize);
            const QPainter::RenderHints hints = painter.renderHints();
            kept.draw(&painter, at);
            QCOMPARE(painter.renderHints(), hints);
        }
        QCOMPARE(actual, expected);

        qint64 pixmapBytes = 0;
        for (const auto& [offset, pixmap] : kept.pixmaps()) {
            QVERIFY2(pixmap.height() <= KeptPicture::maxPieceLines, qPrintable(QString::number(pixmap.height())));
            pixmapBytes += qint64(pixmap.width()) * pixmap.height() * 4;
        }
        for (const auto& [rect, colour] : kept.fills())
            QVERIFY2(rect.height() * ratio <= KeptPicture::maxPieceLines, qPrintable(QString::number(rect.height())));
        QCOMPARE(kept.bytes(), pixmapBytes);
        // Lines of one colour are fills, transparent blocks nothing: no pixels kept; a picture
        // narrower than the least fill width is pixmaps only.
        const bool lines = content != QLatin1String("row") && content != QLatin1String("noise");
        if (lines && deviceSize.width() >= KeptPicture::minFillWidth)
            QCOMPARE(kept.bytes(), 0);
        if (content == QLatin1String("transparent"))
            QCOMPARE(kept.bytes(), 0);
        for (const auto& [rect, colour] : kept.fills())
            QVERIFY2(rect.width() * ratio >= KeptPicture::minFillWidth, qPrintable(QString::number(rect.width())));
        if (content == QLatin1String("transparent") || deviceSize.width() < KeptPicture::minFillWidth)
            QVERIFY(kept.fills().isEmpty());
        // A row's tint around its text is kept as fills, not as pixels.
        if (content == QLatin1String("row") && deviceSize.width() > 1000)
            QVERIFY2(kept.bytes() < qint64(deviceSize.width()) * deviceSize.height() * 4 / 2,
                     qPrintable(QString::number(kept.bytes())));
    }
};

PLOVIS_TEST_GUI_MAIN(TestKeptPicture)
#include "tst_keptpicture.moc"
