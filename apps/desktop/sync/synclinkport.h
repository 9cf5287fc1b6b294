#pragma once

// The part of the sync link the coordinator uses: connection state, control messages, the
// heartbeat's clock and payload, and the peer's comings and goings. `SyncLink` implements it
// over the network; tests put a scripted link in its place, so that the lead logic runs without
// sockets.
//
// GUI thread: the signals are emitted there and the members are called from there.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace plovis::sync {

class SyncLinkPort : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SyncLinkPort() override = default;

    // True while connected with a live control channel.
    virtual bool isConnected() const = 0;
    // False unless connected and the message was written.
    virtual bool sendControl(const QJsonObject& message) = 0;
    // The best heartbeat round trip in ms, -1 while unknown.
    virtual qint64 bestRttMs() const = 0;
    // A time of the peer's sync clock as the same moment on the local sync clock.
    virtual qint64 peerToLocalMs(qint64 peerMs) const = 0;
    // The object put under "p" of every heartbeat, asked for on each heartbeat tick.
    virtual void setHeartbeatPayloadProvider(std::function<QJsonObject()> provider) = 0;

signals:
    void peerConnected();
    void peerLost(const QString& reason);
    void controlMessage(const QJsonObject& message);
    void heartbeat(const QJsonObject& payload, qint64 peerSentMs);
};

} // namespace plovis::sync
