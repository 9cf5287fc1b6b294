/*
 * A worker thread and its owner share the flags and tick times under one mutex: the loop stamps a
 * tick whenever its timed wait runs out, and the owner's calls flip a flag, then wake it. The
 * thread is the last member declared, so the mutex and flags exist before run() starts.
 */
#include "macros/processrunwitness.h"

#include <algorithm>

// The thread is made up front: creating one later, on the GUI thread, can wait behind another
// thread's library load.
ProcessRunWitness::ProcessRunWitness(std::chrono::milliseconds tick)
    : tick_(tick)
    , lastTick_(Clock::now())
    , thread_([this] { run(); })
{
}

ProcessRunWitness::~ProcessRunWitness()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The join comes after the lock is released, since run() needs the mutex to see quit_ and
    // return.
    thread_.join();
}

void ProcessRunWitness::arm()
{
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
        lastTick_ = Clock::now();
        longestHole_ = {};
    }
    wake_.notify_all();
}

void ProcessRunWitness::disarm()
{
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }
    wake_.notify_all();
}

std::int64_t ProcessRunWitness::takeLongestHoleMs()
{
    const std::lock_guard lock(mutex_);
    if (!armed_)
        return 0;
    // With a longest hole of 120 ms and the last tick 700 ms ago, this gives 700. An undisturbed
    // run still yields roughly one tick, not 0.
    const Clock::duration hole = std::max(longestHole_, Clock::now() - lastTick_);
    longestHole_ = {};
    return std::chrono::duration_cast<std::chrono::milliseconds>(hole).count();
}

void ProcessRunWitness::run()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!armed_) {
            wake_.wait(lock, [this] { return armed_ || quit_; });
            continue;
        }
        wake_.wait_for(lock, tick_, [this] { return quit_ || !armed_; });
        if (quit_ || !armed_)
            continue;
        const Clock::time_point now = Clock::now();
        longestHole_ = std::max(longestHole_, now - lastTick_);
        lastTick_ = now;
    }
}
