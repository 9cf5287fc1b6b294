/*
 * Sorts a Telnet stream byte by byte into data, option requests and bytes to drop; the state is
 * kept between calls, so a command may be split over two network reads.
 */
#include "switcher/telnetreceiver.h"

namespace plovis {

TelnetEvent TelnetReceiver::feed(quint8 b)
{
    constexpr quint8 kSb = 0xFA;
    constexpr quint8 kSe = 0xF0;
    switch (state) {
    case 0:
        if (b != kTelnetIac)
            return TelnetEvent::Data;
        state = 1;
        return TelnetEvent::None;
    case 1:
        if (b == kTelnetIac) {
            state = 0;
            return TelnetEvent::Data;
        }
        if (b == kTelnetWill || b == kTelnetWont || b == kTelnetDo || b == kTelnetDont) {
            verb = b;
            state = 2;
        } else {
            state = b == kSb ? 3 : 0; // NOP, GA and the like are dropped
        }
        return TelnetEvent::None;
    case 2:
        state = 0;
        return TelnetEvent::Option;
    case 3:
        if (b == kTelnetIac)
            state = 4;
        return TelnetEvent::None;
    default:
        // IAC SE ends the subnegotiation; any other pair, such as an escaped 0xFF, belongs to its
        // content.
        state = b == kSe ? 0 : 3;
        return TelnetEvent::None;
    }
}

} // namespace plovis
