#pragma once

// The MIDI test double: named ports whose behaviour a test sets (open and send results, the time
// until an exclusive message comes back, a message that never comes back, "still playing"
// answers), a device handler that sees every message sent, and input bytes injected from any
// thread. The ports are used in-process (install it with setMidiBackend) or served to another
// process by SimulatedMidiServer, which the program reaches through ORVANE_MIDI_SIMULATOR_SOCKET.

#include "platform/midi/midiports.h"
#include "platform/midi/simulatedmidiserver.h"

#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace plovis::platform {

struct SimulatedMidiOutputBehaviour {
    int openResult = MidiOk;
    int shortResult = MidiOk;
    int exclusiveResult = MidiOk;
    int completionDelayMs = 0;   // until the exclusive message may be released
    bool neverReturned = false;  // the message stays in flight until reset
    int stillPlayingCount = 0;   // releases answered with MidiStillPlaying before success
    int releaseResult = MidiOk;  // the answer once the still-playing answers are used up
};

class SimulatedMidi : public MidiBackend {
public:
    SimulatedMidi();
    ~SimulatedMidi() override;

    int addOutputPort(const QString& name, SimulatedMidiOutputBehaviour behaviour = {});
    int addInputPort(const QString& name, int openResult = MidiOk);
    void setOutputBehaviour(int index, SimulatedMidiOutputBehaviour behaviour);

    // Sees every message that reaches a device, on the sending thread: exclusive messages whole,
    // short messages as their two or three bytes.
    using DeviceHandler = std::function<void(int outputIndex, const QByteArray& message)>;
    void setDeviceHandler(DeviceHandler handler);
    QList<QByteArray> sentMessages(int outputIndex) const;

    // Device to program, from any thread; false when the input is not open.
    bool inject(int inputIndex, const QByteArray& bytes);
    bool inputOpen(int inputIndex) const;

    QStringList outputPortNames() override;
    QStringList inputPortNames() override;
    std::unique_ptr<MidiOutput> openOutput(int index, int* result) override;
    std::unique_ptr<MidiInput> openInput(int index, MidiInputHandler handler, int* result) override;

    // The port logic that in-process ports and the socket server share.
    using Pusher = std::function<void(const QByteArray&)>;
    int openOutputPort(int index);
    int sendShortTo(int index, std::uint32_t packed);
    int sendExclusiveTo(int index, const QByteArray& message, int* completionDelayMs);
    int releaseFrom(int index);
    void resetPort(int index);
    int attachInput(int index, Pusher pusher, int* token);
    void detachInput(int token);

private:
    struct OutputPort {
        QString name;
        SimulatedMidiOutputBehaviour behaviour;
        QList<QByteArray> sent;
        bool inFlight = false;
        bool abandoned = false;  // reset while in flight: the next release succeeds
        int stillPlayingLeft = 0;
    };
    struct InputPort {
        QString name;
        int openResult = MidiOk;
    };
    struct Listener {
        int token;
        int input;
        Pusher pusher;
    };
    mutable std::mutex m_mutex;
    std::vector<OutputPort> m_outputs;
    std::vector<InputPort> m_inputs;
    std::vector<Listener> m_listeners;
    int m_nextToken = 1;
    DeviceHandler m_deviceHandler;
};

// The client of SimulatedMidiServer (what midiBackend() uses when the variable is set).
std::unique_ptr<MidiBackend> createSimulatorClientBackend(const QString& socketPath);

} // namespace plovis::platform
