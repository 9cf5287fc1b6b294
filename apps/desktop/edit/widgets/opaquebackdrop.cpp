#include "edit/widgets/opaquebackdrop.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// The widgets painted before w under its rectangle, ancestor by ancestor from the window down:
// each ancestor, then its children stacked below the one that leads to w.
struct Layer
{
    QWidget* widget;
    bool withChildren;
};

QList<Layer> layersUnder(QWidget* w)
{
    QList<Layer> layers;
    const QRect area(QPoint(0, 0), w->size());
    for (QWidget* child = w; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        const QRect inParent(w->mapTo(parent, QPoint(0, 0)), area.size());
        QList<Layer> level{{parent, false}};
        for (QObject* object : parent->children()) {
            if (object == child)
                break;
            auto* sibling = qobject_cast<QWidget*>(object);
            if (sibling && sibling->isVisible() && !sibling->isWindow() && sibling->geometry().intersects(inParent))
                level.append({sibling, true});
        }
        layers = level + layers;
    }
    return layers;
}

// Set while any backdrop is taken: the paints its pictures cause change nothing under the others.
bool takingPicture = false;

// The one-pixel ring around w in its window, less what widgets beside it cover: an ancestor
// paints there for their sake (a neighbour's update, or Qt painting under another opaque
// widget), which says nothing about the ground under w.
QRegion groundAround(QWidget* w)
{
    QWidget* window = w->window();
    const QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
    QRegion ground = QRegion(rect.adjusted(-1, -1, 1, 1)) - rect;
    for (QWidget* other : window->findChildren<QWidget*>()) {
        if (other == w || other->window() != window || !other->isVisible() || other->isAncestorOf(w)
            || w->isAncestorOf(other))
            continue;
        const QRect otherRect(other->mapTo(window, QPoint(0, 0)), other->size());
        if (!otherRect.intersects(rect))
            ground -= otherRect;
    }
    return ground;
}

} // namespace

OpaqueBackdrop::OpaqueBackdrop(QWidget* widget)
    : QObject(widget)
    , widget_(widget)
{
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->installEventFilter(this);
    watchUnderneath();
    widget->update();
}

OpaqueBackdrop::~OpaqueBackdrop()
{
    unwatch();
    if (widget_) {
        widget_->removeEventFilter(this);
        widget_->setAttribute(Qt::WA_OpaquePaintEvent, false);
        widget_->update();
    }
}

void OpaqueBackdrop::invalidate()
{
    stale_ = true;
}

void OpaqueBackdrop::unwatch()
{
    for (const QPointer<QWidget>& watched : std::as_const(watched_)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    watched_.clear();
}

void OpaqueBackdrop::watchUnderneath()
{
    unwatch();
    ground_ = groundAround(widget_);
    for (const Layer& layer : layersUnder(widget_)) {
        QList<QWidget*> widgets{layer.widget};
        if (layer.withChildren)
            widgets += layer.widget->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            w->installEventFilter(this);
            watched_.append(w);
        }
    }
}

bool OpaqueBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    if (!widget_)
        return false;
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::Paint:
            // A style sheet polish (the skin applied after the widget was built, a changed
            // property) takes the opaque painting away: put back, it holds from the next update.
            if (!widget_->testAttribute(Qt::WA_OpaquePaintEvent))
                widget_->setAttribute(Qt::WA_OpaquePaintEvent);
            paintUnder();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::Show:
            stale_ = true;
            break;
        // What can change the widget's own background, which the picture holds: its style,
        // palette and the states and properties a style sheet can select on. Each of them
        // updates the widget itself.
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::EnabledChange:
        case QEvent::DynamicPropertyChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            stale_ = true;
            break;
        default:
            break;
        }
        return false;
    }
    if (takingPicture)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // The widget's own rectangle is cut from an ancestor's paint while it is opaque; a
        // paint of the ground around it says that the ground under it may have changed, and the
        // widget repaints all of itself over it (its own updates may leave its border alone).
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() != widget_->window()) {
            // Moved into another window (a page lent to a dialog): no longer under the widget,
            // and the two cannot be mapped onto each other.
            stale_ = true;
            break;
        }
        const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(w->window(), QPoint(0, 0)));
        if (painted.intersects(ground_)) {
            stale_ = true;
            widget_->update();
        }
        break;
    }
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // Timers and other objects under an ancestor paint nothing.
        if (!static_cast<QChildEvent*>(event)->child()->isWidgetType())
            break;
        stale_ = true;
        widget_->update();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
    case QEvent::Show:
    case QEvent::Hide:
        stale_ = true;
        widget_->update();
        break;
    default:
        break;
    }
    return false;
}

void OpaqueBackdrop::renderBackdrop()
{
    takingPicture = true;
    ++retakes_;
    const qreal ratio = widget_->devicePixelRatioF();
    QPixmap picture(widget_->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const QList<Layer> layers = layersUnder(widget_);
        // A sibling below is no ancestor of the widget: both are mapped through their window.
        QWidget* window = widget_->window();
        const QPoint inWindow = widget_->mapTo(window, QPoint(0, 0));
        for (const Layer& layer : layers) {
            const QPoint origin = inWindow - layer.widget->mapTo(window, QPoint(0, 0));
            const QRegion source = QRegion(QRect(origin, widget_->size())) & layer.widget->rect();
            if (source.isEmpty())
                continue;
            QWidget::RenderFlags flags;
            if (layer.withChildren)
                flags |= QWidget::DrawChildren;
            if (layer.widget->isWindow())
                flags |= QWidget::DrawWindowBackground;
            layer.widget->render(&painter, source.boundingRect().topLeft() - origin, source, flags);
        }
        // What Qt draws under a widget that is not opaque before its paint event. A style
        // sheet's rounded, bordered background costs a tick as much as the widget's own paint.
        if (widget_->autoFillBackground())
            painter.fillRect(widget_->rect(), widget_->palette().brush(widget_->backgroundRole()));
        if (widget_->testAttribute(Qt::WA_StyledBackground)) {
            QStyleOption option;
            option.initFrom(widget_);
            widget_->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget_);
        }
    }
    backdrop_ = picture;
    takingPicture = false;
    watchUnderneath();
    stale_ = false;
}

void OpaqueBackdrop::paintUnder()
{
    if (stale_ || backdrop_.size() != widget_->size() * widget_->devicePixelRatioF())
        renderBackdrop();
    QPainter painter(widget_);
    painter.drawPixmap(0, 0, backdrop_);
}
