#pragma once

// A heartbeat pump on a thread of its own, driven the way the link drives it, with what its
// callbacks reported kept for the test (and when, on the sync clock).

#include "sync/heartbeatpump.h"
#include "sync/syncclock.h"

#include <QMutex>
#include <QThread>

namespace plovis::sync::test {

// Heartbeat parameters with a fixed test key towards the peer's port.
inline HeartbeatParams heartbeatTestParams(quint16 peerPort, char keyFill = 'u')
{
    const QByteArray bytes(32, keyFill);
    HeartbeatParams params;
    params.udpKey = SyncSecret(bytes.constData(), bytes.size());
    params.peerPort = peerPort;
    return params;
}

class PumpHost
{
public:
    struct Beat
    {
        quint64 generation;
        QJsonObject payload;
        qint64 peerSentMs;
        qint64 atMs;
    };
    struct Loss
    {
        quint64 generation;
        QString reason;
        qint64 atMs;
    };

    PumpHost()
    {
        pump = new HeartbeatPump;
        pump->setCallbacks(
            [this](quint64 generation, const QJsonObject& payload, qint64 peerSentMs) {
                QMutexLocker lock(&mutex);
                if (beatList.size() < 100000)
                    beatList.append({generation, payload, peerSentMs, syncClockMs()});
            },
            [this](quint64 generation, const QString& reason) {
                QMutexLocker lock(&mutex);
                lossList.append({generation, reason, syncClockMs()});
            });
        pump->moveToThread(&thread);
        thread.setObjectName("Orvane sync heartbeat");
        thread.start(QThread::TimeCriticalPriority);
    }
    ~PumpHost()
    {
        QMetaObject::invokeMethod(pump, [this] { delete pump; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    PumpHost(const PumpHost&) = delete;
    PumpHost& operator=(const PumpHost&) = delete;

    bool bind(quint16 port, QString* error = nullptr)
    {
        bool ok = false;
        QMetaObject::invokeMethod(pump, [&] { ok = pump->bind(port, error); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    quint16 port() const
    {
        quint16 port = 0;
        QMetaObject::invokeMethod(pump, [&] { port = pump->localPort(); }, Qt::BlockingQueuedConnection);
        return port;
    }
    void start(quint64 generation, const HeartbeatParams& params)
    {
        QMetaObject::invokeMethod(pump, [this, generation, params] { pump->start(generation, params); },
                                  Qt::QueuedConnection);
    }
    void stop()
    {
        QMetaObject::invokeMethod(pump, [this] { pump->stop(); }, Qt::BlockingQueuedConnection);
    }

    QList<Beat> beats() const
    {
        QMutexLocker lock(&mutex);
        return beatList;
    }
    QList<Loss> losses() const
    {
        QMutexLocker lock(&mutex);
        return lossList;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        beatList.clear();
        lossList.clear();
    }

    HeartbeatPump* pump = nullptr;

private:
    QThread thread;
    mutable QMutex mutex;
    QList<Beat> beatList;
    QList<Loss> lossList;
};

} // namespace plovis::sync::test
