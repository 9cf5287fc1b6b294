/*
 * Paints one library item, either as a tile with the name under its picture or as a row with the
 * name beside it, and reports the matching size. The item's thumbnail mode role picks the form in
 * both sizeHint and paint, so the two agree. Everything drawn comes from item roles and the style
 * option; the only state held here is cellSize, which fitLibraryGrid rewrites when the viewport
 * changes. Painting goes from back to front: fill, picture, texts, then the state frame and its
 * label.
 */
#include "media/widgets/librarydelegate.h"

#include "app/widgets/uimetrics.h"
#include "media/widgets/librarylist.h"

#include <QPainter>
#include <QPen>

namespace plovis {

namespace {

const QColor kTextColor(0xD8, 0xDE, 0xE4);
const QColor kSelectedFill(0x16, 0x3A, 0x40);
const QColor kHoverFill(0x22, 0x27, 0x2E);
const QColor kOnAirColor(0xE5, 0x48, 0x4D);
const QColor kSelectedColor(0x2B, 0xD1, 0xBE);
const QColor kCueColor(0xF5, 0xA5, 0x24);

// A stroke is centred on its outline, so an inset of half the pen width keeps it inside r: 1.0 for
// a pen 2 wide, 0.5 for a pen 1 wide.
void drawFrame(QPainter* painter, const QRect& r, const QColor& color, int width, qreal inset)
{
    QPen pen(color, qreal(width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(r).adjusted(inset, inset, -inset, -inset));
}

void drawMarkerLabel(QPainter* painter, const QFont& small, const QRect& thumb, const QColor& color,
                     const QString& label)
{
    // The bold font has to be set before measuring, since the box is sized from the painter's
    // current metrics, with 4 pixels to spare on either side of the text.
    QFont bold(small);
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    const QRect text = painter->fontMetrics().boundingRect(label);
    const QRect box(thumb.topLeft() + QPoint(uiScaled(2), uiScaled(2)), QSize(text.width() + 8, text.height() + 2));
    painter->fillRect(box, color);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, label);
}

} // namespace

LibraryDelegate::LibraryDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , cellSize(uiScaledSize(124, 96))
{
}

LibraryDelegate::~LibraryDelegate() = default;

QSize LibraryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (index.data(LibraryThumbnailModeRole).toBool())
        return cellSize;
    return QSize(uiScaled(200), uiScaled(34));
}

void LibraryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view uses the same painter for its other items, so pen, font and render hints are put
    // back by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);

    const bool tiles = index.data(LibraryThumbnailModeRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool onAir = index.data(LibraryOnAirRole).toBool();
    const bool cue = index.data(LibraryCueRole).toBool();

    const int s2 = uiScaled(2);
    const QRect r = option.rect.adjusted(s2, s2, -s2, -s2);
    if (selected)
        painter->fillRect(r, kSelectedFill);
    else if (hovered)
        painter->fillRect(r, kHoverFill);

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // Names come from documents and file names: drawn as plain text, never as markup.
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString duration = index.data(LibraryDurationRole).toString();

    QColor textColor = kTextColor;
    // An item may bring its own text colour. A missing value or a brush without a style leaves the
    // default in place.
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.canConvert<QBrush>()) {
        const QBrush brush = foreground.value<QBrush>();
        if (brush.style() != Qt::NoBrush)
            textColor = brush.color();
    }

    const QFont base = option.font;
    QFont small(base);
    // One point smaller than the view's font but never under 6. A font sized in pixels reports -1
    // points and so ends up at 6 as well.
    small.setPointSizeF(std::max(base.pointSizeF() - 1.0, 6.0));

    QRect thumb;
    QRect text;
    if (tiles) {
        // At a scale of 1, a 124x96 cell gives r 120x92 and a 16:9 picture of 112x63, which leaves
        // 24 pixels of height for the name. fitLibraryGrid repeats these margins in its height
        // sum, so change both together.
        const int tw = r.width() - uiScaled(8);
        thumb = QRect(r.left() + (r.width() - tw) / 2, r.top() + s2, tw, tw * 9 / 16);
        text = QRect(r.left() + s2, thumb.bottom() + uiScaled(3), r.width() - uiScaled(4),
                     r.bottom() - thumb.bottom() - uiScaled(3));
    } else {
        // The picture is centred in the row's height; the text starts 8 units after it and stops
        // about 4 short of the right edge.
        thumb = QRect(r.left() + uiScaled(4), r.top() + (r.height() - uiScaled(27)) / 2, uiScaled(48), uiScaled(27));
        text = QRect(thumb.right() + uiScaled(8), r.top(), r.right() - thumb.right() - uiScaled(12), r.height());
    }

    painter->fillRect(thumb, Qt::black);
    if (!icon.isNull()) {
        // Asked for at twice the size and then scaled to fit, which keeps detail. The aspect ratio
        // is kept, so a 4:3 picture in a 112x63 box is drawn 84x63 with 14 black pixels on each
        // side.
        const QPixmap pixmap = icon.pixmap(thumb.size() * 2);
        const QSize fitted = pixmap.size().scaled(thumb.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), fitted);
        target.moveCenter(thumb.center());
        painter->drawPixmap(target, pixmap);
    }

    painter->setPen(textColor);
    if (tiles) {
        if (!duration.isEmpty()) {
            painter->setFont(small);
            const QRect bounds = painter->fontMetrics().boundingRect(duration).adjusted(-3, 0, 3, 0);
            const QRect badge(QPoint(thumb.right() - (bounds.width() + 2), thumb.bottom() - (bounds.height() + 2)),
                              bounds.size());
            painter->fillRect(badge, QColor(0, 0, 0, 170));
            painter->setPen(Qt::white);
            painter->drawText(badge, Qt::AlignCenter, duration);
            painter->setPen(textColor);
        }
        painter->setFont(base);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
    } else {
        painter->setFont(small);
        // The duration is measured in the small font before the base font returns. The name is
        // then shortened to what remains, so the two never overlap.
        int reserved = 0;
        if (!duration.isEmpty()) {
            reserved = painter->fontMetrics().horizontalAdvance(duration) + uiScaled(8);
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, duration);
        }
        painter->setFont(base);
        painter->drawText(text.adjusted(0, 0, -reserved, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width() - reserved));
    }

    // One state shows at a time: on air wins over cue, and cue over selection. A selected cue item
    // still has the selection fill from above.
    if (onAir) {
        drawFrame(painter, r, kOnAirColor, uiScaled(2), 1.0);
        drawMarkerLabel(painter, small, thumb, kOnAirColor, QStringLiteral("ON AIR"));
    } else if (selected && !cue) {
        drawFrame(painter, r, kSelectedColor, uiScaled(1), 0.5);
    } else if (cue) {
        drawFrame(painter, r, kCueColor, uiScaled(2), 1.0);
        drawMarkerLabel(painter, small, thumb, kCueColor, QStringLiteral("CUE"));
    }
    painter->restore();
}

} // namespace plovis
