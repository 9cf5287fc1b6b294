#pragma once

// The long-lived threads that media preparations run on. A preparation is handed to a parked
// worker, so the thread that asks for it (the GUI thread) does not start a thread each time:
// starting one can take long on a loaded machine. A worker that takes a job while no other is
// parked starts a spare itself first, so the next preparation finds one waiting and a
// preparation stuck in a hung pipeline never holds up the next. A caller starts a worker only
// when none is parked (the first preparation of the run, or a burst). Workers parked beyond the
// few kept end after a while. Process-wide and never destroyed: parked workers outlive every
// other object.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class PreparationWorkers
{
public:
    using Job = std::function<void()>;

    static constexpr int kParkedKept = 2;
    static constexpr std::chrono::seconds kLinger{30};

    static PreparationWorkers& instance();

    // Any thread. False (and the job dropped) when no worker was parked and none could be started.
    bool post(Job job);

private:
    PreparationWorkers() = default;
    // Under the mutex. False when the thread could not be created.
    bool startWorkerLocked();
    void workerMain();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int parked_ = 0;
};
