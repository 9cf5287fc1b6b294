// The secure channel over real loopback sockets: the handshake and its refusals, messages with
// a byte tail both ways, the record limits before and after the handshake, replayed and
// corrupted frames, the handshake limit, and the single close with its log line.

#include "loopbacksockets.h"
#include "scriptedrandom.h"
#include "sync/securechannel.h"
#include "sync/synckeys.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QSignalSpy>
#include <QtEndian>
#include <QTest>

using namespace plovis::sync;
using plovis::sync::test::LoopbackSockets;
using plovis::test::LogCapture;

namespace {

// Drives both ends of a channel in a single thread, so neither end reads or reacts until a test
// runs the event loop. ChannelPair wraps a connected socket pair in an initiator and a responder,
// compatible by default or mismatched in purpose, role or key, and attaches spies to both. Tests
// then exchange messages through the channels, or write raw length-prefixed records into the
// client socket beside the initiator, to see how the responder reacts. Outcomes are read from the
// reason carried by the closed signal and from a LogCapture created before the channels it
// watches.
SyncSecret key(char fill = 'k')
{
    const QByteArray bytes(32, fill);
    return SyncSecret(bytes.constData(), bytes.size());
}

// Big-endian prefix that precedes a frame on the wire: 5000 becomes the bytes 00 00 13 88. It is
// also sent alone, to announce a record that never follows.
QByteArray lengthBytes(quint32 length)
{
    // Leaving the buffer uninitialized is fine because the next call overwrites all four bytes.
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, out.data());
    return out;
}

// The prefix counts the frame only, not its own four bytes: a 40-byte frame gives a 44-byte
// record.
QByteArray record(const QByteArray& frame)
{
    return lengthBytes(quint32(frame.size())) + frame;
}

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds, so the full time
// is spent only when a test is failing.
constexpr int kWaitMs = 5000;

// Two channels over one socket pair: the secondary connects (initiator), the primary answers.
struct ChannelPair
{
    LoopbackSockets sockets;
    // A channel can be destroyed while a test is still running, after it has closed. QPointer then
    // turns null instead of dangling.
    QPointer<SecureChannel> initiator;
    QPointer<SecureChannel> responder;
    // Created only once the channels exist, so these stay null when the sockets are invalid; check
    // isValid() or establish() before dereferencing them. Recorded signals stay readable after the
    // channel itself is gone.
    std::unique_ptr<QSignalSpy> initiatorClosed, responderClosed, initiatorUp, responderUp;

    ChannelPair(SyncChannelPurpose initiatorPurpose = SyncChannelPurpose::Control,
                SyncChannelPurpose responderPurpose = SyncChannelPurpose::Control,
                SyncRole initiatorRole = SyncRole::Secondary, SyncRole responderRole = SyncRole::Primary,
                const SyncSecret& initiatorKey = key(), const SyncSecret& responderKey = key())
        : sockets(LoopbackSockets::make())
    {
        // Leaves channels and spies null; the tests turn this into a failure through isValid() or
        // establish().
        if (!sockets.isValid())
            return;
        responder = new SecureChannel(sockets.accepted, false, responderPurpose, responderRole, responderKey);
        initiator = new SecureChannel(sockets.client, true, initiatorPurpose, initiatorRole, initiatorKey);
        // Attached before the event loop runs again, so whatever later socket activity makes the
        // channels emit is recorded.
        initiatorClosed = std::make_unique<QSignalSpy>(initiator.data(), &SecureChannel::closed);
        responderClosed = std::make_unique<QSignalSpy>(responder.data(), &SecureChannel::closed);
        initiatorUp = std::make_unique<QSignalSpy>(initiator.data(), &SecureChannel::establishedChanged);
        responderUp = std::make_unique<QSignalSpy>(responder.data(), &SecureChannel::establishedChanged);
    }
    // Either pointer may already be null if its channel was destroyed after closing; deleting null
    // does nothing.
    ~ChannelPair()
    {
        delete initiator.data();
        delete responder.data();
    }

    // Runs the event loop until both ends report the handshake done. Returns false on timeout, and
    // also when the sockets were invalid and no channels were built.
    bool establish()
    {
        return initiator && responder
            && QTest::qWaitFor([&] { return initiator->isEstablished() && responder->isEstablished(); }, kWaitMs);
    }

    // Reason given by the first closed signal, or an empty string if the channel has not closed,
    // so comparing it with an expected reason fails cleanly.
    static QString reason(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.first().at(0).toString(); }
};

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. Tests build their own channels, so no connection carries
// over.
class TestSecureChannel : public QObject
{
    Q_OBJECT

private slots:
    void handshakeAndMessagesBothWays()
    {
        ChannelPair pair;
        QVERIFY(pair.sockets.isValid());
        // No event loop has run yet, so the handshake cannot have finished and send must refuse.
        QVERIFY(!pair.initiator->send(QJsonObject{{"type", "early"}}));
        QVERIFY(pair.establish());
        QCOMPARE(pair.initiatorUp->count(), 1);
        QCOMPARE(pair.responderUp->count(), 1);
        QCOMPARE(pair.initiator->sessionKey().size(), 32);
        QVERIFY(pair.initiator->sessionKey() == pair.responder->sessionKey());
        // Messages must run under a fresh key: both ends agree on it, and it differs from the
        // long-term secret they started from.
        QVERIFY(!(pair.initiator->sessionKey() == key()));

        QSignalSpy toResponder(pair.responder.data(), &SecureChannel::message);
        QSignalSpy toInitiator(pair.initiator.data(), &SecureChannel::message);
        const QByteArray tail(70000, '\x5a');
        QVERIFY(pair.initiator->send(QJsonObject{{"type", "get"}, {"n", 1}}, tail));
        QVERIFY(pair.initiator->send(QJsonObject{{"type", "get"}, {"n", 2}}));
        QVERIFY(pair.responder->send(QJsonObject{{"type", "meta"}}));
        // wait() reports only signals emitted while it runs; the count covers a message recorded
        // earlier.
        QVERIFY(toResponder.wait(kWaitMs) || toResponder.count() > 0);
        // The wait above may end after the first message, so this one holds out for both
        // directions.
        QVERIFY(QTest::qWaitFor([&] { return toResponder.count() == 2 && toInitiator.count() == 1; }, kWaitMs));
        QCOMPARE(toResponder.at(0).at(0).toJsonObject().value("n").toInt(), 1);
        QCOMPARE(toResponder.at(0).at(1).toByteArray(), tail);
        QCOMPARE(toResponder.at(1).at(0).toJsonObject().value("n").toInt(), 2);
        QVERIFY(toResponder.at(1).at(1).toByteArray().isEmpty());
        QCOMPARE(toInitiator.at(0).at(0).toJsonObject().value("type").toString(), QString("meta"));
    }

    // A control message is handed to the kernel by send itself, not when the event loop next
    // comes round: a mirrored TAKE must not wait behind the rest of the leader's own TAKE.
    void controlMessageLeavesAtOnce()
    {
        ChannelPair pair;
        QVERIFY(pair.establish());
        QVERIFY(pair.initiator->send(QJsonObject{{"type", "op"}, {"action", "TakeSelectedOnAir"}}));
        // Nothing has run the event loop since send, so zero here means send itself emptied the
        // buffer.
        QCOMPARE(pair.initiator->bytesToWrite(), qint64(0));
        QVERIFY(pair.responder->send(QJsonObject{{"type", "op"}, {"action", "OffAir"}}));
        QCOMPARE(pair.responder->bytesToWrite(), qint64(0));
    }

    // The largest record (16 MiB) passes once the handshake is over.
    void largestRecordAfterHandshake()
    {
        ChannelPair pair;
        QVERIFY(pair.establish());
        QSignalSpy received(pair.responder.data(), &SecureChannel::message);
        const QJsonObject object{{"type", "chunk"}};
        const qsizetype json = QJsonDocument(object).toJson(QJsonDocument::Compact).size();
        // Sizes the tail so that the sealed frame is exactly kMaxRecordBytes: cipher overhead, a
        // 4-byte JSON length, the JSON, then the tail. The compact JSON here is {"type":"chunk"},
        // 16 bytes, so the tail is the maximum less the overhead less 20. Changing the object is
        // safe because its size is measured, not written in.
        const QByteArray tail(SyncRecordReader::kMaxRecordBytes - FrameCipher::kOverheadBytes - 4 - json, 'c');
        QVERIFY(pair.initiator->send(object, tail));
        QVERIFY(QTest::qWaitFor([&] { return received.count() == 1; }, 20000));
        QCOMPARE(received.first().at(1).toByteArray().size(), tail.size());
        QVERIFY(pair.responderClosed->isEmpty());
    }

    void unsentBytesAreBounded_data()
    {
        QTest::addColumn<int>("purpose");
        QTest::newRow("control") << int(SyncChannelPurpose::Control);
        QTest::newRow("media") << int(SyncChannelPurpose::Media);
    }

    // A peer that stops reading: the sender keeps at most one largest record unsent and refuses
    // the rest, the channel stays open, and once the peer reads again every message that was
    // taken arrives in order and the next one goes through.
    void unsentBytesAreBounded()
    {
        QFETCH(int, purpose);
        const auto channelPurpose = SyncChannelPurpose(purpose);
        ChannelPair pair(channelPurpose, channelPurpose);
        QVERIFY(pair.establish());
        QSignalSpy received(pair.responder.data(), &SecureChannel::message);
        const QByteArray tail(1024 * 1024, 't');
        // No event loop runs here, so the responder reads nothing.
        int taken = 0;
        int refused = 0;
        // Offers 48 MiB in total. How many sends are taken depends on how much the kernel's socket
        // buffers absorb, so the test asserts only that some were refused.
        for (int n = 0; n < 48; ++n) {
            // At this point n equals taken plus refused, so n - refused is the number of messages
            // taken so far. A refused number is used again: if 0 to 16 were taken and n = 17 was
            // refused, n = 18 carries 17. The receiver must therefore see 0, 1, 2 and so on
            // without gaps.
            if (pair.initiator->send(QJsonObject{{"type", "chunk"}, {"n", n - refused}}, tail))
                ++taken;
            else
                ++refused;
            // Checked after refused sends as well as taken ones: a refusal must not leave part of
            // a message in the buffer beyond the bound.
            QVERIFY(pair.initiator->bytesToWrite() <= SecureChannel::kMaxUnsentBytes);
        }
        QVERIFY(refused > 0);
        QVERIFY(pair.initiator->isEstablished());

        // First run of the event loop since the sends; only now does the responder start reading.
        QVERIFY(QTest::qWaitFor([&] { return received.count() == taken; }, 20000));
        for (int n = 0; n < taken; ++n)
            QCOMPARE(received.at(n).at(0).toJsonObject().value("n").toInt(), n);
        // Waits for the sender's buffer to drain, so the next send cannot be refused for lack of
        // room.
        QVERIFY(QTest::qWaitFor([&] { return pair.initiator->bytesToWrite() == 0; }, kWaitMs));
        QVERIFY(pair.initiator->send(QJsonObject{{"type", "chunk"}, {"n", taken}}, tail));
        QVERIFY(QTest::qWaitFor([&] { return received.count() == taken + 1; }, kWaitMs));
        QVERIFY(pair.initiatorClosed->isEmpty() && pair.responderClosed->isEmpty());
    }

    // The integers are cast to the enums in the test, so the rows depend on the enumerator values:
    // by the row names, purpose 1 is media, role 0 primary and role 1 secondary. The compatible
    // combination is 0, 0, 1, 0 with 'k'; each row departs from it in a single value, so only one
    // cause can explain the refusal.
    void refusedHandshakes_data()
    {
        QTest::addColumn<int>("initiatorPurpose");
        QTest::addColumn<int>("responderPurpose");
        QTest::addColumn<int>("initiatorRole");
        QTest::addColumn<int>("responderRole");
        QTest::addColumn<char>("initiatorKey");
        QTest::addColumn<QString>("responderReason");
        QTest::newRow("other pass phrase") << 0 << 0 << 1 << 0 << 'x'
                                           << QString("wrong passphrase or not a Orvane peer");
        QTest::newRow("both secondary") << 0 << 0 << 1 << 1 << 'k'
                                        << QString("peer has the same role or a bad handshake");
        QTest::newRow("both primary") << 0 << 0 << 0 << 0 << 'k'
                                      << QString("peer has the same role or a bad handshake");
        QTest::newRow("media hello on the control port") << 1 << 0 << 1 << 0 << 'k'
                                                         << QString("unexpected handshake message");
    }

    // The responder refuses with its reason and logs it; the initiator's channel ends as well.
    void refusedHandshakes()
    {
        QFETCH(int, initiatorPurpose);
        QFETCH(int, responderPurpose);
        QFETCH(int, initiatorRole);
        QFETCH(int, responderRole);
        QFETCH(char, initiatorKey);
        QFETCH(QString, responderReason);
        LogCapture log;
        ChannelPair pair(SyncChannelPurpose(initiatorPurpose), SyncChannelPurpose(responderPurpose),
                         SyncRole(initiatorRole), SyncRole(responderRole), key(initiatorKey), key());
        QVERIFY(pair.sockets.isValid());
        // Waits for both ends, since the initiator learns of the refusal only after the responder
        // has acted on it.
        QVERIFY(QTest::qWaitFor([&] { return !pair.responderClosed->isEmpty() && !pair.initiatorClosed->isEmpty(); },
                                kWaitMs));
        QCOMPARE(ChannelPair::reason(*pair.responderClosed), responderReason);
        QVERIFY(pair.initiatorUp->isEmpty());
        QVERIFY(pair.responderUp->isEmpty());
        QVERIFY(log.contains("SYNC connection refused: " + responderReason));
        // The initiator's exact reason is left open; it only must not have sat out the handshake
        // limit.
        QVERIFY(ChannelPair::reason(*pair.initiatorClosed) != "handshake timeout");
    }

    // The limit depends on the phase: 16777216 is refused during the handshake, yet is the largest
    // length allowed afterwards, where 16777217 is the first one too many. Zero is refused in
    // both.
    void invalidRecordLengths_data()
    {
        QTest::addColumn<bool>("afterHandshake");
        QTest::addColumn<quint32>("length");
        QTest::newRow("0 in the handshake") << false << 0u;
        QTest::newRow("5000 in the handshake") << false << 5000u;
        QTest::newRow("16777216 in the handshake") << false << 16777216u;
        QTest::newRow("0 established") << true << 0u;
        QTest::newRow("16777217 established") << true << 16777217u;
    }

    // Only the length is sent: the channel refuses it without waiting for the record.
    void invalidRecordLengths()
    {
        QFETCH(bool, afterHandshake);
        QFETCH(quint32, length);
        ChannelPair pair;
        QVERIFY(pair.sockets.isValid());
        if (afterHandshake)
            QVERIFY(pair.establish());
        // Written to the socket under the initiator's channel, so the responder takes these four
        // bytes as the next record's length.
        pair.sockets.client->write(lengthBytes(length));
        QVERIFY(QTest::qWaitFor([&] { return !pair.responderClosed->isEmpty(); }, kWaitMs));
        QCOMPARE(ChannelPair::reason(*pair.responderClosed), QString("invalid frame"));
    }

    // The test matches these strings by name. A new row without a matching branch there would send
    // a second valid frame, and the test would time out waiting for the close.
    void refusedEstablishedFrames_data()
    {
        QTest::addColumn<QString>("alteration");
        QTest::newRow("replayed") << "replay";
        QTest::newRow("one byte corrupted") << "corrupt";
        QTest::newRow("media type on control") << "type";
        QTest::newRow("sealed with the long-term key") << "longterm";
        QTest::newRow("not a sync message") << "garbage";
    }

    // Frames written into the initiator's socket beside its own: the first clean one arrives,
    // the altered one closes the responder.
    void refusedEstablishedFrames()
    {
        QFETCH(QString, alteration);
        ChannelPair pair;
        QVERIFY(pair.establish());
        QSignalSpy received(pair.responder.data(), &SecureChannel::message);
        // Keyed with the session key, this cipher produces frames the responder accepts as the
        // initiator's, so a rejected frame fails only for the alteration under test.
        FrameCipher forger;
        FrameCipher longTermForger;
        QVERIFY(forger.setKey(pair.initiator->sessionKey()));
        QVERIFY(longTermForger.setKey(key()));
        // 'C' is the type a control channel accepts. An 'M' frame is sealed correctly and differs
        // only in its type.
        const char type = alteration == "type" ? 'M' : 'C';
        const QByteArray good = forger.seal('C', encodeSyncMessage(QJsonObject{{"type", "ping"}}));
        // The garbage payload announces 9 bytes of JSON and supplies "[1,2,3]xx", which does not
        // parse. Its size of 13 (4 + 9) must be passed explicitly, because the literal starts with
        // zero bytes and would otherwise be taken as empty. It is sealed properly, so the refusal
        // concerns the content.
        QByteArray bad = alteration == "garbage" ? forger.seal(type, QByteArray("\0\0\0\x09[1,2,3]xx", 13))
                                                 : forger.seal(type, encodeSyncMessage(QJsonObject{{"type", "x"}}));
        // The same sealed bytes go out twice; the second copy is intact and fails only because it
        // was seen before.
        if (alteration == "replay")
            bad = good;
        // Correctly sealed, but under the secret that is no longer in use once the session key has
        // been agreed.
        if (alteration == "longterm")
            bad = longTermForger.seal('C', encodeSyncMessage(QJsonObject{{"type", "x"}}));
        // Flipping one bit is enough to break the frame's authentication.
        if (alteration == "corrupt")
            bad[20] = char(bad[20] ^ 0x01);
        // The good frame goes first, so its arrival shows that the forged frames work and that the
        // second one caused the close.
        pair.sockets.client->write(record(good) + record(bad));
        QVERIFY(QTest::qWaitFor([&] { return !pair.responderClosed->isEmpty(); }, kWaitMs));
        QCOMPARE(received.count(), 1);
        // All five alterations give the same reason; the peer-facing result does not tell them
        // apart.
        QCOMPARE(ChannelPair::reason(*pair.responderClosed), QString("corrupt or replayed frame"));
    }

    // A responder that never hears a hello, and an initiator that never hears a welcome.
    void handshakeTimeout()
    {
        LogCapture log;
        // Only one end of each pair gets a channel. The other remains a bare socket that stays
        // connected and sends nothing.
        LoopbackSockets silentInitiator = LoopbackSockets::make();
        LoopbackSockets silentResponder = LoopbackSockets::make();
        QVERIFY(silentInitiator.isValid() && silentResponder.isValid());
        QPointer<SecureChannel> responder =
            new SecureChannel(silentInitiator.accepted, false, SyncChannelPurpose::Control, SyncRole::Primary, key());
        QPointer<SecureChannel> initiator =
            new SecureChannel(silentResponder.client, true, SyncChannelPurpose::Media, SyncRole::Secondary, key());
        QSignalSpy responderClosed(responder.data(), &SecureChannel::closed);
        QSignalSpy initiatorClosed(initiator.data(), &SecureChannel::closed);
        // Guards against closing too early; it relies on kHandshakeTimeoutMs being well above
        // 2000.
        QTest::qWait(2000);
        QVERIFY(responderClosed.isEmpty() && initiatorClosed.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return responderClosed.count() == 1 && initiatorClosed.count() == 1; },
                                SecureChannel::kHandshakeTimeoutMs + kWaitMs));
        QCOMPARE(responderClosed.first().at(0).toString(), QString("handshake timeout"));
        QCOMPARE(initiatorClosed.first().at(0).toString(), QString("handshake timeout"));
        QCOMPARE(log.matching("SYNC connection refused: handshake timeout").count(), 2);
        // These bare ends have no channel, so the test deletes them itself.
        delete silentInitiator.client;
        delete silentResponder.accepted;
        // Nothing here deletes the channels: once closed, they must go away without help from the
        // test.
        QVERIFY(QTest::qWaitFor([&] { return !responder && !initiator; }, kWaitMs));
    }

    // The random source fails after the ciphers were keyed: no nonce can be drawn.
    void failingRandomSource_data()
    {
        QTest::addColumn<bool>("initiatorFails");
        QTest::addColumn<QString>("responderReason");
        QTest::newRow("initiator, empty hello nonce") << true << "peer has the same role or a bad handshake";
        QTest::newRow("responder, empty welcome nonce") << false << "key error";
    }

    void failingRandomSource()
    {
        QFETCH(bool, initiatorFails);
        QFETCH(QString, responderReason);
        plovis::sync::test::ScriptedRandom scripted;
        scripted.scriptKey(0x01020304, 1);
        // Only the end under test draws from the scripted source; the other uses the system's and
        // behaves normally.
        SyncRandomSource& responderRandom = initiatorFails ? systemSyncRandom() : scripted;
        SyncRandomSource& initiatorRandom = initiatorFails ? scripted : systemSyncRandom();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QPointer<SecureChannel> responder;
        std::unique_ptr<QSignalSpy> responderClosed;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* accepted = server.nextPendingConnection();
            // Sockets from nextPendingConnection are children of the server. Detaching this one
            // keeps the server's destructor from deleting it underneath the channel.
            accepted->setParent(nullptr);
            responder = new SecureChannel(accepted, false, SyncChannelPurpose::Control, SyncRole::Primary, key(),
                                          nullptr, responderRandom);
            responderClosed = std::make_unique<QSignalSpy>(responder.data(), &SecureChannel::closed);
            // Keyed; every later draw of the responder fails.
            if (!initiatorFails)
                scripted.failing = true;
        });
        // Not yet connected: the initiator keys its cipher now and draws its nonce on connecting.
        auto* socket = new QTcpSocket;
        QPointer<SecureChannel> initiator = new SecureChannel(socket, true, SyncChannelPurpose::Control,
                                                              SyncRole::Secondary, key(), nullptr, initiatorRandom);
        // Must come after the constructor, which needs a working draw to key its cipher, and
        // before connecting, when the nonce is drawn. When the responder is under test this stays
        // false, so its constructor can still key itself in the handler above.
        scripted.failing = initiatorFails;
        socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        // responderClosed is null until the server has accepted the connection, hence the check
        // before dereferencing.
        QVERIFY(QTest::qWaitFor([&] { return responderClosed && !responderClosed->isEmpty(); }, kWaitMs));
        QCOMPARE(responderClosed->first().at(0).toString(), responderReason);
        delete initiator.data();
    }

    void closesOnceAndLogsOnlyRealRefusals()
    {
        LogCapture log;
        ChannelPair pair;
        QVERIFY(pair.sockets.isValid());
        pair.responder->closeChannel("stopped");
        // The second call must neither emit closed again nor replace the first reason.
        pair.responder->closeChannel("again");
        QCOMPARE(pair.responderClosed->count(), 1);
        QCOMPARE(ChannelPair::reason(*pair.responderClosed), QString("stopped"));
        // A close asked for by the caller is not a refusal, even before the handshake is done. The
        // initiator, which loses its peer in mid-handshake, does log one below.
        QVERIFY(!log.contains("SYNC connection refused: stopped"));
        // The channel object survives closeChannel itself, so a late send is refused rather than
        // reaching a deleted object; it disappears only once the event loop has run.
        QVERIFY(!pair.responder->send(QJsonObject{{"type", "late"}}));
        // The initiator sees its peer go away.
        QVERIFY(QTest::qWaitFor([&] { return !pair.initiatorClosed->isEmpty(); }, kWaitMs));
        QCOMPARE(pair.initiatorClosed->count(), 1);
        QVERIFY(log.contains("SYNC connection refused: " + ChannelPair::reason(*pair.initiatorClosed)));
        QVERIFY(QTest::qWaitFor([&] { return !pair.responder; }, kWaitMs));
    }

    void establishedChannelClosesWithoutRefusalLog()
    {
        LogCapture log;
        ChannelPair pair;
        QVERIFY(pair.establish());
        pair.initiator->closeChannel("peer lost");
        QVERIFY(QTest::qWaitFor([&] { return !pair.responderClosed->isEmpty(); }, kWaitMs));
        // The responder may already be destroyed when the wait returns, so the null check comes
        // first.
        QVERIFY(!pair.responder || !pair.responder->isEstablished());
        // Matches the bare prefix, so a refusal line from either end, whatever its reason, would
        // fail the test.
        QVERIFY(!log.contains("SYNC connection refused"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// it; without that its meta-object would be undefined at link time.
PLOVIS_TEST_GUILESS_MAIN(TestSecureChannel)
#include "tst_securechannel.moc"
