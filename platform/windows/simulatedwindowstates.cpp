/*
 * Answers above-state queries from an in-memory table instead of a window manager, with switches
 * that make changes fail on demand.
 */
#include "platform/windows/windowstate.h"

namespace plovis::platform {

bool SimulatedWindowStates::isAbove(QWindow* window)
{
    return window && above.value(window, false);
}

bool SimulatedWindowStates::setAbove(QWindow* window, bool on)
{
    // Counted before the checks, so refused requests and those for a null window count too.
    ++changeRequests;
    if (!window || failingWindows.contains(window) || (refuseUnknownWindows && !above.contains(window)))
        return false;
    above.insert(window, on);
    return true;
}

void SimulatedWindowStates::addWindow(QWindow* window, bool on)
{
    above.insert(window, on);
}

void SimulatedWindowStates::removeWindow(QWindow* window)
{
    above.remove(window);
    failingWindows.remove(window);
}

} // namespace plovis::platform
