#pragma once

// The network layer between the two machines. The primary listens (TCP P control, P+1 media),
// the secondary connects and retries every second; each connection is a control and a media
// secure channel plus the UDP heartbeat (primary UDP P, secondary UDP P+2) on the heartbeat
// thread. Offers start/stop with a configuration, status texts, the control message pipe, the
// media channel, the peer's heartbeat payload and clock, and the moments of connection and loss.
//
// GUI thread, except the pump, which lives on the thread "Orvane sync heartbeat" created here.
// The pump's reports arrive as queued calls carrying the connection generation and are dropped
// once the generation has moved on (a later connection, a loss or a stop).

#include "sync/securechannel.h"
#include "sync/synclinkport.h"
#include "sync/syncrejectlog.h"
#include "sync/syncrole.h"
#include "sync/syncsecret.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <functional>

class QHostInfo;
class QTcpServer;
class QTimer;

namespace plovis::sync {

class HeartbeatPump;

struct SyncLinkConfig
{
    SyncRole role = SyncRole::Primary;  // the primary listens, the secondary connects
    QString peerHost;                   // host name or address of the other machine
    int port = 47810;                   // base port P, 1024 to 65530
    SyncSecret key;                     // the 32-byte long-term key
    int lossTimeoutMs = 500;
    int sendIntervalMs = 100;
    int busyLimitMs = 3000;
};

// The own UDP port: P for the primary, P + 2 for the secondary.
quint16 syncUdpPort(SyncRole role, int basePort);

class SyncLink : public SyncLinkPort
{
    Q_OBJECT

public:
    static constexpr int kReconnectMs = 1000;
    static constexpr qint64 kBusyTickMs = 400;
    // Handshakes the primary runs at once per purpose. A new connection always gets one: at the
    // bound the oldest that has not shown the key gives way, else the oldest of all (a welcome
    // the peer would have answered at once). The first to authenticate wins. Enough that a crowd
    // of silent connections cannot push the peer's out before its hello is read.
    static constexpr int kMaxPendingHandshakes = 64;
    // The initiators' nonces of the hellos answered last: a hello sent again is refused.
    static constexpr int kAnsweredHelloMemory = 1024;
    // A peer failing the same handshake again and again: one line per reason every 10 s.
    static constexpr qint64 kRefusalLogIntervalMs = 10000;
    // How long a handshake the pass phrase failed still says so, unless the next one does again.
    static constexpr int kKeyMismatchShownMs = 5000;

    explicit SyncLink(QObject* parent = nullptr);
    ~SyncLink() override;

    // Stops, validates and starts; false with the reason in *error (and stopped) for a key that
    // is not 32 bytes, an empty peer host, a port outside 1024 to 65530, no heartbeat thread to
    // be had or a port in use.
    bool start(const SyncLinkConfig& config, QString* error = nullptr);
    // Safe at any time; emits peerLost("stopped") when it was connected.
    void stop();

    // False unless connected with a live control channel.
    bool sendControl(const QJsonObject& message) override;
    bool isConnected() const override { return connected; }
    bool isRunning() const { return running; }
    // The peer answered within the last kKeyMismatchShownMs, but its pass phrase differs (or it
    // is not an Orvane peer); statusChanged("keys differ") when that begins. Only while not
    // linked, and once the peer has been linked only from the address it authenticated from: a
    // local process at the ports cannot claim it for a peer it is not.
    bool peerKeyMismatch() const { return keyMismatch; }
    // The peer host is a name that the look-up found no address for: nothing is tried until the
    // next start. statusChanged("cannot resolve %1") when that happens.
    bool peerUnresolved() const { return unresolved; }
    // The best round trip of the heartbeat, -1 while unknown.
    qint64 bestRttMs() const override;
    // A time of the peer's sync clock as the same moment on the local sync clock.
    qint64 peerToLocalMs(qint64 peerMs) const override;
    // The clock offset (peer minus local) of the best sample.
    qint64 offsetMs() const;
    // The media channel or null; the caller checks isEstablished().
    SecureChannel* mediaChannel() const { return media.data(); }
    // Called once by the coordinator: the object put under "p" of every heartbeat.
    void setHeartbeatPayloadProvider(std::function<QJsonObject()> provider) override;

    // Tests only: while set, the heartbeat thread does not start, as when the system has none.
    static void setHeartbeatStartFaultForTesting(bool fail);

signals:
    // peerConnected, peerLost, controlMessage and heartbeat come from SyncLinkPort.
    void mediaChannelChanged();
    void statusChanged(const QString& detail);

private:
    bool fail(QString* error, const QString& text);
    bool startHeartbeatThread();
    void resolvePeer();
    void handleHostLookup(const QHostInfo& info, quint64 lookupGeneration);
    void connectToPeer();
    void acceptPending(QTcpServer* server, SyncChannelPurpose purpose);
    void attachChannel(QAbstractSocket* socket, bool initiator, SyncChannelPurpose purpose);
    void makeRoomForHandshake(SyncChannelPurpose purpose);
    bool noteAnsweredHello(const QByteArray& nonce);
    void onChannelEstablished(SecureChannel* channel);
    void onControlEstablished(SecureChannel* channel);
    void noteRefusal(const QHostAddress& from, const QString& reason);
    void handlePeerLost(const QString& reason);
    void publishHeartbeatPayload();
    QPointer<SecureChannel>& channelFor(SyncChannelPurpose purpose);
    QList<QPointer<SecureChannel>>& pendingFor(SyncChannelPurpose purpose);

    SyncLinkConfig config;
    bool running = false;
    bool connected = false;
    quint64 generation = 0;
    quint64 lookupGeneration = 0;
    int lookupId = -1;
    qint64 lastTickMs = 0;
    QList<QHostAddress> peerAddresses;
    QTcpServer* controlServer = nullptr;
    QTcpServer* mediaServer = nullptr;
    // The channel of each purpose: the initiator's one attempt, or the responder's channel that
    // authenticated first; the responder's handshakes wait in the pending lists meanwhile.
    QPointer<SecureChannel> control;
    QPointer<SecureChannel> media;
    QList<QPointer<SecureChannel>> pendingControl;
    QList<QPointer<SecureChannel>> pendingMedia;
    // Both purposes; kept across restarts (a hello of another key never opens anyway).
    QSet<QByteArray> answeredHellos;
    QList<QByteArray> answeredHelloOrder;
    QTimer* payloadTimer = nullptr;
    QTimer* reconnectTimer = nullptr;
    QTimer* keyMismatchTimer = nullptr;
    bool keyMismatch = false;
    bool unresolved = false;
    QHostAddress authenticatedPeer;  // where the control channel last authenticated the peer
    QThread heartbeatThread;
    HeartbeatPump* pump = nullptr;
    std::function<QJsonObject()> payloadProvider;
    SyncRejectLog rejectLog;
    SyncRejectLog refusalLog{QStringLiteral("SYNC connection refused: %2 (%1)"), kRefusalLogIntervalMs,
                             SyncRejectLog::Key::AddressAndReason};
};

} // namespace plovis::sync
