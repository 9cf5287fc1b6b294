#include "platform/midi/simulatedmidi.h"

#include "platform/midi/midiwire_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plovis::platform {

namespace {

constexpr int ReplyTimeoutMs = 5000;

int connectSocket(const QString& path)
{
    const QByteArray native = path.toLocal8Bit();
    sockaddr_un address{};
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), native.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// Reads until one frame is complete; false on a closed socket, a bad frame or the time-out.
// stopFd (optional) ends the wait early.
bool readFrame(int fd, QByteArray& buffer, QByteArray* payload, int timeoutMs, int stopFd = -1)
{
    for (;;) {
        if (midiwire::takeFrame(buffer, payload))
            return !payload->isEmpty();
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (stopFd >= 0 && fds[1].revents))
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

class Connection {
public:
    explicit Connection(const QString& path) : m_fd(connectSocket(path)) {}
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return m_fd; }
    QByteArray& buffer() { return m_buffer; }

    // The reply body of one request, or an empty array when the server did not answer.
    QByteArray request(char op, const QByteArray& body)
    {
        if (m_fd < 0 || !writeAll(m_fd, midiwire::frame(QByteArray(1, op) + body)))
            return {};
        QByteArray reply;
        if (!readFrame(m_fd, m_buffer, &reply, ReplyTimeoutMs) || reply.at(0) != op)
            return {};
        return reply.mid(1);
    }
    int requestCode(char op, const QByteArray& body)
    {
        const QByteArray reply = request(op, body);
        return reply.size() >= 4 ? midiwire::readInt(reply, 0) : MidiFailed;
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

class ClientOutput final : public MidiOutput {
public:
    explicit ClientOutput(const QString& path) : m_connection(path) {}
    int open(int index) { return m_connection.requestCode('o', midiwire::intBytes(index)); }

    int sendShort(std::uint32_t packed) override
    {
        return m_connection.requestCode('s', midiwire::intBytes(static_cast<int>(packed)));
    }
    int sendExclusive(const QByteArray& message) override
    {
        const QByteArray reply = m_connection.request('x', message);
        if (reply.size() < 8)
            return MidiFailed;
        const int code = midiwire::readInt(reply, 0);
        const int delayMs = midiwire::readInt(reply, 4);
        if (code == MidiOk && delayMs >= 0)
            m_completion.arm(delayMs);
        return code;
    }
    int completionDescriptor() const override { return m_completion.descriptor(); }
    int releaseExclusive() override
    {
        m_completion.consume();
        const int code = m_connection.requestCode('r', {});
        if (code == MidiStillPlaying)
            m_completion.arm(0);
        return code;
    }
    void reset() override
    {
        m_connection.requestCode('z', {});
        m_completion.arm(0);
    }

private:
    Connection m_connection;
    midiwire::CompletionTimer m_completion;
};

class ClientInput final : public MidiInput {
public:
    ClientInput(const QString& path, MidiInputHandler handler)
        : m_connection(path), m_handler(std::move(handler)), m_stop(eventfd(0, EFD_CLOEXEC))
    {
    }
    ~ClientInput() override
    {
        if (m_stop >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(m_stop, &one, sizeof one);
        }
        if (m_thread.joinable())
            m_thread.join();
        if (m_stop >= 0)
            ::close(m_stop);
    }
    int open(int index)
    {
        const int code = m_connection.requestCode('i', midiwire::intBytes(index));
        if (code != MidiOk)
            return code;
        if (m_stop < 0)
            return MidiThreadFailed;
        return midiwire::startThread(m_thread, [this] { run(); });
    }
    bool linkLost() const override { return m_lost.load(); }

private:
    void run()
    {
        QByteArray payload;
        while (readFrame(m_connection.fd(), m_connection.buffer(), &payload, -1, m_stop)) {
            if (payload.at(0) == 'd')
                midiwire::handInChunks(payload.mid(1), m_handler);
        }
        if (stopRequested())
            return;
        // A closed socket or a frame beyond the limit: nothing more can arrive on this link, so
        // it is reported lost instead of looking open.
        m_lost.store(true);
        qWarning("MIDI simulator input lost: the connection closed or sent a frame beyond %d bytes.",
                 midiwire::MaxFrame);
    }
    bool stopRequested() const
    {
        pollfd stop{m_stop, POLLIN, 0};
        return ::poll(&stop, 1, 0) == 1;
    }

    Connection m_connection;
    MidiInputHandler m_handler;
    int m_stop;
    std::atomic<bool> m_lost{false};
    std::thread m_thread;
};

class ClientBackend final : public MidiBackend {
public:
    explicit ClientBackend(QString path) : m_path(std::move(path)) {}

    QStringList outputPortNames() override { return ports(QStringLiteral("outputs")); }
    QStringList inputPortNames() override { return ports(QStringLiteral("inputs")); }
    std::unique_ptr<MidiOutput> openOutput(int index, int* result) override
    {
        auto output = std::make_unique<ClientOutput>(m_path);
        const int code = output->completionDescriptor() < 0 ? MidiNoMemory : output->open(index);
        if (result)
            *result = code;
        return code == MidiOk ? std::move(output) : nullptr;
    }
    std::unique_ptr<MidiInput> openInput(int index, MidiInputHandler handler, int* result) override
    {
        auto input = std::make_unique<ClientInput>(m_path, std::move(handler));
        const int code = input->open(index);
        if (result)
            *result = code;
        return code == MidiOk ? std::move(input) : nullptr;
    }

private:
    QStringList ports(const QString& key)
    {
        Connection connection(m_path);
        const QJsonObject ports = QJsonDocument::fromJson(connection.request('L', {})).object();
        QStringList names;
        for (const QJsonValue& name : ports.value(key).toArray())
            names << name.toString();
        return names;
    }

    QString m_path;
};

} // namespace

std::unique_ptr<MidiBackend> createSimulatorClientBackend(const QString& socketPath)
{
    return std::make_unique<ClientBackend>(socketPath);
}

} // namespace plovis::platform
