#include "video/samplereleaseworker.h"

#include <atomic>
#include <system_error>

namespace {

std::atomic<bool> startFault{false};

void unrefAll(const std::vector<GstSample*>& samples)
{
    for (GstSample* sample : samples)
        gst_sample_unref(sample);
}

} // namespace

SampleReleaseWorker::~SampleReleaseWorker()
{
    stop();
}

void SampleReleaseWorker::setStartFaultForTesting(bool fail)
{
    startFault.store(fail);
}

bool SampleReleaseWorker::start()
{
    std::lock_guard lock(mutex_);
    if (running_)
        return true;
    if (startFault.load())
        return false;
    stopRequested_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    running_ = true;
    return true;
}

void SampleReleaseWorker::stop()
{
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        stopRequested_ = true;
        thread = std::move(thread_);
    }
    wake_.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
    else if (thread.joinable())
        thread.detach();  // a stop from the worker itself cannot join; it ends on its own
    std::vector<GstSample*> rest;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        rest.swap(pending_);
    }
    unrefAll(rest);
}

void SampleReleaseWorker::release(GstSample* sample)
{
    release(&sample, 1);
}

void SampleReleaseWorker::release(GstSample* const* samples, int count)
{
    std::unique_lock lock(mutex_);
    if (!running_) {
        lock.unlock();
        for (int i = 0; i < count; ++i) {
            if (samples[i])
                gst_sample_unref(samples[i]);
        }
        return;
    }
    const std::size_t before = pending_.size();
    for (int i = 0; i < count; ++i) {
        if (samples[i])
            pending_.push_back(samples[i]);
    }
    // Nothing handed over (a tick without frames): the worker is not woken for nothing.
    if (pending_.size() == before)
        return;
    ++signalled_;
    lock.unlock();
    wake_.notify_one();
}

void SampleReleaseWorker::run()
{
    std::unique_lock lock(mutex_);
    workerId_ = std::this_thread::get_id();
    for (;;) {
        wake_.wait(lock, [this] { return !pending_.empty() || stopRequested_; });
        if (pending_.empty() && stopRequested_)
            return;
        std::vector<GstSample*> batch;
        batch.swap(pending_);
        lock.unlock();
        unrefAll(batch);
        lock.lock();
        released_ += batch.size();
    }
}

bool SampleReleaseWorker::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint64_t SampleReleaseWorker::releasedCount() const
{
    std::lock_guard lock(mutex_);
    return released_;
}

std::uint64_t SampleReleaseWorker::signalledCount() const
{
    std::lock_guard lock(mutex_);
    return signalled_;
}

std::size_t SampleReleaseWorker::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}
