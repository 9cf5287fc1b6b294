/*
 * Sorts packed messages by kind on the port's thread and hands them over in one batch to the
 * reader, with one mutex guarding both sides. Notes, buttons and relative steps keep their arrival
 * order in bounded queues, while an absolute controller keeps just its latest message and the
 * range it covered. The installed kinds decide where a controller goes.
 */
#include "midi/midiinputqueues.h"

#include <algorithm>

namespace {

// The status is the lowest byte: controller 7 at value 64 on the first channel is 0x4007B0.
constexpr std::uint32_t statusOf(MidiPacked packed) { return packed & 0xFF; }
constexpr std::uint32_t firstOf(MidiPacked packed) { return (packed >> 8) & 0xFF; }
constexpr std::uint32_t secondOf(MidiPacked packed) { return (packed >> 16) & 0xFF; }

} // namespace

MidiInputQueues::MidiInputQueues()
{
    kinds.fill(MidiControllerKind::Absolute);
    buttonStates.fill(kNotSeen);
}

// Accepts note off, note on and control change. The limit of 127 also keeps the controller index
// within 0 to 2047.
bool isAcceptedMidiMessage(MidiPacked packed)
{
    const std::uint32_t high = statusOf(packed) & 0xF0;
    return (packed >> 24) == 0 && (high == 0x80 || high == 0x90 || high == 0xB0) && firstOf(packed) <= 127
           && secondOf(packed) <= 127;
}

void queueMidiMessage(MidiInputQueues& queues, MidiPacked packed)
{
    if (!isAcceptedMidiMessage(packed))
        return;
    const std::uint32_t status = statusOf(packed);
    const std::uint32_t value = secondOf(packed);
    std::lock_guard lock(queues.mutex);
    ++queues.received;
    const auto append = [packed](auto& queue, int& count, bool& overflow) {
        // A full queue keeps its count and sets the flag; the next take then drops the whole
        // queue.
        if (count >= kMidiQueueCapacity) {
            overflow = true;
            return;
        }
        queue[static_cast<std::size_t>(count++)] = packed;
    };
    if ((status & 0xF0) != 0xB0) {
        append(queues.notes, queues.noteCount, queues.noteOverflow);
        return;
    }
    // Channel nibble 2 with controller 7 gives 2 * 128 + 7 = 263.
    const std::size_t index = (status & 0x0F) * 128 + firstOf(packed);
    switch (queues.kinds[index]) {
    case MidiControllerKind::Button: {
        const std::uint8_t state = value >= 64 ? 1 : 0;
        // Only crossings of 64 pass: 70, 90, 100, 20 queues 70 and 20.
        if (queues.buttonStates[index] == state)
            return;
        queues.buttonStates[index] = state;
        append(queues.buttons, queues.buttonCount, queues.buttonOverflow);
        return;
    }
    case MidiControllerKind::Relative:
        append(queues.relatives, queues.relativeCount, queues.relativeOverflow);
        return;
    case MidiControllerKind::Absolute:
    default: {
        MidiAbsoluteEntry& entry = queues.absolutes[index];
        // A controller enters the order once per take, so the count cannot exceed 2048.
        if (!queues.pending[index]) {
            queues.pending[index] = true;
            queues.pendingOrder[static_cast<std::size_t>(queues.pendingCount++)] = static_cast<std::uint16_t>(index);
            entry.lowest = entry.highest = value;
        } else {
            entry.lowest = std::min(entry.lowest, value);
            entry.highest = std::max(entry.highest, value);
        }
        entry.message = packed;
        return;
    }
    }
}

// Copies and empties under one lock, so no message is lost or taken twice in between. Entries
// beyond the counts are leftovers in a reused snapshot and must not be read.
void takeQueuedMidi(MidiInputQueues& queues, MidiQueueSnapshot& snapshot)
{
    std::lock_guard lock(queues.mutex);
    snapshot.noteCount = queues.noteOverflow ? 0 : queues.noteCount;
    snapshot.buttonCount = queues.buttonOverflow ? 0 : queues.buttonCount;
    snapshot.relativeCount = queues.relativeOverflow ? 0 : queues.relativeCount;
    std::copy_n(queues.notes.begin(), snapshot.noteCount, snapshot.notes.begin());
    std::copy_n(queues.buttons.begin(), snapshot.buttonCount, snapshot.buttons.begin());
    std::copy_n(queues.relatives.begin(), snapshot.relativeCount, snapshot.relatives.begin());
    snapshot.absoluteCount = queues.pendingCount;
    for (int i = 0; i < queues.pendingCount; ++i) {
        const std::size_t index = queues.pendingOrder[static_cast<std::size_t>(i)];
        snapshot.absolutes[static_cast<std::size_t>(i)] = queues.absolutes[index];
        queues.pending[index] = false;
    }
    snapshot.received = queues.received;
    snapshot.noteOverflow = queues.noteOverflow;
    snapshot.buttonOverflow = queues.buttonOverflow;
    snapshot.relativeOverflow = queues.relativeOverflow;
    queues.noteCount = queues.buttonCount = queues.relativeCount = queues.pendingCount = 0;
    queues.received = 0;
    queues.noteOverflow = queues.buttonOverflow = queues.relativeOverflow = false;
}

// Forgets the button states, so each button's next value passes even if unchanged. Messages
// already queued stay where they are.
void installMidiControllerKinds(MidiInputQueues& queues, const MidiControllerKinds& kinds)
{
    std::lock_guard lock(queues.mutex);
    queues.kinds = kinds;
    queues.buttonStates.fill(MidiInputQueues::kNotSeen);
}

MidiMessage decodeMidiMessage(MidiPacked packed)
{
    MidiMessage message;
    if (!isAcceptedMidiMessage(packed))
        return message;
    const std::uint32_t status = statusOf(packed);
    message.type = (status & 0xF0) == 0xB0 ? QStringLiteral("cc") : QStringLiteral("note");
    message.channel = static_cast<int>(status & 0x0F) + 1;
    message.number = static_cast<int>(firstOf(packed));
    message.value = static_cast<int>(secondOf(packed));
    // A note on with value 0 is a release: 0x003C90 gives note 60, not pressed. Controllers never
    // set this flag.
    message.pressed = (status & 0xF0) == 0x90 && message.value > 0;
    return message;
}
