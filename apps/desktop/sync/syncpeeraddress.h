#pragma once

// Whether a datagram or connection comes from the configured peer: the address is one of the
// peer's addresses (compared tolerantly, so "::ffff:192.0.2.7" matches "192.0.2.7"), or it and
// one of them are both loopback addresses (both machines on one computer). Re-entrant.

#include <QHostAddress>
#include <QList>

namespace plovis::sync {

bool isSyncPeerAddress(const QHostAddress& sender, const QList<QHostAddress>& peerAddresses);

} // namespace plovis::sync
