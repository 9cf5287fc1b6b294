#pragma once

// One serial port for a line protocol driven from an event loop: opened exclusively, 8N1 without
// flow control, DTR and RTS off, stale bytes discarded. Reads never wait and are bounded; writes
// are synchronous with a time limit. Lives in one thread.

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

namespace plovis::platform {

class SerialLink
{
public:
    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    enum class OpenResult { Opened, OpenFailed, ConfigureFailed };
    // On failure the system's errno is in *errorCode. Opening includes reading the line settings;
    // ConfigureFailed: the device opened but refused the line settings or the discard.
    OpenResult open(const QString& devicePath, qint32 baudRate, int* errorCode);
    bool isOpen() const;
    // Appends at most maxBytes that have arrived; false when the port failed (errno in *errorCode).
    bool readAvailable(QByteArray& out, int maxBytes, int* errorCode);
    // True only when every byte left within timeoutMs; a write given up is dropped whole.
    bool writeAll(const QByteArray& bytes, int timeoutMs, int* errorCode);
    void close();

private:
    std::unique_ptr<QSerialPort> port;
    int failure = 0;
    bool failed = false;
};

// "COMn" (through the map file, else ttyS(n-1)) or a device path of this system such as
// "/dev/ttyUSB0" (a character device in the device folder, used as typed) to the device path to
// open; empty when the name or its mapping is not usable.
QString resolveSerialDevice(const QString& comName);
// The same against a given map file and device folder (tests).
QString resolveSerialDevice(const QString& comName, const QString& mapFile, const QString& deviceFolder);

} // namespace plovis::platform
