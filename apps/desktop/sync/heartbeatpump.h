#pragma once

// Sealed UDP heartbeats between the two machines on a thread of their own, so that presence,
// round-trip time, clock offset and the peer's playout payload keep flowing while either GUI
// thread is busy. Sends every sendIntervalMs the latest payload the GUI thread published,
// tells a busy peer (payload age up to busyLimitMs) from one that does not respond, and
// declares the peer lost when lossTimeoutMs and one watchdog period pass without a heartbeat
// that counts (so 550 to 600 ms with the defaults), checked by a 50 ms watchdog that never
// waits for the GUI thread. Only authenticated heartbeats count: datagrams from other senders
// are dropped before anything else is done with them, and once the peer's first heartbeat has
// shown its address and port the socket is connected to them, so that the kernel drops every
// other sender and a flood cannot bury the peer's heartbeats in the queue.
//
// Threads: created without parent and moved to the link's heartbeat thread; bind, start, stop
// and teardown run there (the link invokes them queued or blocking-queued). setPayload and
// setPeerAddresses are for the GUI thread and take the pump's mutex only for a short copy;
// lastHeardMs, offsetMs and bestRttMs are atomics for any thread. The two callbacks run on
// the heartbeat thread and must only post.

#include "sync/framecipher.h"
#include "sync/rttsamplewindow.h"
#include "sync/syncsecret.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>

class QTimer;
class QUdpSocket;

namespace plovis::sync {

struct HeartbeatParams
{
    SyncSecret udpKey;      // 32 bytes
    quint16 peerPort = 0;   // the peer's UDP port
    // The address the control channel authenticated the peer from; the socket is tied only to
    // heartbeats from there (null: the first peer address).
    QHostAddress peerAddress;
    int sendIntervalMs = 100;
    int lossTimeoutMs = 500;
    int busyLimitMs = 3000;
};

class HeartbeatPump : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWatchdogMs = 50;
    static constexpr qint64 kBusyLogAboveMs = 400;
    static constexpr qint64 kLogIntervalMs = 1000;
    static constexpr qint64 kMaxDatagramBytes = 65536;
    // Datagrams read per wake before the thread turns back to its timers; the rest wake it
    // again at once. A flood of 100000 a second is read in full without starving the timers.
    static constexpr int kMaxDatagramsPerRead = 4096;
    // Room in the kernel for a burst of about a tenth of a second of such a flood, so that the
    // peer's heartbeat is not dropped before the thread wakes (the system may grant less).
    static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

    using HeartbeatCallback = std::function<void(quint64 generation, const QJsonObject& payload, qint64 peerSentMs)>;
    using LossCallback = std::function<void(quint64 generation, const QString& reason)>;

    explicit HeartbeatPump(QObject* parent = nullptr);
    ~HeartbeatPump() override;

    // Before the pump moves to its thread.
    void setCallbacks(HeartbeatCallback onHeartbeat, LossCallback onLoss);

    // Heartbeat thread. Binds the own UDP port on all addresses (after a teardown); on failure
    // "UDP port %1 is in use: %2" and false.
    bool bind(quint16 port, QString* error = nullptr);
    // Heartbeat thread. Keys the cipher, counts the loss timeout from now, sends one heartbeat
    // at once and then every sendIntervalMs. A socket still tied to the previous connection's
    // peer is opened to all senders again: the peer may come back from another address or
    // port, and its first authenticated heartbeat ties the socket anew.
    void start(quint64 generation, const HeartbeatParams& params);
    // Heartbeat thread. Stops sending and watching and forgets the key and the samples.
    void stop();
    // Heartbeat thread. stop, then closes the socket and deletes the timers.
    void teardown();

    // GUI thread: the payload of the next heartbeats, stamped now.
    void setPayload(const QJsonObject& payload);
    // GUI thread: the peer's addresses; the first is the send target.
    void setPeerAddresses(const QList<QHostAddress>& addresses);

    // Any thread.
    qint64 lastHeardMs() const { return lastHeard.load(); }
    qint64 offsetMs() const { return offset.load(); }
    qint64 bestRttMs() const { return bestRtt.load(); }
    // Heartbeat thread: the bound port, 0 while unbound.
    quint16 localPort() const;
    // Heartbeat thread: whether the socket takes datagrams from the peer's address and port only
    // (learnt from its first authenticated heartbeat, so that the kernel drops every other
    // sender).
    bool isPeerOnly() const;

private:
    bool openSocket(quint16 port, QString* error);
    void sendHeartbeat();
    void readDatagrams();
    void handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort,
                        const QHostAddress& target);
    void restrictToPeer(const QHostAddress& sender, quint16 senderPort, const QHostAddress& target);
    void checkTimeout();

    HeartbeatCallback onHeartbeat;
    LossCallback onLoss;
    QUdpSocket* socket = nullptr;
    QByteArray receiveBuffer;  // one datagram, reused
    QTimer* sendTimer = nullptr;
    QTimer* watchdog = nullptr;
    FrameCipher cipher;
    HeartbeatParams params;
    quint64 generation = 0;
    bool alive = false;
    quint64 sequence = 0;
    qint64 lastPeerT = 0;
    qint64 lastPeerRecvMs = 0;
    qint64 lastLogMs = 0;  // the last busy or not-responding line
    bool notResponding = false;
    RttSampleWindow samples;

    mutable QMutex mutex;  // guards payload, payloadSetMs and peerAddresses
    QJsonObject payload;
    qint64 payloadSetMs = 0;
    QList<QHostAddress> peerAddresses;

    std::atomic<qint64> lastHeard{0};
    std::atomic<qint64> offset{0};
    std::atomic<qint64> bestRtt{-1};
};

} // namespace plovis::sync
