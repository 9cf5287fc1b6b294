/*
 * Sets the soloOut1Armed flag in the window's follow state. The other methods here leave the
 * follow state, decks and lead values untouched, and their results are empty timings and ranges or
 * a zero lead.
 */
#include "multioutput/widgets/multioutputwindow.h"

namespace plovis {

RowTimeline MultiOutputWindow::combinedTiming(quint64) const { return {}; }
void MultiOutputWindow::armSoloOut1() { follow.soloOut1Armed = true; }
void MultiOutputWindow::followOnAir() {}
AuxLoopRange MultiOutputWindow::deckLoopRange(const RowTimeline&, int, qint64) { return {}; }
qint64 MultiOutputWindow::deckStartLeadMs(int) const { return 0; }
void MultiOutputWindow::correctOutputDeckSync(int, AuxOutputDeck*, qint64) {}
void MultiOutputWindow::updateLearnedLead(qint64&, qint64, qint64) {}
void MultiOutputWindow::seekWithLearnedLead(int, AuxOutputDeck*, qint64) {}
void MultiOutputWindow::prepareNextRow(quint64) {}

} // namespace plovis
