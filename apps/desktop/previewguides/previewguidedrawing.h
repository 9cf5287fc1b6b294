#pragma once

// Stateless drawing of the preview guides and counter cells on a QPainter, shared by the guide
// overlays over the controller's previews (one-pixel lines) and the preview output's overlay
// images (two-pixel lines). Whatever thread paints with the painter; no state is kept.

#include "previewguides/previewcounterrow.h"

#include <QList>
#include <QRectF>
#include <QRgb>

class QPainter;

// Bits of a guide mask, in drawing order. Other bits are ignored.
enum PreviewGuideType : int {
    PreviewGuideRatio4x3 = 1,
    PreviewGuideRatio1x1 = 2,
    PreviewGuideRatio9x16 = 4,
    PreviewGuideRatio239x1 = 8,
    PreviewGuideSafeAreas = 16,
    PreviewGuideThirds = 32,
    PreviewGuideCenter = 64,
};
inline constexpr int kPreviewGuideAllMask = 127;

// The largest rectangle of width/height ratio centred in rect; rect itself when its height or the
// ratio is not positive.
QRectF aspectFrameRect(const QRectF& rect, double ratio);

// rect's width and height times factor, centred on rect's centre.
QRectF scaledCentredRect(const QRectF& rect, double factor);

// The guides of every set bit of mask over guideRect. Pen widths are in the painter's logical
// units; the caller chooses antialiasing. Adaptive draws in the adaptive table's colours, whose
// alpha is what counts: the caller recolours each covered pixel with adaptiveGuideColor.
void drawPreviewGuides(QPainter& painter, const QRectF& guideRect, int mask, bool adaptive, double penWidth);

// Darkens guideRect outside each selected aspect frame (black at alpha 70; overlaps add up).
void shadePreviewFrames(QPainter& painter, const QRectF& guideRect, int mask);

// Where drawPreviewCounters puts its cells: the text size after at most one shrink and each row's
// cell, in row order. Empty for no rows.
struct PreviewCounterLayout
{
    double textSize = 0;
    int valuePixelSize = 0;
    int labelPixelSize = 0;
    QList<QRectF> cells;

    // The union of the cells; empty for no rows.
    QRectF bounds() const
    {
        QRectF united;
        for (const QRectF& cell : cells)
            united = united.isNull() ? cell : united.united(cell);
        return united;
    }
};
PreviewCounterLayout previewCounterLayout(const QRectF& area, const QList<PreviewCounterRow>& rows,
                                          double largestPixelSize);

// The counter cells along the bottom of area, text at most largestPixelSize pixels high. Turns
// antialiasing on for itself; the painter's state is restored afterwards.
void drawPreviewCounters(QPainter& painter, const QRectF& area, const QList<PreviewCounterRow>& rows,
                         double largestPixelSize);

// An opaque colour that stands out against a picture pixel: white or black for mid-grey (luma 93
// to 163, black from 128), else the inverse. Integer arithmetic only.
inline QRgb adaptiveGuideColor(QRgb pixel)
{
    const int r = qRed(pixel);
    const int g = qGreen(pixel);
    const int b = qBlue(pixel);
    const int luma = (299 * r + 587 * g + 114 * b) / 1000;
    if (luma >= 93 && luma <= 163)
        return luma < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    return qRgb(255 - r, 255 - g, 255 - b);
}
