#include "playout/onairfilesize.h"

#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A hung share never answers, and every TAKE from it would leave one more thread blocked there.
constexpr int kMaxLooksRunning = 8;

struct Looks
{
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    OnAirFileSize::SizeOf sizeOf;
};

Looks& looks()
{
    static Looks* state = new Looks;  // outlives looks still running at exit
    return *state;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

void finishLook()
{
    Looks& state = looks();
    std::lock_guard lock(state.mutex);
    if (--state.running == 0)
        state.idle.notify_all();
}

} // namespace

void OnAirFileSize::request(const QString& path)
{
    auto fresh = std::make_shared<Answer>();
    answer = fresh;
    Looks& state = looks();
    SizeOf sizeOf;
    {
        std::lock_guard lock(state.mutex);
        if (state.running >= kMaxLooksRunning) {
            // Unknown, as for a file that cannot be looked at.
            fresh->done.store(true, std::memory_order_release);
            return;
        }
        sizeOf = state.sizeOf ? state.sizeOf : SizeOf(fileSize);
        ++state.running;
    }
    try {
        std::thread([fresh, path, sizeOf] {
            fresh->bytes = sizeOf(path);
            fresh->done.store(true, std::memory_order_release);
            finishLook();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the size stays unknown to the clip, as for a file that cannot be looked at.
        fresh->done.store(true, std::memory_order_release);
        finishLook();
    }
}

void OnAirFileSize::reset()
{
    answer.reset();
}

std::optional<qint64> OnAirFileSize::bytes() const
{
    if (!answer || !answer->done.load(std::memory_order_acquire))
        return std::nullopt;
    return answer->bytes;
}

void OnAirFileSize::setSizeOfForTesting(SizeOf sizeOf)
{
    Looks& state = looks();
    std::lock_guard lock(state.mutex);
    state.sizeOf = std::move(sizeOf);
}

void OnAirFileSize::waitForLooksForTesting()
{
    Looks& state = looks();
    std::unique_lock lock(state.mutex);
    state.idle.wait(lock, [&] { return state.running == 0; });
}
