#pragma once

// A base port P for link tests whose P .. P+count-1 are free for TCP and UDP on all addresses
// at the moment of the probe (other helpers share the machine). 0 when none was found.
// P lies below the ports the kernel gives outgoing connections of its own choosing: a test that
// listens on P+3 seconds after the probe would otherwise fail now and then, when a connection of
// any test running beside it was handed that port meanwhile.

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>

#include <memory>
#include <utility>
#include <vector>

namespace plovis::sync::test {

// Where the bases are drawn from: [first, last).
inline std::pair<int, int> syncTestPortRange(int count)
{
    constexpr int kLowest = 10000;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        bool ok = false;
        const int ephemeralLow = bounds.isEmpty() ? 0 : bounds.first().toInt(&ok);
        if (ok && ephemeralLow - count > kLowest + 1000)
            return {kLowest, ephemeralLow - count};
    }
    return {20000, 60000};
}

inline quint16 freeSyncBasePort(int count = 3)
{
    const auto [first, last] = syncTestPortRange(count);
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint16 base = quint16(QRandomGenerator::global()->bounded(first, last));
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
