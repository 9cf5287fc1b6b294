#include "platform/windows/windowstate.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plovis::platform {

namespace {

xcb_connection_t* xcbConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The atoms of a property of type ATOM; empty when absent.
QList<xcb_atom_t> atomProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return atoms;
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        atoms.append(values[i]);
    return atoms;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : XCB_WINDOW_NONE;
}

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
