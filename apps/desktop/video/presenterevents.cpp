/*
 * Wakes a waiting thread through two flags under one mutex and one condition variable; both
 * signals set their flag before they notify.
 */
#include "video/presenterevents.h"

void PresenterEvents::signalStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void PresenterEvents::signalFrame()
{
    {
        std::lock_guard lock(mutex_);
        frame_ = true;
    }
    changed_.notify_all();
}

bool PresenterEvents::stopSignalled()
{
    std::lock_guard lock(mutex_);
    return stop_;
}

PresenterEvents::Woken PresenterEvents::waitStopOrFrame()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || frame_; });
    if (stop_)
        return Woken::Stop;
    // Frame signals that pile up before a wait give one wake-up; stop stays set until reset().
    frame_ = false;
    return Woken::Frame;
}

void PresenterEvents::reset()
{
    std::lock_guard lock(mutex_);
    stop_ = false;
    frame_ = false;
}
