#pragma once

// What the controller window scaling remembers of one layout: its design margins, spacings and
// spacer sizes. GUI thread.

#include "app/widgets/trackedvalue.h"

#include <QLayout>
#include <QList>
#include <QPointer>

class QSpacerItem;

namespace plovis {

struct SpacerMetrics
{
    QSpacerItem* item = nullptr; // owned by its layout
    TrackedValue<QSize> size;
};

struct LayoutMetrics
{
    QPointer<QLayout> layout;
    TrackedValue<QMargins> contentsMargins;
    TrackedValue<int> horizontalSpacing;
    TrackedValue<int> verticalSpacing;
    QList<SpacerMetrics> spacers;

    void capture(QLayout* l, double scale);
    void apply(double scale);
    void recordApplied();
};

} // namespace plovis
