#pragma once

#include <QObject>
#include <QString>

class QByteArray;
class QLocalServer;
class QLocalSocket;

namespace plovis::platform {

class SimulatedMidi;

// Serves a SimulatedMidi on a Unix socket to other processes; lives on the thread that created
// it, which must run an event loop. The ports' state stays in the SimulatedMidi.
class SimulatedMidiServer : public QObject {
public:
    SimulatedMidiServer(SimulatedMidi& midi, QObject* parent = nullptr);
    ~SimulatedMidiServer() override;
    bool listen(const QString& socketPath, QString* error);

private:
    void acceptConnections();
    void readFrames(QLocalSocket* socket);
    void handleFrame(QLocalSocket* socket, const QByteArray& frame);

    SimulatedMidi& m_midi;
    QLocalServer* m_server = nullptr;
};

} // namespace plovis::platform
