/*
 * An in-memory server whose connections keep its state alive through a shared pointer. subscribe()
 * registers a callback in that state, blocking first while subscriptions are held, and notify()
 * runs the registered callbacks on its own caller's thread. Two mutexes divide the work: mutex
 * guards the state, deliveryMutex spans a whole delivery. Where both are needed deliveryMutex is
 * taken first; mixing the order could deadlock.
 */
#include "platform/audiodevices/simulateddefaultdevices.h"

#include <algorithm>
#include <chrono>

namespace plovis::platform {

struct SimulatedDefaultDevices::Shared
{
    struct Subscriber
    {
        int id = 0;
        DefaultDeviceNotifications::Callback callback;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Held across each delivery, so unsubscribe() waits for a callback that is running.
    std::mutex deliveryMutex;
    bool openSucceeds = true;
    bool subscribeSucceeds = true;
    bool hold = false;
    QString defaultRender;
    std::vector<Subscriber> subscribers;
    int nextId = 1;
    int opens = 0;
    int subscribeAttempts = 0;
    int unsubscribes = 0;
};

namespace {

class SimulatedConnection final : public DefaultDeviceNotifications
{
public:
    explicit SimulatedConnection(std::shared_ptr<SimulatedDefaultDevices::Shared> server)
        : shared(std::move(server))
    {
    }

    ~SimulatedConnection() override { unsubscribe(); }

    bool open(int) override
    {
        std::lock_guard lock(shared->mutex);
        ++shared->opens;
        opened = shared->openSucceeds;
        shared->changed.notify_all();
        return opened;
    }

    QString currentDefaultRenderDevice() override
    {
        std::lock_guard lock(shared->mutex);
        return opened ? shared->defaultRender : QString();
    }

    bool subscribe(Callback callback) override
    {
        std::unique_lock lock(shared->mutex);
        // Counted before the hold, so a test can wait for an attempt that is still blocked.
        ++shared->subscribeAttempts;
        shared->changed.notify_all();
        // The wait gives up the mutex, so the settings can change meanwhile; they are read
        // afterwards, and a refusal set during the hold applies.
        shared->changed.wait(lock, [this] { return !shared->hold; });
        if (!opened || !shared->subscribeSucceeds || !callback || id != 0)
            return false;
        id = shared->nextId++;
        shared->subscribers.push_back({id, std::move(callback)});
        shared->changed.notify_all();
        return true;
    }

    void unsubscribe() override
    {
        // Waits for a running delivery, which may hold a copy of this callback. The callback
        // itself must not come here, as its thread already holds deliveryMutex.
        std::lock_guard delivery(shared->deliveryMutex);
        std::lock_guard lock(shared->mutex);
        // Only a real removal is counted, so the destructor's call after an explicit unsubscribe()
        // adds nothing.
        if (id == 0)
            return;
        auto& list = shared->subscribers;
        list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& s) { return s.id == id; }),
                   list.end());
        id = 0;
        ++shared->unsubscribes;
        shared->changed.notify_all();
    }

private:
    std::shared_ptr<SimulatedDefaultDevices::Shared> shared;
    bool opened = false;
    int id = 0;
};

} // namespace

SimulatedDefaultDevices::SimulatedDefaultDevices()
    : shared(std::make_shared<Shared>())
{
}

SimulatedDefaultDevices::~SimulatedDefaultDevices()
{
    // Connections may live on: let a blocked subscribe() finish.
    holdSubscriptions(false);
}

DefaultDeviceNotificationsFactory SimulatedDefaultDevices::factory() const
{
    // The factory does not keep the server alive. Once neither the server nor a connection holds
    // the state, each call makes a connection to a fresh one that opens and subscribes but
    // receives no changes.
    std::weak_ptr<Shared> weak = shared;
    return [weak]() -> std::unique_ptr<DefaultDeviceNotifications> {
        auto server = weak.lock();
        if (!server)
            server = std::make_shared<Shared>();
        return std::make_unique<SimulatedConnection>(std::move(server));
    };
}

void SimulatedDefaultDevices::setOpenSucceeds(bool succeeds)
{
    std::lock_guard lock(shared->mutex);
    shared->openSucceeds = succeeds;
}

void SimulatedDefaultDevices::setSubscribeSucceeds(bool succeeds)
{
    std::lock_guard lock(shared->mutex);
    shared->subscribeSucceeds = succeeds;
}

void SimulatedDefaultDevices::setDefaultRenderDevice(const QString& id)
{
    std::lock_guard lock(shared->mutex);
    // Changes only what a query returns; no callback runs, unlike notify().
    shared->defaultRender = id;
}

void SimulatedDefaultDevices::holdSubscriptions(bool hold)
{
    std::lock_guard lock(shared->mutex);
    shared->hold = hold;
    shared->changed.notify_all();
}

void SimulatedDefaultDevices::notify(AudioDataFlow flow, AudioDeviceRole role, const QString& deviceId)
{
    std::lock_guard delivery(shared->deliveryMutex);
    std::vector<Shared::Subscriber> subscribers;
    {
        std::lock_guard lock(shared->mutex);
        // A capture change or another role reaches the subscribers but leaves the default render
        // device as it was.
        if (flow == AudioDataFlow::Render && role == AudioDeviceRole::Console)
            shared->defaultRender = deviceId;
        // Copied so that callbacks run without mutex and may call the getters here. A connection
        // that subscribes during the delivery does not get this change.
        subscribers = shared->subscribers;
    }
    for (const auto& subscriber : subscribers)
        subscriber.callback({flow, role, deviceId});
}

int SimulatedDefaultDevices::openCount() const
{
    std::lock_guard lock(shared->mutex);
    return shared->opens;
}

int SimulatedDefaultDevices::subscribeAttempts() const
{
    std::lock_guard lock(shared->mutex);
    return shared->subscribeAttempts;
}

int SimulatedDefaultDevices::subscribedCount() const
{
    std::lock_guard lock(shared->mutex);
    return int(shared->subscribers.size());
}

int SimulatedDefaultDevices::unsubscribeCount() const
{
    std::lock_guard lock(shared->mutex);
    return shared->unsubscribes;
}

bool SimulatedDefaultDevices::waitForSubscribeAttempts(int count, int timeoutMs) const
{
    std::unique_lock lock(shared->mutex);
    return shared->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return shared->subscribeAttempts >= count; });
}

bool SimulatedDefaultDevices::waitForSubscribed(int count, int timeoutMs) const
{
    std::unique_lock lock(shared->mutex);
    // Tests the current number, so a connection that subscribed and left again before the wait
    // does not count.
    return shared->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return int(shared->subscribers.size()) >= count; });
}

} // namespace plovis::platform
