#pragma once

// The corner-dragging surface of the keystone editor: a 16:9 picture rectangle centred in the
// widget with the four keystone corners drawn on it. A press picks the nearest corner within
// 18 px, dragging with the left button moves it (limited to -0.25..1.25) and reports all four
// corners after each step. Owned by the editor dialog; GUI thread only.

#include "multioutput/keystonecorners.h"

#include <QRectF>
#include <QWidget>

#include <functional>

namespace plovis {

class KeystoneCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit KeystoneCanvas(QWidget* parent = nullptr);

    // Called after each drag step with all four corners; empty = nobody listens.
    std::function<void(const KeystoneCorners&)> onCornersChanged;
    // The corners shown. Whoever sets them calls update() to repaint.
    KeystoneCorners corners;
    // Corner being dragged (0 top-left .. 3 bottom-left), -1 for none.
    int dragIndex = -1;

    // The rectangle standing for the output picture, in widget pixels: 16:9, centred in the
    // widget inset by 24 px. Recomputed on every call, so a resized widget rescales at once.
    QRectF pictureRect() const;
    // A corner in widget pixels, and back.
    QPointF toWidget(const QPointF& normalised) const;
    QPointF toNormalised(const QPointF& widgetPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace plovis
