#pragma once

// Private parts of the controller window scaling: the scaling rules, the tracked values that
// remember design values, and the fit that finds the scale for an available size.

#include "app/widgets/controllerwindowscaling.h"
#include "app/widgets/layoutmetrics.h"
#include "app/widgets/trackedvalue.h"
#include "app/widgets/widgetmetrics.h"

#include <QFont>
#include <QHash>
#include <QLayout>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QSpacerItem;

namespace plovis {

// The part of the window the operator can see, in device-independent pixels: its size, or for
// a maximised window its client area clipped to the screen's work area.
QSize availableWindowSize(QWidget* window);

// The fit as a function of the available size; applying a scale and measuring the content's
// minimum are handed in, so the rules can be driven without a window.
struct ControllerFitState
{
    QSize referenceSize;
    double baseScale = 1.0;
    double fitFactor = 1.0;
    QSize lastFitSize; // invalid until the first fit
};

struct ControllerFitHooks
{
    std::function<void(double scale)> applyScale;
    std::function<QSize()> contentMinimum;
    std::function<void(QSize avail, QSize need, double scale)> shrinkStep; // optional
};

// avail height / reference height clamped to 0.75..1.0 (1.0 for a reference without height).
double controllerHeightFactor(QSize avail, QSize referenceSize);
// The content minimum fits the available size give or take a slack of 2 % (at least 4 pixels).
bool contentFits(QSize need, QSize avail);
// One fit for the available size: applies heightFactor x baseScale x fitFactor, then shrinks
// at most five times while the content minimum does not fit. Returns the last scale applied.
double fitControllerWindow(ControllerFitState& state, QSize avail, const ControllerFitHooks& hooks);

class ControllerWindowScaling::Impl
{
public:
    explicit Impl(QWidget* window);

    void fitToWindow();
    // Resizes a window that is larger than its screen to size and moves it into the work area.
    void placeWithinScreen(QSize size);
    // Content that grew while the window kept its size (a module shown in a maximised window)
    // gets no resize: a layout request of the window queues one refit for the next turn, which
    // fits again only when the content's minimum no longer fits.
    void queueContentRefit(QObject* context);
    void refitForContent();
    void applyScale(double scale);
    void refreshCaches();
    void applyPendingMinimum();
    QSize contentMinimum() const;

    QWidget* window = nullptr;
    QSize referenceSize;
    double baseScale = 1.0;
    double currentScale = 1.0;
    bool applying = false;
    bool fitting = false;       // inside fitToWindow: its own layout requests queue nothing
    bool refitQueued = false;   // one content refit per event-loop turn
    bool stopped = false;       // the application is quitting: nothing is fitted any more
    double fitFactor = 1.0;
    QSize lastFitSize;
    QSize lastContentNeed;      // the content minimum the last content refit was run for
    QSize pendingMinimumSize;
    QTimer fitTimer;
    TrackedValue<QFont> appFont;
    TrackedValue<QString> appStyleSheet;
    QHash<QWidget*, WidgetMetrics> widgetCache;
    QList<QPointer<QWidget>> widgetList;
    QHash<QLayout*, LayoutMetrics> layoutCache;
};

} // namespace plovis
