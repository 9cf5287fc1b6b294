#pragma once

// Keeps the controller window usable when it gets less room than its layout needs: lowers the
// process-wide UI scale and re-applies, from remembered base values, the application font and
// style sheet and the fonts, style sheets, size limits, icon sizes, list grids, margins,
// spacings and spacer sizes of everything inside the window. Scales back up when the window
// grows, never beyond the UI scale in force at attachment. GUI thread only.

#include <QObject>

#include <memory>

class QEvent;
class QWidget;

namespace plovis {

class ControllerWindowScaling : public QObject
{
public:
    // The window (which must already have its layout) becomes the parent and owner. The first
    // fit runs 32 ms after attaching, later ones 32 ms after the first of a burst of resizes, or
    // on the next event-loop turn when the content's minimum outgrows a window that kept its
    // size. Nothing is fitted once the application is quitting.
    explicit ControllerWindowScaling(QWidget* window);
    // Leaves the current scale, fonts and sizes in place.
    ~ControllerWindowScaling() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace plovis
