// JPEG frame headers read from a byte stream as it arrives, in chunks of any size: behind any
// length of segments, in every picture of a Motion-JPEG stream, and not misled by the bytes of
// compressed data or by what trails a picture.

#include "support/picturefiles.h"
#include "support/testmain.h"

#include "media/jpegframescan.h"

#include <QtTest>

namespace {

// A picture of the given stated size: start of image, a frame header, a scan whose compressed
// data holds a stuffed 0xff and a restart marker, end of image.
QByteArray picture(int width, int height)
{
    QByteArray bytes("\xff\xd8", 2);
    bytes += QByteArray("\xff\xc0\x00\x0b\x08", 5) + char(height >> 8) + char(height) + char(width >> 8) + char(width)
        + QByteArray("\x01\x01\x11\x00", 4);
    bytes += QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    bytes += QByteArray("\x12\xff\x00\x34\xff\xd0\x56\xff\xff\x00\x78", 11);
    bytes += QByteArray("\xff\xd9", 2);
    return bytes;
}

plovis::JpegFrameScan scanned(const QByteArray& stream, int chunk)
{
    plovis::JpegFrameScan scan;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        const QByteArray part = stream.mid(at, chunk);
        scan.feed(reinterpret_cast<const std::uint8_t*>(part.constData()), std::size_t(part.size()));
    }
    return scan;
}

} // namespace

class JpegFrameScanTest : public QObject
{
    Q_OBJECT

private slots:
    void frameHeaders_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("frames");
        QTest::addColumn<std::optional<QSize>>("refused");
        const std::optional<QSize> none;
        const QByteArray small = picture(640, 480);
        const QByteArray huge = picture(20000, 20000);
        struct Row
        {
            const char* name;
            QByteArray stream;
            int frames;
            std::optional<QSize> refused;
        };
        const Row rows[] = {
            {"one picture within the limit", small, 1, none},
            {"one picture beyond", huge, 1, QSize(20000, 20000)},
            {"beyond behind 300 KiB of metadata", plovis::test::jpegBehindMetadata(20000, 20000, 300 * 1024), 1,
             QSize(20000, 20000)},
            {"within behind 300 KiB of metadata", plovis::test::jpegBehindMetadata(1920, 1080, 300 * 1024), 1, none},
            {"the third picture of a stream beyond", small + small + huge + small, 3, QSize(20000, 20000)},
            {"a stream of pictures within", small + small + small, 3, none},
            // A segment's start after the end of a picture would swallow the next frame header.
            {"trailing bytes after a picture", small + QByteArray("\xff\xe1\xff\xff", 4) + huge, 2,
             QSize(20000, 20000)},
            {"a frame header in compressed data is a marker only unstuffed",
             QByteArray("\xff\xd8\xff\xda\x00\x02\xff\x00\xc0\x00\x11\x4e\x20\x4e\x20\xff\xd9", 17), 0, none},
            {"no start of image", huge.mid(2), 0, none},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.stream << row.frames << row.refused;
    }

    void frameHeaders()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, frames);
        QFETCH(std::optional<QSize>, refused);
        for (const int chunk : {1, 3, 4096, int(stream.size())}) {
            const plovis::JpegFrameScan scan = scanned(stream, chunk);
            QCOMPARE(scan.refusedSize(), refused);
            QCOMPARE(scan.frames(), frames);
        }
    }

    // A seek leaves the stream in the middle of a segment: what comes after is read afresh.
    void restartForgetsAPartReadSegment()
    {
        plovis::JpegFrameScan scan;
        const QByteArray cut("\xff\xd8\xff\xe1\xff\xff\x00\x00", 8);
        scan.feed(reinterpret_cast<const std::uint8_t*>(cut.constData()), std::size_t(cut.size()));
        scan.restart();
        const QByteArray next = picture(20000, 20000);
        scan.feed(reinterpret_cast<const std::uint8_t*>(next.constData()), std::size_t(next.size()));
        QCOMPARE(scan.refusedSize(), std::optional<QSize>(QSize(20000, 20000)));
    }
};

PLOVIS_TEST_GUILESS_MAIN(JpegFrameScanTest)
#include "tst_jpegframescan.moc"
