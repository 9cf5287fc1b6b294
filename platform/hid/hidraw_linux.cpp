// hidraw: nodes from sysfs (no open needed to list them), reports through read and write on
// /dev/hidrawN, features through HIDIOCSFEATURE. An eventfd beside the node lets `stop` end a
// pending poll at once.

#include "platform/hid/hidreportdescriptor.h"
#include "platform/hid/hidtransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plovis::platform {

namespace {

// Time for one whole write, its retries included.
constexpr int kWriteTimeoutMs = 1000;

// "HID_ID=0003:00000FD9:0000006C" of a uevent file.
bool parseHidId(const QByteArray& uevent, quint16& vendorId, quint16& productId)
{
    // The example gives vendor 0x0FD9 and product 0x006C; the first field, the bus, is ignored.
    // Both outputs are set together or, on false, not at all.
    for (const QByteArray& line : uevent.split('\n')) {
        if (!line.startsWith("HID_ID="))
            continue;
        const QList<QByteArray> parts = line.mid(7).trimmed().split(':');
        if (parts.size() != 3)
            return false;
        bool vendorOk = false;
        bool productOk = false;
        const qulonglong vendor = parts[1].toULongLong(&vendorOk, 16);
        const qulonglong product = parts[2].toULongLong(&productOk, 16);
        if (!vendorOk || !productOk || vendor > 0xFFFF || product > 0xFFFF)
            return false;
        vendorId = quint16(vendor);
        productId = quint16(product);
        return true;
    }
    return false;
}

// Owns both descriptors and closes them, so no read or write may still be running at destruction.
// Nothing reads the eventfd back, so a stop is final: each later read returns Stopped, while a
// write still goes through if the node takes it without waiting.
class HidrawConnection final : public HidConnection
{
public:
    HidrawConnection(int fd, int stopFd, HidReportLengths lengths)
        : fd_(fd), stopFd_(stopFd), lengths_(lengths)
    {
    }
    ~HidrawConnection() override
    {
        ::close(fd_);
        ::close(stopFd_);
    }

    HidReportLengths lengths() const override { return lengths_; }

    ReadStatus read(QByteArray& report, QString& error) override
    {
        // At least one byte, because a zero-length read would return 0 and look like an empty
        // report.
        QByteArray buffer(qMax<int>(lengths_.input, 1), '\0');
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                error = systemErrorText(errno);
                return ReadStatus::Failed;
            }
            // Stop is looked at before the node, so reports still queued at that moment are not
            // delivered.
            if (fds[1].revents)
                return ReadStatus::Stopped;
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                // A successful poll sets no errno, so the text is made from a code that fits the
                // flag: EBADF for an invalid descriptor, otherwise ENODEV, as after unplugging.
                error = systemErrorText(fds[0].revents & POLLNVAL ? EBADF : ENODEV);
                return ReadStatus::Failed;
            }
            const ssize_t n = ::read(fd_, buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                // The node is non-blocking, so a wake-up without a report ends here and goes back
                // to waiting.
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                error = systemErrorText(errno);
                return ReadStatus::Failed;
            }
            // Cut to what arrived, which may be shorter than the longest input report.
            report = buffer.left(int(n));
            return ReadStatus::Report;
        }
    }

    WriteStatus write(const QByteArray& report) override
    {
        // Fixed once, so that retries share one time limit, and on the steady clock, which a
        // change of the system time does not move.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
        for (;;) {
            const ssize_t n = ::write(fd_, report.constData(), size_t(report.size()));
            if (n == report.size())
                return WriteStatus::Written;
            // A short write cannot be continued: the node would take the remaining bytes as a
            // report of their own.
            if (n >= 0)
                return WriteStatus::Failed;
            if (errno == ETIMEDOUT)
                return WriteStatus::TimedOut;
            if (errno != EAGAIN && errno != EINTR)
                return WriteStatus::Failed;
            // If the first attempt and wait took 300 ms, 700 are left for the next. Less than a
            // millisecond rounds down to 0 and counts as timed out.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return WriteStatus::TimedOut;
            pollfd fds[2] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
            // A failed poll, for instance one interrupted by a signal, matches none of the tests
            // below and leads to another write attempt; the deadline still bounds the loop.
            const int ready = ::poll(fds, 2, int(left.count()));
            if (ready == 0)
                return WriteStatus::TimedOut;
            if (ready > 0 && fds[1].revents)
                return WriteStatus::Stopped;
            if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
                return WriteStatus::Failed;
        }
    }

    bool sendFeature(const QByteArray& report, QString& error) override
    {
        // The ioctl takes a writable buffer, and its request number carries the size, so the
        // report is copied first.
        QByteArray copy = report;
        if (::ioctl(fd_, HIDIOCSFEATURE(copy.size()), copy.data()) < 0) {
            error = systemErrorText(errno);
            return false;
        }
        return true;
    }

    void stop() override
    {
        // An eventfd accepts only writes of at least eight bytes, hence the 64-bit value.
        const quint64 one = 1;
        // A full counter still reads as signalled, so a failed write changes nothing.
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    }

private:
    int fd_;
    int stopFd_;
    HidReportLengths lengths_;
};

class HidrawTransport final : public HidTransport
{
public:
    HidrawTransport(QString sysfsRoot, QString procRoot)
        : sysfsRoot_(std::move(sysfsRoot)), procRoot_(std::move(procRoot))
    {
    }

    QList<HidNodeInfo> enumerate() override
    {
        QList<HidNodeInfo> nodes;
        const QDir classDir(sysfsRoot_ + QStringLiteral("/class/hidraw"));
        const QStringList names = classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
        for (const QString& name : names) {
            // A node whose uevent is unreadable or has no valid HID_ID is left out, and the others
            // are still listed.
            QFile uevent(classDir.filePath(name + QStringLiteral("/device/uevent")));
            if (!uevent.open(QIODevice::ReadOnly))
                continue;
            HidNodeInfo node;
            if (!parseHidId(uevent.read(64 * 1024), node.vendorId, node.productId))
                continue;
            node.path = QStringLiteral("/dev/") + name;
            nodes.append(node);
        }
        return nodes;
    }

    HidOpenResult open(const QString& path, quint16 vendorId, quint16 productId) override
    {
        HidOpenResult result;
        const QByteArray nativePath = QFile::encodeName(path);
        // O_NONBLOCK is what makes the connection's loops work: a blocking read or write would
        // wait in the kernel, where neither stop nor the deadline reaches it.
        const int fd = ::open(nativePath.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            result.error = systemErrorText(errno);
            return result;
        }
        // Closes the node on each early return below, until dismiss.
        auto closeFd = qScopeGuard([fd] { ::close(fd); });
        hidraw_devinfo info{};
        if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) {
            result.error = systemErrorText(errno);
            return result;
        }
        // Node numbers are reused, so hidrawN may be a different device by now. The kernel's
        // fields are signed 16-bit: 0x9000 arrives as -28672, and without the casts it would never
        // equal the expected id.
        if (quint16(info.vendor) != vendorId || quint16(info.product) != productId) {
            result.error = QStringLiteral("another device now has this node");
            return result;
        }
        int descriptorSize = 0;
        hidraw_report_descriptor descriptor{};
        std::optional<HidDescriptorLengths> parsed;
        if (::ioctl(fd, HIDIOCGRDESCSIZE, &descriptorSize) == 0 && descriptorSize > 0
            && descriptorSize <= HID_MAX_DESCRIPTOR_SIZE) {
            // The kernel reads this field to learn how many bytes to copy, so it must be set
            // before HIDIOCGRDESC.
            descriptor.size = quint32(descriptorSize);
            if (::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0)
                parsed = parseHidReportDescriptor(descriptor.value, descriptor.size);
        }
        // The bounds let the lengths be narrowed to quint16 below without loss. This outcome has
        // its own status, apart from a failed open, and carries no error text.
        if (!parsed || parsed->input > 0xFFFF || parsed->output > 0xFFFF || parsed->feature > 0xFFFF) {
            result.status = HidOpenResult::Status::CapabilitiesUnavailable;
            return result;
        }
        const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0) {
            result.error = systemErrorText(errno);
            return result;
        }
        // From here on the connection owns the node and closes it.
        closeFd.dismiss();
        result.status = HidOpenResult::Status::Opened;
        result.connection = std::make_unique<HidrawConnection>(
            fd, stopFd, HidReportLengths{quint16(parsed->input), quint16(parsed->output), quint16(parsed->feature)});
        return result;
    }

    bool isVendorSoftwareRunning() override
    {
        return isProcessRunning(procRoot_, QStringLiteral("StreamDeck.exe"));
    }

private:
    QString sysfsRoot_;
    QString procRoot_;
};

} // namespace

// Takes the number as an argument because later calls may overwrite errno. ENODEV gives "No such
// device (errno 19)" in an English locale.
QString systemErrorText(int errorNumber)
{
    return QStringLiteral("%1 (errno %2)").arg(QString::fromLocal8Bit(std::strerror(errorNumber))).arg(errorNumber);
}

bool isProcessRunning(const QString& procRoot, const QString& executableName)
{
    const QDir proc(procRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Only the directories named by a number are processes.
        entry.toUInt(&numeric);
        if (!numeric)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)
            && QString::fromLocal8Bit(comm.read(256)).trimmed().compare(executableName, Qt::CaseInsensitive) == 0)
            return true;
        // comm is cut at 15 characters, and a program run through a loader shows the loader.
        QFile cmdline(proc.filePath(entry + QStringLiteral("/cmdline")));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // Arguments are separated by zero bytes, and the first is the program. Kernel threads have
        // an empty cmdline and match nothing.
        const QByteArray first = cmdline.read(4096).split('\0').value(0);
        QString program = QString::fromLocal8Bit(first);
        // Cuts at the last separator of either kind, so "Z:\apps\tool.exe" gives "tool.exe". With
        // no separator both searches give -1, and mid(0) keeps the whole name.
        program = program.mid(qMax(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (program.compare(executableName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<HidTransport> createHidrawTransport(const QString& sysfsRoot, const QString& procRoot)
{
    return std::make_unique<HidrawTransport>(sysfsRoot, procRoot);
}

} // namespace plovis::platform
