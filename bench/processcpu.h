#pragma once

// The CPU of every thread of the benchmark process, for rows whose work runs on other threads
// (pools, streaming threads) than the one Google Benchmark's "CPU" column counts.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The process's CPU since cpuMsAtStart, per iteration, as the counter `name`.
inline void setProcessCpuCounter(benchmark::State& state, double cpuMsAtStart, const std::string& name = "cpu_ms")
{
    state.counters[name] = benchmark::Counter(processCpuMs() - cpuMsAtStart, benchmark::Counter::kAvgIterations);
}
