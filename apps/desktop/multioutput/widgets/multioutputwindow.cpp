#include "multioutput/widgets/multioutputwindow.h"

#include "multioutput/widgets/auxoutputdeck.h"

#include <QShowEvent>

namespace plovis {

MultiOutputWindow::MultiOutputWindow(MultiOutputHooks hooks_, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , hooks(std::move(hooks_))
    , config(loadMultiOutputConfig())
{
    for (int i = 0; i < kDeckCount; ++i)
        decks[i] = new AuxOutputDeck(i, this);
}

MultiOutputWindow::~MultiOutputWindow() = default;

void MultiOutputWindow::retranslate() {}
void MultiOutputWindow::reloadNdiAssignments() {}
void MultiOutputWindow::setOutputScaling(int, bool) {}
void MultiOutputWindow::setOutputScreen(int, const QString&) {}
void MultiOutputWindow::setSuspended(bool on) { suspended = on; }
void MultiOutputWindow::setMultiDeckMode(bool) {}

bool MultiOutputWindow::isMultiDeckActive() const
{
    return config.enabled && config.multiDeckMode && !suspended && anyDeckEnabled();
}

QWidget* MultiOutputWindow::keystoneWindow() { return keystoneWin; }

AuxOutputDeck* MultiOutputWindow::outputDeck(int deckIndex) const
{
    return deckIndex >= 0 && deckIndex < kDeckCount ? decks[deckIndex] : nullptr;
}

void MultiOutputWindow::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
void MultiOutputWindow::applyFromControls() {}
void MultiOutputWindow::applyDeckConfigs() {}
AuxOutputConfig MultiOutputWindow::effectiveDeckConfig(int) const { return {}; }
void MultiOutputWindow::scheduleRefresh() {}
bool MultiOutputWindow::anyDeckEnabled() const { return config.aux[0].enabled || config.aux[1].enabled; }
void MultiOutputWindow::periodicRefresh() {}

} // namespace plovis
