#pragma once

// EditSessionTick: the 33 ms precise tick that polls the EDIT player while a clip is in EDIT or
// its unload is pending. Each tick completes a load or a deferred unload, lands the seek the
// transport recorded, runs a scan step, publishes duration, position, meters and loudness to the
// panel, reports "MEDIA OFFLINE" once per spell and hands the end of stream to the transport.
// Created and owned by EditSessionController, whose handlePlayerEvent slot hands on to run as
// the timer does. GUI thread only.

#include "edit/session/editsessioncontext.h"

#include <QTimer>

#include <functional>

class EditSessionAudio;
class EditSessionTransport;

class EditSessionTick
{
public:
    // What the tick asks of the controller's panel refresh, unloading and error report.
    struct Hooks
    {
        std::function<void()> updatePanel;
        // The pending unload once the player is idle, with the continuations waiting for it.
        std::function<void()> finishPendingUnload;
        std::function<void(const QString&)> reportPlayerFailure;
    };

    EditSessionTick(const EditSessionContext& context, EditSessionTransport& transport, EditSessionAudio& audio,
                    Hooks hooks);

    EditSessionTick(const EditSessionTick&) = delete;
    EditSessionTick& operator=(const EditSessionTick&) = delete;

    void start() { timer.start(); }
    void stop() { timer.stop(); }
    bool isRunning() const { return timer.isActive(); }
    // A new clip: its first offline spell is reported again.
    void resetOfflineReport() { offlineReported = false; }

    void run();

private:
    // false when the tick has nothing else to do (offline, unloading or still loading).
    bool runLoading();
    void publishLevels();

    const EditSessionContext& context;
    EditSessionTransport& transport;
    EditSessionAudio& audio;
    Hooks hooks;
    QTimer timer;
    bool offlineReported = false;
};
