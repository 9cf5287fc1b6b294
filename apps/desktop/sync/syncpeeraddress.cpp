#include "sync/syncpeeraddress.h"

namespace plovis::sync {

namespace {

bool isLoopbackAddress(const QHostAddress& address)
{
    if (address.isLoopback())
        return true;
    // A v4-mapped loopback address ("::ffff:127.0.0.1", as a dual-stack socket reports it).
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 && (v4 >> 24) == 127;
}

} // namespace

bool isSyncPeerAddress(const QHostAddress& sender, const QList<QHostAddress>& peerAddresses)
{
    if (sender.isNull())
        return false;
    const bool senderLoopback = isLoopbackAddress(sender);
    for (const QHostAddress& peer : peerAddresses) {
        if (sender.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
        if (senderLoopback && isLoopbackAddress(peer))
            return true;
    }
    return false;
}

} // namespace plovis::sync
