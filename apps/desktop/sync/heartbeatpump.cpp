#include "sync/heartbeatpump.h"

#include "sync/heartbeatmessage.h"
#include "sync/syncclock.h"
#include "sync/syncpeeraddress.h"

#include <QDebug>
#include <QNetworkDatagram>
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
    socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::Any, port)) {
        if (error)
            *error = QStringLiteral("UDP port %1 is in use: %2").arg(port).arg(socket->errorString());
        teardown();
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, &HeartbeatPump::readDatagrams);
    sendTimer = new QTimer(this);
    sendTimer->setTimerType(Qt::PreciseTimer);
    connect(sendTimer, &QTimer::timeout, this, &HeartbeatPump::sendHeartbeat);
    watchdog = new QTimer(this);
    watchdog->setTimerType(Qt::PreciseTimer);
    watchdog->setInterval(kWatchdogMs);
    connect(watchdog, &QTimer::timeout, this, &HeartbeatPump::checkTimeout);
    return true;
}

void HeartbeatPump::start(quint64 generationIn, const HeartbeatParams& paramsIn)
{
    generation = generationIn;
    params = paramsIn;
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
    if (!frame.isEmpty())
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
    // Bounded per turn, so that a flood cannot keep the watchdog and the sending waiting; the
    // rest are read on the next readyRead or turn of the loop.
    for (int i = 0; i < kMaxDatagramsPerRead && socket && socket->hasPendingDatagrams(); ++i) {
        const QNetworkDatagram datagram = socket->receiveDatagram(kMaxDatagramBytes);
        if (alive && isSyncPeerAddress(datagram.senderAddress(), peers))
            handleDatagram(datagram.data(), datagram.senderAddress());
    }
    if (socket && socket->hasPendingDatagrams())
        QTimer::singleShot(0, this, &HeartbeatPump::readDatagrams);
}

void HeartbeatPump::handleDatagram(const QByteArray& datagram, const QHostAddress&)
{
    const std::optional<QByteArray> plain = cipher.open(FrameCipher::kHeartbeatFrame, datagram);
    if (!plain)
        return;
    const qint64 now = syncClockMs();
    const std::optional<HeartbeatReading> reading = parseHeartbeat(*plain, now);
    if (!reading)
        return;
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
