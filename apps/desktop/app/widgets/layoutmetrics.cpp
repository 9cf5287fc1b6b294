#include "app/widgets/layoutmetrics.h"

#include <QGridLayout>
#include <QSpacerItem>

namespace plovis {

namespace {

void layoutSpacings(const QLayout* layout, int* horizontal, int* vertical)
{
    if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
        *horizontal = grid->horizontalSpacing();
        *vertical = grid->verticalSpacing();
    } else {
        *horizontal = *vertical = layout->spacing();
    }
}

// Whether the spacer is still one of the layout's items. Compares addresses only: a layout that
// rebuilt itself (a dialog button box does on a style change) has deleted the ones it dropped.
bool holdsSpacer(const QLayout* layout, const QSpacerItem* spacer)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayoutItem* item = layout->itemAt(i); item && item->spacerItem() == spacer)
            return true;
    }
    return false;
}

} // namespace

void LayoutMetrics::capture(QLayout* l, double scale)
{
    if (layout.isNull())
        *this = LayoutMetrics{};
    layout = l;
    contentsMargins.capture(l->contentsMargins(), scale);
    int horizontal = 0;
    int vertical = 0;
    layoutSpacings(l, &horizontal, &vertical);
    horizontalSpacing.capture(horizontal, scale);
    verticalSpacing.capture(vertical, scale);

    QList<SpacerMetrics> fresh;
    for (int i = 0; i < l->count(); ++i) {
        QSpacerItem* spacer = l->itemAt(i) ? l->itemAt(i)->spacerItem() : nullptr;
        if (!spacer)
            continue;
        SpacerMetrics record;
        for (auto old = spacers.crbegin(); old != spacers.crend(); ++old) {
            if (old->item == spacer) {
                record = *old;
                break;
            }
        }
        record.item = spacer;
        record.size.capture(spacer->sizeHint(), scale);
        fresh.append(record);
    }
    spacers = fresh;
}

void LayoutMetrics::apply(double scale)
{
    QLayout* l = layout.data();
    if (!l)
        return;
    l->setContentsMargins(contentsMargins.scaled(scale));
    if (auto* grid = qobject_cast<QGridLayout*>(l)) {
        grid->setHorizontalSpacing(horizontalSpacing.scaled(scale));
        grid->setVerticalSpacing(verticalSpacing.scaled(scale));
    } else {
        l->setSpacing(horizontalSpacing.scaled(scale));
    }
    // The application font and style sheet change between the capture and this, and a layout may
    // rebuild itself on that change: only the spacers it still holds are touched.
    for (const SpacerMetrics& spacer : spacers) {
        if (!holdsSpacer(l, spacer.item))
            continue;
        const QSize size = spacer.size.scaled(scale);
        const QSizePolicy policy = spacer.item->sizePolicy();
        spacer.item->changeSize(size.width(), size.height(), policy.horizontalPolicy(), policy.verticalPolicy());
    }
    l->invalidate();
}

void LayoutMetrics::recordApplied()
{
    QLayout* l = layout.data();
    if (!l)
        return;
    contentsMargins.lastSeen = l->contentsMargins();
    int horizontal = 0;
    int vertical = 0;
    layoutSpacings(l, &horizontal, &vertical);
    horizontalSpacing.lastSeen = horizontal;
    verticalSpacing.lastSeen = vertical;
    for (SpacerMetrics& spacer : spacers) {
        if (holdsSpacer(l, spacer.item))
            spacer.size.lastSeen = spacer.item->sizeHint();
    }
}

} // namespace plovis
