#pragma once

// The sound output of an extra output deck: its pipeline (appsrc from the deck's link, live
// mixer, volume, drift follower, device sink), the chosen device with the fall-back to the
// default device and the return to the chosen one, and volume, mute and fade. Owned by the
// deck's private side, which it is given at construction and reads (configuration, picture
// state, link, video output); GUI thread only, except the detached threads that start and stop
// the pipeline and ask whether a device is back.

#include <QElapsedTimer>
#include <QString>

#include <gst/gst.h>

#include <functional>

class QTimer;

namespace plovis {

class AuxOutputDeckPrivate;

class AuxSoundOutput
{
public:
    explicit AuxSoundOutput(AuxOutputDeckPrivate& deck);
    AuxSoundOutput(const AuxSoundOutput&) = delete;
    AuxSoundOutput& operator=(const AuxSoundOutput&) = delete;

    // Opens the sound output while the video output is open and sound is enabled.
    void open();
    void close();
    void updateAudioVolume();
    void pollAudioBus();
    void handleAudioDeviceFailure(const QString& message);
    // The 3 s check whether the chosen device is back.
    void checkChosenAudioDevice();
    void finishChosenAudioDeviceCheck(bool active);

    GstElement* audioOutput = nullptr;
    GstElement* volumeElement = nullptr;  // owned by audioOutput
    bool onDefaultDevice = false;
    bool audioSilenced = false;
    bool audioReopenPending = false;
    QElapsedTimer sinceAudioReopen;
    bool deviceCheckRunning = false;  // a device check is on its thread
    QTimer* deviceCheckTimer = nullptr;

private:
    QString buildAudioOutputDescription() const;

    AuxOutputDeckPrivate& d;
};

// Tests: the device sink factory of the sound output (empty = "pulsesink") and the answer to
// whether a chosen device is active again (empty = ask the sound server).
void setAuxAudioSinkFactoryForTesting(const QByteArray& factory);
void setAuxAudioDeviceActiveCheckForTesting(std::function<bool(const QString&)> check);

} // namespace plovis
