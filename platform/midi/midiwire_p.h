#pragma once

// Pieces shared by the MIDI backings: the completion descriptor, chunked hand-over of input
// bytes, and the frames of the simulator socket (4-byte big-endian length, then an opcode byte
// and its body).

#include "platform/midi/midiports.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <thread>

#include <sys/timerfd.h>
#include <unistd.h>

namespace plovis::platform::midiwire {

inline constexpr int InputChunk = 512;
inline constexpr int MaxFrame = 1 << 20;

// A timerfd: readable once armed time has passed, cleared by consume.
class CompletionTimer {
public:
    CompletionTimer() : m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~CompletionTimer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CompletionTimer(const CompletionTimer&) = delete;
    CompletionTimer& operator=(const CompletionTimer&) = delete;

    int descriptor() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void arm(int delayMs)
    {
        itimerspec spec{};
        // A zero value would disarm; one nanosecond means "now".
        spec.it_value.tv_sec = delayMs / 1000;
        spec.it_value.tv_nsec = delayMs > 0 ? (delayMs % 1000) * 1000000L : 1;
        timerfd_settime(m_fd, 0, &spec, nullptr);
    }
    void consume()
    {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const auto n = ::read(m_fd, &expirations, sizeof expirations);
    }

private:
    int m_fd;
};

// Starts the input thread; MidiThreadFailed when the system refuses one.
template <typename Body>
int startThread(std::thread& thread, Body body)
{
    try {
        thread = std::thread(std::move(body));
    } catch (...) {
        return MidiThreadFailed;
    }
    return MidiOk;
}

template <typename Handler>
void handInChunks(const QByteArray& bytes, const Handler& handler)
{
    for (qsizetype at = 0; at < bytes.size(); at += InputChunk)
        handler(bytes.mid(at, InputChunk));
}

inline QByteArray intBytes(int value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(value, bytes.data());
    return bytes;
}

inline int readInt(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<qint32>(bytes.constData() + at);
}

inline QByteArray frame(const QByteArray& payload)
{
    return intBytes(static_cast<int>(payload.size())) + payload;
}

// Takes one complete frame off the front of buffer; false when none is complete yet. A frame
// whose length is out of range comes back empty so that the caller drops the connection.
inline bool takeFrame(QByteArray& buffer, QByteArray* payload)
{
    if (buffer.size() < 4)
        return false;
    const int length = readInt(buffer, 0);
    if (length <= 0 || length > MaxFrame) {
        payload->clear();
        buffer.clear();
        return true;
    }
    if (buffer.size() < 4 + length)
        return false;
    *payload = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return true;
}

} // namespace plovis::platform::midiwire
