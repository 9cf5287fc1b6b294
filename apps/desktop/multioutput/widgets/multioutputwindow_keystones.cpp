#include "multioutput/widgets/multioutputwindow.h"

namespace plovis {

void MultiOutputWindow::buildKeystoneWindow() {}
KeystoneCorners MultiOutputWindow::keystoneForScreen(const QString&) const { return {}; }
void MultiOutputWindow::refreshMainScreen() {}
void MultiOutputWindow::applyProgramKeystones() {}
void MultiOutputWindow::applyKeystoneToTarget(const QString&, int, const KeystoneCorners&) {}
void MultiOutputWindow::setKeystoneTestPattern(const QString&, int, bool) {}
QString MultiOutputWindow::screenUsers(const QString&) const { return {}; }
void MultiOutputWindow::refreshScreenTable() {}
void MultiOutputWindow::editKeystoneTarget(const QString&, int) {}

} // namespace plovis
