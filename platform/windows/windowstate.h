#pragma once

// The native state of a top-level window that Qt does not model: whether the window manager
// keeps it above other windows. GUI thread only.
//
// The system backend works on X11 (xcb) with an EWMH window manager: the request goes through
// the window's stays-on-top flag (the window manager's above state) and the answer is read back
// from the window's state property, so it shows what the window manager did. Without a native
// window or without an EWMH window manager every call fails. Tests install a simulated table.

#include <QHash>
#include <QPointer>
#include <QSet>

class QWindow;

namespace plovis::platform {

class WindowStateBackend
{
public:
    virtual ~WindowStateBackend() = default;
    // True when the window has a native window and is kept above the others.
    virtual bool isAbove(QWindow* window) = 0;
    // False for a null window, no native window or no way to ask the window manager.
    virtual bool setAbove(QWindow* window, bool above) = 0;
};

// The backend in use: the installed one, else the system's.
WindowStateBackend& windowStateBackend();
// Tests: installs a backend (not owned); null goes back to the system's.
void setWindowStateBackend(WindowStateBackend* backend);

// A table of windows and their above state. A window counts as native once it is in the table
// (setAbove adds it); failingWindows refuse every change.
class SimulatedWindowStates : public WindowStateBackend
{
public:
    bool isAbove(QWindow* window) override;
    bool setAbove(QWindow* window, bool above) override;

    void addWindow(QWindow* window, bool above = false);
    void removeWindow(QWindow* window);

    QHash<QWindow*, bool> above;
    QSet<QWindow*> failingWindows;
    bool refuseUnknownWindows = false;  // setAbove on a window not in the table fails
    int changeRequests = 0;
};

} // namespace plovis::platform
