// Two heartbeat pumps on their own threads over loopback, directly and through a lossy relay:
// payload delivery, round trip and offset, loss without datagrams, the peer address filter, a
// busy peer against one that does not respond, dropped, delayed, duplicated and reordered
// heartbeats, and a flood from a stranger or from the peer's own address. Times come from the
// pumps' threads; bounds are generous, exact figures are in the benchmark.

#include "lossyudprelay.h"
#include "pumphost.h"
#include "udpflooder.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QTest>
#include <QTimer>

#include <memory>

using namespace plovis::sync;
using plovis::sync::test::LossyUdpRelay;
using plovis::sync::test::PumpHost;
using plovis::sync::test::RelayBehaviour;
using plovis::sync::test::UdpFlooder;
using plovis::sync::test::UdpFloodPlan;
using plovis::test::LogCapture;

namespace {

HeartbeatParams params(quint16 peerPort)
{
    return plovis::sync::test::heartbeatTestParams(peerPort);
}

const QList<QHostAddress> kLoopback{QHostAddress(QHostAddress::LocalHost)};
constexpr int kWaitMs = 5000;

// Heartbeat frames sealed under a key the pumps do not hold.
QList<QByteArray> wrongKeyHeartbeats()
{
    FrameCipher cipher;
    const QByteArray key(32, 'w');
    cipher.setKey(SyncSecret(key.constData(), key.size()));
    QList<QByteArray> frames;
    for (int i = 0; i < 256; ++i)
        frames << cipher.seal(FrameCipher::kHeartbeatFrame,
                              QStringLiteral("{\"e\":0,\"g\":0,\"h\":0,\"s\":\"%1\",\"t\":%1}").arg(i + 1).toUtf8());
    return frames;
}

bool isPeerOnly(PumpHost& host)
{
    bool peerOnly = host.pump->isPeerOnly();
    QMetaObject::invokeMethod(host.pump, [&] { peerOnly = host.pump->isPeerOnly(); }, Qt::BlockingQueuedConnection);
    return peerOnly;
}

// Two pumps, each sending to the other directly or through one leg of a relay each way.
struct PumpPair
{
    PumpHost a, b;
    std::unique_ptr<LossyUdpRelay> relay;
    int aToB = -1, bToA = -1;

    bool bindAndStart(bool throughRelay, quint32 seed = 86)
    {
        if (!a.bind(0) || !b.bind(0))
            return false;
        quint16 aTarget = b.port(), bTarget = a.port();
        if (throughRelay) {
            relay = std::make_unique<LossyUdpRelay>(seed);
            aToB = relay->addLeg(b.port());
            bToA = relay->addLeg(a.port());
            if (aToB < 0 || bToA < 0)
                return false;
            aTarget = relay->listenPort(aToB);
            bTarget = relay->listenPort(bToA);
        }
        a.pump->setPeerAddresses(kLoopback);
        b.pump->setPeerAddresses(kLoopback);
        a.start(1, params(aTarget));
        b.start(2, params(bTarget));
        return true;
    }
    bool bothMeasured()
    {
        return QTest::qWaitFor([&] { return a.pump->bestRttMs() >= 0 && b.pump->bestRttMs() >= 0; }, kWaitMs);
    }
};

} // namespace

class TestHeartbeatPump : public QObject
{
    Q_OBJECT

private slots:
    void exchangesPayloadRttAndOffset()
    {
        PumpPair pair;
        pair.a.pump->setPayload(QJsonObject{{"mode", "leading"}});
        QCOMPARE(pair.a.pump->bestRttMs(), -1);
        QVERIFY(pair.bindAndStart(false));
        QVERIFY(pair.bothMeasured());
        QVERIFY(QTest::qWaitFor([&] { return pair.b.beats().size() >= 5; }, kWaitMs));
        const PumpHost::Beat beat = pair.b.beats().last();
        QCOMPARE(beat.generation, quint64(2));
        QCOMPARE(beat.payload, QJsonObject({{"mode", "leading"}}));
        // The peer's clock when its payload was made; one process, one clock.
        QVERIFY(beat.peerSentMs <= beat.atMs);
        QVERIFY(beat.peerSentMs > 0);
        QVERIFY(pair.a.pump->bestRttMs() < 200);
        QVERIFY(qAbs(pair.a.pump->offsetMs()) < 100);
        // b has no payload: a stays alive but hears nothing to deliver.
        QTest::qWait(800);
        QVERIFY(pair.a.beats().isEmpty());
        QVERIFY(pair.a.losses().isEmpty());
        QVERIFY(pair.b.losses().isEmpty());

        pair.a.stop();
        QCOMPARE(pair.a.pump->bestRttMs(), -1);
    }

    // Nothing ever arrives: loss at the first check more than 550 ms after the start.
    void lossWithoutDatagrams()
    {
        PumpHost lonely;
        QVERIFY(lonely.bind(0));
        PumpHost deaf;  // bound, never started: it drops what it receives
        QVERIFY(deaf.bind(0));
        lonely.pump->setPeerAddresses(kLoopback);
        const qint64 startMs = syncClockMs();
        lonely.start(9, params(deaf.port()));
        QVERIFY(QTest::qWaitFor([&] { return !lonely.losses().isEmpty(); }, kWaitMs));
        const PumpHost::Loss loss = lonely.losses().first();
        QCOMPARE(loss.generation, quint64(9));
        QCOMPARE(loss.reason, QString("no heartbeat for 500 ms"));
        QVERIFY2(loss.atMs - startMs > 550, qPrintable(QString::number(loss.atMs - startMs)));
        QVERIFY2(loss.atMs - startMs < 2000, qPrintable(QString::number(loss.atMs - startMs)));
        QTest::qWait(300);
        QCOMPARE(lonely.losses().size(), 1);
    }

    // Right key, wrong sender: a pump whose peer is another machine ignores 127.0.0.1.
    void datagramsFromOtherAddressesIgnored()
    {
        PumpPair pair;
        QVERIFY(pair.a.bind(0) && pair.b.bind(0));
        pair.a.pump->setPeerAddresses({QHostAddress("192.0.2.7")});
        pair.b.pump->setPeerAddresses(kLoopback);
        pair.b.pump->setPayload(QJsonObject{{"x", 1}});
        pair.a.start(1, params(pair.b.port()));
        pair.b.start(2, params(pair.a.port()));
        QVERIFY(QTest::qWaitFor([&] { return !pair.a.losses().isEmpty(); }, kWaitMs));
        QVERIFY(pair.a.beats().isEmpty());
        QCOMPARE(pair.a.pump->bestRttMs(), -1);
    }

    // The peer's GUI thread stops publishing: busy (kept alive, logged at most once a second)
    // until the payload is older than 3000 ms, then not responding and lost 500 ms later.
    void busyPeerThenNotResponding()
    {
        LogCapture log;
        PumpPair pair;
        pair.a.pump->setPayload(QJsonObject{{"x", 1}});
        const qint64 publishedMs = syncClockMs();
        QVERIFY(pair.bindAndStart(false));
        QTest::qWait(2200);
        QVERIFY(pair.b.losses().isEmpty());
        const int busyLines = log.matching("SYNC peer Controller busy for").size();
        QVERIFY2(busyLines >= 1 && busyLines <= 3, qPrintable(QString::number(busyLines)));
        QVERIFY(!log.contains("not responding"));
        // The delivered payload's time stays at the moment it was published.
        const PumpHost::Beat last = pair.b.beats().last();
        QVERIFY(qAbs(last.peerSentMs - publishedMs) < 50);
        QVERIFY(last.atMs - last.peerSentMs > 1900);

        QVERIFY(QTest::qWaitFor([&] { return !pair.b.losses().isEmpty(); }, kWaitMs));
        QVERIFY(log.contains("SYNC peer Controller not responding for"));
        const qint64 lossAfterPublishMs = pair.b.losses().first().atMs - publishedMs;
        QVERIFY2(lossAfterPublishMs >= 3400 && lossAfterPublishMs < 5000,
                 qPrintable(QString::number(lossAfterPublishMs)));
        // a's payload is its GUI's business; a itself still hears b.
        QVERIFY(pair.a.losses().isEmpty());
    }

    void symmetricDelayGivesRttAndNoOffset()
    {
        PumpPair pair;
        QVERIFY(pair.bindAndStart(true));
        pair.relay->setBehaviour(pair.aToB, RelayBehaviour{.delayMs = 200});
        pair.relay->setBehaviour(pair.bToA, RelayBehaviour{.delayMs = 200});
        // Wait for samples that saw the delay in both directions, on both sides: each side's best
        // sample may still be one taken while only one direction was delayed.
        QVERIFY(QTest::qWaitFor(
            [&] { return pair.a.pump->bestRttMs() >= 380 && pair.b.pump->bestRttMs() >= 380; }, kWaitMs));
        QTest::qWait(600);
        QVERIFY(pair.a.losses().isEmpty() && pair.b.losses().isEmpty());
        for (PumpHost* host : {&pair.a, &pair.b}) {
            const qint64 rtt = host->pump->bestRttMs();
            QVERIFY2(rtt >= 380 && rtt <= 700, qPrintable(QString::number(rtt)));
            QVERIFY2(qAbs(host->pump->offsetMs()) <= 60, qPrintable(QString::number(host->pump->offsetMs())));
        }
    }

    // Every datagram twice, at once and a second later: the copies are refused.
    void duplicatesAndReplaysRefused()
    {
        PumpPair pair;
        pair.a.pump->setPayload(QJsonObject{{"x", 1}});
        QVERIFY(pair.bindAndStart(true));
        pair.relay->setBehaviour(pair.aToB, RelayBehaviour{.duplicateRate = 1.0, .replayDelayMs = 1000});
        const int receivedBefore = pair.relay->received(pair.aToB);
        const int beatsBefore = int(pair.b.beats().size());
        QTest::qWait(2000);
        const int unique = pair.relay->received(pair.aToB) - receivedBefore;
        const int delivered = int(pair.b.beats().size()) - beatsBefore;
        QVERIFY(pair.relay->forwarded(pair.aToB) > pair.relay->received(pair.aToB) + 5);
        QVERIFY2(delivered <= unique + 1 && delivered >= unique - 12,
                 qPrintable(QString("%1 of %2").arg(delivered).arg(unique)));
        QVERIFY(pair.b.losses().isEmpty());
    }

    void droppedHeartbeats_data()
    {
        QTest::addColumn<int>("dropped");
        QTest::addColumn<bool>("lost");
        QTest::newRow("4 in a row") << 4 << false;
        QTest::newRow("6 in a row") << 6 << true;
        QTest::newRow("all from now on") << 1000000 << true;
    }

    // b hears nothing from a for a while; a loss comes more than 550 ms after the last one
    // counted (the exact spread is in the benchmark).
    void droppedHeartbeats()
    {
        QFETCH(int, dropped);
        QFETCH(bool, lost);
        PumpPair pair;
        QVERIFY(pair.bindAndStart(true));
        QVERIFY(pair.bothMeasured());
        pair.relay->dropNext(pair.aToB, dropped);
        if (!lost) {
            QTest::qWait(1500);
            QVERIFY(pair.b.losses().isEmpty());
            QVERIFY(pair.a.losses().isEmpty());
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return !pair.b.losses().isEmpty(); }, kWaitMs));
        const qint64 silenceMs = pair.b.losses().first().atMs - pair.relay->lastForwardBeforeDropsMs(pair.aToB);
        QVERIFY2(silenceMs > 550 && silenceMs < 1000, qPrintable(QString::number(silenceMs)));
        QCOMPARE(pair.b.losses().first().reason, QString("no heartbeat for 500 ms"));
    }

    // Seeded drops, jitter and reordering of a fair network: no loss, samples keep coming.
    void lossyJitteredNetworkKeepsTheLink()
    {
        PumpPair pair;
        pair.a.pump->setPayload(QJsonObject{{"x", 1}});
        QVERIFY(pair.bindAndStart(true, 1234));
        const RelayBehaviour fair{.dropRate = 0.1, .delayMs = 5, .jitterMs = 30, .reorderRate = 0.1};
        pair.relay->setBehaviour(pair.aToB, fair);
        pair.relay->setBehaviour(pair.bToA, fair);
        QTest::qWait(2000);
        QVERIFY(pair.a.losses().isEmpty() && pair.b.losses().isEmpty());
        QVERIFY(pair.b.beats().size() > 10);
        QVERIFY(pair.a.pump->bestRttMs() >= 0 && pair.a.pump->bestRttMs() < 200);
    }

    // A flood for 3 s at one pump: 100000 datagrams a second from a stranger on this machine
    // (another loopback address, which the address filter alone lets in), and from the very
    // address and port the pump hears its peer on, sealed under another key. The peer stays: only
    // its heartbeats count, and they are not buried in the queue. Each datagram from the peer's
    // address costs a decryption (about 0.3 cores at 100000 a second, which a machine loaded to
    // several times its cores does not give the thread), so that row floods at 25000 a second,
    // five times the rate that broke the link before the socket was drained.
    // The heartbeat thread's CPU over the flood is bounded a datagram sent: a stranger's cost
    // the thread nothing (the kernel drops them), the peer address's one decryption each.
    void floodKeepsThePeer_data()
    {
        QTest::addColumn<bool>("fromThePeer");
        QTest::addColumn<int>("perSecond");
        QTest::addColumn<double>("cpuUsPerDatagram");
        QTest::newRow("stranger") << false << 100000 << 0.5;
        QTest::newRow("peer address, wrong key") << true << 25000 << 25.0;
    }
    void floodKeepsThePeer()
    {
        QFETCH(bool, fromThePeer);
        QFETCH(int, perSecond);
        QFETCH(double, cpuUsPerDatagram);
        PumpHost a, b;
        QVERIFY(a.bind(0) && b.bind(0));
        a.pump->setPeerAddresses(kLoopback);
        b.pump->setPeerAddresses(kLoopback);
        // b's GUI thread publishes as the link's does, so that its heartbeats keep counting.
        QTimer publish;
        QObject::connect(&publish, &QTimer::timeout, [&] { b.pump->setPayload(QJsonObject{{"x", 1}}); });
        publish.start(100);
        b.pump->setPayload(QJsonObject{{"x", 1}});
        UdpFloodPlan plan;
        plan.from = QHostAddress(fromThePeer ? "127.0.0.1" : "127.0.0.2");
        plan.toPort = a.port();
        plan.perSecond = perSecond;
        plan.durationMs = 3000;
        plan.datagrams = wrongKeyHeartbeats();
        if (fromThePeer)
            plan.forwardPort = a.port();  // b's heartbeats reach a through the flooder's socket
        UdpFlooder flood;
        QVERIFY(flood.start(plan, 1000));
        a.start(1, params(b.port()));
        b.start(2, params(fromThePeer ? flood.port() : a.port()));
        QVERIFY(QTest::qWaitFor([&] { return a.pump->bestRttMs() >= 0 && b.pump->bestRttMs() >= 0; }, kWaitMs));
        // Where the peer sends from the port it is sent to, the kernel keeps strangers out.
        QCOMPARE(isPeerOnly(a), !fromThePeer);
        const qint64 cpuBefore = plovis::sync::test::threadCpuMs("Orvane sync heartbeat");
        const qsizetype beatsBefore = a.beats().size();
        QVERIFY(QTest::qWaitFor([&] { return flood.isDone(); }, 30000));
        const qint64 cpuMs = plovis::sync::test::threadCpuMs("Orvane sync heartbeat") - cpuBefore;
        qInfo().noquote() << QStringLiteral("flood sent=%1 losses=%2/%3 beats=%4 heartbeat-cpu-ms=%5 forwarded=%6")
                                 .arg(flood.sent())
                                 .arg(a.losses().size())
                                 .arg(b.losses().size())
                                 .arg(a.beats().size() - beatsBefore)
                                 .arg(cpuMs)
                                 .arg(flood.forwarded());
        QVERIFY(flood.sent() > perSecond);
        QVERIFY(a.losses().isEmpty());
        QVERIFY(b.losses().isEmpty());
        QVERIFY(a.beats().size() > beatsBefore);
        QVERIFY2(cpuMs * 1000.0 <= cpuUsPerDatagram * double(flood.sent()),
                 qPrintable(QStringLiteral("%1 ms of CPU for %2 datagrams").arg(cpuMs).arg(flood.sent())));
    }

    void bindFailureNamesThePort()
    {
        PumpHost first, second;
        QVERIFY(first.bind(0));
        QString error;
        QVERIFY(!second.bind(first.port(), &error));
        QVERIFY2(error.startsWith(QString("UDP port %1 is in use: ").arg(first.port())), qPrintable(error));
        QCOMPARE(second.port(), quint16(0));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestHeartbeatPump)
#include "tst_heartbeatpump.moc"
