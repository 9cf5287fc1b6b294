#include "hostservices/systemloadsampler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace plovis {
namespace {

// procfs files report a size of 0, so they are read until EOF; none of ours is near this.
constexpr qsizetype kMaxProcFileBytes = 1 << 20;

QByteArray readProcFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0 || data.size() + n > kMaxProcFileBytes)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

bool parseUnsigned(QByteArrayView token, std::uint64_t* value)
{
    bool ok = false;
    const qulonglong v = token.toULongLong(&ok);
    if (ok)
        *value = v;
    return ok;
}

// The number after "key:" in a "key: value [unit]" file (meminfo, status, io, fdinfo); -1 when absent.
qint64 keyedNumber(const QByteArray& text, QByteArrayView key)
{
    qsizetype at = 0;
    while ((at = text.indexOf(key, at)) >= 0) {
        const bool lineStart = at == 0 || text.at(at - 1) == '\n';
        const qsizetype colon = at + key.size();
        if (lineStart && colon < text.size() && text.at(colon) == ':') {
            qsizetype end = text.indexOf('\n', colon);
            if (end < 0)
                end = text.size();
            const QList<QByteArray> parts = text.mid(colon + 1, end - colon - 1).simplified().split(' ');
            std::uint64_t value = 0;
            if (!parts.isEmpty() && parseUnsigned(parts.first(), &value) && value <= std::uint64_t(INT64_MAX))
                return qint64(value);
            return -1;
        }
        at = colon;
    }
    return -1;
}

bool isUsable(double v)
{
    return std::isfinite(v) && v >= 0.0;
}

} // namespace

SystemLoadSampler::SystemLoadSampler(SystemLoadPaths paths, std::function<std::int64_t()> nowNs)
    : paths_(std::move(paths))
    , nowNs_(std::move(nowNs))
{
    if (!nowNs_) {
        nowNs_ = [] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
        };
    }
    ticksPerSecond_ = paths_.clockTicksPerSecond > 0 ? paths_.clockTicksPerSecond : ::sysconf(_SC_CLK_TCK);
    if (ticksPerSecond_ <= 0)
        ticksPerSecond_ = 100;
    // Prime the rates, so the first sample already has CPU, disk and GPU engine values; the
    // process I/O reading is primed by the first sample.
    processCpuTimes();
    lastMachineCpu_ = readMachineCpu();
    lastDisks_ = readDisks();
    diskTimerNs_ = nowNs_();
    SystemLoadSample discarded;
    sampleGpu(discarded);
}

QString SystemLoadSampler::procPath(const QString& relative) const
{
    return paths_.procRoot + QLatin1Char('/') + relative;
}

QString SystemLoadSampler::processPath(const QString& relative) const
{
    const QString pid = paths_.pid > 0 ? QString::number(paths_.pid) : QStringLiteral("self");
    return paths_.procRoot + QLatin1Char('/') + pid + QLatin1Char('/') + relative;
}

SystemLoadSample SystemLoadSampler::sample()
{
    SystemLoadSample sample;
    sample.cpuProcess = processCpuTimes();
    sample.processIoRate = processIoCounters();
    sampleMemory(sample);
    sampleMachineCpu(sample);
    sampleDisks(sample);
    sampleGpu(sample);
    return sample;
}

SystemLoadSampler::CpuReading SystemLoadSampler::readMachineCpu() const
{
    CpuReading reading;
    const QByteArray text = readProcFile(procPath(QStringLiteral("stat")));
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("cpu"))
            continue;
        if (line.size() > 3 && line.at(3) >= '0' && line.at(3) <= '9') {
            ++reading.processors;
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        // cpu user nice system idle iowait irq softirq steal [guest guest_nice]
        if (fields.size() < 5)
            continue;
        std::uint64_t v[8] = {};
        bool ok = true;
        for (int i = 0; i < 8 && ok; ++i)
            ok = i + 1 >= fields.size() ? i >= 4 : parseUnsigned(fields.at(i + 1), &v[i]);
        if (!ok)
            continue;
        // Guest time is already inside user and nice.
        reading.total = v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6] + v[7];
        reading.idle = v[3] + v[4];
        reading.valid = true;
    }
    return reading;
}

void SystemLoadSampler::sampleMachineCpu(SystemLoadSample& sample)
{
    const CpuReading now = readMachineCpu();
    if (now.valid && lastMachineCpu_.valid && now.total > lastMachineCpu_.total && now.idle >= lastMachineCpu_.idle) {
        const double total = double(now.total - lastMachineCpu_.total);
        const double idle = double(now.idle - lastMachineCpu_.idle);
        sample.cpuSystem = std::max(0.0, (total - idle) * 100.0 / total);
    }
    lastMachineCpu_ = now;
}

double SystemLoadSampler::processCpuTimes()
{
    const QByteArray text = readProcFile(processPath(QStringLiteral("stat")));
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = close >= 0 ? text.mid(close + 1).simplified().split(' ') : QList<QByteArray>();
    std::uint64_t utime = 0;
    std::uint64_t stime = 0;
    // utime and stime are fields 14 and 15 of the file; the first after ')' is field 3.
    if (fields.size() < 13 || !parseUnsigned(fields.at(11), &utime) || !parseUnsigned(fields.at(12), &stime)) {
        cpuTimerNs_ = -1;
        return -1.0;
    }
    const std::uint64_t ticks = utime + stime;
    const std::int64_t now = nowNs_();
    const int processors = lastMachineCpu_.processors > 0 ? lastMachineCpu_.processors : readMachineCpu().processors;
    double result = -1.0;
    if (cpuTimerNs_ >= 0 && now > cpuTimerNs_ && processors > 0 && ticks >= lastCpuTicks_) {
        const double cpuNs = double(ticks - lastCpuTicks_) * 1e9 / double(ticksPerSecond_);
        result = cpuNs * 100.0 / double(now - cpuTimerNs_) / processors;
    }
    cpuTimerNs_ = now;
    lastCpuTicks_ = ticks;
    return result;
}

double SystemLoadSampler::processIoCounters()
{
    const QByteArray text = readProcFile(processPath(QStringLiteral("io")));
    const qint64 rchar = keyedNumber(text, "rchar");
    const qint64 wchar = keyedNumber(text, "wchar");
    if (rchar < 0 || wchar < 0) {
        ioTimerNs_ = -1;
        return -1.0;
    }
    const std::uint64_t bytes = std::uint64_t(rchar) + std::uint64_t(wchar);
    const std::int64_t now = nowNs_();
    double result = -1.0;
    if (ioTimerNs_ >= 0 && now > ioTimerNs_ && bytes >= lastIoBytes_)
        result = double(bytes - lastIoBytes_) / 1e6 * 1e9 / double(now - ioTimerNs_);
    ioTimerNs_ = now;
    lastIoBytes_ = bytes;
    return result;
}

void SystemLoadSampler::sampleMemory(SystemLoadSample& sample) const
{
    const QByteArray meminfo = readProcFile(procPath(QStringLiteral("meminfo")));
    const qint64 totalKb = keyedNumber(meminfo, "MemTotal");
    const qint64 availableKb = keyedNumber(meminfo, "MemAvailable");
    if (totalKb <= 0 || availableKb < 0)
        return;
    sample.ramSystem = std::max(0.0, double(totalKb - availableKb) * 100.0 / double(totalKb));
    const qint64 rssKb = keyedNumber(readProcFile(processPath(QStringLiteral("status"))), "VmRSS");
    if (rssKb >= 0)
        sample.ramProcess = double(rssKb) * 100.0 / double(totalKb);
}

QMap<QString, SystemLoadSampler::DiskReading> SystemLoadSampler::readDisks() const
{
    QMap<QString, DiskReading> disks;
    const QByteArray text = readProcFile(procPath(QStringLiteral("diskstats")));
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 13)
            continue;
        const QString name = QString::fromUtf8(f.at(2));
        // Only whole physical disks: they have a device link below /sys/block.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
            || !QFileInfo::exists(paths_.sysRoot + QStringLiteral("/block/") + name + QStringLiteral("/device")))
            continue;
        DiskReading reading;
        if (!parseUnsigned(f.at(5), &reading.sectorsRead) || !parseUnsigned(f.at(9), &reading.sectorsWritten)
            || !parseUnsigned(f.at(12), &reading.ioTicksMs))
            continue;
        disks.insert(name, reading);
    }
    return disks;
}

void SystemLoadSampler::sampleDisks(SystemLoadSample& sample)
{
    const QMap<QString, DiskReading> now = readDisks();
    const std::int64_t nowNs = nowNs_();
    const double elapsedNs = diskTimerNs_ >= 0 ? double(nowNs - diskTimerNs_) : 0.0;
    QStringList lines;
    double busiest = 0.0;
    if (elapsedNs > 0.0) {
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto last = lastDisks_.constFind(it.key());
            if (last == lastDisks_.cend() || it->ioTicksMs < last->ioTicksMs || it->sectorsRead < last->sectorsRead
                || it->sectorsWritten < last->sectorsWritten)
                continue;
            const double seconds = elapsedNs / 1e9;
            const double active = std::clamp(double(it->ioTicksMs - last->ioTicksMs) * 1e6 * 100.0 / elapsedNs, 0.0, 100.0);
            const double readMBs = double(it->sectorsRead - last->sectorsRead) * 512.0 / 1e6 / seconds;
            const double writeMBs = double(it->sectorsWritten - last->sectorsWritten) * 512.0 / 1e6 / seconds;
            lines << QStringLiteral("%1: %2%  R %3 MB/s  W %4 MB/s")
                         .arg(it.key(), QString::number(active, 'f', 1), QString::number(readMBs, 'f', 1),
                              QString::number(writeMBs, 'f', 1));
            busiest = std::max(busiest, active);
        }
    }
    if (!lines.isEmpty()) {
        sample.diskBusiest = busiest;
        sample.diskDetail = lines.join(QLatin1Char('\n'));
    }
    lastDisks_ = now;
    diskTimerNs_ = nowNs;
}

void SystemLoadSampler::sampleGpu(SystemLoadSample& sample)
{
    // The machine: the DRM cards whose drivers publish a busy figure or their video memory.
    static const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    const QDir drm(paths_.sysRoot + QStringLiteral("/class/drm"));
    double busiest = -1.0;
    double vramUsed = 0.0;
    double vramTotal = 0.0;
    bool vramComplete = true;
    for (const QString& card : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!cardName.match(card).hasMatch())
            continue;
        const QString device = drm.filePath(card) + QStringLiteral("/device/");
        bool ok = false;
        const double busy = readProcFile(device + QStringLiteral("gpu_busy_percent")).trimmed().toDouble(&ok);
        if (ok && isUsable(busy))
            busiest = std::max(busiest, busy);
        const double total = readProcFile(device + QStringLiteral("mem_info_vram_total")).trimmed().toDouble(&ok);
        if (!ok || !isUsable(total) || total == 0.0)
            continue;
        const double used = readProcFile(device + QStringLiteral("mem_info_vram_used")).trimmed().toDouble(&ok);
        if (!ok || !isUsable(used))
            vramComplete = false;
        vramUsed += ok ? used : 0.0;
        vramTotal += total;
    }
    sample.gpuSystem = busiest;
    if (vramTotal > 0.0 && vramComplete)
        sample.vramSystem = vramUsed * 100.0 / vramTotal;

    // This process: the usage lines of its open DRM files, each client counted once.
    const QString fdDir = processPath(QStringLiteral("fd"));
    const QDir fds(fdDir);
    QHash<QString, std::uint64_t> engineNs;
    QSet<QString> clients;
    double processVramBytes = 0.0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.startsWith(QLatin1String("/dev/dri/")))
            continue;
        const QByteArray info = readProcFile(processPath(QStringLiteral("fdinfo/") + fd));
        const qint64 clientId = keyedNumber(info, "drm-client-id");
        if (clientId < 0)
            continue;
        QString device;
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("drm-pdev:"))
                device = QString::fromLatin1(line.mid(9).trimmed());
        }
        const QString client = device + QLatin1Char('#') + QString::number(clientId);
        if (clients.contains(client))
            continue;
        clients.insert(client);
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("drm-engine-") && !line.startsWith("drm-engine-capacity-")) {
                const qsizetype colon = line.indexOf(':');
                std::uint64_t ns = 0;
                const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
                if (colon < 0 || parts.isEmpty() || !parseUnsigned(parts.first(), &ns))
                    continue;
                engineNs[device + QLatin1Char('/') + QString::fromLatin1(line.mid(11, colon - 11))] += ns;
            }
        }
        const qint64 vramKib = keyedNumber(info, "drm-memory-vram");
        if (vramKib > 0)
            processVramBytes += double(vramKib) * 1024.0;
    }
    const std::int64_t now = nowNs_();
    double processBusiest = -1.0;
    if (gpuTimerNs_ >= 0 && now > gpuTimerNs_) {
        for (auto it = engineNs.cbegin(); it != engineNs.cend(); ++it) {
            const auto last = lastEngineNs_.constFind(it.key());
            if (last == lastEngineNs_.cend() || it.value() < last.value())
                continue;
            processBusiest = std::max(processBusiest, double(it.value() - last.value()) * 100.0 / double(now - gpuTimerNs_));
        }
        // A machine with GPU figures on which this process uses no engine: 0, not unknown.
        if (processBusiest < 0.0 && engineNs.isEmpty() && busiest >= 0.0)
            processBusiest = 0.0;
    }
    sample.gpuProcess = processBusiest;
    if (vramTotal > 0.0)
        sample.vramProcess = processVramBytes * 100.0 / vramTotal;
    lastEngineNs_ = engineNs;
    gpuTimerNs_ = now;
}

} // namespace plovis
