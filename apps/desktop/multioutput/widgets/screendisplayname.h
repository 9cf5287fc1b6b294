#pragma once

// The label of a monitor in the multi-output screen lists. GUI thread.

#include <QString>

class QScreen;

namespace plovis {

// "<number>: <name> (<width>x<height>)": the 1-based position in QGuiApplication::screens()
// (0 for a screen no longer listed), the screen's name (its manufacturer and model follow when
// the windowing system reports them; they stand alone when the name is empty) and its size in
// physical pixels. Empty for a null screen. For showing only, never parsed.
QString displayName(const QScreen* screen);

} // namespace plovis
