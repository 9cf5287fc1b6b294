// The frame a Theora identification header states, from hand-made headers: the frame in whole
// macroblocks whatever the picture inside it, the pixel format, and packets that state nothing.

#include "support/testmain.h"

#include "media/theoraidentification.h"

#include <QtTest>

namespace {

// An identification header: the frame in macroblocks, the picture, and the pixel format.
QByteArray identification(int widthBlocks, int heightBlocks, int pictureWidth, int pictureHeight, int pixelFormat)
{
    QByteArray header("\x80theora\x03\x02\x01", 10);
    header.append(char(widthBlocks >> 8)).append(char(widthBlocks & 0xff));
    header.append(char(heightBlocks >> 8)).append(char(heightBlocks & 0xff));
    for (const int side : {pictureWidth, pictureHeight})
        header.append(char(side >> 16)).append(char((side >> 8) & 0xff)).append(char(side & 0xff));
    header += QByteArray(20, '\0'); // offsets, rates, aspect, colour space, bit rate
    const int packed = (32 << 10) | (pixelFormat << 3);
    header.append(char(packed >> 8)).append(char(packed & 0xff));
    return header;
}

} // namespace

class TheoraIdentificationTest : public QObject
{
    Q_OBJECT

private slots:
    void statedFrame_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QSize>("size"); // invalid: nothing stated
        QTest::addColumn<QString>("chroma");
        QTest::newRow("4:2:0") << identification(4, 4, 64, 64, 0) << QSize(64, 64) << QStringLiteral("4:2:0");
        QTest::newRow("4:2:2") << identification(120, 68, 1920, 1080, 2) << QSize(1920, 1088) << QStringLiteral("4:2:2");
        QTest::newRow("4:4:4") << identification(1024, 1024, 16384, 16384, 3) << QSize(16384, 16384)
                               << QStringLiteral("4:4:4");
        // The decoder makes pictures of the frame, not of the picture it states inside.
        QTest::newRow("small picture in a large frame")
            << identification(4095, 4095, 64, 64, 0) << QSize(65520, 65520) << QStringLiteral("4:2:0");
        QTest::newRow("cut short") << identification(4, 4, 64, 64, 0).left(41) << QSize() << QString();
        QByteArray comment = identification(4, 4, 64, 64, 0);
        comment[0] = char(0x81);
        QTest::newRow("comment header") << comment << QSize() << QString();
        QByteArray other = identification(4, 4, 64, 64, 0);
        other[3] = 'X';
        QTest::newRow("no Theora signature") << other << QSize() << QString();
        QTest::newRow("data packet") << QByteArray(64, '\x00') << QSize() << QString();
        QTest::newRow("empty") << QByteArray() << QSize() << QString();
    }

    void statedFrame()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QSize, size);
        QFETCH(QString, chroma);
        // A copy of exactly the packet's length, so a read past it shows under a sanitizer.
        const std::vector<std::uint8_t> bytes(packet.begin(), packet.end());
        const std::optional<plovis::TheoraFrame> frame = plovis::theoraIdentificationFrame(bytes.data(), bytes.size());
        QCOMPARE(frame.has_value(), size.isValid());
        if (frame) {
            QCOMPARE(frame->size, size);
            QCOMPARE(frame->chroma, chroma);
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TheoraIdentificationTest)
#include "tst_theoraidentification.moc"
