#pragma once

// The Qt platform the program's windows run on. The outputs draw into native X11 windows
// (shared-memory images, the window manager's stacking), which Qt's Wayland platform does not
// give: in a Wayland session the program runs on xcb through XWayland. Before the application
// object only.

#include <QByteArray>

namespace plovis::platform {

struct WindowingEnvironment
{
    QByteArray requestedPlatform; // QT_QPA_PLATFORM
    bool waylandSession = false;  // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland"
    bool x11Display = false;      // DISPLAY set (XWayland in a Wayland session)
};

// The QT_QPA_PLATFORM value to run with, or empty to leave Qt's choice. A Wayland platform Qt
// would take (asked for, or its default in a Wayland session) gives way to xcb where an X11
// display is there, with the Wayland one kept as the fall-back; every other choice stays.
QByteArray chosenWindowingPlatform(const WindowingEnvironment& environment);

// Reads the environment and sets QT_QPA_PLATFORM to the chosen platform. Returns the platform
// given way to ("wayland", or the QT_QPA_PLATFORM value replaced), empty when nothing changed,
// for the log once it runs.
QByteArray chooseWindowingPlatform();

} // namespace plovis::platform
