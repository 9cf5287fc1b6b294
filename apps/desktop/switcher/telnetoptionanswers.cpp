/*
 * Keeps one "on" and one "refused" bit per option and direction, and answers when a bit changes.
 * With option 1 accepted, WILL 1 gives DO, a second WILL 1 gives 0, WONT 1 gives DONT, and the
 * next WILL 1 gives DO again.
 */
#include "switcher/telnetoptionanswers.h"

namespace plovis {

quint8 TelnetOptionAnswers::answer(quint8 verb, quint8 option)
{
    const bool agreed = int(option) == accepted_;
    switch (verb) {
    case kTelnetWill:
        if (agreed) {
            if (remoteOn_.test(option))
                return 0;
            remoteOn_.set(option);
            return kTelnetDo;
        }
        if (remoteRefused_.test(option))
            return 0;
        remoteRefused_.set(option);
        return kTelnetDont;
    case kTelnetDo:
        if (agreed) {
            if (localOn_.test(option))
                return 0;
            localOn_.set(option);
            return kTelnetWill;
        }
        if (localRefused_.test(option))
            return 0;
        localRefused_.set(option);
        return kTelnetWont;
    case kTelnetWont:
        // An option that was refused was never on, so WONT for it needs no answer.
        if (!remoteOn_.test(option))
            return 0;
        remoteOn_.reset(option);
        return kTelnetDont;
    case kTelnetDont:
        if (!localOn_.test(option))
            return 0;
        localOn_.reset(option);
        return kTelnetWont;
    default:
        return 0;
    }
}

} // namespace plovis
