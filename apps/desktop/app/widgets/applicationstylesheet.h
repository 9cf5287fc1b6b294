#pragma once

// The one way the program changes the application style sheet. Qt restyles every widget of
// every window when that sheet changes, and repolishes each of them once for every styled
// ancestor it has; on a controller of a few thousand widgets that held the GUI thread for a
// tenth of a second idle and for seconds under load. Here an unchanged sheet restyles nothing
// and a changed one polishes each widget once, parents before children. GUI thread only.

#include <QString>

namespace plovis {

// Makes sheet the application style sheet. Returns false, and restyles nothing, when it is the
// sheet in effect already.
bool setApplicationStyleSheet(const QString& sheet);

} // namespace plovis
