// A primary and a secondary link with a TCP proxy (control and media) and a lossy UDP relay
// (both heartbeat directions) between them (proxiednetwork.h): writes split into single bytes,
// a stalled handshake, a cut, a corrupted byte, dropped and delayed heartbeats; after each
// fault the link comes back.

#include "linkpair.h"
#include "proxiednetwork.h"
#include "sync/syncclock.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QTest>

#include <memory>

using namespace plovis::sync;
using namespace plovis::sync::test;
using plovis::test::LogCapture;

namespace {

constexpr int kWaitMs = 10000;

struct FaultyNetwork : ProxiedNetwork
{
    LinkPair pair;

    bool start() { return pair.start(base, secondaryBase()); }
    bool reconnected(int connectsBefore)
    {
        return QTest::qWaitFor([&] { return pair.primary.connects > connectsBefore && pair.fullyUp(); }, kWaitMs);
    }
};

} // namespace

class TestSyncLinkFaults : public QObject
{
    Q_OBJECT

private slots:
    void singleByteWritesStillCarryEverything()
    {
        FaultyNetwork net;
        QVERIFY(net.build());
        net.controlProxy->setSplitWrites(true);
        net.mediaProxy->setSplitWrites(true);
        QVERIFY(net.start());
        QVERIFY(net.pair.waitFullyUp(kWaitMs));
        for (int i = 0; i < 5; ++i)
            QVERIFY(net.pair.secondary.link.sendControl(QJsonObject{{"n", i}}));
        QVERIFY(QTest::qWaitFor([&] { return net.pair.primary.messages.size() == 5; }, kWaitMs));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(net.pair.primary.messages[i].value("n").toInt(), i);
    }

    // Nothing passes for longer than the handshake limit: both ends give up, then reconnect.
    void stalledHandshakeTimesOutThenReconnects()
    {
        LogCapture log;
        FaultyNetwork net;
        QVERIFY(net.build());
        net.controlProxy->setStalled(true);
        QVERIFY(net.start());
        QVERIFY(QTest::qWaitFor([&] { return log.matching("SYNC connection refused: handshake timeout").size() >= 2; },
                                kWaitMs));
        QCOMPARE(net.pair.primary.connects, 0);
        net.controlProxy->setStalled(false);
        QVERIFY(net.reconnected(0));
    }

    void cutAndCorruptedByte_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::newRow("cut mid-stream") << false;
        QTest::newRow("one corrupted byte") << true;
    }

    void cutAndCorruptedByte()
    {
        QFETCH(bool, corrupt);
        LogCapture log;
        FaultyNetwork net;
        QVERIFY(net.build());
        QVERIFY(net.start());
        QVERIFY(net.pair.waitFullyUp(kWaitMs));
        if (corrupt) {
            // Byte 10 of the next record: inside the frame header, so the tag fails.
            net.controlProxy->corruptTowardsTarget(10);
            QVERIFY(net.pair.secondary.link.sendControl(QJsonObject{{"type", "op"}}));
        } else {
            net.controlProxy->cutAll();
        }
        QVERIFY(QTest::qWaitFor([&] { return net.pair.primary.losses == 1 && net.pair.secondary.losses == 1; }, kWaitMs));
        const QString reason = net.pair.primary.lastLoss();
        if (corrupt) {
            QCOMPARE(reason, QString("control channel: corrupt or replayed frame"));
            QVERIFY(net.pair.primary.messages.isEmpty());
        } else {
            QVERIFY2(reason == "control channel: disconnected"
                         || reason == "control channel: The remote host closed the connection",
                     qPrintable(reason));
        }
        QVERIFY(log.contains("SYNC peer lost: " + reason));
        QVERIFY(net.reconnected(1));
    }

    void droppedHeartbeats_data()
    {
        QTest::addColumn<int>("dropped");
        QTest::newRow("4 in a row") << 4;
        QTest::newRow("6 in a row") << 6;
        QTest::newRow("from now on") << 1000000;
    }

    // The secondary's heartbeats stop reaching the primary: 4 missing are no loss; with 6 or more
    // the primary reports "no heartbeat for 500 ms" more than 550 ms after the last one,
    // both sides see the loss, and the link returns once heartbeats flow again.
    void droppedHeartbeats()
    {
        QFETCH(int, dropped);
        FaultyNetwork net;
        QVERIFY(net.build());
        QVERIFY(net.start());
        QVERIFY(net.pair.waitFullyUp(kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return net.pair.primary.link.bestRttMs() >= 0; }, kWaitMs));
        net.relay->dropNext(net.toPrimary, dropped);
        if (dropped < 5) {
            QTest::qWait(1500);
            QCOMPARE(net.pair.primary.losses + net.pair.secondary.losses, 0);
            return;
        }
        QVERIFY(QTest::qWaitFor([&] { return net.pair.primary.losses == 1; }, kWaitMs));
        // Measured on this thread, which hears of the loss by a queued call: an upper bound.
        const qint64 silenceMs = syncClockMs() - net.relay->lastForwardBeforeDropsMs(net.toPrimary);
        QCOMPARE(net.pair.primary.lastLoss(), QString("no heartbeat for 500 ms"));
        QVERIFY2(silenceMs > 550 && silenceMs < 1200, qPrintable(QString::number(silenceMs)));
        QCOMPARE(net.pair.primary.events.last(), QString("status:peer lost"));
        QVERIFY(QTest::qWaitFor([&] { return net.pair.secondary.losses == 1; }, kWaitMs));
        net.relay->dropNext(net.toPrimary, 0);
        QVERIFY(net.reconnected(1));
    }

    void symmetricDelayGivesRtt()
    {
        FaultyNetwork net;
        QVERIFY(net.build());
        QVERIFY(net.start());
        QVERIFY(net.pair.waitFullyUp(kWaitMs));
        net.relay->setBehaviour(net.toPrimary, RelayBehaviour{.delayMs = 200});
        net.relay->setBehaviour(net.toSecondary, RelayBehaviour{.delayMs = 200});
        QVERIFY(QTest::qWaitFor([&] { return net.pair.secondary.link.bestRttMs() >= 380; }, kWaitMs));
        QTest::qWait(700);
        for (LinkRecorder* side : {&net.pair.primary, &net.pair.secondary}) {
            const qint64 rtt = side->link.bestRttMs();
            QVERIFY2(rtt >= 380 && rtt <= 700, qPrintable(QString::number(rtt)));
            QVERIFY2(qAbs(side->link.offsetMs()) <= 60, qPrintable(QString::number(side->link.offsetMs())));
        }
        QCOMPARE(net.pair.primary.losses + net.pair.secondary.losses, 0);
    }

    // Seeded loss, jitter, reordering and replays of every heartbeat: the link holds.
    void lossyNetworkHolds()
    {
        FaultyNetwork net;
        QVERIFY(net.build(4711));
        net.pair.primary.link.setHeartbeatPayloadProvider([] { return QJsonObject{{"x", 1}}; });
        QVERIFY(net.start());
        QVERIFY(net.pair.waitFullyUp(kWaitMs));
        const RelayBehaviour rough{.dropRate = 0.1, .delayMs = 2, .jitterMs = 40, .duplicateRate = 1.0,
                                   .replayDelayMs = 700, .reorderRate = 0.1};
        net.relay->setBehaviour(net.toPrimary, rough);
        net.relay->setBehaviour(net.toSecondary, rough);
        const qsizetype beatsBefore = net.pair.secondary.beats.size();
        QTest::qWait(2500);
        QCOMPARE(net.pair.primary.losses + net.pair.secondary.losses, 0);
        const qsizetype beats = net.pair.secondary.beats.size() - beatsBefore;
        // About 25 sent, 10 % dropped; the duplicates are refused.
        QVERIFY2(beats >= 12 && beats <= 27, qPrintable(QString::number(beats)));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncLinkFaults)
#include "tst_synclinkfaults.moc"
