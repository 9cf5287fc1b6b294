#pragma once

#include <QString>

namespace plovis {

struct SystemLoadSample
{
    static constexpr int kValueCount = 10;
    double cpuSystem = -1.0;   // percent of all processors
    double gpuSystem = -1.0;   // percent, busiest GPU
    double ramSystem = -1.0;   // percent of physical memory in use
    double vramSystem = -1.0;  // percent of GPU memory in use
    double diskBusiest = -1.0; // percent active time of the busiest physical disk
    double cpuProcess = -1.0;  // percent of all processors
    double gpuProcess = -1.0;  // percent, this process's busiest GPU engine
    double ramProcess = -1.0;  // resident set / physical memory, percent
    double vramProcess = -1.0; // this process's GPU memory / the capacity of vramSystem
    double processIoRate = -1.0; // MB/s (10^6 bytes) read + written by this process
    QString diskDetail;        // one line per physical disk, joined by "\n"

    // Field i (0..9) in the order above; -1 outside.
    double value(int i) const;
    void setValue(int i, double v);
};

} // namespace plovis
