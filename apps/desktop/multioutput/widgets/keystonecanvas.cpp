#include "multioutput/widgets/keystonecanvas.h"

#include "app/widgets/uimetrics.h"

#include <QColor>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>

namespace plovis {

namespace {

constexpr double kPictureAspect = 16.0 / 9.0;
constexpr double kInsetPx = 24.0;
constexpr double kPickRadiusPx = 18.0;
constexpr double kHandleRadiusPx = 6.0;
constexpr double kDragMin = -0.25;
constexpr double kDragMax = 1.25;

const QColor kBackground(QStringLiteral("#0E1013"));
const QColor kOutline(QStringLiteral("#3A3F47"));
const QColor kAccent(QStringLiteral("#2BD1BE"));
const QColor kAccentFill(43, 209, 190, 40);
const QColor kDraggedHandle(QStringLiteral("#FFFFFF"));

} // namespace

KeystoneCanvas::KeystoneCanvas(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(uiScaledSize(384, 216));
    setMouseTracking(true);
}

QRectF KeystoneCanvas::pictureRect() const
{
    const QRectF r(kInsetPx, kInsetPx, width() - 2 * kInsetPx, height() - 2 * kInsetPx);
    if (r.height() > 0 && r.width() / r.height() > kPictureAspect) {
        const double h = r.height();
        const double w = h * kPictureAspect;
        return QRectF(r.center().x() - w / 2, r.top(), w, h);
    }
    const double w = r.width();
    const double h = w / kPictureAspect;
    return QRectF(r.left(), r.center().y() - h / 2, w, h);
}

QPointF KeystoneCanvas::toWidget(const QPointF& normalised) const
{
    const QRectF picture = pictureRect();
    return {picture.left() + picture.width() * normalised.x(), picture.top() + picture.height() * normalised.y()};
}

QPointF KeystoneCanvas::toNormalised(const QPointF& widgetPoint) const
{
    const QRectF picture = pictureRect();
    return {(widgetPoint.x() - picture.left()) / picture.width(), (widgetPoint.y() - picture.top()) / picture.height()};
}

void KeystoneCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), kBackground);

    painter.setPen(QPen(kOutline, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pictureRect());

    QPolygonF polygon;
    for (const QPointF& corner : corners.corners)
        polygon << toWidget(corner);
    const QPen accentPen(kAccent, 2, Qt::SolidLine);
    painter.setPen(accentPen);
    painter.setBrush(kAccentFill);
    painter.drawPolygon(polygon, Qt::OddEvenFill);

    for (int i = 0; i < int(polygon.size()); ++i) {
        painter.setBrush(i == dragIndex ? kDraggedHandle : kAccent);
        painter.drawEllipse(polygon[i], kHandleRadiusPx, kHandleRadiusPx);
    }
}

void KeystoneCanvas::mousePressEvent(QMouseEvent* event)
{
    dragIndex = -1;
    double best = kPickRadiusPx;
    for (int i = 0; i < int(corners.corners.size()); ++i) {
        const double distance = QLineF(event->position(), toWidget(corners.corners[i])).length();
        if (distance < best) {
            dragIndex = i;
            best = distance;
        }
    }
    update();
}

void KeystoneCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (dragIndex < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QRectF picture = pictureRect();
    if (!(picture.width() > 0) || !(picture.height() > 0))
        return;  // a widget squeezed below its inset has no picture to drag on
    const QPointF p = toNormalised(event->position());
    corners.corners[dragIndex] = QPointF(std::clamp(p.x(), kDragMin, kDragMax), std::clamp(p.y(), kDragMin, kDragMax));
    update();
    if (onCornersChanged)
        onCornersChanged(corners);
}

void KeystoneCanvas::mouseReleaseEvent(QMouseEvent*)
{
    dragIndex = -1;
    update();
}

} // namespace plovis
