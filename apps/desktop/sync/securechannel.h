#pragma once

// One TCP connection between the two machines as an authenticated, encrypted message pipe.
// Records of sealed frames; a four-message handshake (hello, welcome, auth, auth) proves that
// both sides hold the long-term key, have opposite roles and agree on the purpose, and yields a
// session key from two fresh nonces; then sync messages (JSON object and byte tail) sealed
// under the session key with the purpose's frame type.
//
// Created by the link (its QObject parent) on the GUI thread; takes over the socket. Never
// reconnects: it closes once, emits closed() and deletes itself later. Keys are wiped on
// destruction.

#include "sync/framecipher.h"
#include "sync/syncmessage.h"
#include "sync/syncrecordreader.h"
#include "sync/syncrole.h"
#include "sync/syncsecret.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractSocket;
class QTimer;

namespace plovis::sync {

class SecureChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHandshakeTimeoutMs = 3000;
    // The most a channel keeps unsent: one record of the largest size. A peer that stops
    // reading while it still asks for more (a project every 2 s) would otherwise grow the
    // socket's buffer for as long as the link lasts.
    static constexpr qint64 kMaxUnsentBytes = 4 + SyncRecordReader::kMaxRecordBytes;
    // The close reason of a handshake frame that the long-term key does not open.
    static inline const QString kWrongKeyReason = QStringLiteral("wrong passphrase or not a Orvane peer");
    // The close reason of a hello whose nonce the responder has answered before.
    static inline const QString kReplayedHelloReason = QStringLiteral("replayed hello");
    // Where an unfinished handshake's close reason goes instead of the plain warning.
    using RefusalLog = std::function<void(const QString& reason)>;
    // The responder asks it before answering a hello that opened: false when the initiator's
    // nonce was answered before (a recorded hello sent again); it notes the nonce otherwise.
    using HelloCheck = std::function<bool(const QByteArray& initiatorNonce)>;

    // The initiator (the connecting side) sends its hello as soon as the socket is connected;
    // the responder waits for one. The random source draws the nonces and must outlive the
    // channel.
    SecureChannel(QAbstractSocket* socket, bool initiator, SyncChannelPurpose purpose, SyncRole role,
                  const SyncSecret& longTermKey, QObject* parent = nullptr,
                  SyncRandomSource& random = systemSyncRandom());
    ~SecureChannel() override;

    // Seals and writes one message on an established channel; false before the handshake has
    // finished, after close, or when the socket did not take every byte (the channel stays open);
    // a message that would leave more than kMaxUnsentBytes unsent is not taken at all.
    bool send(const QJsonObject& message, const QByteArray& tail = {});

    bool isEstablished() const { return established; }
    bool isInitiator() const { return initiator; }
    SyncChannelPurpose purpose() const { return channelPurpose; }
    // The session key once derived (the link derives the heartbeat key from it); empty before.
    const SyncSecret& sessionKey() const { return session; }
    // Bytes the socket still has to send; 0 when it is gone.
    qint64 bytesToWrite() const;
    // The other end's address (IPv4 as IPv4 when the socket reports it mapped); null when the
    // socket is gone.
    QHostAddress peerAddress() const;

    // Ends the channel with the reason, once: aborts the socket, emits closed(reason) and deletes
    // the channel later. A handshake that did not finish is logged, except for "stopped".
    void closeChannel(const QString& reason);
    // The refusal line then goes there (the link bounds it); unset, it is a warning of its own.
    void setRefusalLog(RefusalLog log) { refusalLog = std::move(log); }
    void setHelloCheck(HelloCheck check) { helloCheck = std::move(check); }

signals:
    void establishedChanged();
    void message(const QJsonObject& message, const QByteArray& payload);
    void closed(const QString& reason);
    void bytesWritten();

private:
    void sendHello();
    void onReadyRead();
    void onFrame(const QByteArray& frame);
    void onEstablishedFrame(const QByteArray& frame);
    void onAuthFrame(const QByteArray& frame);
    void onHandshakeFrame(const QByteArray& frame);
    bool installSessionKey(const QByteArray& initiatorNonce, const QByteArray& responderNonce);
    bool sendAuth();
    void sendRefusal();
    bool writeFrame(const QByteArray& frame);

    QPointer<QAbstractSocket> socket;
    const bool initiator;
    const SyncChannelPurpose channelPurpose;
    const SyncRole role;
    SyncSecret longTermKey;
    SyncRandomSource& random;
    FrameCipher handshakeCipher;
    FrameCipher sessionCipher;
    SyncSecret session;
    SyncRecordReader reader;
    QByteArray ownNonce;
    bool established = false;
    bool authSent = false;
    bool closing = false;
    QTimer* handshakeTimer = nullptr;
    RefusalLog refusalLog;
    HelloCheck helloCheck;
};

} // namespace plovis::sync
