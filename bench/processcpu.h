#pragma once

// The CPU of every thread of the benchmark process, for rows whose work runs on other threads
// (pools, streaming threads) than the one Google Benchmark's "CPU" column counts.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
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

// CPU seconds run by the live threads whose name starts with `prefix`, from the scheduler's own
// count (nanoseconds); threads that have ended are not counted.
inline double threadsCpuSeconds(const char* prefix)
{
    double seconds = 0.0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0.0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        char name[64] = {};
        if (FILE* comm = std::fopen((folder + "/comm").c_str(), "r")) {
            if (!std::fgets(name, sizeof name, comm))
                name[0] = 0;
            std::fclose(comm);
        }
        if (std::strncmp(name, prefix, std::strlen(prefix)) != 0)
            continue;
        unsigned long long ns = 0;
        if (FILE* schedstat = std::fopen((folder + "/schedstat").c_str(), "r")) {
            if (std::fscanf(schedstat, "%llu", &ns) != 1)
                ns = 0;
            std::fclose(schedstat);
        }
        seconds += double(ns) / 1e9;
    }
    closedir(tasks);
    return seconds;
}
