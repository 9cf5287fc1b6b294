// The largest frame an AV1 sequence header states: from an encoder's temporal unit, from
// hand-made reduced headers of each layout, and from damaged bytes, which state nothing and
// read nothing past their end.

#include "support/mediagenerator.h"
#include "support/testmain.h"

#include "media/av1sequenceheader.h"

#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

QByteArray packBits(const QByteArray& bits)
{
    QByteArray out;
    for (qsizetype at = 0; at < bits.size(); at += 8)
        out.append(char(bits.mid(at, 8).leftJustified(8, '0').toUInt(nullptr, 2)));
    return out;
}

// A sequence header OBU with the reduced header of a still picture: profile, size, bit depth and
// (profile 2 at 12 bits) subsampling.
QByteArray reducedSequence(int profile, QSize size, bool high, bool twelve = false, int subsamplingX = 1,
                           int subsamplingY = 1)
{
    QByteArray bits;
    const auto put = [&](quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.append((value >> i) & 1 ? '1' : '0');
    };
    put(quint32(profile), 3);
    put(1, 1); // still picture
    put(1, 1); // reduced header
    put(8, 5); // level
    put(15, 4);
    put(15, 4); // 16 bits a side
    put(quint32(size.width() - 1), 16);
    put(quint32(size.height() - 1), 16);
    put(0, 3); // superblock size, filter intra, edge filter
    put(0, 3); // superres, cdef, restoration
    put(high ? 1 : 0, 1);
    if (profile == 2 && high)
        put(twelve ? 1 : 0, 1);
    if (profile != 1)
        put(0, 1); // not monochrome
    put(0, 1);     // no colour description
    put(0, 1);     // range
    if (profile == 2 && twelve) {
        put(quint32(subsamplingX), 1);
        if (subsamplingX)
            put(quint32(subsamplingY), 1);
    }
    put(0, 1); // separate delta q
    put(1, 1); // trailing bit
    const QByteArray payload = packBits(bits);
    return QByteArray(1, char(0x0a)) + char(payload.size()) + payload;
}

QString stated(const QByteArray& bytes)
{
    const std::vector<std::uint8_t> copy(bytes.begin(), bytes.end()); // exactly its length
    const std::optional<plovis::Av1Sequence> sequence = plovis::av1SequenceHeader(copy.data(), copy.size());
    if (!sequence)
        return {};
    return QStringLiteral("%1x%2 %3 %4")
        .arg(sequence->largestFrame.width())
        .arg(sequence->largestFrame.height())
        .arg(sequence->chroma)
        .arg(sequence->bitDepth);
}

} // namespace

class Av1SequenceHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { plovis::test::ensureGStreamer(); }

    void reducedHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray temporalDelimiter("\x12\x00", 2);
        QTest::newRow("profile 0, 8-bit 4:2:0, behind a temporal delimiter")
            << temporalDelimiter + reducedSequence(0, QSize(5120, 2880), false) << QStringLiteral("5120x2880 4:2:0 8");
        QTest::newRow("profile 1, 10-bit 4:4:4") << reducedSequence(1, QSize(65536, 2), true)
                                                 << QStringLiteral("65536x2 4:4:4 10");
        QTest::newRow("profile 2, 12-bit 4:2:2") << reducedSequence(2, QSize(64, 64), true, true, 1, 0)
                                                 << QStringLiteral("64x64 4:2:2 12");
        QTest::newRow("profile 2, 10-bit is 4:2:2") << reducedSequence(2, QSize(64, 64), true)
                                                    << QStringLiteral("64x64 4:2:2 10");
        QByteArray forbidden = reducedSequence(0, QSize(64, 64), false);
        forbidden[0] = char(forbidden[0] | 0x80);
        QTest::newRow("forbidden bit") << forbidden << QString();
        QByteArray overlong = reducedSequence(0, QSize(64, 64), false);
        overlong[1] = char(0x7f);
        QTest::newRow("size past the end") << overlong << QString();
        QTest::newRow("unending size field") << QByteArray("\x0a\xff\xff\xff", 4) << QString();
        QTest::newRow("padding only") << QByteArray("\x7a\x01\x00", 3) << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void reducedHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(stated(bytes), expected);
    }

    // An encoder's first temporal unit states its size; every cut of it inside the sequence
    // header states nothing, and no cut reads past its end.
    void encodedTemporalUnit()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("unit.obu"));
        QString why;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc pattern=black num-buffers=1 ! "
                                    "video/x-raw,width=96,height=48,framerate=25/1,format=Y444 ! av1enc "
                                    "usage-profile=realtime cpu-used=10 ! av1parse ! "
                                    "video/x-av1,stream-format=obu-stream,alignment=tu ! filesink location=\"%1\"")
                         .arg(path),
                     {}, &why),
                 qPrintable(why));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray unit = file.readAll();
        QCOMPARE(stated(unit), QStringLiteral("96x48 4:4:4 8"));
        for (qsizetype length = 0; length < unit.size(); ++length) {
            const QString cut = stated(unit.left(length));
            QVERIFY2(cut.isEmpty() || cut == QLatin1String("96x48 4:4:4 8"), qPrintable(cut));
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(Av1SequenceHeaderTest)
#include "tst_av1sequenceheader.moc"
