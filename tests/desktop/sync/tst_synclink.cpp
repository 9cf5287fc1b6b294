// A primary and a secondary link in one process on 127.0.0.1: start validation, connecting with
// both channels, control messages and heartbeat payloads, the refusals a peer can cause (other
// pass phrase, same role, broken record lengths, a stalled handshake, other addresses), a UDP
// flood at both heartbeat ports, silent connections after a loss, another pass phrase told on
// both sides, stop and its single loss, late reports after a stop, and a blocked GUI thread.

#include "hellorecords.h"
#include "linkpair.h"
#include "silentsquatters.h"
#include "syncports.h"
#include "udpflooder.h"
#include "sync/syncclock.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace plovis::sync;
using namespace plovis::sync::test;
using plovis::test::LogCapture;

namespace {

constexpr int kWaitMs = 8000;

QByteArray lengthBytes(quint32 length)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, out.data());
    return out;
}

} // namespace

class TestSyncLink : public QObject
{
    Q_OBJECT

private slots:
    void startValidation_data()
    {
        QTest::addColumn<int>("keyBytes");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("31-byte key") << 31 << "127.0.0.1" << 40000 << "Set the sync passphrase.";
        QTest::newRow("no key") << 0 << "127.0.0.1" << 40000 << "Set the sync passphrase.";
        QTest::newRow("blank host") << 32 << "   " << 40000 << "Set the peer address.";
        QTest::newRow("port 1023") << 32 << "127.0.0.1" << 1023 << "Use a port between 1024 and 65530.";
        QTest::newRow("port 65531") << 32 << "127.0.0.1" << 65531 << "Use a port between 1024 and 65530.";
        QTest::newRow("port 1024") << 32 << "127.0.0.1" << 1024 << "";
        QTest::newRow("port 65530") << 32 << "127.0.0.1" << 65530 << "";
    }

    // The secondary binds only UDP P + 2, so the edge ports need no free TCP ports.
    void startValidation()
    {
        QFETCH(int, keyBytes);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        SyncLink link;
        SyncLinkConfig config = linkConfig(SyncRole::Secondary, port);
        const QByteArray bytes(keyBytes, 'k');
        config.key = SyncSecret(bytes.constData(), bytes.size());
        config.peerHost = host;
        QString got;
        const bool started = link.start(config, &got);
        if (error.isEmpty()) {
            // Only a UDP port in use (another program) may stop a valid configuration.
            QVERIFY2(started || got.startsWith(QString("UDP port %1 is in use").arg(port + 2)), qPrintable(got));
        } else {
            QVERIFY(!started);
            QCOMPARE(got, error);
            QVERIFY(!link.isRunning());
        }
        link.stop();
    }

    void portsInUse()
    {
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkRecorder first;
        QVERIFY(first.link.start(linkConfig(SyncRole::Primary, base)));
        SyncLink second;
        QString error;
        QVERIFY(!second.start(linkConfig(SyncRole::Primary, base), &error));
        QVERIFY2(error.startsWith(QString("UDP port %1 is in use: ").arg(base)), qPrintable(error));
        QVERIFY(!second.isRunning());
        // UDP free, TCP taken.
        QTcpServer taken;
        const quint16 other = freeSyncBasePort();
        QVERIFY(other && taken.listen(QHostAddress::Any, quint16(other + 1)));
        QVERIFY(!second.start(linkConfig(SyncRole::Primary, other), &error));
        QCOMPARE(error, QString("TCP port %1/%2 is in use.").arg(other).arg(other + 1));
    }

    void noHeartbeatThread_data()
    {
        QTest::addColumn<bool>("threadsBackBeforeStart");
        QTest::addColumn<bool>("startAtAll");
        QTest::newRow("destroyed without a start") << false << false;
        QTest::newRow("start refused with the reason") << false << true;
        QTest::newRow("start once threads are back") << true << true;
    }

    // The system gave no thread when the link was made: nothing waits on the pump's thread, a
    // start says why it cannot run, and a later start tries the thread again.
    void noHeartbeatThread()
    {
        QFETCH(bool, threadsBackBeforeStart);
        QFETCH(bool, startAtAll);
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        struct FaultOff
        {
            ~FaultOff() { SyncLink::setHeartbeatStartFaultForTesting(false); }
        } faultOff;
        SyncLink::setHeartbeatStartFaultForTesting(true);
        {
            LogCapture log;
            SyncLink link;
            SyncLink::setHeartbeatStartFaultForTesting(!threadsBackBeforeStart);
            QVERIFY(log.contains("SYNC the heartbeat thread could not start"));
            if (startAtAll) {
                QString error;
                const bool started = link.start(linkConfig(SyncRole::Secondary, base), &error);
                QCOMPARE(started, threadsBackBeforeStart);
                QCOMPARE(link.isRunning(), threadsBackBeforeStart);
                QCOMPARE(error, threadsBackBeforeStart
                                    ? QString()
                                    : QString("The heartbeat thread could not start: the system has no thread to spare."));
            }
        }
    }

    // A name that cannot be looked up (refused before any query is sent): the link keeps
    // running but says so.
    void unresolvablePeerHost()
    {
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkRecorder secondary;
        SyncLinkConfig config = linkConfig(SyncRole::Secondary, base);
        config.peerHost = "  bad..host  ";
        QVERIFY(secondary.link.start(config));
        QVERIFY(!secondary.link.peerUnresolved());
        QVERIFY(QTest::qWaitFor([&] { return secondary.events.contains("status:cannot resolve bad..host"); }, kWaitMs));
        QVERIFY(secondary.link.isRunning());
        QVERIFY(secondary.link.peerUnresolved());
        QCOMPARE(secondary.events.first(), QString("status:waiting for peer"));
        secondary.link.stop();
        QVERIFY(!secondary.link.peerUnresolved());
    }

    void pairConnectsWithBothChannels()
    {
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        pair.primary.link.setHeartbeatPayloadProvider([] { return QJsonObject{{"mode", "leading"}}; });
        QVERIFY(!pair.secondary.link.sendControl(QJsonObject{{"type", "early"}}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pair.start(base, base));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        qInfo("connected with both channels after %lld ms", clock.elapsed());
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(pair.primary.events.first(), QString("status:waiting for peer"));
        QVERIFY(pair.primary.events.contains("connected"));
        QVERIFY(pair.secondary.events.indexOf("connected") < pair.secondary.events.indexOf("status:connected"));
        QVERIFY(log.contains("SYNC peer connected secondary"));
        QVERIFY(log.contains("SYNC peer connected primary"));

        QVERIFY(pair.secondary.link.sendControl(QJsonObject{{"type", "hello there"}}));
        QVERIFY(pair.primary.link.sendControl(QJsonObject{{"type", "state"}}));
        QVERIFY(QTest::qWaitFor([&] { return !pair.primary.messages.isEmpty() && !pair.secondary.messages.isEmpty(); },
                                kWaitMs));
        QCOMPARE(pair.primary.messages.first().value("type").toString(), QString("hello there"));

        // Heartbeats: the primary's payload reaches the secondary; its time maps to local time.
        QVERIFY(QTest::qWaitFor([&] { return pair.secondary.beats.size() >= 3; }, kWaitMs));
        QCOMPARE(pair.secondary.beats.last().first, QJsonObject({{"mode", "leading"}}));
        QVERIFY(QTest::qWaitFor([&] { return pair.secondary.link.bestRttMs() >= 0; }, kWaitMs));
        const qint64 local = pair.secondary.link.peerToLocalMs(pair.secondary.beats.last().second);
        QVERIFY(qAbs(syncClockMs() - local) < 1000);
        // No payload provider on the secondary: it stays alive, the primary hears no payload.
        QVERIFY(pair.primary.beats.isEmpty());

        // Stop: one "stopped" on the stopping side, a control channel loss on the other.
        pair.secondary.link.stop();
        QCOMPARE(pair.secondary.losses, 1);
        QCOMPARE(pair.secondary.lastLoss(), QString("stopped"));
        QVERIFY(QTest::qWaitFor([&] { return pair.primary.losses == 1; }, kWaitMs));
        QVERIFY2(pair.primary.lastLoss().startsWith("control channel: "), qPrintable(pair.primary.lastLoss()));
        QCOMPARE(pair.primary.events.last(), QString("status:peer lost"));
        QVERIFY(log.contains("SYNC peer lost: control channel: "));
        pair.secondary.link.stop();
        QCOMPARE(pair.secondary.losses, 1);

        // The primary still waits; the secondary comes back.
        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, base)));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        QCOMPARE(pair.primary.connects, 2);
    }

    void refusedPeers_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("line");
        QTest::newRow("other pass phrase") << "key" << "SYNC connection refused: wrong passphrase or not a Orvane peer";
        QTest::newRow("same role") << "role" << "SYNC connection refused: peer has the same role or a bad handshake";
        QTest::newRow("record length 0") << "0" << "SYNC connection refused: invalid frame";
        QTest::newRow("record length 16777216 before the handshake") << "16777216"
                                                                    << "SYNC connection refused: invalid frame";
        QTest::newRow("record length 16777217") << "16777217" << "SYNC connection refused: invalid frame";
        QTest::newRow("stalled handshake") << "stall" << "SYNC connection refused: handshake timeout";
    }

    // The primary refuses with the reason in its log and never reports a peer.
    void refusedPeers()
    {
        QFETCH(QString, what);
        QFETCH(QString, line);
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkRecorder primary;
        QVERIFY(primary.link.start(linkConfig(SyncRole::Primary, base)));
        std::unique_ptr<LinkRecorder> secondary;
        QTcpSocket* raw = nullptr;
        QPointer<SecureChannel> impostor;
        if (what == "key") {
            secondary = std::make_unique<LinkRecorder>();
            QVERIFY(secondary->link.start(linkConfig(SyncRole::Secondary, base, 'x')));
        } else {
            raw = new QTcpSocket;
            raw->connectToHost(QHostAddress::LocalHost, base);
            QVERIFY(raw->waitForConnected(kWaitMs));
            if (what == "role")
                impostor = new SecureChannel(raw, true, SyncChannelPurpose::Control, SyncRole::Primary, linkKey());
            else if (what != "stall")
                raw->write(lengthBytes(what.toUInt()));
        }
        QVERIFY2(QTest::qWaitFor([&] { return log.contains(line); }, kWaitMs), qPrintable(what));
        QCOMPARE(primary.connects, 0);
        if (secondary)
            QCOMPARE(secondary->connects, 0);
        if (!impostor)
            delete raw;
        delete impostor.data();
    }

    void connectionsFromOtherAddressesRefused()
    {
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        SyncLink primary;
        SyncLinkConfig config = linkConfig(SyncRole::Primary, base);
        config.peerHost = "192.0.2.7";
        QVERIFY(primary.start(config));
        // A storm of connections: one line, later lines carry the count.
        std::vector<std::unique_ptr<QTcpSocket>> storm;
        for (int i = 0; i < 20; ++i) {
            storm.push_back(std::make_unique<QTcpSocket>());
            storm.back()->connectToHost(QHostAddress::LocalHost, base);
        }
        QVERIFY(QTest::qWaitFor([&] { return log.contains("SYNC rejected connection from 127.0.0.1 (not the configured peer)"); },
                                kWaitMs));
        QTest::qWait(300);
        QCOMPARE(log.matching("SYNC rejected connection from").size(), 1);
        QTest::qWait(800);
        auto late = std::make_unique<QTcpSocket>();
        late->connectToHost(QHostAddress::LocalHost, base + 1);
        QVERIFY(QTest::qWaitFor([&] { return log.matching("SYNC rejected connection from").size() == 2; }, kWaitMs));
        const QString second = log.matching("SYNC rejected connection from").last().text;
        QVERIFY2(second.endsWith("count 20"), qPrintable(second));
    }

    void secondConnectionWhileConnectedRefused()
    {
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        QVERIFY(pair.startFullyUp(base, kWaitMs));
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, base);
        QVERIFY(QTest::qWaitFor([&] { return log.contains("(already connected) count 1"); }, kWaitMs));
        QTest::qWait(200);
        QVERIFY(pair.fullyUp());
        QCOMPARE(pair.primary.losses, 0);
    }

    // 100000 datagrams a second for 3 s at each heartbeat port (P on the primary, P + 2 on the
    // secondary), half from a stranger on this machine, half from the peer's address under
    // another key: the link holds, nobody is lost.
    void udpFloodAtBothHeartbeatPortsKeepsTheLink()
    {
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        QVERIFY(pair.startFullyUp(base, kWaitMs));
        FrameCipher stranger;
        const QByteArray otherKey(32, 'w');
        stranger.setKey(SyncSecret(otherKey.constData(), otherKey.size()));
        QList<QByteArray> datagrams;
        for (int i = 0; i < 256; ++i)
            datagrams << stranger.seal(FrameCipher::kHeartbeatFrame, QByteArray("{\"t\":1}"));
        std::vector<std::unique_ptr<UdpFlooder>> floods;
        for (const quint16 port : {syncUdpPort(SyncRole::Primary, base), syncUdpPort(SyncRole::Secondary, base)}) {
            for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
                UdpFloodPlan plan;
                plan.from = QHostAddress(QString::fromLatin1(from));
                plan.toPort = port;
                plan.perSecond = 50000;
                plan.durationMs = 3000;
                plan.datagrams = datagrams;
                floods.push_back(std::make_unique<UdpFlooder>());
                QVERIFY(floods.back()->start(plan));
            }
        }
        const qint64 cpuBefore = threadCpuMs("Orvane sync heartbeat");
        QVERIFY(QTest::qWaitFor([&] { return std::all_of(floods.begin(), floods.end(), [](const auto& f) { return f->isDone(); }); },
                                30000));
        QTest::qWait(700);  // one loss timeout and more after the flood
        qint64 sent = 0;
        for (const auto& flood : floods)
            sent += flood->sent();
        qInfo().noquote() << QStringLiteral("flood sent=%1 losses=%2/%3 connects=%4/%5 heartbeat-cpu-ms=%6")
                                 .arg(sent)
                                 .arg(pair.primary.losses)
                                 .arg(pair.secondary.losses)
                                 .arg(pair.primary.connects)
                                 .arg(pair.secondary.connects)
                                 .arg(threadCpuMs("Orvane sync heartbeat") - cpuBefore);
        QVERIFY(sent > 400000);
        QCOMPARE(pair.primary.losses + pair.secondary.losses, 0);
        QVERIFY(pair.fullyUp());
    }

    // After a loss, silent connections from the peer's address wait in handshakes of their own
    // (a few at once, the oldest giving way to a newer one), and the returning secondary, the
    // first to authenticate, gets in at once and ends them.
    void silentConnectionsDoNotKeepThePeerOut_data()
    {
        QTest::addColumn<int>("squatters");
        QTest::newRow("one") << 1;
        QTest::newRow("more than the handshakes kept at once") << SyncLink::kMaxPendingHandshakes + 2;
    }
    void silentConnectionsDoNotKeepThePeerOut()
    {
        QFETCH(int, squatters);
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        QVERIFY(pair.startFullyUp(base, kWaitMs));
        pair.secondary.link.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!pair.primary.link.isConnected(), kWaitMs);
        SilentSquatters squat(base, squatters);
        QTRY_VERIFY_WITH_TIMEOUT(squat.connected >= squatters, kWaitMs);
        // Out of step with the squatters' handshake limit, as a real peer would be: the
        // secondary's attempts then never fall into the moment a squatter is reopened.
        QTest::qWait(500);
        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, base)));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        QCOMPARE(pair.primary.connects, 2);
        QVERIFY(log.contains("SYNC connection refused: another connection authenticated first"));
        QTest::qWait(300);
        QVERIFY(pair.fullyUp());
    }

    // A hello recorded off one of the secondary's connections, sent again on many connections
    // that are opened again as soon as they are dropped: no replay is answered, so none holds a
    // handshake, and the returning secondary, whose hello is new, gets in while it runs.
    void aReplayedHelloDoesNotKeepThePeerOut()
    {
        auto log = std::make_unique<LogCapture>();
        const quint16 base = freeSyncBasePort();
        const quint16 recorderBase = freeSyncBasePort();
        QVERIFY(base && recorderBase && base != recorderBase);
        QByteArray hello;
        {
            QTcpServer recorder;
            QVERIFY(recorder.listen(QHostAddress::LocalHost, recorderBase));
            SyncLink secondary;
            QVERIFY(secondary.start(linkConfig(SyncRole::Secondary, recorderBase)));
            hello = firstRecordAt(recorder, kWaitMs);
        }
        QVERIFY(!hello.isEmpty());
        LinkPair pair;
        QVERIFY(pair.primary.link.start(linkConfig(SyncRole::Primary, base)));
        // Three times the handshakes a primary once kept for 3 s each.
        RecordReplayers replay(base, hello, 12);
        QTRY_VERIFY_WITH_TIMEOUT(replay.sent >= 24, kWaitMs);
        QElapsedTimer relink;
        relink.start();
        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, base)));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        const qint64 relinkMs = relink.elapsed();
        QVERIFY(log->contains("SYNC connection refused: replayed hello"));
        log.reset();
        qInfo().noquote() << "relink under a replayed hello:" << relinkMs << "ms; replays sent" << replay.sent;
        const int sentWhenUp = replay.sent;
        QTRY_VERIFY_WITH_TIMEOUT(replay.sent > sentWhenUp, kWaitMs);
        QVERIFY(pair.fullyUp());
        QCOMPARE(pair.primary.connects, 1);
    }

    // A full set of handshakes takes a newcomer by ending one of its own: the oldest that has
    // not shown the key, or the oldest of all when every one has. The newcomer is never refused.
    void aFullSetOfHandshakesEndsOneForANewcomer_data()
    {
        QTest::addColumn<int>("hellos");  // how many of the first connections send a new hello
        QTest::addColumn<int>("ended");   // which connection the newcomer ends
        QTest::newRow("all silent") << 0 << 0;
        QTest::newRow("the oldest sent a hello") << 1 << 1;
        QTest::newRow("every one sent a hello") << 64 << 0;
    }
    void aFullSetOfHandshakesEndsOneForANewcomer()
    {
        QFETCH(int, hellos);
        QFETCH(int, ended);
        // The handshakes a primary keeps at once for one purpose.
        constexpr int kSlots = 64;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        SyncLink primary;
        QVERIFY(primary.start(linkConfig(SyncRole::Primary, base)));
        QList<int> dropped;
        QList<int> welcomed;
        // After the lists: a socket that goes signals its end.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        const auto open = [&](bool withHello) {
            const int index = int(sockets.size());
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket* raw = socket.get();
            QObject::connect(raw, &QAbstractSocket::disconnected, [&dropped, index] { dropped << index; });
            QObject::connect(raw, &QAbstractSocket::readyRead, [&welcomed, raw, index] {
                raw->readAll();
                if (!welcomed.contains(index))
                    welcomed << index;
            });
            if (withHello) {
                const QByteArray record = freshHelloRecord(linkKey());
                QObject::connect(raw, &QAbstractSocket::connected, [raw, record] { raw->write(record); });
            }
            raw->connectToHost(QHostAddress::LocalHost, base);
            sockets.push_back(std::move(socket));
        };
        for (int i = 0; i < kSlots; ++i)
            open(i < hellos);
        // Each connected, or dropped by a primary that keeps fewer.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.cbegin(), sockets.cend(),
                                             [](const auto& s) {
                                                 return s->state() == QAbstractSocket::ConnectedState
                                                     || s->state() == QAbstractSocket::UnconnectedState;
                                             }),
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(int(welcomed.size()) == hellos || !dropped.isEmpty(), kWaitMs);
        QTest::qWait(100);
        QCOMPARE(dropped, QList<int>());
        QCOMPARE(int(welcomed.size()), hellos);

        open(false);
        QTRY_VERIFY_WITH_TIMEOUT(!dropped.isEmpty(), kWaitMs);
        QTest::qWait(200);
        QCOMPARE(dropped, QList<int>{ended});
        QCOMPARE(sockets.back()->state(), QAbstractSocket::ConnectedState);
    }

    // Another pass phrase on the secondary: both links know the keys differ (the primary from
    // the hello it cannot open, the secondary from the refusal that answers it), each names the
    // cause once however often the secondary tries, and the same pass phrase links them.
    void otherPassPhraseNamedOnBothSides()
    {
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        QVERIFY(pair.start(base, base, 'k', 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(pair.primary.link.peerKeyMismatch() && pair.secondary.link.peerKeyMismatch(), kWaitMs);
        QVERIFY(pair.primary.events.contains("status:keys differ"));
        QVERIFY(pair.secondary.events.contains("status:keys differ"));
        // The secondary tries again every second meanwhile.
        QTest::qWait(2500);
        const QString cause("SYNC connection refused: wrong passphrase or not a Orvane peer (127.0.0.1) count 1");
        const auto lines = log.matching("SYNC connection refused:");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, cause);
        QCOMPARE(lines[1].text, cause);
        QCOMPARE(pair.primary.connects + pair.secondary.connects, 0);

        // Gone quiet: the primary no longer claims to hear a peer with another key.
        pair.secondary.link.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!pair.primary.link.peerKeyMismatch(), SyncLink::kKeyMismatchShownMs + kWaitMs);
        QCOMPARE(pair.primary.events.last(), QString("status:waiting for peer"));
        QVERIFY(!pair.secondary.link.peerKeyMismatch());

        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, base, 'k')));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        QVERIFY(!pair.primary.link.peerKeyMismatch());
        QVERIFY(!pair.secondary.link.peerKeyMismatch());
    }

    // Reports the pump queued before a stop belong to an old generation and are dropped.
    void reportsQueuedBeforeStopAreDropped()
    {
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        pair.primary.link.setHeartbeatPayloadProvider([] { return QJsonObject{{"x", 1}}; });
        QVERIFY(pair.start(base, base));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return !pair.secondary.beats.isEmpty(); }, kWaitMs));
        // Heartbeats pile up as queued calls while this thread sleeps.
        QThread::msleep(400);
        const qsizetype before = pair.secondary.beats.size();
        pair.secondary.link.stop();
        QTest::qWait(300);
        QCOMPARE(pair.secondary.beats.size(), before);
        QCOMPARE(pair.secondary.losses, 1);
    }

    // Both controllers' GUI thread (one process) blocked for 2 s: each pump sees a busy peer
    // whose payload is 2 s old, nobody is lost, and the payload times jump by about 2 s.
    void blockedGuiThreadIsBusyNotLost()
    {
        LogCapture log;
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        int tick = 0;
        pair.primary.link.setHeartbeatPayloadProvider([&] { return QJsonObject{{"tick", ++tick}}; });
        QVERIFY(pair.start(base, base));
        QVERIFY(pair.waitFullyUp(kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return pair.secondary.beats.size() >= 5; }, kWaitMs));
        QThread::msleep(2000);
        QTest::qWait(800);
        QCOMPARE(pair.primary.losses + pair.secondary.losses, 0);
        QVERIFY(pair.connected());
        const QList<plovis::test::LogCapture::Message> busy = log.matching("SYNC peer Controller busy for");
        QVERIFY(!busy.isEmpty());
        qint64 largestGap = 0;
        for (qsizetype i = 1; i < pair.secondary.beats.size(); ++i)
            largestGap = qMax(largestGap, pair.secondary.beats[i].second - pair.secondary.beats[i - 1].second);
        QVERIFY2(largestGap >= 1800 && largestGap <= 2800, qPrintable(QString::number(largestGap)));
        QVERIFY(log.contains("ms (heartbeat kept by its own thread)"));
        QVERIFY(!log.contains("not responding"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncLink)
#include "tst_synclink.moc"
