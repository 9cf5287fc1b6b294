/*
 * Turns elapsed time into banked signals that wait() takes one by one. No thread ticks in the
 * background: wait() itself calls advanceLocked() to credit the periods that have passed. In
 * manual mode that step does nothing, and signal() alone adds to the bank.
 */
#include "platform/swapchain/vblanktimer.h"

#include <algorithm>
#include <thread>

namespace plovis::platform {

VblankTimer::VblankTimer(std::uint32_t refreshNumerator, std::uint32_t refreshDenominator, int maximumPending)
    : maximumPending_(std::max(1, maximumPending))
    , lastTick_(std::chrono::steady_clock::now())
{
    // An unknown refresh rate paces at 60 Hz, the rate the program output runs at.
    if (refreshNumerator == 0 || refreshDenominator == 0) {
        refreshNumerator = 60;
        refreshDenominator = 1;
    }
    // At 60000/1001 this gives 16683333 ns; the 1 ms floor also keeps the period from being zero,
    // which advanceLocked() divides by.
    const auto nanoseconds = std::uint64_t(1000000000) * refreshDenominator / refreshNumerator;
    period_ = std::chrono::nanoseconds(std::max<std::uint64_t>(nanoseconds, 1000000));
}

void VblankTimer::advanceLocked(std::chrono::steady_clock::time_point now)
{
    if (manual_ || now < lastTick_ + period_)
        return;
    const auto ticks = (now - lastTick_) / period_;
    pending_ = int(std::min<std::int64_t>(maximumPending_, pending_ + std::int64_t(ticks)));
    // Moves by whole periods, not to now: with a 10 ms period, 25 ms credits two ticks and carries
    // 5 ms over.
    lastTick_ += period_ * ticks;
}

LatencyWaitResult VblankTimer::wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        std::chrono::steady_clock::time_point next;
        {
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            advanceLocked(now);
            // Tested before the deadline, so a zero timeout can still take a banked signal.
            if (pending_ > 0) {
                --pending_;
                return LatencyWaitResult::Signalled;
            }
            if (now >= deadline)
                return LatencyWaitResult::TimedOut;
            next = manual_ ? deadline : std::min(deadline, lastTick_ + period_);
        }
        // Sleeps unlocked in steps of at most 1 ms, so signal() or a mode change is noticed soon.
        std::this_thread::sleep_until(std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
    }
}

void VblankTimer::setManual(bool manual)
{
    std::lock_guard lock(mutex_);
    manual_ = manual;
    // Time spent in manual mode earns no ticks afterwards.
    lastTick_ = std::chrono::steady_clock::now();
}

void VblankTimer::signal()
{
    std::lock_guard lock(mutex_);
    pending_ = std::min(maximumPending_, pending_ + 1);
}

} // namespace plovis::platform
