#pragma once

// A loopback stand-in for the VR-50HD MK II LAN port: records every byte it receives with a time
// stamp, answers "VER;", "QPG;", "PGM:n;" and "FDE:x;" like the device unless told otherwise,
// and can send raw bytes (Telnet options, frames) at any time. Lives on the creating thread.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class Vr50FakePeer : public QObject
{
public:
    struct Chunk
    {
        qint64 atMs;
        QByteArray bytes;
    };

    explicit Vr50FakePeer(QObject* parent = nullptr) : QObject(parent)
    {
        clock.start();
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* next = server.nextPendingConnection()) {
                if (client)
                    client->deleteLater();
                client = next;
                ++connections;
                buffer.clear();
                connect(next, &QTcpSocket::readyRead, this, [this, next] { readFrom(next); });
                if (!greeting.isEmpty())
                    next->write(greeting);
            }
        });
    }

    quint16 port() const { return server.serverPort(); }

    QByteArray transcript() const
    {
        QByteArray all;
        for (const Chunk& c : received)
            all += c.bytes;
        return all;
    }
    QList<QByteArray> commands() const { return commandLog; }

    void send(const QByteArray& bytes)
    {
        if (client)
            client->write(bytes);
    }
    void dropClient()
    {
        if (client)
            client->abort();
    }
    // From now on nothing more is read: the driver's bytes pile up in the socket buffers.
    void stopReading()
    {
        reading = false;
        if (client)
            client->setReadBufferSize(1);
    }
    qint64 unsentBytes() const { return client ? client->bytesToWrite() : 0; }
    // The device switched its program input on its own (0-based).
    void setProgram(int index) { program = index; }

    QByteArray greeting;
    QByteArray version = "VR-50HDMK2,1.02";
    bool answerVersion = true;
    bool answerControls = true;
    // Return true to answer a command yourself.
    std::function<bool(const QByteArray& command)> hook;
    int connections = 0;
    int program = 0;
    QList<Chunk> received;

private:
    void readFrom(QTcpSocket* socket)
    {
        if (!reading)
            return;
        const QByteArray bytes = socket->readAll();
        if (socket != client)
            return;
        received.append({clock.elapsed(), bytes});
        buffer += bytes;
        for (;;) {
            const int stx = buffer.indexOf('\x02');
            if (stx < 0)
                break;
            const int end = buffer.indexOf(';', stx);
            if (end < 0)
                break;
            const QByteArray command = buffer.mid(stx + 1, end - stx);
            buffer.remove(0, end + 1);
            commandLog.append(command);
            answer(command);
        }
    }

    void answer(const QByteArray& command)
    {
        if (hook && hook(command))
            return;
        if (command == "VER;") {
            if (answerVersion)
                send("\x02VER:" + version + ";");
        } else if (command == "QPG;") {
            send("\x02QPG:" + QByteArray::number(program) + ";");
        } else if (command.startsWith("PGM:") && answerControls) {
            program = command.mid(4, 1).toInt();
            send("\x06");
        } else if (command.startsWith("FDE:") && answerControls) {
            send("\x06");
        }
    }

    QTcpServer server;
    QTcpSocket* client = nullptr;
    bool reading = true;
    QByteArray buffer;
    QList<QByteArray> commandLog;
    QElapsedTimer clock;
};
