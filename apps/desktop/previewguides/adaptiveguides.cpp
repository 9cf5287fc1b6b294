#include "previewguides/adaptiveguides.h"

#include "previewguides/previewguidedrawing.h"

#include <QList>
#include <QRect>

#include <algorithm>

void recolourAdaptiveGuides(QImage& guides, const QImage& picture)
{
    if (guides.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32
        && picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int width = std::min(guides.width(), picture.width());
    const int height = std::min(guides.height(), picture.height());
    for (int y = 0; y < height; ++y) {
        auto* guide = reinterpret_cast<QRgb*>(guides.scanLine(y));
        const auto* beneath = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(guide[x]);
            if (alpha == 0)
                continue;
            const QRgb colour = adaptiveGuideColor(beneath[x]);
            guide[x] = qRgba(qRed(colour) * alpha / 255, qGreen(colour) * alpha / 255, qBlue(colour) * alpha / 255, alpha);
        }
    }
}

QImage makeOpaque(const QImage& premultiplied)
{
    QImage opaque = premultiplied.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                line[x] |= 0xff000000u;
        }
    }
    return opaque;
}

QRegion opaqueShape(const QImage& image)
{
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    QList<QRect> runs;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= argb.width(); ++x) {
            const bool painted = x < argb.width() && qAlpha(line[x]) != 0;
            if (painted && start < 0)
                start = x;
            else if (!painted && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}
