// The SNTP packet maths and reply checks: timestamp conversions, header rules, the delay bounds
// and the rounding of the corrected time.

#include "hostservices/sntppacket.h"

#include "support/testmain.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace plovis::sntp;

namespace {

// Builds a reply that passes the header check when originate is the sent timestamp, so a test can
// spoil one property at a time. originate must be kTimestampSize bytes long, because replace()
// with another length would change the packet size.
QByteArray serverReply(const QByteArray& originate)
{
    QByteArray reply(kPacketSize, '\0');
    reply[0] = char(0x24); // leap 0, version 4, server
    reply[1] = char(2);
    reply.replace(kOriginateOffset, kTimestampSize, originate);
    return reply;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, and every QFETCH there must match a column's name and type.
class TestSntpPacket : public QObject
{
    Q_OBJECT

private slots:
    void requestLayout()
    {
        const QByteArray request = buildClientRequest(1000);
        QCOMPARE(request.size(), 48);
        // 0x23 is 00 100 011 in binary: leap 0, version 4, mode 3 (client).
        QCOMPARE(quint8(request[0]), quint8(0x23));
        QCOMPARE(request.mid(1, 39), QByteArray(39, '\0'));
        // 1 s after the Unix epoch: 2208988801 = 0x83AA7E81, fraction 0.
        QCOMPARE(request.mid(40, 8), QByteArray::fromHex("83aa7e8100000000"));
    }

    void timestampRoundTrip_data()
    {
        QTest::addColumn<qint64>("unixMs");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("epoch") << qint64(0) << QByteArray::fromHex("83aa7e8000000000");
        QTest::newRow("half second") << qint64(500) << QByteArray::fromHex("83aa7e8080000000");
        // (999 * 2^32) / 1000 = 4290672328.704, truncated.
        QTest::newRow("999 ms") << qint64(999) << QByteArray::fromHex("83aa7e80ffbe76c8");
        // Seconds past 2036 wrap modulo 2^32 into the next era.
        QTest::newRow("era 1") << qint64(2085978496000LL) << QByteArray::fromHex("0000000000000000");
    }

    void timestampRoundTrip()
    {
        QFETCH(qint64, unixMs);
        QFETCH(QByteArray, bytes);
        // Writing at offset 8 of a zeroed buffer shows that the offset is honoured: the first half
        // must stay zero and the packet must not grow.
        QByteArray packet(16, '\0');
        writeNtpTimestamp(packet, 8, unixMs);
        QCOMPARE(packet.mid(8), bytes);
        QCOMPARE(packet.left(8), QByteArray(8, '\0'));
        // The era 1 row is only written, not read back, since its zero seconds read as 1900. The
        // tolerance covers the truncated fraction: 999 ms loses 0.704 / 2^32 s, under 0.000001 ms.
        if (unixMs < 2085978496000LL)
            QVERIFY(std::fabs(readNtpTimestampMs(packet, 8) - double(unixMs)) < 1e-3);
    }

    void readBeforeUnixEpochIsNegative()
    {
        // Seconds 1, fraction 0 is one second after the start of 1900. The reader keeps it
        // negative and does not move it into era 1.
        const QByteArray packet = QByteArray::fromHex("0000000100000000");
        QCOMPARE(readNtpTimestampMs(packet, 0), (1.0 - 2208988800.0) * 1000.0);
    }

    void replyHeader_data()
    {
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<int>("stratum");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("foreignOriginate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("v4 server") << 0x24 << 2 << 48 << false << true;
        QTest::newRow("v3 server") << 0x1c << 2 << 48 << false << true;
        QTest::newRow("leap 1 and 2 are fine") << 0x64 << 2 << 48 << false << true;
        QTest::newRow("stratum 1") << 0x24 << 1 << 48 << false << true;
        QTest::newRow("stratum 15") << 0x24 << 15 << 48 << false << true;
        QTest::newRow("longer reply") << 0x24 << 2 << 68 << false << true;
        QTest::newRow("stratum 0") << 0x24 << 0 << 48 << false << false;
        QTest::newRow("stratum 16") << 0x24 << 16 << 48 << false << false;
        QTest::newRow("leap 3") << 0xe4 << 2 << 48 << false << false;
        QTest::newRow("version 2") << 0x14 << 2 << 48 << false << false;
        QTest::newRow("version 5") << 0x2c << 2 << 48 << false << false;
        QTest::newRow("mode 5 broadcast") << 0x25 << 2 << 48 << false << false;
        QTest::newRow("mode 3 client") << 0x23 << 2 << 48 << false << false;
        QTest::newRow("47 bytes") << 0x24 << 2 << 47 << false << false;
        QTest::newRow("foreign originate") << 0x24 << 2 << 48 << true << false;
    }

    void replyHeader()
    {
        QFETCH(int, firstByte);
        QFETCH(int, stratum);
        QFETCH(int, length);
        QFETCH(bool, foreignOriginate);
        QFETCH(bool, accepted);
        const QByteArray request = buildClientRequest(1700000000123LL);
        const QByteArray sent = request.mid(kTransmitOffset, kTimestampSize);
        QByteArray originate = sent;
        // Flipping the lowest bit of the fraction changes the time by 2^-32 s, so only an exact
        // comparison of the bytes rejects it.
        if (foreignOriginate)
            originate[7] = char(originate[7] ^ 1);
        QByteArray reply = serverReply(originate);
        reply[0] = char(firstByte);
        reply[1] = char(stratum);
        // Length 47 cuts off the last byte, and 68 appends nonzero filler that must not affect the
        // verdict. Accepted rows still have zero receive and transmit times; correctedUnixMs has
        // to reject such values.
        reply.resize(length, '\x5a');
        QCOMPARE(isAcceptableReplyHeader(reply, sent), accepted);
    }

    void nothingSentAcceptsNothing()
    {
        // With no sent timestamp to match, even a well-formed reply is refused.
        QVERIFY(!isAcceptableReplyHeader(serverReply(QByteArray(8, '\0')), QByteArray()));
    }

    void correctedTime_data()
    {
        QTest::addColumn<qint64>("t1");
        QTest::addColumn<double>("t2");
        QTest::addColumn<double>("t3");
        QTest::addColumn<qint64>("t4");
        QTest::addColumn<qint64>("corrected"); // -1: rejected
        // Delay is (T4 - T1) - (T3 - T2) = 40 - 10 = 30, and the result is T3 plus half of it: 170
        // + 15 = 185. With T2 at 161 the delay is 31, and 185.5 becomes 186.
        QTest::newRow("delay 30") << qint64(100) << 160.0 << 170.0 << qint64(140) << qint64(185);
        QTest::newRow("half rounds away from zero") << qint64(100) << 161.0 << 170.0 << qint64(140) << qint64(186);
        // A delay may be slightly negative: 10 - 20 = -10 still passes and gives 220 - 5 = 215.
        // Both limits, -10 and 5000, are inclusive, and half a millisecond beyond either is
        // rejected.
        QTest::newRow("delay exactly -10") << qint64(100) << 200.0 << 220.0 << qint64(110) << qint64(215);
        QTest::newRow("delay -10.5") << qint64(100) << 200.0 << 220.5 << qint64(110) << qint64(-1);
        QTest::newRow("delay exactly 5000") << qint64(100) << 200.0 << 200.0 << qint64(5100) << qint64(2700);
        QTest::newRow("delay 5000.5") << qint64(100) << 199.5 << 200.0 << qint64(5101) << qint64(-1);
        QTest::newRow("T2 equal to T3") << qint64(100) << 150.0 << 150.0 << qint64(120) << qint64(160);
        // The delay here is 20 + 1 = 21, well within bounds, so only the order of T2 and T3 can
        // cause the rejection.
        QTest::newRow("T2 after T3") << qint64(100) << 151.0 << 150.0 << qint64(120) << qint64(-1);
        QTest::newRow("T2 zero") << qint64(100) << 0.0 << 10.0 << qint64(120) << qint64(-1);
        QTest::newRow("T2 before 1970") << qint64(100) << -5.0 << 10.0 << qint64(120) << qint64(-1);
        // Every ordered comparison with NaN is false, so range checks that look for bad values
        // would let it through.
        QTest::newRow("T2 NaN") << qint64(100) << std::numeric_limits<double>::quiet_NaN() << 10.0 << qint64(120) << qint64(-1);
        QTest::newRow("T3 infinite") << qint64(100) << 5.0 << std::numeric_limits<double>::infinity() << qint64(120) << qint64(-1);
    }

    void correctedTime()
    {
        QFETCH(qint64, t1);
        QFETCH(double, t2);
        QFETCH(double, t3);
        QFETCH(qint64, t4);
        QFETCH(qint64, corrected);
        const auto result = correctedUnixMs(t1, t2, t3, t4);
        if (corrected < 0) {
            QVERIFY(!result);
        } else {
            // QVERIFY returns from the slot on failure, so an empty result is never dereferenced
            // below.
            QVERIFY(result);
            QCOMPARE(*result, corrected);
        }
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the class definition.
PLOVIS_TEST_GUILESS_MAIN(TestSntpPacket)
#include "tst_sntppacket.moc"
