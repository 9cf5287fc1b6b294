#include "multioutput/widgets/multioutputwindow.h"

namespace plovis {

void MultiOutputWindow::assignItemToOutputDeck(int, quint64, const QString&) {}
void MultiOutputWindow::chooseFileForOutputDeck(int, quint64) {}
quint64 MultiOutputWindow::assignedItem(int, quint64) const { return 0; }
qint64 MultiOutputWindow::assignedInPointMs(int, quint64) const { return 0; }
QString MultiOutputWindow::assignedChannelTrims(int, quint64) const { return {}; }
void MultiOutputWindow::refreshAssignments() {}
QWidget* MultiOutputWindow::createAssignBar(QWidget*) { return nullptr; }
void MultiOutputWindow::buildPlaylistMultiOutputMenu(QMenu*, quint64) {}
QStringList MultiOutputWindow::outputLabelsForItem(quint64) const { return {}; }
QString MultiOutputWindow::outputTargetSummary(int) const { return {}; }
void MultiOutputWindow::soloOutputDeck(int, quint64) {}
void MultiOutputWindow::clearSolo(int) {}
quint64 MultiOutputWindow::soloRowItemId(int deckIndex) const
{
    return deckIndex >= 0 && deckIndex < kDeckCount ? assignments.soloItemId[deckIndex] : 0;
}
void MultiOutputWindow::projectChanged() {}
void MultiOutputWindow::retireLegacyMultiOutputFile(const QString&) {}
void MultiOutputWindow::rebuildAssignmentIndex() {}
void MultiOutputWindow::refreshDeckTables(bool) {}
void MultiOutputWindow::refreshAssignBar() {}
void MultiOutputWindow::loadAssignedClip(int, quint64, bool) {}
void MultiOutputWindow::migrateLegacyMultiOutputCells(const QString&) {}
void MultiOutputWindow::pruneOrphanAuxClips(const QList<quint64>&) {}

} // namespace plovis
