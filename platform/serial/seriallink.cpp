#include "platform/serial/seriallink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace plovis::platform {

namespace {

constexpr qint64 kReadBufferLimit = 4096;
constexpr qint64 kMapFileLimit = 64 * 1024;

int currentErrno()
{
    return errno;
}

} // namespace

SerialLink::SerialLink() = default;

SerialLink::~SerialLink()
{
    close();
}

SerialLink::OpenResult SerialLink::open(const QString& devicePath, qint32 baudRate, int* errorCode)
{
    close();
    *errorCode = 0;
    if (devicePath.isEmpty()) {
        *errorCode = ENOENT;
        return OpenResult::OpenFailed;
    }
    port = std::make_unique<QSerialPort>();
    port->setPortName(devicePath);
    port->setReadBufferSize(kReadBufferLimit);
    // Qt reports a failed system call by emitting errorOccurred right after it, so errno is
    // still the call's own there, except for a read that met end of file (the other side hung
    // up), which sets none: a probe read tells that case apart. A time-out is no system error.
    QObject::connect(port.get(), &QSerialPort::errorOccurred, port.get(), [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || failed)
            return;
        failure = currentErrno();
        if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && port->isOpen()) {
            char probe = 0;
            const ssize_t n = ::read(int(port->handle()), &probe, 1);
            if (n == 0)
                failure = EIO;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                failure = errno;
        }
        if (failure == 0)
            failure = EIO;
        failed = true;
    }, Qt::DirectConnection);
    failed = false;
    failure = 0;
    if (!port->open(QIODevice::ReadWrite)) {
        *errorCode = failure != 0 ? failure : EIO;
        close();
        return OpenResult::OpenFailed;
    }
    const bool configured = port->setBaudRate(baudRate) && port->setDataBits(QSerialPort::Data8)
        && port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop)
        && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured || !port->clear(QSerialPort::AllDirections)) {
        *errorCode = failure != 0 ? failure : EIO;
        close();
        return OpenResult::ConfigureFailed;
    }
    // DTR and RTS off; a pseudo-terminal has no modem lines, so that refusal is not a failure.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(int(port->handle()), TIOCMBIC, &lines);
    port->readAll();
    failed = false;
    failure = 0;
    return OpenResult::Opened;
}

bool SerialLink::isOpen() const
{
    return port && port->isOpen();
}

bool SerialLink::readAvailable(QByteArray& out, int maxBytes, int* errorCode)
{
    *errorCode = 0;
    if (!isOpen()) {
        *errorCode = EBADF;
        return false;
    }
    // Bytes that arrived before a failure are still handed over; the failure follows next time.
    if (port->bytesAvailable() > 0) {
        out.append(port->read(maxBytes));
        return true;
    }
    if (failed) {
        *errorCode = failure != 0 ? failure : EIO;
        return false;
    }
    return true;
}

bool SerialLink::writeAll(const QByteArray& bytes, int timeoutMs, int* errorCode)
{
    *errorCode = 0;
    if (!isOpen() || failed) {
        *errorCode = failed && failure != 0 ? failure : EBADF;
        return false;
    }
    if (port->write(bytes) != bytes.size()) {
        *errorCode = failure != 0 ? failure : EIO;
        return false;
    }
    while (port->bytesToWrite() > 0) {
        if (!port->waitForBytesWritten(timeoutMs)) {
            *errorCode = failed ? failure : ETIMEDOUT;
            port->clearError();
            // What is left must not leave later, after the caller gave up on it.
            port->clear(QSerialPort::Output);
            return false;
        }
    }
    return true;
}

void SerialLink::close()
{
    if (port) {
        QObject::disconnect(port.get(), nullptr, nullptr, nullptr);
        port->close();
        port.reset();
    }
    failed = false;
    failure = 0;
}

QString resolveSerialDevice(const QString& comName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return resolveSerialDevice(comName, QDir(folder).filePath(QStringLiteral("serial-ports.json")), QStringLiteral("/dev"));
}

QString resolveSerialDevice(const QString& comName, const QString& mapFile, const QString& deviceFolder)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*(/[A-Za-z0-9_][A-Za-z0-9_.-]*)*$"));
    const auto characterDevice = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
    };
    // A device path of this system ("/dev/ttyUSB0") is used as typed: a character device inside
    // the device folder, named without "..".
    const QString devicePrefix = QDir(deviceFolder).path() + QLatin1Char('/');
    if (comName.startsWith(devicePrefix)) {
        const QString target = comName.mid(devicePrefix.size());
        if (!safe.match(target).hasMatch() || target.contains(QStringLiteral("..")) || !characterDevice(comName))
            return {};
        return comName;
    }
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,3})$"));
    const QRegularExpressionMatch match = com.match(comName);
    if (!match.hasMatch())
        return {};
    QFile file(mapFile);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMapFileLimit)
            return {};
        const QJsonObject map = QJsonDocument::fromJson(file.read(kMapFileLimit)).object();
        const QJsonValue entry = map.value(comName);
        if (entry.isString()) {
            const QString target = entry.toString();
            if (!safe.match(target).hasMatch() || target.contains(QStringLiteral("..")))
                return {};
            const QString path = QDir(deviceFolder).filePath(target);
            return characterDevice(path) ? path : QString();
        }
        if (!entry.isUndefined())
            return {};
    }
    return QDir(deviceFolder).filePath(QStringLiteral("ttyS%1").arg(match.captured(1).toInt() - 1));
}

} // namespace plovis::platform
