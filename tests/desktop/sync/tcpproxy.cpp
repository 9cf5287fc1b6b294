#include "tcpproxy.h"

namespace plovis::sync::test {

TcpProxy::TcpProxy(quint16 listenPort, quint16 targetPortIn, QObject* parent)
    : QObject(parent)
    , targetPort(targetPortIn)
{
    server.listen(QHostAddress::LocalHost, listenPort);
    connect(&server, &QTcpServer::newConnection, this, &TcpProxy::onNewConnection);
}

void TcpProxy::onNewConnection()
{
    while (QTcpSocket* client = server.nextPendingConnection()) {
        if (links.size() >= kMaxConnections) {
            client->abort();
            client->deleteLater();
            continue;
        }
        ++accepted;
        auto* link = new Link;
        link->client = client;
        link->target = new QTcpSocket(this);
        client->setParent(this);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        link->target->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { forward(link, true); });
        connect(link->target, &QTcpSocket::readyRead, this, [this, link] { forward(link, false); });
        connect(link->target, &QTcpSocket::connected, this, [this, link] { forward(link, true); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { drop(link); });
        connect(link->target, &QTcpSocket::disconnected, this, [this, link] { drop(link); });
        connect(link->target, &QTcpSocket::errorOccurred, this, [this, link] { drop(link); });
        link->target->connectToHost(QHostAddress::LocalHost, targetPort);
    }
}

void TcpProxy::forward(Link* link, bool towardsTarget)
{
    if (!links.contains(link) || !link->client || !link->target)
        return;
    QTcpSocket* from = towardsTarget ? link->client.data() : link->target.data();
    QTcpSocket* to = towardsTarget ? link->target.data() : link->client.data();
    QByteArray& held = towardsTarget ? link->heldToTarget : link->heldToClient;
    held += from->readAll();
    if (held.size() > kMaxHeldBytes) {
        drop(link);
        return;
    }
    if (stalled || to->state() != QAbstractSocket::ConnectedState || held.isEmpty())
        return;
    QByteArray bytes;
    bytes.swap(held);
    if (towardsTarget && corruptAt >= 0 && corruptAt < bytes.size()) {
        bytes[corruptAt] = char(bytes[corruptAt] ^ 0x40);
        corruptAt = -1;
    } else if (towardsTarget && corruptAt >= 0) {
        corruptAt -= bytes.size();
    }
    write(to, bytes);
}

void TcpProxy::write(QTcpSocket* to, const QByteArray& bytes)
{
    if (!splitWrites) {
        to->write(bytes);
        return;
    }
    for (char byte : bytes) {
        to->write(&byte, 1);
        to->flush();
    }
}

void TcpProxy::setStalled(bool stall)
{
    stalled = stall;
    if (stalled)
        return;
    const QList<Link*> current = links;
    for (Link* link : current) {
        forward(link, true);
        forward(link, false);
    }
}

void TcpProxy::cutAll()
{
    const QList<Link*> current = links;
    for (Link* link : current)
        drop(link);
}

void TcpProxy::drop(Link* link)
{
    if (!links.removeOne(link))
        return;
    for (QTcpSocket* socket : {link->client.data(), link->target.data()}) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    delete link;
}

} // namespace plovis::sync::test
