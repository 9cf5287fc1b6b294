/*
 * Reads a widget's size limits, font, style sheet, icon size and list spacing at a given scale and
 * writes them back for another one. After apply, recordApplied stores what the widget then reports
 * as lastSeen.
 */
#include "app/widgets/widgetmetrics.h"

#include <QAbstractButton>
#include <QListView>

namespace plovis {

void WidgetMetrics::capture(QWidget* w, double scale)
{
    // The earlier widget is gone or none was set yet, so its leftover values are cleared before
    // new ones are captured.
    if (widget.isNull())
        *this = WidgetMetrics{};
    widget = w;
    minimumSize.capture(w->minimumSize(), scale);
    maximumSize.capture(w->maximumSize(), scale);
    font.capture(w->font(), scale);
    styleSheet.capture(w->styleSheet(), scale);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        iconSize.capture(button->iconSize(), scale);
    if (auto* list = qobject_cast<QListView*>(w)) {
        gridSize.capture(list->gridSize(), scale);
        spacing.capture(list->spacing(), scale);
    }
}

void WidgetMetrics::apply(double scale)
{
    QWidget* w = widget.data();
    if (!w)
        return;
    w->setFont(font.scaled(scale));
    if (!styleSheet.base.isEmpty()) {
        const QString sheet = styleSheet.scaled(scale);
        // Setting a style sheet makes Qt style the widget and its children again, so an unchanged
        // sheet is skipped.
        if (sheet != w->styleSheet())
            w->setStyleSheet(sheet);
    }
    w->setMinimumSize(minimumSize.scaled(scale));
    w->setMaximumSize(maximumSize.scaled(scale));
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setIconSize(iconSize.scaled(scale));
    if (auto* list = qobject_cast<QListView*>(w)) {
        list->setGridSize(gridSize.scaled(scale));
        list->setSpacing(spacing.scaled(scale));
        list->doItemsLayout();
    }
    w->updateGeometry();
    w->update();
}

// Reads the values back from the widget instead of keeping the computed ones, since Qt may adjust
// what it is given.
void WidgetMetrics::recordApplied()
{
    QWidget* w = widget.data();
    if (!w)
        return;
    minimumSize.lastSeen = w->minimumSize();
    maximumSize.lastSeen = w->maximumSize();
    font.lastSeen = w->font();
    styleSheet.lastSeen = w->styleSheet();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        iconSize.lastSeen = button->iconSize();
    if (auto* list = qobject_cast<QListView*>(w)) {
        gridSize.lastSeen = list->gridSize();
        spacing.lastSeen = list->spacing();
    }
}

} // namespace plovis
