// When the primary says that the peer's pass phrase differs: only for a record that fails the
// pass phrase after the peer was lost, and once the peer has been linked only from the address
// it authenticated from. A local process that sends a well-formed record under another key
// while the link runs, or from another loopback address after the loss, claims nothing; the
// real secondary with another pass phrase still is named.

#include "linkpair.h"
#include "syncports.h"
#include "sync/framecipher.h"
#include "sync/syncmessage.h"
#include "support/testmain.h"

#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

constexpr int kWaitMs = 10000;

// One hello sealed under a key the pair does not hold, sent from the given local address once
// the connection is up; the socket is kept until the primary drops it.
void sendStrangerRecord(const QHostAddress& from, quint16 port)
{
    FrameCipher cipher;
    cipher.setKey(linkKey('z'));
    const QJsonObject hello{{"type", "hello"}, {"role", "secondary"}, {"purpose", "control"},
                            {"nonce", QString::fromLatin1(QByteArray(32, 'n').toBase64())}};
    const QByteArray frame = cipher.seal(FrameCipher::kHandshakeFrame, encodeSyncMessage(hello));
    QByteArray record(4, '\0');
    qToBigEndian<quint32>(quint32(frame.size()), record.data());
    record += frame;

    QTcpSocket socket;
    QVERIFY(socket.bind(from, 0));
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(kWaitMs));
    socket.write(record);
    QVERIFY(socket.waitForBytesWritten(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(socket.state() != QAbstractSocket::ConnectedState, kWaitMs);
}

} // namespace

class TestSyncPassphraseNotice : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheLostPeerCanSayThePassphraseDiffers()
    {
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        LinkPair pair;
        QVERIFY(pair.startFullyUp(base, kWaitMs));

        // While linked, a stranger's record says nothing about the peer, then or after the loss.
        sendStrangerRecord(QHostAddress::LocalHost, base);
        QVERIFY(pair.primary.link.isConnected());
        pair.secondary.link.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!pair.primary.link.isConnected(), kWaitMs);
        QVERIFY(!pair.primary.link.peerKeyMismatch());

        // After the loss, from another loopback address than the peer's.
        for (int i = 0; i < 3; ++i)
            sendStrangerRecord(QHostAddress(QStringLiteral("127.0.0.2")), base);
        QVERIFY(!pair.primary.link.peerKeyMismatch());
        QVERIFY(!pair.primary.events.contains("status:keys differ"));

        // The secondary itself, back with another pass phrase, is named.
        QVERIFY(pair.secondary.link.start(linkConfig(SyncRole::Secondary, base, 'x')));
        QTRY_VERIFY_WITH_TIMEOUT(pair.primary.link.peerKeyMismatch(), kWaitMs);
        QVERIFY(pair.primary.events.contains("status:keys differ"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncPassphraseNotice)
#include "tst_syncpassphrasenotice.moc"
