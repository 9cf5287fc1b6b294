#pragma once

// The MIDI input that runs bound controller actions: it finds the input ports on worker threads,
// opens the wanted one, queues its messages on the port's thread (midiinputqueues.h) and every
// 10 ms on the GUI thread resolves each message to a binding of "midi/control". Button actions
// go to the owner's button handler; volume actions become levels (midivolumemapping.h) executed
// with the operation source "MIDI". Every message that reaches the dispatch is reported through
// received (the settings page learns bindings from it), also while no action may run.
//
// Trust boundary: any local program can create a sequencer port with the configured name and
// drive the bound actions; the port name is the only identity a device has.

#include "midi/mididevicediscovery.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ControllerOperations;

namespace plovis {

class MidiControlInput;

// The input ports of midiBackend() as devices; same-name ports are numbered by occurrence.
std::vector<MidiInputDevice> enumerateMidiDevices();

class MidiControlInput : public QObject {
    Q_OBJECT

public:
    using Device = MidiInputDevice;
    using ButtonHandler = std::function<void(const QString& actionId)>;
    using VolumeProvider = std::function<int(const QString& actionId)>;

    MidiControlInput(ControllerOperations* operations, ButtonHandler buttonHandler, QObject* parent = nullptr);
    ~MidiControlInput() override;

    void reloadSettings();
    void setSettingsMode(bool on);
    void setVolumeProvider(VolumeProvider provider);
    void setSettingsDevice(const QString& deviceId);
    // Stops for good: nothing is dispatched or opened afterwards.
    void shutdown();

    QString statusTextId() const;
    QString statusDetail() const;

    // The monotonic milliseconds the log throttles read (tests pass their own clock).
    void setClock(std::function<qint64()> nowMs);

signals:
    void received(const QString& type, int channel, int number, int value, bool pressed);
    void connectionChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plovis
