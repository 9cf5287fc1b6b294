#include "platform/windows/windowstate.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include "platform/windows/x11windows_p.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plovis::platform {

namespace {

using x11::atomProperty;
using x11::internAtom;
using x11::rootWindow;
using x11::xcbConnection;

// An EWMH window manager announces itself on the root window and lists the above state.
bool windowManagerKeepsAbove(xcb_connection_t* connection)
{
    const xcb_window_t root = rootWindow(connection);
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    return atomProperty(connection, root, internAtom(connection, "_NET_SUPPORTED"))
        .contains(internAtom(connection, "_NET_WM_STATE_ABOVE"));
}

class X11WindowStates : public WindowStateBackend
{
public:
    bool isAbove(QWindow* window) override
    {
        xcb_connection_t* connection = xcbConnection();
        if (!connection || !window || !window->handle())
            return false;
        return atomProperty(connection, xcb_window_t(window->winId()), internAtom(connection, "_NET_WM_STATE"))
            .contains(internAtom(connection, "_NET_WM_STATE_ABOVE"));
    }

    bool setAbove(QWindow* window, bool above) override
    {
        xcb_connection_t* connection = xcbConnection();
        if (!connection || !window || !window->handle() || !windowManagerKeepsAbove(connection))
            return false;
        // Qt asks the window manager for the above state when the flag changes on a mapped
        // window and sets it before mapping otherwise.
        window->setFlag(Qt::WindowStaysOnTopHint, above);
        xcb_flush(connection);
        return true;
    }
};

WindowStateBackend* installedBackend = nullptr;

} // namespace

WindowStateBackend& windowStateBackend()
{
    static X11WindowStates system;
    return installedBackend ? *installedBackend : system;
}

void setWindowStateBackend(WindowStateBackend* backend)
{
    installedBackend = backend;
}

} // namespace plovis::platform
