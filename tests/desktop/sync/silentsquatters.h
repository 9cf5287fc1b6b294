#pragma once

// Silent TCP connections for the sync tests: connections to a port from 127.0.0.1 that never
// say anything, each opened again as soon as it closed after it was held (50 ms later when it
// was refused at once, which keeps the loop bounded). Test thread.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace plovis::sync::test {

class SilentSquatters : public QObject
{
public:
    SilentSquatters(quint16 portIn, int count)
        : port(portIn)
    {
        for (int i = 0; i < count; ++i)
            open();
    }
    int connected = 0;  // connections that were accepted

private:
    void open()
    {
        auto* socket = new QTcpSocket(this);
        openedAt[socket].start();
        connect(socket, &QAbstractSocket::connected, this, [this] { ++connected; });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { reopenAfter(socket); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { reopenAfter(socket); });
        socket->connectToHost(QHostAddress::LocalHost, port);
    }
    void reopenAfter(QTcpSocket* socket)
    {
        const bool wasHeld = openedAt.take(socket).elapsed() > 100;
        socket->disconnect(this);
        socket->deleteLater();
        QTimer::singleShot(wasHeld ? 0 : 50, this, [this] { open(); });
    }
    const quint16 port;
    QHash<QTcpSocket*, QElapsedTimer> openedAt;
};

} // namespace plovis::sync::test
