#pragma once

// A connected pair of TCP sockets on 127.0.0.1 for the sync tests: the client side (connected
// to a listening server) and the accepted side. Bounded waits; the caller checks isValid().

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace plovis::sync::test {

struct LoopbackSockets
{
    QTcpSocket* client = nullptr;    // connecting side, unparented
    QTcpSocket* accepted = nullptr;  // listening side, unparented

    bool isValid() const { return client && accepted; }

    static LoopbackSockets make()
    {
        LoopbackSockets pair;
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return pair;
        auto* client = new QTcpSocket;
        client->connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!server.waitForNewConnection(5000) || !client->waitForConnected(5000)) {
            delete client;
            return pair;
        }
        QTcpSocket* accepted = server.nextPendingConnection();
        accepted->setParent(nullptr);
        pair.client = client;
        pair.accepted = accepted;
        return pair;
    }
};

} // namespace plovis::sync::test
