#pragma once

// A link without sockets: the test sets whether it is connected, whether sends succeed, the
// round trip and the clock offset, and reads what was sent. Emit the SyncLinkPort signals on it
// to play the peer.

#include "sync/synclinkport.h"

#include <QList>

namespace plovis::sync::test {

class FakeSyncLink : public SyncLinkPort
{
public:
    bool connected = true;
    bool sendSucceeds = true;
    qint64 rttMs = -1;
    qint64 peerMinusLocalMs = 0;
    QList<QJsonObject> sent;
    std::function<QJsonObject()> provider;

    bool isConnected() const override { return connected; }
    bool sendControl(const QJsonObject& message) override
    {
        if (!connected || !sendSucceeds)
            return false;
        sent << message;
        return true;
    }
    qint64 bestRttMs() const override { return rttMs; }
    qint64 peerToLocalMs(qint64 peerMs) const override { return peerMs - peerMinusLocalMs; }
    void setHeartbeatPayloadProvider(std::function<QJsonObject()> newProvider) override
    {
        provider = std::move(newProvider);
    }

    QStringList sentTypes() const
    {
        QStringList types;
        for (const QJsonObject& message : sent)
            types << message.value(QStringLiteral("type")).toString();
        return types;
    }
};

} // namespace plovis::sync::test
