#pragma once

// MIDI ports of the machine: listed by name in device order, an output that takes short messages
// and one exclusive message at a time (its completion is signalled later through a file
// descriptor), and an input whose bytes arrive on a thread of its own. Linux backing: the ALSA
// sequencer. Test double: SimulatedMidi (simulatedmidi.h), in-process or served by another
// process over a Unix socket named by ORVANE_MIDI_SIMULATOR_SOCKET.
//
// Outputs and inputs are used from one thread each (the thread that opened them), except for
// the input's handler, which runs on the input's own thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace plovis::platform {

// Result codes of the MIDI calls: 0 is success.
enum MidiResult : int {
    MidiOk = 0,
    MidiFailed = 1,          // the system refused the call
    MidiBadPort = 2,         // no such port (any more)
    MidiNoMemory = 7,
    MidiNotReady = 67,       // an exclusive message is already in flight / nothing to release
    MidiStillPlaying = 65,   // the exclusive message in flight has not been returned yet
    MidiThreadFailed = 100,  // the input thread could not start
};

// English text of a result code, empty for a code without one.
QString midiResultText(int code);

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // Short message packed as status | data1 << 8 | data2 << 16; sent at once.
    virtual int sendShort(std::uint32_t packed) = 0;
    // Hands one exclusive message to the port. Only one may be in flight: the next is refused
    // with MidiNotReady until releaseExclusive returned MidiOk.
    virtual int sendExclusive(const QByteArray& message) = 0;
    // Readable (eventfd semantics) once the exclusive message in flight may be released.
    virtual int completionDescriptor() const = 0;
    // Takes the message in flight back: MidiOk, MidiStillPlaying (wait for the next signal of
    // the descriptor) or another code. Consumes the descriptor's signal.
    virtual int releaseExclusive() = 0;
    // Abandons whatever is in flight; a following releaseExclusive succeeds.
    virtual void reset() = 0;
};

// Called on the input's own thread with at most 512 received bytes at a time. It must only copy
// the bytes and hand them on.
using MidiInputHandler = std::function<void(const QByteArray& bytes)>;

class MidiInput {
public:
    virtual ~MidiInput() = default;  // stops the thread; no handler call after it returned
    // True once the input stopped receiving for good (its link broke or sent what it cannot
    // take); no further bytes arrive and the port must be opened again. Any thread.
    virtual bool linkLost() const { return false; }
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual QStringList outputPortNames() = 0;
    virtual QStringList inputPortNames() = 0;
    // index in the order of outputPortNames; null and *result set on failure.
    virtual std::unique_ptr<MidiOutput> openOutput(int index, int* result) = 0;
    // The thread is running when this returns; a thread that cannot start is MidiThreadFailed.
    virtual std::unique_ptr<MidiInput> openInput(int index, MidiInputHandler handler, int* result) = 0;
};

// The process-wide backend: the one set for tests, else the simulator client when
// ORVANE_MIDI_SIMULATOR_SOCKET is set, else the ALSA sequencer.
MidiBackend& midiBackend();
// Null restores the default. The backend must outlive every port opened through it.
void setMidiBackend(MidiBackend* backend);

// The ALSA sequencer backing on its own (tests check it where a sequencer exists).
std::unique_ptr<MidiBackend> createAlsaMidiBackend();
// False with a reason when the system has no usable sequencer (no /dev/snd/seq, no permission).
bool alsaSequencerAvailable(QString* reason);

} // namespace plovis::platform
