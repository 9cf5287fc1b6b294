#pragma once

// The process's claim on the machine's resources, as the performance mode raises and returns
// it. One small seam over the operating system so the mode can be tested with a double.
//
// Linux backing: the nice value of every thread of the process (setpriority per task of
// /proc/self/task; -10 raised, 0 normal) and the timer slack (prctl(PR_SET_TIMERSLACK), 1 ns
// raised, the default again when restored; the calling thread, plus the other threads through
// /proc/self/task/<tid>/timerslack_ns where the kernel allows it). Linux has no per-process
// power throttling, GPU scheduling class or hard working-set floor: it says so through the
// has…() questions, and those calls always fail. The physical memory size comes from sysinfo.
//
// GUI thread only (the calls change the whole process).

#include <cstdint>
#include <optional>

namespace plovis::platform {

class ProcessResources
{
public:
    virtual ~ProcessResources() = default;

    // The CPU scheduling claim of every thread: raised or normal. False when it failed.
    virtual bool setCpuPriority(bool high) = 0;
    // Takes the process out of execution-speed throttling (false where there is none).
    virtual bool disablePowerThrottling() = 0;
    // Lets the system decide about throttling again.
    virtual void restorePowerThrottling() = 0;
    // Asks for the finest timer; false when refused. restoreTimer gives the request back.
    virtual bool raiseTimer() = 0;
    virtual void restoreTimer() = 0;
    // The GPU scheduling class: raised or normal. False when it failed.
    virtual bool setGpuPriority(bool high) = 0;
    // Total physical memory in bytes; empty when it cannot be read.
    virtual std::optional<std::uint64_t> totalPhysicalMemory() = 0;
    // A hard minimum of resident memory (no hard maximum). False when it failed.
    virtual bool setResidentMemoryFloor(std::uint64_t minimumBytes, std::uint64_t maximumBytes) = 0;
    // Removes the hard limits again.
    virtual void clearResidentMemoryLimits() = 0;

    // Whether the system has the claim at all; one it lacks is not tried and does not count as
    // failed.
    virtual bool hasPowerThrottling() const { return true; }
    virtual bool hasGpuPriority() const { return true; }
    virtual bool hasResidentMemoryFloor() const { return true; }
};

// The process's own resources.
ProcessResources& systemProcessResources();

} // namespace plovis::platform
