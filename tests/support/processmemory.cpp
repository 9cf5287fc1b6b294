/*
 * Looks up single lines of /proc/self/status and turns their KiB into bytes. PeakResidentGrowth
 * first asks the kernel to reset the peak, then stores the resident size as its base, and bytes()
 * subtracts that base from the peak as it stands at the time of the call.
 */
#include "support/processmemory.h"

#include <QFile>

namespace plovis::test {

namespace {

qint64 statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the whole key match: "VmRSS:   2048 kB" leaves "2048", which residentBytes()
    // returns as 2097152.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib : -1;
    }
    return -1;
}

} // namespace

qint64 residentBytes()
{
    const qint64 kib = statusKiB("VmRSS");
    return kib < 0 ? -1 : kib * 1024;
}

qint64 peakResidentBytes()
{
    const qint64 kib = statusKiB("VmHWM");
    return kib < 0 ? -1 : kib * 1024;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

PeakResidentGrowth::PeakResidentGrowth()
{
    // Without the reset an earlier, higher peak counts as growth too: the bound only gets stricter.
    resetPeakResident();
    base_ = residentBytes();
}

qint64 PeakResidentGrowth::bytes() const
{
    return peakResidentBytes() - base_;
}

} // namespace plovis::test
