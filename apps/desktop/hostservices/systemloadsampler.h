#pragma once

// The measuring side of the footer's load indicators: one SystemLoadSample of the whole machine
// and of this process, read from procfs and sysfs. Every value the machine does not offer, and
// every rate that has no previous reading yet, is -1 ("--" in the footer), never a guess.
//
// Sources (paths below the injectable roots, so tests run on fixture trees):
// - CPU: "/proc/stat" (busy = all but idle and iowait, guest time counted once inside user) and
//   "/proc/<pid>/stat" utime + stime over the number of "cpuN" lines.
// - RAM: "/proc/meminfo" MemTotal and MemAvailable; "/proc/<pid>/status" VmRSS.
// - Disk: "/proc/diskstats" io_ticks and sectors of each disk that "/sys/block/<name>/device"
//   names a physical device (partitions, loop, RAM and device-mapper disks are left out).
// - Process I/O: "/proc/<pid>/io" rchar + wchar (files and devices, cached or not).
// - GPU: "/sys/class/drm/cardN/device/gpu_busy_percent" and "mem_info_vram_used" /
//   "mem_info_vram_total" where the driver has them; this process's share from the DRM usage
//   lines ("drm-engine-*", "drm-memory-vram") of its "/proc/<pid>/fdinfo" entries of DRM files.
//
// Owner and thread: one sampler per sampler thread, used only there (no locks); the result is a
// plain value that is copied to the GUI thread.

#include "hostservices/systemloadsample.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

namespace plovis {

// Where the sampler reads. pid 0 means this process ("self").
struct SystemLoadPaths
{
    QString procRoot = QStringLiteral("/proc");
    QString sysRoot = QStringLiteral("/sys");
    qint64 pid = 0;
    // Clock ticks per second of the stat files' CPU times; 0 takes the system's value.
    long clockTicksPerSecond = 0;
};

class SystemLoadSampler
{
public:
    // nowNs: a monotonic clock in nanoseconds (the steady clock when empty); tests step it.
    explicit SystemLoadSampler(SystemLoadPaths paths = {}, std::function<std::int64_t()> nowNs = {});

    SystemLoadSample sample();
    // The process CPU percentage since the previous reading, or -1 (no previous reading, the
    // stat file unreadable, a counter that went backwards).
    double processCpuTimes();
    // The process I/O rate in MB/s since the previous reading, or -1.
    double processIoCounters();
    void sampleDisks(SystemLoadSample& sample);

private:
    struct CpuReading { std::uint64_t total = 0; std::uint64_t idle = 0; int processors = 0; bool valid = false; };
    struct DiskReading { std::uint64_t ioTicksMs = 0; std::uint64_t sectorsRead = 0; std::uint64_t sectorsWritten = 0; };

    QString procPath(const QString& relative) const;
    QString processPath(const QString& relative) const;
    CpuReading readMachineCpu() const;
    void sampleMachineCpu(SystemLoadSample& sample);
    void sampleMemory(SystemLoadSample& sample) const;
    void sampleGpu(SystemLoadSample& sample);
    QMap<QString, DiskReading> readDisks() const;

    SystemLoadPaths paths_;
    std::function<std::int64_t()> nowNs_;
    long ticksPerSecond_ = 100;

    CpuReading lastMachineCpu_;
    std::int64_t cpuTimerNs_ = -1; // -1: invalid
    std::uint64_t lastCpuTicks_ = 0;
    std::int64_t ioTimerNs_ = -1;
    std::uint64_t lastIoBytes_ = 0;
    std::int64_t diskTimerNs_ = -1;
    QMap<QString, DiskReading> lastDisks_;
    std::int64_t gpuTimerNs_ = -1;
    QHash<QString, std::uint64_t> lastEngineNs_; // "client/engine" -> busy ns
};

} // namespace plovis
