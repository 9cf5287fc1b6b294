#pragma once

// A gradient hint with a chevron pill at the top and bottom of a scroll area, shown while the
// content continues that way; it replaces the vertical scroll bar (scrolling by wheel and drag
// stays). GUI thread.

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace plovis {

// A child of the scroll area it decorates, over its viewport, transparent for the mouse. It
// follows the viewport through an event filter of its own; the filter also runs while the area
// is being destroyed, so it never calls the area.
class ScrollHintOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollHintOverlay(QAbstractScrollArea* area);
    ~ScrollHintOverlay() override = default;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* area = nullptr;
    QPointer<QWidget> viewport;
};

} // namespace plovis

// Turns the vertical scroll bar off and places a ScrollHintOverlay over the area's viewport.
void installScrollHint(QAbstractScrollArea* area);
