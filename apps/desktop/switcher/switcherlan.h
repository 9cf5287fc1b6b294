#pragma once

// What the LAN switcher drivers share: the address rule, the unsent limit, and the Telnet layer
// (RFC 854) that their ports speak (telnetreceiver.h, telnetoptionanswers.h).

#include "switcher/telnetoptionanswers.h"
#include "switcher/telnetreceiver.h"

#include <QByteArray>
#include <QString>

class QTcpSocket;

namespace plovis {

// An IPv4 address to connect to: not null, multicast, 0.0.0.0 or 255.255.255.255; no host name.
bool isUsableSwitcherAddress(const QString& host);

// At most this many bytes may wait unsent on a switcher link: a peer that stops reading fails
// the link instead of growing the write buffer.
inline constexpr qint64 kSwitcherUnsentLimit = 4096;

enum class SwitcherWrite { Written, Short, OverLimit };

// Writes all bytes unless that would leave more than kSwitcherUnsentLimit unsent.
SwitcherWrite writeWithinUnsentLimit(QTcpSocket& socket, const QByteArray& bytes);

} // namespace plovis
