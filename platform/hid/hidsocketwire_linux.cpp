#include "platform/hid/hidsocketwire_p.h"

#include <cerrno>

#include <sys/socket.h>

namespace plovis::platform::hidsocketwire {

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void putU16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void putU32(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}


bool sendFrame(int fd, char type, const QByteArray& payload)
{
    QByteArray frame;
    putU32(frame, quint32(payload.size() + 1));
    frame.append(type);
    frame.append(payload);
    return writeAll(fd, frame.constData(), size_t(frame.size()));
}

bool receiveFrame(int fd, char& type, QByteArray& payload)
{
    uchar header[4];
    if (!readAll(fd, reinterpret_cast<char*>(header), 4))
        return false;
    const quint32 length = quint32(header[0]) | quint32(header[1]) << 8 | quint32(header[2]) << 16 | quint32(header[3]) << 24;
    if (length == 0 || length > kMaxFrameBytes)
        return false;
    QByteArray body(qsizetype(length), '\0');
    if (!readAll(fd, body.data(), length))
        return false;
    type = body.at(0);
    payload = body.mid(1);
    return true;
}

} // namespace plovis::platform::hidsocketwire
