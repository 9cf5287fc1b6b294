#pragma once

// The HID implementation of the Stream Deck backend and devices over the platform's HID
// transport (hidraw; a simulated bus in tests, or one served over a Unix socket when
// ORVANE_HID_SOCKET names it). One enumeration thread per running backend (a pass every 2 s);
// per opened device a reader thread (it opens the node, then reads) and a writer thread (reset
// and blank report first, then the pending brightness, key images in ascending key order and
// the display image, one batch at a time). Reports are fitted to the lengths the device itself
// declares. Backend and devices are created, used and destroyed on the GUI thread.

#include "streamdeck/streamdeckdevice.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace plovis::platform {
class HidTransport;
}

namespace plovis::streamDeck {

// The enumeration thread's clock: the time now and the wait for the next pass (a test drives
// both by hand).
class EnumerationClock
{
public:
    virtual ~EnumerationClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    // Waits on `wake` until `stop()` is true or `deadline`; returns stop().
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop) = 0;
};

// The backend on hidraw, or on the socket named by ORVANE_HID_SOCKET when that is set.
std::unique_ptr<Backend> createHidBackend();
// The backend on any transport; the transport must stay until the backend and its devices are gone.
std::unique_ptr<Backend> createHidBackend(std::shared_ptr<platform::HidTransport> transport,
                                          std::shared_ptr<EnumerationClock> clock = {});

// One discovery pass: every node of vendor 0x0FD9 whose product is in the model table.
QList<DeviceInfo> enumerateStreamDeckDevices(platform::HidTransport& transport);
// Whether the panels' own desktop software runs on this machine.
bool isElgatoSoftwareRunning();

// Test seam: the next device thread start fails as if the system refused it.
void failNextDeviceThreadStartForTests();

} // namespace plovis::streamDeck
