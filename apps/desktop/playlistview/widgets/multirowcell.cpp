#include "playlistview/widgets/multirowcell.h"

#include "app/widgets/uimetrics.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/playlistitemroles.h"
#include "playlistview/widgets/rowpainting.h"

#include <QFontMetrics>
#include <QModelIndex>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace playlist_view {

namespace {

const QColor kOnAirRed(0xE0, 0x32, 0x2F);

QFont boldFont(QFont font, int pixelSize)
{
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

void paintCellBadge(QPainter* painter, const QFont& font, const QRect& rect, const QString& text, const QColor& fill,
                    const QColor& textColour)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, 2, 2);
    painter->setPen(textColour);
    painter->drawText(rect, Qt::AlignCenter, text);
}

void paintAssignedCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& cell, const QColor& accent,
                       const plovis::MultiRowCell& data)
{
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(cell), 3, 3);
    painter->setClipPath(clip);
    painter->fillRect(cell, Qt::black);
    if (data.offline) {
        painter->fillRect(cell, QColor(0xC6, 0x28, 0x28));
        painter->setFont(boldFont(option.font, uiScaledFontPixels(11)));
        painter->setPen(Qt::white);
        painter->drawText(cell, Qt::AlignCenter, QStringLiteral("MEDIA OFFLINE"));
    } else if (data.loading) {
        paintLoadingOverlay(painter, cell, option.font);
    } else if (!data.thumbnail.isNull()) {
        const QPixmap scaled = data.thumbnail.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(cell.left() + (cell.width() - scaled.width()) / 2,
                            cell.top() + (cell.height() - scaled.height()) / 2, scaled);
    }
    painter->fillRect(QRect(cell.left(), cell.top(), uiScaled(3), cell.height()), accent);
    painter->restore();

    painter->setBrush(Qt::NoBrush);
    if (data.solo) {
        const int width = uiScaled(2);
        painter->setPen(QPen(QColor(0xE8, 0xA9, 0x3A), width));
        painter->drawRoundedRect(QRectF(cell).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0), 3, 3);
    } else {
        QColor border = accent;
        border.setAlpha(110);
        painter->setPen(QPen(border, 1));
        painter->drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

    const QFont badgeFont = boldFont(option.font, uiScaledFontPixels(9));
    const QFontMetrics metrics(badgeFont);
    painter->setFont(badgeFont);
    if (data.edit) {
        const QString text = QStringLiteral("EDIT");
        const QRect rect(cell.left() + uiScaled(7), cell.top() + uiScaled(4), metrics.horizontalAdvance(text) + uiScaled(8),
                         metrics.height() + uiScaled(1));
        paintCellBadge(painter, badgeFont, rect, text, outputAccentColor(0), QColor(0x08, 0x20, 0x1D));
    }
    if (data.solo) {
        const QString text = data.soloLabel.isEmpty() ? QStringLiteral("SOLO") : data.soloLabel;
        const int textWidth = metrics.horizontalAdvance(text);
        const QRect rect(cell.right() - uiScaled(8) - textWidth - uiScaled(4) + 1, cell.top() + uiScaled(4),
                         textWidth + uiScaled(8), metrics.height() + uiScaled(1));
        paintCellBadge(painter, badgeFont, rect, text, QColor(0xE8, 0xA9, 0x3A), QColor(0x2A, 0x1D, 0x00));
    }
}

void paintEmptyCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& cell)
{
    painter->setPen(QPen(QColor(0x2F, 0x3A, 0x46), 1, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    QFont font = option.font;
    font.setPixelSize(uiScaledFontPixels(11));
    painter->setFont(font);
    painter->setPen(QColor(0x3D, 0x49, 0x55));
    painter->drawText(cell, Qt::AlignCenter, qtTrId("multi_output.cell.empty"));
}

void paintNumberBadge(QPainter* painter, const QStyleOptionViewItem& option, const QRect& numberRect, int rowNumber,
                      bool onAir, bool selected)
{
    const QColor teal = outputAccentColor(0);
    painter->setFont(boldFont(option.font, uiScaledFontPixels(13)));
    painter->setPen(Qt::NoPen);
    painter->setBrush(onAir ? kOnAirRed : selected ? teal : QColor(0x2B, 0x36, 0x41));
    painter->drawRoundedRect(numberRect, uiScaled(3), uiScaled(3));
    painter->setPen(onAir ? QColor(Qt::white) : selected ? QColor(0x08, 0x20, 0x1D) : QColor(0xDF, 0xE6, 0xEE));
    painter->drawText(numberRect, Qt::AlignCenter, QString::number(rowNumber));
    if (!onAir && !selected)
        return;
    painter->setFont(boldFont(option.font, uiScaledFontPixels(8)));
    painter->setPen(onAir ? kOnAirRed : teal);
    const QRect caption(numberRect.left() - uiScaled(2), numberRect.bottom() + uiScaled(4),
                        numberRect.width() + uiScaled(4), uiScaled(24));
    painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                      onAir ? QStringLiteral("ON\nAIR") : QStringLiteral("STBY"));
}

} // namespace

MultiRowCellProvider& multiRowCellProvider()
{
    static MultiRowCellProvider provider;
    return provider;
}

MultiOutputLabelProvider& multiOutputLabelProvider()
{
    static MultiOutputLabelProvider provider;
    return provider;
}

void setMultiRowCellProvider(MultiRowCellProvider provider)
{
    multiRowCellProvider() = std::move(provider);
}

void setMultiOutputLabelProvider(MultiOutputLabelProvider provider)
{
    multiOutputLabelProvider() = std::move(provider);
}

plovis::MultiRowCell multiRowCellFor(quint64 itemId, int output)
{
    const MultiRowCellProvider& provider = multiRowCellProvider();
    return provider ? provider(itemId, output) : plovis::MultiRowCell{};
}

MultiRowCellLayout multiRowCellLayout(const QRect& rowRect)
{
    const int m = uiScaled(4);
    const int g = uiScaled(6);
    const int numberWidth = uiScaled(26);
    const int chipWidth = uiScaled(28);
    const int top = rowRect.top() + m;
    const int x0 = rowRect.left() + numberWidth + 2 * m;
    const int xc = rowRect.right() + 1 - chipWidth - m;
    const int w = std::max(uiScaled(16), (xc - 3 * g - x0) / 3);
    const int h = w * 9 / 16;

    MultiRowCellLayout layout;
    layout.numberRect = QRect(rowRect.left() + m, top, numberWidth, uiScaled(22));
    for (int i = 0; i < 3; ++i)
        layout.cellRects[size_t(i)] = QRect(x0 + i * (w + g), top, w, h);
    const int chipHeight = std::min((h - uiScaled(8)) / 2, uiScaled(36));
    const int chipTop = top + (h - 2 * chipHeight - uiScaled(8)) / 2;
    layout.startChipRect = QRect(xc, chipTop, chipWidth, chipHeight);
    layout.endChipRect = QRect(xc, chipTop + chipHeight + uiScaled(8), chipWidth, chipHeight);
    return layout;
}

int multiRowItemHeight(int width)
{
    return multiRowCellLayout(QRect(0, 0, width, 100)).cellRects[0].height() + 2 * uiScaled(4);
}

void paintMultiRowItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    const int flags = index.data(ItemStateFlagsRole).toInt();
    const bool onAir = flags & ItemOnAirFlag;
    const bool selected = option.state & QStyle::State_Selected;

    painter->setPen(Qt::NoPen);
    painter->setBrush(onAir ? QColor(0x2A, 0x1F, 0x24) : QColor(0x1B, 0x22, 0x2B));
    painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), uiScaled(5), uiScaled(5));
    if (onAir || selected) {
        const int width = uiScaled(2);
        painter->setPen(QPen(onAir ? kOnAirRed : outputAccentColor(0), width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(row).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0), uiScaled(5),
                                 uiScaled(5));
    }

    const quint64 itemId = index.data(ItemIdRole).toULongLong();
    const MultiRowCellLayout layout = multiRowCellLayout(row);
    paintNumberBadge(painter, option, layout.numberRect, index.data(RowNumberRole).toInt(), onAir, selected);

    for (int i = 0; i < 3; ++i) {
        plovis::MultiRowCell data = multiRowCellFor(itemId, i);
        if (i == 0) {
            data.assigned = true;
            data.thumbnail = index.data(ThumbnailRole).value<QPixmap>();
            data.offline = index.data(OfflineRole).toBool();
            data.loading = index.data(ThumbnailLoadingRole).toBool();
            data.edit = flags & ItemEditFlag;
        }
        const QRect& cell = layout.cellRects[size_t(i)];
        if (data.assigned)
            paintAssignedCell(painter, option, cell, outputAccentColor(i), data);
        else
            paintEmptyCell(painter, option, cell);
    }

    if (!index.data(AnalyzingRole).toBool()) {
        paintModeChip(painter, layout.startChipRect, true, index.data(StartModeRole).toInt());
        paintModeChip(painter, layout.endChipRect, false, index.data(EndModeRole).toInt());
    }
    painter->restore();
}

} // namespace playlist_view
