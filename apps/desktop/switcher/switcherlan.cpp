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

SwitcherWrite writeWithinUnsentLimit(QTcpSocket& socket, const QByteArray& bytes)
{
    if (socket.bytesToWrite() + bytes.size() > kSwitcherUnsentLimit)
        return SwitcherWrite::OverLimit;
    return socket.write(bytes) == bytes.size() ? SwitcherWrite::Written : SwitcherWrite::Short;
}

} // namespace plovis
