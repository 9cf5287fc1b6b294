#pragma once

// ProgramAudioDeviceFollower decides what happens to ON AIR audio when the system's default
// render device changes or the ON AIR output loses its device. Only an ON AIR output on the
// default device (saved id empty) with following on is ever moved; a selected device is never
// exchanged. The follower touches no pipeline: it waits for the next device list, then asks for
// a reopen, announces the move or recommends a restart through its signals, which
// AudioOutputCoordinator turns into calls and messages. GUI thread only.

#include "audio/audiooutputdevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the follower is told with every input, read from the settings just before the call.
struct ProgramOutputSettings
{
    QString programDeviceId; // the saved ON AIR device id; empty: the default device
    bool followDefault = true;

    bool isFollowMode() const { return programDeviceId.isEmpty() && followDefault; }
};

class ProgramAudioDeviceFollower : public QObject
{
    Q_OBJECT

public:
    enum State : std::int32_t {
        Idle = 0,
        DeviceLost = 1,     // an ON AIR output error waits for the next list
        DefaultChanged = 2, // a default change waits for the next list
    };

    static constexpr int kRepeatWindowMs = 10000;
    // Lists that may still show the old default before the change is decided anyway.
    static constexpr int kMaxListsAwaitingDefault = 5;

    // Monotonic milliseconds; the 10 s windows are measured on it.
    using Clock = std::function<qint64()>;

    // clock: empty means the steady clock.
    explicit ProgramAudioDeviceFollower(QObject* parent = nullptr, Clock clock = {});

    // The watcher's defaultRenderDeviceChanged.
    void handleDefaultDeviceChanged(const QString& newDefaultId, const ProgramOutputSettings& settings);
    // The ON AIR output failed; lostDevice is the ON AIR device id at that moment (empty: the
    // default device).
    void handleDeviceLost(const QString& reason, const QString& lostDevice, const ProgramOutputSettings& settings);
    // Every accepted device list. True when a loss or change was answered by moving ON AIR
    // audio to the default device.
    bool handleDevicesRefreshed(const QList<AudioOutputDevice>& list, const QString& defaultId,
                                const ProgramOutputSettings& settings);
    // Every failed device list.
    void handleDeviceListFailed();
    // The owner answers a waiting loss itself (its device is listed and opens again): nothing
    // more to decide or recommend for it.
    void dismissLoss();

    // Not Idle after handleDevicesRefreshed: still waiting; the owner asks for another list.
    State state() const { return state_; }

    // "(none)" for an empty id, else the name of the first listed device with that id, else id.
    QString deviceLabel(const QString& id) const;

signals:
    // Reopen the ON AIR output on the device now in effect.
    void reopenRequested();
    // ON AIR audio now plays on the default device deviceName (the same one as before when
    // sameDevice).
    void switchedToDefault(const QString& deviceName, bool sameDevice);
    // A restart of the ON AIR output is recommended; followed false: it was not moved to a
    // working device.
    void restartRecommended(bool followed);

private:
    bool withinRepeatWindow(const std::optional<qint64>& startMs) const;

    State state_ = Idle;
    bool reopenPending = false;
    QString lostReason;
    QString defaultBeforeChange;
    QString knownDefault;
    QString notifiedDefault;
    int waitCount = 0;
    QList<AudioOutputDevice> devices;
    QString lastAnnouncedDefault;
    std::optional<qint64> announceStartMs;
    QString lastReopenDefault;
    std::optional<qint64> reopenStartMs;
    Clock clock;
};
