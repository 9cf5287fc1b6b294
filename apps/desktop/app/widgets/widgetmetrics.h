#pragma once

// What the controller window scaling remembers of one widget: its design sizes, font and style
// sheet. GUI thread.

#include "app/widgets/trackedvalue.h"

#include <QPointer>
#include <QWidget>

namespace plovis {

struct WidgetMetrics
{
    QPointer<QWidget> widget;
    TrackedValue<QSize> minimumSize;
    TrackedValue<QSize> maximumSize;
    TrackedValue<QSize> iconSize; // buttons
    TrackedValue<QSize> gridSize; // list views
    TrackedValue<QFont> font;
    TrackedValue<QString> styleSheet;
    TrackedValue<int> spacing; // list views

    void capture(QWidget* w, double scale);
    void apply(double scale);
    void recordApplied();
};

} // namespace plovis
