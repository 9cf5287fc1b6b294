#pragma once

#include <QByteArray>

namespace plovis::test {

// Gives the offscreen platform the screens of a JSON text ({"screens": [{"name", "x", "y",
// "width", "height", "logicalDpi", "logicalBaseDpi", "dpr"}, ...]}) through a configuration file
// in the isolated home, unless the run chose another platform. After isolateUserFolders(), before
// the application object exists. False when the file cannot be written.
bool useOffscreenScreens(const QByteArray& screensJson);

} // namespace plovis::test
