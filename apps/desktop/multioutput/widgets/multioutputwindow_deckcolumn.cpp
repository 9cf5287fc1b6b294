/*
 * Builds no deck group box: callers get a null pointer, an empty state text and no updates.
 */
#include "multioutput/widgets/multioutputwindow.h"

#include <QGroupBox>

namespace plovis {

QGroupBox* MultiOutputWindow::buildDeckColumn(int) { return nullptr; }
void MultiOutputWindow::loadControlsFromConfig() {}
void MultiOutputWindow::updateDeckStatus() {}
QString MultiOutputWindow::deckStateText(int) const { return {}; }

} // namespace plovis
