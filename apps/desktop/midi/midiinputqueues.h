#pragma once

// The MIDI input's message queues, shared between the port's input thread and the GUI thread:
// fixed arrays under one mutex, so queueing allocates nothing and runs in constant time. Notes
// and relative controllers pass every message, button controllers only their edges across 64,
// absolute controllers one entry per controller per take with the range they swept. A full
// queue drops the message and flags the queue; its messages are then handed over as none.

#include "midi/midicontrolconfig.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

inline constexpr int kMidiQueueCapacity = 1024;

// A short message packed as status | data1 << 8 | data2 << 16.
using MidiPacked = std::uint32_t;

struct MidiAbsoluteEntry {
    std::uint32_t message = 0;  // the controller's last message
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0;
};

struct MidiQueueSnapshot {
    std::array<MidiPacked, kMidiQueueCapacity> notes{};
    std::array<MidiPacked, kMidiQueueCapacity> buttons{};
    std::array<MidiPacked, kMidiQueueCapacity> relatives{};
    std::array<MidiAbsoluteEntry, kMidiControllerCount> absolutes{};
    int noteCount = 0;
    int buttonCount = 0;
    int relativeCount = 0;
    int absoluteCount = 0;
    std::uint64_t received = 0;
    bool noteOverflow = false;
    bool buttonOverflow = false;
    bool relativeOverflow = false;
};

struct MidiInputQueues {
    static constexpr std::uint8_t kNotSeen = 0xFF;

    MidiInputQueues();

    std::mutex mutex;
    MidiControllerKinds kinds{};
    std::array<std::uint8_t, kMidiControllerCount> buttonStates{};
    std::array<MidiPacked, kMidiQueueCapacity> notes{};
    std::array<MidiPacked, kMidiQueueCapacity> buttons{};
    std::array<MidiPacked, kMidiQueueCapacity> relatives{};
    std::array<MidiAbsoluteEntry, kMidiControllerCount> absolutes{};
    std::array<bool, kMidiControllerCount> pending{};
    std::array<std::uint16_t, kMidiControllerCount> pendingOrder{};
    int noteCount = 0;
    int buttonCount = 0;
    int relativeCount = 0;
    int pendingCount = 0;
    std::uint64_t received = 0;
    bool noteOverflow = false;
    bool buttonOverflow = false;
    bool relativeOverflow = false;
};

// Note Off, Note On and control change with data bytes up to 127; false for everything else.
bool isAcceptedMidiMessage(MidiPacked packed);
// Classifies and queues one message (input thread); other messages are dropped before the lock.
void queueMidiMessage(MidiInputQueues& queues, MidiPacked packed);
// Copies and resets the queues under one lock (GUI thread). Kinds, button states and the
// absolute entries' contents stay.
void takeQueuedMidi(MidiInputQueues& queues, MidiQueueSnapshot& snapshot);
// Installs a kind table; every button controller's next message passes again.
void installMidiControllerKinds(MidiInputQueues& queues, const MidiControllerKinds& kinds);

struct MidiMessage {
    QString type;  // "note", "cc" or empty for a message that is not accepted
    int channel = 0;
    int number = 0;
    int value = 0;
    bool pressed = false;  // Note On with a velocity above 0
    int rangeMinimum = -1;
    int rangeMaximum = -1;
};
MidiMessage decodeMidiMessage(MidiPacked packed);

