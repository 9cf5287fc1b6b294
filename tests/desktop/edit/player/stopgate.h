#pragma once

// Holds every pipeline stop worker of the EDIT player until released, so a test can keep the
// player busy (install it with AsyncPipelineStop::setWorkerHookForTesting([] { stopGate().wait(); })).

#include <condition_variable>
#include <mutex>

namespace plovis::test {

struct StopGate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;

    void hold()
    {
        std::lock_guard lock(mutex);
        held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !held; });
    }
};

inline StopGate& stopGate()
{
    static StopGate gate;
    return gate;
}

} // namespace plovis::test
