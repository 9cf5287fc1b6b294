#pragma once

// Footer tooltips: shown at once on mouse entry, anchored to the widget's top edge (the footer
// sits at the bottom of the screen), kept up to 60 s and refreshed while the mouse stays on
// the widget. One filter per process, parented to the application object. GUI thread only.

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

namespace plovis {

class FooterTooltipFilter : public QObject
{
public:
    explicit FooterTooltipFilter(QObject* parent);
    ~FooterTooltipFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The process-wide filter, null until the first installFooterTooltipFilter.
    static FooterTooltipFilter* instance();

private:
    void showTooltip(QWidget* widget);

    QPointer<QWidget> shownWidget_;
};

} // namespace plovis

// Creates the process-wide filter on first use and installs it on the widget.
void installFooterTooltipFilter(QWidget* widget);
