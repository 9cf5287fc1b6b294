#pragma once

#include "switcher/telnetreceiver.h"

#include <bitset>

namespace plovis {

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

} // namespace plovis
