#pragma once

// A painted picture kept for repaints in the pieces that draw fastest with the raster engine.
// GUI thread only (QPixmap).

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <utility>

class QImage;
class QPainter;

namespace playlist_view {

// A picture in pieces at their places in it: runs of blocks whose every line holds one colour (a
// row's tint, the empty middle of a wide row) as fills, which keep no pixels, the other blocks
// that hold anything as pixmaps; fully transparent blocks are left out. Drawing it at whole pixels
// gives exactly the pixels that drawing the picture would.
class KeptPicture
{
public:
    // No piece is taller than this many device lines: the raster engine hands a blend of 96 lines
    // or more (a translucent fill, a pixmap under a clip that is not one rectangle) to its
    // thread pool and waits for it, which on a busy machine takes longer than the blend itself.
    static constexpr int maxPieceLines = 64;
    // Fills are no narrower than this many device pixels: over a short span a fill blends slower
    // than a pixmap of it.
    static constexpr int minFillWidth = 256;

    KeptPicture() = default;
    // The image at its device pixel ratio, in any format (kept premultiplied).
    explicit KeptPicture(const QImage& image);

    // Draws the picture with its top left at `at` (logical pixels) through a painter without
    // scaling or rotation, with smooth pixmap transformation and antialiasing off for the time:
    // the item views paint with smooth pixmap transformation on, which changes nothing at whole
    // pixels but sends a pixmap through the raster engine's generic span path (slower, and
    // threaded from 96 lines). The painter's render hints are as before afterwards.
    void draw(QPainter* painter, const QPointF& at) const;

    // Bytes of pixels held.
    qint64 bytes() const { return pixelBytes; }

    // Offsets and rectangles in logical pixels.
    const QList<std::pair<QPointF, QPixmap>>& pixmaps() const { return pixmapPieces; }
    const QList<std::pair<QRectF, QColor>>& fills() const { return fillPieces; }

private:
    QList<std::pair<QPointF, QPixmap>> pixmapPieces;
    QList<std::pair<QRectF, QColor>> fillPieces;
    qint64 pixelBytes = 0;
};

} // namespace playlist_view
