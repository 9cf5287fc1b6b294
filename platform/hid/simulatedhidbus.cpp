#include "platform/hid/simulatedhidbus.h"

#include <cerrno>
#include <chrono>
#include <deque>

namespace plovis::platform {

struct SimulatedHidBus::Node
{
    SimulatedNodeSpec spec;
    bool plugged = true;
    QString openError;
    bool capabilitiesUnavailable = false;
    SimulatedWrites writes = SimulatedWrites::Deliver;
    bool held = false;
    int heldWriters = 0;
    int opens = 0;
    std::vector<Connection*> connections;
};

struct SimulatedHidBus::State
{
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<QString, std::shared_ptr<Node>> nodes; // plugged ones, by path
    bool vendorSoftwareRunning = false;
    int writeTimeoutMs = 1000;
};

class SimulatedHidBus::Connection final : public HidConnection
{
public:
    Connection(std::shared_ptr<State> state, std::shared_ptr<Node> node)
        : state_(std::move(state)), node_(std::move(node))
    {
    }
    ~Connection() override
    {
        std::lock_guard lock(state_->mutex);
        std::erase(node_->connections, this);
        state_->changed.notify_all();
    }

    HidReportLengths lengths() const override { return node_->spec.lengths; }

    ReadStatus read(QByteArray& report, QString& error) override
    {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return stopped_ || !node_->plugged || !inputs_.empty(); });
        if (stopped_)
            return ReadStatus::Stopped;
        if (!inputs_.empty()) {
            report = inputs_.front();
            inputs_.pop_front();
            return ReadStatus::Report;
        }
        error = QStringLiteral("device removed");
        return ReadStatus::Failed;
    }

    WriteStatus write(const QByteArray& report) override
    {
        std::shared_ptr<SimulatedHidNode> device;
        {
            std::unique_lock lock(state_->mutex);
            if (!waitWhileHeld(lock))
                return WriteStatus::Stopped;
            if (!node_->plugged || node_->writes == SimulatedWrites::Fail)
                return WriteStatus::Failed;
            if (node_->writes == SimulatedWrites::NoAnswer) {
                const bool stoppedInTime = state_->changed.wait_for(
                    lock, std::chrono::milliseconds(state_->writeTimeoutMs), [this] { return stopped_; });
                return stoppedInTime ? WriteStatus::Stopped : WriteStatus::TimedOut;
            }
            device = node_->spec.node;
        }
        if (device)
            device->outputReport(report);
        return WriteStatus::Written;
    }

    bool sendFeature(const QByteArray& report, QString& error) override
    {
        std::shared_ptr<SimulatedHidNode> device;
        {
            std::unique_lock lock(state_->mutex);
            // A feature report is not ended by stop (the reset at close follows it), only by a release.
            ++node_->heldWriters;
            state_->changed.notify_all();
            state_->changed.wait(lock, [this] { return !node_->held; });
            --node_->heldWriters;
            if (!node_->plugged) {
                error = QStringLiteral("device removed");
                return false;
            }
            device = node_->spec.node;
        }
        if (device)
            device->featureReport(report);
        return true;
    }

    void stop() override
    {
        std::lock_guard lock(state_->mutex);
        stopped_ = true;
        state_->changed.notify_all();
    }

    void push(const QByteArray& report) // under the state's mutex
    {
        inputs_.push_back(report);
    }

private:
    bool waitWhileHeld(std::unique_lock<std::mutex>& lock)
    {
        ++node_->heldWriters;
        state_->changed.notify_all();
        state_->changed.wait(lock, [this] { return stopped_ || !node_->held; });
        --node_->heldWriters;
        return !stopped_;
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<Node> node_;
    std::deque<QByteArray> inputs_;
    bool stopped_ = false;
};

SimulatedHidBus::SimulatedHidBus() : state_(std::make_shared<State>()) {}

SimulatedHidBus::~SimulatedHidBus() = default;

void SimulatedHidBus::plug(const SimulatedNodeSpec& spec)
{
    std::lock_guard lock(state_->mutex);
    auto node = std::make_shared<Node>();
    node->spec = spec;
    // Settings given before the plug stay with the path.
    if (auto it = state_->nodes.find(spec.path); it != state_->nodes.end()) {
        it->second->plugged = false;
        node->openError = it->second->openError;
        node->capabilitiesUnavailable = it->second->capabilitiesUnavailable;
    }
    state_->nodes[spec.path] = node;
    state_->changed.notify_all();
}

void SimulatedHidBus::unplug(const QString& path)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->nodes.find(path);
    if (it == state_->nodes.end())
        return;
    it->second->plugged = false;
    state_->nodes.erase(it);
    state_->changed.notify_all();
}

void SimulatedHidBus::setOpenError(const QString& path, const QString& error)
{
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->nodes.find(path); it != state_->nodes.end())
        it->second->openError = error;
}

void SimulatedHidBus::setCapabilitiesUnavailable(const QString& path, bool unavailable)
{
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->nodes.find(path); it != state_->nodes.end())
        it->second->capabilitiesUnavailable = unavailable;
}

void SimulatedHidBus::setWrites(const QString& path, SimulatedWrites writes)
{
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->nodes.find(path); it != state_->nodes.end())
        it->second->writes = writes;
    state_->changed.notify_all();
}

void SimulatedHidBus::holdWrites(const QString& path, bool hold)
{
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->nodes.find(path); it != state_->nodes.end())
        it->second->held = hold;
    state_->changed.notify_all();
}

void SimulatedHidBus::setVendorSoftwareRunning(bool running)
{
    std::lock_guard lock(state_->mutex);
    state_->vendorSoftwareRunning = running;
}

void SimulatedHidBus::setWriteTimeoutMs(int timeoutMs)
{
    std::lock_guard lock(state_->mutex);
    state_->writeTimeoutMs = timeoutMs;
}

void SimulatedHidBus::sendInput(const QString& path, const QByteArray& report)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->nodes.find(path);
    if (it == state_->nodes.end())
        return;
    for (Connection* connection : it->second->connections)
        connection->push(report);
    state_->changed.notify_all();
}

int SimulatedHidBus::openCount(const QString& path) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->nodes.find(path);
    return it == state_->nodes.end() ? 0 : it->second->opens;
}

int SimulatedHidBus::openConnections(const QString& path) const
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->nodes.find(path);
    return it == state_->nodes.end() ? 0 : int(it->second->connections.size());
}

bool SimulatedHidBus::waitForHeldWrite(const QString& path, int timeoutMs) const
{
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        auto it = state_->nodes.find(path);
        return it != state_->nodes.end() && it->second->heldWriters > 0;
    });
}

QList<HidNodeInfo> SimulatedHidBus::enumerate()
{
    std::lock_guard lock(state_->mutex);
    QList<HidNodeInfo> nodes;
    for (const auto& [path, node] : state_->nodes)
        nodes.append(HidNodeInfo{path, node->spec.vendorId, node->spec.productId});
    return nodes;
}

HidOpenResult SimulatedHidBus::open(const QString& path, quint16 vendorId, quint16 productId)
{
    std::lock_guard lock(state_->mutex);
    HidOpenResult result;
    auto it = state_->nodes.find(path);
    if (it == state_->nodes.end()) {
        result.error = systemErrorText(ENOENT);
        return result;
    }
    const std::shared_ptr<Node>& node = it->second;
    if (!node->openError.isEmpty()) {
        result.error = node->openError;
        return result;
    }
    if (node->spec.vendorId != vendorId || node->spec.productId != productId) {
        result.error = QStringLiteral("another device now has this node");
        return result;
    }
    if (node->capabilitiesUnavailable || node->spec.lengths.input == 0 || node->spec.lengths.output == 0) {
        result.status = HidOpenResult::Status::CapabilitiesUnavailable;
        return result;
    }
    auto connection = std::make_unique<Connection>(state_, node);
    node->connections.push_back(connection.get());
    ++node->opens;
    result.status = HidOpenResult::Status::Opened;
    result.connection = std::move(connection);
    return result;
}

bool SimulatedHidBus::isVendorSoftwareRunning()
{
    std::lock_guard lock(state_->mutex);
    return state_->vendorSoftwareRunning;
}

} // namespace plovis::platform
