#pragma once

// Native stacking for the click-through tool windows that sit over one of the program's own
// windows (the preview guide overlays). GUI thread only.
//
// X11 (xcb): the stacking order is the window manager's _NET_CLIENT_LIST_STACKING, or the root's
// children without one; a restack is the window manager's _NET_RESTACK_WINDOW request where it
// lists it, else a configure request with a sibling. A compositing manager is found by the owner
// of the _NET_WM_CM_S<screen> selection. On any other platform every call reports nothing.

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWindow;

namespace plovis::platform {

// Top-level windows from bottom to top; empty when the platform cannot tell.
QList<quintptr> windowStackingOrder();

// Asks for window to sit directly above sibling. False without a native window or without xcb.
bool restackWindowAbove(QWindow* window, quintptr sibling);

// True when a compositing manager runs on the default screen (translucent windows blend).
bool compositingManagerRunning();

// The stacking walk: from owner upwards over the windows for which isCompanion is true (overlays
// of the same owner). Returns the window that `window` must be restacked directly above (the
// owner or its topmost companion below the first other window), or nothing when `window` is
// already there or the owner is not in the list. bottomToTop is a stacking order as above.
std::optional<quintptr> stackAboveOwnerTarget(const QList<quintptr>& bottomToTop, quintptr owner, quintptr window,
                                              const std::function<bool(quintptr)>& isCompanion);

} // namespace plovis::platform
