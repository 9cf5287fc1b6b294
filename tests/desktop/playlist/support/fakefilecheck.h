#pragma once

// A file check for the availability monitor that tests steer from the GUI thread: which paths
// exist, which checks throw and which hang until released (a stalled network share). The check
// it hands out holds the shared state, so a probe thread that outlives the test object, or the
// model, stays safe. Thread-safe.

#include "playlist/playlistmodel.h"

#include <QString>

#include <memory>

namespace plovis::test {

class FakeFileCheck {
public:
    FakeFileCheck();
    // Releases every hung check so no probe thread waits forever.
    ~FakeFileCheck();

    FakeFileCheck(const FakeFileCheck&) = delete;
    FakeFileCheck& operator=(const FakeFileCheck&) = delete;

    PlaylistModel::FileCheck check() const;

    // Unknown paths do not exist.
    void setExists(const QString& path, bool exists);
    void setThrows(const QString& path, bool throws);
    // Later checks of the path block until it is released; checks already running are not held.
    void hang(const QString& path);
    void release(const QString& path);
    void releaseAll();

    int callCount(const QString& path) const;
    int runningCount() const;     // checks in progress now
    int maxRunningCount() const;  // the most in progress at once so far
    // Blocks (without an event loop) until no check is in progress; false after `timeoutMs`.
    bool waitUntilIdle(int timeoutMs) const;

private:
    struct State;
    std::shared_ptr<State> state;
};

} // namespace plovis::test
