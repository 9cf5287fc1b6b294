#pragma once

// A base port P for link tests whose P .. P+count-1 are free for TCP and UDP on all addresses
// at the moment of the probe (other helpers share the machine). 0 when none was found.

#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace plovis::sync::test {

inline quint16 freeSyncBasePort(int count = 3)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 base = quint16(QRandomGenerator::global()->bounded(20000, 60000));
        std::vector<std::unique_ptr<QTcpServer>> tcp;
        std::vector<std::unique_ptr<QUdpSocket>> udp;
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            tcp.push_back(std::make_unique<QTcpServer>());
            udp.push_back(std::make_unique<QUdpSocket>());
            free = tcp.back()->listen(QHostAddress::Any, quint16(base + i))
                && udp.back()->bind(QHostAddress::Any, quint16(base + i));
        }
        if (free)
            return base;
    }
    return 0;
}

} // namespace plovis::sync::test
