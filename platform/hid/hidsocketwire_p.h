#pragma once

// The frames both ends of the HID socket speak: a 4-byte little-endian length of what follows, a
// type byte, the payload. Blocking calls on a connected socket; any thread.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

namespace plovis::platform::hidsocketwire {

inline constexpr quint32 kMaxFrameBytes = 1 << 20;

bool writeAll(int fd, const char* data, size_t size);
bool readAll(int fd, char* data, size_t size);
void putU16(QByteArray& out, quint16 value);
void putU32(QByteArray& out, quint32 value);
bool sendFrame(int fd, char type, const QByteArray& payload);
bool receiveFrame(int fd, char& type, QByteArray& payload);

// Reads little-endian fields from a payload; each read fails (false) once the payload is short.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : data_(data) {}
    bool u8(quint8& value) { return take(1, [&](const uchar* p) { value = p[0]; }); }
    bool u16(quint16& value) { return take(2, [&](const uchar* p) { value = quint16(p[0] | (p[1] << 8)); }); }
    bool u32(quint32& value)
    {
        return take(4, [&](const uchar* p) { value = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; });
    }
    bool bytes(quint32 size, QByteArray& value)
    {
        if (quint64(data_.size() - at_) < size)
            return false;
        value = data_.mid(at_, qsizetype(size));
        at_ += qsizetype(size);
        return true;
    }
    QByteArray rest() const { return data_.mid(at_); }

private:
    template<typename F>
    bool take(qsizetype n, F f)
    {
        if (data_.size() - at_ < n)
            return false;
        f(reinterpret_cast<const uchar*>(data_.constData() + at_));
        at_ += n;
        return true;
    }
    QByteArray data_;
    qsizetype at_ = 0;
};

} // namespace plovis::platform::hidsocketwire
