#include "video/preparationworkers.h"

#include <system_error>
#include <thread>

PreparationWorkers& PreparationWorkers::instance()
{
    // Leaked on purpose: detached workers wait on its members until the process ends.
    static PreparationWorkers* workers = new PreparationWorkers;
    return *workers;
}

bool PreparationWorkers::post(Job job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A woken worker still counts as parked until it takes its job: one parked worker per
    // waiting job.
    if (std::size_t(parked_) >= jobs_.size()) {
        wake_.notify_one();
        return true;
    }
    if (startWorkerLocked())
        return true;
    jobs_.pop_back();
    return false;
}

bool PreparationWorkers::startWorkerLocked()
{
    try {
        std::thread(&PreparationWorkers::workerMain, this).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void PreparationWorkers::workerMain()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++parked_;
        while (jobs_.empty()) {
            if (wake_.wait_for(lock, kLinger) == std::cv_status::timeout && jobs_.empty() && parked_ > kParkedKept) {
                --parked_;
                return;
            }
        }
        --parked_;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The spare for the next preparation is started here, off the caller's thread; a
        // failed start leaves the next caller to try.
        if (parked_ == 0)
            startWorkerLocked();
        lock.unlock();
        job();
        // What the job holds (the element, the preparation) goes before the worker parks.
        job = nullptr;
        lock.lock();
    }
}
