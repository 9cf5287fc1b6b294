#include "sync/securechannel.h"

#include "sync/synckeys.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QTimer>
#include <QtEndian>

namespace plovis::sync {

namespace {

// Read from the socket in bounded chunks, cutting records in between, so that the read buffer
// holds at most one record and one chunk.
constexpr qint64 kReadChunkBytes = 64 * 1024;
// Qt's own socket buffer, bounded as well (0 would be unlimited).
constexpr qint64 kSocketReadBufferBytes = 1024 * 1024;

QString typeOf(const QJsonObject& message)
{
    return message.value(QLatin1String("type")).toString();
}

} // namespace

SecureChannel::SecureChannel(QAbstractSocket* socketIn, bool initiatorIn, SyncChannelPurpose purposeIn,
                             SyncRole roleIn, const SyncSecret& key, QObject* parent,
                             SyncRandomSource& randomIn)
    : QObject(parent)
    , socket(socketIn)
    , initiator(initiatorIn)
    , channelPurpose(purposeIn)
    , role(roleIn)
    , longTermKey(key)
    , random(randomIn)
    , handshakeCipher(randomIn)
    , sessionCipher(randomIn)
{
    if (socket) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        socket->setReadBufferSize(kSocketReadBufferBytes);
    }
    // A wrong key makes every handshake frame fail later; the result needs no check here.
    handshakeCipher.setKey(longTermKey);

    if (socket) {
        connect(socket, &QAbstractSocket::readyRead, this, &SecureChannel::onReadyRead);
        connect(socket, &QAbstractSocket::disconnected, this,
                [this] { closeChannel(QStringLiteral("disconnected")); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            closeChannel(socket ? socket->errorString() : QString());
        });
        connect(socket, &QAbstractSocket::bytesWritten, this, [this](qint64) { emit bytesWritten(); });
    }

    handshakeTimer = new QTimer(this);
    handshakeTimer->setSingleShot(true);
    connect(handshakeTimer, &QTimer::timeout, this,
            [this] { closeChannel(QStringLiteral("handshake timeout")); });
    handshakeTimer->start(kHandshakeTimeoutMs);

    if (initiator && socket) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            sendHello();
        else
            connect(socket, &QAbstractSocket::connected, this, &SecureChannel::sendHello);
    }
}

SecureChannel::~SecureChannel()
{
    session.clear();
    longTermKey.clear();
    handshakeCipher.clearKey();
    sessionCipher.clearKey();
}

qint64 SecureChannel::bytesToWrite() const
{
    return socket ? socket->bytesToWrite() : 0;
}

QHostAddress SecureChannel::peerAddress() const
{
    if (!socket)
        return {};
    const QHostAddress address = socket->peerAddress();
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4) : address;
}

bool SecureChannel::send(const QJsonObject& messageObject, const QByteArray& tail)
{
    if (!established || closing)
        return false;
    if (!writeFrame(sessionCipher.seal(syncFrameType(channelPurpose), encodeSyncMessage(messageObject, tail))))
        return false;
    // A control message goes to the kernel now, not when the event loop next comes round: a
    // mirrored TAKE would otherwise wait behind the rest of the leader's own TAKE (its pictures
    // and panels), and the follower's clip would start that much later.
    if (channelPurpose == SyncChannelPurpose::Control)
        socket->flush();
    return true;
}

void SecureChannel::sendHello()
{
    if (closing || !ownNonce.isEmpty())
        return;
    ownNonce = randomBytes(kSyncNonceBytes, random);
    const QJsonObject hello{
        {QStringLiteral("type"), QStringLiteral("hello")},
        {QStringLiteral("role"), syncRoleName(role)},
        {QStringLiteral("purpose"), syncPurposeName(channelPurpose)},
        {QStringLiteral("nonce"), QString::fromLatin1(ownNonce.toBase64())},
    };
    writeFrame(handshakeCipher.seal(FrameCipher::kHandshakeFrame, encodeSyncMessage(hello)));
}

void SecureChannel::onReadyRead()
{
    while (socket && !closing && socket->bytesAvailable() > 0) {
        if (reader.appendFrom(*socket, kReadChunkBytes) <= 0)
            return;
        for (;;) {
            if (closing)
                return;
            QByteArray frame;
            const SyncRecordReader::Result result = reader.next(&frame);
            if (result == SyncRecordReader::Result::NeedMore)
                break;
            if (result == SyncRecordReader::Result::Invalid) {
                closeChannel(QStringLiteral("invalid frame"));
                return;
            }
            onFrame(frame);
        }
    }
}

void SecureChannel::onFrame(const QByteArray& frame)
{
    if (established)
        onEstablishedFrame(frame);
    else if (!session.isEmpty())
        onAuthFrame(frame);
    else
        onHandshakeFrame(frame);
}

void SecureChannel::onEstablishedFrame(const QByteArray& frame)
{
    QJsonObject messageObject;
    QByteArray tail;
    const std::optional<QByteArray> plain = sessionCipher.open(syncFrameType(channelPurpose), frame);
    if (!plain || !decodeSyncMessage(*plain, &messageObject, &tail)) {
        closeChannel(QStringLiteral("corrupt or replayed frame"));
        return;
    }
    emit message(messageObject, tail);
}

void SecureChannel::onAuthFrame(const QByteArray& frame)
{
    QJsonObject messageObject;
    const std::optional<QByteArray> plain = sessionCipher.open(syncFrameType(channelPurpose), frame);
    if (!plain || !decodeSyncMessage(*plain, &messageObject, nullptr)
        || typeOf(messageObject) != QLatin1String("auth")) {
        closeChannel(QStringLiteral("authentication failed"));
        return;
    }
    if (!initiator && !authSent && !sendAuth())
        return;
    established = true;
    // Records may now carry media chunks.
    reader.setMaxRecordBytes(SyncRecordReader::kMaxRecordBytes);
    handshakeTimer->stop();
    emit establishedChanged();
}

void SecureChannel::onHandshakeFrame(const QByteArray& frame)
{
    QJsonObject hello;
    const std::optional<QByteArray> plain = handshakeCipher.open(FrameCipher::kHandshakeFrame, frame);
    if (!plain || !decodeSyncMessage(*plain, &hello, nullptr)) {
        if (!initiator)
            sendRefusal();
        closeChannel(kWrongKeyReason);
        return;
    }
    const QString type = typeOf(hello);
    const QString peerRole = hello.value(QLatin1String("role")).toString();
    const QByteArray peerNonce =
        QByteArray::fromBase64(hello.value(QLatin1String("nonce")).toString().toLatin1());
    const SyncRole opposite = role == SyncRole::Primary ? SyncRole::Secondary : SyncRole::Primary;
    if (peerRole != syncRoleName(opposite) || peerNonce.size() != kSyncNonceBytes) {
        closeChannel(QStringLiteral("peer has the same role or a bad handshake"));
        return;
    }

    if (!initiator && type == QLatin1String("hello")
        && hello.value(QLatin1String("purpose")).toString() == syncPurposeName(channelPurpose)) {
        // A hello goes in clear: anybody who saw one can send it again, and only the peer can
        // make a new one. A replay gets no welcome, so it never waits for an auth it cannot give.
        if (helloCheck && !helloCheck(peerNonce)) {
            closeChannel(kReplayedHelloReason);
            return;
        }
        const QByteArray responderNonce = randomBytes(kSyncNonceBytes, random);
        const QJsonObject welcome{
            {QStringLiteral("type"), QStringLiteral("welcome")},
            {QStringLiteral("role"), syncRoleName(role)},
            {QStringLiteral("nonce"), QString::fromLatin1(responderNonce.toBase64())},
        };
        writeFrame(handshakeCipher.seal(FrameCipher::kHandshakeFrame, encodeSyncMessage(welcome)));
        if (!installSessionKey(peerNonce, responderNonce))
            closeChannel(QStringLiteral("key error"));
        return;
    }
    if (initiator && type == QLatin1String("welcome") && !ownNonce.isEmpty()) {
        // A refused key sends nothing; the handshake limit then ends the channel.
        if (installSessionKey(ownNonce, peerNonce))
            sendAuth();
        return;
    }
    closeChannel(QStringLiteral("unexpected handshake message"));
}

bool SecureChannel::installSessionKey(const QByteArray& initiatorNonce, const QByteArray& responderNonce)
{
    SyncSecret key = deriveSessionKey(longTermKey, initiatorNonce, responderNonce);
    if (key.isEmpty() || !sessionCipher.setKey(key))
        return false;
    session = std::move(key);
    return true;
}

bool SecureChannel::sendAuth()
{
    authSent = true;
    const QJsonObject auth{{QStringLiteral("type"), QStringLiteral("auth")}};
    writeFrame(sessionCipher.seal(syncFrameType(channelPurpose), encodeSyncMessage(auth)));
    return !closing;
}

void SecureChannel::sendRefusal()
{
    // A handshake frame that no key opens (sender, counter and tag all zero), sent before the
    // connection is dropped: the initiator fails to open it just as this side failed to open
    // its hello, and so names the same cause instead of a bare "disconnected". Nothing is
    // sealed for a peer that has not shown the key.
    QByteArray frame(FrameCipher::kOverheadBytes, '\0');
    frame.replace(0, 4, "ORS1");
    frame[4] = FrameCipher::kHandshakeFrame;
    if (writeFrame(frame) && socket)
        socket->flush();
}

bool SecureChannel::writeFrame(const QByteArray& frame)
{
    if (!socket || frame.isEmpty() || frame.size() > SyncRecordReader::kMaxRecordBytes)
        return false;
    if (socket->bytesToWrite() + 4 + frame.size() > kMaxUnsentBytes)
        return false;
    // The length and the frame as two writes: the socket keeps a large frame as it is instead of
    // a copy behind the length.
    char length[4];
    qToBigEndian<quint32>(quint32(frame.size()), length);
    return socket->write(length, 4) == 4 && socket->write(frame) == frame.size();
}

void SecureChannel::closeChannel(const QString& reason)
{
    if (closing)
        return;
    closing = true;
    if (!established && reason != QLatin1String("stopped")) {
        if (refusalLog)
            refusalLog(reason);
        else
            qWarning().noquote() << "SYNC connection refused:" << reason;
    }
    established = false;
    handshakeTimer->stop();
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
    reader.clear();
    emit closed(reason);
    deleteLater();
}

} // namespace plovis::sync
