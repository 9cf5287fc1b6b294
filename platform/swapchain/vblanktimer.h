#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace plovis::platform {

enum class LatencyWaitResult { Signalled, TimedOut };

// A simulated vertical blank at a refresh rate: one signal per refresh period, at most
// `maximumPending` banked while nobody takes them. Thread-safe.
class VblankTimer
{
public:
    VblankTimer(std::uint32_t refreshNumerator, std::uint32_t refreshDenominator, int maximumPending);

    // Waits at most timeoutMs for a signal and takes it.
    LatencyWaitResult wait(int timeoutMs);
    // Manual mode (tests): signals come only from signal().
    void setManual(bool manual);
    void signal();
    std::chrono::nanoseconds period() const { return period_; }

private:
    void advanceLocked(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    std::chrono::nanoseconds period_;
    int maximumPending_;
    int pending_ = 1;  // a fresh chain may present at once
    bool manual_ = false;
    std::chrono::steady_clock::time_point lastTick_;
};

} // namespace plovis::platform
