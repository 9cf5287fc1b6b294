#include "platform/hid/hidsocketserver.h"

#include "platform/hid/hidsocketwire_p.h"

#include <QFile>

#include <cerrno>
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

using namespace hidsocketwire;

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
