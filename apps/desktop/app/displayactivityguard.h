#pragma once

// Keeps the display and the system awake for the whole run: created once on the GUI thread by
// start-up after the command line is parsed, destroyed in the teardown. It asks the desktop's
// inhibition service (platform/displayawake) and installs itself as the application's native
// event filter. On Linux there is no screen-saver system command to swallow, so the filter
// passes every event on.

#include <QAbstractNativeEventFilter>

#include <memory>

class QCoreApplication;

namespace plovis::platform {
class DisplayAwakeInhibitor;
}

class DisplayActivityGuard : public QAbstractNativeEventFilter
{
public:
    // Requests wakefulness without waiting for the answer; a refusal (or no bus) writes the
    // warning "DISPLAY_ACTIVITY failed to request display/system wakefulness" when it arrives.
    // The filter is installed in both cases.
    explicit DisplayActivityGuard(QCoreApplication* application);
    // Removes the filter and gives a held inhibition back; never waits for the bus.
    ~DisplayActivityGuard() override;

    DisplayActivityGuard(const DisplayActivityGuard&) = delete;
    DisplayActivityGuard& operator=(const DisplayActivityGuard&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QCoreApplication* m_application = nullptr;
    std::unique_ptr<plovis::platform::DisplayAwakeInhibitor> m_inhibitor;
};
