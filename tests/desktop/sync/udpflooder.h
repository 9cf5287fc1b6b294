#pragma once

// A bounded UDP flood for the sync tests: from its own socket (any 127.x address, so that it can
// play a stranger on this machine) on a thread of its own, a fixed number of datagrams a second
// for a fixed time towards one port (the count is kept where a loaded machine falls behind the
// rate), cycling through the given datagrams. It can also forward
// whatever reaches its socket to another port, standing between the peer and the receiver, so
// that the flood comes from the very address and port the receiver hears the peer on.

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <atomic>
#include <thread>

namespace plovis::sync::test {

struct UdpFloodPlan
{
    QHostAddress from = QHostAddress(QHostAddress::LocalHost);
    QHostAddress to = QHostAddress(QHostAddress::LocalHost);
    quint16 toPort = 0;
    int perSecond = 100000;
    int durationMs = 3000;
    quint16 forwardPort = 0;  // 0: nothing is forwarded
    QList<QByteArray> datagrams;
};

class UdpFlooder
{
public:
    static constexpr int kMaxPerSecond = 200000;
    static constexpr int kMaxDurationMs = 20000;
    // How many times its duration a flood may take to send its count on a loaded machine.
    static constexpr int kMaxOverrun = 3;

    UdpFlooder() = default;
    ~UdpFlooder();
    UdpFlooder(const UdpFlooder&) = delete;
    UdpFlooder& operator=(const UdpFlooder&) = delete;

    // Binds the socket; with floodAfterMs the flood starts that long after the bind (the
    // forwarding at once). False when the address cannot be bound.
    bool start(const UdpFloodPlan& plan, int floodAfterMs = 0);
    quint16 port() const { return boundPort.load(); }
    bool isDone() const { return done.load(); }
    // Ends the forwarding (the flood ends by itself) and waits for the thread.
    void stop();
    qint64 sent() const { return sentCount.load(); }
    qint64 forwarded() const { return forwardedCount.load(); }

private:
    void run(UdpFloodPlan plan, int floodAfterMs);
    void forward(const UdpFloodPlan& plan, int descriptor);

    std::thread thread;
    std::atomic<quint16> boundPort{0};
    std::atomic<bool> bindDone{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{false};
    std::atomic<qint64> sentCount{0};
    std::atomic<qint64> forwardedCount{0};
};

// CPU time (user and system, in ms) of the threads of a process (0: this one) with that name as
// the system shows it (at most 15 characters), summed; -1 when the system does not say.
qint64 threadCpuMs(const QByteArray& threadName, qint64 pid = 0);

} // namespace plovis::sync::test
