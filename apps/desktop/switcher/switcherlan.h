#pragma once

// What the LAN switcher drivers share: the address rule and the receive side of the Telnet layer
// (RFC 854) that their ports speak.

#include <QByteArray>
#include <QString>

#include <bitset>

class QTcpSocket;

namespace plovis {

// An IPv4 address to connect to: not null, multicast, 0.0.0.0 or 255.255.255.255; no host name.
bool isUsableSwitcherAddress(const QString& host);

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

// The answers to a peer's option requests, one per change of an option's state rather than one
// per request: a peer repeating WILL x or DO x gets nothing more, so it cannot make this side
// write in step with what it sends. Every option is refused except `accepted` (-1: none), which
// is agreed both ways and may be switched off and on again by the peer.
class TelnetOptionAnswers
{
public:
    explicit TelnetOptionAnswers(int accepted = -1) : accepted_(accepted) {}
    // The verb to send back with the option, 0 for no answer.
    quint8 answer(quint8 verb, quint8 option);
    bool remoteEnabled(quint8 option) const { return remoteOn_.test(option); }
    bool localEnabled(quint8 option) const { return localOn_.test(option); }
    void reset() { *this = TelnetOptionAnswers(accepted_); }

private:
    int accepted_ = -1;
    std::bitset<256> remoteOn_;
    std::bitset<256> localOn_;
    std::bitset<256> remoteRefused_;
    std::bitset<256> localRefused_;
};

// At most this many bytes may wait unsent on a switcher link: a peer that stops reading fails
// the link instead of growing the write buffer.
inline constexpr qint64 kSwitcherUnsentLimit = 4096;

enum class SwitcherWrite { Written, Short, OverLimit };

// Writes all bytes unless that would leave more than kSwitcherUnsentLimit unsent.
SwitcherWrite writeWithinUnsentLimit(QTcpSocket& socket, const QByteArray& bytes);

inline constexpr quint8 kTelnetIac = 0xFF;
inline constexpr quint8 kTelnetWill = 0xFB;
inline constexpr quint8 kTelnetWont = 0xFC;
inline constexpr quint8 kTelnetDo = 0xFD;
inline constexpr quint8 kTelnetDont = 0xFE;

} // namespace plovis
