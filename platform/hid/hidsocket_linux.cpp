/*
 * Lists, opens and drives HID nodes by exchanging frames marked with a letter over Unix stream
 * sockets. Opening sends 'O' on a new control socket, takes the report lengths and a token from
 * the 'K' answer, then connects an input socket and sends it the token. Writes and features go out
 * on the control socket and wait for an 'A' with their sequence number, while reads wait on the
 * input socket. An eventfd in each connection ends a pending read or write. The vendor software
 * flag arrives with each enumeration and is kept for later questions.
 */
#include "platform/hid/hidsocket.h"

#include "platform/hid/hidsocketwire_p.h"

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

using namespace hidsocketwire;

namespace {

constexpr int kWriteTimeoutMs = 1000;
constexpr int kEnumerateTimeoutMs = 1000;
// 1 when fd is readable, 0 on time-out or when stopFd fired first (stopped set), -1 on error.
int waitReadable(int fd, int stopFd, int timeoutMs, bool& stopped)
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        // A negative stopFd leaves the second entry out, so the wait cannot be stopped.
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        // Stop wins when both are ready.
        if (stopFd >= 0 && fds[1].revents) {
            stopped = true;
            return 0;
        }
        // Error and hang-up flags also count as readable here; the receive that follows has to
        // find the failure.
        return 1;
    }
}

int connectTo(const QString& socketPath, QString& error)
{
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path holds 108 bytes on Linux, and the comparison keeps one for the closing zero, which
    // the zeroed address already contains: 107 bytes is the longest path.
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
        // Taken before close, which may change errno.
        error = systemErrorText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Owns its three descriptors. read uses only the input socket and may run beside a write, but
// write and sendFeature share the control socket and sequence_ without a lock, so they must not
// overlap. Once stopped, the eventfd stays signalled for good.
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
        // The wait has no time limit, so a result of 0 can only mean stop, and -1 leaves the errno
        // of poll for the text.
        if (waitReadable(inputFd_, stopFd_, -1, stopped) != 1)
            return stopped ? ReadStatus::Stopped : (error = systemErrorText(errno), ReadStatus::Failed);
        char type = 0;
        QByteArray payload;
        if (!receiveFrame(inputFd_, type, payload)) {
            error = QStringLiteral("panel server connection lost");
            return ReadStatus::Failed;
        }
        // 'R' carries a report and 'X' the server's error text; any other type is treated as a
        // lost connection.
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
        // The first byte of the answer is a WriteStatus number. Only Written and TimedOut are
        // taken over; an empty answer becomes -1 and, like any other number, ends as Failed.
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
        // The first byte tells success and the rest is the server's error text, so error is
        // overwritten on success as well.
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
        // With a timeoutMs of -1 this lies in the past, but it is then not consulted.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int waitMs = -1;
            if (timeoutMs >= 0) {
                // Computed anew for each round, so skipped answers use up the same time limit.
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
            // The order matters: after a failed wait nothing is received.
            if (ready < 0 || !receiveFrame(controlFd_, answerType, body) || answerType != 'A')
                return Answer::Failed;
            Reader reader(body);
            quint32 answered = 0;
            if (!reader.u32(answered))
                return Answer::Failed;
            // If write 7 timed out and request 8 is waiting, the late answer 7 arrives first, does
            // not match, and the loop waits on for 8. Without this test 8 would take the result of
            // 7, and each later request would be one answer behind.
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
        // Each step runs only if the one before succeeded. The wait bounds how long a silent
        // server can hold up an enumeration.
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
            // The count comes from the server and is not trusted: the first field that is missing
            // ends the loop, and the list is dropped whole rather than returned in part.
            if (!reader.u16(node.vendorId) || !reader.u16(node.productId) || !reader.u32(pathSize)
                || !reader.bytes(pathSize, path))
                return {};
            node.path = QString::fromUtf8(path);
            nodes.append(node);
        }
        // Set only after the whole list was read, so a failed enumeration keeps the previous
        // value.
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
        // The path comes last and without a length, so it runs to the end of the frame.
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
            // Any status byte other than CapabilitiesUnavailable, even a missing one, becomes
            // Failed.
            result.status = status == quint8(HidOpenResult::Status::CapabilitiesUnavailable)
                ? HidOpenResult::Status::CapabilitiesUnavailable
                : HidOpenResult::Status::Failed;
            result.error = QString::fromUtf8(reader.rest());
            return result;
        }
        HidReportLengths lengths;
        quint32 token = 0;
        // A 'K' frame holds three 16-bit lengths and the token, and counts only when complete.
        if (type != 'K' || !reader.u16(lengths.input) || !reader.u16(lengths.output) || !reader.u16(lengths.feature)
            || !reader.u32(token)) {
            ::close(controlFd);
            result.error = QStringLiteral("panel server connection lost");
            return result;
        }
        // The token tells the server which opened node this second socket belongs to.
        const int inputFd = connectTo(socketPath_, result.error);
        QByteArray tokenBytes;
        putU32(tokenBytes, token);
        if (inputFd < 0 || !sendFrame(inputFd, 'I', tokenBytes)) {
            ::close(controlFd);
            if (inputFd >= 0)
                ::close(inputFd);
            // Still empty when the connection succeeded but the send failed; otherwise connectTo
            // has already given the reason.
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
        // The connection takes over all three descriptors; until here each failing path closes
        // those already open.
        result.connection = std::make_unique<SocketConnection>(controlFd, inputFd, stopFd, lengths);
        return result;
    }

    // Answers from the last complete enumeration, without asking the server; false before the
    // first.
    bool isVendorSoftwareRunning() override { return vendorSoftwareRunning_; }

private:
    QString socketPath_;
    // Atomic, so the question may come from another thread than the enumeration.
    std::atomic<bool> vendorSoftwareRunning_{false};
};

} // namespace

std::unique_ptr<HidTransport> createSocketHidTransport(const QString& socketPath)
{
    // Makes no connection yet, so this succeeds even when no server is listening.
    return std::make_unique<SocketTransport>(socketPath);
}

} // namespace plovis::platform
