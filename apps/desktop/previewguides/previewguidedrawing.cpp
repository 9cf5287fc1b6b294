#include "previewguides/previewguidedrawing.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct AspectGuide
{
    int bit;
    double ratio;
};

constexpr std::array<AspectGuide, 4> kAspectGuides{{
    {PreviewGuideRatio4x3, 4.0 / 3.0},
    {PreviewGuideRatio1x1, 1.0},
    {PreviewGuideRatio9x16, 0.5625},
    {PreviewGuideRatio239x1, 2.39},
}};

QPen guidePen(const QColor& colour, double width, Qt::PenStyle style)
{
    QPen pen(QBrush(colour), width, style, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

QFont counterFont(int weight, double pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(std::max(1, int(std::trunc(pixelSize))));
    return font;
}

struct CounterFonts
{
    QFont value;
    QFont label;
};

CounterFonts counterFonts(double textSize)
{
    return {counterFont(600, textSize), counterFont(400, 0.55 * textSize)};
}

double widestCell(const QList<PreviewCounterRow>& rows, const CounterFonts& fonts, double textSize)
{
    const QFontMetricsF valueMetrics(fonts.value);
    const QFontMetricsF labelMetrics(fonts.label);
    const double margin = 0.5 * textSize;
    double widest = 0;
    for (const PreviewCounterRow& row : rows) {
        const double label = row.label.isEmpty() ? 0.0 : labelMetrics.horizontalAdvance(row.label) + margin;
        widest = std::max(widest, margin + label + valueMetrics.horizontalAdvance(row.value) + margin);
    }
    return widest;
}

} // namespace

QRectF aspectFrameRect(const QRectF& rect, double ratio)
{
    if (!(rect.height() > 0) || !(ratio > 0))
        return rect;
    QSizeF size;
    if (ratio < rect.width() / rect.height())
        size = QSizeF(rect.height() * ratio, rect.height());
    else
        size = QSizeF(rect.width(), rect.width() / ratio);
    QRectF frame(QPointF(), size);
    frame.moveCenter(rect.center());
    return frame;
}

QRectF scaledCentredRect(const QRectF& rect, double factor)
{
    QRectF scaled(QPointF(), QSizeF(rect.width() * factor, rect.height() * factor));
    scaled.moveCenter(rect.center());
    return scaled;
}

void drawPreviewGuides(QPainter& painter, const QRectF& guideRect, int mask, bool adaptive, double penWidth)
{
    const QColor frameColour = adaptive ? QColor(255, 255, 255, 235) : QColor(43, 209, 190, 220);
    const QColor safeColour = adaptive ? QColor(255, 255, 255, 220) : QColor(255, 255, 255, 150);
    const QColor thirdsColour = adaptive ? QColor(255, 255, 255, 170) : QColor(255, 255, 255, 90);

    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const AspectGuide& guide : kAspectGuides) {
        if (!(mask & guide.bit))
            continue;
        painter.setPen(guidePen(frameColour, penWidth, Qt::DashLine));
        painter.drawRect(aspectFrameRect(guideRect, guide.ratio));
    }
    if (mask & PreviewGuideSafeAreas) {
        painter.setPen(guidePen(safeColour, penWidth, Qt::SolidLine));
        painter.drawRect(scaledCentredRect(guideRect, 0.93));
        painter.setPen(guidePen(safeColour, penWidth, Qt::DotLine));
        painter.drawRect(scaledCentredRect(guideRect, 0.90));
    }
    if (mask & PreviewGuideThirds) {
        painter.setPen(guidePen(thirdsColour, penWidth, Qt::SolidLine));
        for (int i = 1; i <= 2; ++i) {
            const double x = guideRect.left() + guideRect.width() * i / 3.0;
            const double y = guideRect.top() + guideRect.height() * i / 3.0;
            painter.drawLine(QPointF(x, guideRect.top()), QPointF(x, guideRect.bottom()));
            painter.drawLine(QPointF(guideRect.left(), y), QPointF(guideRect.right(), y));
        }
    }
    if (mask & PreviewGuideCenter) {
        painter.setPen(guidePen(safeColour, penWidth, Qt::SolidLine));
        const double arm = 0.04 * std::min(guideRect.width(), guideRect.height());
        const QPointF c = guideRect.center();
        painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
    painter.restore();
}

void shadePreviewFrames(QPainter& painter, const QRectF& guideRect, int mask)
{
    const QColor shade(0, 0, 0, 70);
    for (const AspectGuide& guide : kAspectGuides) {
        if (!(mask & guide.bit))
            continue;
        const QRectF frame = aspectFrameRect(guideRect, guide.ratio);
        // The frame lies inside the rectangle: the shade is the bands above, below, left and right.
        const QRectF bands[] = {
            QRectF(QPointF(guideRect.left(), guideRect.top()), QPointF(guideRect.right(), frame.top())),
            QRectF(QPointF(guideRect.left(), frame.bottom()), QPointF(guideRect.right(), guideRect.bottom())),
            QRectF(QPointF(guideRect.left(), frame.top()), QPointF(frame.left(), frame.bottom())),
            QRectF(QPointF(frame.right(), frame.top()), QPointF(guideRect.right(), frame.bottom())),
        };
        for (const QRectF& band : bands) {
            if (band.width() > 0 && band.height() > 0)
                painter.fillRect(band, shade);
        }
    }
}

namespace {

struct CounterPass
{
    double textSize = 0;
    CounterFonts fonts;
    double cellWidth = 0;
    double gap = 0;
    double totalWidth = 0;
};

CounterPass measureCounters(const QList<PreviewCounterRow>& rows, double textSize, int columns)
{
    CounterPass pass;
    pass.textSize = textSize;
    pass.fonts = counterFonts(textSize);
    pass.cellWidth = widestCell(rows, pass.fonts, textSize);
    pass.gap = 0.4 * textSize;
    pass.totalWidth = columns * pass.cellWidth + (columns - 1) * pass.gap;
    return pass;
}

CounterPass fitCounters(const QRectF& area, const QList<PreviewCounterRow>& rows, double largestPixelSize)
{
    const int n = int(rows.size());
    const int columns = std::min(n, 2);
    const int lines = (n + 1) / 2;
    double textSize = area.height() * (lines < 2 ? 0.06 : 0.05);
    textSize = std::max(std::min(10.0, largestPixelSize), std::min(textSize, largestPixelSize));
    CounterPass pass = measureCounters(rows, textSize, columns);
    const double available = 0.96 * area.width();
    if (pass.totalWidth > available)
        pass = measureCounters(rows, std::max(7.0, textSize * available / pass.totalWidth), columns);
    return pass;
}

PreviewCounterLayout layoutFromPass(const QRectF& area, int n, const CounterPass& pass)
{
    PreviewCounterLayout layout;
    if (n <= 0)
        return layout;
    const double s = pass.textSize;
    const int lines = (n + 1) / 2;
    const double cellHeight = 1.35 * s;
    const double lineGap = 0.25 * s;
    const double bottomMargin = std::max(0.02 * area.height(), 2.0);
    const double y0 = area.bottom() - bottomMargin - lines * cellHeight - (lines - 1) * lineGap;
    const double x0 = area.center().x() - pass.totalWidth / 2;
    layout.textSize = s;
    layout.valuePixelSize = pass.fonts.value.pixelSize();
    layout.labelPixelSize = pass.fonts.label.pixelSize();
    for (int i = 0; i < n; ++i) {
        double x = x0 + (i % 2) * (pass.cellWidth + pass.gap);
        const double y = y0 + (i / 2) * (cellHeight + lineGap);
        if (n % 2 == 1 && n > 1 && i == n - 1)
            x = area.center().x() - pass.cellWidth / 2;
        layout.cells.append(QRectF(x, y, pass.cellWidth, cellHeight));
    }
    return layout;
}

} // namespace

PreviewCounterLayout previewCounterLayout(const QRectF& area, const QList<PreviewCounterRow>& rows,
                                          double largestPixelSize)
{
    if (rows.isEmpty())
        return {};
    return layoutFromPass(area, int(rows.size()), fitCounters(area, rows, largestPixelSize));
}

void drawPreviewCounters(QPainter& painter, const QRectF& area, const QList<PreviewCounterRow>& rows,
                         double largestPixelSize)
{
    if (rows.isEmpty())
        return;
    const CounterPass pass = fitCounters(area, rows, largestPixelSize);
    const PreviewCounterLayout layout = layoutFromPass(area, int(rows.size()), pass);
    const double s = pass.textSize;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PreviewCounterRow& row = rows[i];
        const QRectF cell = layout.cells[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 77));
        painter.drawRoundedRect(cell, 0.15 * s, 0.15 * s, Qt::AbsoluteSize);

        const QRectF textArea = cell.adjusted(0.5 * s, 0, -0.5 * s, 0);
        const QColor valueColour = row.endingSoon ? QColor(255, 80, 80, 255) : QColor(255, 255, 255, 255);
        if (!row.label.isEmpty()) {
            QColor labelColour = valueColour;
            labelColour.setAlpha(200);
            painter.setFont(pass.fonts.label);
            painter.setPen(labelColour);
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, row.label);
        }
        painter.setFont(pass.fonts.value);
        painter.setPen(valueColour);
        painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, row.value);
    }
    painter.restore();
}
