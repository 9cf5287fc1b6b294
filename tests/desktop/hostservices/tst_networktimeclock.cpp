// The network time clock against a loopback SNTP responder (a QUdpSocket on 127.0.0.1): a good
// reply synchronises it; forged, stale or malformed replies never move it; failures keep the
// time it reports; an injected clock source shows it ignores changes of the computer clock.

#include "hostservices/networktimeclock.h"
#include "hostservices/sntppacket.h"

#include "support/scopedtimezone.h"
#include "support/testmain.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <ctime>

using namespace plovis;

namespace {

constexpr int kWaitMs = 15000;
constexpr qint64 kT1 = 1700000000000LL; // a whole second, so exchanges stay exact

// The computer clock and the monotonic clock of the clock under test, moved by the test.
struct FakeTime {
    qint64 unixMs = kT1;
    qint64 bootTimeMs = 5000;
    qint64 earliestUnixMs = 0;
    quint32 randomBits = 0x9e3779b9U;

    NetworkTimeSource source()
    {
        NetworkTimeSource s;
        s.unixMs = [this] { return unixMs; };
        s.bootTimeMs = [this] { return bootTimeMs; };
        s.randomBits = [this] { return randomBits; };
        s.earliestUnixMs = earliestUnixMs;
        return s;
    }
};

// NTP timestamp bytes: whole Unix seconds plus a raw 2^-32 s fraction.
QByteArray ntpBytes(qint64 unixSeconds, quint32 fraction = 0)
{
    QByteArray bytes(8, '\0');
    const auto seconds = quint32(quint64(unixSeconds + plovis::sntp::kNtpUnixEpochOffsetSeconds) & 0xffffffffULL);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((seconds >> (24 - 8 * i)) & 0xff);
        bytes[4 + i] = char((fraction >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
}

struct Request {
    QByteArray bytes;
    QHostAddress sender;
    quint16 senderPort = 0;
    QByteArray transmit() const { return bytes.mid(40, 8); }
};

struct ReplySpec {
    quint8 firstByte = 0x24;
    quint8 stratum = 2;
    QByteArray originate;      // empty: the request's transmit bytes
    QByteArray receive;        // T2
    QByteArray transmit;       // T3
    int length = 48;
};

QByteArray buildReply(const Request& request, const ReplySpec& spec)
{
    QByteArray reply(48, '\0');
    reply[0] = char(spec.firstByte);
    reply[1] = char(spec.stratum);
    reply.replace(24, 8, spec.originate.isEmpty() ? request.transmit() : spec.originate);
    reply.replace(32, 8, spec.receive);
    reply.replace(40, 8, spec.transmit);
    reply.resize(spec.length, '\x11');
    return reply;
}

// A reply whose T2 = T3 = kT1 + offsetSeconds: with T4 - T1 = d the delay is d and the
// corrected time T4 + offset - d/2 ... computed by the test from the same formula.
ReplySpec replyAt(qint64 offsetSeconds)
{
    ReplySpec spec;
    spec.receive = ntpBytes(kT1 / 1000 + offsetSeconds);
    spec.transmit = spec.receive;
    return spec;
}

class Responder {
public:
    explicit Responder(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0)
    {
        bound_ = socket_.bind(address, port);
    }
    bool isBound() const { return bound_; }
    quint16 port() const { return socket_.localPort(); }

    // Waits for the next request the clock sends.
    bool waitForRequest(Request* request)
    {
        if (!QTest::qWaitFor([&] { return socket_.hasPendingDatagrams(); }, kWaitMs))
            return false;
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        request->bytes = datagram.data();
        request->sender = datagram.senderAddress();
        request->senderPort = quint16(datagram.senderPort());
        ++received_;
        return true;
    }

    // Every request that reached the responder, those not waited for included (a loopback
    // datagram is queued by the time its send returns).
    int receivedRequests()
    {
        while (socket_.hasPendingDatagrams()) {
            socket_.receiveDatagram();
            ++received_;
        }
        return received_;
    }

    void send(const Request& to, const QByteArray& reply)
    {
        socket_.writeDatagram(reply, to.sender, to.senderPort);
    }

private:
    QUdpSocket socket_;
    bool bound_ = false;
    int received_ = 0;
};

struct ClockUnderTest {
    FakeTime time;
    std::unique_ptr<NetworkTimeClock> clock;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> synchronizedChanged;

    ClockUnderTest(const QString& host, quint16 port, qint64 earliestUnixMs = 0)
    {
        time.earliestUnixMs = earliestUnixMs;
        clock = std::make_unique<NetworkTimeClock>(host, port, time.source());
        started = std::make_unique<QSignalSpy>(clock.get(), &NetworkTimeClock::synchronizationStarted);
        finished = std::make_unique<QSignalSpy>(clock.get(), &NetworkTimeClock::synchronizationFinished);
        synchronizedChanged = std::make_unique<QSignalSpy>(clock.get(), &NetworkTimeClock::networkSynchronizationChanged);
    }

    bool waitFinished(int count = 1) { return QTest::qWaitFor([&] { return finished->count() >= count; }, kWaitMs); }
    bool lastResult() const { return finished->last().at(0).toBool(); }
    qint64 nowMs() const { return clock->currentDateTime().toMSecsSinceEpoch(); }
};

// Answers the clock's next request with a good reply 40 ms after T1 (T2 = T3 = T1 + 100 s):
// the clock then reads kT1 + 100020.
bool synchroniseWithGoodReply(Responder& responder, ClockUnderTest& t)
{
    Request request;
    if (!responder.waitForRequest(&request))
        return false;
    t.time.unixMs = kT1 + 40;
    responder.send(request, buildReply(request, replyAt(100)));
    return t.waitFinished(t.finished->count() + 1) && t.lastResult();
}

} // namespace

class TestNetworkTimeClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("ORVANE_NTP_SERVER");
    }

    void goodReplySynchronises()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        QVERIFY(!t.clock->isSynchronized());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        QCOMPARE(t.started->count(), 1);
        QVERIFY(t.clock->isSynchronizing());
        QCOMPARE(request.bytes.size(), 48);
        QCOMPARE(quint8(request.bytes[0]), quint8(0x23));
        // Whole seconds of T1; the fraction below the millisecond carries random bits.
        QCOMPARE(request.transmit().left(4), ntpBytes(kT1 / 1000).left(4));
        QVERIFY(plovis::sntp::readNtpTimestampMs(request.bytes, 40) >= double(kT1));
        QVERIFY(plovis::sntp::readNtpTimestampMs(request.bytes, 40) < double(kT1 + 1));

        t.time.unixMs = kT1 + 40; // T4: delay 40 ms
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
        QVERIFY(t.clock->isSynchronized());
        QVERIFY(!t.clock->isSynchronizing());
        QCOMPARE(t.synchronizedChanged->count(), 1);
        QCOMPARE(t.synchronizedChanged->first().at(0).toBool(), true);
        // T4 + ((T2 - T1) + (T3 - T4)) / 2 = T1 + 100 s + 20 ms, whatever the computer clock says.
        QCOMPARE(t.nowMs(), kT1 + 100020);
        t.time.bootTimeMs += 1500;
        QCOMPARE(t.nowMs(), kT1 + 101520);
    }

    // Each bad reply is followed by a good one: the clock must land on the good one's time.
    void badReplyIgnored_data()
    {
        QTest::addColumn<int>("firstByte");
        QTest::addColumn<int>("stratum");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("foreignOriginate");
        QTest::addColumn<bool>("t2AfterT3");
        QTest::newRow("mode 5") << 0x25 << 2 << 48 << false << false;
        QTest::newRow("mode 3 (own request reflected)") << 0x23 << 2 << 48 << false << false;
        QTest::newRow("version 2") << 0x14 << 2 << 48 << false << false;
        QTest::newRow("leap 3") << 0xe4 << 2 << 48 << false << false;
        QTest::newRow("stratum 0") << 0x24 << 0 << 48 << false << false;
        QTest::newRow("stratum 16") << 0x24 << 16 << 48 << false << false;
        QTest::newRow("foreign originate") << 0x24 << 2 << 48 << true << false;
        QTest::newRow("short") << 0x24 << 2 << 40 << false << false;
        QTest::newRow("T2 after T3") << 0x24 << 2 << 48 << false << true;
    }

    void badReplyIgnored()
    {
        QFETCH(int, firstByte);
        QFETCH(int, stratum);
        QFETCH(int, length);
        QFETCH(bool, foreignOriginate);
        QFETCH(bool, t2AfterT3);
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.time.unixMs = kT1 + 40;

        ReplySpec forged = replyAt(-86400); // a day back, if it were taken
        forged.firstByte = quint8(firstByte);
        forged.stratum = quint8(stratum);
        forged.length = length;
        if (foreignOriginate)
            forged.originate = ntpBytes(kT1 / 1000 - 1);
        if (t2AfterT3)
            forged.transmit = ntpBytes(kT1 / 1000 - 86401);
        responder.send(request, buildReply(request, forged));
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
        QCOMPARE(t.finished->count(), 1);
        QCOMPARE(t.nowMs(), kT1 + 100020);
    }

    void forgedReplyAloneNeverMovesTheClock()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        ReplySpec forged = replyAt(-86400);
        forged.stratum = 0;
        responder.send(request, buildReply(request, forged));
        // Only one address: the request times out and the synchronisation fails.
        QVERIFY(t.waitFinished());
        QVERIFY(!t.lastResult());
        QVERIFY(!t.clock->isSynchronized());
        QCOMPARE(t.synchronizedChanged->count(), 0);
        t.time.unixMs = kT1 + 777;
        QCOMPARE(t.nowMs(), kT1 + 777); // the computer's time
    }

    // Over the socket with exact times: T2 = T3 (whole seconds) or T3 - T2 = 1 s or 62.5 ms.
    void delayBounds_data()
    {
        QTest::addColumn<qint64>("roundTripMs"); // T4 - T1
        QTest::addColumn<quint32>("serverHoldFraction"); // T3 - T2 in 2^-32 s beyond 0 or 1 s
        QTest::addColumn<int>("serverHoldSeconds");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("delay 5000") << qint64(5000) << 0u << 0 << true;
        QTest::newRow("delay 5001") << qint64(5001) << 0u << 0 << false;
        QTest::newRow("delay -10") << qint64(990) << 0u << 1 << true;
        QTest::newRow("delay -11") << qint64(989) << 0u << 1 << false;
        QTest::newRow("delay -10.5") << qint64(52) << (1u << 28) << 0 << false; // 2^28 = 62.5 ms
    }

    void delayBounds()
    {
        QFETCH(qint64, roundTripMs);
        QFETCH(quint32, serverHoldFraction);
        QFETCH(int, serverHoldSeconds);
        QFETCH(bool, accepted);
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.time.unixMs = kT1 + roundTripMs;
        ReplySpec spec;
        spec.receive = ntpBytes(kT1 / 1000 + 100);
        spec.transmit = ntpBytes(kT1 / 1000 + 100 + serverHoldSeconds, serverHoldFraction);
        responder.send(request, buildReply(request, spec));
        QVERIFY(t.waitFinished());
        QCOMPARE(t.lastResult(), accepted);
        QCOMPARE(t.clock->isSynchronized(), accepted);
    }

    void otherPortAndOtherAddressIgnored()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        Responder otherPort;
        QVERIFY(otherPort.isBound());
        // Loopback holds all of 127/8: the same port on another address.
        Responder otherAddress(QHostAddress(QStringLiteral("127.0.0.2")), responder.port());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.time.unixMs = kT1 + 40;
        otherPort.send(request, buildReply(request, replyAt(-86400)));
        if (otherAddress.isBound())
            otherAddress.send(request, buildReply(request, replyAt(-3600)));
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
        QCOMPARE(t.nowMs(), kT1 + 100020);
        if (!otherAddress.isBound())
            QSKIP("127.0.0.2 cannot be bound here; the other-port case passed");
    }

    void staleOriginateOfEarlierRequestIgnored()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request first;
        QVERIFY(responder.waitForRequest(&first));
        t.time.unixMs = kT1 + 40;
        responder.send(first, buildReply(first, replyAt(100)));
        QVERIFY(t.waitFinished());

        t.time.unixMs = kT1 + 60000;
        t.time.bootTimeMs += 60000;
        t.clock->synchronize();
        Request second;
        QVERIFY(responder.waitForRequest(&second));
        QVERIFY(second.transmit() != first.transmit());
        t.time.unixMs = kT1 + 60010;
        // A late copy answering the first request, then the real answer.
        ReplySpec stale = replyAt(-86400);
        stale.originate = first.transmit();
        responder.send(second, buildReply(second, stale));
        responder.send(second, buildReply(second, replyAt(200)));
        QVERIFY(t.waitFinished(2));
        QVERIFY(t.lastResult());
        // T1 = kT1 + 60 s, T2 = T3 = kT1 + 200 s, T4 = T1 + 10 ms.
        QCOMPARE(t.nowMs(), kT1 + 200005);
        QCOMPARE(t.synchronizedChanged->count(), 1); // only the first success
    }

    // Datagrams arriving faster than they are read must not hold the GUI thread: the clock reads
    // a bounded batch per turn of the event loop and still takes the real reply behind them.
    void floodReadInBatches_data()
    {
        QTest::addColumn<bool>("fromServer");
        QTest::newRow("forged replies from the server") << true;
        QTest::newRow("datagrams from another port") << false;
    }

    void floodReadInBatches()
    {
        QFETCH(bool, fromServer);
        Responder responder;
        QVERIFY(responder.isBound());
        Responder stranger;
        QVERIFY(stranger.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        auto* socket = t.clock->findChild<QUdpSocket*>();
        QVERIFY(socket);
        int notifications = 0;
        bool firstLeftItSynchronizing = false;
        // Connected after the clock's own handler, so it sees what one notification consumed.
        connect(socket, &QUdpSocket::readyRead, this, [&] {
            if (++notifications == 1)
                firstLeftItSynchronizing = t.clock->isSynchronizing();
        });
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.time.unixMs = kT1 + 40;
        ReplySpec forged = replyAt(-86400);
        forged.originate = ntpBytes(kT1 / 1000 - 1);
        const QByteArray junk = buildReply(request, forged);
        // Few enough to fit a small receive buffer; all queued before the clock reads any.
        for (int i = 0; i < 100; ++i)
            (fromServer ? responder : stranger).send(request, junk);
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
        QCOMPARE(t.nowMs(), kT1 + 100020);
        QVERIFY(firstLeftItSynchronizing);
        QVERIFY(notifications > 1);
    }

    void synchronizeDuringSynchronisationIsIgnored()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.clock->synchronize();
        t.clock->synchronize();
        QCOMPARE(t.started->count(), 1);
        t.time.unixMs = kT1 + 40;
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QCOMPARE(t.started->count(), 1);
        QCOMPARE(t.finished->count(), 1);
    }

    void failureKeepsLastReference()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        QVERIFY(synchroniseWithGoodReply(responder, t));

        t.clock->synchronize();
        Request request;
        QVERIFY(responder.waitForRequest(&request)); // and no answer
        QVERIFY(t.waitFinished(2));
        QVERIFY(!t.lastResult());
        QVERIFY(t.clock->isSynchronized());
        QCOMPARE(t.synchronizedChanged->count(), 1);
        t.time.bootTimeMs += 250;
        QCOMPARE(t.nowMs(), kT1 + 100020 + 250);
    }

    void computerClockChangeDoesNotMoveIt()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        QVERIFY(synchroniseWithGoodReply(responder, t));
        t.time.unixMs -= 3 * 3600 * 1000; // the operator sets the computer clock back
        t.time.bootTimeMs += 10;
        QCOMPARE(t.nowMs(), kT1 + 100030);
        t.time.unixMs += 48 * 3600 * 1000;
        QCOMPARE(t.nowMs(), kT1 + 100030);
    }

    void ipv6LiteralUsedWithoutLookup()
    {
        Responder responder(QHostAddress(QHostAddress::LocalHostIPv6));
        if (!responder.isBound())
            QSKIP("no IPv6 loopback here");
        ClockUnderTest t(QStringLiteral("::1"), responder.port());
        QVERIFY(synchroniseWithGoodReply(responder, t));
        QVERIFY(t.lastResult());
        QCOMPARE(t.nowMs(), kT1 + 100020);
    }

    void hostNameFromLocalHostsFile()
    {
        // Only the local hosts file: never a name server.
        QFile hosts(QStringLiteral("/etc/hosts"));
        if (!hosts.open(QIODevice::ReadOnly) || !hosts.readAll().contains("127.0.0.1"))
            QSKIP("no local hosts file entry for localhost");
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("localhost"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request)); // IPv4 is tried first
        t.time.unixMs = kT1 + 40;
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
    }

    void addressOrder()
    {
        const QHostAddress v6a(QStringLiteral("2001:db8::1"));
        const QHostAddress v6b(QStringLiteral("2001:db8::2"));
        const QHostAddress v4a(QStringLiteral("192.0.2.1"));
        const QHostAddress v4b(QStringLiteral("192.0.2.2"));
        QCOMPARE(orderNetworkTimeAddresses({v6a, v4a}), (QList<QHostAddress>{v4a, v6a}));
        QCOMPARE(orderNetworkTimeAddresses({v6b, v4b, v6a, v4a, v4b, v6b}),
                 (QList<QHostAddress>{v4b, v4a, v6b, v6a}));
        QVERIFY(orderNetworkTimeAddresses({}).isEmpty());
    }

    void timeZone()
    {
        FakeTime time;
        NetworkTimeClock clock(QStringLiteral("127.0.0.1"), 9, time.source());
        const QTimeZone plusNine(9 * 3600);
        clock.setTimeZone(plusNine);
        QCOMPARE(clock.currentDateTime().timeZone(), plusNine);
        QCOMPARE(clock.currentDateTime().offsetFromUtc(), 9 * 3600);
        QCOMPARE(clock.currentDateTime().toMSecsSinceEpoch(), kT1);
        clock.setTimeZone(QTimeZone("No/Such_Zone"));
        QCOMPARE(clock.timeZone(), QTimeZone::systemTimeZone());
        QCOMPARE(clock.currentDateTime().timeZone(), QTimeZone::systemTimeZone());
    }

    // A TZ that Qt cannot read leaves it without a system zone; the C library keeps local time on
    // UTC then, and so does the clock rather than answering no time at all.
    void unreadableSystemZoneAnswersInUtc_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::newRow("unknown zone name") << QByteArray("Nowhere/Zone");
        QTest::newRow("missing zone file") << QByteArray(":/nonexistent/zoneinfo");
    }

    void unreadableSystemZoneAnswersInUtc()
    {
        QFETCH(QByteArray, tz);
        const plovis::test::ScopedTimeZoneVariable zoneVariable{tz};
        QVERIFY(!QTimeZone::systemTimeZone().isValid());

        FakeTime time;
        NetworkTimeClock clock(QStringLiteral("127.0.0.1"), 9, time.source());
        QVERIFY(clock.timeZone().isValid());
        QVERIFY(clock.currentDateTime().isValid());
        QCOMPARE(clock.currentDateTime().toMSecsSinceEpoch(), kT1);
        QCOMPARE(clock.currentDateTime().offsetFromUtc(), 0);
        clock.setTimeZone(QTimeZone());
        QVERIFY(clock.currentDateTime().isValid());
        QCOMPARE(clock.currentDateTime().toMSecsSinceEpoch(), kT1);
    }

    void serverFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("off");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("off") << "off" << true << "" << 123;
        QTest::newRow("OFF") << " OFF " << true << "" << 123;
        QTest::newRow("empty") << "" << true << "" << 123;
        QTest::newRow("host") << "time.example" << false << "time.example" << 123;
        QTest::newRow("host:port") << "127.0.0.1:4123" << false << "127.0.0.1" << 4123;
        QTest::newRow("bracketed v6") << "[::1]:5123" << false << "::1" << 5123;
        QTest::newRow("bracketed v6 no port") << "[::1]" << false << "::1" << 123;
        QTest::newRow("bare v6") << "fe80::1" << false << "fe80::1" << 123;
        QTest::newRow("port 0") << "127.0.0.1:0" << true << "" << 123;
        QTest::newRow("port too big") << "127.0.0.1:65536" << true << "" << 123;
        QTest::newRow("port not a number") << "127.0.0.1:x" << true << "" << 123;
        QTest::newRow("no host") << ":123" << true << "" << 123;
        QTest::newRow("unclosed bracket") << "[::1:123" << true << "" << 123;
        QTest::newRow("bracketed name") << "[time.example]:123" << true << "" << 123;
        QTest::newRow("bare colons, not an address") << "a:b:c" << true << "" << 123;
    }

    void serverFromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, off);
        QFETCH(QString, host);
        QFETCH(int, port);
        const NetworkTimeServer server = networkTimeServerFromText(text);
        QCOMPARE(server.networkOff, off);
        if (!off) {
            QCOMPARE(server.host, host);
            QCOMPARE(int(server.port), port);
        }
    }

    void environmentTurnsNetworkOff()
    {
        qputenv("ORVANE_NTP_SERVER", "off");
        NetworkTimeClock clock;
        qunsetenv("ORVANE_NTP_SERVER");
        QVERIFY(!clock.isNetworkEnabled());
        QSignalSpy started(&clock, &NetworkTimeClock::synchronizationStarted);
        QSignalSpy finished(&clock, &NetworkTimeClock::synchronizationFinished);
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY(!clock.isSynchronized());
        QVERIFY(!clock.isSynchronizing());
    }

    void environmentNamesServer()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        qputenv("ORVANE_NTP_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(responder.port()));
        NetworkTimeClock clock;
        qunsetenv("ORVANE_NTP_SERVER");
        QCOMPARE(clock.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(clock.port(), responder.port());
        QSignalSpy finished(&clock, &NetworkTimeClock::synchronizationFinished);
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        // Real clocks here: answer with the client's own transmit time as T2 and T3.
        ReplySpec spec;
        spec.receive = request.transmit();
        spec.transmit = request.transmit();
        responder.send(request, buildReply(request, spec));
        QVERIFY(finished.wait(kWaitMs) || finished.count() == 1);
        QVERIFY(finished.first().at(0).toBool());
        QVERIFY(clock.isSynchronized());
    }

    // A suspend: the boot-time clock runs on through the sleep while the monotonic clock stops.
    // The clock must follow the boot-time clock, so it is not an hour behind after the wake-up.
    void bootTimeClockCarriesTheSleep()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        QVERIFY(synchroniseWithGoodReply(responder, t));
        t.time.bootTimeMs += 3600 * 1000;
        t.time.unixMs += 3600 * 1000;
        QCOMPARE(t.nowMs(), kT1 + 100020 + 3600 * 1000);

        // The system source reads CLOCK_BOOTTIME, which never runs behind CLOCK_MONOTONIC.
        timespec monotonic{};
        ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
        const qint64 bootMs = NetworkTimeSource::system().bootTimeMs();
        timespec boot{};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        QVERIFY(bootMs >= qint64(monotonic.tv_sec) * 1000 + monotonic.tv_nsec / 1000000);
        QVERIFY(bootMs <= qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000);
    }

    // An off-path sender who knows the time to the millisecond echoes the originate it expects:
    // the random bits below the millisecond make that guess wrong, so the forged time is never
    // taken and the real reply that follows is.
    void guessedOriginateRefused()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        const QByteArray guess = plovis::sntp::buildClientRequest(kT1).mid(40, 8);
        QVERIFY(guess != request.transmit());
        QCOMPARE(guess.left(4), request.transmit().left(4));
        t.time.unixMs = kT1 + 40;
        ReplySpec forged = replyAt(-7200);
        forged.originate = guess;
        responder.send(request, buildReply(request, forged));
        QTest::qWait(100);
        QCOMPARE(t.finished->count(), 0);
        responder.send(request, buildReply(request, replyAt(100)));
        QVERIFY(t.waitFinished());
        QVERIFY(t.lastResult());
        QCOMPARE(t.nowMs(), kT1 + 100020);
    }

    void appliedOffsetLogged()
    {
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^NTP applied offset \\+99980 ms from 127\\.0\\.0\\.1")));
        QVERIFY(synchroniseWithGoodReply(responder, t));
    }

    // A time before the program was built is refused, also the 1970 reply that was once taken;
    // the synchronisation fails once the request's timer runs out and the clock keeps its time.
    void timeBeforeBuildDateRefused_data()
    {
        QTest::addColumn<qint64>("earliestUnixMs");
        QTest::addColumn<qint64>("replyOffsetSeconds");
        QTest::newRow("1970-01-02 against the build date") << qint64(plovis::sntp::buildDateUnixMs()) << -(kT1 / 1000 - 86400);
        QTest::newRow("a minute before the floor") << kT1 + 160000 << qint64(100);
    }

    void timeBeforeBuildDateRefused()
    {
        QFETCH(qint64, earliestUnixMs);
        QFETCH(qint64, replyOffsetSeconds);
        QVERIFY(plovis::sntp::buildDateUnixMs() > 1735689600000LL); // built after 2025-01-01
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port(), earliestUnixMs);
        Request request;
        QVERIFY(responder.waitForRequest(&request));
        t.time.unixMs = kT1 + 40;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused: its time .* is before this program was built")));
        responder.send(request, buildReply(request, replyAt(replyOffsetSeconds)));
        QVERIFY(t.waitFinished());
        QVERIFY(!t.lastResult());
        QVERIFY(!t.clock->isSynchronized());
        QCOMPARE(t.nowMs(), kT1 + 40);
    }

    // More than a day from the computer clock: taken only when a second request's reply agrees
    // (within a second); a disagreeing one starts the confirmation again.
    void farTimeNeedsAgreeingSecondReply_data()
    {
        QTest::addColumn<QList<qint64>>("offsetsSeconds"); // replies, one per request
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<qint64>("expectedSeconds");       // the time taken, from kT1
        QTest::newRow("two agreeing") << QList<qint64>{2 * 86400, 2 * 86400} << true << qint64(2 * 86400);
        QTest::newRow("second disagrees, third agrees with it")
            << QList<qint64>{-3 * 86400, 5 * 86400, 5 * 86400} << true << qint64(5 * 86400);
        QTest::newRow("never agreeing gives up") << QList<qint64>{2 * 86400, 4 * 86400, 6 * 86400, 8 * 86400}
                                                 << false << qint64(0);
        QTest::newRow("exactly a day needs no second") << QList<qint64>{86400} << true << qint64(86400);
    }

    void farTimeNeedsAgreeingSecondReply()
    {
        QFETCH(QList<qint64>, offsetsSeconds);
        QFETCH(bool, succeeds);
        QFETCH(qint64, expectedSeconds);
        Responder responder;
        QVERIFY(responder.isBound());
        ClockUnderTest t(QStringLiteral("127.0.0.1"), responder.port());
        for (const qint64 offset : offsetsSeconds) {
            Request request;
            QVERIFY(responder.waitForRequest(&request));
            QCOMPARE(t.finished->count(), 0);
            t.time.unixMs = kT1 + 40;
            // T2 = T3 = the server's time; the machine's clock does not move between requests.
            ReplySpec spec;
            spec.receive = ntpBytes(kT1 / 1000 + offset);
            spec.transmit = spec.receive;
            responder.send(request, buildReply(request, spec));
        }
        QVERIFY(t.waitFinished());
        QCOMPARE(t.lastResult(), succeeds);
        // One request per reply, none more: the confirmation step is bounded.
        QCOMPARE(responder.receivedRequests(), int(offsetsSeconds.size()));
        if (succeeds)
            QVERIFY(qAbs(t.nowMs() - (kT1 + expectedSeconds * 1000)) <= 40);
        else
            QCOMPARE(t.nowMs(), kT1 + 40);
    }

    void withoutEnvironmentTheDefaultServer()
    {
        // Construction alone touches no network: the first synchronisation waits for the event
        // loop, and this test never returns to it before the clock is gone.
        qunsetenv("ORVANE_NTP_SERVER");
        NetworkTimeClock clock;
        QCOMPARE(clock.host(), NetworkTimeClock::defaultServerHost());
        QCOMPARE(clock.port(), quint16(123));
        QVERIFY(clock.isNetworkEnabled());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestNetworkTimeClock)
#include "tst_networktimeclock.moc"
