#include "platform/gpu/gpurowpool.h"

#include <algorithm>
#include <system_error>

#include <time.h>

namespace plovis::platform {

GpuRowPool::GpuRowPool(int threadCount)
{
    const int extra = std::clamp(threadCount, 1, 64) - 1;
    workers_.reserve(std::size_t(extra));
    for (int i = 0; i < extra; ++i) {
        try {
            workers_.emplace_back([this] { workerLoop(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers; the caller still does the work
        }
    }
}

GpuRowPool::~GpuRowPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

namespace {

// Waking a sleeping thread can take longer than a chunk of rows, so both sides spin this long
// before they sleep: long enough for the next call of the same tick (a pass right after the
// compose), short of the milliseconds between frames, where a spin would only burn CPU.
constexpr auto kSpinTime = std::chrono::microseconds(100);
// The workers spin after a call only while one of this many gaps between calls was shorter than
// the spin: a pool called once a frame lets them sleep at once.
constexpr unsigned kGapHistory = 4;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

std::uint64_t threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

// Spins until done() or the spin time is over; the CPU time it took is added to spent.
template <typename Done>
void spinBriefly(const Done& done, std::atomic<std::uint64_t>& spent)
{
    if (done())
        return;
    const std::uint64_t cpuStart = threadCpuNanoseconds();
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    while (!done()) {
        for (int i = 0; i < 64; ++i)
            cpuRelax();
        if (std::chrono::steady_clock::now() >= until)
            break;
    }
    spent.fetch_add(threadCpuNanoseconds() - cpuStart, std::memory_order_relaxed);
}

} // namespace

bool GpuRowPool::runChunks()
{
    const auto* kernel = kernel_;
    bool ranAny = false;
    for (;;) {
        const int begin = nextRow_.fetch_add(chunkRows_);
        if (begin >= rowCount_)
            return ranAny;
        (*kernel)(begin, std::min(rowCount_, begin + chunkRows_));
        ranAny = true;
    }
}

void GpuRowPool::workerLoop()
{
    std::uint64_t seen = 0;
    for (;;) {
        if (spinAfterCall_.load(std::memory_order_relaxed))
            spinBriefly([&] { return stopping_.load() || generation_.load() != seen; }, spinCpuNanoseconds_);
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
        if (stopping_.load())
            return;
        seen = generation_.load();
        busyWorkers_.fetch_add(1);
        lock.unlock();
        runChunks();
        lock.lock();
        if (busyWorkers_.fetch_sub(1) == 1)
            done_.notify_all();
    }
}

void GpuRowPool::parallelRows(int rowCount, const std::function<void(int, int)>& kernel)
{
    if (rowCount <= 0)
        return;
    if (workers_.empty() || rowCount < 2) {
        kernel(0, rowCount);
        return;
    }
    std::lock_guard call(callMutex_);
    // Whether the next call will likely come before a spinning worker would go to sleep.
    const auto start = std::chrono::steady_clock::now();
    shortGaps_ = ((shortGaps_ << 1) | (start - lastCallEnd_ < kSpinTime ? 1u : 0u)) & ((1u << kGapHistory) - 1);
    spinAfterCall_.store(shortGaps_ != 0, std::memory_order_relaxed);
    {
        std::unique_lock lock(mutex_);
        // A worker that joined the previous job late may still be leaving it; the job fields
        // change only once it is out.
        done_.wait(lock, [&] { return busyWorkers_.load() == 0; });
        kernel_ = &kernel;
        rowCount_ = rowCount;
        // Several chunks per thread keep the threads level when rows cost differently.
        chunkRows_ = std::max(1, rowCount / (threadCount() * 4));
        nextRow_.store(0);
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    runChunks();
    // Workers that have not joined yet find no rows left; wait only for those inside a chunk.
    spinBriefly([&] { return busyWorkers_.load() == 0; }, spinCpuNanoseconds_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busyWorkers_.load() == 0; });
    lastCallEnd_ = std::chrono::steady_clock::now();
}

} // namespace plovis::platform
