#pragma once

#include "midi/midiinputqueues.h"

#include <cstddef>

// Turns the byte stream of an input port into packed short messages: running status, real-time
// bytes between data bytes and exclusive messages are handled; a data byte without a status and
// a message cut short by a new status are dropped. One packer per stream; no allocation.
class MidiBytePacker {
public:
    template <typename Sink>
    void feed(const unsigned char* bytes, std::size_t size, Sink&& sink)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const MidiPacked packed = push(bytes[i]);
            if (packed != 0)
                sink(packed);
        }
    }
    // One byte; the packed message it completes, or 0.
    MidiPacked push(unsigned char byte);

private:
    unsigned char m_status = 0;  // running status; 0 while none (or inside an exclusive message)
    unsigned char m_data[2] = {0, 0};
    int m_count = 0;
};
