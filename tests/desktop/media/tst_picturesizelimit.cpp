// The picture size limit read from headers only: sizes at and beyond the limit (one side, both
// sides, the pixel count) in every format whose header is read (by Qt, or here for WebP and
// TIFF), and files that are no pictures or whose header cannot be read.

#include "support/hostilefiles.h"
#include "support/picturefiles.h"
#include "support/testmain.h"

#include "media/picturesizelimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Writes picture files with a stated size into a temporary folder and checks that the size read
// from the header, the verdict on that size and the message for an oversized file agree. Qt Test
// runs initTestCase first, then each test slot; a slot named with _data fills the table for its
// namesake, which runs once per row. The slots share only the folder and the file counter.
class PictureSizeLimitTest : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir folder_;
    // Raised before each use, so no two files share a name and no row can read an earlier row's
    // file.
    int files_ = 0;

    // Returns an empty path when the file cannot be opened or is written short. QVERIFY cannot
    // report that here, as its bare return does not fit a function with a result.
    QString write(const QString& suffix, const QByteArray& bytes)
    {
        const QString path = folder_.filePath(QStringLiteral("file-%1.%2").arg(++files_).arg(suffix));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        // The file closes as it leaves scope, which flushes the bytes before the caller reads them
        // by path.
        return path;
    }

private slots:
    // If this fails, Qt Test skips the other slots.
    void initTestCase() { QVERIFY(folder_.isValid()); }

    void sizesAtAndBeyondTheLimit_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("allowed");
        struct Size
        {
            const char* name;
            int width, height;
            bool allowed;
        };
        // Both limits are inclusive. 8192 x 8192 and 16384 x 4096 both make 67108864 pixels, the
        // highest count allowed; 16384 x 4097 exceeds it by 16384 and 8193 x 8192 by 8192. The two
        // rows with a side of 16385 have few pixels, so only the side limit can refuse them.
        const Size sizes[] = {
            {"1x1", 1, 1, true},
            {"1920x1080", 1920, 1080, true},
            {"8192x8192, the whole pixel count", 8192, 8192, true},
            {"16384x4096, the longest side at the pixel count", 16384, 4096, true},
            {"4096x16384, the tallest side at the pixel count", 4096, 16384, true},
            {"16385x1, one side beyond", 16385, 1, false},
            {"1x16385, the other side beyond", 1, 16385, false},
            {"16384x4097, one pixel row past the count", 16384, 4097, false},
            {"8193x8192, both sides within, the count beyond", 8193, 8192, false},
            {"16384x16384, both sides at the limit", 16384, 16384, false},
            {"20000x20000, both sides beyond", 20000, 20000, false},
        };
        for (const QString& format : plovis::test::pictureHeaderFormats()) {
            for (const Size& size : sizes)
                QTest::addRow("%s %s", qPrintable(format), size.name)
                    << format << size.width << size.height << size.allowed;
        }
        // The simple WebP headers hold 14 bits a side: within the sides, beyond the count.
        for (const char* format : {"webp-lossless", "webp-lossy"}) {
            QTest::addRow("%s 1920x1080", format) << QString::fromLatin1(format) << 1920 << 1080 << true;
            // 16383 is the largest 14-bit value and makes 268402689 pixels, about four times the
            // count allowed.
            QTest::addRow("%s 16383x16383", format) << QString::fromLatin1(format) << 16383 << 16383 << false;
        }
    }

    void sizesAtAndBeyondTheLimit()
    {
        QFETCH(QString, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, allowed);
        const QString path = write(format, plovis::test::pictureWithStatedSize(format, width, height));
        QVERIFY(!path.isEmpty());
        // The header is read, not the pixels, which these files do not hold.
        QCOMPARE(plovis::pictureHeaderSize(path), std::optional<QSize>(QSize(width, height)));
        // Takes the size from the row, so a wrong limit shows apart from a wrongly read header.
        QCOMPARE(plovis::pictureSizeAllowed(QSize(width, height)), allowed);
        const QString message = plovis::oversizedPictureMessage(path);
        if (allowed) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            QCOMPARE(message, QStringLiteral("The picture is too large to play (%1 x %2 pixels; at most 16384 pixels "
                                             "a side and 64 megapixels).")
                                  .arg(width)
                                  .arg(height));
        }
    }

    void svgRootElement_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<std::optional<QSize>>("size");
        using plovis::test::svgWithStatedSize;
        const std::optional<QSize> unknown;
        QTest::newRow("plain") << svgWithStatedSize(20000, 20000) << std::optional<QSize>(QSize(20000, 20000));
        QTest::newRow("after 64 blanks") << svgWithStatedSize(20000, 20000, 64) << std::optional<QSize>(QSize(20000, 20000));
        // The comment's 100000 dashes become 50000 pairs of dash and blank, since XML forbids two
        // dashes in a row inside a comment. The root element therefore starts more than 100000
        // bytes into the file.
        QTest::newRow("after a declaration, a comment and a document type")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- " + QByteArray(100000, '-').replace("--", "- ") + " -->\n"
                          "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\">\n")
                   + svgWithStatedSize(20000, 300)
            << std::optional<QSize>(QSize(20000, 300));
        // At 96 pixels an inch, 100in gives 9600. 50.01mm gives about 189.01, which must become
        // 190; rounding to the nearest would give 189.
        QTest::newRow("physical units, rounded up") << svgWithStatedSize(0, 0, 0, "width=\"100in\" height=\"50.01mm\"")
                                                    << std::optional<QSize>(QSize(9600, 190));
        // The width is relative and the height absent, so both come from the last two viewBox
        // numbers, here parted by a comma instead of a blank.
        QTest::newRow("the viewBox where a side is missing or relative")
            << svgWithStatedSize(0, 0, 0, "width=\"100%\" viewBox=\"0 0 30000,20\"") << std::optional<QSize>(QSize(30000, 20));
        QTest::newRow("another root element") << QByteArray("<html width=\"20000\" height=\"20000\"></html>") << unknown;
    }

    // Read from the root element, never rendered, on the file and on a decoder's first bytes.
    void svgRootElement()
    {
        QFETCH(QByteArray, document);
        QFETCH(std::optional<QSize>, size);
        const QString path = write(QStringLiteral("svg"), document);
        QVERIFY(!path.isEmpty());
        QCOMPARE(plovis::pictureHeaderSize(path), size);
        // The buffer refers to the document without copying it, so the document must outlive it.
        QBuffer device(&document);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(plovis::pictureHeaderSize(device), size);
        // An unknown size gives no message. The test for it comes first, so an empty optional is
        // never dereferenced.
        QCOMPARE(plovis::oversizedPictureMessage(path).isEmpty(), !size || plovis::pictureSizeAllowed(*size));
    }

    void noPictureOrNoReadableHeaderIsLeftToTheDecoder()
    {
        // Content decides, not the name: a picture named like a video is still a picture.
        const QString disguised = write(QStringLiteral("mkv"), plovis::test::pictureWithStatedSize(QStringLiteral("png"), 20000, 20000));
        QCOMPARE(plovis::pictureHeaderSize(disguised), std::optional<QSize>(QSize(20000, 20000)));
        QVERIFY(!plovis::oversizedPictureMessage(disguised).isEmpty());

        const QByteArray whole = plovis::test::pictureWithStatedSize(QStringLiteral("png"), 20000, 20000);
        // In a PNG the signature takes 8 bytes, then the chunk length, chunk type and width 4
        // each, so 20 bytes end just before the height.
        const QString cut = write(QStringLiteral("png"), whole.left(20)); // the signature, no header
        const QString text = write(QStringLiteral("png"), QByteArray("not a picture at all\n"));
        // The last two paths are a file that does not exist and a folder.
        QStringList paths{cut, text, folder_.filePath(QStringLiteral("missing.png")), folder_.path()};
        // Special files are never opened (opening a FIFO would block).
        const QString special = folder_.filePath(QStringLiteral("special"));
        QVERIFY(QDir().mkpath(special));
        for (const plovis::test::HostileFile& file : plovis::test::makeHostileFiles(special))
            paths.append(file.path);
        for (const QString& path : paths) {
            // No size must also mean no message, so such a path is not reported as too large.
            QCOMPARE(plovis::pictureHeaderSize(path), std::nullopt);
            QVERIFY(plovis::oversizedPictureMessage(path).isEmpty());
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(PictureSizeLimitTest)
#include "tst_picturesizelimit.moc"
