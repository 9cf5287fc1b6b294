#include "media/widgets/scrollhintoverlay.h"

#include "app/widgets/uimetrics.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>


namespace plovis {

ScrollHintOverlay::ScrollHintOverlay(QAbstractScrollArea* area)
    : QWidget(area)
    , area(area)
    , viewport(area ? area->viewport() : nullptr)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (viewport)
        viewport->installEventFilter(this);
}

// Runs also while the area destroys its children (the viewport first): only pointers are
// compared here, nothing of the half-destroyed area is called.
bool ScrollHintOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (viewport && watched == viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        setGeometry(viewport->geometry());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollHintOverlay::paintEvent(QPaintEvent*)
{
    const QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
    if (!bar)
        return;
    const bool top = bar->value() > bar->minimum();
    const bool bottom = bar->value() < bar->maximum();
    if (!top && !bottom)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor base = area->viewport()->palette().color(QPalette::Base);
    const int band = uiScaled(26);
    const int w = width();
    const int h = height();
    const auto paintHint = [&](bool atTop) {
        const QRect rect = atTop ? QRect(0, 0, w, band) : QRect(0, h - band, w, band);
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        QColor outer = base;
        outer.setAlpha(235);
        QColor inner = base;
        inner.setAlpha(0);
        gradient.setColorAt(0, atTop ? outer : inner);
        gradient.setColorAt(1, atTop ? inner : outer);
        painter.fillRect(rect, gradient);

        const double pillWidth = uiScaled(34);
        const double pillHeight = uiScaled(14);
        const QRectF pill(w * 0.5 - pillWidth * 0.5, atTop ? uiScaled(3) : h - pillHeight - uiScaled(3),
                          pillWidth, pillHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(43, 209, 190, 200));
        painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
        const QPointF c = pill.center();
        const double dx = uiScaled(5);
        const double dy = atTop ? uiScaled(2) : -uiScaled(2);
        painter.setPen(QPen(QColor(14, 26, 28, 255), uiScaled(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath chevron(QPointF(c.x() - dx, c.y() + dy));
        chevron.lineTo(c.x(), c.y() - dy);
        chevron.lineTo(c.x() + dx, c.y() + dy);
        painter.drawPath(chevron);
    };
    if (top)
        paintHint(true);
    if (bottom)
        paintHint(false);
}

} // namespace plovis

void installScrollHint(QAbstractScrollArea* area)
{
    if (!area)
        return;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* overlay = new plovis::ScrollHintOverlay(area);
    QScrollBar* bar = area->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, overlay, qOverload<>(&QWidget::update));
    QObject::connect(bar, &QScrollBar::rangeChanged, overlay, qOverload<>(&QWidget::update));
    overlay->setGeometry(area->viewport()->geometry());
    overlay->raise();
}
