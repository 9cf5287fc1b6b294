#pragma once

// Keeping the display and the system awake while the program runs. Linux backing: the desktop's
// org.freedesktop.ScreenSaver Inhibit service on the session bus (the cookie is kept and handed
// back with UnInhibit), plus a logind "sleep:idle" block inhibitor on the system bus where logind
// runs. GUI thread only. Tests install their own inhibitor with setDisplayAwakeInhibitorFactory,
// or run the real one against a fake ScreenSaver service on a private session bus.

#include <QString>

#include <memory>

namespace plovis::platform {

class DisplayAwakeInhibitor
{
public:
    // Gives a held inhibition back.
    virtual ~DisplayAwakeInhibitor() = default;

    // Asks for the display and the system to stay awake and the screen saver to stay off until
    // release. False with an error text when there is no bus, no service, or it refused.
    virtual bool inhibit(const QString& applicationName, const QString& reason, QString* error) = 0;

    // Gives the inhibition back; nothing when none is held.
    virtual void release() = 0;

    virtual bool isHeld() const = 0;
};

// The platform's inhibitor, or the one a test installed.
std::unique_ptr<DisplayAwakeInhibitor> createDisplayAwakeInhibitor();

// Replaces createDisplayAwakeInhibitor process-wide (tests); nullptr restores the real one.
using DisplayAwakeInhibitorFactory = std::unique_ptr<DisplayAwakeInhibitor> (*)();
void setDisplayAwakeInhibitorFactory(DisplayAwakeInhibitorFactory factory);

} // namespace plovis::platform
