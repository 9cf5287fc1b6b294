#pragma once

// A Roland switcher behind simulated MIDI ports, with its own small RQ1/DT1 code (not the
// driver's): it answers reads from its parameter memory, keeps writes, and notes the control
// changes with the time they arrived.

#include "platform/midi/simulatedmidi.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>

#include <atomic>

namespace plovis::test {

inline int rolandChecksum(const QByteArray& body)
{
    int sum = 0;
    for (char byte : body)
        sum += static_cast<unsigned char>(byte);
    return (128 - sum % 128) % 128;
}

inline QByteArray rolandMessage(const QByteArray& modelId, int deviceId, int command, const QByteArray& body)
{
    QByteArray message = QByteArray::fromHex("f041") + char(deviceId) + modelId + char(command) + body;
    return message + char(rolandChecksum(body)) + char(0xF7);
}

class MidiFakeSwitcher
{
public:
    struct Control
    {
        qint64 ms;
        QByteArray bytes;
    };

    MidiFakeSwitcher(platform::SimulatedMidi& midi, int outputIndex, int inputIndex, const QByteArray& modelId,
                     int deviceId = 0x10)
        : midi(midi), outputIndex(outputIndex), inputIndex(inputIndex), modelId(modelId), deviceId(deviceId)
    {
        clock.start();
        midi.setDeviceHandler([this](int output, const QByteArray& message) { receive(output, message); });
    }
    ~MidiFakeSwitcher() { midi.setDeviceHandler({}); }

    // Sends a DT1 of one byte as the switcher would answer a read.
    void answer(const QByteArray& address, int value)
    {
        midi.inject(inputIndex, rolandMessage(modelId, deviceId, 0x12, address + char(value)));
    }

    QMap<QByteArray, int> memory; // address -> value
    bool answering = true;
    bool applyWrites = true; // one-byte writes change the memory
    QList<QByteArray> reads;  // addresses read, in order
    QList<QByteArray> writes; // DT1 bodies (address and data)
    QList<Control> controls;

private:
    void receive(int output, const QByteArray& message)
    {
        if (output != outputIndex)
            return;
        if (static_cast<unsigned char>(message.at(0)) == 0xB0) {
            controls.append({clock.elapsed(), message});
            return;
        }
        const QByteArray header = QByteArray::fromHex("f041") + char(deviceId) + modelId;
        if (!message.startsWith(header) || message.size() < header.size() + 4)
            return;
        const int command = message.at(header.size());
        const QByteArray body = message.mid(header.size() + 1, message.size() - header.size() - 3);
        if (rolandChecksum(body) != static_cast<unsigned char>(message.at(message.size() - 2)))
            return;
        if (command == 0x12) {
            // A one-byte write lands in the parameter memory, as on the device.
            writes.append(body);
            if (applyWrites && body.size() == 4 && memory.contains(body.left(3)))
                memory[body.left(3)] = static_cast<unsigned char>(body.at(3));
            return;
        }
        if (command == 0x11 && body.size() == 6) {
            const QByteArray address = body.left(3);
            reads.append(address);
            if (answering && memory.contains(address))
                answer(address, memory.value(address));
        }
    }

    platform::SimulatedMidi& midi;
    int outputIndex;
    int inputIndex;
    QByteArray modelId;
    int deviceId;
    QElapsedTimer clock;
};

// The simulated ports, with a count of the input chunks the driver's handler has taken (its post
// to the driver's thread is done once the count moved).
class CountingMidi final : public platform::MidiBackend
{
public:
    explicit CountingMidi(platform::SimulatedMidi& ports) : ports(ports) {}
    QStringList outputPortNames() override { return ports.outputPortNames(); }
    QStringList inputPortNames() override { return ports.inputPortNames(); }
    std::unique_ptr<platform::MidiOutput> openOutput(int index, int* result) override
    {
        return ports.openOutput(index, result);
    }
    std::unique_ptr<platform::MidiInput> openInput(int index, platform::MidiInputHandler handler, int* result) override
    {
        return ports.openInput(index, [this, handler](const QByteArray& bytes) {
            handler(bytes);
            ++handed;
        }, result);
    }
    std::atomic<int> handed{0};

private:
    platform::SimulatedMidi& ports;
};

} // namespace plovis::test
