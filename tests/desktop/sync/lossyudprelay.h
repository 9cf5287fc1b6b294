#pragma once

// A lossy UDP relay on 127.0.0.1 for the sync tests, on a thread of its own so that a busy test
// thread does not disturb the timing. Each leg listens on a port and forwards what arrives to
// one target port, dropping (seeded rate, or the next n), delaying (fixed plus jitter),
// duplicating (at once and once more much later, as a replay) and reordering. Bounded: at most
// kMaxInFlight datagrams wait at a time; more are dropped.

#include <QMutex>
#include <QObject>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class QUdpSocket;

namespace plovis::sync::test {

struct RelayBehaviour
{
    double dropRate = 0;        // 0..1
    int delayMs = 0;
    int jitterMs = 0;           // added uniformly 0..jitterMs
    double duplicateRate = 0;   // each duplicated datagram is sent again after replayDelayMs
    int replayDelayMs = 1;
    double reorderRate = 0;     // held back by 150 ms so that later ones overtake it
    int dropNext = 0;           // the next n datagrams are dropped
};

class LossyUdpRelay
{
public:
    static constexpr int kMaxInFlight = 1000;
    static constexpr int kMaxLegs = 4;

    explicit LossyUdpRelay(quint32 seed);
    ~LossyUdpRelay();
    LossyUdpRelay(const LossyUdpRelay&) = delete;
    LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

    // A new leg forwarding to 127.0.0.1:targetPort; listens on listenPort (0: any free port).
    // Returns the leg number, or -1 when the port could not be bound.
    int addLeg(quint16 targetPort, quint16 listenPort = 0);
    quint16 listenPort(int leg) const;

    void setBehaviour(int leg, const RelayBehaviour& behaviour);
    void dropNext(int leg, int count);

    // Datagrams that arrived, and that were sent on (duplicates included).
    int received(int leg) const;
    int forwarded(int leg) const;
    // Sync clock time of the last datagram sent on, 0 before.
    qint64 lastForwardMs(int leg) const;
    // The same as it was when the latest run of dropNext drops began: the last datagram the
    // receiver heard before the gap, even after forwarding resumed.
    qint64 lastForwardBeforeDropsMs(int leg) const;

private:
    struct Leg;
    void onReadyRead(Leg* leg);
    void deliver(Leg* leg, const QByteArray& datagram, int afterMs);

    QThread thread;
    QObject* context = nullptr;  // lives on the relay thread
    std::vector<std::unique_ptr<Leg>> legs;
    mutable QMutex mutex;
    QRandomGenerator random;
};

} // namespace plovis::sync::test
