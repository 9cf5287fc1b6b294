#pragma once

// xcb helpers shared by the window state and the overlay stacking (GUI thread, Qt's connection).

#include <QList>

#include <xcb/xcb.h>

namespace plovis::platform::x11 {

// Qt's xcb connection; null on another platform.
xcb_connection_t* xcbConnection();
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
// The atoms of a property of type ATOM; empty when absent.
QList<xcb_atom_t> atomProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
// The windows of a property of type WINDOW; empty when absent.
QList<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);
xcb_window_t rootWindow(xcb_connection_t* connection);

} // namespace plovis::platform::x11
