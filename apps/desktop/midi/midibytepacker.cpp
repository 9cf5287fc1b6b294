#include "midi/midibytepacker.h"

namespace {

// Bytes that follow a status byte of a channel message; -1 for system messages.
int dataBytesOf(unsigned char status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        return -1;
    default:
        return 2;
    }
}

} // namespace

MidiPacked MidiBytePacker::push(unsigned char byte)
{
    if (byte >= 0xF8)
        return 0;  // real-time bytes may sit anywhere, even inside a message
    if (byte & 0x80) {
        // A system common or exclusive status ends the running status.
        m_status = byte < 0xF0 ? byte : 0;
        m_count = 0;
        return 0;
    }
    if (m_status == 0)
        return 0;
    m_data[m_count++] = byte;
    if (m_count < dataBytesOf(m_status))
        return 0;
    m_count = 0;
    return static_cast<MidiPacked>(m_status) | static_cast<MidiPacked>(m_data[0]) << 8
           | (dataBytesOf(m_status) == 2 ? static_cast<MidiPacked>(m_data[1]) << 16 : 0);
}
