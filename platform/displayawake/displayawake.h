#pragma once

// Keeping the display and the system awake while the program runs. Linux backing: the desktop's
// org.freedesktop.ScreenSaver Inhibit service on the session bus (the cookie is kept and handed
// back with UnInhibit), plus a logind "sleep:idle" block inhibitor on the system bus where logind
// runs, and the X server's own screen saver and DPMS timers suspended where DISPLAY names one.
// Every bus and X call runs on the inhibitor's own worker thread, so a hung bus never blocks the
// caller; no session bus is ever auto-launched. Created, used and destroyed on one thread (the
// GUI thread). Tests install their own inhibitor with setDisplayAwakeInhibitorFactory, or run the
// real one against a fake ScreenSaver service on a private session bus.

#include <QString>

#include <functional>
#include <memory>

namespace plovis::platform {

class DisplayAwakeInhibitor
{
public:
    // Called once per inhibit with the outcome: held, or not with an error text. It may run on
    // another thread, and may run before inhibit returns.
    using Outcome = std::function<void(bool held, const QString& error)>;

    // Gives a held inhibition back, without waiting for the bus.
    virtual ~DisplayAwakeInhibitor() = default;

    // Starts asking for the display and the system to stay awake and the screen saver to stay
    // off until release; returns at once. The outcome is held when the desktop's service or the
    // X server took the request, and not held (with both errors) when neither did.
    virtual void inhibit(const QString& applicationName, const QString& reason, Outcome outcome) = 0;

    // Gives the inhibition back (once the request has ended); returns at once.
    virtual void release() = 0;

    // True once the inhibition is held and until release.
    virtual bool isHeld() const = 0;
};

// The platform's inhibitor, or the one a test installed.
std::unique_ptr<DisplayAwakeInhibitor> createDisplayAwakeInhibitor();

// Replaces createDisplayAwakeInhibitor process-wide (tests); nullptr restores the real one.
using DisplayAwakeInhibitorFactory = std::unique_ptr<DisplayAwakeInhibitor> (*)();
void setDisplayAwakeInhibitorFactory(DisplayAwakeInhibitorFactory factory);

// The session bus address to use, from the values of DBUS_SESSION_BUS_ADDRESS and
// XDG_RUNTIME_DIR: the first when set (empty when it asks for auto-launch), else the user bus
// socket "<runtime dir>/bus" when it exists, else empty: no bus, and none is started.
QString sessionBusAddress(const QByteArray& sessionBusVariable, const QByteArray& runtimeDirectory);

} // namespace plovis::platform
