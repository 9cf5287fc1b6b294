#pragma once

// The program NDI output's owner in the running program: its construction starts the worker
// that supervises the sender threads, its destruction stops it. Nothing is joined: the worker
// and the sender threads hold what they use and end on their own.
//
// GUI thread (created and destroyed by the composition root).

#include <memory>

namespace plovis {

class NetworkVideoRuntime
{
public:
    struct Impl;

    NetworkVideoRuntime();
    ~NetworkVideoRuntime();
    NetworkVideoRuntime(const NetworkVideoRuntime&) = delete;
    NetworkVideoRuntime& operator=(const NetworkVideoRuntime&) = delete;

    // Sets every stop flag and clears the generations; the threads see it and end.
    void stopNetworkVideo();
    // True once the worker has ended (at once when the add-on is not installed).
    bool networkVideoWorkerFinished() const;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace plovis
