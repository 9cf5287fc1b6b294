#pragma once

#include <QString>

namespace plovis::test {

// Points HOME and the XDG folders (data, config, cache, documents, runtime) at a fresh
// temporary folder of this test process, so no test reads or writes the real user folders, and
// limits fontconfig to the fonts scripts/bootstrap installs (tests/support/fonts.conf).
// Must run before the application object exists (the test main macros call it first).
// Returns the temporary root; it is removed when the process exits normally.
QString isolateUserFolders();

// The root made by isolateUserFolders(), empty before it ran.
QString isolatedHome();

} // namespace plovis::test
