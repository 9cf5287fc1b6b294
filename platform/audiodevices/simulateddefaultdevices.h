#pragma once

// A stand-in sound server for default-device notifications, driven by tests: what opening and
// subscribing do, the current default, and changes raised from any thread (the thread that
// calls notify plays the server's callback thread). Every connection made by factory() shares
// this server's state. Thread-safe.

#include "platform/audiodevices/defaultdevicenotifications.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace plovis::platform {

class SimulatedDefaultDevices
{
public:
    SimulatedDefaultDevices();
    ~SimulatedDefaultDevices();
    SimulatedDefaultDevices(const SimulatedDefaultDevices&) = delete;
    SimulatedDefaultDevices& operator=(const SimulatedDefaultDevices&) = delete;

    // Connections to this server; they may outlive it (they then deliver nothing).
    DefaultDeviceNotificationsFactory factory() const;

    void setOpenSucceeds(bool succeeds);
    void setSubscribeSucceeds(bool succeeds);
    void setDefaultRenderDevice(const QString& id);
    // While held, subscribe() blocks until released (a watcher caught before it registers).
    void holdSubscriptions(bool hold);

    // Delivers one change to every subscribed connection, on the calling thread.
    void notify(AudioDataFlow flow, AudioDeviceRole role, const QString& deviceId);

    int openCount() const;
    int subscribeAttempts() const;
    int subscribedCount() const;
    int unsubscribeCount() const;
    // Waits up to timeoutMs until subscribe() has been entered at least count times.
    bool waitForSubscribeAttempts(int count, int timeoutMs) const;
    // Waits up to timeoutMs until count connections are subscribed.
    bool waitForSubscribed(int count, int timeoutMs) const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

} // namespace plovis::platform
