#pragma once

// The receive side of the Telnet layer (RFC 854) that the LAN switcher ports speak.

#include <QtGlobal>

namespace plovis {

inline constexpr quint8 kTelnetIac = 0xFF;
inline constexpr quint8 kTelnetWill = 0xFB;
inline constexpr quint8 kTelnetWont = 0xFC;
inline constexpr quint8 kTelnetDo = 0xFD;
inline constexpr quint8 kTelnetDont = 0xFE;

enum class TelnetEvent { None, Data, Option };

// The Telnet receive state machine: 0 data, 1 after IAC, 2 after a verb, 3 in a subnegotiation,
// 4 IAC inside it. Data: the byte is data (IAC IAC gives one 0xFF). Option: `verb` holds WILL,
// WONT, DO or DONT and the byte is its option.
struct TelnetReceiver
{
    TelnetEvent feed(quint8 byte);

    qint32 state = 0;
    quint8 verb = 0;
};

} // namespace plovis
