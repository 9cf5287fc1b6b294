#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plovis::platform {

// A few worker threads that split rows of one kernel call; the calling thread takes part,
// so a call with one thread runs inline. parallelRows blocks until every row is done and
// must not be called from inside a kernel. Calls from several threads are serialised.
// Waking a sleeping thread can take longer than a chunk of rows, so the caller spins for up to
// 0.1 ms while the last chunks finish, and the workers spin as long after a call while calls
// have lately come that close together (passes of one tick); a pool called once a frame has
// them sleep at once.
class GpuRowPool
{
public:
    explicit GpuRowPool(int threadCount);
    ~GpuRowPool();
    GpuRowPool(const GpuRowPool&) = delete;
    GpuRowPool& operator=(const GpuRowPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }
    void parallelRows(int rowCount, const std::function<void(int rowBegin, int rowEnd)>& kernel);

    // CPU time all threads of the pool spent spinning so far (waiting for work or for the last
    // chunks), in nanoseconds: what a measurement of the kernels' own cost leaves out.
    std::uint64_t spinCpuNanoseconds() const { return spinCpuNanoseconds_.load(std::memory_order_relaxed); }

private:
    void workerLoop();
    bool runChunks();

    std::mutex callMutex_;  // one call at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    // The job: written under mutex_ while no worker is inside it; workers join under mutex_.
    const std::function<void(int, int)>* kernel_ = nullptr;
    int rowCount_ = 0, chunkRows_ = 1;
    std::atomic<int> nextRow_{0};
    // Also read without the lock, by threads that spin briefly before they sleep.
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> busyWorkers_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> spinCpuNanoseconds_{0};
    // Under callMutex_: when the last call ended, and which of the last gaps were short.
    std::chrono::steady_clock::time_point lastCallEnd_{};
    unsigned shortGaps_ = 0;
    std::atomic<bool> spinAfterCall_{false};
};

} // namespace plovis::platform
