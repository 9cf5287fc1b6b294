#include "playlistview/widgets/keptpicture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <optional>

namespace playlist_view {

namespace {

constexpr int kBlockWidth = 64;
constexpr int kBlockHeight = 16;
static_assert(KeptPicture::maxPieceLines % kBlockHeight == 0 && KeptPicture::maxPieceLines < 96);

// The colour of each line of a block whose every line holds one colour; lines past the
// picture's bottom stay 0.
using LineColours = std::array<QRgb, kBlockHeight>;

std::optional<LineColours> lineColours(const QImage& image, int left, int right, int top, int bottom)
{
    LineColours colours{};
    for (int y = top; y < bottom; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb first = line[left];
        if (std::any_of(line + left + 1, line + right, [first](QRgb pixel) { return pixel != first; }))
            return std::nullopt;
        colours[size_t(y - top)] = first;
    }
    return colours;
}

// A piece right under one of the same span grows that one, up to the line limit (a tile's
// pixels are two pieces, a list row's middle a few fills).
bool growsAbove(QRect& above, const QRect& piece)
{
    if (above.bottom() + 1 != piece.top() || above.left() != piece.left() || above.width() != piece.width()
        || above.height() + piece.height() > KeptPicture::maxPieceLines)
        return false;
    above.setBottom(piece.bottom());
    return true;
}

// Pieces in device pixels, gathered block row by block row: runs of blocks with pixels of
// their own, and runs of blocks with the same line colours, whose lines of one colour are fills.
class DevicePieces
{
public:
    explicit DevicePieces(const QImage& image)
    {
        for (int top = 0; top < image.height(); top += kBlockHeight) {
            const int bottom = std::min(image.height(), top + kBlockHeight);
            for (int left = 0; left < image.width(); left += kBlockWidth) {
                const int right = std::min(image.width(), left + kBlockWidth);
                const std::optional<LineColours> lines = lineColours(image, left, right, top, bottom);
                const Kind kind = !lines ? Kind::Pixels
                    : std::all_of(lines->cbegin(), lines->cend(), [](QRgb colour) { return colour == 0; })
                    ? Kind::Empty
                    : Kind::Fill;
                if (kind != runKind || (kind == Kind::Fill && *lines != runLines)) {
                    closeRun(left, top, bottom);
                    runKind = kind;
                    runStart = left;
                    if (lines)
                        runLines = *lines;
                }
            }
            closeRun(image.width(), top, bottom);
        }
    }

    QList<QRect> pixmaps;
    QList<std::pair<QRect, QRgb>> fills;

private:
    enum class Kind { Empty, Fill, Pixels };

    void closeRun(int end, int top, int bottom)
    {
        if (runKind == Kind::Pixels)
            addPixmap(QRect(runStart, top, end - runStart, bottom - top));
        if (runKind == Kind::Fill) {
            for (int first = 0; first < bottom - top;) {
                int last = first;
                while (last + 1 < bottom - top && runLines[size_t(last + 1)] == runLines[size_t(first)])
                    ++last;
                if (runLines[size_t(first)] != 0)
                    addFill(QRect(runStart, top + first, end - runStart, last - first + 1), runLines[size_t(first)]);
                first = last + 1;
            }
        }
        runKind = Kind::Empty;
    }

    void addPixmap(const QRect& piece)
    {
        for (QRect& above : pixmaps) {
            if (growsAbove(above, piece))
                return;
        }
        pixmaps.append(piece);
    }

    void addFill(const QRect& piece, QRgb colour)
    {
        for (auto& [above, aboveColour] : fills) {
            if (aboveColour == colour && growsAbove(above, piece))
                return;
        }
        fills.append({piece, colour});
    }

    Kind runKind = Kind::Empty;
    int runStart = 0;
    LineColours runLines{};
};

// While it lives, the painter draws whole-pixel pixmaps through the plain blend of their format
// and whole-pixel fills as plain rectangle fills.
class PlainBlits
{
public:
    explicit PlainBlits(QPainter* painter)
        : painter(painter)
        , restoredHints(painter->renderHints() & (QPainter::SmoothPixmapTransform | QPainter::Antialiasing))
    {
        if (restoredHints)
            painter->setRenderHints(restoredHints, false);
    }
    ~PlainBlits()
    {
        if (restoredHints)
            painter->setRenderHints(restoredHints, true);
    }
    PlainBlits(const PlainBlits&) = delete;
    PlainBlits& operator=(const PlainBlits&) = delete;

private:
    QPainter* painter;
    QPainter::RenderHints restoredHints;
};

} // namespace

KeptPicture::KeptPicture(const QImage& image)
{
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal ratio = premultiplied.devicePixelRatio();
    const DevicePieces pieces(premultiplied);
    for (const QRect& piece : pieces.pixmaps) {
        QPixmap pixmap = QPixmap::fromImage(premultiplied.copy(piece));
        pixmap.setDevicePixelRatio(ratio);
        pixelBytes += qint64(piece.width()) * piece.height() * 4;
        pixmapPieces.append({QPointF(piece.topLeft()) / ratio, std::move(pixmap)});
    }
    // A premultiplied pixel made a colour and premultiplied again by the fill is the same pixel.
    for (const auto& [piece, colour] : pieces.fills)
        fillPieces.append({QRectF(QPointF(piece.topLeft()) / ratio, QSizeF(piece.size()) / ratio),
                           QColor::fromRgba(qUnpremultiply(colour))});
}

void KeptPicture::draw(QPainter* painter, const QPointF& at) const
{
    const PlainBlits plain(painter);
    for (const auto& [rect, colour] : fillPieces)
        painter->fillRect(rect.translated(at), colour);
    for (const auto& [offset, pixmap] : pixmapPieces)
        painter->drawPixmap(at + offset, pixmap);
}

} // namespace playlist_view
