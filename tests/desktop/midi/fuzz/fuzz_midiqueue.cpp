// libFuzzer target: the bytes as a kind table choice and a stream of packed messages queued
// between takes. Whatever the stream, every count stays within its array, an overflowing queue
// hands over nothing, and every handed-over message is one the queue accepts.

#include "midi/midiinputqueues.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "midi queue fuzz: %s\n", what);
    std::abort();
}

void check(const MidiQueueSnapshot& snapshot)
{
    if (snapshot.noteCount < 0 || snapshot.noteCount > kMidiQueueCapacity || snapshot.buttonCount < 0
        || snapshot.buttonCount > kMidiQueueCapacity || snapshot.relativeCount < 0
        || snapshot.relativeCount > kMidiQueueCapacity || snapshot.absoluteCount < 0
        || snapshot.absoluteCount > kMidiControllerCount)
        fail("a count outside its array");
    if ((snapshot.noteOverflow && snapshot.noteCount) || (snapshot.buttonOverflow && snapshot.buttonCount)
        || (snapshot.relativeOverflow && snapshot.relativeCount))
        fail("an overflowing queue handed messages over");
    for (int i = 0; i < snapshot.noteCount; ++i) {
        if (!isAcceptedMidiMessage(snapshot.notes[std::size_t(i)]))
            fail("a note that is not accepted");
    }
    for (int i = 0; i < snapshot.absoluteCount; ++i) {
        const MidiAbsoluteEntry& entry = snapshot.absolutes[std::size_t(i)];
        const std::uint32_t value = (entry.message >> 16) & 0xFF;
        if (!isAcceptedMidiMessage(entry.message) || entry.lowest > value || value > entry.highest)
            fail("an absolute entry outside its range");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto queues = std::make_unique<MidiInputQueues>();
    static auto snapshot = std::make_unique<MidiQueueSnapshot>();
    takeQueuedMidi(*queues, *snapshot);
    MidiControllerKinds kinds;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = MidiControllerKind(size ? data[i % size] % 3 : 0);
    installMidiControllerKinds(*queues, kinds);
    // Every fifth byte asks for a take; the rest are packed messages of four bytes.
    for (std::size_t at = 0; at + 4 <= size; at += 5) {
        MidiPacked packed;
        std::memcpy(&packed, data + at, 4);
        // Repeat a message to reach the queue limits with short inputs.
        const int repeat = at + 4 < size ? (data[at + 4] & 0x7F) * 12 : 1;
        for (int i = 0; i < repeat; ++i)
            queueMidiMessage(*queues, packed);
        if (at + 4 < size && (data[at + 4] & 0x80)) {
            takeQueuedMidi(*queues, *snapshot);
            check(*snapshot);
        }
    }
    takeQueuedMidi(*queues, *snapshot);
    check(*snapshot);
    return 0;
}
