#pragma once

// Handshake records as a stranger would send them to a primary's port: a fresh hello made with
// the long-term key (as only the peer can), a hello recorded off a secondary's connection, and
// connections that send one record and are opened again as soon as the primary drops them.
// Test thread.

#include "sync/framecipher.h"
#include "sync/syncmessage.h"
#include "sync/syncrandom.h"
#include "sync/syncrole.h"
#include "sync/syncsecret.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

namespace plovis::sync::test {

inline QByteArray recordOf(const QByteArray& frame)
{
    QByteArray record(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(frame.size()), record.data());
    return record + frame;
}

// A hello of the secondary with a nonce never used before, sealed with the key.
inline QByteArray freshHelloRecord(const SyncSecret& key, SyncChannelPurpose purpose = SyncChannelPurpose::Control)
{
    FrameCipher cipher;
    cipher.setKey(key);
    const QJsonObject hello{
        {QStringLiteral("type"), QStringLiteral("hello")},
        {QStringLiteral("role"), syncRoleName(SyncRole::Secondary)},
        {QStringLiteral("purpose"), syncPurposeName(purpose)},
        {QStringLiteral("nonce"), QString::fromLatin1(randomBytes(32).toBase64())},
    };
    return recordOf(cipher.seal(FrameCipher::kHandshakeFrame, encodeSyncMessage(hello)));
}

// The first record a connection to the server brings (a secondary's hello); empty after ms.
inline QByteArray firstRecordAt(QTcpServer& server, int ms)
{
    QTcpSocket* socket = nullptr;
    QByteArray bytes;
    const bool got = QTest::qWaitFor(
        [&] {
            if (!socket && server.hasPendingConnections())
                socket = server.nextPendingConnection();
            if (socket)
                bytes += socket->readAll();
            return bytes.size() >= 4 && bytes.size() >= 4 + qFromBigEndian<quint32>(bytes.constData());
        },
        ms);
    if (!got)
        return {};
    return bytes.left(4 + qFromBigEndian<quint32>(bytes.constData()));
}

// Connections to the port on 127.0.0.1 that each send the record once connected, and are
// opened again at once when the other side drops them.
class RecordReplayers : public QObject
{
public:
    RecordReplayers(quint16 portIn, const QByteArray& recordIn, int count)
        : port(portIn)
        , record(recordIn)
    {
        for (int i = 0; i < count; ++i)
            open();
    }
    int sent = 0;  // records written

private:
    void open()
    {
        auto* socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, [this, socket] {
            socket->write(record);
            ++sent;
        });
        connect(socket, &QAbstractSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { reopen(socket); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { reopen(socket); });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    void reopen(QTcpSocket* socket)
    {
        socket->disconnect(this);
        socket->deleteLater();
        QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
    }
    const quint16 port;
    const QByteArray record;
};

} // namespace plovis::sync::test
