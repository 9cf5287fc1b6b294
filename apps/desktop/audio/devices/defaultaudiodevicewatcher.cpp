/*
 * Runs one thread that connects to the sound server, notes the current default device, subscribes
 * and then sleeps until stopped. Reports arrive in a callback that drops unfollowed roles and
 * repeated ids and posts the rest to the watcher's own thread. The watcher, the thread and the
 * callback share one State, whose mutex guards the watcher pointer, the last id and the watching
 * flag.
 */
#include "audio/devices/defaultaudiodevicewatcher.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

using plovis::platform::AudioDataFlow;
using plovis::platform::AudioDeviceRole;
using plovis::platform::DefaultDeviceChange;
using plovis::platform::DefaultDeviceNotificationsFactory;

bool isFollowedDefaultDeviceChange(AudioDataFlow flow, AudioDeviceRole role)
{
    return flow == AudioDataFlow::Render && (role == AudioDeviceRole::Console || role == AudioDeviceRole::Multimedia);
}

// With A as the last default, the reports B, B, A deliver B and then A. An empty id compares like
// any other, so losing the default is delivered once.
bool isNewDefaultDevice(const QString& lastDefaultId, const QString& deviceId)
{
    return deviceId != lastDefaultId;
}

namespace {

// Manual reset, initially not signalled; one per start.
class StopEvent
{
public:
    void signal()
    {
        std::lock_guard lock(mutex);
        signalled = true;
        condition.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex);
        // The flag keeps a signal given before the wait: the predicate is checked first, so a stop
        // during connecting is not lost.
        condition.wait(lock, [this] { return signalled; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
};

} // namespace

// Shared by the watcher, its thread and the notification callback, so a callback arriving
// during shutdown still finds valid memory.
struct DefaultAudioDeviceWatcher::State
{
    std::mutex mutex;
    DefaultAudioDeviceWatcher* watcher = nullptr; // mutex; null: nothing is delivered
    QString lastDefaultId;                         // mutex
    bool watching = false;                         // mutex
    std::thread thread;                            // GUI thread only
    std::shared_ptr<StopEvent> stopEvent;          // GUI thread only
    DefaultDeviceNotificationsFactory notifications;

    // Any thread (the server's callback thread).
    void reportDefaultDeviceChanged(const QString& id)
    {
        // Held until the call is posted. stop() clears the pointer under the same lock, so the
        // watcher cannot be destroyed in between and nothing is posted once it is cleared.
        std::lock_guard lock(mutex);
        if (!watcher || !isNewDefaultDevice(lastDefaultId, id))
            return;
        lastDefaultId = id;
        QPointer<DefaultAudioDeviceWatcher> target(watcher);
        QMetaObject::invokeMethod(
            watcher,
            [target, id] {
                if (target)
                    emit target->defaultRenderDeviceChanged(id);
            },
            Qt::QueuedConnection);
    }

    static void threadMain(std::shared_ptr<State> state, std::shared_ptr<StopEvent> stop)
    {
        auto notifications = state->notifications ? state->notifications()
                                                  : plovis::platform::createDefaultDeviceNotifications();
        if (!notifications || !notifications->open(kConnectTimeoutMs))
            return;
        const QString initialDefault = notifications->currentDefaultRenderDevice();
        {
            // Stored before subscribing, so a first report that names the current default is
            // dropped as a repeat.
            std::lock_guard lock(state->mutex);
            state->lastDefaultId = initialDefault;
        }
        const bool subscribed = notifications->subscribe([state](const DefaultDeviceChange& change) {
            if (isFollowedDefaultDeviceChange(change.flow, change.role))
                state->reportDefaultDeviceChanged(change.deviceId);
        });
        if (subscribed) {
            std::lock_guard lock(state->mutex);
            // stop() may have run while this thread was connecting; watching then stays false.
            state->watching = state->watcher != nullptr;
        } else {
            qWarning("AUDIO_DEVICE default device notifications unavailable");
        }
        stop->wait();
        if (subscribed)
            notifications->unsubscribe();
        {
            std::lock_guard lock(state->mutex);
            state->watching = false;
        }
    }
};

DefaultAudioDeviceWatcher::DefaultAudioDeviceWatcher(QObject* parent, DefaultDeviceNotificationsFactory notifications)
    : QObject(parent)
    , state(std::make_shared<State>())
{
    state->notifications = std::move(notifications);
}

DefaultAudioDeviceWatcher::~DefaultAudioDeviceWatcher()
{
    stop();
}

void DefaultAudioDeviceWatcher::start()
{
    // A thread that has already ended, for example because open() failed, is still joinable, so a
    // new attempt needs stop() first.
    if (state->thread.joinable())
        return;
    state->stopEvent = std::make_shared<StopEvent>();
    try {
        {
            std::lock_guard lock(state->mutex);
            state->watcher = this;
        }
        state->thread = std::thread(&State::threadMain, state, state->stopEvent);
    } catch (const std::system_error& error) {
        qWarning().noquote() << "AUDIO_DEVICE could not start the default device watcher:" << error.what();
        std::lock_guard lock(state->mutex);
        state->watcher = nullptr;
    }
}

void DefaultAudioDeviceWatcher::stop()
{
    {
        std::lock_guard lock(state->mutex);
        state->watcher = nullptr;
        state->watching = false;
    }
    if (state->stopEvent)
        state->stopEvent->signal();
    // Joined without the mutex, which the thread takes once more before it ends; holding it here
    // would deadlock. An open() in progress is waited for, because the thread looks at the stop
    // event only afterwards.
    if (state->thread.joinable())
        state->thread.join();
    state->stopEvent.reset();
}

bool DefaultAudioDeviceWatcher::isWatching() const
{
    std::lock_guard lock(state->mutex);
    return state->watching;
}
