#include "platform/midi/simulatedmidiserver.h"

#include "platform/midi/midiwire_p.h"
#include "platform/midi/simulatedmidi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

namespace plovis::platform {

SimulatedMidiServer::SimulatedMidiServer(SimulatedMidi& midi, QObject* parent)
    : QObject(parent), m_midi(midi), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

SimulatedMidiServer::~SimulatedMidiServer()
{
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        const int token = socket->property("inputToken").toInt();
        if (token)
            m_midi.detachInput(token);
    }
}

bool SimulatedMidiServer::listen(const QString& socketPath, QString* error)
{
    QLocalServer::removeServer(socketPath);
    if (m_server->listen(socketPath))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void SimulatedMidiServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            const int token = socket->property("inputToken").toInt();
            if (token)
                m_midi.detachInput(token);
            socket->setProperty("inputToken", 0);
            const QVariant output = socket->property("outputIndex");
            if (output.isValid())
                m_midi.resetPort(output.toInt());
            socket->deleteLater();
        });
    }
}

void SimulatedMidiServer::readFrames(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    QByteArray frame;
    while (midiwire::takeFrame(buffer, &frame)) {
        if (frame.isEmpty() || frame.size() > midiwire::MaxFrame) {
            socket->abort();
            return;
        }
        handleFrame(socket, frame);
    }
    socket->setProperty("pending", buffer);
}

void SimulatedMidiServer::handleFrame(QLocalSocket* socket, const QByteArray& frame)
{
    const char op = frame.at(0);
    const QByteArray body = frame.mid(1);
    const auto index = [&] { return body.size() >= 4 ? midiwire::readInt(body, 0) : -1; };
    const QVariant output = socket->property("outputIndex");
    QByteArray reply;
    switch (op) {
    case 'L': {
        QJsonObject ports;
        ports[QStringLiteral("outputs")] = QJsonArray::fromStringList(m_midi.outputPortNames());
        ports[QStringLiteral("inputs")] = QJsonArray::fromStringList(m_midi.inputPortNames());
        reply = QJsonDocument(ports).toJson(QJsonDocument::Compact);
        break;
    }
    case 'o': {
        const int code = m_midi.openOutputPort(index());
        if (code == MidiOk)
            socket->setProperty("outputIndex", index());
        reply = midiwire::intBytes(code);
        break;
    }
    case 'i': {
        int token = 0;
        QPointer<QLocalSocket> target(socket);
        const int code = m_midi.attachInput(index(), [target, socket](const QByteArray& bytes) {
            // Runs on the injecting thread: hand the write to the socket's thread.
            QMetaObject::invokeMethod(socket, [target, bytes] {
                if (target)
                    target->write(midiwire::frame('d' + bytes));
            }, Qt::QueuedConnection);
        }, &token);
        socket->setProperty("inputToken", token);
        reply = midiwire::intBytes(code);
        break;
    }
    case 's':
        reply = midiwire::intBytes(output.isValid() && body.size() >= 4
                                       ? m_midi.sendShortTo(output.toInt(), static_cast<std::uint32_t>(midiwire::readInt(body, 0)))
                                       : MidiBadPort);
        break;
    case 'x': {
        int delayMs = -1;
        const int code = output.isValid() ? m_midi.sendExclusiveTo(output.toInt(), body, &delayMs) : MidiBadPort;
        reply = midiwire::intBytes(code) + midiwire::intBytes(delayMs);
        break;
    }
    case 'r':
        reply = midiwire::intBytes(output.isValid() ? m_midi.releaseFrom(output.toInt()) : MidiBadPort);
        break;
    case 'z':
        if (output.isValid())
            m_midi.resetPort(output.toInt());
        reply = midiwire::intBytes(MidiOk);
        break;
    default:
        socket->abort();
        return;
    }
    socket->write(midiwire::frame(QByteArray(1, op) + reply));
}

} // namespace plovis::platform
