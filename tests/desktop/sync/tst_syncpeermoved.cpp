// The peer comes back from another port: first linked directly, then (as behind an address
// translation that picked a new port) through a relay. The heartbeat socket was tied to the
// peer's old port by its first heartbeats; a new authentication opens it again, so the new
// heartbeats count and the link holds. Pump level, and two links with the relay and a TCP
// proxy; the link's report line gives the relink time and what followed.
// Directly: primary TCP P, P+1, UDP P, secondary UDP P+2; moved: as in proxiednetwork.h.

#include "linkpair.h"
#include "pumphost.h"
#include "proxiednetwork.h"
#include "sync/syncclock.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QTest>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

constexpr int kWaitMs = 10000;
const QList<QHostAddress> kLoopback{QHostAddress(QHostAddress::LocalHost)};

bool isPeerOnly(PumpHost& host)
{
    bool peerOnly = false;
    QMetaObject::invokeMethod(host.pump, [&] { peerOnly = host.pump->isPeerOnly(); }, Qt::BlockingQueuedConnection);
    return peerOnly;
}

int beatsOf(const PumpHost& host, quint64 generation)
{
    int count = 0;
    for (const PumpHost::Beat& beat : host.beats())
        count += beat.generation == generation ? 1 : 0;
    return count;
}

} // namespace

class TestSyncPeerMoved : public QObject
{
    Q_OBJECT

private slots:
    // A pump tied to its peer's port hears the peer from another port after the next start.
    void pumpFollowsThePeerToAnotherPort()
    {
        PumpHost a, b;
        QVERIFY(a.bind(0) && b.bind(0));
        a.pump->setPeerAddresses(kLoopback);
        b.pump->setPeerAddresses(kLoopback);
        b.pump->setPayload(QJsonObject{{"x", 1}});
        a.start(1, heartbeatTestParams(b.port()));
        b.start(2, heartbeatTestParams(a.port()));
        QVERIFY(QTest::qWaitFor([&] { return isPeerOnly(a) && beatsOf(a, 1) >= 3; }, kWaitMs));

        // Lost; the peer authenticates again, now sending through a relay from the relay's port.
        a.stop();
        b.stop();
        LossyUdpRelay relay(114);
        const int bToA = relay.addLeg(a.port());
        QVERIFY(bToA >= 0);
        a.clear();
        a.start(3, heartbeatTestParams(b.port()));
        b.start(4, heartbeatTestParams(relay.listenPort(bToA)));
        QVERIFY(QTest::qWaitFor([&] { return beatsOf(a, 3) >= 3; }, kWaitMs));
        QTest::qWait(1500);
        QVERIFY(a.losses().isEmpty());
        QVERIFY(beatsOf(a, 3) >= 10);
    }

    // Two links: the secondary stops and comes back behind a proxy and a relay. The primary
    // keeps the new connection; before, every connection ended after the loss timeout.
    void linkHoldsWhenTheSecondaryComesBackFromAnotherPort()
    {
        const quint16 base = freeSyncBasePort(6);
        QVERIFY(base);
        LinkPair pair;
        pair.primary.link.setHeartbeatPayloadProvider([] { return QJsonObject{{"side", "primary"}}; });
        pair.secondary.link.setHeartbeatPayloadProvider([] { return QJsonObject{{"side", "secondary"}}; });
        QVERIFY(pair.startFullyUp(base, kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return pair.primary.beats.size() >= 5; }, kWaitMs));

        pair.secondary.link.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!pair.primary.link.isConnected(), kWaitMs);
        ProxiedNetwork net;
        QVERIFY(net.build(114, base));

        const int lossesBefore = pair.primary.losses;
        const int connectsBefore = pair.primary.connects;
        QElapsedTimer sinceStart;
        sinceStart.start();
        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, net.secondaryBase())));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        const qint64 relinkMs = sinceStart.elapsed();
        const qsizetype beatsBefore = pair.primary.beats.size();
        QTest::qWait(3000);
        const int losses = pair.primary.losses - lossesBefore;
        const int connects = pair.primary.connects - connectsBefore;
        const qsizetype beats = pair.primary.beats.size() - beatsBefore;
        qInfo().noquote() << QStringLiteral("SYNCMOVED relink-ms=%1 losses=%2 connects=%3 beats-in-3s=%4")
                                 .arg(relinkMs)
                                 .arg(losses)
                                 .arg(connects)
                                 .arg(beats);
        QCOMPARE(losses, 0);
        QCOMPARE(connects, 1);
        QVERIFY2(beats >= 15, qPrintable(QString::number(beats)));
        QVERIFY(pair.fullyUp());
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncPeerMoved)
#include "tst_syncpeermoved.moc"
