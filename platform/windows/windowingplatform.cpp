/*
 * Decides whether Qt should run on xcb instead of Wayland and writes that choice into the process
 * environment. The decision itself works only on a WindowingEnvironment value, so it can be run
 * without touching real variables.
 */
#include "platform/windows/windowingplatform.h"

#include <QList>
#include <QtGlobal>

namespace plovis::platform {

namespace {

// Qt's list form "a;b" tries each in turn: the first entry is the one it runs on when it can.
bool asksForWayland(const QByteArray& platform)
{
    // Only the first entry counts: "wayland-egl;xcb" matches, "xcb;wayland" does not.
    return platform.split(';').constFirst().trimmed().startsWith("wayland");
}

} // namespace

QByteArray chosenWindowingPlatform(const WindowingEnvironment& environment)
{
    if (!environment.x11Display)
        return {};
    const QByteArray requested = environment.requestedPlatform.trimmed();
    if (requested.isEmpty())
        return environment.waylandSession ? QByteArrayLiteral("xcb;wayland") : QByteArray();
    // The whole request is kept behind xcb, so "wayland-egl" becomes "xcb;wayland-egl".
    if (asksForWayland(requested))
        return QByteArrayLiteral("xcb;") + requested;
    return {};
}

QByteArray chooseWindowingPlatform()
{
    WindowingEnvironment environment;
    environment.requestedPlatform = qgetenv("QT_QPA_PLATFORM");
    environment.waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                 || qgetenv("XDG_SESSION_TYPE") == "wayland";
    environment.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");

    const QByteArray chosen = chosenWindowingPlatform(environment);
    if (chosen.isEmpty())
        return {};
    qputenv("QT_QPA_PLATFORM", chosen);
    const QByteArray replaced = environment.requestedPlatform.trimmed();
    // With nothing requested, what gave way was the session's default, reported as "wayland".
    return replaced.isEmpty() ? QByteArrayLiteral("wayland") : replaced;
}

} // namespace plovis::platform
