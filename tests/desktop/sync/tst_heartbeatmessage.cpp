// The heartbeat plaintext and what the pump takes from it: the round-trip sample and its
// bounds, hostile numbers, the payload; the window of the last 32 samples; and the peer address
// filter shared by the heartbeat and the link.

#include "sync/heartbeatmessage.h"
#include "sync/syncclock.h"
#include "sync/syncpeeraddress.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

using namespace plovis::sync;

// Checks the heartbeat plaintext by encoding or handwriting a message, parsing it at a chosen
// local time and comparing the reading. All times but those in the clock test are plain numbers,
// so the sample arithmetic is exact and no socket or wait is involved. Samples from parsed
// heartbeats then go through an RttSampleWindow, which turns single round trips into a clock
// offset. The address filter and the clock are tested on their own, and the slots share no state,
// so they can run in any order.
class TestHeartbeatMessage : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsTheFields()
    {
        // Positional initialisation: 7 goes out as "s", 1000 as "t", 900 as "e", 30 as "h" and 0
        // as "g". Reordering the struct's fields would silently change what this test sends.
        HeartbeatMessage message{7, 1000, 900, 30, 0, {}};
        const QByteArray text = encodeHeartbeat(message);
        // The comparison is byte for byte: keys are sorted, the sequence is text, and an empty
        // payload leaves out "p" altogether.
        QCOMPARE(text, QByteArray("{\"e\":900,\"g\":0,\"h\":30,\"s\":\"7\",\"t\":1000}"));
        message.payload = QJsonObject{{"mode", "leading"}};
        message.payloadAgeMs = 12;
        const std::optional<HeartbeatReading> reading = parseHeartbeat(encodeHeartbeat(message), 1100);
        QVERIFY(reading);
        QCOMPARE(reading->peerSentMs, 1000);
        QCOMPARE(reading->payloadAgeMs, 12);
        QVERIFY(reading->hasPayload);
        QCOMPARE(reading->payload, message.payload);
        // The payload's time is on the peer's clock: sent at 1000, already 12 ms old, so made at
        // 988.
        QCOMPARE(reading->payloadProducedMs, 988);
        // rtt = 1100 - 30 - 900 = 170, offset = 85 + 1000 - 1100.
        QVERIFY(reading->sample);
        QCOMPARE(reading->sample->rttMs, 170);
        QCOMPARE(reading->sample->offsetMs, -15);
    }

    void samples_data()
    {
        // Column names and types must match the QFETCH calls in samples(). The ll suffixes matter
        // because QtTest requires each value to have its column's exact type.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<qint64>("rtt");  // -1: no sample
        QTest::newRow("first heartbeat, no echo") << QByteArray("{\"t\":5,\"e\":0,\"h\":0}") << 100ll << true << -1ll;
        // The round trip is now - h - e, here 5000 - 0 - 1 = 4999, the largest accepted. One
        // millisecond more drops the sample but still parses the heartbeat.
        QTest::newRow("4999 ms") << QByteArray("{\"t\":5,\"e\":1,\"h\":0}") << 5000ll << true << 4999ll;
        QTest::newRow("5000 ms") << QByteArray("{\"t\":5,\"e\":1,\"h\":0}") << 5001ll << true << -1ll;
        // 120 - 50 - 100 = -30: a round trip cannot be negative, so there is no sample.
        QTest::newRow("negative") << QByteArray("{\"t\":5,\"e\":100,\"h\":50}") << 120ll << true << -1ll;
        QTest::newRow("echo as text") << QByteArray("{\"t\":5,\"e\":\"100\",\"h\":0}") << 120ll << true << -1ll;
        QTest::newRow("huge hold") << QByteArray("{\"t\":5,\"e\":100,\"h\":-9.2e18}") << 120ll << true << -1ll;
        QTest::newRow("huge echo") << QByteArray("{\"t\":5,\"e\":9.3e18,\"h\":0}") << 120ll << true << -1ll;
        // The round trip alone would be a plausible 20 ms, but the offset, 10 + t - 120, would
        // fall below the qint64 range. The sample is refused and the heartbeat still parses.
        QTest::newRow("huge time") << QByteArray("{\"t\":-9.223372036854775808e18,\"e\":100,\"h\":0}") << 120ll << true << -1ll;
        // Both numbers are cut to whole milliseconds before the subtraction: 120 - 0 - 100 = 20,
        // where the fractions would have given 18.2.
        QTest::newRow("fractions truncate") << QByteArray("{\"t\":5,\"e\":100.9,\"h\":0.9}") << 120ll << true << 20ll;
        QTest::newRow("array") << QByteArray("[1]") << 120ll << false << -1ll;
        QTest::newRow("not JSON") << QByteArray("{\"t\":") << 120ll << false << -1ll;
        QTest::newRow("empty") << QByteArray() << 120ll << false << -1ll;
    }

    void samples()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, now);
        QFETCH(bool, parsed);
        QFETCH(qint64, rtt);
        const std::optional<HeartbeatReading> reading = parseHeartbeat(text, now);
        QCOMPARE(bool(reading), parsed);
        if (!reading)
            return;
        QCOMPARE(reading->sample ? reading->sample->rttMs : -1, rtt);
        QVERIFY(!reading->hasPayload);
    }

    void hostileAgeSaturates()
    {
        // An age of 9.2e18 taken from a time of -9.2e18 lies far below the qint64 range, so the
        // result stops at the minimum. "p" is an array here: it counts as a payload being present
        // but reads as an empty object.
        const std::optional<HeartbeatReading> reading =
            parseHeartbeat("{\"t\":-9.2e18,\"g\":9.2e18,\"p\":[1]}", 10);
        QVERIFY(reading);
        QCOMPARE(reading->payloadProducedMs, std::numeric_limits<qint64>::min());
        QVERIFY(reading->hasPayload);
        QVERIFY(reading->payload.isEmpty());
    }

    // Only the last 32 samples count; the smallest round trip wins, the oldest of equals.
    void sampleWindow()
    {
        RttSampleWindow window;
        // Samples 0 to 7 have a round trip of 1 and would win if they were still held. The 32 that
        // remain, 8 to 39, run from 92 down to 61, so the last one added is the best.
        for (int i = 0; i < 40; ++i)
            window.add({i < 8 ? 1 : 100 - i, i});
        QCOMPARE(window.size(), 32);
        QCOMPARE(window.best(), (RttSample{61, 39}));
        window.add({61, 40});
        QCOMPARE(window.best(), (RttSample{61, 39}));
        window.clear();
        QVERIFY(window.isEmpty());
    }

    // Heartbeats through a relay that delays each way by 2 to 250 ms (a fixed pseudo-random
    // sequence), the peer's clock 5000 ms ahead: the clock offset the window gives, through which
    // every peer position is projected, stays within one frame of the truth; the best sample's
    // own offset is off by up to half its round trip.
    void clockOffsetThroughAJitteryRelay()
    {
        constexpr qint64 peerAheadMs = 5000;
        quint32 seed = 12345;
        const auto delay = [&seed] {
            // Unsigned arithmetic wraps by definition, so the sequence is the same on each run and
            // platform. The remainder is 0 to 248, which gives 2 to 250 ms.
            seed = seed * 1103515245u + 12345u;
            return 2 + qint64((seed & 0x7fffffffu) % 249);
        };
        RttSampleWindow window;
        qint64 localMs = 100000;
        qint64 worst = 0;
        for (int i = 0; i < 300; ++i) {
            const qint64 out = delay();
            const qint64 back = delay();
            const qint64 hold = 7;
            // The peer stamps the reply after the outward delay and its hold, on its own clock. A
            // sample's offset therefore comes to 5000 + (out - back) / 2: with 250 out and 2 back
            // it is 5124, wrong by 124 of a 252 ms round trip.
            const qint64 peerSentMs = localMs + out + hold + peerAheadMs;
            HeartbeatMessage message{quint64(i + 1), peerSentMs, localMs, hold, 0, {}};
            const std::optional<HeartbeatReading> reading =
                parseHeartbeat(encodeHeartbeat(message), localMs + out + hold + back);
            QVERIFY(reading && reading->sample);
            QCOMPARE(reading->sample->rttMs, out + back);
            // add() returns the window's current estimate, not the sample just given: its offset
            // is the clock offset and its round trip is the best one held.
            const RttSample kept = window.add(*reading->sample);
            QCOMPARE(kept.offsetMs, window.clockOffsetMs());
            QCOMPARE(kept.rttMs, window.best().rttMs);
            // The error counts only once the window has filled, as a few early samples may all be
            // lopsided.
            if (i >= RttSampleWindow::kMaxSamples)
                worst = std::max(worst, std::abs(kept.offsetMs - peerAheadMs));
            localMs += 100;
        }
        QVERIFY2(worst <= 16, qPrintable(QStringLiteral("off by %1 ms").arg(worst)));

        // Samples that cannot all be true (the peer's clock stepped): the best one's offset.
        RttSampleWindow stepped;
        // A true offset lies within half a round trip of its sample: 995 to 1005 here, 8998 to
        // 9002 for the next. The ranges do not meet, so the 4 ms sample decides.
        stepped.add({10, 1000});
        stepped.add({4, 9000});
        QCOMPARE(stepped.clockOffsetMs(), qint64(9000));
        QCOMPARE(RttSampleWindow().clockOffsetMs(), qint64(0));
    }

    void peerAddresses_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same v4") << "192.0.2.7" << QStringList{"192.0.2.7"} << true;
        QTest::newRow("v4-mapped sender") << "::ffff:192.0.2.7" << QStringList{"192.0.2.7"} << true;
        QTest::newRow("v4-mapped peer") << "192.0.2.7" << QStringList{"::ffff:192.0.2.7"} << true;
        QTest::newRow("other host") << "192.0.2.8" << QStringList{"192.0.2.7"} << false;
        QTest::newRow("second address") << "2001:db8::1" << QStringList{"192.0.2.7", "2001:db8::1"} << true;
        // Loopback addresses match one another across families and across 127.x.x.x, but only when
        // the peer list itself holds a loopback address.
        QTest::newRow("both loopback") << "127.0.0.1" << QStringList{"::1"} << true;
        QTest::newRow("v4-mapped loopback") << "::ffff:127.0.0.1" << QStringList{"127.0.0.2"} << true;
        QTest::newRow("loopback, peer elsewhere") << "127.0.0.1" << QStringList{"192.0.2.7"} << false;
        QTest::newRow("no peers") << "127.0.0.1" << QStringList{} << false;
        QTest::newRow("null sender") << "" << QStringList{"127.0.0.1"} << false;
    }

    void peerAddresses()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, peers);
        QFETCH(bool, accepted);
        QList<QHostAddress> list;
        for (const QString& peer : peers)
            list.append(QHostAddress(peer));
        QCOMPARE(isSyncPeerAddress(QHostAddress(sender), list), accepted);
    }

    void clockIsMonotonicAndNeverZero()
    {
        // Zero must stay out of the clock's range because an echo of 0 means that nothing has been
        // heard yet, as in the "no echo" row. Two calls may fall in the same millisecond, so the
        // second reading may equal the first.
        const qint64 first = syncClockMs();
        QVERIFY(first >= 1);
        QVERIFY(syncClockMs() >= first);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestHeartbeatMessage)
#include "tst_heartbeatmessage.moc"
