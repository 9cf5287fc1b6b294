#pragma once

// The label of a monitor in every screen list (the View menu, the video output settings, the
// multi-output and preview output settings). GUI thread; nothing is cached.

#include "platform/monitors/monitors.h"

#include <QString>

class QScreen;

namespace plovis {

using MonitorInfo = platform::MonitorDetails;

// The friendly name and built-in flag of the monitor behind a system device name; the empty
// result when the display configuration does not know it or cannot be asked.
MonitorInfo monitorFriendlyName(const QString& deviceName);

// "<number>: <name> (<width>x<height>)", then " [Main]" for the primary screen: the 1-based
// position in QGuiApplication::screens() (0 for a screen no longer listed), the name and the
// size in physical pixels. A system device name (or no name) is replaced by the monitor's
// friendly name, "Built-in display", the model or "Display <number>". Empty for a null screen.
// Plain text from outside (the monitor's EDID): menus double its "&".
QString displayName(const QScreen* screen);

} // namespace plovis
