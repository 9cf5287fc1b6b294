/*
 * Reads and changes window stacking through raw xcb requests on the connection that the x11
 * helpers supply. Each public function gives up with an empty or false result when there is no
 * such connection. Stacking prefers what the window manager publishes on the root window and falls
 * back to plain X11 requests, both for reading the order and for changing it.
 */
#include "platform/windows/overlaywindows.h"

#include "platform/windows/x11windows_p.h"

#include <QWindow>

#include <cstdlib>
#include <memory>

namespace plovis::platform {

namespace {

int defaultScreenNumber()
{
    // Qt opens the display of DISPLAY; its screen number follows the dot after the display.
    const QByteArray display = qgetenv("DISPLAY");
    // A dot before the last colon belongs to the host name, so "my.host:0" gives screen 0, while
    // ":1.2" gives 2.
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    if (dot < 0 || dot < colon)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

} // namespace

QList<quintptr> windowStackingOrder()
{
    QList<quintptr> order;
    xcb_connection_t* connection = x11::xcbConnection();
    if (!connection)
        return order;
    const xcb_window_t root = x11::rootWindow(connection);
    const QList<xcb_window_t> clients =
        x11::windowProperty(connection, root, x11::internAtom(connection, "_NET_CLIENT_LIST_STACKING"));
    if (!clients.isEmpty()) {
        for (xcb_window_t window : clients)
            order.append(quintptr(window));
        // xcb hands over replies as malloc'ed memory that the caller must release, hence the free
        // deleter. The null error argument drops error details; a failed query shows only as a
        // null reply.
        return order;
    }
    // Without a window manager the program's top-levels are the root's children.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (!tree)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i)
        order.append(quintptr(children[i]));
    return order;
}

bool restackWindowAbove(QWindow* window, quintptr sibling)
{
    xcb_connection_t* connection = x11::xcbConnection();
    if (!connection || !window || !window->handle() || sibling == 0)
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = x11::rootWindow(connection);
    const xcb_atom_t restack = x11::internAtom(connection, "_NET_RESTACK_WINDOW");
    if (x11::atomProperty(connection, root, x11::internAtom(connection, "_NET_SUPPORTED")).contains(restack)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = restack;
        event.data.data32[0] = 2;  // from a pager-like source: the window manager honours it
        event.data.data32[1] = xcb_window_t(sibling);
        event.data.data32[2] = XCB_STACK_MODE_ABOVE;
        // The message goes to the root window with the substructure masks, because the window
        // manager selects those events there; sent to the window itself it would not reach the
        // manager.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // xcb reads the values in ascending order of their mask bits, so the sibling must come
        // before the stack mode.
        const uint32_t values[] = {uint32_t(sibling), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // Requests wait in xcb's output buffer until flushed. True then means that the request was
    // sent, not that the window has moved.
    xcb_flush(connection);
    return true;
}

bool compositingManagerRunning()
{
    xcb_connection_t* connection = x11::xcbConnection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber());
    const xcb_atom_t selection = x11::internAtom(connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    // A null reply counts as no compositing manager, the same as a selection nobody owns.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace plovis::platform
