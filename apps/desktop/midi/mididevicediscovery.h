#pragma once

// The MIDI input ports, found on a worker thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plovis {

struct MidiInputDevice {
    QString id;  // compact JSON [name, occurrence]: the text stored in "device"
    QString name;
    std::uint32_t deviceIndex = 0;  // valid for the listing that produced it
};

// One enumeration at a time on a detached worker; the result waits until it is taken. A worker
// may outlive the discovery object; its result then goes with the shared state.
class MidiDeviceDiscovery {
public:
    using Enumerate = std::function<std::vector<MidiInputDevice>()>;
    // The thread starter; false when no thread could be started (tests replace it).
    using StartThread = std::function<bool(std::function<void()>)>;

    explicit MidiDeviceDiscovery(Enumerate enumerate, StartThread startThread = {});
    // Starts a worker unless one runs or a result waits.
    void start();
    std::optional<std::vector<MidiInputDevice>> takeResult();
    bool running() const;

private:
    struct State {
        mutable std::mutex mutex;
        bool running = false;
        std::optional<std::vector<MidiInputDevice>> result;
    };
    std::shared_ptr<State> m_state;
    Enumerate m_enumerate;
    StartThread m_startThread;
};

} // namespace plovis
