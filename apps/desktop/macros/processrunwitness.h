#pragma once

// Tells a frozen process from a busy thread. A parked background thread, once armed, ticks
// every 100 ms; the longest hole between its ticks is how long the whole process (or the
// machine) did not run: stopped, paused as a virtual machine, or asleep. A thread of the
// program that is merely busy or waits for the CPU on a loaded machine leaves no hole.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class ProcessRunWitness
{
public:
    explicit ProcessRunWitness(std::chrono::milliseconds tick = std::chrono::milliseconds(100));
    ~ProcessRunWitness();

    ProcessRunWitness(const ProcessRunWitness&) = delete;
    ProcessRunWitness& operator=(const ProcessRunWitness&) = delete;

    // Starts the ticks from now (a hole from before is forgotten); disarm parks the thread.
    void arm();
    void disarm();
    // The longest hole since the previous call (or the arm), counting the one still open; 0
    // while disarmed.
    std::int64_t takeLongestHoleMs();

private:
    using Clock = std::chrono::steady_clock;
    void run();

    const std::chrono::milliseconds tick_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    bool quit_ = false;
    Clock::time_point lastTick_;
    Clock::duration longestHole_{};
    std::thread thread_;
};
