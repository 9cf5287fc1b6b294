/*
 * Ends the process from a detached thread once a steady-clock deadline has passed. The only shared
 * state is two atomics, so callers need no lock.
 */
#include "controller/shutdowndeadline.h"

#include "platform/process/process.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace {

std::atomic<bool> shutdownDeadlineArmed{false};
std::atomic<quint64> deadlineOverrideMs{0};

} // namespace

void startShutdownDeadline(quint64 milliseconds)
{
    // Test and set in one step: of two threads calling at once, only one goes on to start the
    // thread.
    if (shutdownDeadlineArmed.exchange(true))
        return;
    if (const quint64 replacement = deadlineOverrideMs.load())
        milliseconds = replacement;
    // Fixed before the thread exists, so a slow thread start does not push the deadline back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    try {
        std::thread([deadline] {
            // sleep_until may wake early on a signal; the loop sleeps on until the deadline.
            while (std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_until(deadline);
            plovis::platform::terminateProcessNow(kShutdownDeadlineExitCode);
        }).detach();
    } catch (const std::system_error&) {
        plovis::platform::terminateProcessNow(kShutdownDeadlineExitCode);
    }
}

bool isShutdownDeadlineArmed()
{
    return shutdownDeadlineArmed.load();
}

void setShutdownDeadlineOverrideMs(quint64 milliseconds)
{
    deadlineOverrideMs.store(milliseconds);
}
