#include "udpflooder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUdpSocket>

#include <chrono>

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
    QByteArray buffer(65536, Qt::Uninitialized);
    QElapsedTimer clock;
    clock.start();
    qint64 index = 0;
    bool flooding = true;
    while (!stopping.load()) {
        const qint64 elapsedUs = clock.nsecsElapsed() / 1000 - qint64(floodAfterMs) * 1000;
        if (elapsedUs >= qint64(plan.durationMs) * 1000) {
            flooding = false;
            done = true;
            if (plan.forwardPort == 0)
                break;
        }
        if (flooding && elapsedUs > 0) {
            const qint64 due = elapsedUs * plan.perSecond / 1000000;
            while (index < due) {
                socket.writeDatagram(plan.datagrams.at(index % plan.datagrams.size()), plan.to, plan.toPort);
                ++index;
            }
            sentCount = index;
        }
        if (plan.forwardPort != 0) {
            for (;;) {
                const qint64 size = socket.readDatagram(buffer.data(), buffer.size());
                if (size < 0)
                    break;
                socket.writeDatagram(buffer.constData(), size, plan.to, plan.forwardPort);
                forwardedCount.fetch_add(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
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
