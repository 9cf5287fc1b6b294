#include "playout/widgets/quadlegend.h"

#include "app/widgets/uimetrics.h"

#include <QPainter>

#include <algorithm>

QuadLegend::QuadLegend(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QuadLegend::~QuadLegend() = default;

QRect QuadLegend::cellRect(int cell) const
{
    const int h = height() * 6 / 10;
    const int w = std::min(h * 16 / 9, width() * 8 / 10);
    const int left = (width() - w) / 2;
    const int top = (height() - h) / 2;
    const int gap = std::max(2, uiScaled(3));
    const int cellWidth = (w - gap) / 2;
    const int cellHeight = (h - gap) / 2;
    const int column = cell % 2;
    const int row = cell / 2;
    return QRect(left + column * (cellWidth + gap), top + row * (cellHeight + gap), cellWidth, cellHeight);
}

void QuadLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int cellHeight = cellRect(0).height();
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(8, std::min(cellHeight / 2, uiScaledFontPixels(11))));
    painter.setFont(font);

    static const char* const colours[] = {"#2BD1BE", "#E8A93A", "#9B7BFF"};
    for (int cell = 0; cell < 3; ++cell) {
        const QColor colour(colours[cell]);
        const QRectF area = QRectF(cellRect(cell)).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        QColor fill = colour;
        fill.setAlpha(55);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 2, 2);
        painter.setPen(colour.lighter(115));
        painter.drawText(cellRect(cell), Qt::AlignCenter, QStringLiteral("OUT %1").arg(cell + 1));
    }
    painter.setPen(QPen(QColor("#3D4955"), 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(cellRect(3)).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
}
