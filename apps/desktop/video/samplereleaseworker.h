#pragma once

// Unrefs samples off the compositor's render thread: dropping the last reference of a decoded
// frame can return it to a decoder's pool and wake other threads, which the tick must never
// wait for. Any thread may hand samples over; start and stop are called by the owner (GUI).

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class SampleReleaseWorker
{
public:
    SampleReleaseWorker() = default;
    ~SampleReleaseWorker();
    SampleReleaseWorker(const SampleReleaseWorker&) = delete;
    SampleReleaseWorker& operator=(const SampleReleaseWorker&) = delete;

    // False (and not running) when the thread cannot be made.
    bool start();
    // Joins the thread and unrefs what is still pending; never from the worker itself.
    void stop();
    // Takes over the references (null entries are skipped). Without a running worker the
    // samples are unreffed at once on the calling thread.
    void release(GstSample* sample);
    void release(GstSample* const* samples, int count);

    bool isRunning() const;
    std::uint64_t releasedCount() const;
    // Times the running worker was woken for samples handed over.
    std::uint64_t signalledCount() const;
    std::size_t pendingCount() const;

    // Tests: the next start fails as a thread creation would.
    static void setStartFaultForTesting(bool fail);

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<GstSample*> pending_;
    std::thread thread_;
    std::thread::id workerId_;
    std::uint64_t released_ = 0;
    std::uint64_t signalled_ = 0;
    bool running_ = false;
    bool stopRequested_ = false;
};
