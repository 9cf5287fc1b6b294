#pragma once

// A TCP proxy on 127.0.0.1 for the link tests, on the test thread: forwards every connection
// to a target port and can split writes into single bytes, stall (hold what arrives, bounded),
// cut every connection mid-stream and flip one byte of the stream towards the target.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace plovis::sync::test {

class TcpProxy : public QObject
{
    Q_OBJECT

public:
    // Held while stalled, per direction; beyond it the connection is cut.
    static constexpr qsizetype kMaxHeldBytes = 32 * 1024 * 1024;
    static constexpr int kMaxConnections = 64;

    TcpProxy(quint16 listenPort, quint16 targetPort, QObject* parent = nullptr);
    bool isListening() const { return server.isListening(); }

    void setSplitWrites(bool split) { splitWrites = split; }
    // While stalled nothing is forwarded; released on unstall.
    void setStalled(bool stalled);
    // Aborts every connection in both directions.
    void cutAll();
    // Flips the byte at this offset of what is next forwarded towards the target.
    void corruptTowardsTarget(qsizetype offset) { corruptAt = offset; }
    int connectionCount() const { return accepted; }

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> target;
        QByteArray heldToTarget, heldToClient;
    };
    void onNewConnection();
    void forward(Link* link, bool towardsTarget);
    void write(QTcpSocket* to, const QByteArray& bytes);
    void drop(Link* link);

    QTcpServer server;
    quint16 targetPort;
    bool splitWrites = false;
    bool stalled = false;
    qsizetype corruptAt = -1;
    int accepted = 0;
    QList<Link*> links;
};

} // namespace plovis::sync::test
