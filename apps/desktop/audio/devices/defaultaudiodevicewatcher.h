#pragma once

// DefaultAudioDeviceWatcher tells the GUI thread when the sound server's default render device
// changes. A thread of its own connects to the server's notifications
// (platform/audiodevices/defaultdevicenotifications.h) and waits for the stop; the changes arrive
// on the server's thread, are filtered to real changes of the default render device and reach
// the watcher's thread as defaultRenderDeviceChanged through a queued call.
//
// Owned by AudioOutputCoordinator: created and used on the GUI thread; start once (and again
// once a lost sound server answers: the connection does not come back by itself), stop at
// shutdown (the destructor stops too). Failures only cost the following of the default device.

#include "platform/audiodevices/defaultdevicenotifications.h"

#include <QObject>
#include <QString>

#include <memory>

// The roles whose default render device the ON AIR output follows (the communications device
// is not one of them); capture devices never count.
bool isFollowedDefaultDeviceChange(plovis::platform::AudioDataFlow flow, plovis::platform::AudioDeviceRole role);
// A change is delivered only when its id differs (exactly) from the default last seen; the
// second role's report of one change and repeats of the last default are dropped.
bool isNewDefaultDevice(const QString& lastDefaultId, const QString& deviceId);

class DefaultAudioDeviceWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 5000;

    struct State;

    // notifications: how the watching thread connects; empty means the sound server.
    explicit DefaultAudioDeviceWatcher(QObject* parent = nullptr,
                                       plovis::platform::DefaultDeviceNotificationsFactory notifications = {});
    ~DefaultAudioDeviceWatcher() override;

    // Starts the watching thread; nothing when it already runs. A thread that cannot start
    // logs a warning and nothing is delivered.
    void start();
    // Stops delivering and joins the thread. Safe without start and more than once.
    void stop();
    // The thread has registered for notifications and not been stopped (diagnostics, tests).
    bool isWatching() const;

signals:
    // The default render device changed; empty when the server has none. Emitted on the
    // watcher's thread.
    void defaultRenderDeviceChanged(const QString& deviceId);

private:
    std::shared_ptr<State> state;
};
