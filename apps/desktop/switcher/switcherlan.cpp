#include "switcher/switcherlan.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace plovis {

bool isUsableSwitcherAddress(const QString& host)
{
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol && !address.isNull()
        && !address.isMulticast() && address != QHostAddress(QHostAddress::AnyIPv4)
        && address != QHostAddress(QHostAddress::Broadcast);
}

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
        state = b == kSe ? 0 : 3;
        return TelnetEvent::None;
    }
}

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

SwitcherWrite writeWithinUnsentLimit(QTcpSocket& socket, const QByteArray& bytes)
{
    if (socket.bytesToWrite() + bytes.size() > kSwitcherUnsentLimit)
        return SwitcherWrite::OverLimit;
    return socket.write(bytes) == bytes.size() ? SwitcherWrite::Written : SwitcherWrite::Short;
}

} // namespace plovis
