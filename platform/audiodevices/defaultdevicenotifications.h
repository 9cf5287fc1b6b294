#pragma once

// Notifications of the sound server when its default devices change. One object is one
// connection, made and used on one thread (the default-device watcher's); its changes arrive on
// another thread (the sound server library's own), like endpoint callbacks do. The sound server
// (libpulse) has no device roles: each of its changes comes as the console role.

#include <QString>

#include <functional>
#include <memory>

namespace plovis::platform {

enum class AudioDataFlow : int {
    Render = 0,
    Capture = 1,
};

enum class AudioDeviceRole : int {
    Console = 0,
    Multimedia = 1,
    Communications = 2,
};

// A new default device for one direction and role; an empty id means the server has none.
struct DefaultDeviceChange
{
    AudioDataFlow flow = AudioDataFlow::Render;
    AudioDeviceRole role = AudioDeviceRole::Console;
    QString deviceId;
};

class DefaultDeviceNotifications
{
public:
    // Called on the server's thread, never after unsubscribe() has returned. It must not call
    // back into this object.
    using Callback = std::function<void(const DefaultDeviceChange& change)>;

    virtual ~DefaultDeviceNotifications() = default;

    // Connects to the sound server, waiting at most timeoutMs. False: nothing else works.
    virtual bool open(int timeoutMs) = 0;
    // The server's current default render device; empty when it has none or does not answer.
    virtual QString currentDefaultRenderDevice() = 0;
    // Starts delivering changes of the default devices to callback. False when the server
    // refuses; nothing is delivered then.
    virtual bool subscribe(Callback callback) = 0;
    // Stops delivering; when it returns the callback neither runs nor will be called again.
    virtual void unsubscribe() = 0;
};

using DefaultDeviceNotificationsFactory = std::function<std::unique_ptr<DefaultDeviceNotifications>()>;

// The sound server's notifications (libpulse: a threaded main loop and a server subscription).
// Null only when the library cannot make a main loop.
std::unique_ptr<DefaultDeviceNotifications> createDefaultDeviceNotifications();

} // namespace plovis::platform
