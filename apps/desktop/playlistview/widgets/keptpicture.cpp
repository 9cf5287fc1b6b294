#include "playlistview/widgets/keptpicture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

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
// A run of fills narrower than the least fill width counts as pixels.
class DevicePieces
{
public:
    explicit DevicePieces(const QImage& image)
    {
        const int columns = (image.width() + kBlockWidth - 1) / kBlockWidth;
        std::vector<Block> blocks(size_t(std::max(0, columns)));
        for (int top = 0; top < image.height(); top += kBlockHeight) {
            const int bottom = std::min(image.height(), top + kBlockHeight);
            for (int column = 0; column < columns; ++column) {
                const int left = column * kBlockWidth;
                const std::optional<LineColours> lines =
                    lineColours(image, left, std::min(image.width(), left + kBlockWidth), top, bottom);
                Block& block = blocks[size_t(column)];
                block.kind = !lines ? Kind::Pixels
                    : std::all_of(lines->cbegin(), lines->cend(), [](QRgb colour) { return colour == 0; })
                    ? Kind::Empty
                    : Kind::Fill;
                block.lines = lines.value_or(LineColours{});
            }
            gatherRuns(blocks, image.width(), top, bottom);
        }
    }

    QList<QRect> pixmaps;
    QList<std::pair<QRect, QRgb>> fills;

private:
    enum class Kind { Empty, Fill, Pixels };
    struct Block {
        Kind kind = Kind::Empty;
        LineColours lines{};
    };

    static bool sameRun(const Block& a, const Block& b)
    {
        return a.kind == b.kind && (a.kind != Kind::Fill || a.lines == b.lines);
    }

    void gatherRuns(std::vector<Block>& blocks, int width, int top, int bottom)
    {
        const auto runEnd = [&blocks](size_t first) {
            size_t end = first + 1;
            while (end < blocks.size() && sameRun(blocks[end], blocks[first]))
                ++end;
            return end;
        };
        const auto pixelsTo = [width](size_t column) { return std::min(width, int(column) * kBlockWidth); };
        for (size_t first = 0; first < blocks.size();) {
            const size_t end = runEnd(first);
            if (blocks[first].kind == Kind::Fill && pixelsTo(end) - pixelsTo(first) < KeptPicture::minFillWidth) {
                for (size_t column = first; column < end; ++column)
                    blocks[column].kind = Kind::Pixels;
            }
            first = end;
        }
        for (size_t first = 0; first < blocks.size();) {
            const size_t end = runEnd(first);
            addRun(blocks[first], QRect(pixelsTo(first), top, pixelsTo(end) - pixelsTo(first), bottom - top));
            first = end;
        }
    }

    void addRun(const Block& block, const QRect& run)
    {
        if (block.kind == Kind::Pixels)
            addPixmap(run);
        if (block.kind != Kind::Fill)
            return;
        for (int first = 0; first < run.height();) {
            const QRgb colour = block.lines[size_t(first)];
            int last = first;
            while (last + 1 < run.height() && block.lines[size_t(last + 1)] == colour)
                ++last;
            if (colour != 0)
                addFill(QRect(run.left(), run.top() + first, run.width(), last - first + 1), colour);
            first = last + 1;
        }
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
