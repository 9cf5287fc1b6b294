/*
 * Paints a rounded, outlined background from the widget's palette; variant_ is stored but does not
 * affect the painting.
 */
#include "edit/widgets/hardwarepanelwidget.h"

#include "app/widgets/uimetrics.h"

#include <QPainter>

HardwarePanelWidget::HardwarePanelWidget(int variant, QWidget* parent)
    : QWidget(parent)
    , variant_(variant)
{
}

HardwarePanelWidget::~HardwarePanelWidget() = default;

void HardwarePanelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Scale and palette are read at each paint, so a repaint picks up changes. A stroke of 2
    // insets the rectangle by 1 on each side.
    const double stroke = uiScale();
    // Inset by half the stroke so the outline lies fully inside the widget.
    const QRectF area = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(QPen(palette().color(QPalette::Mid), stroke, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(palette().color(QPalette::Base));
    const int radius = uiScaled(5);
    painter.drawRoundedRect(area, radius, radius);
}
