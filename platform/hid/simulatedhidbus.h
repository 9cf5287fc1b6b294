#pragma once

// The test double of the HID transport: a bus of simulated nodes that tests plug and unplug,
// whose opens can be refused, whose writes can be held, refused or left to time out, and whose
// nodes see every report the program sends and produce input reports on demand. Every call may
// come from any thread; a node's callbacks run on the connection's writer thread.

#include "platform/hid/hidtransport.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plovis::platform {

// The device side of one simulated node.
class SimulatedHidNode
{
public:
    virtual ~SimulatedHidNode() = default;
    virtual void outputReport(const QByteArray& report) { (void)report; }
    virtual void featureReport(const QByteArray& report) { (void)report; }
};

struct SimulatedNodeSpec
{
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    HidReportLengths lengths;
    std::shared_ptr<SimulatedHidNode> node; // may be null: reports go nowhere
};

enum class SimulatedWrites {
    Deliver,  // every report reaches the node
    Fail,     // output writes fail at once (features still go through)
    NoAnswer, // output writes never complete and time out
};

class SimulatedHidBus final : public HidTransport
{
public:
    SimulatedHidBus();
    ~SimulatedHidBus() override;

    void plug(const SimulatedNodeSpec& spec);
    // Removes the node; its open connections fail their reads with "device removed".
    void unplug(const QString& path);
    // The text every later open of `path` fails with; empty opens again.
    void setOpenError(const QString& path, const QString& error);
    // Later opens of `path` find no usable report lengths.
    void setCapabilitiesUnavailable(const QString& path, bool unavailable);
    void setWrites(const QString& path, SimulatedWrites writes);
    // While held, every write of `path` waits until released or stopped (not counted against its
    // time-out), and every feature report until released.
    void holdWrites(const QString& path, bool hold);
    void setVendorSoftwareRunning(bool running);
    // How long a write that gets no answer waits before it times out; 1000 ms by default.
    void setWriteTimeoutMs(int timeoutMs);
    // An input report to every open connection of `path` (an empty one reads as 0 bytes).
    void sendInput(const QString& path, const QByteArray& report);

    // How many opens of `path` have succeeded, and how many of its connections are open.
    int openCount(const QString& path) const;
    int openConnections(const QString& path) const;
    // Waits until a writer of `path` is parked on the hold; false after `timeoutMs`.
    bool waitForHeldWrite(const QString& path, int timeoutMs) const;

    QList<HidNodeInfo> enumerate() override;
    HidOpenResult open(const QString& path, quint16 vendorId, quint16 productId) override;
    bool isVendorSoftwareRunning() override;

private:
    class Connection;
    struct Node;
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace plovis::platform
