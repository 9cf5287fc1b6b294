/*
 * Records and steers file checks through one State block under a single mutex. The function from
 * check() counts itself in, waits while its path is hung, counts itself out and then throws or
 * answers. One condition variable serves both the hung checks and waitUntilIdle, so changes are
 * announced with notify_all.
 */
#include "support/fakefilecheck.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace plovis::test {

struct FakeFileCheck::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    QHash<QString, bool> exists;
    QSet<QString> throwing;
    QSet<QString> hung;
    QHash<QString, int> calls;
    int running = 0;
    int maxRunning = 0;
};

FakeFileCheck::FakeFileCheck()
    : state(std::make_shared<State>())
{
}

FakeFileCheck::~FakeFileCheck()
{
    releaseAll();
}

PlaylistModel::FileCheck FakeFileCheck::check() const
{
    return [state = state](const QString& path) {
        std::unique_lock lock(state->mutex);
        ++state->calls[path];
        ++state->running;
        state->maxRunning = std::max(state->maxRunning, state->running);
        state->changed.notify_all();
        // The wait gives up the mutex, so tests can go on calling the other methods while a check
        // hangs; the check still counts as running.
        state->changed.wait(lock, [&] { return !state->hung.contains(path); });
        --state->running;
        state->changed.notify_all();
        // Looked up after the wait, so a result set while the check hung is the one that counts. A
        // path set to throw does so even if it exists.
        if (state->throwing.contains(path))
            throw std::runtime_error("simulated check failure");
        return state->exists.value(path, false);
    };
}

void FakeFileCheck::setExists(const QString& path, bool exists)
{
    std::lock_guard lock(state->mutex);
    state->exists.insert(path, exists);
}

void FakeFileCheck::setThrows(const QString& path, bool throws)
{
    std::lock_guard lock(state->mutex);
    if (throws)
        state->throwing.insert(path);
    else
        state->throwing.remove(path);
}

void FakeFileCheck::hang(const QString& path)
{
    std::lock_guard lock(state->mutex);
    state->hung.insert(path);
}

void FakeFileCheck::release(const QString& path)
{
    std::lock_guard lock(state->mutex);
    state->hung.remove(path);
    state->changed.notify_all();
}

void FakeFileCheck::releaseAll()
{
    std::lock_guard lock(state->mutex);
    state->hung.clear();
    state->changed.notify_all();
}

int FakeFileCheck::callCount(const QString& path) const
{
    std::lock_guard lock(state->mutex);
    return state->calls.value(path);
}

int FakeFileCheck::runningCount() const
{
    std::lock_guard lock(state->mutex);
    return state->running;
}

int FakeFileCheck::maxRunningCount() const
{
    std::lock_guard lock(state->mutex);
    return state->maxRunning;
}

// Also true at once when no check has started yet. A hung check counts as running, so this times
// out unless the check is released meanwhile.
bool FakeFileCheck::waitUntilIdle(int timeoutMs) const
{
    std::unique_lock lock(state->mutex);
    return state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return state->running == 0; });
}

} // namespace plovis::test
