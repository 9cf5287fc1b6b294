#pragma once

#include <condition_variable>
#include <mutex>

// The stop event (manual reset) and the frame event (auto reset) of one presenter.
class PresenterEvents
{
public:
    enum class Woken { Stop, Frame };
    void signalStop();
    void signalFrame();
    bool stopSignalled();
    // Waits without a time-out for either; the stop event wins.
    Woken waitStopOrFrame();
    // Clears both (a fresh ring).
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool frame_ = false;
};
