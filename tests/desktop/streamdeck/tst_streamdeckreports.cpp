/*
 * Exercises the byte formats exchanged with the decks in both directions, without a device.
 * Incoming reports go through decodeStreamDeckInput() along with a StreamDeckInputState, which
 * remembers keys and dials so that only changes become events. Outgoing pictures are first encoded
 * as BMP or JPEG and then cut by the build functions into zero-padded reports of 1024 bytes, each
 * with a header that depends on the family. Brightness and reset use shorter feature reports. The
 * expected bytes are written as hex text, and decoded events are compared as joined text.
 */
#include "streamdeck/streamdeckimages.h"
#include "streamdeck/streamdeckreports.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString eventsText(const QList<StreamDeckEvent>& events)
{
    QStringList texts;
    for (const StreamDeckEvent& event : events)
        texts.append(describeStreamDeckEvent(event));
    return texts.join(QLatin1Char(';'));
}

// Builds a zeroed input report with id 0x01 and then sets the given index and value pairs. Each
// index must be below length. The pairs are applied last, so they could also replace the id.
QByteArray reportWith(int length, std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray report(length, '\0');
    report[0] = 0x01;
    for (const auto& [index, value] : bytes)
        report[index] = char(value);
    return report;
}

// Reads two bytes as little-endian. The quint8 casts matter: where char is signed, a byte such as
// 0xF8 would otherwise be sign-extended and spoil the upper bits.
int u16(const QByteArray& bytes, int offset)
{
    return quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8);
}

// The upper half is cast to quint32 before the shift, because shifting an int of 0x8000 or more by
// 16 would go past the range of int.
quint32 u32(const QByteArray& bytes, int offset)
{
    return u16(bytes, offset) | (quint32(u16(bytes, offset + 2)) << 16);
}

// A device the JPEG writer cannot write to.
class FailingBuffer : public QBuffer
{
protected:
    // QIODevice takes -1 as a write error, so the buffer can be opened normally and the failure
    // appears only once the encoder writes.
    qint64 writeData(const char*, qint64) override { return -1; }
};

// The channels change at different rates along x and y, so the picture has no flat areas. The
// modulo keeps each value within 0 to 255.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, (x + y) % 256));
    return image;
}

} // namespace

class TestStreamDeckReports : public QObject
{
    Q_OBJECT

private slots:
    void decodeSequences_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QList<QByteArray>>("reports");
        QTest::addColumn<QStringList>("events"); // per report, ';' between events

        // A down or up event marks a change against the remembered state, so the repeated report
        // gives an empty string. The mini's keys start at byte 1: byte 2 is key 1.
        QTest::newRow("mini down, repeat, up")
            << 0 << QList<QByteArray>{hex("01 00 01 00 00 00 00"), hex("01 00 01 00 00 00 00"), hex("01 00 00 00 00 00 00")}
            << QStringList{"key 1 down", "", "key 1 up"};
        // A mini report needs 7 bytes, the id and six keys. The shorter one is dropped whole and
        // does not touch the state, which is why the next full report still yields the down event.
        QTest::newRow("mini 6-byte report keeps state")
            << 0 << QList<QByteArray>{hex("01 00 01 00 00 00"), hex("01 00 01 00 00 00 00")}
            << QStringList{"", "key 1 down"};
        // On this family keys start at byte 4, so bytes 12 and 13 are keys 8 and 9. The second
        // report clears one and sets the other, and the events come in key order.
        QTest::newRow("neo touch keys 8 and 9")
            << 1 << QList<QByteArray>{reportWith(14, {{12, 1}}), reportWith(14, {{13, 1}})}
            << QStringList{"key 8 down", "key 8 up;key 9 down"};
        QTest::newRow("xl last key")
            << 3 << QList<QByteArray>{reportWith(36, {{35, 1}})} << QStringList{"key 31 down"};
        // For the plus, byte 1 selects the kind of input: 0 for keys, 2 for touch and 3 for dials.
        // Keys then start at byte 4, so bytes 4 and 11 are keys 0 and 7.
        QTest::newRow("plus keys from byte 4")
            << 4 << QList<QByteArray>{reportWith(12, {{1, 0}, {4, 1}, {11, 1}})} << QStringList{"key 0 down;key 7 down"};
        // In a dial report byte 4 tells turns (1) from presses (0), and one byte per dial follows
        // from byte 5. Turns are signed: 0xFF is -1 and 0x80 is -128. They are steps and not
        // states, and a dial with 0 gives no event.
        QTest::newRow("plus dial turns")
            << 4 << QList<QByteArray>{hex("01 03 00 00 01 FF 00 02 00"), hex("01 03 00 00 01 80 00 00 00")}
            << QStringList{"dial 0 turn -1;dial 2 turn 2", "dial 0 turn -128"};
        QTest::newRow("plus dial press edges")
            << 4
            << QList<QByteArray>{hex("01 03 00 00 00 01 00 00 00"), hex("01 03 00 00 00 01 00 00 00"),
                                 hex("01 03 00 00 00 00 00 00 00")}
            << QStringList{"dial 0 down", "", "dial 0 up"};
        // Unlike a short mini report, a short dial report is still decoded. The missing bytes 5 to
        // 8 count as 0, so the dial that was down is released.
        QTest::newRow("plus short dial report reads zeros")
            << 4 << QList<QByteArray>{hex("01 03 00 00 00 01 00 00 00"), hex("01 03 00 00 00")}
            << QStringList{"dial 0 down", "dial 0 up"};
        QTest::newRow("plus unknown dial kind") << 4 << QList<QByteArray>{hex("01 03 00 00 02 01 01 01 01")}
                                                << QStringList{""};
        // Byte 4 is the touch kind, and the coordinates are little-endian pairs: x at 6, y at 8,
        // and for a drag the end point at 10 and 12. Bytes 90 01 give 0x0190 = 400.
        QTest::newRow("plus touch drag")
            << 4 << QList<QByteArray>{hex("01 02 00 00 03 00 10 00 20 00 90 01 20 00")}
            << QStringList{"touch drag 16,32 -> 400,32"};
        QTest::newRow("plus touch short")
            << 4 << QList<QByteArray>{hex("01 02 00 00 01 00 10 00 20 00 90 01 20 00")}
            << QStringList{"touch short x=16 y=32"};
        QTest::newRow("plus touch long") << 4 << QList<QByteArray>{hex("01 02 00 00 02 00 10 00 20 00")}
                                         << QStringList{"touch long x=16 y=32"};
        QTest::newRow("plus input kind 1")
            << 4 << QList<QByteArray>{hex("01 01 00 00 03 00 10 00 20 00 90 01 20 00")} << QStringList{""};
        QTest::newRow("plus touch kind 0")
            << 4 << QList<QByteArray>{hex("01 02 00 00 00 00 10 00 20 00 90 01 20 00")} << QStringList{""};
        QTest::newRow("report id 0x02 mini") << 0 << QList<QByteArray>{hex("02 01 01 01 01 01 01")} << QStringList{""};
        QTest::newRow("report id 0x02 plus") << 4 << QList<QByteArray>{hex("02 03 00 00 00 01 01 01 01")}
                                             << QStringList{""};
        QTest::newRow("empty report") << 2 << QList<QByteArray>{QByteArray()} << QStringList{""};
    }

    void decodeSequences()
    {
        QFETCH(int, family);
        QFETCH(QList<QByteArray>, reports);
        QFETCH(QStringList, events);
        StreamDeckInputState state(streamDeckFamily(family));
        // One state serves the whole sequence, so each expectation depends on the reports before
        // it. The events list needs one entry per report, with an empty string where nothing
        // happens.
        for (qsizetype i = 0; i < reports.size(); ++i)
            QCOMPARE(eventsText(decodeStreamDeckInput(state, reports.at(i))), events.at(i));
        const StreamDeckFamily& f = streamDeckFamily(family);
        // Touch keys share the array with the ordinary keys and come after them, as the neo's keys
        // 8 and 9 show. The sizes must hold even after ignored or short reports.
        QCOMPARE(state.keyStates().size(), f.keyCount + f.touchKeyCount);
        QCOMPARE(state.dialStates().size(), f.dialCount);
    }

    // reset() forgets the pressed keys. Decoding the same report again must therefore give both
    // down events; with the old state kept, it would give none.
    void resetReleasesEverything()
    {
        StreamDeckInputState state(streamDeckFamily(0));
        decodeStreamDeckInput(state, hex("01 01 01 00 00 00 00"));
        state.reset();
        QCOMPARE(state.keyStates(), QByteArray(6, '\0'));
        QCOMPARE(eventsText(decodeStreamDeckInput(state, hex("01 01 01 00 00 00 00"))), "key 0 down;key 1 down");
    }

    void keyImageChunks_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<QList<int>>("chunks");
        // A report has 1024 bytes, and the header takes 8 of them on these families, which leaves
        // 1016 for the image: 3000 = 1016 + 1016 + 968.
        QTest::newRow("3000 bytes") << 2 << 3000 << QList<int>{1016, 1016, 968};
        QTest::newRow("exactly one report") << 3 << 1016 << QList<int>{1016};
        QTest::newRow("one byte more") << 1 << 1017 << QList<int>{1016, 1};
        // The mini's header is 16 bytes, so a chunk holds 1008 and 2017 bytes need a third report
        // for the last one.
        QTest::newRow("mini") << 0 << 2017 << QList<int>{1008, 1008, 1};
    }

    void keyImageChunks()
    {
        QFETCH(int, family);
        QFETCH(int, imageBytes);
        QFETCH(QList<int>, chunks);
        const StreamDeckFamily& f = streamDeckFamily(family);
        QByteArray image(imageBytes, '\0');
        // Neighbouring chunks get different bytes at the same position, so a repeated or swapped
        // chunk shows up when the parts are joined.
        for (int i = 0; i < imageBytes; ++i)
            image[i] = char(i * 7 + 1);
        // The last key is the highest valid index. It also shows the numbering in the header:
        // generation 1 sends the key as it is, while the mini sends key + 1.
        const int key = f.keyCount - 1;
        const QList<QByteArray> reports = buildKeyImageReports(f, key, image);
        QCOMPARE(reports.size(), chunks.size());
        QByteArray joined;
        for (qsizetype k = 0; k < reports.size(); ++k) {
            const QByteArray& r = reports.at(k);
            const bool last = k == reports.size() - 1;
            QCOMPARE(r.size(), 1024);
            QCOMPARE(quint8(r.at(0)), 0x02);
            if (f.protocolGeneration == 1) {
                QCOMPARE(quint8(r.at(1)), 0x07);
                QCOMPARE(quint8(r.at(2)), key);
                QCOMPARE(quint8(r.at(3)), last ? 1 : 0);
                QCOMPARE(u16(r, 4), chunks.at(k));
                QCOMPARE(u16(r, 6), int(k));
            } else {
                // The mini's header carries the report index in byte 2, the last-report flag in
                // byte 4 and the key in byte 5. It has no chunk length, unlike the other layout,
                // which stores it in bytes 4 and 5.
                QCOMPARE(r.mid(1, 5), QByteArray::fromRawData("\x01", 1) + char(k) + '\0' + char(last ? 1 : 0) + char(key + 1));
                QCOMPARE(r.mid(6, 10), QByteArray(10, '\0'));
            }
            joined += r.mid(f.imageHeaderLength, chunks.at(k));
            // The rest of the last report must be zeros, so that no leftover bytes follow the
            // image data.
            QCOMPARE(r.mid(f.imageHeaderLength + chunks.at(k)), QByteArray(1024 - f.imageHeaderLength - chunks.at(k), '\0'));
        }
        QCOMPARE(joined, image);
    }

    void noKeyReports_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("imageBytes");
        // Keys run from 0 to 14 on this family, so 15 is the first index past the end. A bad key
        // or an empty image gives an empty list and not a header without data.
        QTest::newRow("key count") << 15 << 100;
        QTest::newRow("key -1") << -1 << 100;
        QTest::newRow("empty image") << 0 << 0;
    }

    void noKeyReports()
    {
        QFETCH(int, key);
        QFETCH(int, imageBytes);
        QVERIFY(buildKeyImageReports(streamDeckFamily(2), key, QByteArray(imageBytes, 'x')).isEmpty());
    }

    void miniTileBmpInTwentyReports()
    {
        const StreamDeckFamily& mini = streamDeckFamily(0);
        const QByteArray bmp = encodeKeyImage(mini, patternImage(80, 80));
        // 54 header bytes plus 80 rows of 240 bytes make 19254. A row of 80 * 3 bytes is already a
        // multiple of 4 and needs no padding.
        QCOMPARE(bmp.size(), 19254);
        const QList<QByteArray> reports = buildKeyImageReports(mini, 4, bmp);
        QCOMPARE(reports.size(), 20);
        for (int k = 0; k < 20; ++k) {
            QCOMPARE(quint8(reports.at(k).at(2)), k);
            QCOMPARE(quint8(reports.at(k).at(4)), k == 19 ? 1 : 0);
            QCOMPARE(quint8(reports.at(k).at(5)), 5);
        }
        const QByteArray& last = reports.at(19);
        // 19 full chunks of 1008 bytes cover 19152, which leaves 102 for the last report. They
        // follow the 16 header bytes, so the padding starts at 118.
        QCOMPARE(last.mid(16, 102), bmp.right(102));
        QCOMPARE(last.mid(118), QByteArray(1024 - 118, '\0'));
    }

    void lcdReports_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("imageBytes");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QByteArray>("headerStart"); // bytes 1..9 of the first report
        // A null rect stands for the whole strip. The header holds x, y, width and height as
        // little-endian pairs: 20 03 is 800 and 64 00 is 100.
        QTest::newRow("plus full strip") << 4 << 2000 << QRect() << QList<int>{1008, 992}
                                         << hex("0C 00 00 00 00 20 03 64 00");
        QTest::newRow("plus part") << 4 << 10 << QRect(200, 0, 200, 100) << QList<int>{10}
                                   << hex("0C C8 00 00 00 C8 00 64 00");
        // The neo's header has no position, so the rect leaves no trace in it. Its length field F8
        // 03 is 1016, and as the header ends after byte 7, the last two bytes compared are already
        // image data, 'j' = 0x6A.
        QTest::newRow("neo display") << 1 << 2000 << QRect(1, 2, 3, 4) << QList<int>{1016, 984}
                                     << hex("0B 00 00 F8 03 00 00 6A 6A");
        QTest::newRow("mk2 has none") << 2 << 2000 << QRect() << QList<int>{} << QByteArray();
        QTest::newRow("empty image") << 4 << 0 << QRect() << QList<int>{} << QByteArray();
    }

    void lcdReports()
    {
        QFETCH(int, family);
        QFETCH(int, imageBytes);
        QFETCH(QRect, rect);
        QFETCH(QList<int>, chunks);
        QFETCH(QByteArray, headerStart);
        const QByteArray image(imageBytes, 'j');
        const QList<QByteArray> reports = buildLcdImageReports(streamDeckFamily(family), image, rect);
        QCOMPARE(reports.size(), chunks.size());
        // Families without a display and empty images end here, since first() must not be called
        // on an empty list.
        if (reports.isEmpty())
            return;
        QCOMPARE(reports.first().mid(1, 9), headerStart);
        const int header = family == 4 ? 16 : 8;
        for (qsizetype k = 0; k < reports.size(); ++k) {
            const QByteArray& r = reports.at(k);
            const bool last = k == reports.size() - 1;
            QCOMPARE(r.size(), 1024);
            QCOMPARE(quint8(r.at(0)), 0x02);
            if (family == 4) {
                QCOMPARE(quint8(r.at(10)), last ? 1 : 0);
                QCOMPARE(u16(r, 11), int(k));
                QCOMPARE(u16(r, 13), chunks.at(k));
            } else {
                QCOMPARE(quint8(r.at(3)), last ? 1 : 0);
                QCOMPARE(u16(r, 4), chunks.at(k));
                QCOMPARE(u16(r, 6), int(k));
            }
            QCOMPARE(r.mid(header, chunks.at(k)), QByteArray(chunks.at(k), 'j'));
        }
    }

    void featureReports_data()
    {
        QTest::addColumn<int>("family");
        // The marker lies far from the percentages under test, so that -5 can still be used to
        // check clamping at the lower end.
        QTest::addColumn<int>("percent"); // -1000: the reset report
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("mini brightness 50") << 0 << 50 << hex("05 55 AA D1 01 32") << 17;
        QTest::newRow("neo brightness 70") << 1 << 70 << hex("03 08 46") << 32;
        QTest::newRow("150 clamps to 100") << 2 << 150 << hex("03 08 64") << 32;
        QTest::newRow("-5 clamps to 0") << 0 << -5 << hex("05 55 AA D1 01 00") << 17;
        QTest::newRow("mini reset") << 0 << -1000 << hex("0B 63") << 17;
        QTest::newRow("xl reset") << 3 << -1000 << hex("03 02") << 32;
    }

    void featureReports()
    {
        QFETCH(int, family);
        QFETCH(int, percent);
        QFETCH(QByteArray, start);
        QFETCH(int, length);
        const StreamDeckFamily& f = streamDeckFamily(family);
        const QByteArray report =
            percent == -1000 ? buildResetFeatureReport(f) : buildBrightnessFeatureReport(f, percent);
        QCOMPARE(report.size(), length);
        QCOMPARE(report.left(start.size()), start);
        // The buffer has a fixed length for the family, 17 bytes for the mini and 32 for the
        // others tested, and what follows the command must be zero.
        QCOMPARE(report.mid(start.size()), QByteArray(length - start.size(), '\0'));
    }

    void blankReport()
    {
        const QByteArray report = buildBlankOutputReport(streamDeckFamily(3));
        QCOMPARE(report.size(), 1024);
        QCOMPARE(quint8(report.at(0)), 0x02);
        QCOMPARE(report.mid(1), QByteArray(1023, '\0'));
    }

    // Where the pixel at (x, y) of a drawn 5 x 5 tile lands after each family's transform.
    void transforms_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("mini transposes") << 0 << QPoint(1, 3) << QPoint(3, 1);
        QTest::newRow("mini corner") << 0 << QPoint(4, 0) << QPoint(0, 4);
        QTest::newRow("neo rotates 180") << 1 << QPoint(1, 3) << QPoint(3, 1);
        // Half a turn takes (x, y) to (4 - x, 4 - y), so (0, 1) lands on (4, 3). A transpose would
        // move it to (1, 0) instead.
        QTest::newRow("mk2 rotates 180") << 2 << QPoint(0, 1) << QPoint(4, 3);
        QTest::newRow("plus as drawn") << 4 << QPoint(1, 3) << QPoint(1, 3);
    }

    void transforms()
    {
        QFETCH(int, family);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        const StreamDeckFamily& f = streamDeckFamily(family);
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(from, qRgb(255, 0, 0));
        const QImage shown = transformDeckImage(image, f.rotation, f.mirrorHorizontal, f.mirrorVertical);
        QCOMPARE(shown.size(), QSize(5, 5));
        QCOMPARE(shown.pixel(to), qRgb(255, 0, 0));
    }

    void rotationMovesPixels()
    {
        // 90 degrees counter-clockwise: (x, y) of a W x H image goes to (y, W - 1 - x) of H x W.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(1, 0, qRgb(0, 255, 0));
        const QImage rotated = transformDeckImage(image, 90, false, false);
        QCOMPARE(rotated.size(), QSize(2, 4));
        // With W = 4, the pixel from (1, 0) arrives at (0, 4 - 1 - 1) = (0, 2). A clockwise turn
        // would put it at (1, 1), so the direction is checked too.
        QCOMPARE(rotated.pixel(0, 2), qRgb(0, 255, 0));
    }

    void bmpLayout()
    {
        QImage image(2, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(10, 20, 30));
        image.setPixel(1, 0, qRgb(40, 50, 60));
        const QByteArray bmp = encodeBmpImage(image);
        // BMP rows are padded to a multiple of 4 bytes: two pixels take 6 bytes, padded to 8, and
        // the headers add 54. The size fields at offsets 2 and 34 must agree with this.
        QCOMPARE(bmp.size(), 62);
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(u32(bmp, 2), 62u);
        QCOMPARE(u32(bmp, 10), 54u);
        QCOMPARE(u32(bmp, 14), 40u);
        QCOMPARE(u32(bmp, 18), 2u);
        QCOMPARE(u32(bmp, 22), 1u);
        QCOMPARE(u16(bmp, 26), 1);
        QCOMPARE(u16(bmp, 28), 24);
        QCOMPARE(u32(bmp, 34), 8u);
        QCOMPARE(u32(bmp, 38), 2835u);
        QCOMPARE(u32(bmp, 42), 2835u);
        // Pixels are stored as blue, green, red: qRgb(10, 20, 30) becomes 1E 14 0A. The two zeros
        // at the end are the row padding.
        QCOMPARE(bmp.mid(54), hex("1E 14 0A 3C 32 28 00 00"));
    }

    void bmpRowsBottomUp()
    {
        QImage image(1, 2, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(1, 2, 3));
        image.setPixel(0, 1, qRgb(4, 5, 6));
        // A positive height in the header means that the bottom row comes first, so the pixel at y
        // = 1 leads. Each 3-byte row gets one byte of padding.
        QCOMPARE(encodeBmpImage(image).mid(54), hex("06 05 04 00 03 02 01 00"));
    }

    void nullImagesGiveNothing()
    {
        QVERIFY(encodeBmpImage(QImage()).isEmpty());
        QVERIFY(encodeJpegImage(QImage()).isEmpty());
        QVERIFY(encodeKeyImage(streamDeckFamily(0), QImage()).isEmpty());
        QVERIFY(encodeKeyImage(streamDeckFamily(2), QImage()).isEmpty());
        QVERIFY(encodeLcdImage(streamDeckFamily(4), QImage()).isEmpty());
        // The picture is valid here; the result is empty because this family has no extra display.
        QVERIFY(encodeLcdImage(streamDeckFamily(2), patternImage(10, 10)).isEmpty());
    }

    void jpegEncodingScalesToTheFamily()
    {
        // JPEG support in Qt comes from an image plugin. Checking it first makes a missing plugin
        // fail here and not as a puzzling size mismatch below.
        QVERIFY(streamDeckJpegWriterAvailable());
        const QByteArray key = encodeKeyImage(streamDeckFamily(3), patternImage(40, 30));
        QVERIFY(key.startsWith("\xFF\xD8"));
        // The 4:3 source still has to come out as a square of the key size, so the result does not
        // keep the proportions of the input.
        QCOMPARE(QImage::fromData(key, "JPEG").size(), QSize(96, 96));
        const QByteArray lcd = encodeLcdImage(streamDeckFamily(1), patternImage(100, 20));
        QCOMPARE(QImage::fromData(lcd, "JPEG").size(), QSize(248, 58));
    }

    // The encoder mirrors the rows as it reads them: what a panel decodes is the transformed
    // picture, key images and the extra displays alike.
    void jpegImagesShowTheTransform_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("lcd");
        QTest::newRow("neo key") << 1 << false;
        QTest::newRow("mk2 key") << 2 << false;
        QTest::newRow("xl key") << 3 << false;
        QTest::newRow("plus key") << 4 << false;
        QTest::newRow("neo display, mirrored") << 1 << true;
        QTest::newRow("plus display, as drawn") << 4 << true;
    }
    void jpegImagesShowTheTransform()
    {
        QFETCH(int, family);
        QFETCH(bool, lcd);
        const StreamDeckFamily& f = streamDeckFamily(family);
        // The picture is made at its final size, so no scaling blurs the borders between the
        // quadrants.
        const QSize size = lcd ? f.lcdSize : QSize(f.keyImageSize, f.keyImageSize);
        // Quadrants of four colours, large enough to survive the compression.
        QImage image(size, QImage::Format_RGB32);
        const QRgb colours[4] = {qRgb(230, 20, 20), qRgb(20, 230, 20), qRgb(20, 20, 230), qRgb(230, 230, 230)};
        // Both quotients are 0 or 1, which makes the index 0 to 3: top left, top right, bottom
        // left, bottom right. Four different colours reveal any turn or mirroring.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, colours[(y * 2 / size.height()) * 2 + x * 2 / size.width()]);
        // Displays have their own flag and ignore the key rotation. Mirroring both ways equals
        // half a turn.
        const QImage expected = lcd ? (f.lcdMirrored ? image.mirrored(true, true) : image)
                                    : transformDeckImage(image, f.rotation, f.mirrorHorizontal, f.mirrorVertical);
        const QImage decoded = QImage::fromData(lcd ? encodeLcdImage(f, image) : encodeKeyImage(f, image), "JPEG");
        QCOMPARE(decoded.size(), expected.size());
        // These points are the centres of the quadrants, far from the colour borders where JPEG
        // compression smears.
        for (const QPointF& at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
            const QPoint point(int(at.x() * expected.width()), int(at.y() * expected.height()));
            const QRgb want = expected.pixel(point);
            const QRgb got = decoded.pixel(point);
            // JPEG is lossy, so the colours are compared with a tolerance. Any two of the four
            // colours differ by 210 in at least one channel, so 40 cannot confuse them.
            QVERIFY2(std::abs(qRed(want) - qRed(got)) < 40 && std::abs(qGreen(want) - qGreen(got)) < 40
                         && std::abs(qBlue(want) - qBlue(got)) < 40,
                     qPrintable(QStringLiteral("at %1,%2: %3 for %4")
                                    .arg(point.x())
                                    .arg(point.y())
                                    .arg(got, 8, 16)
                                    .arg(want, 8, 16)));
        }
    }

    void failingJpegWriterWarnsOnce()
    {
        plovis::test::LogCapture log;
        // Three separate buffers fail but only one warning is expected, so the memory of having
        // warned must outlive a single call. The log capture has to exist before the first
        // failure, or that one message would be missed.
        for (int i = 0; i < 3; ++i) {
            FailingBuffer buffer;
            QVERIFY(plovis::streamDeck::encodeJpegInto(patternImage(8, 8), buffer).isEmpty());
        }
        const auto warnings = log.matching(QStringLiteral("STREAMDECK JPEG encoding failed: "));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first().type, QtWarningMsg);
        // The mini's BMP does not go through the JPEG writer.
        QCOMPARE(encodeKeyImage(streamDeckFamily(0), patternImage(80, 80)).size(), 19254);
    }
};

PLOVIS_TEST_GUI_MAIN(TestStreamDeckReports)
#include "tst_streamdeckreports.moc"
