#pragma once

// The program NDI output in the composition root: the runtime with the stored settings, the
// engine's and the ON AIR audio's hand-off points pointed at it, the output suppressed while the
// project is audio-only, and the stop and the worker's end for the orderly shutdown.
//
// Created by MainController::Impl before the playout (the audio pipeline takes the taps when it
// is built); GUI thread.

#include "networkvideo/networkvideoruntime.h"

#include <QObject>

class NetworkVideoIntegration : public QObject
{
public:
    explicit NetworkVideoIntegration(QObject* parent = nullptr);
    ~NetworkVideoIntegration() override;

    // The stored settings again (a change of the NDI output registry, a settings import).
    void applyStoredSettings();
    void setProjectAudioOnly(bool audioOnly);
    void stop() { runtime.stopNetworkVideo(); }
    bool isWorkerFinished() const { return runtime.networkVideoWorkerFinished(); }

private:
    plovis::NetworkVideoRuntime runtime;
};
