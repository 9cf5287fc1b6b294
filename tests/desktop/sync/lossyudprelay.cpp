#include "lossyudprelay.h"

#include "sync/syncclock.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace plovis::sync::test {

struct LossyUdpRelay::Leg
{
    QUdpSocket* socket = nullptr;  // relay thread
    quint16 targetPort = 0;
    RelayBehaviour behaviour;      // under the relay's mutex
    std::atomic<int> received{0};
    std::atomic<int> forwarded{0};
    std::atomic<int> inFlight{0};
    std::atomic<qint64> lastForwardMs{0};
    std::atomic<qint64> lastForwardBeforeDropsMs{0};
    bool dropping = false;  // relay thread: inside a run of dropNext drops
};

LossyUdpRelay::LossyUdpRelay(quint32 seed)
    : random(seed)
{
    context = new QObject;
    context->moveToThread(&thread);
    thread.setObjectName("sync test relay");
    thread.start(QThread::TimeCriticalPriority);
    legs.reserve(kMaxLegs);
}

LossyUdpRelay::~LossyUdpRelay()
{
    QMetaObject::invokeMethod(
        context,
        [this] {
            for (auto& leg : legs)
                delete leg->socket;
            delete context;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

int LossyUdpRelay::addLeg(quint16 targetPort, quint16 listenPortIn)
{
    if (legs.size() >= size_t(kMaxLegs))
        return -1;
    auto leg = std::make_unique<Leg>();
    leg->targetPort = targetPort;
    Leg* raw = leg.get();
    bool bound = false;
    QMetaObject::invokeMethod(
        context,
        [&] {
            raw->socket = new QUdpSocket;
            bound = raw->socket->bind(QHostAddress::LocalHost, listenPortIn);
            if (!bound) {
                delete raw->socket;
                raw->socket = nullptr;
                return;
            }
            QObject::connect(raw->socket, &QUdpSocket::readyRead, context, [this, raw] { onReadyRead(raw); });
        },
        Qt::BlockingQueuedConnection);
    if (!bound)
        return -1;
    legs.push_back(std::move(leg));
    return int(legs.size()) - 1;
}

quint16 LossyUdpRelay::listenPort(int leg) const
{
    quint16 port = 0;
    QMetaObject::invokeMethod(
        context, [&] { port = legs[size_t(leg)]->socket->localPort(); }, Qt::BlockingQueuedConnection);
    return port;
}

void LossyUdpRelay::setBehaviour(int leg, const RelayBehaviour& behaviour)
{
    QMutexLocker lock(&mutex);
    legs[size_t(leg)]->behaviour = behaviour;
}

void LossyUdpRelay::dropNext(int leg, int count)
{
    QMutexLocker lock(&mutex);
    legs[size_t(leg)]->behaviour.dropNext = count;
}

int LossyUdpRelay::received(int leg) const { return legs[size_t(leg)]->received.load(); }
int LossyUdpRelay::forwarded(int leg) const { return legs[size_t(leg)]->forwarded.load(); }
qint64 LossyUdpRelay::lastForwardMs(int leg) const { return legs[size_t(leg)]->lastForwardMs.load(); }
qint64 LossyUdpRelay::lastForwardBeforeDropsMs(int leg) const
{
    return legs[size_t(leg)]->lastForwardBeforeDropsMs.load();
}

void LossyUdpRelay::onReadyRead(Leg* leg)
{
    while (leg->socket->hasPendingDatagrams()) {
        const QByteArray datagram = leg->socket->receiveDatagram(65536).data();
        ++leg->received;
        int delay = 0;
        bool duplicate = false;
        int replayDelay = 1;
        {
            QMutexLocker lock(&mutex);
            RelayBehaviour& b = leg->behaviour;
            if (b.dropNext > 0) {
                if (!leg->dropping)
                    leg->lastForwardBeforeDropsMs.store(leg->lastForwardMs.load());
                leg->dropping = true;
                --b.dropNext;
                continue;
            }
            leg->dropping = false;
            if (b.dropRate > 0 && random.generateDouble() < b.dropRate)
                continue;
            delay = b.delayMs + (b.jitterMs > 0 ? int(random.bounded(b.jitterMs + 1)) : 0);
            if (b.reorderRate > 0 && random.generateDouble() < b.reorderRate)
                delay += 150;
            duplicate = b.duplicateRate > 0 && random.generateDouble() < b.duplicateRate;
            replayDelay = b.replayDelayMs;
        }
        deliver(leg, datagram, delay);
        if (duplicate)
            deliver(leg, datagram, delay + qMax(1, replayDelay));
    }
}

void LossyUdpRelay::deliver(Leg* leg, const QByteArray& datagram, int afterMs)
{
    auto send = [leg, datagram] {
        --leg->inFlight;
        if (leg->socket->writeDatagram(datagram, QHostAddress::LocalHost, leg->targetPort) >= 0) {
            ++leg->forwarded;
            leg->lastForwardMs.store(syncClockMs());
        }
    };
    if (leg->inFlight.load() >= kMaxInFlight)
        return;
    ++leg->inFlight;
    if (afterMs <= 0)
        send();
    else
        QTimer::singleShot(afterMs, Qt::PreciseTimer, context, send);
}

} // namespace plovis::sync::test
