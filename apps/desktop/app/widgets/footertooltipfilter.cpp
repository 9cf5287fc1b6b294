/*
 * Gives widgets an immediate tooltip in place of Qt's delayed one. Enter and tooltip events lead
 * to showTooltip, which reads the widget's current text and remembers the widget in shownWidget_.
 * Leave, hide and text-change events act only when they come from that remembered widget.
 */
#include "app/widgets/footertooltipfilter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QRect>
#include <QToolTip>
#include <QWidget>

namespace {
// Guarded, so a later application object (tests) gets a filter of its own.
QPointer<plovis::FooterTooltipFilter> g_filter;
} // namespace

namespace plovis {

FooterTooltipFilter::FooterTooltipFilter(QObject* parent)
    : QObject(parent)
{
}

FooterTooltipFilter::~FooterTooltipFilter() = default;

FooterTooltipFilter* FooterTooltipFilter::instance()
{
    return g_filter.data();
}

bool FooterTooltipFilter::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::ToolTip:
        showTooltip(widget);
        // A tooltip request is consumed, or Qt would go on to show its own; Enter passes on, since
        // the widget still needs it for its hover state.
        return event->type() == QEvent::ToolTip;
    case QEvent::Leave:
    case QEvent::Hide:
        if (shownWidget_ && shownWidget_ == widget) {
            QToolTip::hideText();
            shownWidget_.clear();
        }
        return false;
    case QEvent::ToolTipChange:
        if (shownWidget_ && shownWidget_ == widget && widget->underMouse())
            showTooltip(widget);
        return false;
    default:
        return false;
    }
}

void FooterTooltipFilter::showTooltip(QWidget* widget)
{
    const QString text = widget->toolTip();
    if (text.isEmpty()) {
        if (shownWidget_ == widget)
            QToolTip::hideText();
        shownWidget_.clear();
        return;
    }
    // The cursor gives x and the widget's top edge gives y: cursor at x 500 over a widget whose
    // top is at y 1040 anchors at (500, 1040).
    const QPoint position(QCursor::pos().x(), widget->mapToGlobal(QPoint(0, 0)).y());
    QToolTip::showText(position, text, widget, QRect(), 60000);
    shownWidget_ = widget;
}

} // namespace plovis

void installFooterTooltipFilter(QWidget* widget)
{
    if (!widget)
        return;
    if (!g_filter)
        g_filter = new plovis::FooterTooltipFilter(QCoreApplication::instance());
    widget->installEventFilter(g_filter.data());
}
