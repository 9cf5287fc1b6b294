#include "midi/mididevicediscovery.h"

#include <thread>

namespace plovis {

MidiDeviceDiscovery::MidiDeviceDiscovery(Enumerate enumerate, StartThread startThread)
    : m_state(std::make_shared<State>()), m_enumerate(std::move(enumerate)), m_startThread(std::move(startThread))
{
    if (!m_startThread) {
        m_startThread = [](std::function<void()> body) {
            try {
                std::thread(std::move(body)).detach();
            } catch (...) {
                return false;
            }
            return true;
        };
    }
}

void MidiDeviceDiscovery::start()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->running || m_state->result)
        return;
    m_state->running = true;
    // The worker owns copies, so it may outlive this object.
    auto worker = [state = m_state, enumerate = m_enumerate] {
        std::vector<MidiInputDevice> devices;
        try {
            devices = enumerate();
        } catch (...) {
            devices.clear();
        }
        std::lock_guard workerLock(state->mutex);
        state->result = std::move(devices);
        state->running = false;
    };
    // A thread that cannot start must not leave the discovery marked running for ever; the
    // next status check tries again.
    if (!m_startThread(std::move(worker)))
        m_state->running = false;
}

std::optional<std::vector<MidiInputDevice>> MidiDeviceDiscovery::takeResult()
{
    std::lock_guard lock(m_state->mutex);
    std::optional<std::vector<MidiInputDevice>> result = std::move(m_state->result);
    m_state->result.reset();
    return result;
}

bool MidiDeviceDiscovery::running() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->running;
}

} // namespace plovis
