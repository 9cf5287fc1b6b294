#include "platform/hid/hidsocket.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plovis::platform {

namespace {

constexpr int kWriteTimeoutMs = 1000;
constexpr int kEnumerateTimeoutMs = 1000;
constexpr quint32 kMaxFrameBytes = 1 << 20;

// Frames: 4-byte little-endian length of what follows, a type byte, the payload.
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

// 1 when fd is readable, 0 on time-out or when stopFd fired first (stopped set), -1 on error.
int waitReadable(int fd, int stopFd, int timeoutMs, bool& stopped)
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        if (stopFd >= 0 && fds[1].revents) {
            stopped = true;
            return 0;
        }
        return 1;
    }
}

int connectTo(const QString& socketPath, QString& error)
{
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address.sun_path)) {
        error = systemErrorText(ENAMETOOLONG);
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = systemErrorText(errno);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        error = systemErrorText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

class SocketConnection final : public HidConnection
{
public:
    SocketConnection(int controlFd, int inputFd, int stopFd, HidReportLengths lengths)
        : controlFd_(controlFd), inputFd_(inputFd), stopFd_(stopFd), lengths_(lengths)
    {
    }
    ~SocketConnection() override
    {
        ::close(controlFd_);
        ::close(inputFd_);
        ::close(stopFd_);
    }

    HidReportLengths lengths() const override { return lengths_; }

    ReadStatus read(QByteArray& report, QString& error) override
    {
        bool stopped = false;
        if (waitReadable(inputFd_, stopFd_, -1, stopped) != 1)
            return stopped ? ReadStatus::Stopped : (error = systemErrorText(errno), ReadStatus::Failed);
        char type = 0;
        QByteArray payload;
        if (!receiveFrame(inputFd_, type, payload)) {
            error = QStringLiteral("panel server connection lost");
            return ReadStatus::Failed;
        }
        if (type == 'R') {
            report = payload;
            return ReadStatus::Report;
        }
        error = type == 'X' ? QString::fromUtf8(payload) : QStringLiteral("panel server connection lost");
        return ReadStatus::Failed;
    }

    WriteStatus write(const QByteArray& report) override
    {
        QByteArray answer;
        switch (request('W', report, kWriteTimeoutMs, answer)) {
        case Answer::Stopped: return WriteStatus::Stopped;
        case Answer::TimedOut: return WriteStatus::TimedOut;
        case Answer::Failed: return WriteStatus::Failed;
        case Answer::Received: break;
        }
        const int status = answer.isEmpty() ? -1 : int(quint8(answer.at(0)));
        if (status == int(WriteStatus::Written) || status == int(WriteStatus::TimedOut))
            return WriteStatus(status);
        return WriteStatus::Failed;
    }

    bool sendFeature(const QByteArray& report, QString& error) override
    {
        QByteArray answer;
        // Like a kernel feature call, not ended by stop: the reset at close comes after it.
        if (request('S', report, -1, answer, false) != Answer::Received || answer.isEmpty()) {
            error = QStringLiteral("panel server connection lost");
            return false;
        }
        error = QString::fromUtf8(answer.mid(1));
        return answer.at(0) != 0;
    }

    void stop() override
    {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    }

private:
    enum class Answer { Received, Stopped, TimedOut, Failed };

    // Requests carry a sequence number, so the late answer of a write that timed out is skipped.
    Answer request(char type, const QByteArray& data, int timeoutMs, QByteArray& answer, bool stoppable = true)
    {
        const quint32 sequence = ++sequence_;
        QByteArray payload;
        putU32(payload, sequence);
        payload.append(data);
        if (!sendFrame(controlFd_, type, payload))
            return Answer::Failed;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int waitMs = -1;
            if (timeoutMs >= 0) {
                waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
                if (waitMs <= 0)
                    return Answer::TimedOut;
            }
            bool stopped = false;
            const int ready = waitReadable(controlFd_, stoppable ? stopFd_ : -1, waitMs, stopped);
            if (stopped)
                return Answer::Stopped;
            if (ready == 0)
                return Answer::TimedOut;
            char answerType = 0;
            QByteArray body;
            if (ready < 0 || !receiveFrame(controlFd_, answerType, body) || answerType != 'A')
                return Answer::Failed;
            Reader reader(body);
            quint32 answered = 0;
            if (!reader.u32(answered))
                return Answer::Failed;
            if (answered == sequence) {
                answer = reader.rest();
                return Answer::Received;
            }
        }
    }

    int controlFd_;
    int inputFd_;
    int stopFd_;
    HidReportLengths lengths_;
    quint32 sequence_ = 0;
};

class SocketTransport final : public HidTransport
{
public:
    explicit SocketTransport(QString socketPath) : socketPath_(std::move(socketPath)) {}

    QList<HidNodeInfo> enumerate() override
    {
        QList<HidNodeInfo> nodes;
        QString error;
        const int fd = connectTo(socketPath_, error);
        if (fd < 0)
            return nodes;
        char type = 0;
        QByteArray payload;
        bool stopped = false;
        const bool answered = sendFrame(fd, 'E', {}) && waitReadable(fd, -1, kEnumerateTimeoutMs, stopped) == 1
            && receiveFrame(fd, type, payload) && type == 'L';
        ::close(fd);
        if (!answered)
            return nodes;
        Reader reader(payload);
        quint8 running = 0;
        quint32 count = 0;
        if (!reader.u8(running) || !reader.u32(count))
            return nodes;
        for (quint32 i = 0; i < count; ++i) {
            HidNodeInfo node;
            quint32 pathSize = 0;
            QByteArray path;
            if (!reader.u16(node.vendorId) || !reader.u16(node.productId) || !reader.u32(pathSize)
                || !reader.bytes(pathSize, path))
                return {};
            node.path = QString::fromUtf8(path);
            nodes.append(node);
        }
        vendorSoftwareRunning_ = running != 0;
        return nodes;
    }

    HidOpenResult open(const QString& path, quint16 vendorId, quint16 productId) override
    {
        HidOpenResult result;
        const int controlFd = connectTo(socketPath_, result.error);
        if (controlFd < 0)
            return result;
        QByteArray request;
        putU16(request, vendorId);
        putU16(request, productId);
        request.append(path.toUtf8());
        char type = 0;
        QByteArray payload;
        if (!sendFrame(controlFd, 'O', request) || !receiveFrame(controlFd, type, payload)) {
            ::close(controlFd);
            result.error = QStringLiteral("panel server connection lost");
            return result;
        }
        Reader reader(payload);
        if (type == 'F') {
            ::close(controlFd);
            quint8 status = 0;
            reader.u8(status);
            result.status = status == quint8(HidOpenResult::Status::CapabilitiesUnavailable)
                ? HidOpenResult::Status::CapabilitiesUnavailable
                : HidOpenResult::Status::Failed;
            result.error = QString::fromUtf8(reader.rest());
            return result;
        }
        HidReportLengths lengths;
        quint32 token = 0;
        if (type != 'K' || !reader.u16(lengths.input) || !reader.u16(lengths.output) || !reader.u16(lengths.feature)
            || !reader.u32(token)) {
            ::close(controlFd);
            result.error = QStringLiteral("panel server connection lost");
            return result;
        }
        const int inputFd = connectTo(socketPath_, result.error);
        QByteArray tokenBytes;
        putU32(tokenBytes, token);
        if (inputFd < 0 || !sendFrame(inputFd, 'I', tokenBytes)) {
            ::close(controlFd);
            if (inputFd >= 0)
                ::close(inputFd);
            if (result.error.isEmpty())
                result.error = QStringLiteral("panel server connection lost");
            return result;
        }
        const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0) {
            result.error = systemErrorText(errno);
            ::close(controlFd);
            ::close(inputFd);
            return result;
        }
        result.status = HidOpenResult::Status::Opened;
        result.connection = std::make_unique<SocketConnection>(controlFd, inputFd, stopFd, lengths);
        return result;
    }

    bool isVendorSoftwareRunning() override { return vendorSoftwareRunning_; }

private:
    QString socketPath_;
    std::atomic<bool> vendorSoftwareRunning_{false};
};

} // namespace

std::unique_ptr<HidTransport> createSocketHidTransport(const QString& socketPath)
{
    return std::make_unique<SocketTransport>(socketPath);
}

struct HidSocketServer::Impl
{
    HidTransport& transport;
    std::mutex mutex;
    int listenFd = -1;
    bool stopping = false;
    std::thread acceptThread;
    std::vector<std::thread> threads;
    std::vector<int> clientFds;
    quint32 nextToken = 0;
    std::map<quint32, std::shared_ptr<HidConnection>> pending; // opened, input not yet attached
    std::vector<std::weak_ptr<HidConnection>> connections;

    explicit Impl(HidTransport& t) : transport(t) {}

    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            std::lock_guard lock(mutex);
            if (stopping) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            clientFds.push_back(fd);
            threads.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        char type = 0;
        QByteArray payload;
        if (receiveFrame(fd, type, payload)) {
            if (type == 'E')
                answerEnumeration(fd);
            else if (type == 'O')
                serveNode(fd, payload);
            else if (type == 'I')
                pumpInput(fd, payload);
        }
        // The descriptor stays open until stop(), so its number is never reused under a shutdown.
        ::shutdown(fd, SHUT_RDWR);
    }

    void answerEnumeration(int fd)
    {
        const QList<HidNodeInfo> nodes = transport.enumerate();
        QByteArray answer;
        answer.append(char(transport.isVendorSoftwareRunning() ? 1 : 0));
        putU32(answer, quint32(nodes.size()));
        for (const HidNodeInfo& node : nodes) {
            putU16(answer, node.vendorId);
            putU16(answer, node.productId);
            const QByteArray path = node.path.toUtf8();
            putU32(answer, quint32(path.size()));
            answer.append(path);
        }
        sendFrame(fd, 'L', answer);
    }

    void serveNode(int fd, const QByteArray& request)
    {
        Reader reader(request);
        quint16 vendorId = 0;
        quint16 productId = 0;
        if (!reader.u16(vendorId) || !reader.u16(productId))
            return;
        HidOpenResult opened = transport.open(QString::fromUtf8(reader.rest()), vendorId, productId);
        if (opened.status != HidOpenResult::Status::Opened) {
            QByteArray answer;
            answer.append(char(opened.status));
            answer.append(opened.error.toUtf8());
            sendFrame(fd, 'F', answer);
            return;
        }
        std::shared_ptr<HidConnection> connection(std::move(opened.connection));
        quint32 token = 0;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            token = ++nextToken;
            pending[token] = connection;
            connections.push_back(connection);
        }
        const HidReportLengths lengths = connection->lengths();
        QByteArray answer;
        putU16(answer, lengths.input);
        putU16(answer, lengths.output);
        putU16(answer, lengths.feature);
        putU32(answer, token);
        if (sendFrame(fd, 'K', answer))
            answerRequests(fd, *connection);
        connection->stop();
        std::lock_guard lock(mutex);
        pending.erase(token);
    }

    void answerRequests(int fd, HidConnection& connection)
    {
        char type = 0;
        QByteArray payload;
        while (receiveFrame(fd, type, payload)) {
            Reader reader(payload);
            quint32 sequence = 0;
            if (!reader.u32(sequence))
                return;
            QByteArray answer;
            putU32(answer, sequence);
            if (type == 'W') {
                answer.append(char(connection.write(reader.rest())));
            } else if (type == 'S') {
                QString error;
                answer.append(char(connection.sendFeature(reader.rest(), error) ? 1 : 0));
                answer.append(error.toUtf8());
            } else {
                return;
            }
            if (!sendFrame(fd, 'A', answer))
                return;
        }
    }

    void pumpInput(int fd, const QByteArray& request)
    {
        Reader reader(request);
        quint32 token = 0;
        std::shared_ptr<HidConnection> connection;
        {
            std::lock_guard lock(mutex);
            if (!reader.u32(token) || !pending.count(token))
                return;
            connection = pending[token];
            pending.erase(token);
        }
        for (;;) {
            QByteArray report;
            QString error;
            const HidConnection::ReadStatus status = connection->read(report, error);
            if (status == HidConnection::ReadStatus::Report) {
                if (!sendFrame(fd, 'R', report))
                    break;
                continue;
            }
            if (status == HidConnection::ReadStatus::Failed)
                sendFrame(fd, 'X', error.toUtf8());
            break;
        }
        connection->stop();
    }
};

HidSocketServer::HidSocketServer(HidTransport& transport) : impl_(std::make_unique<Impl>(transport)) {}

HidSocketServer::~HidSocketServer()
{
    stop();
}

bool HidSocketServer::start(const QString& socketPath, QString* error)
{
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto fail = [&](int errorNumber) {
        if (error)
            *error = systemErrorText(errorNumber);
        return false;
    };
    if (impl_->listenFd >= 0)
        return fail(EBUSY);
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return fail(ENAMETOOLONG);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ::unlink(native.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(errno);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 16) < 0) {
        const int bindError = errno;
        ::close(fd);
        return fail(bindError);
    }
    impl_->listenFd = fd;
    impl_->stopping = false;
    try {
        impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
    } catch (const std::system_error& failure) {
        ::close(fd);
        impl_->listenFd = -1;
        return fail(failure.code().value());
    }
    return true;
}

void HidSocketServer::stop()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->listenFd < 0)
            return;
        impl_->stopping = true;
        ::shutdown(impl_->listenFd, SHUT_RDWR);
        for (int fd : impl_->clientFds)
            ::shutdown(fd, SHUT_RDWR);
        for (const auto& weak : impl_->connections) {
            if (auto connection = weak.lock())
                connection->stop();
        }
    }
    if (impl_->acceptThread.joinable())
        impl_->acceptThread.join();
    {
        std::lock_guard lock(impl_->mutex);
        threads.swap(impl_->threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    std::lock_guard lock(impl_->mutex);
    for (int fd : impl_->clientFds)
        ::close(fd);
    impl_->clientFds.clear();
    impl_->pending.clear();
    impl_->connections.clear();
    ::close(impl_->listenFd);
    impl_->listenFd = -1;
}

} // namespace plovis::platform
