#pragma once

// The seam under the Stream Deck device layer: find HID nodes, open one, and move whole reports
// in and out of it. Linux backing: hidraw (`createHidrawTransport`); test doubles: the simulated
// bus (`simulatedhidbus.h`) and the same bus served to another process over a Unix socket
// (`hidsocket.h`). A transport is used from several threads at once: `enumerate` and
// `isVendorSoftwareRunning` from the enumeration thread, the calls of one connection from that
// device's reader and writer threads.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace plovis::platform {

// One HID node as the system lists it, read without opening the node.
struct HidNodeInfo
{
    QString path; // the name `open` takes, and a panel's identity from one list to the next
    quint16 vendorId = 0;
    quint16 productId = 0;
};

// Report lengths the node declares, report id byte included; 0 for a kind it has none of.
struct HidReportLengths
{
    quint16 input = 0;
    quint16 output = 0;
    quint16 feature = 0;

    bool operator==(const HidReportLengths&) const = default;
};

// One opened node. `read` is called by one thread, `write` and `sendFeature` by another, `stop`
// from any thread; the object is destroyed after both threads have ended.
class HidConnection
{
public:
    enum class ReadStatus { Report, Stopped, Failed };
    enum class WriteStatus { Written, Failed, TimedOut, Stopped };

    virtual ~HidConnection() = default;

    virtual HidReportLengths lengths() const = 0;
    // Blocks until a report arrives (its bytes, report id first; possibly none), `stop` was
    // called, or the node failed (unplugged: `error` tells why).
    virtual ReadStatus read(QByteArray& report, QString& error) = 0;
    // One output report of exactly lengths().output bytes; gives up after 1000 ms, since a
    // kernel write cannot be cancelled.
    virtual WriteStatus write(const QByteArray& report) = 0;
    // One feature report of exactly lengths().feature bytes; false with `error` on failure.
    virtual bool sendFeature(const QByteArray& report, QString& error) = 0;
    // Ends a pending read or write at once and every later one; safe to repeat.
    virtual void stop() = 0;
};

struct HidOpenResult
{
    enum class Status { Opened, Failed, CapabilitiesUnavailable };
    Status status = Status::Failed;
    QString error; // the system's text when Failed
    std::unique_ptr<HidConnection> connection;
};

class HidTransport
{
public:
    virtual ~HidTransport() = default;
    virtual QList<HidNodeInfo> enumerate() = 0;
    // Opens `path` for reading and writing and checks that it is still the node listed with
    // `vendorId` and `productId` (node numbers are reused after an unplug).
    virtual HidOpenResult open(const QString& path, quint16 vendorId, quint16 productId) = 0;
    // Whether the panels' own desktop software runs (it would fight over the panels).
    virtual bool isVendorSoftwareRunning() = 0;
};

// "Permission denied (errno 13)".
QString systemErrorText(int errorNumber);

// hidraw under `sysfsRoot`/class/hidraw and /dev; the process check scans `procRoot`.
std::unique_ptr<HidTransport> createHidrawTransport(const QString& sysfsRoot = QStringLiteral("/sys"),
                                                    const QString& procRoot = QStringLiteral("/proc"));
// True when a process under `procRoot` is named "StreamDeck.exe" (either case): its comm, or the
// last path element of its first command-line word.
bool isProcessRunning(const QString& procRoot, const QString& executableName);

} // namespace plovis::platform
