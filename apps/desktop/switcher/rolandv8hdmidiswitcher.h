#pragma once

// Drives a Roland switcher through its USB MIDI port with Roland exclusive messages: finds the
// output and input ports by name, reads operation mode, output fader mode (V-1SDI) and program
// source every 250 ms, reports ready once the first program input is read, puts inputs on
// program and fades to black (the V-8HD by a ramp of control changes). Exclusive messages go out
// one at a time through a queue of at most 128 items with a 20 ms gap after each.
//
// Lives in the switcher worker thread with its timers and the completion notifier. The MIDI
// input's thread only reads two atomics, copies the bytes and posts them here.

#include "switcher/switcherdevice.h"
#include "switcher/switchermodels.h"
#include "switcher/switcherprogramsourcedecoder.h"

#include <QByteArray>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace plovis::platform {
class MidiBackend;
class MidiInput;
class MidiOutput;
}

namespace plovis {

class RolandV8HdMidiSwitcher final : public SwitcherDevice
{
    Q_OBJECT

public:
    // backend: the MIDI ports to use; null takes the process-wide one.
    RolandV8HdMidiSwitcher(SwitcherModel model, const SwitcherConnectionSettings& connection,
                           bool followProgramInput, QObject* parent = nullptr,
                           platform::MidiBackend* backend = nullptr);
    ~RolandV8HdMidiSwitcher() override;

    bool open(QString* error) override;
    bool opensAsynchronously() const override { return true; }
    void close() override;
    bool selectProgramInput(int sourceNumber, QString* error) override;
    bool setFadeToBlack(bool active, QString* error) override;

    // Upper case without "-" and spaces, "MKII" as "MK2".
    static QString normalizeMidiPortName(const QString& name);
    // The V-1HD never takes a V-1HD+ port ("+" or "PLUS").
    static bool matchesSwitcherPortName(const QString& portName, SwitcherModel model);

    // Milliseconds of a monotonic clock for the observation window; empty restores the real one.
    void setClockForTesting(std::function<qint64()> clock);

private:
    struct OutputItem
    {
        QByteArray message; // empty for a short message
        std::uint32_t shortMessage = 0;
    };

    QString midiErrorText(int code) const;
    void failOpen(const QString& text, QString* error);
    void resetStatusState();
    void startStatusCycle();
    QByteArray currentStatusAddress() const;
    void sendStatusQuery();
    void endConnection(const QString& text);
    void handleStatusTimeout();
    void handleInputBytes(quint64 generation, const QByteArray& bytes);
    void handleSysExReply(const QByteArray& message);
    void observeProgramInput(int input);
    void markStatusReceived();
    bool sendSysEx(const QByteArray& message, QString* error);
    bool sendWrites(const QList<QByteArray>& bodies, QString* error);
    bool sendShortMessage(std::uint32_t message, QString* error);
    bool enqueueOutput(OutputItem item, QString* error);
    void pumpOutputQueue();
    void handleOutputDone();
    void handleOutputTimeout();
    void startFadeRamp(bool active);
    void stepFadeRamp();
    qint64 now() const;

    SwitcherModel model;
    SwitcherConnectionSettings connection;
    platform::MidiBackend* backend = nullptr;
    QTimer statusTimer;
    bool statusQueryPending = false;
    bool statusReceived = false;
    bool baselineTaken = false;
    bool modeCheckPending = false;
    bool faderCheckPending = false;
    int outputFaderMode = -1;
    SwitcherProgramSourceDecoder sourceDecoder;
    int requestedInput = 0;
    qint64 requestDeadline = 0;
    QByteArray sysExBuffer;
    std::unique_ptr<platform::MidiOutput> midiOut;
    std::unique_ptr<platform::MidiInput> midiIn;
    // Receives the input thread's posts; it outlives the input, which is stopped before it goes.
    QObject* inputContext = nullptr;
    std::atomic_bool closing{false};
    std::atomic<quint64> callbackGeneration{0};
    std::deque<OutputItem> outputQueue;
    QSocketNotifier* completionNotifier = nullptr;
    QTimer outputTimer;
    bool longMessageInFlight = false;
    bool outputFailed = false;
    bool pacing = false;
    quint64 pacingGeneration = 0;
    bool followProgramInput = false;
    QTimer pollTimer;
    QTimer fadeTimer;
    int lastInput = 0;
    int fadeLevel = 0;
    int fadeTarget = 0;
    std::function<qint64()> clock;
};

} // namespace plovis
