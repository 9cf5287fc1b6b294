#include "udpflooder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plovis::sync::test {

UdpFlooder::~UdpFlooder()
{
    stop();
}

bool UdpFlooder::start(const UdpFloodPlan& plan, int floodAfterMs)
{
    stop();
    if (plan.datagrams.isEmpty() || plan.perSecond <= 0 || plan.perSecond > kMaxPerSecond || plan.durationMs <= 0
        || plan.durationMs > kMaxDurationMs)
        return false;
    stopping = false;
    done = false;
    bindDone = false;
    boundPort = 0;
    sentCount = 0;
    forwardedCount = 0;
    thread = std::thread([this, plan, floodAfterMs] { run(plan, floodAfterMs); });
    while (!bindDone.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (boundPort.load() == 0) {
        stop();
        return false;
    }
    return true;
}

void UdpFlooder::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void UdpFlooder::run(UdpFloodPlan plan, int floodAfterMs)
{
    QUdpSocket socket;
    if (socket.bind(plan.from, 0))
        boundPort = socket.localPort();
    bindDone = true;
    if (boundPort.load() == 0) {
        done = true;
        return;
    }
    // The forwarding has a thread of its own on the same socket, as the peer's datagrams on a
    // network do not wait behind the attacker's: a flood thread catching up after the scheduler
    // kept it off a core sends its backlog in one burst.
    std::thread forwarder;
    if (plan.forwardPort != 0)
        forwarder = std::thread([this, plan, descriptor = int(socket.socketDescriptor())] { forward(plan, descriptor); });

    // The flood is its count: a loaded machine that cannot keep the rate sends it later, within
    // a bounded overrun, rather than sending less.
    const qint64 total = qint64(plan.perSecond) * plan.durationMs / 1000;
    const qint64 limitUs = qint64(plan.durationMs) * 1000 * kMaxOverrun;
    QElapsedTimer clock;
    clock.start();
    qint64 index = 0;
    while (!stopping.load() && index < total) {
        const qint64 elapsedUs = clock.nsecsElapsed() / 1000 - qint64(floodAfterMs) * 1000;
        if (elapsedUs >= limitUs)
            break;
        if (elapsedUs > 0) {
            const qint64 due = std::min(total, elapsedUs * plan.perSecond / 1000000);
            while (index < due) {
                socket.writeDatagram(plan.datagrams.at(index % plan.datagrams.size()), plan.to, plan.toPort);
                ++index;
            }
            sentCount = index;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sentCount = index;
    done = true;
    if (forwarder.joinable())
        forwarder.join();  // until stop()
}

void UdpFlooder::forward(const UdpFloodPlan& plan, int descriptor)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(plan.forwardPort);
    target.sin_addr.s_addr = htonl(plan.to.toIPv4Address());
    QByteArray buffer(65536, Qt::Uninitialized);
    while (!stopping.load()) {
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0)
            continue;
        for (;;) {
            const ssize_t size = ::recv(descriptor, buffer.data(), std::size_t(buffer.size()), MSG_DONTWAIT);
            if (size < 0)
                break;
            ::sendto(descriptor, buffer.constData(), std::size_t(size), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&target), sizeof target);
            forwardedCount.fetch_add(1);
        }
    }
}

qint64 threadCpuMs(const QByteArray& threadName, qint64 pid)
{
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return -1;
    const QByteArray name = threadName.left(15);
    qint64 ticks = 0;
    bool found = false;
    const QDir tasks(pid > 0 ? QStringLiteral("/proc/%1/task").arg(pid) : QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the parenthesised name: state is the third, utime the 14th, stime the 15th.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
        found = true;
    }
    return found ? ticks * 1000 / ticksPerSecond : -1;
}

} // namespace plovis::sync::test
