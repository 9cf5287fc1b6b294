#include "sync/heartbeatpump.h"

#include "sync/heartbeatmessage.h"
#include "sync/syncclock.h"
#include "sync/syncpeeraddress.h"

#include <QDebug>
#include <QTimer>
#include <QUdpSocket>

namespace plovis::sync {

HeartbeatPump::HeartbeatPump(QObject* parent)
    : QObject(parent)
{
}

HeartbeatPump::~HeartbeatPump()
{
    teardown();
}

void HeartbeatPump::setCallbacks(HeartbeatCallback heartbeatCallback, LossCallback lossCallback)
{
    onHeartbeat = std::move(heartbeatCallback);
    onLoss = std::move(lossCallback);
}

bool HeartbeatPump::bind(quint16 port, QString* error)
{
    teardown();
    if (!openSocket(port, error)) {
        teardown();
        return false;
    }
    sendTimer = new QTimer(this);
    sendTimer->setTimerType(Qt::PreciseTimer);
    connect(sendTimer, &QTimer::timeout, this, &HeartbeatPump::sendHeartbeat);
    watchdog = new QTimer(this);
    watchdog->setTimerType(Qt::PreciseTimer);
    watchdog->setInterval(kWatchdogMs);
    connect(watchdog, &QTimer::timeout, this, &HeartbeatPump::checkTimeout);
    return true;
}

bool HeartbeatPump::openSocket(quint16 port, QString* error)
{
    delete socket;
    socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::Any, port)) {
        if (error)
            *error = QStringLiteral("UDP port %1 is in use: %2").arg(port).arg(socket->errorString());
        delete socket;
        socket = nullptr;
        return false;
    }
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
    receiveBuffer.resize(kMaxDatagramBytes);
    connect(socket, &QUdpSocket::readyRead, this, &HeartbeatPump::readDatagrams);
    return true;
}

void HeartbeatPump::start(quint64 generationIn, const HeartbeatParams& paramsIn)
{
    generation = generationIn;
    params = paramsIn;
    if (isPeerOnly()) {
        // Tied to the previous connection's sender: the peer authenticated anew and may now send
        // from another port (a relay or address translation in between), which the kernel would
        // drop until the loss timeout ended this connection too.
        const quint16 port = socket->localPort();
        QString error;
        if (!openSocket(port, &error))
            qWarning().noquote() << "SYNC heartbeat socket lost:" << error;
    }
    // A new sender id and counter, no replay windows.
    cipher.setKey(params.udpKey);
    alive = true;
    notResponding = false;
    lastHeard.store(syncClockMs());
    lastPeerT = 0;
    lastPeerRecvMs = 0;
    samples.clear();
    bestRtt.store(-1);
    if (sendTimer && watchdog) {
        sendTimer->start(qMax(1, params.sendIntervalMs));
        watchdog->start();
    }
    sendHeartbeat();
}

void HeartbeatPump::stop()
{
    alive = false;
    if (sendTimer)
        sendTimer->stop();
    if (watchdog)
        watchdog->stop();
    cipher.clearKey();
    params.udpKey.clear();
    samples.clear();
    bestRtt.store(-1);
}

void HeartbeatPump::teardown()
{
    stop();
    delete sendTimer;
    sendTimer = nullptr;
    delete watchdog;
    watchdog = nullptr;
    delete socket;
    socket = nullptr;
}

void HeartbeatPump::setPayload(const QJsonObject& newPayload)
{
    const qint64 now = syncClockMs();
    QMutexLocker lock(&mutex);
    payload = newPayload;
    payloadSetMs = now;
}

void HeartbeatPump::setPeerAddresses(const QList<QHostAddress>& addresses)
{
    QMutexLocker lock(&mutex);
    peerAddresses = addresses;
}

quint16 HeartbeatPump::localPort() const
{
    return socket ? socket->localPort() : 0;
}

bool HeartbeatPump::isPeerOnly() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void HeartbeatPump::sendHeartbeat()
{
    if (!alive || !socket)
        return;
    HeartbeatMessage message;
    QHostAddress target;
    qint64 setMs = 0;
    {
        QMutexLocker lock(&mutex);
        if (peerAddresses.isEmpty())
            return;
        target = peerAddresses.first();
        message.payload = payload;
        setMs = payloadSetMs;
    }
    const qint64 now = syncClockMs();
    message.sequence = ++sequence;
    message.sentMs = now;
    message.echoMs = lastPeerT;
    message.holdMs = lastPeerT != 0 ? now - lastPeerRecvMs : 0;
    message.payloadAgeMs = setMs != 0 ? now - setMs : 0;
    const QByteArray frame = cipher.seal(FrameCipher::kHeartbeatFrame, encodeHeartbeat(message));
    if (frame.isEmpty())
        return;
    // A connected socket sends to its peer, which is the target (restrictToPeer).
    if (isPeerOnly())
        socket->write(frame);
    else
        socket->writeDatagram(frame, target, params.peerPort);
}

void HeartbeatPump::readDatagrams()
{
    if (!socket)
        return;
    QList<QHostAddress> peers;
    {
        QMutexLocker lock(&mutex);
        peers = peerAddresses;
    }
    const QHostAddress target = !params.peerAddress.isNull() ? params.peerAddress
                                : peers.isEmpty()                ? QHostAddress()
                                                                 : peers.first();
    // Drains the queue, so that the peer's heartbeat never waits behind strangers' datagrams;
    // bounded per wake, so that the timers still run (the rest wake the thread again). Reading
    // until the read fails also takes a pending socket error (a connected socket reports the
    // peer's closed port that way), which would otherwise keep the socket from waking us again.
    for (int i = 0; i < kMaxDatagramsPerRead && socket; ++i) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 size = socket->readDatagram(receiveBuffer.data(), receiveBuffer.size(), &sender, &senderPort);
        if (size < 0)
            break;
        // The sender first: nothing else is spent on a datagram from anyone but the peer.
        if (alive && isSyncPeerAddress(sender, peers))
            handleDatagram(QByteArray(receiveBuffer.constData(), size), sender, senderPort, target);
    }
}

void HeartbeatPump::restrictToPeer(const QHostAddress& sender, quint16 senderPort, const QHostAddress& target)
{
    // Only where the peer sends from the port it is sent to and the address is the one it is
    // sent to, as the two machines do; a relay or translation in between keeps the socket open
    // to all senders (the address filter above still applies).
    if (isPeerOnly() || senderPort != params.peerPort || !sender.isEqual(target, QHostAddress::TolerantConversion))
        return;
    socket->connectToHost(target, params.peerPort);
    if (socket->state() != QAbstractSocket::ConnectedState)
        qWarning().noquote() << "SYNC heartbeat socket could not be tied to the peer:" << socket->errorString();
}

void HeartbeatPump::handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort,
                                   const QHostAddress& target)
{
    const std::optional<QByteArray> plain = cipher.open(FrameCipher::kHeartbeatFrame, datagram);
    if (!plain)
        return;
    const qint64 now = syncClockMs();
    const std::optional<HeartbeatReading> reading = parseHeartbeat(*plain, now);
    if (!reading)
        return;
    restrictToPeer(sender, senderPort, target);
    lastPeerT = reading->peerSentMs;
    lastPeerRecvMs = now;

    if (reading->sample) {
        const RttSample best = samples.add(*reading->sample);
        bestRtt.store(best.rttMs);
        offset.store(best.offsetMs);
    }

    const qint64 age = reading->payloadAgeMs;
    if (age <= params.busyLimitMs) {
        lastHeard.store(now);
        notResponding = false;
        if (age > kBusyLogAboveMs && now - lastLogMs > kLogIntervalMs) {
            lastLogMs = now;
            qInfo() << "SYNC peer Controller busy for" << age << "ms (heartbeat kept)";
        }
        if (onHeartbeat && reading->hasPayload)
            onHeartbeat(generation, reading->payload, reading->payloadProducedMs);
    } else if (!notResponding || now - lastLogMs > kLogIntervalMs) {
        // The first such heartbeat is always logged: the loss follows within the loss timeout,
        // often before the busy line's throttle would let another line through.
        notResponding = true;
        lastLogMs = now;
        qWarning() << "SYNC peer Controller not responding for" << age << "ms";
    }
}

void HeartbeatPump::checkTimeout()
{
    if (!alive)
        return;
    // One watchdog period of grace: four missing heartbeats leave a gap of exactly the loss
    // timeout, and scheduling jitter must not turn that into a loss. The loss therefore comes
    // 550 to 600 ms after the last heartbeat that counted.
    const qint64 limitMs = qint64(params.lossTimeoutMs) + kWatchdogMs;
    if (syncClockMs() - lastHeard.load() <= limitMs)
        return;
    // A heartbeat that already arrived but whose readyRead is queued behind this timer counts.
    if (socket && socket->hasPendingDatagrams()) {
        readDatagrams();
        if (!alive || syncClockMs() - lastHeard.load() <= limitMs)
            return;
    }
    alive = false;
    sendTimer->stop();
    watchdog->stop();
    if (onLoss)
        onLoss(generation, QStringLiteral("no heartbeat for %1 ms").arg(params.lossTimeoutMs));
}

} // namespace plovis::sync
