#pragma once

// The secondary behind a TCP proxy (control and media) and a lossy UDP relay (both heartbeat
// directions) on 127.0.0.1, its base port three above the primary's, so that the proxy and the
// relay can take its ports:
//   primary  TCP P, P+1, UDP P        secondary UDP P+5
//   proxy    TCP P+3 -> P, P+4 -> P+1
//   relay    UDP P+3 -> P (secondary's heartbeats), UDP P+2 -> P+5 (primary's)

#include "lossyudprelay.h"
#include "syncports.h"
#include "tcpproxy.h"

#include <memory>

namespace plovis::sync::test {

struct ProxiedNetwork
{
    quint16 base = 0;
    std::unique_ptr<TcpProxy> controlProxy, mediaProxy;
    std::unique_ptr<LossyUdpRelay> relay;
    int toPrimary = -1, toSecondary = -1;

    // On the given base port, or on one with six free ports when it is 0.
    bool build(quint32 seed = 86, quint16 basePort = 0)
    {
        base = basePort ? basePort : freeSyncBasePort(6);
        if (!base)
            return false;
        controlProxy = std::make_unique<TcpProxy>(quint16(base + 3), base);
        mediaProxy = std::make_unique<TcpProxy>(quint16(base + 4), quint16(base + 1));
        relay = std::make_unique<LossyUdpRelay>(seed);
        toPrimary = relay->addLeg(base, quint16(base + 3));
        toSecondary = relay->addLeg(quint16(base + 5), quint16(base + 2));
        return controlProxy->isListening() && mediaProxy->isListening() && toPrimary >= 0 && toSecondary >= 0;
    }
    quint16 secondaryBase() const { return quint16(base + 3); }

    // Nothing passes either way, and every connection is cut, until restore.
    void cut()
    {
        relay->setBehaviour(toPrimary, RelayBehaviour{.dropRate = 1.0});
        relay->setBehaviour(toSecondary, RelayBehaviour{.dropRate = 1.0});
        for (TcpProxy* proxy : {controlProxy.get(), mediaProxy.get()}) {
            proxy->setStalled(true);
            proxy->cutAll();
        }
    }
    void restore()
    {
        relay->setBehaviour(toPrimary, RelayBehaviour{});
        relay->setBehaviour(toSecondary, RelayBehaviour{});
        controlProxy->setStalled(false);
        mediaProxy->setStalled(false);
    }
};

} // namespace plovis::sync::test
